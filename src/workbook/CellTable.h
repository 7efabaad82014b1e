#pragma once
// The cells of one worksheet as the workbook layer holds them: one table, kept in row order.
//
// A sheet whose cells fill much of their used range (a report's trade list) is held dense: a slot
// for every cell of the range, row after row, in blocks of kBlockRows rows (a block for each
// stretch of rows that holds a cell), so that a cell is found by its place and a table grows by
// rows without moving the rows it holds. A sheet whose
// range is mostly empty (a cell at A1 and one at IV65536) is held as its cells alone, sorted by
// their keys (row-major order), and a cell is found by a binary search. Either way the table costs
// a few bytes for each cell it holds (dense: at most kDenseSlotsPerCell slots a cell, beyond
// kDenseBaseSlots), never the grid of a sheet's range.
//
// Texts are held once for the whole workbook, in a pool its sheets share: a slot names its text by
// its number in the pool (a shared text that 70,000 cells show is one string), and a value read
// from the table shares the pool's string, which it keeps alive.
//
// The reader's answer (ReaderAnswer.h) is decoded into tables by a Builder as it comes, cell by
// cell; it counts the bytes the workbook's tables and texts take and stops at a bound
// (ReaderSettings::maxHeldBytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CellValue.h"

namespace workbook {

// What a string takes in this process: its object, and its characters when they do not fit in it.
size_t StringBytes(const std::string& text);

class CellTable {
public:
    // The texts of a workbook's cells, each held once; a deque, so that a string stays where it is
    // while the pool grows.
    using TextPool = std::deque<std::string>;

    // One cell's value in 8 bytes: a number's IEEE bits, or the number of a text (or of an error
    // value's text) in the pool. A worksheet's numbers are finite, so the slot keeps the others
    // in bit patterns that no finite number has (exponent bits all ones); the bits are stored
    // XORed with kEmptyBits, so that the slot of all zero bits is the empty cell and a table's
    // slots start empty as they are allocated.
    class Slot {
    public:
        Slot() = default;
        static Slot Number(double value);
        static Slot Text(uint32_t number) { return Slot(kTextTag | number); }
        static Slot Error(uint32_t number) { return Slot(kErrorTag | number); }

        bool IsEmpty() const { return stored_ == 0; }
        CellValue::Kind Kind() const;
        double NumberValue() const;
        uint32_t TextNumber() const { return static_cast<uint32_t>(Bits()); }

    private:
        static constexpr uint64_t kEmptyBits = 0x7FF8000000000000; // a quiet NaN
        static constexpr uint64_t kNotFinite = 0x7FF0000000000000; // the exponent bits
        static constexpr uint64_t kTextTag = 0x7FF0000100000000, kErrorTag = 0x7FF0000200000000;
        static constexpr uint64_t kTagBits = 0xFFFFFFFF00000000;
        explicit Slot(uint64_t bits) : stored_(bits ^ kEmptyBits) {}
        uint64_t Bits() const { return stored_ ^ kEmptyBits; }
        uint64_t stored_ = 0;
    };
    static_assert(sizeof(Slot) == 8, "a dense table takes 8 bytes a cell of its range");

    // A sheet is held dense when its used range has at most kDenseSlotsPerCell slots for each of
    // its cells, or kDenseBaseSlots (1 MiB of slots) in all.
    static constexpr uint64_t kDenseSlotsPerCell = 3;
    static constexpr uint64_t kDenseBaseSlots = uint64_t(1) << 16;

    CellTable() = default;

    // The used range: from the first to the last row and column (1-based) that hold a value;
    // Rows() and Columns() are 0 for a table without any value.
    int FirstRow() const { return firstRow_; }
    int FirstColumn() const { return firstColumn_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // The value of a cell, 1-based; empty outside the used range.
    CellValue Get(int row, int column) const;
    // Whether the cells are held a slot for each cell of the used range.
    bool IsDense() const { return dense_; }

    // The cells as a map of their keys (CellKey) to their values, in row-major order: empty cells
    // are not in it. An iterator gives (key, value) pairs by value.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<uint64_t, CellValue>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        struct Arrow {
            value_type pair;
            const value_type* operator->() const { return &pair; }
        };

