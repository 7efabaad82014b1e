#pragma once
// Windows-1252 <-> QString, on the program's one table (Util/Windows1252.h). Every byte has a character: the
// five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same number, so every byte string survives a round trip. Characters without a byte become '?'.
#include <string>

#include "platform/VectorForm.h"

class QString;

namespace ui {
QString ToQ(const std::string& text);
// ToQ in the given form: sixteen bytes at a time (SSE2) or byte by byte (plain); the same text.
QString ToQBy(platform::VectorForm form, const std::string& text);
std::string FromQ(const QString& text);
// One byte <-> one Unicode code point.
char32_t ByteToUnicode(unsigned char byte);
// -1 when the code point has no byte.
int UnicodeToByte(char32_t ch);
} // namespace ui
