// Frames of the workbook reader's answer: written by the reader program, read by the workbook
// layer (the layout is the table in ReaderAnswer.h).
#include "ReaderAnswer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Util/Endian.h"
#include "Util/Windows1252.h"

namespace workbook::answer {

namespace {

// The answer's integers are little-endian (Util/Endian.h), at any alignment.
void StoreUint32(char* to, uint32_t value) {
    endian::StoreLittle<uint32_t>(to, value);
}

// The little-endian integers of the answer's reader, at `at` of bytes the caller has checked.
uint32_t GetUint32(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint32_t>(bytes.data() + at);
}

uint64_t GetUint64(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint64_t>(bytes.data() + at);
}

double GetDouble(std::string_view bytes, size_t at) {
    return endian::LoadLittleDouble(bytes.data() + at);
}

// The frames are written in place by the Put* functions below, each at `to`, where the caller has
// made room for the whole frame (its *FrameBytes), and each giving the position after it: the
// string helpers and the reader's sink write the same bytes through them.
constexpr size_t CellFrameBytes(size_t rest) {
    return kHeaderBytes + kCellBytes + rest;
}
constexpr size_t kNumberFrameBytes = CellFrameBytes(kNumberBytes);
constexpr size_t kErrorFrameBytes = CellFrameBytes(kErrorBytes);
constexpr size_t kReferenceFrameBytes = CellFrameBytes(kReferenceBytes);

// A frame's kind and the length of its payload: where the payload goes.
char* PutHeader(char* to, char kind, size_t payload) {
    to[kKindAt] = kind;
    StoreUint32(to + kLengthAt, static_cast<uint32_t>(payload));
    return to + kHeaderBytes;
}

// A cell's frame with `rest` bytes after its row and column: where they go.
char* PutCellHeader(char* to, char kind, uint32_t row, uint32_t column, size_t rest) {
    char* payload = PutHeader(to, kind, kCellBytes + rest);
    StoreUint32(payload + kCellRowAt, row);
    StoreUint32(payload + kCellColumnAt, column);
    return payload + kCellBytes;
}

char* Put(char* to, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    return to + bytes.size();
}

char* PutFrame(char* to, char kind, std::string_view payload) {
    return Put(PutHeader(to, kind, payload.size()), payload);
}

char* PutNumber(char* to, uint32_t row, uint32_t column, double value) {
    char* at = PutCellHeader(to, kNumber, row, column, kNumberBytes);
    endian::StoreLittleDouble(at, value);
    return at + kNumberBytes;
}

char* PutText(char* to, uint32_t row, uint32_t column, std::string_view utf8Text) {
    return Put(PutCellHeader(to, kText, row, column, utf8Text.size()), utf8Text);
}

// Copies the bytes of a text of at most 16 (an inline text's) to `to`: two copies of a fixed
// width that overlap in the middle, which the compiler makes plain loads and stores instead of a
// call. It reads and writes the text's own bytes alone.
char* PutShort(char* to, std::string_view bytes) {
    const char* from = bytes.data();
    const size_t n = bytes.size();
    const auto pair = [&](auto word) {
        std::memcpy(&word, from, sizeof word);
        std::memcpy(to, &word, sizeof word);
        std::memcpy(&word, from + n - sizeof word, sizeof word);
        std::memcpy(to + n - sizeof word, &word, sizeof word);
    };
    if (n >= 8)
        pair(uint64_t{});
    else if (n >= 4)
        pair(uint32_t{});
    else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

// An inline text's cell (TextTable::kInlineBytes at most), as PutText writes it.
char* PutShortText(char* to, uint32_t row, uint32_t column, std::string_view utf8Text) {
    return PutShort(PutCellHeader(to, kText, row, column, utf8Text.size()), utf8Text);
}

char* PutError(char* to, uint32_t row, uint32_t column, uint8_t code) {
    char* at = PutCellHeader(to, kError, row, column, kErrorBytes);
    *at = static_cast<char>(code);
    return at + kErrorBytes;
}

char* PutReference(char* to, uint32_t row, uint32_t column, uint32_t number) {
    char* at = PutCellHeader(to, kTextReference, row, column, kReferenceBytes);
    StoreUint32(at, number);
    return at + kReferenceBytes;
}

// Room for `bytes` more at the end of `out`: where they go.
char* Grow(std::string& out, size_t bytes) {
    const size_t at = out.size();
    out.resize(at + bytes);
    return out.data() + at;
}

// A whole frame of `payload` bytes made room for at the end of `out`, its kind and length
// written: where its payload goes.
char* NewFrame(std::string& out, char kind, size_t payload) {
    return PutHeader(Grow(out, kHeaderBytes + payload), kind, payload);
}

const char* BooleanText(bool value) {
    return value ? "TRUE" : "FALSE";
}

} // namespace

void AppendFrame(std::string& out, char kind, std::string_view payload) {
    PutFrame(Grow(out, kHeaderBytes + payload.size()), kind, payload);
}

void AppendStart(std::string& out) {
    AppendFrame(out, kStart, kMagic);
}

void AppendSheet(std::string& out, std::string_view utf8Name) {
    AppendFrame(out, kSheet, utf8Name);
}

void AppendNumber(std::string& out, uint32_t row, uint32_t column, double value) {
    PutNumber(Grow(out, kNumberFrameBytes), row, column, value);
}

void AppendText(std::string& out, uint32_t row, uint32_t column, std::string_view utf8Text) {
    PutText(Grow(out, CellFrameBytes(utf8Text.size())), row, column, utf8Text);
}

void AppendError(std::string& out, uint32_t row, uint32_t column, uint8_t code) {
    PutError(Grow(out, kErrorFrameBytes), row, column, code);
}

void AppendResultCell(std::string& out, uint32_t row, uint32_t column, const biff::ResultCell& cell) {
    switch (cell.kind) {
    case biff::ResultCell::Kind::Number:
        AppendNumber(out, row, column, cell.number);
        break;
    case biff::ResultCell::Kind::Text:
        AppendText(out, row, column, cell.text);
        break;
    case biff::ResultCell::Kind::Boolean:
        AppendText(out, row, column, BooleanText(cell.boolean));
        break;
    case biff::ResultCell::Kind::Error:
        AppendError(out, row, column, cell.error);
        break;
    case biff::ResultCell::Kind::NoResult:
        AppendError(out, row, column, NoResultCodeOf(cell.noResult));
        break;
    }
}

std::pair<uint32_t, bool> TextTable::Number(std::string_view utf8Text) {
    if (const auto it = numbers_.find(utf8Text); it != numbers_.end()) return {it->second, true};
    const uint32_t number = static_cast<uint32_t>(numbers_.size());
    numbers_.emplace(std::string(utf8Text), number);
    return {number, false};
}

void AppendText(std::string& out, TextTable& texts, uint32_t row, uint32_t column,
                std::string_view utf8Text) {
    if (utf8Text.size() <= TextTable::kInlineBytes) {
        AppendText(out, row, column, utf8Text);
        return;
    }
    const auto [number, sent] = texts.Number(utf8Text);
    if (!sent) AppendFrame(out, kSharedText, utf8Text);
    PutReference(Grow(out, kReferenceFrameBytes), row, column, number);
}

void AppendResultCell(std::string& out, TextTable& texts, uint32_t row, uint32_t column,
                      const biff::ResultCell& cell) {
    if (cell.kind == biff::ResultCell::Kind::Text)
        AppendText(out, texts, row, column, cell.text);
    else
        AppendResultCell(out, row, column, cell);
}

void AppendHeapPeak(std::string& out, uint64_t bytes) {
    endian::StoreLittle<uint64_t>(NewFrame(out, kHeapPeak, kHeapPeakBytes), bytes);
}

void AppendFailure(std::string& out, FailureReason reason, const FailureDetail& detail) {
    switch (reason) {
    case FailureReason::OtherVersion: {
        char* payload = NewFrame(out, kFailure, kFailureVersionAt + detail.version.size());
        payload[kFailureReasonAt] = static_cast<char>(reason);
        Put(payload + kFailureVersionAt, detail.version);
        return;
    }
    case FailureReason::NoResults: {
        char* payload = NewFrame(out, kFailure, kFailureSheetAt + detail.sheet.size());
        payload[kFailureReasonAt] = static_cast<char>(reason);
        StoreUint32(payload + kFailureRowAt, detail.row);
        StoreUint32(payload + kFailureColumnAt, detail.column);
        Put(payload + kFailureSheetAt, detail.sheet);
        return;
    }
    case FailureReason::Unreadable:
    case FailureReason::PasswordProtected:
    case FailureReason::UnreadableExcel95:
        break;
    }
    *NewFrame(out, kFailure, kFailureReasonAt + 1) = static_cast<char>(reason);
}

uint8_t NoResultCodeOf(NoResultWhy why) {
    for (const NoResultCode& entry : kNoResultCodes)
        if (entry.why == why) return entry.code;
    return kNoResultCodes[0].code;
}

std::optional<NoResultWhy> NoResultOfCode(uint8_t code) {
    for (const NoResultCode& entry : kNoResultCodes)
        if (entry.code == code) return entry.why;
    return std::nullopt;
}

void AppendRefusal(std::string& out, const biff::Refusal& refusal) {
    FailureDetail detail;
    switch (refusal.reason) {
    case biff::Refusal::Reason::PasswordProtected:
        return AppendFailure(out, FailureReason::PasswordProtected);
    case biff::Refusal::Reason::CodePage:
        return AppendFailure(out, FailureReason::UnreadableExcel95);
    case biff::Refusal::Reason::OtherVersion:
        detail.version = refusal.version;
        return AppendFailure(out, FailureReason::OtherVersion, detail);
    case biff::Refusal::Reason::NoResults:
        detail.sheet = refusal.sheet;
        detail.row = refusal.row + 1;
        detail.column = refusal.column + 1;
        return AppendFailure(out, FailureReason::NoResults, detail);
    case biff::Refusal::Reason::Damaged:
        break;
    }
    AppendFailure(out, FailureReason::Unreadable);
}

void AppendEnd(std::string& out) {
    NewFrame(out, kEnd, 0);
}

FrameSink::FrameSink() {
    NewBuffer(kPieceBytes);
}

FrameSink::~FrameSink() = default;

void FrameSink::NewBuffer(size_t bytes) {
    buffer_.reset(new char[bytes]);
    at_ = buffer_.get();
    end_ = at_ + bytes;
}

char* FrameSink::MakeRoom(size_t bytes) {
    Flush();
    // A frame larger than a piece gets a buffer of its own size, which it fills: the next frame
    // hands it on alone and goes back to a buffer of a piece.
    if (bytes > kPieceBytes) NewBuffer(bytes);
    return at_;
}

bool FrameSink::Flush() {
    char* const begin = buffer_.get();
    if (!failed_ && at_ != begin && !Drain(std::string_view(begin, static_cast<size_t>(at_ - begin))))
        failed_ = true;
    at_ = begin;
    if (static_cast<size_t>(end_ - begin) > kPieceBytes) NewBuffer(kPieceBytes);
    return !failed_;
}

void FrameSink::Append(std::string_view frames) {
    at_ = Put(Room(frames.size()), frames);
}

void FrameSink::Sheet(std::string_view utf8Name) {
    at_ = PutFrame(Room(kHeaderBytes + utf8Name.size()), kSheet, utf8Name);
}

inline void FrameSink::Text(uint32_t row, uint32_t column, std::string_view utf8Text) {
    static_assert(TextTable::kInlineBytes <= 16, "PutShort copies 16 bytes at most");
    if (utf8Text.size() <= TextTable::kInlineBytes) {
        at_ = PutShortText(Room(CellFrameBytes(utf8Text.size())), row, column, utf8Text);
        return;
    }
    const auto [number, sent] = texts_.Number(utf8Text);
    if (!sent) at_ = PutFrame(Room(kHeaderBytes + utf8Text.size()), kSharedText, utf8Text);
    at_ = PutReference(Room(kReferenceFrameBytes), row, column, number);
}

void FrameSink::Cell(const biff::ResultCell& cell) {
    // A number or an inline text, most cells of a report, that fits the buffer is written here
    // without a call (so without registers to save); the other cells, and one that drains the
    // buffer, go on.
    const size_t room = static_cast<size_t>(end_ - at_);
    if (cell.kind == biff::ResultCell::Kind::Number && room >= kNumberFrameBytes) [[likely]] {
        at_ = PutNumber(at_, cell.row + 1, cell.column + 1, cell.number);
        return;
    }
    if (cell.kind == biff::ResultCell::Kind::Text && cell.text.size() <= TextTable::kInlineBytes &&
        room >= CellFrameBytes(TextTable::kInlineBytes)) {
        at_ = PutShortText(at_, cell.row + 1, cell.column + 1, cell.text);
        return;
    }
    OtherCell(cell);
}

void FrameSink::OtherCell(const biff::ResultCell& cell) {
    const uint32_t row = cell.row + 1, column = cell.column + 1;
    switch (cell.kind) {
    case biff::ResultCell::Kind::Number:
        at_ = PutNumber(Room(kNumberFrameBytes), row, column, cell.number);
        return;
    case biff::ResultCell::Kind::Text:
        Text(row, column, cell.text);
        return;
    case biff::ResultCell::Kind::Boolean:
        Text(row, column, BooleanText(cell.boolean));
        return;
    case biff::ResultCell::Kind::Error:
        at_ = PutError(Room(kErrorFrameBytes), row, column, cell.error);
        return;
    case biff::ResultCell::Kind::NoResult:
        at_ = PutError(Room(kErrorFrameBytes), row, column, NoResultCodeOf(cell.noResult));
        return;
    }
}

namespace {

// UTF-8 text as Windows-1252: a text of ASCII alone as it is, without the conversion's look-ups.
// `scratch` holds a converted text.
std::string_view Windows1252Text(std::string_view utf8, std::string& scratch) {
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) return scratch = Utf8ToWindows1252(utf8);
    return utf8;
}

// The frames of an answer one after the other, each length checked against the bytes left before
// its payload is taken; a frame cut short ends the walk as malformed.
class FrameWalk {
public:
    explicit FrameWalk(std::string_view bytes) : bytes_(bytes) {}

