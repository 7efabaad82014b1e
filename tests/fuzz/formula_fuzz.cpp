// Fuzzes the formula computation (workbook/FormulaCompute.h) with workbooks of fuzzed cells and
// parsed expressions, as the record walk would hand them to it, and the readings of an expression's
// tokens that choose the formulas to compute (FormulaTokens.h). Every formula cell is computed;
// checked: a value is a finite number, well-formed UTF-8 of at most 32,767 characters, a boolean or
// one of the seven error codes; a formula computed again gives the same answer (the memo); a formula
// that gives a text is one CanGiveText says can give a text, and one ExpressionGivesOnlyText takes
// for text only is one too.
//
// The input: its first byte's bit 0 says BIFF8 (else BIFF5), bits 1-2 the sheets less one; then
// cells, each a kind byte and its fields (a sheet byte taken modulo the sheets, a row of 2 bytes
// modulo the version's rows, a column byte; integers little-endian):
//   'N' sheet row column number(8)          a number (not finite: left out)
//   'S' sheet row column size(1) bytes      a text (its bytes as Windows-1252)
//   'B' sheet row column byte               a boolean
//   'E' sheet row column code(1)            an error
//   'V' sheet row column                    a cell without a value (Content::NoValue)
//   'F' sheet row column size(2) tokens     a formula
//   'H' / 'A' sheet row column lastRow(2) lastColumn(1) size(2) tokens
//                                           a shared formula / an array formula from that cell
//   'X' book(1) first(1) last(1)            the next EXTERNSHEET entry (book 0: this workbook)
// An unknown kind, or fields cut short, ends the cells.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "Util/Windows1252.h"
#include "workbook/BiffCells.h"
#include "workbook/FormulaCompute.h"
#include "workbook/FormulaTestBook.h"
#include "workbook/FormulaTokens.h"

namespace {

using workbook::formula::Computation;
using workbook::formula::Content;
using workbook::formula::Failure;
using workbook::formula::Place;
using workbook::formula::Value;

// Small enough that one input takes milliseconds under the sanitizers.
constexpr uint64_t kFuzzBudget = 2'000'000;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "formula computation: %s\n", what);
    std::abort();
}

// The input's workbook, and its formula cells in the input's order.
struct FuzzBook : formula_test::GatheredCells {
    std::vector<Place> formulas;
    uint32_t Rows() const { return biff8 ? 65536 : 16384; }
};

// Reads the input's cells into book; the expressions' bytes stay in `input`.
void Read(std::string_view input, FuzzBook& book) {
    if (input.empty()) return;
    book.biff8 = (input[0] & 1) != 0;
    book.sheets = 1 + ((uint8_t(input[0]) >> 1) & 3);
    size_t at = 1;
    const auto byte = [&](uint32_t& out) {
        if (at >= input.size()) return false;
        out = uint8_t(input[at++]);
        return true;
    };
    const auto u16 = [&](uint32_t& out) {
        uint32_t low = 0, high = 0;
        if (!byte(low) || !byte(high)) return false;
        out = low | (high << 8);
        return true;
    };
    const auto bytes = [&](size_t size, std::string_view& out) {
        if (input.size() - at < size) return false;
        out = input.substr(at, size);
        at += size;
        return true;
    };
    for (uint32_t kind = 0; byte(kind);) {
        if (kind == 'X') {
            uint32_t bookIndex = 0, first = 0, last = 0;
            if (!byte(bookIndex) || !byte(first) || !byte(last)) return;
            book.externs.push_back({bookIndex == 0, first, last});
            continue;
        }
        uint32_t sheet = 0, row = 0, column = 0;
        if (!byte(sheet) || !u16(row) || !byte(column)) return;
        const Place place{sheet % book.sheets, row % book.Rows(), column};
        const auto key = std::make_tuple(place.sheet, place.row, place.column);
        Content content;
        content.kind = Content::Kind::Value;
        std::string_view field;
        uint32_t n = 0, lastRow = 0, lastColumn = 0;
        switch (kind) {
        case 'N': {
            if (!bytes(8, field)) return;
            uint64_t bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = (bits << 8) | uint8_t(field[size_t(i)]);
            double number = 0;
            std::memcpy(&number, &bits, sizeof number);
            if (!std::isfinite(number)) continue;
            content.value = Value::Number(number);
            break;
        }
        case 'S':
            if (!byte(n) || !bytes(n, field)) return;
            content.value = Value::Text(Windows1252ToUtf8(field));
            break;
        case 'B':
            if (!byte(n)) return;
            content.value = Value::Boolean(n != 0);
            break;
        case 'E':
            if (!byte(n)) return;
            content.value = Value::Error(uint8_t(n));
            break;
        case 'V':
            content.kind = Content::Kind::NoValue;
            break;
        case 'F':
            if (!u16(n) || !bytes(n, field)) return;
            content.kind = Content::Kind::Formula;
            content.tokens = field;
            book.formulas.push_back(place);
            break;
        case 'H':
        case 'A':
            if (!u16(lastRow) || !byte(lastColumn) || !u16(n) || !bytes(n, field)) return;
            book.shared[key] = {lastRow % book.Rows(), lastColumn, kind == 'A', field};
            continue;
        default:
            return;
        }
        book.cells[key] = content;
    }
}

