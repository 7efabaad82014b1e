// A worksheet's cells: dense over the used range or its cells alone, in row order; texts shared.
#include "CellTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Util/Endian.h"

namespace workbook {

namespace {

// What a string of the pool takes: the object, and its characters when they do not fit in it.
size_t StringBytes(const std::string& text) {
    static const size_t inPlace = std::string().capacity();
    return sizeof(std::string) + (text.capacity() > inPlace ? text.capacity() + 1 : 0);
}

} // namespace

CellTable::Slot CellTable::Slot::Number(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Slot(bits);
}

CellValue::Kind CellTable::Slot::Kind() const {
    const uint64_t bits = Bits();
    if ((bits & kNotFinite) != kNotFinite) return CellValue::Kind::Number;
    if (bits == kEmptyBits) return CellValue::Kind::Empty;
    return (bits & kTagBits) == kTextTag ? CellValue::Kind::Text : CellValue::Kind::Error;
}

double CellTable::Slot::NumberValue() const {
    const uint64_t bits = Bits();
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

CellValue CellTable::ValueOf(const Slot& slot) const {
    const CellValue::Kind kind = slot.Kind();
    switch (kind) {
    case CellValue::Kind::Empty:
        return CellValue();
    case CellValue::Kind::Number:
        return CellValue::Number(slot.NumberValue());
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
        break;
    }
    // The pool's string, shared with the pool (the aliasing form: one count for the whole pool).
    return CellValue::Shared(kind, std::shared_ptr<const std::string>(texts_, &(*texts_)[slot.TextNumber()]));
}

CellValue CellTable::Get(int row, int column) const {
    // Unsigned, so that a row or column before the range is beyond it too.
    const auto r = static_cast<uint32_t>(row - firstRow_), c = static_cast<uint32_t>(column - firstColumn_);
    if (r >= static_cast<uint32_t>(rows_) || c >= static_cast<uint32_t>(columns_)) return CellValue();
    if (dense_) return ValueOf(grid_[size_t(r) * size_t(columns_) + c]);
    const auto it = find(CellKey(row, column));
    return it == end() ? CellValue() : ValueOf(cells_[it.at_].slot);
}

size_t CellTable::NextAt(size_t at) const {
    if (!dense_) return std::min(at, cells_.size());
    while (at < grid_.size() && grid_[at].IsEmpty())
        ++at;
    return at;
}

std::pair<uint64_t, CellValue> CellTable::EntryAt(size_t at) const {
    if (!dense_) return {cells_[at].key, ValueOf(cells_[at].slot)};
    const int row = firstRow_ + static_cast<int>(at / size_t(columns_));
    const int column = firstColumn_ + static_cast<int>(at % size_t(columns_));
    return {CellKey(row, column), ValueOf(grid_[at])};
}

CellTable::const_iterator CellTable::find(uint64_t key) const {
    const int row = CellKeyRow(key), column = CellKeyColumn(key);
    const auto r = static_cast<uint32_t>(row - firstRow_), c = static_cast<uint32_t>(column - firstColumn_);
    if (r >= static_cast<uint32_t>(rows_) || c >= static_cast<uint32_t>(columns_)) return end();
    if (dense_) {
        const size_t at = size_t(r) * size_t(columns_) + c;
        return grid_[at].IsEmpty() ? end() : const_iterator(this, at);
    }
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                     [](const Cell& cell, uint64_t k) { return cell.key < k; });
    if (it == cells_.end() || it->key != key) return end();
    return {this, static_cast<size_t>(it - cells_.begin())};
}

CellValue CellTable::at(uint64_t key) const {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("the cell holds no value");
    return it->second;
}

void CellTable::MakeSparse() {
    if (!dense_) return;
    std::vector<Cell> cells;
    cells.reserve(count_);
    for (size_t at = NextAt(0); at < grid_.size(); at = NextAt(at + 1))
        cells.push_back({EntryAt(at).first, grid_[at]});
    cells_ = std::move(cells);
    grid_ = {};
    dense_ = false;
}

std::pair<CellTable::const_iterator, bool> CellTable::emplace(uint64_t key, const CellValue& value) {
    if (const auto it = find(key); it != end()) return {it, false};
    MakeSparse();
    Slot slot = Slot::Number(value.NumberValue());
    if (value.IsText() || value.IsError()) {
        if (!texts_) texts_ = std::make_shared<TextPool>();
        const auto number = static_cast<uint32_t>(texts_->size());
        texts_->push_back(value.TextValue());
        slot = value.IsText() ? Slot::Text(number) : Slot::Error(number);
    }
    const int row = CellKeyRow(key), column = CellKeyColumn(key);
    if (count_ == 0) {
        firstRow_ = row;
        firstColumn_ = column;
        rows_ = columns_ = 1;
    } else {
        const int lastRow = std::max(firstRow_ + rows_ - 1, row);
        const int lastColumn = std::max(firstColumn_ + columns_ - 1, column);
        firstRow_ = std::min(firstRow_, row);
        firstColumn_ = std::min(firstColumn_, column);
        rows_ = lastRow - firstRow_ + 1;
        columns_ = lastColumn - firstColumn_ + 1;
    }
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), key,
                                     [](const Cell& cell, uint64_t k) { return cell.key < k; });
    const size_t place = static_cast<size_t>(at - cells_.begin());
    cells_.insert(at, Cell{key, slot});
    ++count_;
    return {const_iterator(this, place), true};
}

