// Market types: the group of each type and the membership rules the browser filters with.
#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "DemoSuiteFolder.h"
#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"

namespace {

using T = CDbFact::TMarketType;

// Checks the group and name of market types, and which types a market belongs to. Future writes
// commodity lines that differ in number, exchange, name, type, category and pit, and the
// membership test adds stock records before loading both. Types are given as plain numbers cast to
// T. The last test loads the demo suite instead and holds MarketTypesOf against IsMarketIn, so the
// two ways of asking must be changed together.
std::string Future(int n, const std::string& exchange, const std::string& name, const std::string& type = "",
                   const std::string& category = "", const std::string& pit = "",
                   const std::string& optionStart = "") {
    return MakeCommodityLine({{1, std::to_string(n)},
                              {2, "X" + std::to_string(n)},
                              {3, exchange},
                              {4, name},
                              {18, "19900101"},
                              {24, optionStart},
                              {31, type},
                              {77, pit},
                              {81, category}});
}

TEST(MarketTypes, Groups) {
    EXPECT_EQ(CDbFact::GetMarketTypeGroup(T(0)), 0);
    EXPECT_EQ(CDbFact::GetMarketTypeGroup(T(1)), 1);
    EXPECT_EQ(CDbFact::GetMarketTypeGroup(T(2)), 2);
    EXPECT_EQ(CDbFact::GetMarketTypeGroup(T(19)), 2);
    EXPECT_EQ(CDbFact::GetMarketTypeGroup(T(36)), 1);
    EXPECT_STREQ(CDbFact::MarketTypeName(T(0)), "All Stocks && Mutual Funds");
    // Two types can share a name, so a name does not identify a type.
    EXPECT_STREQ(CDbFact::MarketTypeName(T(12)), CDbFact::MarketTypeName(T(13)));
    // 36 is accepted above and 37 is not, so the valid types run from 0 to 36.
    EXPECT_THROW(CDbFact::GetMarketTypeGroup(T(37)), EErrort);
    EXPECT_THROW(CDbFact::GetMarketTypeGroup(T(-1)), EErrort);
}

TEST(MarketTypes, Membership) {
    FactsheetSuite fs;
    fs.commodityLines = {
        Future(4500, "CME", "Anything"),
        Future(2100, "CASH", "Spot thing"),
        Future(2339, "USGOV", "Treasury yield"),
        Future(2450, "COT", "Corn positions"),
        Future(9950, "CME", "Plain"),
        Future(60, "CME", "CORN (ETH)"),
        Future(61, "CME", "(ETH) CORN"),
        Future(62, "CME", "E-MINI S&P COMBINED"),
        Future(63, "CME", "Euro FX", "FUT", "FOREX"),
        Future(64, "CASH", "EUR/USD", "FX", "Forex"),
        Future(65, "CME", "Bitcoin", "FUT", "Crypto-Futures"),
        Future(66, "CME", "10-Year Note", "IR", "", "", "19900101"),
        Future(67, "LME", "Copper"),
        Future(68, "EUREX", "DAX", "FSIF"),
        Future(69, "CME", "GOLD ELECTRONIC", "", "", "13"),
    };
    fs.WriteCommodities();
    StockRecordSpec s;
    s.symbol = "SPY";
    s.name = "SPDR S&P 500 ETF";
    s.exchange = "ARCA";
    s.category = "XETF";
    s.startDate = "19930129";
    fs.stocks[1001] = s;
    // The same spec is reused, so what is not set again carries over. 1002 still has ETF in its
    // name, but with its category cleared it is expected outside type 5.
    s.symbol = "VFIAX";
    s.exchange = "MUTUAL";
    s.category = "";
    fs.stocks[1002] = s;
    s.symbol = "SPX";
    s.exchange = "INDEX";
    // 4500 is now both a stock and a commodity line, which shows that the stock flag, not the
    // number alone, picks the market.
    fs.stocks[4500] = s;
    fs.stocks[5800] = s;
    fs.WriteStocks();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    // The lists are samples: a type in neither list is not checked. Position matters for 60 and
    // 61, where (ETH) behind the name gives type 28 and in front of it does not. A currency on CME
    // (63) is in 16, while one on CASH (64) is in 17, and also in 1 where the other cash market,
    // 2100, is in 2.
    struct Case {
        MarketIdType id;
        std::vector<int> in, notIn;
    } cases[] = {
        {{4500, 0, 0}, {}, {0, 1, 2, 8, 19, 24, 28, 30}},
        {{4500, 1, 0}, {0, 4, 11, 13}, {1, 5, 12}},
        {{2100, 0, 0}, {2, 24}, {1, 8}},
        {{2339, 0, 0}, {1}, {2}},
        {{2450, 0, 0}, {2, 19}, {1}},
        {{9950, 0, 0}, {19, 1, 8}, {2}},
        {{60, 0, 0}, {28, 1}, {}},
        {{61, 0, 0}, {1}, {28}},
        {{62, 0, 0}, {28, 1}, {}},
        {{63, 0, 0}, {16, 1}, {17, 34}},
        {{64, 0, 0}, {17, 24, 1}, {16, 2}},
        {{65, 0, 0}, {34}, {16}},
        {{66, 0, 0}, {18, 22}, {9}},
        {{67, 0, 0}, {15, 1}, {2}},
        {{68, 0, 0}, {10, 8}, {9}},
        {{69, 0, 0}, {1, 28}, {}},
        {{1001, 1, 0}, {0, 4, 5, 32}, {6, 3, 33, 1}},
        {{1002, 1, 0}, {0, 6}, {4, 5, 32}},
        {{5800, 1, 0}, {14, 11}, {5}},
        {{5800, 0, 0}, {}, {14}},
    };
    for (const Case& c : cases) {
        for (int t : c.in)
            EXPECT_TRUE(db.IsMarketIn(c.id, T(t))) << c.id.number << "/" << c.id.IsStock << " in " << t;
        for (int t : c.notIn)
            EXPECT_FALSE(db.IsMarketIn(c.id, T(t))) << c.id.number << "/" << c.id.IsStock << " not in " << t;
    }
    EXPECT_THROW(db.IsMarketIn({60, 0, 0}, T(40)), EErrort);
}

// The types of a market asked all at once give IsMarketIn's answer for each type asked, and nothing
// for a type not asked: every market of the demo suite, with all, none, and two halves of the types
// (one half asks the fundamental series type without the futures type that consults it).
TEST(MarketTypes, TypesOfAMarketAtOnceAnswerAsEachTypeAlone) {
    DemoSuiteFolder demo;
    ASSERT_TRUE(demo.written) << demo.error;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    using Types = std::bitset<CDbFact::MarketTypeCount>;
    // Each type falls in exactly one half, so the two together cover them all.
    Types even, odd;
    for (size_t t = 0; t < even.size(); ++t)
        (t % 2 == 0 ? even : odd).set(t);
    const Types asked[] = {Types().set(), Types(), even, odd};
    int markets = 0, memberships = 0;
    auto check = [&](const MarketIdType& id) {
        ++markets;
        Types alone;
        for (size_t t = 0; t < alone.size(); ++t)
            alone[t] = db.IsMarketIn(id, T(t));
        memberships += static_cast<int>(alone.count());
        // The expected answer is the single answers cut down to the types asked: a market in 0, 4
        // and 5 gives 0 and 4 for the even half.
        for (const Types& wanted : asked)
            EXPECT_EQ(db.MarketTypesOf(id, wanted), alone & wanted)
                << id.number << "/" << id.IsStock << " asked " << wanted.to_string();
    };
    // The count is one past the last number asked, and 0 is skipped because it is not a market.
    for (int n = 1; n < db.CommodityLineCount(); ++n)
        if (!db.IsEmpty({n, 0, 0})) check({n, 0, 0});
    // Stock numbers start at 1000, so with 3 stocks the last is 999 + 3 = 1002.
    for (int n = 1000; n <= 999 + db.NumberOfStocks(); ++n)
        if (!db.IsEmpty({n, 1, 0})) check({n, 1, 0});
    // Without these floors the test would also pass on a suite with no markets, or with markets
    // that belong to no type.
    EXPECT_GE(markets, 100);
    EXPECT_GE(memberships, 400);
}

} // namespace
