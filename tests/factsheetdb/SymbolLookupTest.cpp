// Symbol look-up: typed texts to market numbers on either side, the number rule and its bounds,
// the side suffixes, inactive markets, shared symbols and the caches.
#include <gtest/gtest.h>

#include "FactsheetFixture.h"
#include "Raised.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

StockRecordSpec LookedUpStock(const char* symbol, const char* name, char status = 'A', const char* start = "19900102",
                      const char* last = "20261211") {
    StockRecordSpec s;
    s.status = status;
    s.symbol = symbol;
    s.name = name;
    s.exchange = "NYSE";
    s.startDate = start;
    s.lastDate = last;
    return s;
}

class SymbolLookup : public ::testing::Test {
protected:
    SymbolLookup() {
        fs.commodityLines = {
            MakeCommodityLine({{1, "17"}, {2, "SP"}, {3, "CME"}, {4, "S&P 500 Index"}, {18, "19820421"}}),
            MakeCommodityLine({{1, "28"}, {2, "ED'"}, {3, "CME"}, {4, "Eurodollar (Inactive)"}}),
            MakeCommodityLine({{1, "33"}, {2, "C"}, {3, "CBOT"}, {4, "Corn"}, {18, "19590701"}}),
            MakeCommodityLine(
                {{1, "45"}, {2, "ABCDEFGHIJKLMNOPQRSTUV"}, {4, "Long symbol"}, {18, "20000103"}}),
            MakeCommodityLine({{1, "2260"}, {2, "EURUSD"}, {3, "FOREX"}, {4, "Euro"}, {18, "19990104"}}),
        };
        fs.stocks.clear();
        fs.stocks[1000] = LookedUpStock("IBM", "INTL BUSINESS MACHINES");
        fs.stocks[1001] = LookedUpStock("BRK A", "BERKSHIRE HATHAWAY A");
        fs.stocks[1002] = LookedUpStock("DUP", "EARLIER ONE", 'A', "19900102", "20200101");
        fs.stocks[1003] = LookedUpStock("DUP", "LATER ONE", 'A', "19900102", "20250101");
        fs.stocks[1004] = LookedUpStock("EQ", "SAME DATE ONE", 'A', "19900102", "20200101");
        fs.stocks[1005] = LookedUpStock("EQ", "SAME DATE TWO", 'A', "19900102", "20200101");
        fs.stocks[1006] = LookedUpStock("EQ", "NO DATE", 'A', "19900102", "");
        fs.stocks[1007] = LookedUpStock("OLD", "DELISTED CO", 'D');
        fs.stocks[1008] = LookedUpStock("ABCDEFGHIJKLMNOPQRST", "TWENTY CHARACTERS", 'D');
        fs.stocks[1009] = LookedUpStock("1010", "NUMBER SYMBOL");
        fs.stocks[1011] = LookedUpStock("NODATE", "NO START DATE", 'A', "");
        fs.WriteAll(); // 1010 stays a free record
    }
    void Load() { ASSERT_TRUE(db.Load()); }
    FactsheetSuite fs;
    CDbFact db;
};

TEST_F(SymbolLookup, TextsToNumbers) {
    Load();
    struct Case {
        const char* text;
        int side;
        bool activeOnly;
        int number;
    } cases[] = {
        // the number rule on both sides, and its bounds
        {"17", 0, false, 17},
        {"2260", 0, false, 2260},     // beyond the stock records: commodity numbers have their own bound
        {"19999", 0, false, -1},      // beyond the commodity lines
        {"4294967313", 0, false, -1}, // saturates, never wraps into 17
        {"4294967313(C)", 0, false, -1},
        {"45", 0, false, 45},
        {"1003(S)", 1, false, 1003},
        {"1012", 1, false, -1},   // beyond the stock records + 1000
        {"1010", 1, false, 1009}, // 1010 is free: the symbol 1010 is searched
        {"28", 0, false, 28},
        {"28", 0, true, -1}, // fully inactive
        {"0", 0, false, -1},
        // side suffixes in either case
        {"SP(C)", 0, false, 17},
        {"sp(c)", 0, false, 17},
        {"SP(f)", 0, false, 17},
        {"SP(S)", 0, false, -1},
        {"IBM(s)", 1, false, 1000},
        {"IBM(C)", 1, false, -1},
        {"ibm", 1, true, 1000},
        // inactive markets: found in the all pass by their symbol with its apostrophe
        {"ED'", 0, false, 28},
        {"ED", 0, false, -1},
        {"ED'", 0, true, -1},
        {"OLD'", 1, false, 1007},
        {"OLD", 1, false, -1},
        {"OLD'", 1, true, -1},
        {"ABCDEFGHIJKLMNOPQRST'", 1, false, 1008}, // the apostrophe as 21st character
        {"ABCDEFGHIJKLMNOPQRST", 1, false, -1},
        {"NODATE'", 1, false, 1011},
        {"NODATE", 1, false, -1},
        // a symbol with an inner blank is found by the text before it
        {"BRK", 1, false, 1001},
        {"BRK A", 1, false, -1},
        // shared symbols: the later Last Date wins
        {"DUP", 1, false, 1003},
        {"DUP", 1, true, 1003},
        // a commodity symbol too long for the lists is found by its number only
        {"ABCDEFGHIJKLMNOPQRSTUV", 0, false, -1},
        {"", 0, false, -1},
        {"NOSUCH", 1, false, -1},
        {"C", 0, false, 33},
        {"EURUSD", 0, false, 2260},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.FindSymbol(c.text, c.side, c.activeOnly), c.number)
            << c.text << " side " << c.side << (c.activeOnly ? " active only" : "");
    // Equal Last Dates keep the one the bisection landed on, never the stock without a date.
    const int eq = db.FindSymbol("EQ", 1, false);
    EXPECT_TRUE(eq == 1004 || eq == 1005) << eq;
    db.ResetLookups();
    EXPECT_EQ(db.FindSymbol("EQ", 1, false), eq);
    EXPECT_EQ(RaisedMessage([&] { db.FindSymbol("IBM", 2, false); }),
              "unknown IsStockType in  CDbFact::FindSymbol");
}