// ---------------------------------------------------------------------------------------------
// Builder

CellTable::Builder::Builder(size_t maxHeldBytes) : texts_(std::make_shared<TextPool>()), max_(maxHeldBytes) {}

bool CellTable::Builder::Charge(size_t bytes) {
    if (bytes > max_ - held_) return false;
    held_ += bytes;
    return true;
}

namespace {

// A hash of a text of at most 16 bytes (the table of recent texts' place for it): its bytes read as
// two 8-byte words that overlap when it is shorter, little-endian whatever the processor's order
// (Util/Endian.h), mixed by a multiplication. It reads the text's own bytes alone.
size_t ShortTextHash(std::string_view text) {
    const size_t n = text.size();
    uint64_t a = n, b = 0;
    if (n >= 8) {
        a ^= endian::LoadLittle<uint64_t>(text.data());
        b = endian::LoadLittle<uint64_t>(text.data() + n - 8);
    } else if (n >= 4) {
        a ^= endian::LoadLittle<uint32_t>(text.data());
        b = endian::LoadLittle<uint32_t>(text.data() + n - 4);
    } else if (n > 0) {
        a ^= uint64_t(uint8_t(text[0])) << 8 | uint64_t(uint8_t(text[n / 2])) << 16 |
             uint64_t(uint8_t(text[n - 1])) << 24;
    }
    const uint64_t mixed = (a * 0x9E3779B97F4A7C15u) ^ (b * 0xC2B2AE3D27D4EB4Fu);
    return static_cast<size_t>(mixed >> 32);
}

} // namespace

std::optional<uint32_t> CellTable::Builder::AddText(std::string_view text) {
    std::optional<uint32_t>* recent = nullptr;
    if (text.size() <= kRecentBytes) {
        recent = &recent_[ShortTextHash(text) % kRecentTexts];
        if (*recent && (*texts_)[**recent] == text) return *recent;
    }
    std::string copy(text);
    // A slot names a text by 32 bits.
    if (texts_->size() > UINT32_MAX || !Charge(StringBytes(copy))) return std::nullopt;
    texts_->push_back(std::move(copy));
    const auto number = static_cast<uint32_t>(texts_->size() - 1);
    if (recent) *recent = number;
    return number;
}

bool CellTable::Builder::Begin(uint32_t firstRow, uint32_t lastRow, uint32_t firstColumn, uint32_t lastColumn,
                               size_t cells) {
    table_ = CellTable();
    table_.texts_ = texts_;
    table_.firstRow_ = static_cast<int>(firstRow);
    table_.firstColumn_ = static_cast<int>(firstColumn);
    table_.rows_ = static_cast<int>(lastRow - firstRow + 1);
    table_.columns_ = static_cast<int>(lastColumn - firstColumn + 1);
    const uint64_t slots = uint64_t(table_.rows_) * uint64_t(table_.columns_);
    table_.dense_ = slots <= kDenseSlotsPerCell * cells + kDenseBaseSlots;
    // Counted before it is made: the dense slots, or the cells themselves.
    if (!Charge(table_.dense_ ? slots * sizeof(Slot) : cells * sizeof(Cell))) return false;
    if (table_.dense_)
        table_.grid_.resize(slots);
    else
        table_.cells_.reserve(cells);
    sorted_ = true;
    return true;
}

bool CellTable::Builder::AddSparse(uint32_t row, uint32_t column, const Slot& slot) {
    if (table_.cells_.size() == table_.cells_.capacity()) return false; // more cells than surveyed
    const uint64_t key = CellKey(static_cast<int>(row), static_cast<int>(column));
    sorted_ = sorted_ && (table_.cells_.empty() || key > lastKey_);
    lastKey_ = key;
    table_.cells_.push_back(Cell{key, slot});
    ++table_.count_;
    return true;
}

bool CellTable::Builder::Finish(CellTable& table) {
    if (!table_.texts_) table_.texts_ = texts_; // a sheet without cells
    std::vector<Cell>& cells = table_.cells_;
    if (!table_.dense_ && !sorted_)
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.key < b.key; });
    for (size_t i = 1; i < cells.size(); ++i)
        if (cells[i].key == cells[i - 1].key) return false;
    table = std::move(table_);
    table_ = CellTable();
    // A table without cells has no range.
    if (table.count_ == 0) {
        table.rows_ = table.columns_ = 0;
        table.grid_ = {};
        table.dense_ = false;
    }
    return true;
}

} // namespace workbook
