// Fact fields of the stock side: every form (texts, floats with decimals, dates, binary numbers,
// computed fields) read and written through GetFact and SetFact.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>

#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

// The tests describe stock 1000 in a StockRecordSpec, write it to the stock file, load it with
// CDbFact and check the text GetFact gives for each field, and for writes also the raw bytes on
// disk. Settings and changes to the record come before the load, so a test that varies them writes
// the file and loads a new CDbFact for each case. Fields are addressed by number, and some are
// computed from others or from settings and exchange tables instead of being stored as shown.
const MarketIdType kStock{1000, 1, 0};

// The constructor only writes the file; loading is left to Load, so a test can first change
// settings, tables or the record. The old and new sector codes differ in form, "30" and "030", so
// a result tells which of them was read.
class StockFields : public ::testing::Test {
protected:
    StockFields() {
        StockRecordSpec& s = fs.stocks[1000];
        s.status = 'A';
        s.name = "COCA-COLA CO";
        s.symbol = "KO";
        s.exchange = "NYSE";
        s.cvf = "2";
        s.startDate = "19620102";
        s.lastDate = "20261211";
        s.optionStartDate = "19900105";
        s.currency = "USD";
        s.category = "STK";
        s.oldSector = "30";
        s.oldIndustry = "20";
        s.newSector = "030";
        s.newIndustry = "020";
        s.etfSectorCode = "3";
        s.floats[134] = 2.47f; // 34 earnings per share, 3 decimals
        s.floats[150] = 0.61f; // 38 beta, 2 decimals
        s.shares = 1234567.0;
        s.hasVolume = true;
        s.volume = 1234;
        s.hasEnterpriseValue = true;
        s.enterpriseValue = 1234.7f;
        s.exchangeDetail = "";
        fs.WriteStocks();
    }
    void Load() {
        ASSERT_TRUE(db.Load());
        exchanges.ReadOrWrite(true);
        ASSERT_TRUE(exchanges.IsLoaded());
    }
    StockRecordSpec& Spec() { return fs.stocks[1000]; }
    // Stock 1000 has the second record, after the place of number 999, so its bytes start one
    // record size into the file. They are read from disk at each call and show what SetFact really
    // stored.
    std::string RawRecord() {
        return fs.suite.ReadFile("archives/sdbfact2.adm").substr(kStockRecordSize, kStockRecordSize);
    }

    FactsheetSuite fs;
    CDbFact db;
    ExchangeListType exchanges;
};