void Check(const Value& value) {
    switch (value.kind) {
    case Value::Kind::Empty:
        Fail("a formula gives an empty cell");
    case Value::Kind::Number:
        if (!std::isfinite(value.number)) Fail("a number not finite");
        break;
    case Value::Kind::Text: {
        if (!IsUtf8(value.text)) Fail("a text not UTF-8");
        size_t characters = 0;
        for (char c : value.text)
            characters += (uint8_t(c) & 0xC0) != 0x80;
        if (characters > 32767) Fail("a text longer than a cell holds");
        break;
    }
    case Value::Kind::Boolean:
        break;
    case Value::Kind::Error:
        if (!workbook::biff::ErrorCodeText(value.error)) Fail("an unknown error code");
        break;
    }
}

// Seeds: a few workbooks of the forms reports use.
class SeedWriter {
public:
    explicit SeedWriter(bool biff8, int sheets = 1) {
        out_.push_back(char((biff8 ? 1 : 0) | ((sheets - 1) << 1)));
    }
    SeedWriter& Number(int row, int column, double number) {
        Head('N', 0, row, column);
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        for (int i = 0; i < 8; ++i)
            out_.push_back(char((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    SeedWriter& Text(int row, int column, const std::string& text, int sheet = 0) {
        Head('S', sheet, row, column);
        out_.push_back(char(text.size()));
        out_ += text;
        return *this;
    }
    SeedWriter& Formula(int row, int column, const std::string& tokens, int sheet = 0) {
        Head('F', sheet, row, column);
        U16(tokens.size());
        out_ += tokens;
        return *this;
    }
    SeedWriter& Shared(int row, int column, int lastRow, int lastColumn, const std::string& tokens) {
        Head('H', 0, row, column);
        U16(lastRow);
        out_.push_back(char(lastColumn));
        U16(tokens.size());
        out_ += tokens;
        return *this;
    }
    SeedWriter& Extern(int first, int last) {
        out_ += {'X', 0, char(first), char(last)};
        return *this;
    }
    const std::string& Bytes() const { return out_; }

private:
    void Head(char kind, int sheet, int row, int column) {
        out_.push_back(kind);
        out_.push_back(char(sheet));
        U16(row);
        out_.push_back(char(column));
    }
    void U16(size_t value) {
        out_.push_back(char(value & 0xFF));
        out_.push_back(char((value >> 8) & 0xFF));
    }
    std::string out_;
};

// BIFF8 tokens.
std::string Ref(int row, int column) {
    return {0x44, char(row & 0xFF), char(row >> 8), char(column), char(0xC0)};
}
std::string RefN(int row, int column) { // offsets, stored as the format wraps them
    return {0x4C, char(row & 0xFF), char((row >> 8) & 0xFF), char(column & 0xFF), char(0xC0)};
}
std::string Area(int row1, int column1, int row2, int column2) {
    return {0x25,
            char(row1 & 0xFF),
            char(row1 >> 8),
            char(row2 & 0xFF),
            char(row2 >> 8),
            char(column1),
            0,
            char(column2),
            0};
}
std::string Str(const std::string& text) {
    return std::string{0x17, char(text.size()), 0} + text;
}
std::string Int(int value) {
    return {0x1E, char(value & 0xFF), char(value >> 8)};
}
std::string Func(int number) {
    return {0x41, char(number & 0xFF), char(number >> 8)};
}
std::string FuncVar(int arguments, int number) {
    return {0x42, char(arguments), char(number & 0xFF), char(number >> 8)};
}
std::string Op(int token) {
    return std::string(1, char(token));
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    // A trades list: symbol text, profits, their running sum (=L(n-1)+H(n) as a shared formula),
    // the symbol joined to a text, an IF on the sign, a CHOOSE, a SUM, ROUND and an OFFSET.
    SeedWriter trades(true);
    trades.Text(0, 0, "@ESM04").Number(1, 7, 500).Number(2, 7, -137.5).Number(3, 7, 262.5);
    trades.Formula(1, 11, Ref(1, 7));
    trades.Shared(2, 11, 3, 11, RefN(-1, 0) + RefN(0, -4) + Op(0x03));
    trades.Formula(2, 11, std::string{0x01, 2, 0, 11, 0}).Formula(3, 11, std::string{0x01, 2, 0, 11, 0});
    trades.Formula(5, 0, Ref(0, 0) + Str(" trades") + Op(0x08));
    trades.Formula(5, 1, Ref(2, 7) + Int(0) + Op(0x0D) + Str("win") + Str("loss") + FuncVar(3, 1));
    trades.Formula(5, 2, Int(2) + Str("a") + Str("b") + Str("c") + FuncVar(4, 100));
    trades.Formula(5, 3, Area(1, 7, 3, 7) + FuncVar(1, 4));
    trades.Formula(5, 4, Ref(2, 7) + Int(3) + Op(0x06) + Int(2) + Func(27));
    trades.Formula(5, 5, Area(1, 7, 1, 7) + Int(1) + Int(0) + FuncVar(3, 78) + Int(1) + Op(0x03));
    trades.Formula(5, 6, Ref(0, 0) + Int(2) + Int(3) + Func(31) + Func(113) + Func(32));
    sink.Add("trades.bin", trades.Bytes());
    // A reference to another sheet through EXTERNSHEET, and a cycle.
    SeedWriter sheets(true, 2);
    sheets.Extern(1, 1).Text(0, 0, "CL", 1);
    sheets.Formula(0, 0, std::string{0x5A, 0, 0, 0, 0, 0, char(0xC0)} + Str("-Crude") + Op(0x08));
    sheets.Formula(1, 0, Ref(2, 0)).Formula(2, 0, Ref(1, 0));
    sink.Add("sheets.bin", sheets.Bytes());
    // An Excel 5.0/95 workbook: a text in the code page, a 3-D reference to its own sheets.
    SeedWriter biff5(false, 2);
    biff5.Text(0, 0, "Caf\xE9", 1);
    biff5.Formula(0, 1, std::string{0x17, 4, 'C', 'a', 'f',        char(0xE9), 0x5A, char(0xFF), char(0xFF),
                                    0,    0, 0,   0,   0,          0,          0,    0,          1,
                                    0,    1, 0,   0,   char(0xC0), 0,          0x0B});
    sink.Add("biff5.bin", biff5.Bytes());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::Bytes(data, size);
    FuzzBook book;
    Read(input, book);
    Computation computation(book, kFuzzBudget);
    for (const Place& place : book.formulas) {
        const std::string_view tokens = book.Cell(place).tokens;
        const bool canGiveText = workbook::biff::CanGiveText(tokens, book.biff8);
        if (workbook::biff::ExpressionGivesOnlyText(tokens, book.biff8) && !canGiveText)
            Fail("an expression that gives only text cannot give a text");
        const std::optional<Value> value = computation.Compute(place);
        if (!value) {
            if (computation.LastFailure() == Failure::None) Fail("no result without a failure");
            continue;
        }
        Check(*value);
        if (value->kind == Value::Kind::Text && !canGiveText)
            Fail("a text from an expression that cannot give one");
        const std::optional<Value> again = computation.Compute(place);
        if (!again || !(*again == *value)) Fail("a formula computed again gives another answer");
    }
    return 0;
}
