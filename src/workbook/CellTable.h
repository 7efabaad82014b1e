#pragma once
// The cells of one worksheet as the workbook layer holds them: one table, kept in row order.
//
// A sheet whose cells fill much of their used range (a report's trade list) is held dense: a slot
// for every cell of the range, row after row, so that a cell is found by its place. A sheet whose
// range is mostly empty (a cell at A1 and one at IV65536) is held as its cells alone, sorted by
// their keys (row-major order), and a cell is found by a binary search. Either way the table costs
// a few bytes for each cell it holds (dense: at most kDenseSlotsPerCell slots a cell, beyond
// kDenseBaseSlots), never the grid of a sheet's range.
//
// Texts are held once for the whole workbook, in a pool its sheets share: a slot names its text by
// its number in the pool (a shared text that 70,000 cells show is one string), and a value read
// from the table shares the pool's string, which it keeps alive.
//
// The reader's answer (ReaderAnswer.h) is decoded into tables by a Builder, which counts the bytes
// the workbook's tables and texts take and stops at a bound (ReaderSettings::maxHeldBytes).
#include <cstddef>
#include <cstdint>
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

    CellValue ValueOf(const Slot& slot) const;
    size_t Positions() const { return dense_ ? grid_.size() : cells_.size(); }
    // The first place at or after `at` that holds a cell (Positions() when none).
    size_t NextAt(size_t at) const;
    std::pair<uint64_t, CellValue> EntryAt(size_t at) const;
    // Turns a dense table into its sparse form.
    void MakeSparse();

    std::shared_ptr<TextPool> texts_;
    int firstRow_ = 1, firstColumn_ = 1, rows_ = 0, columns_ = 0;
    size_t count_ = 0;
    bool dense_ = false;
    std::vector<Slot> grid_;  // dense: rows_ x columns_ slots, row after row
    std::vector<Cell> cells_; // sparse: the cells by key
};

// Builds the tables of a workbook's sheets one after the other, with one pool of texts, and counts
// the bytes they take: the texts and the tables. Each sheet's used range and number of cells are
// known before its cells come (the answer is surveyed first), so that its table is made at once in
// its final size and each cell goes straight to its place. Past maxHeldBytes it refuses more
// (AddText and Begin say so).
class CellTable::Builder {
public:
    explicit Builder(size_t maxHeldBytes);

    // A text for the pool: its number; nothing when it would take the count past the bound. A
    // short text that came a moment before (a report's "Buy", "LExit") is given the same number.
    std::optional<uint32_t> AddText(std::string_view text);

    // Starts the next sheet: `cells` cells (those given twice counted twice) within the rows and
    // columns given (1-based); false when its table would take the count past the bound.
    bool Begin(uint32_t firstRow, uint32_t lastRow, uint32_t firstColumn, uint32_t lastColumn, size_t cells);
    // Adds a cell of the sheet begun (a slot that is not empty); false when it lies outside the
    // sheet's range or, in a dense table, the cell holds a value already.
    bool Add(uint32_t row, uint32_t column, const Slot& slot) {
        const uint32_t r = row - uint32_t(table_.firstRow_), c = column - uint32_t(table_.firstColumn_);
        if (r >= uint32_t(table_.rows_) || c >= uint32_t(table_.columns_)) return false;
        if (!table_.dense_) return AddSparse(row, column, slot);
        Slot& place = table_.grid_[size_t(r) * size_t(table_.columns_) + c];
        if (!place.IsEmpty()) return false;
        place = slot;
        ++table_.count_;
        return true;
    }
    // The sheet's table (Begin to Finish; an empty table without Begin); false when a cell was
    // given twice.
    bool Finish(CellTable& table);

    // What the texts and tables built so far take.
    size_t HeldBytes() const { return held_; }

private:
    bool Charge(size_t bytes);
    bool AddSparse(uint32_t row, uint32_t column, const Slot& slot);

    // A short text's number by a hash of its bytes: the text last given with that hash.
    static constexpr size_t kRecentTexts = 1024, kRecentBytes = 16;
    std::optional<uint32_t> recent_[kRecentTexts];

    std::shared_ptr<TextPool> texts_;
    size_t held_ = 0, max_;
    CellTable table_;
    uint64_t lastKey_ = 0;
    bool sorted_ = true;
};

} // namespace workbook
