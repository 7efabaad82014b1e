#pragma once
// The texts of an .xls workbook as UTF-8: BIFF8's UTF-16 code units, and BIFF5's bytes in the
// workbook's code page (its CODEPAGE record; 1252 when it names none).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace workbook::biff {

// The code page that Gnumeric keeps from an Excel 97-2003 file it read and writes in an Excel 5.0/95
// one: UTF-16, whose 8-bit texts are the low bytes of their characters.
constexpr uint16_t kUtf16CodePage = 1200;

// A BIFF8 text's options byte: 16-bit characters, phonetic data, formatting runs.
constexpr uint8_t kHighBytes = 0x01, kPhonetic = 0x04, kRichText = 0x08;

// UTF-16 code units appended to `out` as UTF-8; a surrogate without its partner becomes U+FFFD.
void AppendUtf16(std::string& out, const std::u16string& units);

// Bytes in a code page as UTF-8: Windows-1252 through the program's table, any other through
// the C library's converter. 8-bit texts in the UTF-16 code page (1200) are the low bytes of their
// characters, as BIFF8's compressed texts are. Nothing when the code page is not known there or the
// bytes are not text in it.
std::optional<std::string> CodePageText(std::string_view bytes, uint16_t codePage);

} // namespace workbook::biff
