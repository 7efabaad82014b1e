// The hand-over file's reader with the point-value look-up its caller passes in: asked for a market
// off the stock side only, its value the default point value and the base of the default slippage;
// and the demo suite's hand-over file read back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "KOVA/model/HandOver.h"
#include "TempSuite.h"
#include "demo/HandoverFile.h"

namespace {

struct LookUpCase {
    const char* name;
    std::string file;
    bool asked; // whether the look-up is asked (for the market of the file)
    double wholePointValue, commission, slippage;
    friend void PrintTo(const LookUpCase& c, std::ostream* os) { *os << c.name; }
};

class HandOverLookUp : public testing::TestWithParam<LookUpCase> {
protected:
    void SetUp() override { suite.StartSettings(); }
    TempSuite suite;
};

TEST_P(HandOverLookUp, TheCallersPointValueIsTheDefault) {
    const LookUpCase& c = GetParam();
    suite.WriteFile(HandOverFileName, c.file);
    std::vector<MarketIdType> asked;
    const WholePointValueLookUp lookUp = [&](const MarketIdType& market) {
        asked.push_back(market);
        return 12.5;
    };
    HandOverValues read;
    ASSERT_TRUE(ReadHandOverFile(lookUp, read));
    if (c.asked) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], read.market);
    } else {
        EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(read.wholePointValue, c.wholePointValue);
    EXPECT_EQ(read.commission, c.commission);
    EXPECT_EQ(read.slippage, c.slippage);
    ASSERT_EQ(read.trades.GetCount(), 2);
    EXPECT_EQ(read.trades[0], 1.5);
    EXPECT_EQ(read.trades[1], -2.25);
    EXPECT_FALSE(suite.FileExists(HandOverFileName)) << "a file read is deleted";
}

const std::string kFutures102 =
    "102 Version Number\n\"SP\" CommoditySymbol\n17 qrxnum\n0 IsStock\n0 IsOption\n";
const std::string kStock102 =
    "102 Version Number\n\"IBM\" CommoditySymbol\n5110 qrxnum\n1 IsStock\n0 IsOption\n";
const std::string kTrades = "2 Num Trades\n1.5 PL\n-2.25 PL\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverLookUp,
    testing::Values(
        // A futures market takes the look-up's point value, its slippage a fifth of it.
        LookUpCase{"FuturesWithoutCosts", kFutures102 + kTrades, true, 12.5, 35.0, 2.5},
        // A stock is 100 dollars a point without asking.
        LookUpCase{"StockWithoutCosts", kStock102 + kTrades, false, 100.0, 14.0, 10.0},
        // The file's own point value wins; the default slippage stays based on the look-up's.
        LookUpCase{"FuturesWithItsOwnPointValue",
                   "103 Version Number\n\"SP\" CommoditySymbol\n17 qrxnum\n0 IsStock\n0 IsOption\n"
                   "-1 Commission\n-1 Slippage\n50 WholePointValue\n" +
                       kTrades,
                   true, 50.0, 35.0, 2.5}),
    [](const testing::TestParamInfo<LookUpCase>& info) { return std::string(info.param.name); });

TEST(HandOverDemo, TheDemoFileReadsAsItsTradesAndCosts) {
    TempSuite suite;
    suite.StartSettings();
    std::string error;
    ASSERT_TRUE(WriteDemoHandoverFile(suite.SuiteDir(), &error)) << error;
    HandOverValues read;
    ASSERT_TRUE(ReadHandOverFile([](const MarketIdType&) { return 50.0; }, read));
    EXPECT_EQ(read.symbol, CString("ES"));
    EXPECT_EQ(read.market, MarketIdType(17, 0, 0));
    EXPECT_EQ(read.commission, 25.0) << "the demo's own commission";
    EXPECT_EQ(read.wholePointValue, 50.0) << "not given: the look-up's";
    EXPECT_EQ(read.slippage, 10.0) << "not given: a fifth of the point value";
    ASSERT_EQ(read.trades.GetCount(), 60);
    EXPECT_EQ(read.trades[0], -3.25);
    EXPECT_EQ(read.trades[59], -3.50);
}

} // namespace
