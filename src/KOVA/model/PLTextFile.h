#pragma once
// Profit-and-loss text files: one trade per line, the value first. The value is the text before
// the first comma, blank, tab, colon or semicolon of the line (leading blanks and tabs skipped);
// the rest of the line is ignored, and a line without a value is skipped. A value may hold only
// decimal digits, '+', '-', '.' and white space, and is read as a decimal number as far as one
// reaches ("1-2" gives 1, a lone "-" gives 0; Util/Decimal.h); a number beyond the range of a trade
// (TradeRange.h: some 3.4e38 in size) is refused.
#include "Util/CString.h"
#include "Util/ScalingList.h"

// The first value of a line, after trailing white space, NUL and Ctrl-Z are removed and leading
// blanks and tabs are skipped; empty when the line holds none.
CString PLTextFirstToken(const CString& line);

// Whether a value holds only the characters a value may hold.
bool PLTextTokenIsValid(const CString& token);

// The number a value stands for; a value with any other character raises
// "unknown digit character in " followed by the value (control bytes as "\xNN"), one beyond the
// range of a trade "number out of range in " followed by the value.
double PLTextTokenValue(const CString& token);

// Reads a profit-and-loss text file into list. The list is replaced only when the whole file was
// read: a file that cannot be opened ("unable to open profit/loss file NAME for reading."), a bad
// value (its error, followed by " on line N") or a reading error raises EErrort and leaves list
// as it was. A UTF-8 byte-order mark at the start of the file is skipped.
void ReadPLTextFile(const CString& fileName, ScalingList<double>& list);

// Writes every value "%lf" on a line of its own, replacing the file durably in one step
// (ReplaceWholeFile), so a failed write leaves an earlier file whole; a file that cannot be written
// raises "Unable to create file " followed by the name, ": " and the reason. A value that is not
// finite is refused before anything is written.
void WritePLTextFile(const CString& fileName, const ScalingList<double>& list);
