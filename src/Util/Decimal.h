#pragma once
// The program's one conversion of decimal text to a double. Every reader of number text (the
// profit-and-loss text files, the hand-over file, Enter Data, the workbook layer's text cells)
// goes through it, so they agree on what a number is. The point is always the decimal separator,
// whatever the locale.
//
// What a number is:
//   plain:      [sign] digits [ "." [digits] ] [exponent]   or   [sign] "." digits [exponent]
//               sign "+" or "-"; exponent "e" or "E", [sign], digits (at least one)
//   automation: a workbook's text cell read as a number, as spreadsheet automation reads one but
//               only where the number is unambiguous: a plain number, with also
//               - a "$" before the digits, before or after the sign ("$1,250", "-$5", "$-5");
//               - a whole part written in thousands: one to three digits, not led by 0, then
//                 groups of "," and exactly three digits ("1,250.00" is 1250, "12,345,678"),
//                 a fraction and exponent after it as in a plain number;
//                 any other comma makes the text no number, since it may be a decimal comma or
//                 a slip: "250,00", "1,25", "1,2345", "1234,567", "0,250", ",250", "1,,250";
//               - a number in parentheses is negative ("(250)" and "($1,250.00)"), with no sign
//                 inside them.
// In both forms blanks (space, tab, CR, LF, VT, FF) may stand before and after the number. Never a
// number: an empty text, "inf", "nan", hexadecimal, a value beyond the range of a double (a
// 400-digit whole number); a value too small for a double reads as 0 or the nearest subnormal.
#include <cstddef>
#include <string_view>

enum class DecimalForm { Plain, Automation };

enum class DecimalStatus {
    Ok,
    NotANumber, // the text is not a number of the form asked for
    OutOfRange  // a number of the right form whose value no double holds
};

// The whole text as one number of the form given. value is set only for Ok.
DecimalStatus ParseDecimal(std::string_view text, double& value, DecimalForm form = DecimalForm::Plain);
inline bool IsDecimal(std::string_view text, DecimalForm form = DecimalForm::Plain) {
    double ignored;
    return ParseDecimal(text, ignored, form) == DecimalStatus::Ok;
}

// The length of a whole part written in thousands at the start of text: one to three digits, not
// led by 0, then one or more groups of separator and three digits, with no digit after the last
// ("1,250" and "12,345,678" with ","; "1.312" with "."). 0 when text does not begin so ("250",
// "1,25", "1,2345", "1234,567", "0,250").
size_t GroupedWholeLength(std::string_view text, std::string_view separator);

// The plain number at the start of text (after leading blanks), read as far as it reaches, the way
// the runtime's strtod reads one ("1-2" gives 1, "12,75" gives 12). length receives the characters
// used, blanks included (0 when there is none). NotANumber (value 0) when the text does not begin
// with a number, OutOfRange when the number's value no double holds.
DecimalStatus ParseLeadingDecimal(std::string_view text, double& value, size_t* length = nullptr);