TEST_F(SymbolLookup, EditsAndResetsAreSeen) {
    Load();
    EXPECT_EQ(db.FindSymbol("IBM", 1, false), 1000);
    db.SetFact({1000, 1, 0}, fact::Symbol, "IBMX");
    EXPECT_EQ(db.FindSymbol("IBMX", 1, false), 1000);
    EXPECT_EQ(db.FindSymbol("IBM", 1, false), -1);
    // The fields the lists read besides the symbol: the status, the start date, the name.
    EXPECT_EQ(db.FindSymbol("OLD", 1, false), -1);
    db.SetFact({1007, 1, 0}, fact::StockStatus, "A");
    EXPECT_EQ(db.FindSymbol("OLD", 1, true), 1007);
    EXPECT_EQ(db.FindSymbol("NODATE", 1, true), -1);
    db.SetFact({1011, 1, 0}, fact::FuturesStartDate, "20010102");
    EXPECT_EQ(db.FindSymbol("NODATE", 1, true), 1011);
    db.SetFact({1011, 1, 0}, fact::StartDate, "");
    EXPECT_EQ(db.FindSymbol("NODATE", 1, true), -1);
    // The commodity answers are cached until the next reset.
    EXPECT_EQ(db.FindSymbol("SP", 0, false), 17);
    db.StoreCommodityLine(17, "17,ESX,CME,S&P 500 Index", false);
    EXPECT_EQ(db.FindSymbol("sp", 0, false), 17);
    db.ResetLookups();
    EXPECT_EQ(db.FindSymbol("SP", 0, false), -1);
    EXPECT_EQ(db.FindSymbol("ESX", 0, false), 17);
    EXPECT_EQ(db.FindSymbol("", 0, false), -1);
}

// A symbol too long for the lists leaves its line alone: the market stays, also after a save.
TEST_F(SymbolLookup, LongCommoditySymbolKeepsItsLine) {
    Load();
    EXPECT_EQ(db.FindSymbol("C", 0, false), 33);
    EXPECT_EQ(db.CommodityFactsDirty, 0);
    db.SetFact({33, 0, 0}, fact::Name, "Corn #2");
    db.SaveCommodityFacts();
    EXPECT_NE(fs.suite.ReadFile("archives/cdbfacts.adm").find("45,ABCDEFGHIJKLMNOPQRSTUV,,Long symbol"),
              std::string::npos);
    EXPECT_EQ(db.FindSymbol("45", 0, false), 45);
}

// Sides without markets find nothing, without an error.
TEST_F(SymbolLookup, EmptySidesFindNothing) {
    fs.suite.RemoveFile("archives/sdbfact2.adm");
    Load();
    EXPECT_EQ(db.FindSymbol("IBM", 1, false), -1);
    EXPECT_EQ(db.FindSymbol("SP", 0, false), 17);
    EXPECT_EQ(db.FindSymbol("2260", 0, false), 2260);

    // Only inactive stocks: the active pass finds nothing, the all pass the delisted one.
    fs.stocks.clear();
    fs.stocks[1000] = LookedUpStock("OLD", "DELISTED CO", 'D');
    fs.WriteStocks();
    CDbFact other;
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.FindSymbol("OLD'", 1, true), -1);
    EXPECT_EQ(other.FindSymbol("OLD'", 1, false), 1000);
}

} // namespace
