#pragma once
// The program's one Windows-1252 table: its text is 8-bit Windows-1252 everywhere, and these are the
// conversions to and from Unicode. Every byte has a character: the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same number, so
// every byte string survives a round trip.
#include <cstddef>
#include <string>
#include <string_view>

// The Unicode code point of a byte.
char32_t Windows1252ToUnicode(unsigned char byte);
// The byte of a code point; -1 when Windows-1252 has none.
int UnicodeToWindows1252(char32_t codePoint);

// The length of the well-formed UTF-8 sequence at utf8[i] (1 to 4), its code point in codePoint;
// 0 when the bytes there are no well-formed sequence (an overlong form, a surrogate, a code point
// beyond U+10FFFF, a sequence cut short).
size_t Utf8SequenceAt(std::string_view utf8, size_t i, char32_t& codePoint);
// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);
// UTF-8 text as Windows-1252; a character without a byte, and each byte of a malformed sequence,
// becomes '?'.
std::string Utf8ToWindows1252(std::string_view utf8);
// Windows-1252 text as UTF-8.
std::string Windows1252ToUtf8(std::string_view text);
// Appends a code point (at most U+10FFFF) to UTF-8 text: the program's one UTF-8 encoder.
void AppendUtf8(std::string& out, char32_t codePoint);

// The byte-order mark an editor may write at the start of a UTF-8 text file ("\xEF\xBB\xBF"):
// removed from the file's first line when it begins with it, since it is no part of the text.
// True when it was there.
bool DropUtf8ByteOrderMark(std::string& firstLine);