    // The next frame; false at the end of the bytes or at a frame cut short (Malformed()).
    bool Next(char& kind, std::string_view& payload) {
        if (at_ == bytes_.size()) return false;
        if (bytes_.size() - at_ < kHeaderBytes) return Cut();
        kind = bytes_[at_ + kKindAt];
        const uint32_t length = GetUint32(bytes_, at_ + kLengthAt);
        at_ += kHeaderBytes;
        if (length > bytes_.size() - at_) return Cut();
        payload = bytes_.substr(at_, length);
        at_ += length;
        return true;
    }
    bool Malformed() const { return cut_; }
    // Whether the frame just taken is the last of the answer.
    bool Last() const { return at_ == bytes_.size(); }

private:
    bool Cut() {
        cut_ = true;
        return false;
    }
    std::string_view bytes_;
    size_t at_ = 0;
    bool cut_ = false;
};

bool IsCellFrame(char kind) {
    return kind == kNumber || kind == kText || kind == kTextReference || kind == kError;
}

// A cell frame's row and column, 1-based, when its payload holds them and they lie in the grid.
bool CellPlace(std::string_view payload, uint32_t& row, uint32_t& column) {
    if (payload.size() < kCellBytes) return false;
    row = GetUint32(payload, kCellRowAt);
    column = GetUint32(payload, kCellColumnAt);
    return row >= 1 && row <= kMaxRow && column >= 1 && column <= kMaxColumn;
}

// A sheet's used range and its number of cells, as the survey of the answer finds them.
struct SheetShape {
    uint32_t firstRow = kMaxRow, lastRow = 1, firstColumn = kMaxColumn, lastColumn = 1;
    size_t cells = 0;
};

// The first of the decoder's two walks: the shape of every sheet, so that the second puts each
// cell straight to its place in a table of its final size. False when the answer is malformed in
// its frames or in the places of its cells (the second walk checks the rest).
bool SurveySheets(std::string_view bytes, std::vector<SheetShape>& shapes) {
    FrameWalk walk(bytes);
    char kind = 0;
    std::string_view payload;
    while (walk.Next(kind, payload)) {
        if (kind == kSheet) {
            shapes.emplace_back();
        } else if (IsCellFrame(kind)) {
            uint32_t row = 0, column = 0;
            if (shapes.empty() || !CellPlace(payload, row, column)) return false;
            SheetShape& shape = shapes.back();
            shape.firstRow = std::min(shape.firstRow, row);
            shape.lastRow = std::max(shape.lastRow, row);
            shape.firstColumn = std::min(shape.firstColumn, column);
            shape.lastColumn = std::max(shape.lastColumn, column);
            ++shape.cells;
        }
    }
    return !walk.Malformed();
}

} // namespace

std::optional<Decoded> DecodeAnswer(std::string_view bytes, size_t maxHeldBytes) {
    std::vector<SheetShape> shapes;
    if (!SurveySheets(bytes, shapes)) return std::nullopt;

    Decoded result;
    // The cells go to the sheets' tables, each text once in the workbook's pool. Past the bound,
    // `holding` is false: what was built is let go and the frames after are only checked.
    std::optional<CellTable::Builder> builder(std::in_place, maxHeldBytes);
    bool holding = true;
    const auto letGo = [&] {
        holding = false;
        builder.reset();
        result.sheets.clear();
        result.sheets.shrink_to_fit();
    };
    // The pool's number of each shared text, in the order they came.
    std::vector<uint32_t> sharedTexts;
    size_t sharedCount = 0;
    // Error values: the pool's one string for each code.
    std::optional<uint32_t> errorTexts[256];
    std::string scratch;
    // The sheet read so far gets its table; false for a malformed answer (a cell given twice).
    const auto finishSheet = [&] {
        return !holding || result.sheets.empty() || builder->Finish(result.sheets.back().cells);
    };
    // A text's number in the pool; nothing past the bound, after which nothing is held.
    const auto text = [&](std::string_view utf8) {
        const std::optional<uint32_t> number = builder->AddText(Windows1252Text(utf8, scratch));
        if (!number) letGo();
        return number;
    };

    FrameWalk walk(bytes);
    char kind = 0;
    std::string_view payload;
    size_t sheets = 0;
    bool started = false;
    while (walk.Next(kind, payload)) {
        if (!started) {
            if (kind != kStart || payload != kMagic) return std::nullopt;
            started = true;
            continue;
        }
        switch (kind) {
        case kSheet: {
            if (!finishSheet()) return std::nullopt;
            const SheetShape& shape = shapes[sheets++];
            if (!holding) break;
            result.sheets.push_back(DecodedSheet{Utf8ToWindows1252(payload), {}});
            if (shape.cells != 0 && !builder->Begin(shape.firstRow, shape.lastRow, shape.firstColumn,
                                                    shape.lastColumn, shape.cells))
                letGo();
            break;
        }
        case kSharedText:
            ++sharedCount;
            if (!holding) break;
            if (const std::optional<uint32_t> number = text(payload)) sharedTexts.push_back(*number);
            break;
        case kHeapPeak:
            if (payload.size() != kHeapPeakBytes || result.heapPeakBytes) return std::nullopt;
            result.heapPeakBytes = GetUint64(payload, 0);
            break;
        case kNumber:
        case kText:
        case kTextReference:
        case kError: {
            uint32_t row = 0, column = 0;
            CellPlace(payload, row, column); // the survey found it in the grid, after a sheet
            const std::string_view rest = payload.substr(kCellBytes);
            CellTable::Slot slot;
            if (kind == kNumber) {
                // A worksheet holds finite numbers only; anything else is a damaged record.
                if (rest.size() != kNumberBytes) return std::nullopt;
                const double number = GetDouble(rest, 0);
                if (!std::isfinite(number)) return std::nullopt;
                slot = CellTable::Slot::Number(number);
            } else if (kind == kError) {
                if (rest.size() != kErrorBytes) return std::nullopt;
                const uint8_t code = static_cast<uint8_t>(rest[0]);
                const std::optional<NoResultWhy> noResult = NoResultOfCode(code);
                const std::optional<std::string_view> error =
                    noResult ? std::optional<std::string_view>(CellValue::NoResultText(*noResult))
                             : biff::ErrorCodeText(code);
                if (!error) return std::nullopt;
                if (!holding) break;
                if (!errorTexts[code] && !(errorTexts[code] = text(*error))) break;
                slot = CellTable::Slot::Error(*errorTexts[code]);
            } else if (kind == kTextReference) {
                if (rest.size() != kReferenceBytes) return std::nullopt;
                const uint32_t number = GetUint32(rest, 0);
                if (number >= sharedCount) return std::nullopt;
                if (!holding) break;
                slot = CellTable::Slot::Text(sharedTexts[number]);
            } else {
                if (!holding) break;
                const std::optional<uint32_t> number = text(rest);
                if (!number) break;
                slot = CellTable::Slot::Text(*number);
            }
            // A cell given twice (or, in a sparse table, found so when the sheet is finished).
            if (holding && !builder->Add(row, column, slot)) return std::nullopt;
            break;
        }
        case kFailure: {
            // A cell given twice makes the answer malformed, whatever follows it.
            if (!walk.Last() || payload.empty() || !finishSheet()) return std::nullopt;
            const auto reason = static_cast<FailureReason>(payload[kFailureReasonAt]);
            FailureDetail& detail = result.failureDetail;
            switch (reason) {
            case FailureReason::Unreadable:
            case FailureReason::PasswordProtected:
            case FailureReason::UnreadableExcel95:
                if (payload.size() != kFailureReasonAt + 1) return std::nullopt;
                break;
            case FailureReason::OtherVersion:
                detail.version = Utf8ToWindows1252(payload.substr(kFailureVersionAt));
                break;
            case FailureReason::NoResults:
                if (payload.size() < kFailureSheetAt) return std::nullopt;
                detail.row = GetUint32(payload, kFailureRowAt);
                detail.column = GetUint32(payload, kFailureColumnAt);
                if (detail.row < 1 || detail.row > kMaxRow || detail.column < 1 || detail.column > kMaxColumn)
                    return std::nullopt;
                detail.sheet = Utf8ToWindows1252(payload.substr(kFailureSheetAt));
                break;
            default:
                return std::nullopt;
            }
            result.failure = reason;
            result.sheets.clear();
            return result;
        }
        case kEnd:
            if (!walk.Last() || !payload.empty()) return std::nullopt;
            if (!finishSheet()) return std::nullopt;
            result.beyondHeldBytes = !holding;
            return result;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt; // cut short: no end frame
}

} // namespace workbook::answer
