#pragma once
// The class library's conversions between numbers and the text of edits, with its error texts.
#include <cstdint>
#include <string>

// The general float-to-text form: up to 15 significant digits, the shortest form ("1", "12.5",
// "1.0307716736386"), and an exponent ("2.53530120045646E30") for very large or small values.
std::string FloatToText(double value);

// Text to a double: a plain decimal number (Util/Decimal.h) with blanks around it allowed.
// Anything else (also an empty text, or a value no double holds) raises "'text' is not a valid
// floating point value".
double StrToFloat(const std::string& text);
// Text to a 32-bit integer; raises "'text' is not a valid integer value".
int32_t StrToInt(const std::string& text);
