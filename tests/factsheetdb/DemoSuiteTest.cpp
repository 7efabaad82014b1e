// The demo suite loads as the program loads a suite at start-up, without a single message box.
#include <gtest/gtest.h>

#include <cstdio>

#include "DemoSuiteFolder.h"
#include "FactsheetFixture.h"
#include "demo/DemoSuite.h"
#include "etfsector/KnownEtfSectorTable.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"
#include "factsheetdb/FactField.h"

namespace {

// The tests write the demo suite into a temporary folder, start the settings on it, load it
// through CDbFact and compare the facts with values fixed for particular market numbers. The first
// test takes its folder from DemoSuiteFolder, the later ones from the DemoFactsheet fixture, and
// in both the files must be written before the settings start and before Load. Futures are
// numbered from 1 with 0 as the second part of the id, stocks from 1000 with 1 there, and empty
// numbers in between are skipped. Message boxes are recorded instead of shown, and several tests
// turn each recorded box into a failure.
TEST(DemoSuite, LoadsWithoutAnyMessageBox) {
    DemoSuiteFolder demo;
    // DemoSuiteFolder starts the settings only after a successful write, so nothing below can run
    // without one.
    ASSERT_TRUE(demo.written) << demo.error;

    CDbFact db;
    EXPECT_TRUE(db.Load());
    TCurrencyConverter currencies;
    currencies.ReadOrWrite(true);
    ExchangeListType exchanges;
    exchanges.ReadOrWrite(true);
    for (const auto& box : demo.ui.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;

    EXPECT_GE(exchanges.GetCount(), 5);
    // The list is asked in lower case on purpose: look-up by name ignores case, and a result of 0
    // or more is a place in the list.
    EXPECT_GE(exchanges.FindByName("cme"), 0);
    EXPECT_EQ(currencies.FindCurrency("USD") >= 0, true);
    EXPECT_TRUE(currencies.IsLookupMarket({2260, 0, 0}));
    // This counts record places, not stocks in use: the loop further down skips the empty ones and
    // is content with 80 stocks.
    EXPECT_GE(db.NumberOfStocks(), 5000);

    // The two sample markets exist, and every market's facts read without an error.
    EXPECT_FALSE(db.IsEmpty(SampleFuturesMarketId));
    EXPECT_FALSE(db.IsEmpty(SampleStockMarketId));
    EXPECT_DOUBLE_EQ(db.GetWholePointValue(SampleFuturesMarketId), 50.0);
    // A whole point is 32 thirty-seconds, so 31.25 x 32 = 1000; for corn a cent is eight eighths,
    // so 6.25 x 8 = 50.
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({2, 0, 0}), 1000.0); // T-bond: $31.25 a 32nd
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({33, 0, 0}), 50.0);  // corn: $6.25 an eighth of a cent
    EXPECT_EQ(db.GetFact(SampleStockMarketId, fact::Symbol), "MSFT");
    int futures = 0, stocks = 0;
    for (int n = 1; n < db.CommodityLineCount(); ++n) {
        MarketIdType id(n, 0, 0);
        if (db.IsEmpty(id)) continue;
        ++futures;
        TickRoundingInfo tick;
        // The tick values are not compared; the call is here so that an exception, or a box caught
        // by the last loop, fails the test for any market whose tick facts cannot be read.
        db.GetTickInfo(&tick, id, true);
        EXPECT_GT(db.GetWholePointValue(id), 0.0) << n;
        EXPECT_EQ(db.GetFact(id, fact::ActiveMonths).GetLength(), 12) << n;
    }
    // The first stock is 1000, so the last number is 999 plus the count and belongs to the range,
    // while CommodityLineCount above is one past the last future.
    for (int n = 1000; n <= 999 + db.NumberOfStocks(); ++n) {
        MarketIdType id(n, 1, 0);
        if (db.IsEmpty(id)) continue;
        ++stocks;
        EXPECT_FALSE(db.GetFact(id, fact::Currency).IsEmpty()) << n;
    }
    EXPECT_GE(futures, 30);
    EXPECT_GE(stocks, 80);
    EXPECT_TRUE(db.IsInactive({5300, 1, 0}));
    EXPECT_TRUE(db.IsMarketIn({5200, 1, 0}, static_cast<CDbFact::TMarketType>(32)));
    EXPECT_TRUE(db.IsMarketIn({5250, 1, 0}, static_cast<CDbFact::TMarketType>(6)));
    // The recorder has not been emptied since the load, so this loop also sees boxes raised while
    // single facts were read.
    for (const auto& box : demo.ui.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;
}

// The ETF sector table is reached through a static Reset and outlives a fixture object, so it is
// cleared both before and after a test to keep one test's state out of the next.
class DemoFactsheet : public ::testing::Test {
protected:
    DemoFactsheet() {
        KnownEtfSectorTable::Reset();
        std::string error;
        written = WriteDemoSuite(suite.SuiteDir(), &error);
        // ASSERT cannot be used in a constructor, because it returns; the tests therefore begin by
        // asserting the written flag themselves.
        EXPECT_TRUE(written) << error;
        suite.StartSettings();
    }
    ~DemoFactsheet() override { KnownEtfSectorTable::Reset(); }
    // Gives the two stored characters of field 32, read anew from the file at each call so that a
    // write by CDbFact shows at once. The record of number n starts (n - 999) records into the
    // file: 5200 is 4201 records in, and the field lies 50 bytes further.
    std::string Field32(int number) {
        return suite.ReadFile("archives/sdbfact2.adm")
            .substr(static_cast<size_t>(number - 999) * kStockRecordSize + 50, 2);
    }
    TempSuite suite;
    bool written = false;
    FactsheetUiRecorder ui;
};

TEST_F(DemoFactsheet, EtfSectorsAreGuessedStoredAndReadBack) {
    ASSERT_TRUE(written);
    struct Case {
        int number;
        const char* symbol;
        const char* sector;
        const char* stored;
    } cases[] = {
        {5200, "SPY", "Index", "10"},      {5201, "QQQ", "Other", "17"},       {5202, "IWM", "Index", "10"},
        {5203, "GLD", "Metals", "11"},     {5204, "XLE", "Sector", "15"},      {5205, "XLK", "Sector", "15"},
        {5206, "XLF", "Sector", "15"},     {5207, "EEM", "Emerging", "6 "},    {5208, "TLT", "Bond", "2 "},
        {5209, "VTI", "Other", "17"},      {13963, "IEF", "Bond", "2 "},       {13964, "SHY", "Bond", "2 "},
        {56400, "IAU", "Commodity", "3 "}, {56566, "SH", "Alternative", "1 "},
    };
    {
        // This block ends the first database before the second one loads, so the later look-ups
        // start from a newly loaded object and not from the one that made the guesses.
        CDbFact db;
        ASSERT_TRUE(db.Load());
        ASSERT_EQ(db.EtfSectorNames.size(), 18u);
        EXPECT_TRUE(db.EtfSectorCodes.empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.symbol);
            EXPECT_EQ(db.GetSymbol({c.number, 1, 0}), c.symbol);
            // The order matters: the field is blank until GetSectorName is asked, and that call
            // stores the code it settles on, left-aligned in two characters, such as "2 " for TLT.
            EXPECT_EQ(Field32(c.number), "  ");
            EXPECT_EQ(db.GetSectorName({c.number, 1, 0}), c.sector);
            EXPECT_EQ(Field32(c.number), c.stored);
            EXPECT_EQ(db.GetSectorIndustryName({c.number, 1, 0}), "");
        }
    }
    CDbFact again;
    ASSERT_TRUE(again.Load());
    for (const Case& c : cases)
        EXPECT_EQ(again.GetSectorName({c.number, 1, 0}), c.sector) << c.symbol;
    // An ordinary stock keeps its stock sector, and its record is untouched.
    const std::string msft =
        suite.ReadFile("archives/sdbfact2.adm").substr((5110 - 999) * kStockRecordSize, kStockRecordSize);
    // The record of 5110 was copied just before these two calls, so the comparison after them
    // shows that asking for an ordinary stock's sector writes nothing into its record.
    EXPECT_EQ(again.GetSectorName({5110, 1, 0}), "Information Technology");
    EXPECT_EQ(again.GetSectorIndustryName({5110, 1, 0}), "Information Technology/Software & Services");
    EXPECT_EQ(
        suite.ReadFile("archives/sdbfact2.adm").substr((5110 - 999) * kStockRecordSize, kStockRecordSize),
        msft);
    for (const auto& box : ui.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(DemoFactsheet, EveryMarketIsFoundByItsStoredSymbol) {
    ASSERT_TRUE(written);
    CDbFact db;
    ASSERT_TRUE(db.Load());
    int found = 0;
    for (int n = 1000; n <= 999 + db.NumberOfStocks(); ++n) {
        const MarketIdType id(n, 1, 0);
        if (db.IsEmpty(id)) continue;
        CString symbol = db.GetFact(id, fact::Symbol);
        // A stock's stored symbol may carry more text after a blank; only the part before it is
        // looked up, and an inactive stock needs an apostrophe at its end to be found.
        const int blank = symbol.Find(' ');
        if (blank > 0) symbol = symbol.Left(blank);
        if (db.IsInactive(id)) symbol += "'";
        EXPECT_EQ(db.FindSymbol(symbol.c_str(), 1, false), n) << symbol.str();
        ++found;
    }
    for (int n = 1; n < db.CommodityLineCount(); ++n) {
        const MarketIdType id(n, 0, 0);
        if (db.IsEmpty(id)) continue;
        // A future's symbol goes in exactly as GetFact gives it, with nothing cut off and no
        // apostrophe added.
        EXPECT_EQ(db.FindSymbol(db.GetFact(id, fact::Symbol).c_str(), 0, false), n) << n;
        ++found;
    }
    EXPECT_GE(found, 130);
    EXPECT_EQ(db.FindSymbol("BRK", 1, false), 5136);
    EXPECT_EQ(db.FindSymbol("ENRNQ'", 1, false), 5300);
    // Without its apostrophe the inactive stock is not found, and the lower-case form on the next
    // line fails as well.
    EXPECT_EQ(db.FindSymbol("ENRNQ", 1, false), -1);
    EXPECT_EQ(db.FindSymbol("enrnq'", 1, true), -1);
    EXPECT_EQ(db.FindSymbol("5110", 1, true), 5110);
    EXPECT_EQ(db.FindSymbol("ES", 0, true), 17);
    EXPECT_EQ(db.GetSymbol({28, 0, 0}), "ED'"); // Eurodollar futures and options both ended
    EXPECT_EQ(db.GetSymbol({5300, 1, 0}), "ENRNQ'");
}

TEST_F(DemoFactsheet, FootnotesDatesAndTheSyntheticPriceLabel) {
    ASSERT_TRUE(written);
    CDbFact db;
    ASSERT_TRUE(db.Load());
    // The label follows a market's own footnote or stands alone when there is none, as for market
    // 9; markets without it, such as 33 and 5150, show an empty text.
    const std::string label = "Demo price history: synthetic values, not market data.";
    EXPECT_EQ(
        db.GetFootNotes({17, 0, 0}).str(),
        "Trades nearly around the clock on CME Globex. The contract is one fifth of the size of the big "
        "S&P 500 contract. " +
            label);
    EXPECT_EQ(db.GetFootNotes({9, 0, 0}).str(), label);
    EXPECT_EQ(db.GetFootNotes({33, 0, 0}).str(), "");
    EXPECT_EQ(db.GetFootNotes({5110, 1, 0}).str(),
              "Microsoft common stock trades on the Nasdaq Global Select Market. " + label);
    // These fifty stocks carry the label and end on the same date; 5150, just past the range, has
    // no footnote at all.
    for (int n = 5100; n <= 5149; ++n) {
        EXPECT_NE(db.GetFootNotes({n, 1, 0}).str().find(label), std::string::npos) << n;
        EXPECT_EQ(db.GetLastDate({n, 1, 0}), 20241231) << n;
    }
    EXPECT_EQ(db.GetFootNotes({5150, 1, 0}).str(), "");
    // Dates are whole numbers in the form year, month, day, and the 1 in the third part of the id
    // still leads to the stock's own record.
    EXPECT_EQ(db.GetStartDate({5110, 1, 1}), 20200102);
    EXPECT_EQ(db.GetStartDate({13963, 1, 0}), 20020722);
    EXPECT_EQ(db.GetCurrency({5144, 1, 0}), "CAD");
    EXPECT_EQ(db.GetName({5113, 1, 0}), "BANK OF America Corp");
}

// The demo futures' active months are stored as the factsheet reads them: one flag per calendar
// month, "V" where the market has a contract; the months are the markets' listed ones.
TEST_F(DemoFactsheet, ActiveMonthsAreTwelveMonthFlags) {
    ASSERT_TRUE(written);
    CDbFact db;
    ASSERT_TRUE(db.Load());
    // Turns the flags into month letters by position, so "V" at places 2, 5, 8 and 11 gives
    // "HMUZ". A "V" in the flags marks a contract, while a "V" in the result is October. Twelve
    // characters are needed, the length the first test checks.
    auto letters = [](const CString& flags) {
        std::string out;
        for (int m = 0; m < 12; ++m)
            if (flags[m] == 'V') out += "FGHJKMNQUVXZ"[m];
        return out;
    };
    struct Case {
        int number;
        const char* months;
    } cases[] = {
        {1, "HMUZ"},    {5, "HKNUZ"},   {6, "FHKNQUX"}, {9, "FGHJKMNQUVXZ"}, {13, "GJMQVZ"},
        {14, "FHKNUZ"}, {15, "FHKNUZ"}, {16, "FJNV"},   {31, "GJKMNQVZ"},    {32, "FHJKQUVX"},
        {35, "HKNV"},   {37, "HKNVZ"},  {38, "FHKNUX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(letters(db.GetFact({c.number, 0, 0}, fact::ActiveMonths)), c.months) << c.number;
    for (int n = 1; n < db.CommodityLineCount(); ++n) {
        if (db.IsEmpty({n, 0, 0})) continue;
        const std::string flags = db.GetFact({n, 0, 0}, fact::ActiveMonths).str();
        // Besides "V" only "I" may occur, and at least one month must have a contract.
        EXPECT_EQ(flags.find_first_not_of("VI"), std::string::npos) << n << " " << flags;
        EXPECT_NE(flags.find('V'), std::string::npos) << n << " " << flags;
    }
}

// Writes what the market browser will show for every demo market to a file under the build folder,
// to be read as a user reads the browser; the test fails on any error on the way.
TEST_F(DemoFactsheet, WritesTheBrowserTextsOfEveryMarket) {
    ASSERT_TRUE(written);
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ExchangeListType exchanges;
    // The list has to be read and stay alive while the rows are written, because a stock without a
    // stored currency takes it from the loaded exchange list.
    exchanges.ReadOrWrite(true);
    const std::string path = std::string(KOVA_BINARY_DIR) + "/factsheet-demo-texts.txt";
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr) << path;
    std::fprintf(out, "%-6s | %-8s | %-40s | %-14s | %-3s | %-8s | %-8s | %-24s | %-60s | %s | %s\n",
                 "number", "symbol", "name", "exchange", "cur", "start", "last", "sector", "sector/industry",
                 "group", "footnotes");
    int rows = 0;
    auto row = [&](const MarketIdType& id) {
        std::string group;
        try {
            // The group is fetched apart from the other columns so that an EErrort marks the test
            // as failed but leaves a "?" in the row, and the remaining markets are still written.
            group = std::to_string(db.GetMarketGroup(id));
        } catch (const EErrort& e) {
            ADD_FAILURE() << id.number << ": " << e.Message().str();
            group = "?";
        }
        std::fprintf(out, "%-6d | %-8s | %-40s | %-14s | %-3s | %-8d | %-8d | %-24s | %-60s | %s | %s\n",
                     id.number, db.GetSymbol(id).c_str(), db.GetName(id).c_str(), db.GetExchange(id).c_str(),
                     db.GetCurrency(id).c_str(), db.GetStartDate(id), db.GetLastDate(id),
                     db.GetSectorName(id).c_str(), db.GetSectorIndustryName(id).c_str(), group.c_str(),
                     db.GetFootNotes(id).c_str());
        ++rows;
    };
    for (int n = 1; n < db.CommodityLineCount(); ++n)
        if (!db.IsEmpty({n, 0, 0})) row({n, 0, 0});
    for (int n = 1000; n <= 999 + db.NumberOfStocks(); ++n)
        if (!db.IsEmpty({n, 1, 0})) row({n, 1, 0});
    // The file is closed before the checks, so it is complete on disk even when one of them fails.
    std::fclose(out);
    EXPECT_GE(rows, 130);
    for (const auto& box : ui.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;
}

} // namespace
