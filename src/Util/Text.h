#pragma once
// The program's case folding and trimming of 8-bit text. Folding is ASCII only: the names it
// compares (sections, keys, file names, labels, codes) are matched the same in every locale, and
// bytes of 128 and above stay as they are.
#include <string>
#include <string_view>

inline char FoldChar(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
inline char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
// The text in ASCII lower case / upper case.
std::string FoldCase(std::string_view text);
std::string UpperCase(std::string_view text);
// Equal without regard to ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Negative, 0 or positive as a sorts before, with or after b when both are folded.
int CompareNoCase(std::string_view a, std::string_view b);

// Blanks: space, tab, CR, LF, VT and FF.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
// The text without blanks at its start, its end, or both.
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);

// A text for error messages: control bytes (below 32, and 127) as "\xNN" (two lower-case hex
// digits), every other byte as it is, so a binary file's bytes neither cut a message (NUL) nor
// break its lines.
std::string EscapeControlBytes(std::string_view text);
