#pragma once
// Line-by-line reading of the suite's small text tables, with the common rules: every line loses
// its trailing white space, NULs and Ctrl-Z characters; the caller decides about empty lines. A line
// that holds a NUL byte anywhere is a damaged line (a crash can leave a zero-filled block, which
// would otherwise trim to an empty line and vanish): its table is refused, never read without it.
#include <cstdint>
#include <string>
#include <vector>

#include "Util/CString.h"

namespace factsheet_text {

// What ReadTrimmedLines found.
enum class TableRead {
    Missing, // the file cannot be opened; lines are untouched
    Read,    // every line of the file is in lines, trimmed
    Damaged, // a line holds a NUL byte: lines holds the lines before it
};

// Reads the whole file at path (resolved) into lines. For a Damaged file, damage says why, naming
// the file (its path as resolved) and the line: "<path>: line <n> holds a NUL byte"
// (NulLineText of Util/FileUtil.h); its reader refuses the file with that text.
[[nodiscard]] TableRead ReadTrimmedLines(const std::string& path, std::vector<CString>& lines,
                                         CString& damage);

// Splits at every comma, keeping empty pieces.
std::vector<CString> SplitAtCommas(const CString& line);

// Splits a comma-separated line: commas inside double quotes are kept, the quotes removed, a
// doubled quote inside quotes reads as one, and a trailing empty field is dropped.
std::vector<CString> SplitCommaSeparated(const CString& line);

// The leading decimal number of a text as atol reads it (blanks, a sign, digits), held within
// 32 bits: a number beyond them saturates and never wraps into another value.
int32_t LeadingNumber(const char* text);

// The decimal number at the start of a text as far as it reaches (as atof reads it, through the
// program's one decimal parser); 0 when there is none or no double holds it.
double LeadingDecimal(const CString& text);

} // namespace factsheet_text
