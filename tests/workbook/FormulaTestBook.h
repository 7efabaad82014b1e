#pragma once
// For the formula computation's tests, fuzz target and benchmark: workbooks held in memory (the
// computation's Book: one set cell by cell, one as a walk of the records gathers it) and a writer
// of parsed expressions, token by token, in BIFF8 or BIFF5 (FormulaTokens.h's layouts).
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Util/Windows1252.h"
#include "workbook/FormulaCompute.h"

namespace formula_test {

using workbook::formula::Content;
using workbook::formula::Place;
using workbook::formula::SharedFormula;
using workbook::formula::SheetReference;
using workbook::formula::SheetSpan;
using workbook::formula::Value;

// A parsed expression, written token by token.
class Tokens {
public:
    explicit Tokens(bool biff8 = true) : biff8_(biff8) {}

    const std::string& Bytes() const { return bytes_; }
    bool Biff8() const { return biff8_; }

    Tokens& Raw(std::initializer_list<int> bytes) {
        for (int b : bytes)
            bytes_.push_back(static_cast<char>(b));
        return *this;
    }
    Tokens& U16(unsigned value) { return Raw({int(value & 0xFF), int((value >> 8) & 0xFF)}); }
    Tokens& Int(unsigned value) { return Raw({0x1E}).U16(value); }
    Tokens& Num(double value) {
        uint64_t bits = 0; // written least significant byte first, whatever the machine's order
        std::memcpy(&bits, &value, 8);
        Raw({0x1F});
        for (int i = 0; i < 8; ++i)
            bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    // A text of Latin-1 (BIFF8) or Windows-1252 (BIFF5) bytes.
    Tokens& Str(const std::string& text) {
        Raw({0x17, int(text.size())});
        if (biff8_) Raw({0x00});
        bytes_ += text;
        return *this;
    }
    // A BIFF8 text of 16-bit characters.
    Tokens& Str16(const std::u16string& text) {
        Raw({0x17, int(text.size()), 0x01});
        for (char16_t c : text)
            U16(c);
        return *this;
    }
    Tokens& Bool(bool value) { return Raw({0x1D, value ? 1 : 0}); }
    Tokens& Err(int code) { return Raw({0x1C, code}); }
    Tokens& Missing() { return Raw({0x16}); }
    Tokens& Op(int token) { return Raw({token}); }
    // A cell address's fields (relative flags as given).
    Tokens& Address(unsigned row, unsigned column, bool rowRelative = true, bool columnRelative = true) {
        const unsigned flags = (rowRelative ? 0x8000 : 0) | (columnRelative ? 0x4000 : 0);
        if (biff8_) return U16(row).U16(column | flags);
        return U16((row & 0x3FFF) | flags).Raw({int(column & 0xFF)});
    }
    Tokens& AreaAddress(unsigned row1, unsigned column1, unsigned row2, unsigned column2,
                        bool relative = true) {
        const unsigned flags = relative ? 0xC000 : 0;
        if (biff8_) return U16(row1).U16(row2).U16(column1 | flags).U16(column2 | flags);
        return U16((row1 & 0x3FFF) | flags).U16((row2 & 0x3FFF) | flags).Raw({int(column1), int(column2)});
    }
    // tRef (value class), tArea (reference class).
    Tokens& Ref(unsigned row, unsigned column) { return Raw({0x44}).Address(row, column); }
    Tokens& Area(unsigned row1, unsigned column1, unsigned row2, unsigned column2) {
        return Raw({0x25}).AreaAddress(row1, column1, row2, column2);
    }
    // tRefN, tAreaN: offsets from the formula's cell (negative ones wrap as the format stores them).
    Tokens& RefN(int rowOffset, int columnOffset) {
        const unsigned rows = biff8_ ? 0x10000 : 0x4000;
        return Raw({0x4C}).Address(unsigned(rowOffset + int(rows)) % rows,
                                   unsigned(columnOffset + 256) % 256);
    }
    Tokens& AreaN(int row1, int column1, int row2, int column2) {
        const unsigned rows = biff8_ ? 0x10000 : 0x4000;
        return Raw({0x2D}).AreaAddress(unsigned(row1 + int(rows)) % rows, unsigned(column1 + 256) % 256,
                                       unsigned(row2 + int(rows)) % rows, unsigned(column2 + 256) % 256);
    }
    // tRef3d, tArea3d: BIFF8 an EXTERNSHEET index; BIFF5 ixals and the first and last sheets.
    Tokens& Sheets3d(int index, int first, int last) {
        if (biff8_) return U16(unsigned(index));
        U16(unsigned(index) & 0xFFFF).Raw({0, 0, 0, 0, 0, 0, 0, 0});
        return U16(unsigned(first) & 0xFFFF).U16(unsigned(last) & 0xFFFF);
    }
    Tokens& Ref3d(int index, unsigned row, unsigned column, int first = 0, int last = 0) {
        return Raw({0x5A}).Sheets3d(index, first, last).Address(row, column);
    }
    Tokens& Area3d(int index, unsigned row1, unsigned column1, unsigned row2, unsigned column2, int first = 0,
                   int last = 0) {
        return Raw({0x3B}).Sheets3d(index, first, last).AreaAddress(row1, column1, row2, column2);
    }
    Tokens& Func(unsigned function) { return Raw({0x41}).U16(function); }
    Tokens& FuncVar(unsigned arguments, unsigned function) {
        return Raw({0x42, int(arguments)}).U16(function);
    }
    Tokens& Attr(int kind, unsigned data) { return Raw({0x19, kind}).U16(data); }
    Tokens& Exp(unsigned row, unsigned column) { return Raw({0x01}).U16(row).U16(column); }
    Tokens& Then(const Tokens& more) {
        bytes_ += more.bytes_;
        return *this;
    }

private:
    bool biff8_;
    std::string bytes_;
};

// A workbook in memory: its cells, shared formulas and EXTERNSHEET entries.
class MemoryBook : public workbook::formula::Book {
public:
    explicit MemoryBook(bool biff8 = true, uint32_t sheets = 2) : biff8_(biff8), sheets_(sheets) {}

