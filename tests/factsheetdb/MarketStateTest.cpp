// Market state tests on both sides of the factsheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

// Builds small stock and commodity factsheets, loads them and checks which markets count as empty,
// inactive or fully inactive. Facts go into a FactsheetSuite, are written to its archive files and
// then read by CDbFact::Load, so a change made after the write does not reach the queries. Markets
// are asked for by number, stock flag and option flag. One test skips the files and puts start
// dates straight into a record in memory, comparing the answer with atol.
StockRecordSpec Stock(char status, const std::string& symbol, const std::string& name,
                      const std::string& start, const std::string& optionStart = "") {
    StockRecordSpec s;
    s.status = status;
    s.symbol = symbol;
    s.name = name;
    s.startDate = start;
    s.optionStartDate = optionStart;
    return s;
}

TEST(MarketState, StockRecords) {
    FactsheetSuite fs;
    fs.stocks.clear();
    fs.stocks[1000] = Stock('A', "IBM", "INTL BUSINESS MACHINES", "19620102");
    fs.stocks[1001] = Stock('D', "ENRNQ", "ENRON CORP", "19850801");
    fs.stocks[1002] = Stock('F', "FREE", "FREE", "19850801");
    fs.stocks[1003] = Stock('A', "", "NO SYMBOL", "19850801");
    fs.stocks[1004] = Stock('A', "ZERO", "ZERO START", "00000000");
    fs.stocks[1005] = Stock('A', "BLANK", "BLANK START", "");
    fs.stocks[1006] = Stock('A', "OPT", "OPTIONS ONLY", "", "19900101");
    fs.stocks[1007] = Stock('A', "NUL", "NUL SYMBOL", "19850801");
    fs.WriteStocks();
    {
        // A symbol field holding only NULs counts as blank.
        std::string bytes = fs.suite.ReadFile("archives/sdbfact2.adm");
        // Record n starts (n - 999) records into the file, so 1007 is at 8 * kStockRecordSize, and
        // its symbol is the 20 bytes from offset 66. The replacement has the same length, so the
        // records behind it stay in place. This has to come after WriteStocks, which creates the
        // file, and before Load.
        bytes.replace(static_cast<size_t>((1007 - 999) * kStockRecordSize + 66), 20, std::string(20, '\0'));
        fs.suite.WriteFile("archives/sdbfact2.adm", bytes);
    }
    CDbFact db;
    ASSERT_TRUE(db.Load());
    // Status D makes 1001 inactive despite its valid start date, while status F makes 1002 empty
    // despite its symbol. 1006 has an option start date alone: the stock is inactive, its options
    // are not, so it is not fully inactive, yet IsEmpty with true still leaves it out. 999 and
    // 5000, for which no record is set above, answer as empty and inactive.
    struct Case {
        int number;
        bool empty, emptyOrInactive, inactive, optionsInactive, fullyInactive;
    } cases[] = {
        {1000, false, false, false, true, false}, {1001, false, true, true, true, true},
        {1002, true, true, true, true, true},     {1003, true, true, true, true, true},
        {1004, false, true, true, true, true},    {1005, false, true, true, true, true},
        {1006, false, true, true, false, false},  {1007, true, true, true, true, true},
        {999, true, true, true, true, true},      {5000, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(db.IsEmpty({c.number, 1, 0}), c.empty);
        // Passing false must give the same answer as leaving the argument out.
        EXPECT_EQ(db.IsEmpty({c.number, 1, 0}, false), c.empty);
        EXPECT_EQ(db.IsEmpty({c.number, 1, 0}, true), c.emptyOrInactive);
        EXPECT_EQ(db.IsInactive({c.number, 1, 0}), c.inactive);
        EXPECT_EQ(db.IsInactive({c.number, 1, 1}), c.optionsInactive);
        EXPECT_EQ(db.IsFullyInactive({c.number, 1, 0}), c.fullyInactive);
    }
}

// An active record's start date makes it inactive when the date's eight bytes read as a number
// of 0 or less: stored dates, zeros, blanks, signs, NULs and other bytes, and many random texts
// of those, against the reading of the text as a number.
TEST(MarketState, StartDateReadAsANumber) {
    // atol skips leading blanks, takes a sign and stops at the first other byte: "1e5" reads as 1,
    // "0x10" as 0 and "-1" as -1. The text with a NUL inside is split into two literals so that
    // the zeros behind \0 do not join its octal escape, and its length is given because a plain C
    // string would end at the NUL.
    std::vector<std::string> dates = {"20261216",
                                      "00000000",
                                      "00000001",
                                      "10000000",
                                      "        ",
                                      "2026    ",
                                      "    2026",
                                      "-0000001",
                                      "+0000001",
                                      "-1      ",
                                      " +5     ",
                                      "0000000 ",
                                      "\t1234567",
                                      "1e5     ",
                                      "0x10    ",
                                      "abcdefgh",
                                      std::string(8, '\0'),
                                      std::string("2\0"
                                                  "000000",
                                                  8),
                                      "99999999",
                                      "0000000-"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(1216);
    // Zero stands here four times among 20 characters, which makes texts that read as 0 more
    // frequent. The NUL that ends the array is left out of the draw by the - 1 below.
    const char bytes[] = "0000123456789 -+\t\n\x01x";
    for (int k = 0; k < 20000; ++k) {
        std::string date;
        for (int i = 0; i < 8; ++i)
            date += bytes[random() % (sizeof bytes - 1)];
        dates.push_back(date);
    }
    for (const std::string& date : dates) {
        char record[kStockRecordSize];
        MakeFreeStockRecord(record);
        // Status A leaves the decision to the date, since another status can make a record
        // inactive by itself.
        stock_record::SetStatus(record, 'A');
        std::memcpy(stock_record::At(record, StockField::StartDate), date.data(), 8);
        // The field holds eight bytes without a terminator, but atol needs one, hence the ninth
        // byte.
        const char text[9] = {date[0], date[1], date[2], date[3], date[4], date[5], date[6], date[7], '\0'};
        ASSERT_EQ(IsStockRecordInactive(record), std::atol(text) <= 0) << "\"" << date << "\"";
    }
}

TEST(MarketState, CommodityLines) {
    FactsheetSuite fs;
    auto line = [](int n, const char* symbol, const char* name, const char* start, const char* flag73,
                   const char* optionStart = "") {
        return MakeCommodityLine({{1, std::to_string(n)},
                                  {2, symbol},
                                  {3, "X"},
                                  {4, name},
                                  {5, "2"},
                                  {18, start},
                                  {24, optionStart},
                                  {73, flag73}});
    };
    fs.commodityLines = {
        line(1, "A", "Alive", "19900101", ""),
        line(2, "B", "Flagged", "19900101", "1"),
        line(3, "C", "Flag zero", "19900101", "0"),
        line(4, "D", "No start", "", "0"),
        line(5, "E", "Options", "19900101", "1", "19950101"),
        line(6, "E'", "Apostrophe", "", ""),
        line(7, "F", "Gold (Inactive)", "19900101", ""),
        line(8, "G", "Wheat (inact)", "19900101", ""),
    };
    fs.WriteCommodities();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    // Confirms that field 73 is the flag the cases below rely on.
    ASSERT_EQ(db.GetFact({2, 0, 0}, fact::DeliverablesInactive), "1");
    // A flag of 0 counts as not set (3), and a missing start date makes a market inactive without
    // the flag (4). Unlike for stocks, IsEmpty with true does not follow IsInactive: 2, 4 and 5
    // are inactive but kept, while 7 and 8 are active but left out for the mark in their names.
    struct Case {
        int number;
        bool inactive, fullyInactive, emptyWhenExcluding;
    } cases[] = {
        {1, false, false, false}, {2, true, true, false}, {3, false, false, false}, {4, true, true, false},
        {5, true, false, false},  {6, true, true, true},  {7, false, false, true},  {8, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_FALSE(db.IsEmpty({c.number, 0, 0}));
        EXPECT_FALSE(db.IsEmpty({c.number, 0, 0}, false));
        EXPECT_EQ(db.IsEmpty({c.number, 0, 0}, true), c.emptyWhenExcluding);
        EXPECT_EQ(db.IsInactive({c.number, 0, 0}), c.inactive);
        EXPECT_EQ(db.IsFullyInactive({c.number, 0, 0}), c.fullyInactive);
    }
    EXPECT_TRUE(db.IsEmpty({0, 0, 0}));
    EXPECT_TRUE(db.IsEmpty({9, 0, 0}));
    EXPECT_TRUE(db.IsInactive({9, 0, 0}));
    // A stock flag of 2 or an option flag of 3 is an error, even for a number that has a line.
    EXPECT_THROW(db.IsEmpty({5, 2, 0}), EErrort);
    EXPECT_THROW(db.IsEmpty({5, 2, 0}, true), EErrort);
    EXPECT_THROW(db.IsInactive({1, 0, 3}), EErrort);
}

TEST(MarketState, OptionSeriesWithAStartDateIsNotFullyInactive) {
    FactsheetSuite fs;
    // Futures inactive (flag 73), options starting 19950101 with flag 74 empty.
    fs.commodityLines = {MakeCommodityLine(
        {{1, "5"}, {2, "E"}, {4, "Options"}, {18, "19900101"}, {24, "19950101"}, {73, "1"}})};
    fs.WriteCommodities();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    // Both facts are checked first, so that a wrong field number fails here and not as a wrong
    // state below.
    ASSERT_EQ(db.GetFact({5, 0, 0}, fact::OptionStartDate), "19950101");
    ASSERT_EQ(db.GetFact({5, 0, 0}, fact::DeliverablesInactive), "1");
    EXPECT_TRUE(db.IsInactive({5, 0, 0}));
    EXPECT_FALSE(db.IsInactive({5, 0, 1}));
    EXPECT_FALSE(db.IsFullyInactive({5, 0, 0}));
}

} // namespace
