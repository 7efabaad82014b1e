// The walk of an .xls workbook stream's records (the layouts are the table in BiffCells.h).
#include "BiffCells.h"

#include "FormulaTokens.h"
#include "HeldBook.h"
#include "WriterMarks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "Util/Endian.h"

namespace workbook::biff {

namespace {

// Integers and doubles at `at`, little-endian (Util/Endian.h); the caller has checked that the
// bytes are there.
uint16_t U16(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint16_t>(bytes.data() + at);
}

uint32_t U32(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint32_t>(bytes.data() + at);
}

double F64(std::string_view bytes, size_t at) {
    return endian::LoadLittleDouble(bytes.data() + at);
}

struct Record {
    uint16_t id = 0;
    std::string_view body;
};

// The record at `at`, and `at` moved past it; false when its header or body reaches past the end.
// `at` is a stream position or a BOUNDSHEET's 32-bit one: adding the header's bytes cannot wrap.
inline bool NextRecord(std::string_view stream, size_t& at, Record& record) {
    if (stream.size() < at + kHeaderBytes) return false;
    const uint16_t length = U16(stream, at + 2);
    if (stream.size() - at - kHeaderBytes < length) return false;
    record.id = U16(stream, at);
    record.body = std::string_view(stream.data() + at + kHeaderBytes, length); // checked above
    at += kHeaderBytes + length;
    return true;
}

// The bodies of the CONTINUE records that follow `at`, and `at` moved past them.
std::vector<std::string_view> Continues(std::string_view stream, size_t& at) {
    std::vector<std::string_view> parts;
    Record part;
    for (size_t next = at; NextRecord(stream, next, part) && part.id == kContinue; at = next)
        parts.push_back(part.body);
    return parts;
}

// The bytes of a record and the CONTINUE records after it, read one after the other. A text's
// characters that go on in the next part are preceded there by an options byte of their own.
class Parts {
public:
    explicit Parts(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}

    // Whether every byte was read.
    bool AtEnd() {
        while (index_ < parts_.size() && at_ == parts_[index_].size()) {
            ++index_;
            at_ = 0;
        }
        return index_ == parts_.size();
    }

    // `n` bytes, which may lie in more than one part; false when fewer are left.
    bool Take(size_t n, std::string& bytes) {
        bytes.clear();
        while (bytes.size() < n) {
            if (AtEnd()) return false;
            const size_t some = std::min(n - bytes.size(), parts_[index_].size() - at_);
            bytes.append(parts_[index_].substr(at_, some));
            at_ += some;
        }
        return true;
    }

    bool Skip(uint64_t n) {
        while (n > 0) {
            if (AtEnd()) return false;
            const size_t some = static_cast<size_t>(std::min<uint64_t>(n, parts_[index_].size() - at_));
            at_ += some;
            n -= some;
        }
        return true;
    }

    // `count` characters in the width that `options` gives, appended to `units`; the width changes
    // with the options byte that begins each further part they reach into.
    bool Characters(size_t count, uint8_t options, std::u16string& units) {
        while (count > 0) {
            if (at_ == Current().size()) {
                if (index_ + 1 >= parts_.size() || parts_[index_ + 1].empty()) return false;
                ++index_;
                at_ = 1;
                options = static_cast<uint8_t>(parts_[index_][0]);
                if (options & ~(kHighBytes | kPhonetic | kRichText)) return false;
            }
            const std::string_view part = Current();
            const size_t width = (options & kHighBytes) ? 2 : 1;
            const size_t here = std::min(count, (part.size() - at_) / width);
            if (here == 0) return false; // a character cut by the part's end
            for (size_t i = 0; i < here; ++i, at_ += width)
                units.push_back(width == 1 ? static_cast<unsigned char>(part[at_]) : U16(part, at_));
            count -= here;
        }
        return true;
    }

private:
    std::string_view Current() const { return index_ < parts_.size() ? parts_[index_] : std::string_view(); }