TEST_F(StockFields, ReadForms) {
    Load();
    // Stored floats show a fixed number of decimals, 2.47 as "2.470" in field 34, and shares show
    // in thousands, 1234567 as "1234.567". Without a latest close the fields that need one give a
    // placeholder, and numbers that are no field, such as 120, give an empty text.
    struct Case {
        int field;
        const char* expected;
    } cases[] = {
        {1, "1000"},
        {2, "KO"},
        {3, "NYSE"},
        {4, "COCA-COLA CO"},
        {5, "2"},
        {6, ""},
        {11, "1"},
        {63, "1"},
        {17, "USD"},
        {18, "19620102"},
        {75, "19620102"},
        {22, "A"},
        {23, "20261211"},
        {24, "19900105"},
        {26, ""},
        {28, "30"},
        {29, "20"},
        {32, "3"},
        {34, "2.470"},
        {38, "0.61"},
        {37, ""},
        {35, "1234.567"},
        {36, "Requires pricing..."},
        {64, ""},
        {79, " "},
        {80, " -"},
        {83, " 1234"},
        {85, " 1234"},
        {86, "STK"},
        {87, "030"},
        {88, "020"},
        {89, ""},
        {0, ""},
        {120, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.GetFact(kStock, c.field), c.expected) << "field " << c.field;
    EXPECT_EQ(db.GetFact({1000, 1, 2}, fact::Symbol), "KO"); // IsOption is ignored
    EXPECT_EQ(db.GetFact({5000, 1, 0}, fact::Symbol), "");   // past the end of the file
    EXPECT_EQ(db.GetFact({999, 1, 0}, fact::QrxNumber), "");
}

TEST_F(StockFields, NewCodesAreReadButOldCodesWritten) {
    fs.suite.SetIni("Settings", "UseNewSectorIndustryCodes", "1");
    Load();
    EXPECT_EQ(db.GetFact(kStock, fact::Sector), "030");
    EXPECT_EQ(db.GetFact(kStock, fact::Industry), "020");
    // The write goes to the old code at byte 86 while reading still takes the new one, so the
    // value read back does not change although the record did.
    db.SetFact(kStock, fact::Sector, "45");
    EXPECT_EQ(db.GetFact(kStock, fact::Sector), "030");
    EXPECT_EQ(RawRecord().substr(86, 2), "45");
    db.SetFact(kStock, fact::ForeignKeyType, "12");
    // The two characters of field 32 are followed directly by the three of the new sector code, so
    // a write that is too long would show here.
    EXPECT_EQ(RawRecord().substr(50, 5), "12030"); // field 87 beside it unchanged
}

TEST_F(StockFields, WritesStoreWhatTheFieldShows) {
    Load();
    // The cases run in this order on one record and build on each other: the text that is no
    // number leaves the "2.500" of the case before it. A name is cut after 40 characters, and
    // computed fields ignore what is written.
    struct Case {
        int field;
        const char* written;
        const char* readBack;
    } cases[] = {
        {2, "COKE", "COKE"},
        {4, "A NAME LONGER THAN FORTY CHARACTERS IS CUT HERE", "A NAME LONGER THAN FORTY CHARACTERS IS C"},
        {34, "1.5", "1.500"},
        {34, "", ""},
        {38, "-0.25", "-0.25"},
        {64, "42", "42"},
        {64, "", ""},
        {35, "1234.567", "1234.567"}, // the shares themselves, not a thousandth of them
        {35, "2.5", "2.500"},
        {35, "not a number", "2.500"},
        {6, "ignored", ""},
        {36, "ignored", "Requires pricing..."},
        {11, "5", "1"},
    };
    for (const Case& c : cases) {
        db.SetFact(kStock, c.field, c.written);
        EXPECT_EQ(db.GetFact(kStock, c.field), c.readBack) << "field " << c.field << " <- " << c.written;
    }
    CDbFact reread; // everything reached the file
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetFact(kStock, fact::Symbol), "COKE");
    EXPECT_EQ(reread.GetFact(kStock, fact::SharesOut), "2.500");
    EXPECT_EQ(RawRecord().substr(226, 4), "    ");
}

TEST_F(StockFields, MarketNumberCannotBeChanged) {
    Load();
    const std::string before = RawRecord();
    db.SetFact(kStock, fact::QrxNumber, "2000");
    ASSERT_EQ(fs.ui.boxes.size(), 1u);
    EXPECT_EQ(fs.ui.boxes[0].caption, "Error");
    // SetFact reports the refusal through a message box, and the comparison of the whole record
    // shows that nothing was stored.
    EXPECT_EQ(fs.ui.boxes[0].text, "can't change the qrxnum");
    EXPECT_EQ(RawRecord(), before);
}

TEST_F(StockFields, PriceFieldsWithLastPrices) {
    fs.suite.SetIni("Settings", "IncludeLastPrice", "1");
    // Closes are whole hundredths: 11000 is 110.00, and times 1000000 shares, shown in thousands,
    // that makes a cap of 110000. The change from 10000 to 11000 is 1000 / 10000 = +10.00%. A rise
    // from a previous close of 0 counts as +100.00%, and 0 to 0 shows no change.
    struct Case {
        bool hasPrevious;
        int32_t previous;
        bool hasLatest;
        int32_t latest;
        double shares;
        const char* change; // field 79
        const char* cap;    // field 36
        const char* last;   // field 80
    } cases[] = {
        {true, 10000, true, 11000, 1000000, "+10.00%", "110000", ""},
        {true, 10000, true, 9000, 1000000, "-10.00%", "90000", ""},
        {true, 12345, true, 12345, 0, "0.00%", "0", ""},
        {true, 0, true, 500, 1000, "+100.00%", "5", ""},
        // A blank latest close is no fall to 0: no change is shown.
        {true, 500, false, 0, 1000, " ", "Requires pricing...", " -"},
        {true, 500, true, 0, 1000, "-100.00%", "0", ""},
        {false, 0, true, 500, 1000, " ", "5", ""},
        {true, 0, true, 0, 1000, " ", "0", ""},
        {true, 0, false, 0, 1000, " ", "Requires pricing...", " -"},
        // Over the size of the previous close: a rise between negative closes is a gain.
        {true, -1000, true, -500, 1000, "+50.00%", "-5", ""},
        {true, -500, true, -1000, 1000, "-100.00%", "-10", ""},
    };
    for (const Case& c : cases) {
        // Whether a close is present is set apart from its value, because a blank close and a
        // close of 0 give different texts.
        Spec().hasPreviousClose = c.hasPrevious;
        Spec().previousClose = c.previous;
        Spec().hasLatestClose = c.hasLatest;
        Spec().latestClose = c.latest;
        Spec().shares = c.shares;
        fs.WriteStocks();
        CDbFact fresh;
        ASSERT_TRUE(fresh.Load());
        EXPECT_EQ(fresh.GetFact(kStock, fact::PercentChange), c.change) << c.previous << " -> " << c.latest;
        EXPECT_EQ(fresh.GetFact(kStock, fact::MarketCap), c.cap) << c.previous << " -> " << c.latest;
        EXPECT_EQ(fresh.GetFact(kStock, fact::LastClose), c.last) << c.previous << " -> " << c.latest;
    }
}

