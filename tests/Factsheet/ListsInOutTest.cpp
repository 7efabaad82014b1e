// Lists in and out, model side: the token of a symbol-list line, which tokens are market numbers,
// the exported table text byte for byte and the name a CSV export is saved as.
#include <gtest/gtest.h>

#include <vector>

#include "Factsheet/ListsInOut.h"

namespace {

using namespace factsheet_browser;

TEST(ListsInOut, TokensAndMarketNumbers) {
    struct Case {
        const char* line;
        const char* token;
        int number;
    } cases[] = {
        {"1234\n", "1234", 1234},
        {"GC,Gold futures\r\n", "GC", 0},
        {"\n", "", 0},
        {" 17\n", "", 0},  // a line beginning with a separator has no token
        {"3M\n", "3M", 0}, // a symbol that begins with digits is a symbol
        {"ES\tE-mini", "ES", 0},
        {"-5\n", "-5", 0},
        {"+5\n", "+5", 0},
        {"0\n", "0", 0},
        {"0042 note", "0042", 42},
        {"99999999999\n", "99999999999", 0}, // beyond an int: no market number
        {"2147483647", "2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string token = SymbolListToken(c.line);
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(MarketNumberOfToken(token), c.number);
    }
}

TEST(ListsInOut, TableTextByteForByte) {
    // 3 rows (titles + 2) by 2 shown columns beside the check column: 3 lines each ending in ",".
    const std::vector<std::vector<std::string>> cells = {
        {"", "Symbol", "Units"},
        {"x", "GC", "1,234,567"},
        {"x", ",lead", "two\r\nlines"},
    };
    const std::string text = ExportTableText(3, 3, [&](int col, int row) { return cells[row][col]; });
    EXPECT_EQ(text, "Symbol,Units,\r\nGC,1234567,\r\nlead,twolines,\r\n");
    // 4 grid rows of 2 columns give 4 lines.
    const std::string four =
        ExportTableText(4, 3, [](int col, int row) { return std::to_string(row * 10 + col); });
    EXPECT_EQ(four, "1,2,\r\n11,12,\r\n21,22,\r\n31,32,\r\n");
    // Stopping after a row keeps the rows produced so far.
    const std::string stopped = ExportTableText(
        4, 3, [](int col, int row) { return std::to_string(row * 10 + col); },
        [](int row) { return row < 1; });
    EXPECT_EQ(stopped, "1,2,\r\n11,12,\r\n");
    EXPECT_EQ(ExportTableText(0, 3, [](int, int) { return "a"; }), "");
}

TEST(ListsInOut, CsvNameRule) {
    const char* cases[][2] = {
        {"/tmp/table", "/tmp/table.csv"},
        {"/tmp/table.txt", "/tmp/table.txt"},
        {"/tmp/table.", "/tmp/table."},
        {"/tmp/my.folder/table", "/tmp/my.folder/table.csv"},
        {"C:\\data.d\\table", "C:\\data.d\\table.csv"},
        {"table", "table.csv"},
        {"/tmp/.hidden", "/tmp/.hidden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvFileName(c[0]), c[1]) << c[0];
}

} // namespace
