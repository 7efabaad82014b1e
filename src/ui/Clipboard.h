#pragma once
// The clipboard, as Windows-1252 text (line breaks as the caller gives them, CR LF in this program).
#include <string>

namespace Clipboard {
void SetText(const std::string& text);
std::string GetText();
bool HasText();
} // namespace Clipboard