// Field 35 shows the share count in thousands with three decimals, as "%0.3lf" writes it; zero
// (the count of most stocks) has a quick path, which a negative zero does not take.
TEST_F(StockFields, SharesInThousandsAsPrintfWritesThem) {
    // The small counts lie around half of the last decimal: 0.4 shares are 0.0004 thousand and
    // show as "0.000", 0.6 show as "0.001". A tiny negative count keeps its sign and gives
    // "-0.000".
    const double cases[] = {0.0, -0.0,   1.0,     -1.0,      0.4,          0.5,
                            0.6, 1e-300, -1e-300, 1234567.0, 4123456789.0, 1e15};
    for (const double shares : cases) {
        Spec().shares = shares;
        fs.WriteStocks();
        CDbFact fresh;
        ASSERT_TRUE(fresh.Load());
        // Even the largest double has only 309 digits before the point, so 400 characters hold any
        // result.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%0.3lf", shares * 0.001);
        EXPECT_EQ(fresh.GetFact(kStock, fact::SharesOut), expected) << shares;
    }
}

TEST_F(StockFields, VolumeAndEnterpriseValue) {
    fs.suite.SetIni("Settings", "MultiplyVolumeLots", "1");
    Spec().enterpriseValue = -5.5f;
    fs.WriteStocks();
    Load();
    // With the setting on, 1234 lots are shown as 1234 x 100 = 123400.
    EXPECT_EQ(db.GetFact(kStock, fact::LastVolume), " 123400");
    // The enterprise value loses its decimals towards zero, so -5.5 becomes -5 and not -6.
    EXPECT_EQ(db.GetFact(kStock, fact::EnterpriseValue), " -5");
    Spec().hasVolume = false;
    Spec().hasEnterpriseValue = false;
    fs.WriteStocks();
    CDbFact fresh;
    ASSERT_TRUE(fresh.Load());
    // A missing value gives a wholly empty text, without the leading blank that goes before a
    // number.
    EXPECT_EQ(fresh.GetFact(kStock, fact::LastVolume), "");
    EXPECT_EQ(fresh.GetFact(kStock, fact::EnterpriseValue), "");
}

TEST_F(StockFields, ExchangeDetailNamesTheCompositeExchange) {
    // Two rows have the same code and the first one counts, so LATER must never appear. The code
    // matches in either case.
    fs.WriteTable("ExchangeDetail.adm", {"NQ,x,NASDAQ,y", "NQ,x,LATER,y"});
    // The detail replaces NYSE and OTC here but not TSX, and an empty or unlisted detail leaves
    // the exchange as it is.
    struct Case {
        const char* exchange;
        const char* detail;
        const char* expected;
    } cases[] = {{"NYSE", "nq", "NASDAQ"},
                 {"OTC", "NQ", "NASDAQ"},
                 {"NYSE", "", "NYSE"},
                 {"NYSE", "ZZ", "NYSE"},
                 {"TSX", "NQ", "TSX"}};
    for (const Case& c : cases) {
        Spec().exchange = c.exchange;
        Spec().exchangeDetail = c.detail;
        fs.WriteStocks();
        CDbFact fresh;
        ASSERT_TRUE(fresh.Load());
        EXPECT_EQ(fresh.GetFact(kStock, fact::Exchange), c.expected) << c.exchange << "/" << c.detail;
        EXPECT_EQ(fresh.GetExchange(kStock), CString(c.expected).str() == "NASDAQ" ? "NASDAQ" : c.expected);
    }
}

