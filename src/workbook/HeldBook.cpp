// A workbook's cells held for the computation of its formulas (HeldBook.h).
#include "HeldBook.h"

#include <algorithm>
#include <cmath>

#include "CodePageText.h"
#include "FormulaTokens.h"
#include "Util/Endian.h"

namespace workbook::biff {

namespace {

uint16_t U16(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint16_t>(bytes.data() + at);
}

// A cell's key in a sheet's index: its row and column (0-based, the column below 256).
uint32_t Key(uint32_t row, uint32_t column) {
    return row << 8 | column;
}

constexpr uint8_t kTokenExp = 0x01;
constexpr size_t kExpBytes = 5; // tExp: its id, the first cell's row and column (uint16 each)

} // namespace

// One cell as the walk read it.
struct HeldBook::Held {
    uint32_t row = 0;
    uint16_t column = 0;
    ResultCell::Kind kind = ResultCell::Kind::Number;
    bool fromFormula = false;
    bool dateNumber = false; // a number given as its date's text (`text`)
    bool boolean = false;
    uint8_t error = 0;
    NoResultWhy noResult = NoResultWhy::TextLost;
    double number = 0.0;  // Number, and a dateNumber's number
    uint32_t text = 0;    // Text: the number of its text
    uint32_t formula = 0; // fromFormula: the number of its expression
};

// The cells a SHRFMLA, ARRAY or TABLE record covers, and a shared formula's expression.
struct HeldBook::Range {
    uint32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    std::string_view tokens; // SHRFMLA
    bool Covers(uint32_t row, uint32_t column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    uint32_t FirstKey() const { return Key(firstRow, firstColumn); }
};

struct HeldBook::HeldSheet {
    uint32_t place = 0; // in the BOUNDSHEET list
    std::string name;
    std::vector<Held> cells;                          // in the order the walk read them
    std::vector<std::pair<uint32_t, uint32_t>> index; // (Key, cell), by Key: made by Give
    std::vector<Range> shared, arrays;                // by their first cells: made so by Give
};

HeldBook::HeldBook(bool biff8, uint16_t codePage, uint32_t sheetCount, SheetLinks links, uint64_t streamBytes)
    : biff8_(biff8), codePage_(codePage), sheetCount_(sheetCount), streamBytes_(streamBytes),
      links_(std::move(links)), sheetOfPlace_(sheetCount, -1) {}

HeldBook::~HeldBook() = default;

void HeldBook::Sheet(std::string_view utf8Name) {
    HeldSheet sheet;
    sheet.place = nextPlace_;
    sheet.name = utf8Name;
    if (nextPlace_ < sheetOfPlace_.size()) sheetOfPlace_[nextPlace_] = static_cast<int32_t>(sheets_.size());
    sheets_.push_back(std::move(sheet));
}

uint32_t HeldBook::AddText(const std::string& text) {
    if (const auto it = textNumbers_.find(text); it != textNumbers_.end()) return it->second;
    const auto number = static_cast<uint32_t>(texts_.size());
    texts_.push_back(text);
    textNumbers_.emplace(texts_.back(), number);
    return number;
}

void HeldBook::Cell(const ResultCell& cell) {
    Held held;
    held.row = cell.row;
    held.column = static_cast<uint16_t>(cell.column);
    held.kind = cell.kind;
    held.fromFormula = cell.fromFormula;
    held.dateNumber = cell.kind == ResultCell::Kind::Text && cell.dateNumber;
    held.boolean = cell.boolean;
    held.error = cell.error;
    held.noResult = cell.noResult;
    held.number = cell.number;
    if (cell.kind == ResultCell::Kind::Text) held.text = AddText(cell.text);
    if (cell.fromFormula) {
        held.formula = static_cast<uint32_t>(expressions_.size());
        expressions_.push_back(cell.expression);
        flags_.push_back(cell.formulaFlags);
    }
    sheets_.back().cells.push_back(held);
}

namespace {

// The range at the start of a SHRFMLA, ARRAY or TABLE record; false when the record is too short.
bool ReadRange(std::string_view body, uint32_t& firstRow, uint32_t& lastRow, uint32_t& firstColumn,
               uint32_t& lastColumn) {
    if (body.size() < kRangeBytes) return false;
    firstRow = U16(body, kRangeRowsAt);
    lastRow = U16(body, kRangeRowsAt + 2);
    firstColumn = static_cast<uint8_t>(body[kRangeColumnsAt]);
    lastColumn = static_cast<uint8_t>(body[kRangeColumnsAt + 1]);
    return firstRow <= lastRow && firstColumn <= lastColumn;
}

} // namespace

void HeldBook::SharedFormula(std::string_view body) {
    Range range;
    if (sheets_.empty() ||
        !ReadRange(body, range.firstRow, range.lastRow, range.firstColumn, range.lastColumn) ||
        body.size() < kSharedTokensAt || body.size() - kSharedTokensAt < U16(body, kSharedSizeAt))
        return;
    range.tokens = body.substr(kSharedTokensAt, U16(body, kSharedSizeAt));
    sheets_.back().shared.push_back(range);
}

void HeldBook::ArrayFormula(std::string_view body) {
    Range range;
    if (sheets_.empty() ||
        !ReadRange(body, range.firstRow, range.lastRow, range.firstColumn, range.lastColumn))
        return;
    sheets_.back().arrays.push_back(range);
}

const HeldBook::HeldSheet* HeldBook::SheetAt(uint32_t place) const {
    if (place >= sheetOfPlace_.size() || sheetOfPlace_[place] < 0) return nullptr;
    return &sheets_[static_cast<size_t>(sheetOfPlace_[place])];
}

namespace {

// The range of `ranges` (sorted by their first cells, one for each) whose first cell is (row,
// column); null when none is.
template <typename R> const R* FirstCellAt(const std::vector<R>& ranges, uint32_t row, uint32_t column) {
    const uint32_t key = Key(row, column);
    const auto it = std::lower_bound(ranges.begin(), ranges.end(), key,
                                     [](const R& range, uint32_t k) { return range.FirstKey() < k; });
    return it != ranges.end() && it->FirstKey() == key ? &*it : nullptr;
}

// Sorted by their first cells, the first in the stream kept where two begin at one cell (no
// writer writes two; a file that does cannot make the look-up slow).
template <typename R> void SortByFirstCell(std::vector<R>& ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const R& a, const R& b) { return a.FirstKey() < b.FirstKey(); });
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const R& a, const R& b) { return a.FirstKey() == b.FirstKey(); }),
                 ranges.end());
}