    void Set(const Place& place, Value value) {
        Content content;
        content.kind = Content::Kind::Value;
        content.value = std::move(value);
        cells_[KeyOf(place)] = Held{content, nullptr};
    }
    void SetNoValue(const Place& place) {
        Content content;
        content.kind = Content::Kind::NoValue;
        cells_[KeyOf(place)] = Held{content, nullptr};
    }
    void SetFormula(const Place& place, const std::string& tokens) {
        auto owned = std::make_shared<std::string>(tokens);
        Content content;
        content.kind = Content::Kind::Formula;
        content.tokens = *owned;
        cells_[KeyOf(place)] = Held{content, owned};
    }
    void SetFormula(const Place& place, const Tokens& tokens) { SetFormula(place, tokens.Bytes()); }
    // A shared formula (SHRFMLA) or an array (ARRAY, when `array`) whose first cell is `first`.
    void SetShared(const Place& first, const std::string& tokens, bool array = false) {
        auto owned = std::make_shared<std::string>(tokens);
        shared_[KeyOf(first)] = {array, owned};
    }
    void SetSheets(uint16_t index, std::optional<SheetSpan> span) { externs_[index] = span; }
    // BIFF5: (ixals, first, last) as the token holds them.
    void SetSheets5(int16_t ixals, int16_t first, int16_t last, std::optional<SheetSpan> span) {
        externs5_[{ixals, first, last}] = span;
    }