        const_iterator() = default;
        value_type operator*() const { return table_->EntryAt(at_); }
        Arrow operator->() const { return {**this}; }
        const_iterator& operator++() {
            at_ = table_->NextAt(at_ + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        friend class CellTable;
        const_iterator(const CellTable* table, size_t at) : table_(table), at_(at) {}
        const CellTable* table_ = nullptr;
        size_t at_ = 0; // dense: a slot's place; else a cell's
    };

    const_iterator begin() const { return {this, NextAt(0)}; }
    const_iterator end() const { return {this, Positions()}; }
    const_iterator find(uint64_t key) const;
    // The value of a cell that holds one; std::out_of_range for another.
    CellValue at(uint64_t key) const;
    size_t count(uint64_t key) const { return find(key) == end() ? 0 : 1; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Adds a cell that holds a value (not an empty one; a number finite); false, and nothing added, when the
    // cell holds one already. For tables built cell by cell (a test's model of a sheet): the table turns to
    // its sparse form, and the value's text is added to the pool.
    std::pair<const_iterator, bool> emplace(uint64_t key, const CellValue& value);

    class Builder;

private:
    struct Cell {
        uint64_t key;
        Slot slot;
    };
    // A dense table's block: kBlockRows rows of stride_ slots, made with calloc (all slots empty).
    struct FreeBlock {
        void operator()(Slot* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<Slot[], FreeBlock>;
    static constexpr uint32_t kBlockRowsShift = 6, kBlockRows = 1u << kBlockRowsShift;
    // The first row of the block that holds `row`.
    static int BlockStart(int row) { return ((row - 1) & ~int(kBlockRows - 1)) + 1; }

    CellValue ValueOf(const Slot& slot) const;
    // Dense: the slot of the row and column given from baseRow_ and windowColumn_, or null where
    // its block was not made (a stretch of rows without a cell).
    const Slot* DenseSlot(uint32_t row, uint32_t column) const {
        const Slot* block = blocks_[row >> kBlockRowsShift].get();
        return block ? block + size_t(row & (kBlockRows - 1)) * stride_ + column : nullptr;
    }
    size_t BlockSlots() const { return size_t(kBlockRows) * stride_; }
    // The places a cell can have: dense, one for each slot of the blocks, row after row from
    // baseRow_, each row from windowColumn_; sparse, one for each cell.
    size_t Positions() const { return dense_ ? blocks_.size() * BlockSlots() : cells_.size(); }
    // The first place at or after `at` that holds a cell (Positions() when none).
    size_t NextAt(size_t at) const;
    std::pair<uint64_t, CellValue> EntryAt(size_t at) const;
    // The cells of a dense table, in row order, to `each`.
    template <typename Each> void ForEachDense(Each each) const;
    // Turns a dense table into its sparse form.
    void MakeSparse();

    std::shared_ptr<TextPool> texts_;
    int firstRow_ = 1, firstColumn_ = 1, rows_ = 0, columns_ = 0; // the used range
    size_t count_ = 0;
    bool dense_ = false;
    // Dense: the rows from baseRow_ on, in blocks; each row holds stride_ slots from the column
    // windowColumn_ on. The used range lies within them.
    int baseRow_ = 1, windowColumn_ = 1;
    size_t stride_ = 0;
    std::vector<Block> blocks_;
    std::vector<Cell> cells_; // sparse: the cells by key
};

// Builds the tables of a workbook's sheets one after the other, with one pool of texts, and counts
// the bytes they take: the texts, the tables and what the caller charges for each sheet. A sheet's
// cells come one by one, in any order, before its used range is known. They go straight to their
// places in a dense table that grows as they come: by a block where a row beyond the blocks made
// comes, and laid out again, wider, where a column beyond its rows' slots comes (to the columns
// needed while the table is small, by doubling once it is large, so that it is laid out again a
// few times at most). Where the blocks would take more than kDenseSlotsPerCell slots a cell so far
// (beyond kDenseBaseSlots), the cells go on in the sparse form. A finished table takes the form
// its used range and number of cells give it. Past maxHeldBytes it refuses more (AddText, Charge,
// Add and Finish say so).
class CellTable::Builder {
public:
    explicit Builder(size_t maxHeldBytes);

    // A text for the pool: its number; nothing when it would take the count past the bound. A
    // short text that came a moment before (a report's "Buy", "LExit") is given the same number.
    std::optional<uint32_t> AddText(std::string_view text);

    // Counts bytes that the workbook holds beside its tables and texts (a sheet's own); false,
    // and nothing counted, when they would take the count past the bound.
    bool Charge(size_t bytes);

    // Starts the next sheet, without cells.
    void Begin();
    // Adds a cell of the sheet begun (row and column 1-based, within the grid; a slot that is not
    // empty); false when its table would take the count past the bound.
    bool Add(uint32_t row, uint32_t column, const Slot& slot) {
        // Most cells fall in a block made before: straight to their place.
        const uint32_t r = row - uint32_t(table_.baseRow_), c = column - uint32_t(table_.windowColumn_);
        if (table_.dense_ && c < table_.stride_ && (r >> kBlockRowsShift) < table_.blocks_.size()) {
            if (Slot* const block = table_.blocks_[r >> kBlockRowsShift].get()) {
                Slot& place = block[size_t(r & (kBlockRows - 1)) * table_.stride_ + c];
                givenTwice_ = givenTwice_ || !place.IsEmpty();
                place = slot;
                ++cells_;
                return true;
            }
        }
        return AddElsewhere(row, column, slot);
    }
    enum class Finished {
        Built,       // the table is the sheet's
        GivenTwice,  // a cell was given twice
        BeyondBound, // the sheet's table would take the count past the bound
    };
    // The table of the sheet begun: dense when at most kDenseSlotsPerCell slots a cell (beyond
    // kDenseBaseSlots) hold its used range, else its cells alone in row order; an empty table
    // when it has no cells.
    Finished Finish(CellTable& table);

    // What the texts, tables and charges so far take.
    size_t HeldBytes() const { return held_; }

private:
    // A text of at most 16 bytes as two little-endian words (whatever the processor's order,
    // Util/Endian.h) that overlap when it is shorter (the first, middle and last byte below 4),
    // and its length: two texts have the same key exactly when they have the same bytes. It reads
    // the text's own bytes alone.
    struct ShortKey {
        uint64_t first = 0, last = 0;
        uint32_t size = UINT32_MAX; // no text's
        bool operator==(const ShortKey&) const = default;
    };
    static ShortKey ShortTextKey(std::string_view text);
    static size_t ShortTextHash(const ShortKey& key);

    void Release(size_t bytes) { held_ -= bytes; }
    // The used range of the sheet's cells, from its table once they have all come.
    void FindRange();
    // A cell that needs a block made, its rows widened or the sparse form.
    bool AddElsewhere(uint32_t row, uint32_t column, const Slot& slot);
    bool AddSparse(uint32_t row, uint32_t column, const Slot& slot);
    // Whether blocks of `blockSlots` in all keep the dense form within its slots a cell (the cell
    // being added counted). (Qt's `slots` is a macro where the ui layer includes this header.)
    bool DenseHolds(size_t blockSlots) const {
        return blockSlots <= kDenseSlotsPerCell * (cells_ + 1) + kDenseBaseSlots;
    }
    // The room a table turned sparse while its cells come is given: its cells and as many more.
    size_t SparseRoom() const { return std::max<size_t>(2 * cells_, 64); }
    // Makes the block at `index`, or turns the table sparse where the blocks would take too many
    // slots; false past the bound.
    bool MakeBlock(size_t index);
    // Widens the rows' slots to `column`, or turns the table sparse; false past the bound.
    bool Widen(uint32_t column);
    // Lays every block out again with `stride` slots a row from `windowColumn`; false past the
    // bound (the table is then let go by the caller).
    bool LayOut(int windowColumn, size_t stride);
    // The table in its sparse form from its dense one, with room for `room` cells, or (at its end)
    // the other way round; false past the bound.
    bool ToSparse(size_t room);
    bool ToDense();

    // A short text's number by a hash of its bytes: the text last given with that hash, known by
    // its key (so that a text that came again is told without a look at the pool).
    static constexpr size_t kRecentTexts = 1024, kRecentBytes = 16;
    struct RecentText {
        ShortKey key;
        uint32_t number = 0;
    };
    RecentText recent_[kRecentTexts];
    static constexpr int kGridColumns = 256; // a worksheet's columns

    std::shared_ptr<TextPool> texts_;
    size_t held_ = 0, max_;

    // The sheet begun: its table so far (its used range set at Finish), its cells, their range
    // (once found).
    CellTable table_;
    size_t cells_ = 0;
    uint32_t firstRow_ = UINT32_MAX, lastRow_ = 0, firstColumn_ = UINT32_MAX, lastColumn_ = 0;
    bool givenTwice_ = false;
    size_t madeBlocks_ = 0;
    uint64_t lastKey_ = 0; // sparse: the last key added, and whether they rose all the way
    bool sorted_ = true;
};

} // namespace workbook
