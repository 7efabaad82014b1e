// The ETF sector classification's own parts: the keyword rules on upper-case names and the
// known-ETF table with its optional reference file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DamagedFiles.h"
#include "TempSuite.h"
#include "Util/DebugStream.h"
#include "Util/Settings.h"
#include "etfsector/EtfSectorRules.h"
#include "etfsector/KnownEtfSectorTable.h"

namespace {

TEST(EtfSectorRules, NameTextToCode) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        // worked examples
        {"EMERGING MARKETS BOND ETF", 6},
        {"HIGH YIELD CORPORATE BOND ETF", 1},
        {"ALTERNATIVE INCOME FUND", 1},
        {"WORLD INDEX FUND", 10},
        // nothing matches
        {"", 17},
        {"INVESCO QQQ TRUST", 17},
        // blanks at a keyword's ends belong to it
        {"GOLD MINERS ETF", 17},
        {"PHYSICAL GOLD TRUST", 11},
        {"NATURAL GAS", 7},
        {"CRUDE OIL", 17},
        {"US OIL FUND", 7},
        // begins-with tests
        {"MULTI ALTERNATIVE FUND", 17},
        {"AMUNDI PRIME EUROPE", 10},
        {"PRIME AMUNDI EUROPE", 17},
        // keywords inside longer words
        {"MEDICAL DEVICES ETF", 9},
        {"GRASP FUND", 10},
        // the leaders clause
        {"ESG LEADERS ETF", 6},
        {"GLOBAL DIVIDEND LEADERS ETF", 5},
        {"DIVIDEND LEADERS ETF", 6},
        // one name per group, and the last group that holds decides
        {"US GROWTH FUND", 8},
        {"GLOBAL REAL ESTATE FUND", 14},
        {"BROAD COMMODITY STRATEGY", 3},
        {"SWISS FRANC CURRENCY SHARES", 4},
        {"MONEY MARKET ETF", 13},
        {"NATIONAL MUNI FUND", 2},
        {"HEALTH CARE SELECT", 9},
        {"ENERGY SELECT SECTOR SPDR FUND", 15},
        {"COPPER MINERS", 17},
        {"GLOBAL COPPER MINERS", 11},
        {"SHORT VIX FUTURES", 16},
        {"VIX SHORT TERM", 17},
        {"LONG VIX SHORT", 16},
        {"CRYPTO INDUSTRY INDEX", 1},
        {"INCOME LEADERS FUND", 6},
        {"HIGH DIVIDEND YLD", 1},
        // the Index fallback
        {"ISHARES MSCI EAFE ETF", 10},
        {"ISHARES MCSI EAFE ETF", 10},
        {"SPDR S&P 500 ETF TRUST", 10},
        {"S AND P FUND", 10},
        {"NASDAQ-100 TRUST", 10},
        {"ISHARES RUSSELL 2000 ETF", 10},
        {"DB X-TRACKERS DAX", 10},
        {"XTRACKERS EUROPE", 10},
        {"GLOBAL IDX FUND", 10},
        {"NASDAQ 100 FUND", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(etf_sector::SectorCodeFromName(c.name), c.code) << c.name;
}

TEST(EtfSectorRules, SectorNamesToCodes) {
    const char* names[] = {"Alternative", "Bond",        "Commodity",    "Currency",    "Dividend",
                           "Emerging",    "Energy",      "Equity",       "Healthcare",  "Index",
                           "Metals",      "Mixed Asset", "Money Market", "Real Estate", "Sector",
                           "Volatility",  "Other"};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(etf_sector::SectorCodeOfName(names[i]), i + 1) << names[i];
    EXPECT_EQ(etf_sector::SectorCodeOfName("Unknown"), 0);
    EXPECT_EQ(etf_sector::SectorCodeOfName(""), 0);
}

class KnownEtfTable : public ::testing::Test {
protected:
    KnownEtfTable() {
        suite.StartSettings();
        KnownEtfSectorTable::Reset();
    }
    ~KnownEtfTable() override { KnownEtfSectorTable::Reset(); }
    // Reads a reference file of content afresh and expects it not used, with one line in the debug
    // stream that says so and why.
    void ExpectNotUsed(const std::string& content, const std::string& why) const {
        const std::string logPath = suite.Path("debug.log");
        KnownEtfSectorTable::Reset();
        suite.WriteFile("archives/KnownEtfSectors.adm", content);
        TDebugStream stream;
        std::FILE* log = std::fopen(logPath.c_str(), "w");
        ASSERT_NE(log, nullptr);
        stream.AttachLogFile(log);
        EXPECT_EQ(KnownEtfSectorTable::Find(13963, "IEF"), 2); // the built-in rows stay
        EXPECT_EQ(KnownEtfSectorTable::Find(150000, "AGG"), 0);
        EXPECT_FALSE(KnownEtfSectorTable::FromReferenceFile());
        EXPECT_EQ(KnownEtfSectorTable::Rows().size(), 25u);
        DebugStream = nullptr;
        stream.AttachLogFile(nullptr);
        const std::string text = suite.ReadFile("debug.log");
        EXPECT_NE(text.find("KnownEtfSectors.adm not used"), std::string::npos) << text;
        EXPECT_NE(text.find(why), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    TempSuite suite;
};

TEST_F(KnownEtfTable, BuiltInRowsAndLookUps) {
    const auto& rows = KnownEtfSectorTable::BuiltInRows();
    ASSERT_EQ(rows.size(), 25u); // the telling rows and the two Canadian CRED rows
    EXPECT_EQ(KnownEtfSectorTable::CheckRows(rows), "");
    EXPECT_FALSE(KnownEtfSectorTable::FromReferenceFile());
    struct Case {
        int number;
        const char* symbol;
        int code;
    } cases[] = {
        {13963, "IEF", 2},
        {154404, "LDDR", 2},
        {13963, "IEF-T", 0},
        {13963, "IE", 0},
        {13963, "IEFX", 0},
        {13962, "IEF", 0},
        {56566, "SHY", 0},
        {56566, "SH", 1},
        {56400, "IAU", 3},
        {98930, "DLR-T", 8},
        {106175, "DLR.U-T", 8},
        {98930, "DLR.U-T", 0},
        {106175, "DLR-T", 0},
        {111997, "FGB-T'", 2},
        {111997, "FGB-T", 0},
        {113835, "RATE-T", 1},
        {148120, "RATE", 2},
        {149277, "CRED", 14},
        {138269, "CRED-T", 1},
        {138279, "CRED.U-T", 1},
        {138269, "CRED.U-T", 0},
        {149277, "CRED-T", 0},
        {13963, "ief", 0},
        {13963, "", 0},
        {65426, "XTR-T", 12},
        {139351, "HRAA-T'", 1},
        {121072, "3GIS-L", 8},
        {154405, "LDDR", 0},
        {0, "", 0},
        {-13963, "IEF", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KnownEtfSectorTable::Find(c.number, c.symbol), c.code) << c.number << " " << c.symbol;
}

using Row = KnownEtfSectorTable::Row;

// The text of a reference file: the built-in rows and the extra ones, in ascending number order
// (extra rows after the built-in ones of the same number), one CRLF line each.
std::string ReferenceFile(const std::vector<Row>& extra = {}) {
    std::vector<Row> rows = KnownEtfSectorTable::BuiltInRows();
    rows.insert(rows.end(), extra.begin(), extra.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.number < b.number; });
    std::string text;
    for (const Row& r : rows)
        text += std::to_string(r.number) + "," + r.symbol + "," + std::to_string(r.code) + "\r\n";
    return text;
}

TEST_F(KnownEtfTable, ReferenceFileIsUsedWhenItKeepsTheRules) {
    // A row of every symbol form the table has, and a blank line.
    const std::vector<Row> extra = {{150000, "AGG", 2},      {150001, "BND-T", 1},  {150002, "ZAG.B-T", 3},
                                    {150003, "ZFL-T'", 2},   {150004, "30GB-L", 8}, {150005, "HISU-V", 13},
                                    {150006, "ZST.L-V", 12}, {13970, "MMF", 14}};
    suite.WriteFile("archives/KnownEtfSectors.adm", ReferenceFile(extra) + "\r\n");
    for (const Row& r : extra)
        EXPECT_EQ(KnownEtfSectorTable::Find(r.number, r.symbol), r.code) << r.symbol;
    EXPECT_EQ(KnownEtfSectorTable::Find(13963, "IEF"), 2);
    EXPECT_TRUE(KnownEtfSectorTable::FromReferenceFile());
    EXPECT_EQ(KnownEtfSectorTable::Rows().size(), 25u + extra.size());
    // Read once: a later change of the file counts only after a reset.
    suite.RemoveFile("archives/KnownEtfSectors.adm");
    EXPECT_EQ(KnownEtfSectorTable::Find(150000, "AGG"), 2);
    KnownEtfSectorTable::Reset();
    EXPECT_EQ(KnownEtfSectorTable::Find(150000, "AGG"), 0);
}

TEST_F(KnownEtfTable, ReferenceFileBreakingARuleIsNotUsed) {
    struct Case {
        std::string content;
        const char* why;
    } cases[] = {
        {ReferenceFile() + "154404,AGG,2\r\n", "not strictly ascending"},
        {ReferenceFile({{150000, "IEF", 2}}), "stands twice"},
        {ReferenceFile({{150000, "agg", 2}}), "is not of 2 to 8"},
        {ReferenceFile({{150000, "A", 2}}), "is not of 2 to 8"},
        {ReferenceFile({{150000, "ABCDEFGHI", 2}}), "is not of 2 to 8"},
        {ReferenceFile({{150000, "AG G", 2}}), "is not of 2 to 8"},
        // the number range of the table
        {ReferenceFile({{100, "AGG", 2}}), "number outside 13963 to 154404"},
        {ReferenceFile({{13962, "AGG", 2}}), "number outside 13963 to 154404"},
        {ReferenceFile({{154405, "AGG", 2}}), "number outside 13963 to 154404"},
        {ReferenceFile({{160000, "AGG", 2}}), "number outside 13963 to 154404"},
        // the codes the table carries
        {ReferenceFile({{150000, "AGG", 0}}), "code 0 is not one the table carries"},
        {ReferenceFile({{150000, "AGG", 5}}), "code 5 is not one the table carries"},
        {ReferenceFile({{150000, "AGG", 10}}), "code 10 is not one the table carries"},
        {ReferenceFile({{150000, "AGG", 18}}), "code 18 is not one the table carries"},
        // the symbol forms
        {ReferenceFile({{150000, "AB'C", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "AGG'", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "AGG-L'", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "AG.U-T'", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "'AGG-T", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "AGG.U-L", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "AGG.U", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "AG-T-T", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "ABCDEFG", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "A-T", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "AB1-T", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "3GIS", 2}}), "is not of the table's forms"},
        {ReferenceFile({{150000, "-T", 2}}), "is not of the table's forms"},
        // the line form and the built-in rows
        {ReferenceFile() + "150000,AGG\r\n", "is not number,symbol,code"},
        {ReferenceFile() + "150000,AGG,2,x\r\n", "is not number,symbol,code"},
        {ReferenceFile() + "x150000,AGG,2\r\n", "not a whole number"},
        {"13963,IEF,3\r\n" + ReferenceFile().substr(ReferenceFile().find('\n') + 1), "is missing"},
        {"13963,IEF,2\r\n", "is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExpectNotUsed(c.content, c.why);
    }
}

// A line holding a NUL byte (a crash can leave a zero-filled block) makes the file unused like a
// broken rule, the line named: never trimmed to an empty line that is skipped, never a row.
TEST_F(KnownEtfTable, ReferenceFileWithANulByteIsNotUsed) {
    const std::string text = ReferenceFile({{150000, "AGG", 2}});
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
        lines.push_back(text.substr(at, text.find('\r', at) - at));
    ASSERT_EQ(lines.size(), 26u);
    for (const DamagedFile& d : DamagedCopies(lines)) {
        SCOPED_TRACE(d.what);
        ExpectNotUsed(d.content, "line " + std::to_string(d.line) + " holds a NUL byte");
    }
}

} // namespace