    bool Biff8() const override { return biff8_; }
    uint32_t SheetCount() const override { return sheets_; }
    Content Cell(const Place& place) const override {
        ++cellsAsked;
        const auto found = cells_.find(KeyOf(place));
        return found == cells_.end() ? Content() : found->second.content;
    }
    SharedFormula Shared(const Place& cell, uint32_t row, uint32_t column) const override {
        SharedFormula shared;
        const auto found = shared_.find(KeyOf(Place{cell.sheet, row, column}));
        if (found == shared_.end()) return shared;
        shared.kind = found->second.first ? SharedFormula::Kind::ArrayOrTable : SharedFormula::Kind::Shared;
        shared.tokens = *found->second.second;
        return shared;
    }
    std::optional<SheetSpan> Sheets(const SheetReference& reference) const override {
        if (biff8_) {
            const auto found = externs_.find(reference.index);
            return found == externs_.end() ? std::nullopt : found->second;
        }
        const auto found = externs5_.find({int16_t(reference.index), reference.first, reference.last});
        return found == externs5_.end() ? std::nullopt : found->second;
    }
    std::optional<std::string> Text5(std::string_view bytes) const override {
        return Windows1252ToUtf8(bytes);
    }

    mutable uint64_t cellsAsked = 0;

private:
    using Key = std::tuple<uint32_t, uint32_t, uint32_t>;
    static Key KeyOf(const Place& place) { return {place.sheet, place.row, place.column}; }
    struct Held {
        Content content;
        std::shared_ptr<std::string> tokens;
    };

    bool biff8_;
    uint32_t sheets_;
    std::map<Key, Held> cells_;
    std::map<Key, std::pair<bool, std::shared_ptr<std::string>>> shared_;
    std::map<uint16_t, std::optional<SheetSpan>> externs_;
    std::map<std::tuple<int16_t, int16_t, int16_t>, std::optional<SheetSpan>> externs5_;
};

// A workbook as a walk of its records gathers it: the cells by their places, the shared and array
// formulas by their first cells and ranges, and EXTERNSHEET's entries; a 3-D reference read as the
// format says (BIFF8: its XTI entry, when the entry's SUPBOOK is this workbook's; BIFF5: the sheets
// the token names itself, when its ixals is negative). BIFF5 texts are Windows-1252 unless Text5
// is overridden.
class GatheredCells : public workbook::formula::Book {
public:
    using Key = std::tuple<uint32_t, uint32_t, uint32_t>; // sheet, row, column
    struct Range {
        uint32_t lastRow = 0, lastColumn = 0;
        bool array = false; // an ARRAY formula (else SHRFMLA)
        std::string_view tokens;
    };
    struct Xti {
        bool internal = false; // its SUPBOOK is this workbook's
        uint32_t first = 0, last = 0;
    };

    bool biff8 = true;
    uint32_t sheets = 1;
    std::map<Key, Content> cells;
    std::map<Key, Range> shared; // by the first cell
    std::vector<Xti> externs;

    bool Biff8() const override { return biff8; }
    uint32_t SheetCount() const override { return sheets; }
    Content Cell(const Place& place) const override {
        const auto found = cells.find({place.sheet, place.row, place.column});
        return found == cells.end() ? Content() : found->second;
    }
    SharedFormula Shared(const Place& cell, uint32_t row, uint32_t column) const override {
        SharedFormula out;
        const auto found = shared.find({cell.sheet, row, column});
        if (found == shared.end()) return out;
        const Range& range = found->second;
        if (cell.row < row || cell.row > range.lastRow || cell.column < column ||
            cell.column > range.lastColumn)
            return out;
        out.kind = range.array ? SharedFormula::Kind::ArrayOrTable : SharedFormula::Kind::Shared;
        out.tokens = range.tokens;
        return out;
    }
    std::optional<SheetSpan> Sheets(const SheetReference& reference) const override {
        if (!biff8) {
            if (int16_t(reference.index) >= 0 || reference.first < 0 || reference.first > reference.last ||
                uint32_t(reference.last) >= sheets)
                return std::nullopt;
            return SheetSpan{uint32_t(reference.first), uint32_t(reference.last)};
        }
        if (reference.index >= externs.size()) return std::nullopt;
        const Xti& xti = externs[reference.index];
        if (!xti.internal || xti.first > xti.last || xti.last >= sheets) return std::nullopt;
        return SheetSpan{xti.first, xti.last};
    }
    std::optional<std::string> Text5(std::string_view bytes) const override {
        return Windows1252ToUtf8(bytes);
    }
};

} // namespace formula_test
