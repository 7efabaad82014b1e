// The adjusted stream over written price files and tables: weekday and month filters, the user's
// corrections merged into the days, a stock read alone and a whole block, Open's refusals, and the
// first-and-last-day scan the browser's price columns use.
#include <gtest/gtest.h>

#include <memory>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "Raised.h"
#include "Util/PortfolioDescription.h"
#include "cdbio/adjdtstr.h"
#include "factsheetdb/DbFact.h"

using namespace pricefixture;

namespace {

using FloatDay = AdjustedDataStream::FloatDay;

// "date:key,key,..." of every day the stream delivers.
std::vector<std::string> ReadAll(AdjustedDataStream& s) {
    std::vector<std::string> out;
    while (s.ReadNextDay()) {
        std::string d = std::to_string(s.Day().date) + ":";
        for (int i = 0; i < s.Day().count; ++i)
            d += (i ? "," : "") + std::to_string(s.Day().records[i].firstKey);
        out.push_back(d);
    }
    return out;
}

SingleContractDataDayCore C(int32_t key, int32_t close) {
    return Contract(key, 0, close, close, close, close, 10, 100);
}

class AdjustedStream : public testing::Test {
protected:
    void SetUp() override {
        fs_.commodityLines.push_back(
            MakeCommodityLine({{1, "2450"}, {2, "XX"}, {3, "CME"}, {4, "Weekend"}, {5, "2"}}));
        StockRecordSpec s = fs_.stocks[1000];
        s.symbol = "SEVEN";
        s.cvf = "4";
        fs_.stocks[1007] = s;
        fs_.WriteAll();
        ASSERT_TRUE(fact_.Load());
        choices_.IncludeSaturdays = 0;
        choices_.IncludeSundays = 1;
    }
    bool Open(AdjustedDataStream& s, const MarketIdType& id, const int16_t* months = nullptr, int undated = 1,
              int first = -1, int last = -1, int wholeBlock = 0, int ignoreLists = 1) {
        return s.Open(id, fs_.suite.SuiteDir().c_str(), undated, months, first, last, 0, wholeBlock,
                      &choices_, 1, ignoreLists, ignoreLists, ignoreLists, ignoreLists);
    }

