// Lists in and out, model side: the token of a symbol-list line, which tokens are market numbers,
// the exported table text byte for byte and the name a CSV export is saved as.
#include <gtest/gtest.h>

#include <random>
#include <string>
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

// A line's cells ended at once against each cell ended as it is appended, on cells whose dropped
// characters sit at every place of the sixteen-byte blocks the line is looked at in.
TEST(ListsInOut, CellsEndedAtOnceAreTheCellsEndedOneByOne) {
    auto check = [](const std::string& before, const std::vector<std::string>& cells) {
        std::string oneByOne = before, atOnce = before;
        std::vector<size_t> commas;
        for (const std::string& cell : cells) {
            AppendExportCell(oneByOne, cell);
            atOnce += cell;
            commas.push_back(atOnce.size());
            atOnce += ',';
        }
        EndExportCells(atOnce, before.size(), commas.data(), commas.size());
        EXPECT_EQ(atOnce, oneByOne);
    };
    const std::vector<std::vector<std::string>> lines = {
        {},
        {""},
        {"", "", ""},
        {","},
        {"a,b", "\r\n", "1,234 K"},
        {"plain", "cells", "only", "0.00%", "0 K", "Common Stock"},
        {"sixteen bytes...", ",fifteen bytes.", "line\nend"},
        {"\x80\xe9\xff,\x8d", "\t\"quoted\"", "\r"},
        {std::string(40, ','), std::string(17, '\n') + "x"},
        // Lines longer than the 255 blocks counted at a time.
        {std::string(5000, 'x'), "a,b"},
        {std::string(4079, 'x') + ",\r\n" + std::string(300, 'y') + ",", std::string(4200, ',')},
    };
    for (const auto& cells : lines)
        check("", cells);
    check("earlier line,\r\n", {"x,y", "z"});
    std::mt19937 rng(20261216);
    static const char kBytes[] = {',',  '\r', '\n', 'a', 'Z',    '0',    ' ',
                                  '\t', '+',  '-',  '.', '\x80', '\xff', '\0'};
    for (int n = 0; n < 3000; ++n) {
        std::vector<std::string> cells(rng() % 30);
        // Mostly clean cells, as tables have them, with a dropped character now and then.
        const unsigned dirt = rng() % 4 == 0 ? 3 : 40;
        for (std::string& cell : cells)
            for (size_t k = rng() % 24; k > 0; --k)
                cell += rng() % dirt == 0 ? kBytes[rng() % 3] : kBytes[3 + rng() % (sizeof kBytes - 3)];
        check(std::string(rng() % 20, 'p'), cells);
    }
}

// The count of dropped characters in each form this build has against a count byte by byte: every
// byte value at every place of a sixteen-byte block and of the tail, texts of up to 255 blocks and
// beyond (where the block counts are summed), and random texts of every mix.
TEST(ListsInOut, EveryFormCountsTheDroppedCharactersAlike) {
    const auto byteByByte = [](std::string_view text) {
        size_t count = 0;
        for (char c : text)
            count += c == ',' || c == '\r' || c == '\n';
        return count;
    };
    const auto expectAlike = [&](const std::string& text, const std::string& what) {
        const size_t expected = byteByByte(text);
        for (platform::VectorForm form : platform::kBuiltVectorForms)
            ASSERT_EQ(CountDroppedFromExport(text, form), expected)
                << platform::VectorFormName(form) << ": " << what;
    };
    for (int b = 0; b < 256; ++b)
        for (size_t length : {1, 15, 16, 17, 31, 32, 33, 47})
            for (size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(b);
                expectAlike(text, "byte " + std::to_string(b) + " at " + std::to_string(at));
                if (HasFatalFailure()) return;
            }
    for (size_t length :
         {size_t(0), size_t(16 * 255 - 1), size_t(16 * 255), size_t(16 * 255 + 17), size_t(16 * 600)}) {
        expectAlike(std::string(length, ','), "commas only, " + std::to_string(length));
        expectAlike(std::string(length, '\n'), "line feeds only, " + std::to_string(length));
        expectAlike(std::string(length, 'x'), "none, " + std::to_string(length));
    }
    std::mt19937 rng(20261217);
    for (int n = 0; n < 5000; ++n) {
        std::string text(rng() % (n % 50 == 0 ? 9000 : 100), ' ');
        const unsigned dirt = 1 + rng() % 40;
        for (char& c : text)
            c = static_cast<char>(rng() % dirt == 0 ? ",\r\n"[rng() % 3] : rng() % 256);
        expectAlike(text, "random text " + std::to_string(n));
        if (HasFatalFailure()) return;
    }
#if defined(__x86_64__)
    // Every x86-64 build has the SSE2 form, so the loops above compare both.
    EXPECT_TRUE(platform::HasVectorForm(platform::VectorForm::Sse2));
#endif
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
