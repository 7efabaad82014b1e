// A worksheet's cells: dense over the used range or its cells alone, in row order; texts shared.
#include "CellTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "Util/Endian.h"

namespace workbook {

// The heap part is counted by capacity, not length, since that is what the string allocates, plus
// one byte for the terminator. The capacity of an empty string tells how many characters fit
// inside the object itself.
size_t StringBytes(const std::string& text) {
    static const size_t inPlace = std::string().capacity();
    return sizeof(std::string) + (text.capacity() > inPlace ? text.capacity() + 1 : 0);
}

// The bits go in as they are and the constructor XORs them with kEmptyBits. So 0.0, whose bits are
// all zero, is stored as 0x7FF8000000000000 and stays distinct from an empty slot. The value must
// be finite, as the patterns with all exponent bits set stand for empty, text and error.
CellTable::Slot CellTable::Slot::Number(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Slot(bits);
}

CellValue::Kind CellTable::Slot::Kind() const {
    const uint64_t bits = Bits();
    // Finite numbers are told apart first, by an exponent that is not all ones. What remains is a
    // tag: text number 5 has the bits 0x7FF0000100000005, so its upper half equals kTextTag and
    // its lower half is the pool number.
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
    // A table without cells has 0 rows, so it returns here before blocks_ is indexed. With
    // firstRow_ 5, row 3 gives -2, which as unsigned is 4294967294 and fails the same test.
    if (r >= static_cast<uint32_t>(rows_) || c >= static_cast<uint32_t>(columns_)) return CellValue();
    if (dense_) {
        // The used range lies within the blocks, so the block index is in bounds here. Null means
        // that the block for these rows was not made.
        const Slot* slot = DenseSlot(uint32_t(row - baseRow_), uint32_t(column - windowColumn_));
        return slot ? ValueOf(*slot) : CellValue();
    }
    const auto it = find(CellKey(row, column));
    return it == end() ? CellValue() : ValueOf(cells_[it.at_].slot);
}

size_t CellTable::NextAt(size_t at) const {
    if (!dense_) return std::min(at, cells_.size());
    // A table without blocks has 0 positions, so the loop does not run and the division by a block
    // size of 0 is not reached.
    const size_t blockSlots = BlockSlots();
    while (at < Positions()) {
        const size_t index = at / blockSlots;
        const Slot* const block = blocks_[index].get();
        if (!block) {
            // A block that was not made is skipped whole. With 10 slots a row a block has 640
            // places, so place 700 in a missing block 1 moves on to 1280.
            at = (index + 1) * blockSlots;
            continue;
        }
        for (const size_t end = (index + 1) * blockSlots; at < end; ++at)
            if (!block[at - index * blockSlots].IsEmpty()) return at;
    }
    return Positions();
}

// `at` must be a place that holds a cell, as NextAt and find give it. The end position must not be
// passed: the sparse form would index past cells_, and the dense form dereferences the slot
// without a null test.
std::pair<uint64_t, CellValue> CellTable::EntryAt(size_t at) const {
    if (!dense_) return {cells_[at].key, ValueOf(cells_[at].slot)};
    const size_t row = at / stride_, column = at % stride_;
    return {CellKey(baseRow_ + static_cast<int>(row), windowColumn_ + static_cast<int>(column)),
            ValueOf(*DenseSlot(static_cast<uint32_t>(row), static_cast<uint32_t>(column)))};
}

CellTable::const_iterator CellTable::find(uint64_t key) const {
    const int row = CellKeyRow(key), column = CellKeyColumn(key);
    const auto r = static_cast<uint32_t>(row - firstRow_), c = static_cast<uint32_t>(column - firstColumn_);
    if (r >= static_cast<uint32_t>(rows_) || c >= static_cast<uint32_t>(columns_)) return end();
    if (dense_) {
        const auto denseRow = uint32_t(row - baseRow_), denseColumn = uint32_t(column - windowColumn_);
        const Slot* slot = DenseSlot(denseRow, denseColumn);
        // The place is numbered as NextAt numbers it, row offset times stride_ plus column offset,
        // so an iterator found here can be advanced like one from begin(). An empty slot counts as
        // not found, which keeps the map view free of empty cells.
        return slot && !slot->IsEmpty() ? const_iterator(this, size_t(denseRow) * stride_ + denseColumn)
                                        : end();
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

// Blocks, and the slots within them, are walked in rising order, so the keys come out in row-major
// order. MakeSparse and ToSparse rely on this to fill cells_ already sorted.
template <typename Each> void CellTable::ForEachDense(Each each) const {
    for (size_t index = 0; index < blocks_.size(); ++index) {
        const Slot* const block = blocks_[index].get();
        if (!block) continue;
        for (size_t at = 0; at < BlockSlots(); ++at)
            if (!block[at].IsEmpty()) {
                // With 10 slots a row, place 37 of block 2 is row 2 * 64 + 3 = 131 after baseRow_
                // and column 7 after windowColumn_.
                const int row = baseRow_ + static_cast<int>(index * kBlockRows + at / stride_);
                each(CellKey(row, windowColumn_ + static_cast<int>(at % stride_)), block[at]);
            }
    }
}

void CellTable::MakeSparse() {
    if (!dense_) return;
    std::vector<Cell> cells;
    cells.reserve(count_);
    ForEachDense([&](uint64_t key, const Slot& slot) { cells.push_back({key, slot}); });
    cells_ = std::move(cells);
    // Assigning a new vector lets go of the blocks and of the vector's own storage. stride_ is
    // cleared only after the walk above, which needs it to find rows and columns.
    blocks_ = std::vector<Block>();
    stride_ = 0;
    dense_ = false;
}

// Iterators are positions, so ones taken earlier may denote other cells after an insertion: the
// change of form renumbers the places, and an insert shifts the cells behind it.
std::pair<CellTable::const_iterator, bool> CellTable::emplace(uint64_t key, const CellValue& value) {
    if (const auto it = find(key); it != end()) return {it, false};
    MakeSparse();
    Slot slot = Slot::Number(value.NumberValue());
    if (value.IsText() || value.IsError()) {
        if (!texts_) texts_ = std::make_shared<TextPool>();
        // The number is the pool's size before the text is appended, which is the index the text
        // then gets. The pool may be shared with other tables, so numbers need not start at 0 for
        // this one.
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
        // The last row and column are worked out before firstRow_ and firstColumn_ move, because
        // rows_ and columns_ count from them. Rows 3 to 7 with a new cell in row 1 give last row
        // 7, first row 1 and 7 rows.
        const int lastRow = std::max(firstRow_ + rows_ - 1, row);
        const int lastColumn = std::max(firstColumn_ + columns_ - 1, column);
        firstRow_ = std::min(firstRow_, row);
        firstColumn_ = std::min(firstColumn_, column);
        rows_ = lastRow - firstRow_ + 1;
        columns_ = lastColumn - firstColumn_ + 1;
    }
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), key,
                                     [](const Cell& cell, uint64_t k) { return cell.key < k; });
    // The index is taken before the insert, which may move the vector's storage and invalidate
    // `at`.
    const size_t place = static_cast<size_t>(at - cells_.begin());
    cells_.insert(at, Cell{key, slot});
    ++count_;
    return {const_iterator(this, place), true};
}

// ---------------------------------------------------------------------------------------------
// Builder

CellTable::Builder::Builder(size_t maxHeldBytes) : texts_(std::make_shared<TextPool>()), max_(maxHeldBytes) {
    Begin();
}

bool CellTable::Builder::Charge(size_t bytes) {
    // Compared with what is left rather than by adding first, so that a huge `bytes` cannot wrap
    // around. held_ grows nowhere else, which keeps it at or below max_.
    if (bytes > max_ - held_) return false;
    held_ += bytes;
    return true;
}

// A hash of a short text's key (the table of recent texts' place for it), mixed by a
// multiplication.
size_t CellTable::Builder::ShortTextHash(const ShortKey& key) {
    const uint64_t mixed = ((key.first ^ key.size) * 0x9E3779B97F4A7C15u) ^ (key.last * 0xC2B2AE3D27D4EB4Fu);
    // The upper half is used because multiplication carries the influence of low bits upwards.
    // AddText then reduces it to a place among the kRecentTexts entries.
    return static_cast<size_t>(mixed >> 32);
}

// The text must have at most 16 bytes, or the two words would miss its middle. "LExit" gives
// "LExi" and "Exit", which overlap; "Buy" gives its three bytes. An empty text has size 0 and zero
// words, which still differs from an unused entry, whose size is UINT32_MAX.
inline CellTable::Builder::ShortKey CellTable::Builder::ShortTextKey(std::string_view text) {
    const size_t n = text.size();
    ShortKey key;
    key.size = static_cast<uint32_t>(n);
    if (n >= 8) {
        key.first = endian::LoadLittle<uint64_t>(text.data());
        key.last = endian::LoadLittle<uint64_t>(text.data() + n - 8);
    } else if (n >= 4) {
        key.first = endian::LoadLittle<uint32_t>(text.data());
        key.last = endian::LoadLittle<uint32_t>(text.data() + n - 4);
    } else if (n > 0) {
        key.first = uint64_t(uint8_t(text[0])) | uint64_t(uint8_t(text[n / 2])) << 8 |
                    uint64_t(uint8_t(text[n - 1])) << 16;
    }
    return key;
}

std::optional<uint32_t> CellTable::Builder::AddText(std::string_view text) {
    RecentText* recent = nullptr;
    ShortKey key;
    if (text.size() <= kRecentBytes) {
        key = ShortTextKey(text);
        recent = &recent_[ShortTextHash(key) % kRecentTexts];
        // A repeat costs no bytes and no new string. Two texts with the same hash replace each
        // other here, so a text that comes back later may be put in the pool again; that takes
        // memory but does not change what a cell shows.
        if (recent->key == key) return recent->number;
    }
    std::string copy(text);
    // A slot names a text by 32 bits.
    if (texts_->size() > UINT32_MAX || !Charge(StringBytes(copy))) return std::nullopt;
    texts_->push_back(std::move(copy));
    const auto number = static_cast<uint32_t>(texts_->size() - 1);
    // Remembered only once the text is in the pool, so that an entry cannot name a text that was
    // refused.
    if (recent) *recent = RecentText{key, number};
    return number;
}

// The pool, the recent texts and held_ carry over from sheet to sheet: finished tables still take
// their bytes, and a text's number stays valid throughout the workbook. The range starts inverted,
// first at the maximum and last at 0, so that the first cell found sets both ends.
void CellTable::Builder::Begin() {
    table_ = CellTable();
    table_.dense_ = true; // until its blocks would take too many slots
    cells_ = 0;
    firstRow_ = firstColumn_ = UINT32_MAX;
    lastRow_ = lastColumn_ = 0;
    givenTwice_ = false;
    lastKey_ = 0;
    sorted_ = true;
    madeBlocks_ = 0;
}

// The columns are settled before the blocks, since a block's size depends on stride_. Widen and
// MakeBlock can also succeed by turning the table sparse, which is why dense_ is tested again
// after each of them.
bool CellTable::Builder::AddElsewhere(uint32_t row, uint32_t column, const Slot& slot) {
    CellTable& t = table_;
    if (!t.dense_) return AddSparse(row, column, slot);
    if (t.stride_ == 0) { // the sheet's first cell
        // Blocks start at rows 1, 65, 129 and so on: row 70 gives base row 65.
        t.baseRow_ = BlockStart(static_cast<int>(row));
        t.windowColumn_ = static_cast<int>(column);
        t.stride_ = 1;
    }
    if (column < uint32_t(t.windowColumn_) || column - uint32_t(t.windowColumn_) >= t.stride_) {
        if (!Widen(column)) return false;
        if (!t.dense_) return AddSparse(row, column, slot);
    }
    // A row before the first block: blocks not made (stretches without a cell) before it.
    if (const int start = BlockStart(static_cast<int>(row)); start < t.baseRow_) {
        // Only the block pointers move, not the rows. Going from base row 129 to row 1 puts two
        // null blocks in front.
        std::vector<Block> blocks(size_t((t.baseRow_ - start) >> kBlockRowsShift) + t.blocks_.size());
        std::move(t.blocks_.begin(), t.blocks_.end(), blocks.end() - std::ptrdiff_t(t.blocks_.size()));
        t.blocks_ = std::move(blocks);
        t.baseRow_ = start;
    }
    const uint32_t r = row - uint32_t(t.baseRow_);
    const size_t index = r >> kBlockRowsShift;
    if (index >= t.blocks_.size()) t.blocks_.resize(index + 1);
    if (!t.blocks_[index]) {
        if (!MakeBlock(index)) return false;
        if (!t.dense_) return AddSparse(row, column, slot);
    }
    // The block and column now exist, so this call takes the direct path in Add and does not come
    // back here.
    return Add(row, column, slot);
}

bool CellTable::Builder::MakeBlock(size_t index) {
    CellTable& t = table_;
    const size_t slots = t.BlockSlots();
    // With 256 slots a row a block has 16384 slots, so four blocks fit in kDenseBaseSlots. A fifth
    // needs 5462 cells, the one being added included, or the table turns sparse.
    if (!DenseHolds((madeBlocks_ + 1) * slots)) return ToSparse(SparseRoom());
    if (!Charge(slots * sizeof(Slot))) return false;
    // calloc's zero bytes are empty slots already, thanks to the XOR in Slot.
    t.blocks_[index].reset(static_cast<Slot*>(std::calloc(slots, sizeof(Slot))));
    if (!t.blocks_[index]) throw std::bad_alloc();
    ++madeBlocks_;
    return true;
}

bool CellTable::Builder::Widen(uint32_t column) {
    CellTable& t = table_;
    const int column1 = static_cast<int>(column);
    int first = std::min(t.windowColumn_, column1);
    const int last = std::max(t.windowColumn_ + static_cast<int>(t.stride_) - 1, column1);
    int stride = last - first + 1;
    const size_t blocks = madeBlocks_;
    // A large table is widened by doubling (within the grid's columns), towards the column.
    if (blocks * t.BlockSlots() > kDenseBaseSlots) {
        // A large table of columns 1 to 100 that gets column 101 is widened to 200 slots, so the
        // next columns need no new copy of every block.
        stride = std::min(std::max(stride, 2 * static_cast<int>(t.stride_)), kGridColumns);
        first = column1 < t.windowColumn_ ? std::max(1, last - stride + 1) : t.windowColumn_;
        // Keeps the doubled window inside the grid: columns 150 to 209 widened for column 210 take
        // 120 slots, and the start moves back to 137 so that they end at 256.
        first = std::min(first, kGridColumns - stride + 1);
    }
    if (!DenseHolds(blocks * kBlockRows * size_t(stride))) return ToSparse(SparseRoom());
    return LayOut(first, size_t(stride));
}

bool CellTable::Builder::LayOut(int windowColumn, size_t stride) {
    CellTable& t = table_;
    // The slots of a row that lie in both layouts: from `from` in the old one, `to` in the new one.
    const int shift = t.windowColumn_ - windowColumn;
    // When the window starts at column 5 and moves to 3, the old slots land 2 further on (`from`
    // 0, `to` 2). When it narrows from 1 to 4, the first 3 old slots are dropped (`from` 3, `to`
    // 0). Whatever lies outside the new window is lost, so a caller that narrows must know those
    // columns are empty.
    const size_t from = size_t(std::max(-shift, 0)), to = size_t(std::max(shift, 0));
    const size_t kept = std::min(t.stride_ - from, stride - to);
    for (Block& block : t.blocks_) {
        if (!block) continue;
        // One block at a time: the new one counted before it is made, the old one let go after.
        if (!Charge(kBlockRows * stride * sizeof(Slot))) return false;
        Block other(static_cast<Slot*>(std::calloc(kBlockRows * stride, sizeof(Slot))));
        if (!other) throw std::bad_alloc();
        for (size_t r = 0; r < kBlockRows; ++r)
            std::copy_n(&block[r * t.stride_ + from], kept, &other[r * stride + to]);
        block = std::move(other);
        Release(t.BlockSlots() * sizeof(Slot));
    }
    // Set after the loop, because the copying and the released byte count both use the old stride.
    t.windowColumn_ = windowColumn;
    t.stride_ = stride;
    return true;
}

bool CellTable::Builder::ToSparse(size_t room) {
    CellTable& t = table_;
    // Taken before madeBlocks_ and stride_ are cleared. The cells are charged while the blocks are
    // still counted, as both exist during the copy.
    const size_t blockBytes = madeBlocks_ * t.BlockSlots() * sizeof(Slot);
    if (!Charge(room * sizeof(Cell))) return false;
    t.cells_.reserve(room);
    t.ForEachDense([&](uint64_t key, const Slot& slot) { t.cells_.push_back({key, slot}); });
    t.blocks_ = std::vector<Block>();
    madeBlocks_ = 0;
    Release(blockBytes);
    t.stride_ = 0;
    t.dense_ = false;
    if (!t.cells_.empty()) lastKey_ = t.cells_.back().key; // in row order, as the blocks hold them
    return true;
}

bool CellTable::Builder::AddSparse(uint32_t row, uint32_t column, const Slot& slot) {
    std::vector<Cell>& cells = table_.cells_;
    if (cells.size() == cells.capacity()) {
        const size_t room = std::max<size_t>(2 * cells.size(), 64);
        // Only the growth is charged, and before the memory is taken, so a refusal leaves the
        // cells as they were.
        if (!Charge((room - cells.capacity()) * sizeof(Cell))) return false;
        cells.reserve(room);
    }
    const uint64_t key = CellKey(static_cast<int>(row), static_cast<int>(column));
    // The key must be strictly greater: a repeated key also clears sorted_, so that Finish sorts
    // and finds the equal keys side by side.
    sorted_ = sorted_ && (cells.empty() || key > lastKey_);
    lastKey_ = key;
    cells.push_back(Cell{key, slot});
    ++cells_;
    return true;
}

// Needs the range that FindRange has set. The window is exactly the used columns, so Finish has
// nothing left to narrow afterwards.
bool CellTable::Builder::ToDense() {
    CellTable& t = table_;
    std::vector<Cell> cells = std::move(t.cells_);
    const size_t cellBytes = cells.capacity() * sizeof(Cell);
    t.cells_ = {};
    t.dense_ = true;
    t.baseRow_ = BlockStart(static_cast<int>(firstRow_));
    t.windowColumn_ = static_cast<int>(firstColumn_);
    t.stride_ = lastColumn_ - firstColumn_ + 1;
    // With base row 65 and last row 200 this is 135 / 64 + 1 = 3 blocks. They start null, and the
    // loop makes those that a cell falls in.
    t.blocks_.resize(size_t(lastRow_ - uint32_t(t.baseRow_)) / kBlockRows + 1);
    for (const Cell& cell : cells) {
        const uint32_t r = uint32_t(CellKeyRow(cell.key) - t.baseRow_);
        const uint32_t c = uint32_t(CellKeyColumn(cell.key) - t.windowColumn_);
        Block& block = t.blocks_[r >> kBlockRowsShift];
        if (!block) {
            if (!Charge(t.BlockSlots() * sizeof(Slot))) return false;
            block.reset(static_cast<Slot*>(std::calloc(t.BlockSlots(), sizeof(Slot))));
            if (!block) throw std::bad_alloc();
            ++madeBlocks_;
        }
        block[size_t(r & (kBlockRows - 1)) * t.stride_ + c] = cell.slot;
    }
    Release(cellBytes);
    return true;
}

// The range is read from the slots rather than from the window, which may be wider than the cells
// after doubling.
void CellTable::Builder::FindRange() {
    const CellTable& t = table_;
    firstRow_ = firstColumn_ = UINT32_MAX;
    lastRow_ = lastColumn_ = 0;
    const auto cell = [this](uint32_t row, uint32_t first, uint32_t last) {
        firstRow_ = std::min(firstRow_, row);
        lastRow_ = std::max(lastRow_, row);
        firstColumn_ = std::min(firstColumn_, first);
        lastColumn_ = std::max(lastColumn_, last);
    };
    if (!t.dense_) {
        for (const Cell& c : t.cells_)
            cell(uint32_t(CellKeyRow(c.key)), uint32_t(CellKeyColumn(c.key)), uint32_t(CellKeyColumn(c.key)));
        return;
    }
    // Each row's first and last slot that holds a value.
    for (size_t index = 0; index < t.blocks_.size(); ++index) {
        const Slot* row = t.blocks_[index].get();
        for (uint32_t r = 0; row && r < kBlockRows; ++r, row += t.stride_) {
            size_t first = 0, last = t.stride_;
            while (first < last && row[first].IsEmpty())
                ++first;
            if (first == last) continue;
            // Needs no lower bound: the slot at `first` holds a value and stops it.
            while (row[last - 1].IsEmpty())
                --last;
            cell(uint32_t(t.baseRow_) + uint32_t(index) * kBlockRows + r,
                 uint32_t(t.windowColumn_) + uint32_t(first), uint32_t(t.windowColumn_) + uint32_t(last - 1));
        }
    }
}

// Unless the result is Built, `table` is left as it was and the sheet stays in the builder, so
// Begin() must come before the next sheet.
CellTable::Builder::Finished CellTable::Builder::Finish(CellTable& table) {
    CellTable& t = table_;
    t.texts_ = texts_;
    if (cells_ == 0) {
        table = CellTable(); // a table without cells has no range
        table.texts_ = texts_;
        Begin();
        return Finished::Built;
    }
    FindRange();
    const uint64_t slots = uint64_t(lastRow_ - firstRow_ + 1) * uint64_t(lastColumn_ - firstColumn_ + 1);
    // Judged by the whole used range, whereas the blocks were judged by those made. Two cells at
    // A1 and B65536 need only two blocks while they come, but their range has 131072 slots against
    // a limit of 65542, so the table ends sparse.
    const bool dense = slots <= kDenseSlotsPerCell * cells_ + kDenseBaseSlots;
    if (t.dense_ && givenTwice_) return Finished::GivenTwice;
    if (!t.dense_) {
        // Keys that rose all the way are in row order and given once each.
        std::vector<Cell>& cells = t.cells_;
        if (!sorted_)
            std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.key < b.key; });
        for (size_t i = 1; i < cells.size(); ++i)
            if (cells[i].key == cells[i - 1].key) return Finished::GivenTwice;
    }
    if (t.dense_ != dense && !(dense ? ToDense() : ToSparse(cells_))) return Finished::BeyondBound;
    // The rows' slots narrowed to the used range's columns, where they were widened by doubling.
    if (t.dense_ && (t.windowColumn_ != int(firstColumn_) || t.stride_ != lastColumn_ - firstColumn_ + 1) &&
        !LayOut(int(firstColumn_), lastColumn_ - firstColumn_ + 1))
        return Finished::BeyondBound;
    // The range and the count reach the table only here; until then its lookups would treat it as
    // empty.
    t.firstRow_ = static_cast<int>(firstRow_);
    t.firstColumn_ = static_cast<int>(firstColumn_);
    t.rows_ = static_cast<int>(lastRow_ - firstRow_ + 1);
    t.columns_ = static_cast<int>(lastColumn_ - firstColumn_ + 1);
    t.count_ = cells_;
    table = std::move(t);
    Begin();
    return Finished::Built;
}

} // namespace workbook