// A stock without a currency takes its exchange's; the record is filled in only when the loaded
// exchange list names the exchange.
TEST_F(StockFields, EmptyCurrencyIsDerivedFromTheExchange) {
    // An exchange that is not in the list, or no loaded list at all, gives USD for display only,
    // and the record stays blank. An exchange listed without a currency gives an empty text and
    // not USD.
    struct Case {
        const char* exchange;
        bool listLoaded;
        const char* expected;
        const char* stored;
    } cases[] = {{"TSX", true, "CAD", "CAD"},
                 {"tsx", true, "CAD", "CAD"},
                 {"NOWHERE", true, "USD", "   "},
                 {"NOCUR", true, "", "   "},
                 {"TSX", false, "USD", "   "}};
    // One list for every case: the five default exchanges and one listed without a currency.
    fs.exchanges.push_back(MakeExchange("NOCUR", ""));
    fs.WriteExchanges();
    for (const Case& c : cases) {
        Spec().exchange = c.exchange;
        Spec().currency = "";
        fs.WriteStocks();
        CDbFact fresh;
        ASSERT_TRUE(fresh.Load());
        // The list belongs to a single case and is gone before the next, which is why the last
        // case finds none loaded.
        ExchangeListType list;
        if (c.listLoaded) list.ReadOrWrite(true);
        // These two characters follow the three of the currency. They are copied before GetFact,
        // since that call may write the currency, and must be the same afterwards.
        const std::string optDivBefore = RawRecord().substr(131, 2);
        EXPECT_EQ(fresh.GetFact(kStock, fact::Currency), c.expected) << c.exchange;
        EXPECT_EQ(RawRecord().substr(128, 3), c.stored) << c.exchange;
        EXPECT_EQ(RawRecord().substr(131, 2), optDivBefore);
    }
}

TEST_F(StockFields, FieldTitles) {
    EXPECT_STREQ(CDbFact::FieldTitle(1), "QRX#");
    EXPECT_STREQ(CDbFact::FieldTitle(35), "Shares Out (K)");
    // Field 89 is the last with a title here; the number after it gives an empty text instead of
    // an error.
    EXPECT_STREQ(CDbFact::FieldTitle(89), "Unknown");
    EXPECT_STREQ(CDbFact::FieldTitle(90), "");
}

// Stored values beyond the 64-bit range saturate before any integer conversion; the text shows
// the saturated value with one sign.
TEST_F(StockFields, FloatsBeyondSixtyFourBitsSaturate) {
    // The limit applies to the value with its decimals moved into a whole number. For three
    // decimals that is 9223372036854775807 / 1000, which the nearest double shows as
    // 9223372036854776.000; for two decimals it is a hundredth and shows as 92233720368547760.00.
    // The last case is an ordinary number that must pass unchanged.
    struct Case {
        int offset, field;
        float value;
        const char* shown;
    } cases[] = {
        {134, 34, -1e30f, "-9223372036854776.000"},
        {134, 34, 1e30f, "9223372036854776.000"},
        {150, 38, -3e38f, "-92233720368547760.00"},
        {134, 34, -2.5f, "-2.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Spec().floats[c.offset] = c.value;
        fs.WriteStocks();
        CDbFact fresh;
        ASSERT_TRUE(fresh.Load());
        const CString text = fresh.GetFact(kStock, c.field);
        // A saturated negative value must not get a second minus sign when its text is put
        // together.
        EXPECT_EQ(text.Find("--"), -1) << text.str();
        EXPECT_EQ(text.str(), c.shown);
    }
    // This field has no decimals, so the full 64-bit limit shows. The negative end is the positive
    // one with a minus sign, one short of the lowest 64-bit number.
    struct EvCase {
        float value;
        const char* shown;
    } evs[] = {{1.5e20f, " 9223372036854775807"}, {-1.5e20f, " -9223372036854775807"}, {-7.9f, " -7"}};
    for (const EvCase& c : evs) {
        SCOPED_TRACE(c.value);
        Spec().enterpriseValue = c.value;
        fs.WriteStocks();
        CDbFact fresh;
        ASSERT_TRUE(fresh.Load());
        EXPECT_EQ(fresh.GetFact(kStock, fact::EnterpriseValue), c.shown);
    }
}

} // namespace