formula::Value StoredValue(ResultCell::Kind kind, double number, const std::string& text, bool boolean,
                           uint8_t error) {
    switch (kind) {
    case ResultCell::Kind::Number:
        return formula::Value::Number(number);
    case ResultCell::Kind::Text:
        return formula::Value::Text(text);
    case ResultCell::Kind::Boolean:
        return formula::Value::Boolean(boolean);
    case ResultCell::Kind::Error:
    case ResultCell::Kind::NoResult:
        break;
    }
    return formula::Value::Error(error);
}

} // namespace

formula::Content HeldBook::Cell(const formula::Place& place) const {
    formula::Content content;
    const HeldSheet* sheet = SheetAt(place.sheet);
    if (!sheet) {
        content.kind =
            place.sheet < sheetCount_ ? formula::Content::Kind::NoValue : formula::Content::Kind::Empty;
        return content;
    }
    if (place.column >= kColumns) return content;
    const uint32_t key = Key(place.row, place.column);
    const auto it = std::lower_bound(
        sheet->index.begin(), sheet->index.end(), key,
        [](const std::pair<uint32_t, uint32_t>& entry, uint32_t k) { return entry.first < k; });
    if (it == sheet->index.end() || it->first != key) return content; // an empty cell
    const Held& held = sheet->cells[it->second];
    if (held.fromFormula && toCompute_[held.formula]) {
        content.kind = formula::Content::Kind::Formula;
        content.tokens = expressions_[held.formula];
        return content;
    }
    if (held.kind == ResultCell::Kind::NoResult) {
        content.kind = formula::Content::Kind::NoValue;
        return content;
    }
    content.kind = formula::Content::Kind::Value;
    // The number as stored, also where the cell shows it as a date.
    content.value = held.dateNumber
                        ? formula::Value::Number(held.number)
                        : StoredValue(held.kind, held.number,
                                      held.kind == ResultCell::Kind::Text ? texts_[held.text] : std::string(),
                                      held.boolean, held.error);
    return content;
}

