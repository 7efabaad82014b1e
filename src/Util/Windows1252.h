#pragma once
// The program's one Windows-1252 table: its text is 8-bit Windows-1252 everywhere, and these are the
// conversions to and from Unicode. Every byte has a character: the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same number, so
// every byte string survives a round trip.
#include <string>
#include <string_view>

// The Unicode code point of a byte.
char32_t Windows1252ToUnicode(unsigned char byte);
// The byte of a code point; -1 when Windows-1252 has none.
int UnicodeToWindows1252(char32_t codePoint);

// UTF-8 text as Windows-1252; a character without a byte, and each byte of a malformed sequence,
// becomes '?'.
std::string Utf8ToWindows1252(std::string_view utf8);
// Windows-1252 text as UTF-8.
std::string Windows1252ToUtf8(std::string_view text);
// Appends a code point (at most U+10FFFF) to UTF-8 text: the program's one UTF-8 encoder.
void AppendUtf8(std::string& out, char32_t codePoint);