    std::vector<std::string_view> parts_;
    size_t index_ = 0, at_ = 0;
};

// A BIFF8 text whose length field (`lengthBytes` wide) begins the parts' next bytes, read whole:
// its characters, formatting runs and phonetic data. UTF-8 in `text`; false when it claims more
// than the parts hold.
bool Biff8Text(Parts& parts, size_t lengthBytes, std::string& text) {
    std::string header;
    if (!parts.Take(lengthBytes + 1, header)) return false;
    const size_t count = lengthBytes == 1 ? static_cast<unsigned char>(header[0]) : U16(header, 0);
    const uint8_t options = static_cast<uint8_t>(header[lengthBytes]);
    if (options & ~(kHighBytes | kPhonetic | kRichText)) return false;
    uint64_t extra = 0;
    std::string field;
    if (options & kRichText) {
        if (!parts.Take(2, field)) return false;
        extra += 4 * uint64_t(U16(field, 0));
    }
    if (options & kPhonetic) {
        if (!parts.Take(4, field)) return false;
        extra += U32(field, 0);
    }
    std::u16string units;
    units.reserve(count);
    if (!parts.Characters(count, options, units) || !parts.Skip(extra)) return false;
    text.clear();
    AppendUtf16(text, units);
    return true;
}

// The text of a STRING record and its CONTINUE records, in BIFF8. The format opens each CONTINUE
// with an options byte of its own (Excel and LibreOffice write it so); Gnumeric writes the
// characters alone, in the first part's width. The text is taken in the first form that fills the
// records exactly.
bool Biff8StringResult(std::string_view body, const std::vector<std::string_view>& rest, std::string& text) {
    std::vector<std::string_view> parts{body};
    parts.insert(parts.end(), rest.begin(), rest.end());
    Parts asWritten(parts);
    if (Biff8Text(asWritten, 2, text) && asWritten.AtEnd()) return true;
    std::string joined(body);
    for (std::string_view part : rest)
        joined.append(part);
    Parts whole({joined});
    return Biff8Text(whole, 2, text) && whole.AtEnd();
}

// One cell's row and column; false when the body is shorter than `minBytes` or the column lies
// beyond the grid.
bool CellPlace(std::string_view body, size_t minBytes, ResultCell& cell) {
    if (body.size() < minBytes) return false;
    cell.row = U16(body, kCellRowAt);
    cell.column = U16(body, kCellColumnAt);
    return cell.column < kColumns;
}

bool IsErrorCode(uint8_t code) {
    return ErrorCodeText(code).has_value();
}

// A sheet's BOF. Its version field is not read: the spreadsheet program most traders use writes
// 0x0600 in the sheets' BOFs of its Excel 5.0/95 workbooks, whose records are BIFF5 records, so
// a sheet's records are read in the globals' version whatever its BOF says.
bool IsBof(const Record& record) {
    return record.id == kBof && record.body.size() >= kBofMinBytes;
}

// A sheet as the globals list it (BOUNDSHEET).
struct ListedSheet {
    uint32_t position = 0; // of its BOF in the stream
    uint8_t type = kWorksheet;
    std::string name;
};

// The reader of one workbook stream.
class Walk {
public:
    Walk(std::string_view stream, CellSink& sink) : stream_(stream), sink_(&sink) {}

    std::optional<Refusal> Read();

private:
    std::optional<Refusal> Globals(size_t& at, std::vector<ListedSheet>& sheets);
    // The records of each worksheet before its first cell, for the marks that only a worksheet
    // holds (UNCALCED, which the format puts right after the BOF).
    void SheetHeads(const std::vector<ListedSheet>& sheets);
    // The cells of the sheet whose BOF is at `at` and whose substream ends before `end` (the next
    // sheet's BOF, or the stream's end). Kept out of Read: inlined there, its loop lost the
    // registers it keeps across the sink's calls (the walk's benchmark a sixth slower).
    [[gnu::noinline]] std::optional<Refusal> SheetCells(size_t at, size_t end, const std::string& name);
    // The cell's value is handed on; false when the cell was given before.
    bool Give(ResultCell& cell);
    // The same for a text cell of the shared strings: its string by its index in the SST.
    bool GiveShared(ResultCell& cell, uint32_t index);
    // Marks the cell given in its sheet; false when it was given before.
    bool Mark(const ResultCell& cell);
    // A number of the cell's format: a date's text where the format shows a date.
    void GiveNumber(ResultCell& cell, uint16_t xf, double value);
    // Code-page bytes as UTF-8 in `text`; false when the code page cannot be converted.
    bool Text5(std::string_view bytes, std::string& text);
    bool Formula(std::string_view body, ResultCell& cell, bool& needsText);
    bool BoolErr(std::string_view body, ResultCell& cell);
    bool Label(std::string_view body, bool rich, ResultCell& cell);
    bool Sst(std::string_view body, size_t& at);

