#pragma once
// The clipboard, as Windows-1252 text (line breaks as the caller gives them, CR LF in this program).
#include <string>

namespace Clipboard {
// Replaces the clipboard's text; what it held is let go before the new text is converted.
void SetText(const std::string& text);
// Empties the clipboard, letting go of its text (and any copy of it in another form).
void Clear();
std::string GetText();
bool HasText();
} // namespace Clipboard
