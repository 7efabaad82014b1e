#pragma once
// The clipboard, as Windows-1252 text (line breaks as the caller gives them, CR LF in this program).
#include <string>

namespace Clipboard {
// Replaces the clipboard's text; what it held is let go before the new text is taken. The
// clipboard keeps this program's text in its bytes and makes its Unicode form only for a reader
// that asks for it (a paste, here or in another program), each time one asks: a copy of a large
// table holds its text once, in one byte a character, and converts nothing.
void SetText(const std::string& text);
// The same, taking over text's storage instead of copying it.
void SetText(std::string&& text);
// Empties the clipboard, letting go of its text (and any copy of it in another form).
void Clear();
// The clipboard's text in Windows-1252: this program's own text as it was given, another
// program's text converted from Unicode (characters without a byte become '?').
std::string GetText();
bool HasText();
} // namespace Clipboard
