#pragma once
// Number texts as the C library's formatter writes them in the "C" locale ("%lld", "%.*f"), made
// without the formatter: the table copy writes millions of them. The digits are the formatter's
// for every input: a fixed-point text is the exact binary value rounded to the decimals asked for
// (ties to even, in the current rounding mode); the few inputs the integer path does not cover
// (magnitudes of 2^64 and beyond, NaN and infinities, more than 9 decimals, a rounding mode other
// than to nearest) go to the formatter itself.
#include <cstddef>
#include <cstdint>
#include <string>

// Room for any text FormatFixed writes: "%.40f" of the largest double, its sign and the NUL.
constexpr size_t kFixedTextRoom = 360;
constexpr int kMaxFixedDecimals = 40;

// Writes "%lld" of value at out (room for 21 characters; no NUL); returns the end.
char* WriteInteger(char* out, int64_t value);
// Writes the decimals digits of fraction (below 10^decimals), leading zeros included, at out (no
// NUL); returns the end.
char* WriteFraction(char* out, uint32_t fraction, int decimals);
// Writes "%.*f" of value with decimals (0..kMaxFixedDecimals; others are taken as 0) at out, which
// has kFixedTextRoom bytes, with a NUL after it; returns the length.
size_t FormatFixed(char* out, double value, int decimals);
// The same texts appended to out.
void AppendInteger(std::string& out, int64_t value);
void AppendFixed(std::string& out, double value, int decimals);