    Refusal Damaged() const { return Refusal{}; }
    // The refusal that names a formula without its result: the cell's, in the sheet being read.
    Refusal NoResultsAt(const ResultCell& cell) const {
        Refusal refused;
        refused.reason = Refusal::Reason::NoResults;
        refused.sheet = sheetName_;
        refused.row = cell.row;
        refused.column = cell.column;
        return refused;
    }
    Refusal CodePageRefusal() const {
        Refusal refused;
        refused.reason = Refusal::Reason::CodePage;
        refused.codePage = codePage_;
        return refused;
    }

    std::string_view stream_;
    CellSink* sink_; // the walk's sink, or held_ while the cells are held
    // The cells held for the computation of formulas whose stored results are not to be believed.
    std::unique_ptr<HeldBook> held_;
    SheetLinks links_; // what a 3-D reference names
    uint16_t version_ = 0;
    uint16_t codePage_ = 1252; // the ANSI code page, when the workbook names none
    bool codePageFailed_ = false;
    bool date1904_ = false;
    std::vector<uint16_t> xfFormats_;                    // by XF: its number format
    std::vector<DateForm> xfForms_;                      // by XF, once the globals are read
    std::unordered_map<uint16_t, DateForm> formatForms_; // the FORMAT codes' forms
    std::vector<std::string> strings_;                   // the SST, UTF-8
    Marks marks_;

    // The cells given in the sheet being read: for every row, a bit for each column, valid when
    // the row's mark is the sheet's (so that a sheet starts afresh without clearing every row).
    std::unique_ptr<uint64_t[]> given_{new uint64_t[65536 * (kColumns / 64)]}; // cleared by row
    std::vector<uint32_t> rowMarks_ = std::vector<uint32_t>(65536);
    uint32_t sheetMark_ = 0;

    // Formulas and their results, for the writers' marks that only the results tell.
    size_t formulas_ = 0;
    bool resultsAllZeroOrEmpty_ = true;
    std::optional<Refusal> firstFormula_;
    std::string sheetName_;

