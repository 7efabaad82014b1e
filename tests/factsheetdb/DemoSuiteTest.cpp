// The demo suite loads as the program loads a suite at start-up, without a single message box.
#include <gtest/gtest.h>

#include "FactsheetFixture.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/DemoSuite.h"
#include "factsheetdb/ExchangeList.h"

namespace {

TEST(DemoSuite, LoadsWithoutAnyMessageBox) {
    TempSuite suite;
    std::string error;
    ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
    suite.StartSettings();
    FactsheetUiRecorder ui;

    CDbFact db;
    EXPECT_TRUE(db.Load());
    TCurrencyConverter currencies;
    currencies.ReadOrWrite(true);
    ExchangeListType exchanges;
    exchanges.ReadOrWrite(true);
    for (const auto& box : ui.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;

    EXPECT_GE(exchanges.GetCount(), 5);
    EXPECT_GE(exchanges.FindByName("cme"), 0);
    EXPECT_EQ(currencies.FindCurrency("USD") >= 0, true);
    EXPECT_TRUE(currencies.IsLookupMarket({2260, 0, 0}));
    EXPECT_GE(db.NumberOfStocks(), 5000);

    // The two sample markets exist, and every market's facts read without an error.
    EXPECT_FALSE(db.IsEmpty(SampleFuturesMarketId));
    EXPECT_FALSE(db.IsEmpty(SampleStockMarketId));
    EXPECT_DOUBLE_EQ(db.GetWholePointValue(SampleFuturesMarketId), 50.0);
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({2, 0, 0}), 1000.0); // T-bond: $31.25 a 32nd
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({33, 0, 0}), 50.0);  // corn: $6.25 an eighth of a cent
    EXPECT_EQ(db.GetFact(SampleStockMarketId, 2), "MSFT");
    int futures = 0, stocks = 0;
    for (int n = 1; n < db.CommodityLineCount(); ++n) {
        MarketIdType id(n, 0, 0);
        if (db.IsEmpty(id)) continue;
        ++futures;
        TickRoundingInfo tick;
        db.GetTickInfo(&tick, id, true);
        EXPECT_GT(db.GetWholePointValue(id), 0.0) << n;
        EXPECT_EQ(db.GetFact(id, 9).GetLength(), 12) << n;
    }
    for (int n = 1000; n <= 999 + db.NumberOfStocks(); ++n) {
        MarketIdType id(n, 1, 0);
        if (db.IsEmpty(id)) continue;
        ++stocks;
        EXPECT_FALSE(db.GetFact(id, 17).IsEmpty()) << n;
    }
    EXPECT_GE(futures, 30);
    EXPECT_GE(stocks, 80);
    EXPECT_TRUE(db.IsInactive({5300, 1, 0}));
    EXPECT_TRUE(db.IsMarketIn({5200, 1, 0}, static_cast<CDbFact::TMarketType>(32)));
    EXPECT_TRUE(db.IsMarketIn({5250, 1, 0}, static_cast<CDbFact::TMarketType>(6)));
    for (const auto& box : ui.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;
}

} // namespace
