#pragma once
// The ETFs whose sector code is settled in advance, keyed by market number and upper-case symbol
// (the symbol as the factsheet shows it, exchange suffix and inactive apostrophe included).
//
// The program carries the table's telling rows. A suite may supply the whole table as
// "archives\KnownEtfSectors.adm" (lines "number,symbol,code"); it is read once, at the first
// look-up of the run, and used in place of the built-in rows when it keeps the table's rules:
// numbers from 13963 to 154404, strictly ascending; symbols unique, of 2 to 8 characters from A-Z,
// 0-9, "-", "." and the apostrophe, in one of the table's forms (a ticker alone, with "-T", "-L" or
// "-V", with a class letter in front of "-T" or "-V", or with "-T" and the apostrophe; digits only
// in "-L" symbols); codes among those the table carries (1, 2, 3, 8, 12, 13 and 14); and every
// built-in row present. A file that breaks a rule, or holds a NUL byte in a line, is not used, and
// one line naming the rule or the line goes to the debug stream.
#include <cstdint>
#include <string>
#include <vector>

#include "Util/CString.h"

class KnownEtfSectorTable {
public:
    struct Row {
        int32_t number;
        std::string symbol;
        int code;
    };

    // The code of the row whose number and symbol both equal the arguments (whole texts, with
    // case); 0 when no row does.
    static int Find(int32_t number, const CString& symbol);

    // The rows in use (loading the reference file at the first call).
    static const std::vector<Row>& Rows();
    // The rows built into the program.
    static const std::vector<Row>& BuiltInRows();
    // Whether the rows in use came from the reference file.
    static bool FromReferenceFile();
    // Forgets the rows in use, so that the next look-up reads the reference file again (tests).
    static void Reset();

    // Checks rows against the table's rules; "" when they keep them, else the first broken rule.
    static std::string CheckRows(const std::vector<Row>& rows);
    // Reads the text of a reference file into rows: "" when every line is "number,symbol,code"
    // (empty lines aside), else why not ("line N holds a NUL byte" for a damaged line). The rows
    // still need CheckRows.
    static std::string ParseReference(const std::string& content, std::vector<Row>& rows);
};