    ResultCell cell_; // reused, its text's storage with it
};

std::optional<Refusal> Walk::Read() {
    size_t at = 0;
    Record record;
    if (!NextRecord(stream_, at, record)) return Damaged();
    Refusal other;
    other.reason = Refusal::Reason::OtherVersion;
    switch (record.id) {
    case kBofBiff2:
        other.version = "Excel 2.1";
        return other;
    case kBofBiff3:
        other.version = "Excel 3.0";
        return other;
    case kBofBiff4:
        other.version = "Excel 4.0";
        return other;
    case kBof:
        break;
    default:
        return Damaged();
    }
    if (record.body.size() < kBofMinBytes || U16(record.body, kBofTypeAt) != kGlobals) return Damaged();
    version_ = U16(record.body, kBofVersionAt);
    if (version_ != kBiff8 && version_ != kBiff5) return other;
    if (record.body.size() >= kBofMarkBytes) {
        marks_.build = U16(record.body, kBofBuildAt);
        marks_.year = U16(record.body, kBofYearAt);
    }

    std::vector<ListedSheet> sheets;
    if (std::optional<Refusal> refused = Globals(at, sheets)) return refused;
    // The places of every sheet listed, charts and macro sheets too, in stream order. Two sheets
    // at one place, or one inside the globals, make a damaged list, refused before any sheet is read
    // (else every one of a list of thousands reads the same sheet again).
    std::vector<uint32_t> places;
    places.reserve(sheets.size());
    for (const ListedSheet& sheet : sheets)
        places.push_back(sheet.position);
    std::sort(places.begin(), places.end());
    if (std::adjacent_find(places.begin(), places.end()) != places.end()) return Damaged();
    if (!places.empty() && places.front() < at) return Damaged();

    // Where the stored results are not all to be believed, the cells are held until the formulas
    // are computed (HeldBook.h); else they are handed out as they are read.
    SheetHeads(sheets);
    CellSink& sink = *sink_;
    if (ResultsOf(marks_) != Results::Stored) {
        held_ =
            std::make_unique<HeldBook>(version_ == kBiff8, codePage_, static_cast<uint32_t>(sheets.size()),
                                       std::move(links_), stream_.size());
        sink_ = held_.get();
    }
    // Only worksheets (and dialog sheets, which the format lists as worksheets) hold cells: chart
    // sheets, Excel 4.0 macro sheets and VB modules are neither read nor listed. A sheet's
    // substream ends before the next sheet's BOF: no writer begins a sheet inside another, and
    // sheets nested so would have each walk read every sheet within it again.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const ListedSheet& sheet = sheets[i];
        if (sheet.type != kWorksheet) continue;
        const auto next = std::upper_bound(places.begin(), places.end(), sheet.position);
        const size_t end = next == places.end() ? stream_.size() : std::min<size_t>(*next, stream_.size());
        // The sheet's place in the list, as 3-D references name it (a chart sheet's holds no cell).
        if (held_) held_->NextSheet(static_cast<uint32_t>(i));
        if (std::optional<Refusal> refused = SheetCells(sheet.position, end, sheet.name)) return refused;
    }
    if (held_) {
        held_->Give(ResultsOf(marks_), resultsAllZeroOrEmpty_, sink);
        return std::nullopt;
    }
    // An UNCALCED after a worksheet's first cell, where the format does not put it: the formulas
    // handed out were not brought up to date.
    if (marks_.uncalced && formulas_ != 0) return firstFormula_;
    return std::nullopt;
}

bool IsCellRecord(uint16_t id) {
    switch (id) {
    case kNumber:
    case kRk:
    case kMulRk:
    case kLabel:
    case kLabelSst:
    case kRString:
    case kBlank:
    case kMulBlank:
    case kBoolErr:
    case kFormula:
    case kFormulaOld:
        return true;
    default:
        return false;
    }
}

void Walk::SheetHeads(const std::vector<ListedSheet>& sheets) {
    for (const ListedSheet& sheet : sheets) {
        if (sheet.type != kWorksheet) continue;
        size_t at = sheet.position;
        Record record;
        if (!NextRecord(stream_, at, record) || !IsBof(record)) continue; // refused when read
        // Up to the first cell (or the end, or an embedded substream): a few records.
        while (NextRecord(stream_, at, record) && !IsCellRecord(record.id) && record.id != kEof &&
               record.id != kBof)
            if (record.id == kUncalced) marks_.uncalced = true;
    }
}

std::optional<Refusal> Walk::Globals(size_t& at, std::vector<ListedSheet>& sheets) {
    Record record;
    for (;;) {
        if (!NextRecord(stream_, at, record) || record.id == kBof) return Damaged();
        const std::string_view body = record.body;
        switch (record.id) {
        case kEof:
            // The XF records' forms, from the FORMAT records wherever they stood.
            for (uint16_t index : xfFormats_) {
                const auto custom = formatForms_.find(index);
                xfForms_.push_back(custom != formatForms_.end() ? custom->second : BuiltInDateForm(index));
            }
            return std::nullopt;
        case kFilePass: {
            Refusal encrypted;
            encrypted.reason = Refusal::Reason::PasswordProtected;
            return encrypted;
        }
        case kCodePage:
            if (body.size() != 2) return Damaged();
            codePage_ = U16(body, kCodePageAt);
            continue;
        case kDateMode:
            if (body.size() != 2) return Damaged();
            date1904_ = U16(body, kDateModeAt) == 1;
            continue;
        case kRecalcId:
            if (body.size() != kRecalcIdBytes) return Damaged();
            marks_.recalcId = true;
            marks_.engine = U32(body, kRecalcEngineAt);
            continue;
        case kWriteAccess:
            ReadWriteAccess(body, version_ == kBiff8, marks_);
            continue;
        case kSupBook:
            links_.ownBooks.push_back(body.size() >= kSupBookMarkerAt + 2 &&
                                      U16(body, kSupBookMarkerAt) == kSupBookOwnSheets);
            continue;
        case kExternSheet:
            // BIFF8's one list of the sheets 3-D references name (BIFF5's name their sheets themselves).
            if (version_ == kBiff8 && links_.externSheet.empty()) {
                links_.externSheet = body;
                for (std::string_view part : Continues(stream_, at))
                    links_.externSheet.append(part);
            }
            continue;
        case kUncalced:
            marks_.uncalced = true;
            continue;
        case kFormat: {
            if (body.size() < kFormatCodeAt) return Damaged();
            std::string code;
            if (version_ == kBiff8) {
                Parts parts({body.substr(kFormatCodeAt)});
                if (!Biff8Text(parts, 2, code) || !parts.AtEnd()) return Damaged();
            } else {
                if (body.size() < kFormatCodeAt + 1 ||
                    body.size() - kFormatCodeAt - 1 != static_cast<unsigned char>(body[kFormatCodeAt]))
                    return Damaged();
                code = body.substr(kFormatCodeAt + 1); // the fields are ASCII letters in any code page
            }
            formatForms_[U16(body, kFormatIndexAt)] = CodeDateForm(code);
            continue;
        }
        case kXf: {
            if (body.size() < kXfMinBytes) return Damaged();
            xfFormats_.push_back(U16(body, kXfFormatAt));
            continue;
        }
        case kBoundSheet: {
            if (body.size() < kBoundSheetNameAt + 1) return Damaged();
            const size_t count = static_cast<unsigned char>(body[kBoundSheetNameAt]);
            std::string name;
            if (version_ == kBiff8) {
                Parts parts({body.substr(kBoundSheetNameAt)});
                if (!Biff8Text(parts, 1, name) || !parts.AtEnd()) return Damaged();
            } else {
                if (body.size() - kBoundSheetNameAt - 1 != count) return Damaged();
                if (!Text5(body.substr(kBoundSheetNameAt + 1), name)) return CodePageRefusal();
            }
            sheets.push_back({U32(body, kBoundSheetPositionAt), static_cast<uint8_t>(body[kBoundSheetTypeAt]),
                              std::move(name)});
            continue;
        }
        case kSst:
            if (version_ != kBiff8 || !Sst(body, at)) return Damaged();
            continue;
        default:
            continue;
        }
    }
}

bool Walk::Sst(std::string_view body, size_t& at) {
    if (body.size() < kSstStringsAt) return false;
    const uint32_t count = U32(body, kSstCountAt);
    std::vector<std::string_view> parts{body.substr(kSstStringsAt)};
    for (std::string_view part : Continues(stream_, at))
        parts.push_back(part);
    // Every string takes at least 3 bytes: a count beyond them is a damaged record, not a size.
    size_t bytes = 0;
    for (std::string_view part : parts)
        bytes += part.size();
    if (count > bytes / 3) return false;
    Parts reader(std::move(parts));
    strings_.assign(count, std::string());
    for (std::string& text : strings_)
        if (!Biff8Text(reader, 2, text)) return false;
    return reader.AtEnd();
}

bool Walk::Text5(std::string_view bytes, std::string& text) {
    std::optional<std::string> converted = CodePageText(bytes, codePage_);
    if (!converted) {
        codePageFailed_ = true;
        return false;
    }
    text = std::move(*converted);
    return true;
}

[[gnu::always_inline]] inline bool Walk::Give(ResultCell& cell) {
    if (!Mark(cell)) return false;
    sink_->Cell(cell);
    return true;
}

[[gnu::always_inline]] inline bool Walk::GiveShared(ResultCell& cell, uint32_t index) {
    if (!Mark(cell)) return false;
    sink_->SharedText(cell, index, strings_[index]);
    return true;
}

[[gnu::always_inline]] inline bool Walk::Mark(const ResultCell& cell) {
    uint64_t* const row = &given_[cell.row * (kColumns / 64)];
    if (rowMarks_[cell.row] != sheetMark_) {
        rowMarks_[cell.row] = sheetMark_;
        // Four stores: std::fill of these 32 bytes became a string instruction, slow to start.
        static_assert(kColumns / 64 == 4);
        row[0] = row[1] = row[2] = row[3] = 0;
    }
    uint64_t& word = row[cell.column / 64];
    const uint64_t bit = uint64_t(1) << (cell.column % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
}

[[gnu::always_inline]] inline void Walk::GiveNumber(ResultCell& cell, uint16_t xf, double value) {
    const DateForm form = xf < xfForms_.size() ? xfForms_[xf] : DateForm::None;
    cell.number = value;
    cell.dateNumber = form != DateForm::None && DateText(value, form, date1904_, cell.text);
    cell.kind = cell.dateNumber ? ResultCell::Kind::Text : ResultCell::Kind::Number;
}

bool Walk::Formula(std::string_view body, ResultCell& cell, bool& needsText) {
    if (!CellPlace(body, kFormulaExpressionAt, cell) ||
        body.size() - kFormulaExpressionAt < U16(body, kFormulaSizeAt))
        return false;
    cell.fromFormula = true;
    cell.dateNumber = false;
    cell.expression = body.substr(kFormulaExpressionAt, U16(body, kFormulaSizeAt));
    cell.formulaFlags = U16(body, kFormulaFlagsAt);
    needsText = false;
    const std::string_view result = body.substr(kFormulaResultAt, 8);
    bool zero = false;
    if (static_cast<unsigned char>(result[6]) != 0xFF || static_cast<unsigned char>(result[7]) != 0xFF) {
        cell.kind = ResultCell::Kind::Number;
        cell.number = F64(result, 0);
        if (std::isinf(cell.number)) {
            // Gnumeric computes in long double and saves a result beyond a double's range
            // (1E+308*10) as an infinity, where Excel gives #NUM!.
            cell.kind = ResultCell::Kind::Error;
            cell.error = kErrorNum;
        } else if (std::isnan(cell.number)) {
            return false;
        }
        zero = cell.number == 0.0;
        // A text saved as a number: no result of its own (LibreOffice saves such texts as 0).
        if (ExpressionGivesOnlyText(cell.expression, version_ == kBiff8)) {
            cell.kind = ResultCell::Kind::NoResult;
            cell.noResult = NoResultWhy::TextLost;
        }
    } else {
        const uint8_t value = static_cast<uint8_t>(result[2]);
        switch (static_cast<uint8_t>(result[0])) {
        case kResultText:
            cell.kind = ResultCell::Kind::Text;
            needsText = true;
            break;
        case kResultEmptyText:
            cell.kind = ResultCell::Kind::Text;
            cell.text.clear();
            zero = true;
            break;
        case kResultBoolean:
            cell.kind = ResultCell::Kind::Boolean;
            cell.boolean = value == 1;
            if (value > 1) return false;
            break;
        case kResultError:
            cell.kind = ResultCell::Kind::Error;
            cell.error = value;
            if (!IsErrorCode(value)) return false;
            break;
        default:
            return false;
        }
    }
    // The refusals name their formula's place; they are made only for the formulas they name.
    if (formulas_++ == 0) firstFormula_ = NoResultsAt(cell);
    // A text result waits for its STRING record, which tells whether it is empty.
    if (!zero && !needsText) resultsAllZeroOrEmpty_ = false;
    return true;
}

bool Walk::BoolErr(std::string_view body, ResultCell& cell) {
    if (!CellPlace(body, kBoolErrBytes, cell) || body.size() != kBoolErrBytes) return false;
    cell.fromFormula = false;
    cell.dateNumber = false;
    const uint8_t value = static_cast<uint8_t>(body[kBoolErrValueAt]);
    switch (static_cast<uint8_t>(body[kBoolErrIsErrorAt])) {
    case 0:
        cell.kind = ResultCell::Kind::Boolean;
        cell.boolean = value == 1;
        return value <= 1;
    case 1:
        cell.kind = ResultCell::Kind::Error;
        cell.error = value;
        return IsErrorCode(value);
    default:
        return false;
    }
}

bool Walk::Label(std::string_view body, bool rich, ResultCell& cell) {
    if (!CellPlace(body, kCellValueAt + 2, cell)) return false;
    cell.fromFormula = false;
    cell.dateNumber = false;
    cell.kind = ResultCell::Kind::Text;
    const std::string_view text = body.substr(kCellValueAt);
    if (version_ == kBiff8) {
        if (text.size() < 3) return false;
        const uint8_t options = static_cast<uint8_t>(text[2]);
        if (options & ~kHighBytes) return false;
        const size_t width = (options & kHighBytes) ? 2 : 1;
        const size_t characters = 3 + width * U16(text, 0);
        if (text.size() < characters) return false;
        Parts parts({text.substr(0, characters)});
        if (!Biff8Text(parts, 2, cell.text)) return false;
        if (!rich) return text.size() == characters;
        const std::string_view runs = text.substr(characters);
        return runs.size() >= 2 && runs.size() - 2 == 4 * size_t(U16(runs, 0));
    }
    const size_t characters = 2 + size_t(U16(text, 0));
    if (text.size() < characters) return false;
    if (rich) {
        const std::string_view runs = text.substr(characters);
        if (runs.empty() || runs.size() - 1 != 2 * size_t(static_cast<unsigned char>(runs[0]))) return false;
    } else if (text.size() != characters) {
        return false;
    }
    return Text5(text.substr(2, characters - 2), cell.text);
}

std::optional<Refusal> Walk::SheetCells(size_t at, size_t end, const std::string& name) {
    // The stream as far as the sheet's substream may reach, in locals of the loop, kept in
    // registers across the sink's calls: a record past `end` is no record of this sheet.
    const std::string_view stream = stream_.substr(0, end);
    Record record;
    if (!NextRecord(stream, at, record) || !IsBof(record)) return Damaged();
    ++sheetMark_; // every row of the sheet before is stale now (marks start at 0, sheets at 1)
    sheetName_ = name;
    sink_->Sheet(name);
    ResultCell& cell = cell_;
    bool needsText = false; // the last formula waits for its STRING record
    for (;;) {
        if (!NextRecord(stream, at, record)) return Damaged();
        const std::string_view body = record.body;
        if (needsText && record.id != kString && record.id != kSharedFormula &&
            record.id != kSharedFormulaBiff5 && record.id != kArray && record.id != kTable)
            return Damaged();
        bool read = true;
        switch (record.id) {
        case kEof:
            return std::nullopt;
        case kBof:
            // An embedded chart's substream: its records, and those of the substreams within it,
            // are skipped to its EOF.
            for (int depth = 1; depth > 0;) {
                if (!NextRecord(stream, at, record)) return Damaged();
                if (record.id == kBof || record.id == kEof) depth += record.id == kBof ? 1 : -1;
            }
            continue;
        case kNumber: {
            if (!CellPlace(body, kNumberBytes, cell) || body.size() != kNumberBytes) return Damaged();
            cell.fromFormula = false;
            const double value = F64(body, kCellValueAt);
            if (!std::isfinite(value)) return Damaged();
            GiveNumber(cell, U16(body, kCellFormatAt), value);
            read = Give(cell);
            break;
        }
        case kRk: {
            if (!CellPlace(body, kRkBytes, cell) || body.size() != kRkBytes) return Damaged();
            cell.fromFormula = false;
            // An RK's 30 bits can hold the exponent of an infinity or a NaN: a damaged record.
            const double value = RkValue(U32(body, kCellValueAt));
            if (!std::isfinite(value)) return Damaged();
            GiveNumber(cell, U16(body, kCellFormatAt), value);
            read = Give(cell);
            break;
        }
        case kMulRk:
        case kMulBlank: {
            const size_t each = record.id == kMulRk ? kMulRkCellBytes : kMulBlankCellBytes;
            if (!CellPlace(body, kMulCellsAt + 2, cell) || (body.size() - kMulCellsAt - 2) % each != 0)
                return Damaged();
            const size_t count = (body.size() - kMulCellsAt - 2) / each;
            const uint32_t first = cell.column;
            if (count == 0 || U16(body, body.size() - 2) != first + count - 1 || first + count > kColumns)
                return Damaged();
            cell.fromFormula = false;
            for (size_t i = 0; record.id == kMulRk && i < count && read; ++i) {
                const size_t from = kMulCellsAt + i * each;
                cell.column = static_cast<uint32_t>(first + i);
                const double value = RkValue(U32(body, from + 2));
                if (!std::isfinite(value)) return Damaged();
                GiveNumber(cell, U16(body, from), value);
                read = Give(cell);
            }
            break;
        }
        case kLabel:
        case kRString:
            if (!Label(body, record.id == kRString, cell)) {
                if (codePageFailed_) return CodePageRefusal();
                return Damaged();
            }
            read = Give(cell);
            break;
        case kLabelSst:
            if (!CellPlace(body, kLabelSstBytes, cell) || body.size() != kLabelSstBytes ||
                version_ != kBiff8 || U32(body, kCellValueAt) >= strings_.size())
                return Damaged();
            cell.fromFormula = false;
            cell.dateNumber = false;
            cell.kind = ResultCell::Kind::Text;
            read = GiveShared(cell, U32(body, kCellValueAt));
            break;
        case kBlank:
            if (!CellPlace(body, kBlankBytes, cell) || body.size() != kBlankBytes) return Damaged();
            break;
        case kBoolErr:
            if (!BoolErr(body, cell)) return Damaged();
            read = Give(cell);
            break;
        case kFormula:
        case kFormulaOld:
            if (!Formula(body, cell, needsText)) return Damaged();
            if (!needsText) read = Give(cell);
            break;
        case kString: {
            if (!needsText) return Damaged();
            const std::vector<std::string_view> rest = Continues(stream, at);
            if (version_ == kBiff8) {
                if (!Biff8StringResult(body, rest, cell.text)) return Damaged();
            } else {
                std::string bytes(body);
                for (std::string_view part : rest)
                    bytes.append(part);
                if (bytes.size() < 2 || bytes.size() - 2 != U16(bytes, 0)) return Damaged();
                if (!Text5(std::string_view(bytes).substr(2), cell.text)) return CodePageRefusal();
            }
            needsText = false;
            if (!cell.text.empty()) resultsAllZeroOrEmpty_ = false;
            read = Give(cell);
            break;
        }
        case kUncalced:
            marks_.uncalced = true;
            break;
        case kSharedFormula:
        case kSharedFormulaBiff5:
            if (held_) held_->SharedFormula(body);
            break;
        case kArray:
        case kTable:
            if (held_) held_->ArrayFormula(body);
            break;
        default:
            break;
        }
        if (!read) return Damaged();
    }
    return std::nullopt;
}

} // namespace

void CellSink::SharedText(const ResultCell& cell, uint32_t, std::string_view utf8Text) {
    ResultCell withText = cell;
    withText.text = utf8Text;
    Cell(withText);
}

namespace {

// A collecting sink for ReadBook.
class Collect : public CellSink {
public:
    Book book;
    void Sheet(std::string_view utf8Name) override { book.push_back({std::string(utf8Name), {}}); }
    void Cell(const ResultCell& cell) override { book.back().cells.push_back(cell); }
};

} // namespace

double RkValue(uint32_t rk) {
    double value = 0.0;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

bool BeginsWithOlderBof(std::string_view bytes) {
    if (bytes.size() < 2) return false;
    const uint16_t id = U16(bytes, 0);
    return id == kBofBiff2 || id == kBofBiff3 || id == kBofBiff4;
}

uint16_t StreamVersion(std::string_view stream) {
    size_t at = 0;
    Record record;
    if (!NextRecord(stream, at, record) || record.id != kBof || record.body.size() < kBofMinBytes ||
        U16(record.body, kBofTypeAt) != kGlobals)
        return 0;
    return U16(record.body, kBofVersionAt);
}

std::optional<Refusal> ReadCells(std::string_view stream, CellSink& sink) {
    return Walk(stream, sink).Read();
}

std::variant<Book, Refusal> ReadBook(std::string_view stream) {
    Collect collect;
    if (std::optional<Refusal> refused = ReadCells(stream, collect)) return *refused;
    return std::move(collect.book);
}

} // namespace workbook::biff
