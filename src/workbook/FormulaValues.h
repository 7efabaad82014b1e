#pragma once
// The conversions and comparisons of the formula computation's values (FormulaCompute.h), as the
// spreadsheet programs apply them where they agree; where Excel, LibreOffice and Gnumeric read a
// value differently from one another, the conversion refuses (NoResult, Failure::Outside) rather
// than pick one of them.
#include <cstdint>
#include <string>
#include <string_view>

#include "FormulaCompute.h"

namespace workbook::formula {

// Thrown within a computation when a formula holds no result; the driver catches it.
struct NoResult {
    Failure failure;
};
[[noreturn]] void Refuse(Failure failure);

// Not one of the error codes: the conversions' "no error".
constexpr uint8_t kNoError = 0xFF;
// The longest text a cell holds (Excel's limit; a longer result is #VALUE!).
constexpr size_t kMaxTextCharacters = 32767;

// The text of a BIFF error code, and whether a code is one.
bool IsErrorCode(uint8_t code);

// A number, or the error that a conversion to a number gave.
struct NumberOrError {
    double number = 0.0;
    uint8_t error = kNoError;
};
// A value as a number in arithmetic: a number as it is, a boolean 1 or 0, an empty cell 0, a text
// that is a plain decimal (digits, a point, an exponent, a sign, with spaces around) its number,
// an ASCII text without digits #VALUE!, an error itself. Refuses a text that the programs may read
// as a number in another form ("$5", "5%", "1/2", "TRUE") and a number beyond a double's range.
NumberOrError ToNumber(const Value& value);

// A boolean, or an error.
struct BooleanOrError {
    bool boolean = false;
    uint8_t error = kNoError;
};
// A value as a condition: a number true when not 0, a boolean, an empty cell false, the texts
// "TRUE" and "FALSE" in any case, other ASCII texts without digits #VALUE!, an error itself.
// Refuses other texts.
BooleanOrError ToBoolean(const Value& value);

// A text, or an error.
struct TextOrError {
    std::string text;
    uint8_t error = kNoError;
};
// A value as a text (& and the text functions): a text as it is, a number as NumberText gives it,
// a boolean "TRUE" or "FALSE", an empty cell "", an error itself.
TextOrError ToText(const Value& value);

// A number as the spreadsheet programs write it as text (General): 0, or a number of 1E-04 to below
// 1E+15 whose exact decimal value has at most 15 significant digits (an integer, 0.5, 12.75), in
// the project's general form (CellValue.h). Refuses any other number: Excel writes 15 significant
// digits ("0.1", "1E+20"), Gnumeric as many as give the double back (or a long double's), so that
// texts of such numbers differ from one program to another.
std::string NumberText(double number);

// The order of two values that are no errors: negative, 0 or positive. Numbers by value; texts
// without regard to ASCII case; the kinds in the order number < text < boolean; an empty cell as
// 0, "" or FALSE beside a number, a text or a boolean (two empty cells are equal). `ordering` for
// <, <=, >, >= (else = and <>). Refuses two numbers that differ by less than the programs' own
// tolerance (Excel and LibreOffice take them as equal, Gnumeric does not), texts that differ and
// are not both ASCII, and, for an ordering, texts of other characters than ASCII letters, digits
// and spaces (the programs' collations differ on them).
int Compare(const Value& a, const Value& b, bool ordering);

// A finite result of arithmetic as a value: 0 for -0; refuses an infinite or undefined result (the
// programs answer an overflow differently).
Value NumberResult(double number);

// The characters (Unicode code points) of UTF-8 text, and the byte where character `index` begins
// (the text's size for `index` at or past its end).
size_t CharacterCount(std::string_view text);
size_t CharacterOffset(std::string_view text, size_t index);
// Whether the text holds only ASCII characters; whether it holds a character beyond the Basic
// Multilingual Plane (which Excel counts as two, Gnumeric as one).
bool IsAscii(std::string_view text);
bool HasSupplementaryCharacter(std::string_view text);

} // namespace workbook::formula