formula::SharedFormula HeldBook::Shared(const formula::Place& cell, uint32_t row, uint32_t column) const {
    formula::SharedFormula shared;
    const HeldSheet* sheet = SheetAt(cell.sheet);
    if (!sheet) return shared;
    if (const Range* range = FirstCellAt(sheet->shared, row, column);
        range && range->Covers(cell.row, cell.column)) {
        shared.kind = formula::SharedFormula::Kind::Shared;
        shared.tokens = range->tokens;
    } else if (const Range* array = FirstCellAt(sheet->arrays, row, column);
               array && array->Covers(cell.row, cell.column)) {
        shared.kind = formula::SharedFormula::Kind::ArrayOrTable;
    }
    return shared;
}

std::optional<formula::SheetSpan> HeldBook::Sheets(const formula::SheetReference& reference) const {
    int32_t first = reference.first, last = reference.last;
    if (biff8_) {
        // The XTI entry the reference names, and its SUPBOOK: this workbook's own sheets only.
        const std::string_view extern_(links_.externSheet);
        if (extern_.size() < kExternEntriesAt) return std::nullopt;
        const size_t entries = std::min<size_t>(U16(extern_, kExternCountAt),
                                                (extern_.size() - kExternEntriesAt) / kExternEntryBytes);
        if (reference.index >= entries) return std::nullopt;
        const size_t at = kExternEntriesAt + size_t(reference.index) * kExternEntryBytes;
        const uint16_t book = U16(extern_, at + kExternBookAt);
        if (book >= links_.ownBooks.size() || !links_.ownBooks[book]) return std::nullopt;
        first = static_cast<int16_t>(U16(extern_, at + kExternFirstAt));
        last = static_cast<int16_t>(U16(extern_, at + kExternLastAt));
    } else if (static_cast<int16_t>(reference.index) >= 0) {
        return std::nullopt; // BIFF5: a positive index names another workbook
    }
    if (first < 0 || last < first || static_cast<uint32_t>(last) >= sheetCount_) return std::nullopt;
    return formula::SheetSpan{static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

std::optional<std::string> HeldBook::Text5(std::string_view bytes) const {
    return CodePageText(bytes, codePage_);
}

std::string_view HeldBook::DecidingTokens(const HeldSheet& sheet, const Held& held) const {
    const std::string_view tokens = expressions_[held.formula];
    if (tokens.size() != kExpBytes || static_cast<uint8_t>(tokens[0]) != kTokenExp) return tokens;
    const Range* range = FirstCellAt(sheet.shared, U16(tokens, 1), U16(tokens, 3));
    return range && range->Covers(held.row, held.column) ? range->tokens : tokens;
}

bool HeldBook::ToCompute(const HeldSheet& sheet, const Held& held) const {
    constexpr uint16_t kNotGiven = kAlwaysCalculate | kCalculateOnLoad;
    switch (results_) {
    case Results::Stored:
        return false;
    case Results::TextsLost:
        // LibreOffice stores a result in the kind of its cell's format: a text as 0 (or as FALSE
        // where the format is a boolean's), a number as a boolean, a boolean as a number. A
        // number (or a text formula's number, NoResult) may be a text or a boolean where the
        // formula can give one; a stored boolean may be anything.
        if (held.kind == ResultCell::Kind::Boolean) return true;
        if (held.kind != ResultCell::Kind::Number && held.kind != ResultCell::Kind::NoResult) return false;
        {
            const std::string_view tokens = DecidingTokens(sheet, held);
            return CanGiveText(tokens, biff8_) || CanGiveBoolean(tokens, biff8_);
        }
    case Results::NoneComputed:
    case Results::Pending:
    case Results::Forced:
    case Results::NeverStored:
        return true;
    case Results::ZeroUnlessEvaluated:
        return allZeroOrEmpty_;
    case Results::FlaggedNotGiven:
        return (flags_[held.formula] & kNotGiven) == kNotGiven;
    }
    return false;
}

void HeldBook::Restore(const Held& held, ResultCell& cell) const {
    cell.row = held.row;
    cell.column = held.column;
    cell.kind = held.kind;
    cell.fromFormula = held.fromFormula;
    cell.number = held.number;
    cell.text.clear();
    if (held.kind == ResultCell::Kind::Text) cell.text = texts_[held.text];
    cell.boolean = held.boolean;
    cell.error = held.error;
    cell.noResult = held.noResult;
}

void HeldBook::Computed(const HeldSheet& sheet, const Held& held, formula::Computation& computation,
                        ResultCell& cell) {
    const std::optional<formula::Value> value = computation.Compute({sheet.place, held.row, held.column});
    bool given = value.has_value();
    if (value) {
        switch (value->kind) {
        case formula::Value::Kind::Number:
            cell.kind = ResultCell::Kind::Number;
            cell.number = value->number;
            given = std::isfinite(value->number);
            break;
        case formula::Value::Kind::Empty:
        case formula::Value::Kind::Text:
            cell.kind = ResultCell::Kind::Text;
            cell.text = value->text;
            break;
        case formula::Value::Kind::Boolean:
            cell.kind = ResultCell::Kind::Boolean;
            cell.boolean = value->boolean;
            break;
        case formula::Value::Kind::Error:
            cell.kind = ResultCell::Kind::Error;
            cell.error = value->error;
            given = ErrorCodeText(value->error).has_value();
            break;
        }
    }
    if (given) return;
    cell.kind = ResultCell::Kind::NoResult;
    switch (results_) {
    case Results::TextsLost:
        cell.noResult = held.kind == ResultCell::Kind::NoResult ||
                                ExpressionGivesOnlyText(DecidingTokens(sheet, held), biff8_)
                            ? NoResultWhy::TextLost
                            : NoResultWhy::NotComputable;
        return;
    case Results::NoneComputed:
        cell.noResult = NoResultWhy::WriterComputesNone;
        return;
    default:
        cell.noResult = NoResultWhy::SavedWithout;
        return;
    }
}

void HeldBook::Give(Results results, bool allZeroOrEmpty, CellSink& sink) {
    results_ = results;
    allZeroOrEmpty_ = allZeroOrEmpty;
    for (HeldSheet& sheet : sheets_) {
        sheet.index.reserve(sheet.cells.size());
        for (size_t i = 0; i < sheet.cells.size(); ++i)
            sheet.index.emplace_back(Key(sheet.cells[i].row, sheet.cells[i].column),
                                     static_cast<uint32_t>(i));
        std::sort(sheet.index.begin(), sheet.index.end());
        SortByFirstCell(sheet.shared);
        SortByFirstCell(sheet.arrays);
    }
    // Decided once for each formula: the computation reads a formula's cell as often as other
    // formulas refer to it.
    toCompute_.assign(expressions_.size(), false);
    for (const HeldSheet& sheet : sheets_)
        for (const Held& held : sheet.cells)
            if (held.fromFormula) toCompute_[held.formula] = ToCompute(sheet, held);
    // One computation for the workbook, within the work its stream's size allows.
    formula::Computation computation(*this, formula::Computation::WorkBudgetFor(streamBytes_));
    ResultCell cell;
    for (const HeldSheet& sheet : sheets_) {
        sink.Sheet(sheet.name);
        for (const Held& held : sheet.cells) {
            Restore(held, cell);
            if (held.fromFormula && toCompute_[held.formula]) Computed(sheet, held, computation, cell);
            sink.Cell(cell);
        }
    }
}

} // namespace workbook::biff
