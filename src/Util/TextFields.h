#pragma once
// Cutting text into pieces and joining them, searching and comparing without regard to case,
// replacing substrings, and moving text in and out of fixed-width fields of binary records.
#include "CString.h"
#include "ScalingList.h"

#include <string_view>
#include <vector>

// Cuts a writable text in place: every separator becomes NUL and parts points at each piece. With
// skipEmpty a piece that begins with a separator is left out (the piece after a trailing one is not).
void SplitInPlace(char* text, char sep, ScalingList<char*>& parts, bool skipEmpty);
CString JoinWithSeparator(char sep, const ScalingList<char*>& parts);
// The pieces between separators; a trailing separator gives a last empty piece.
void SplitByChar(const CString& text, char sep, ScalingList<CString>& out, bool mergeRepeats);
// The same pieces as views into text, for callers that only look at them.
void SplitViewsByChar(std::string_view text, char sep, std::vector<std::string_view>& out, bool mergeRepeats);
// The same with every character of delimiters acting as a separator; an empty set raises.
void SplitByDelimiters(const CString& text, const char* delimiters, ScalingList<CString>& out,
                       bool mergeRepeats);
// The same two with the output list passed by pointer, as some callers hold it.
inline void SplitByChar(const CString& text, char sep, ScalingList<CString>* out, bool mergeRepeats) {
    SplitByChar(text, sep, *out, mergeRepeats);
}
inline void SplitByDelimiters(const CString& text, const char* delimiters, ScalingList<CString>* out,
                              bool mergeRepeats) {
    SplitByDelimiters(text, delimiters, *out, mergeRepeats);
}
// Splits a comma-separated line with double-quote quoting ("" inside quotes is one quote).
void SplitCommaSeparated(const CString& line, ScalingList<CString>& out);

// Position of sub in text without regard to case; -1 when absent; 0 for an empty sub.
int FindNoCase(const char* text, const char* sub);
inline int StrFindNoCase(const char* text, const char* sub) {
    return FindNoCase(text, sub);
}
// Compares at most n characters with case; n of 0 raises.
int CompareN(const char* a, const char* b, int n);
// Compares at most n characters without regard to case; stops at the end of either text.
int CompareNoCaseN(const char* a, const char* b, int n);
bool StartsWith(const char* text, const char* prefix);
bool StartsWithNoCase(const char* text, const char* prefix);
// Replaces every occurrence of find; a replacement is never searched again.
void ReplaceAll(CString& text, const char* find, const char* replace);
// The text before the last delimiter; the whole text when there is none or it is the first character.
CString CutAtLastDelimiter(const char* text, const char* delimiters);
// '|' sorts before every other character and a text before its own extensions; the magnitude is
// the 1-based position of the first difference.
int CompareBarFirst(const char* a, const char* b);

// Fixed-width fields (not NUL-terminated).
void GetFixedField(char* dst, short dstSize, const char* field, short fieldWidth, bool trim);
short SetFixedField(char* field, short width, const char* text, char fill);
short SetFixedField(char* field, short width, const CString& text, char fill);
void TransferFixedField(CString& value, char* field, short width, bool store);