    FactsheetSuite fs_;
    CDbFact fact_;
    Pools pools_;
    PortfolioDescription choices_;
};

TEST_F(AdjustedStream, WeekdayAndMonthFilters) {
    // 20040102 Friday, 03 Saturday, 04 Sunday, 05 Monday; 20040106 holds only a June contract.
    const auto day = [](int32_t date) {
        return Day(date, {C(54, 900), C(200403, 1000), C(200406, 1100), C(200412, 1200)});
    };
    WritePriceFile(fs_.suite, {17, 0, 0},
                   {day(20040102), day(20040103), day(20040104), day(20040105), Day(20040106, {C(200406, 1)}),
                    day(20040107)});
    WritePriceFile(fs_.suite, {2450, 0, 0}, {day(20040102), day(20040103)});
    const int16_t marchAndDecember[12] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    struct Case {
        const char* what;
        MarketIdType id;
        const int16_t* months;
        int undated, last;
        std::vector<std::string> days;
    };
    const Case cases[] = {
        {"every month and undated",
         {17, 0, 0},
         nullptr,
         1,
         -1,
         {"20040102:54,200403,200406,200412", "20040104:54,200403,200406,200412",
          "20040105:54,200403,200406,200412", "20040106:200406", "20040107:54,200403,200406,200412"}},
        {"March and December, no undated",
         {17, 0, 0},
         marchAndDecember,
         0,
         -1,
         {"20040102:200403,200412", "20040104:200403,200412", "20040105:200403,200412",
          "20040107:200403,200412"}},
        {"last date before the first day", {17, 0, 0}, nullptr, 1, 20031231, {}},
        {"last date",
         {17, 0, 0},
         nullptr,
         1,
         20040104,
         {"20040102:54,200403,200406,200412", "20040104:54,200403,200406,200412"}},
        {"2450 keeps its Saturdays",
         {2450, 0, 0},
         nullptr,
         1,
         -1,
         {"20040102:54,200403,200406,200412", "20040103:54,200403,200406,200412"}},
    };
    for (const Case& c : cases) {
        AdjustedDataStream s;
        ASSERT_TRUE(Open(s, c.id, c.months, c.undated, -1, c.last)) << c.what;
        EXPECT_EQ(ReadAll(s), c.days) << c.what;
        EXPECT_FALSE(s.ReadNextDay()) << c.what << ": and every later call";
    }
    // Prices converted (cvf 2), further prices set to the close, totals summed.
    AdjustedDataStream s;
    ASSERT_TRUE(Open(s, {17, 0, 0}));
    ASSERT_TRUE(s.ReadNextDay());
    EXPECT_EQ(s.Day().records[1].close, 10.0);
    EXPECT_EQ(s.Day().records[1].further1, 10.0);
    EXPECT_EQ(s.Day().records[1].totalVolume, 40);
    EXPECT_EQ(s.OnlyUndated, 0);
    EXPECT_EQ(TDBFile::Recycler->PooledCount(), 0);
    s.Stop();
    EXPECT_FALSE(s.ReadNextDay()) << "after Stop";
}

TEST_F(AdjustedStream, UserCorrectionsMergeIntoTheDays) {
    WritePriceFile(fs_.suite, {17, 0, 0},
                   {Day(20040105, {C(200403, 1000), C(200406, 1100)}), Day(20040107, {C(200403, 1010)})});
    fs_.suite.WriteFile("archives/error.adm",
                        "Version 103\r\n"
                        "17,0,0,20040105,200409,0,1,1,1,1,0,0,0,0,1,0\r\n" // delete, absent
                        "17,0,0,20040105,200406,0,5,5,5,5,0,0,0,0,1,0\r\n" // delete
                        "17,0,0,20040106,200403,0,2000,2000,2000,2000,0,0,3,4,0,0\r\n");
    fs_.suite.WriteFile("archives/edit.adm", "Version 103\r\n"
                                             "17,0,0,20040107,200412,0,7,7,7,7,0,0,0,0,1,0\r\n" // add, drop
                                             "17,0,0,20040107,200403,0,1500,1500,1500,1500,0,0,0,0,0,0\r\n");
    AdjustedDataStream s;
    ASSERT_TRUE(Open(s, {17, 0, 0}, nullptr, 1, -1, -1, 0, 0));
    std::vector<std::string> days;
    std::vector<double> closes;
    while (s.ReadNextDay()) {
        std::string d = std::to_string(s.Day().date) + ":";
        for (int i = 0; i < s.Day().count; ++i) {
            d += (i ? "," : "") + std::to_string(s.Day().records[i].firstKey);
            closes.push_back(s.Day().records[i].close);
        }
        days.push_back(d);
    }
    EXPECT_EQ(days, (std::vector<std::string>{"20040105:200403", "20040106:200403", "20040107:200403"}));
    EXPECT_EQ(closes, (std::vector<double>{10.0, 20.0, 15.0}));
}

TEST_F(AdjustedStream, AStockAloneAndItsWholeBlock) {
    const MarketIdType block(1000, 1, 0);
    WritePriceFile(
        fs_.suite, block,
        {Day(20040105, {C(0, 1000), C(3, 3000), C(7, 7000), C(12, 12000)}), Day(20040106, {C(3, 3100)})});
    {
        AdjustedDataStream s;
        ASSERT_TRUE(Open(s, {1007, 1, 0}));
        ASSERT_TRUE(s.ReadNextDay());
        ASSERT_EQ(s.Day().count, 1);
        EXPECT_EQ(s.Day().records[0].firstKey, 54);
        EXPECT_EQ(s.Day().records[0].close, 0.7) << "member 7's values in its own format (cvf 4)";
        EXPECT_EQ(s.Day().records[0].totalVolume, 10);
        EXPECT_FALSE(s.ReadNextDay()) << "a day without member 7 is skipped";
    }
    {
        // Whole block: the members with a factsheet entry, each in its own format.
        AdjustedDataStream s;
        ASSERT_TRUE(Open(s, {1007, 1, 0}, nullptr, 1, -1, -1, 1));
        EXPECT_EQ(ReadAll(s), (std::vector<std::string>{"20040105:0,7"}));
    }
}

TEST_F(AdjustedStream, OpenRefuses) {
    WritePriceFile(fs_.suite, {17, 0, 0}, {Day(20040105, {C(200403, 1000)})});
    AdjustedDataStream s;
    EXPECT_FALSE(Open(s, {18, 0, 0})) << "no factsheet entry";
    EXPECT_FALSE(Open(s, {33, 0, 0})) << "no price data";
    EXPECT_FALSE(Open(s, {1107, 1, 0}, nullptr, 1, -1, -1, 1)) << "no member of the block in the factsheet";
    EXPECT_EQ(RaisedText([&] {
                  s.Open({17, 0, 0}, "", 1, nullptr, -1, -1, 0, 0, nullptr, 1, 1, 1, 1, 1);
              }),
              "Reading adjusted data without a portfolio description");
    EXPECT_TRUE(Open(s, {17, 0, 0}));
}

// ---- the first-and-last-day scan ------------------------------------------------------------------

TEST_F(AdjustedStream, FirstAndLastDay) {
    const MarketIdType id(17, 0, 0);
    WritePriceFile(fs_.suite, id,
                   {Day(20031231, {C(200403, 990)}), Day(20040102, {C(200403, 1000), C(200406, 1100)}),
                    Day(20040103, {C(200403, 1013), C(200406, 1113)})}); // ends on a Saturday
    int first = 0, last = 0;
    FloatDay lastDay, previousDay;
    AdjustedDataStream::GetFirstAndLastDay(id, &first, &last, &lastDay, &previousDay, &choices_, 0, 1);
    EXPECT_EQ(first, 20031231);
    EXPECT_EQ(last, 20040103) << "the Saturday stays";
    ASSERT_EQ(lastDay.date, 20040103);
    ASSERT_EQ(lastDay.count, 2);
    EXPECT_EQ(lastDay.records[0].close, 10.13);
    EXPECT_EQ(previousDay.date, 20040102);
    EXPECT_EQ(previousDay.records[1].close, 11.0);

    // Tick rounding runs on both days: market 17 ticks at 0.05.
    choices_.ForceToTick = 1;
    AdjustedDataStream::GetFirstAndLastDay(id, &first, &last, &lastDay, &previousDay, &choices_, 0, 1);
    EXPECT_DOUBLE_EQ(lastDay.records[0].close, 10.15);

    // No factsheet entry: nothing found.
    AdjustedDataStream::GetFirstAndLastDay({18, 0, 0}, &first, &last, &lastDay, &previousDay, &choices_, 0,
                                           1);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(lastDay.date, -1);
    EXPECT_EQ(lastDay.count, 0);
    EXPECT_EQ(previousDay.date, -1);
    EXPECT_EQ(previousDay.count, 0);
    EXPECT_EQ(TDBFile::Recycler->PooledCount(), 1) << "the combined stream went back to its pool";

    // A stream that has been read cannot be scanned.
    AdjustedDataStream s;
    ASSERT_TRUE(Open(s, id));
    ASSERT_TRUE(s.ReadNextDay());
    EXPECT_EQ(RaisedText([&] { s.ScanFirstAndLastDay(&first, &last, &lastDay, &previousDay); }),
              "trying to scan already opened database");
}

TEST_F(AdjustedStream, FirstAndLastDayAcrossThePartition) {
    const MarketIdType id(17, 0, 0);
    std::vector<StoredDay> days;
    for (int32_t date : Weekdays(20241125, 20241204))
        days.push_back(Day(date, {C(202412, 1000)}));
    WritePriceFile(fs_.suite, id, days);
    WriteTables(fs_.suite, 0, 17,
                {FuturesRow(17, 202412, 20241230, 5000, 5000, 5000, 5000, 1, 1),
                 FuturesRow(17, 202412, 20241231, 5100, 5100, 5100, 5100, 1, 1)});
    int first = 0, last = 0;
    FloatDay lastDay, previousDay;
    AdjustedDataStream::GetFirstAndLastDay(id, &first, &last, &lastDay, &previousDay, &choices_, 0, 1);
    EXPECT_EQ(last, 20241204) << "not partitioned: the file alone";
    {
        Partitioned partition(fs_.suite, 20241202);
        AdjustedDataStream::GetFirstAndLastDay(id, &first, &last, &lastDay, &previousDay, &choices_, 0, 1);
    }
    EXPECT_EQ(first, 20241125);
    EXPECT_EQ(last, 20241231);
    EXPECT_EQ(lastDay.records[0].close, 51.0);
    EXPECT_EQ(previousDay.date, 20241230);
    EXPECT_EQ(previousDay.records[0].close, 50.0);
}

TEST_F(AdjustedStream, BlockDayOfAStockKeepsEveryMembersFormat) {
    WritePriceFile(fs_.suite, {1000, 1, 0},
                   {Day(20040105, {C(0, 1000), C(7, 7000)}), Day(20040106, {C(0, 1250), C(7, 7500)})});
    int first = 0, last = 0;
    FloatDay lastDay, previousDay;
    AdjustedDataStream::GetFirstAndLastDay({1007, 1, 0}, &first, &last, &lastDay, &previousDay, &choices_, 0,
                                           1);
    EXPECT_EQ(last, 20040106);
    ASSERT_EQ(lastDay.count, 2);
    EXPECT_EQ(lastDay.records[0].close, 12.5) << "member 0 in cvf 2";
    EXPECT_EQ(lastDay.records[1].close, 0.75) << "member 7 in cvf 4";
    ASSERT_EQ(previousDay.count, 2);
    EXPECT_EQ(previousDay.records[0].close, 10.0);
    EXPECT_EQ(previousDay.records[1].close, 0.7);
}

} // namespace
