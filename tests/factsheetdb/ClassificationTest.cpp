// A market's currency and date range, its group, sector and industry texts, the ETF sector name
// with the code it stores, and footnotes.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>

#include "DamagedFiles.h"
#include "FactsheetFixture.h"
#include "Raised.h"
#include "etfsector/KnownEtfSectorTable.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"
#include "factsheetdb/PriceScanHook.h"

namespace {

StockRecordSpec Etf(const char* symbol, const char* name, const char* code = "", char status = 'A') {
    StockRecordSpec s;
    s.status = status;
    s.symbol = symbol;
    s.name = name;
    s.exchange = "ARCA";
    s.category = "ETF";
    s.etfSectorCode = code;
    s.startDate = "20000103";
    return s;
}

// Uninstalls the price scan when a test ends.
struct ScanGuard {
    ~ScanGuard() { SetLastDateScan({}); }
};

TEST(CurrencyAndDates, Table) {
    FactsheetSuite fs;
    fs.suite.SetIni("COLLECT", "DATE", "20261211");
    fs.commodityLines = {
        MakeCommodityLine({{1, "17"}, {2, "SP"}, {17, "USD"}, {18, "19820421"}, {75, "19900102"}}),
        MakeCommodityLine({{1, "18"}, {2, "A"}, {18, "19820421"}}),
        MakeCommodityLine({{1, "19"}, {2, "B"}, {18, "19820421"}, {75, "0"}}),
        MakeCommodityLine({{1, "20"}, {2, "C"}, {18, "19820421"}, {75, "18991231"}}),
        MakeCommodityLine({{1, "21"}, {2, "D"}, {24, "19900105"}, {75, "99999999999"}}),
    };
    StockRecordSpec s;
    s.symbol = "X";
    s.name = "NO CURRENCY";
    s.exchange = "ZZZ";
    s.startDate = "19950103";
    s.optionStartDate = "20010105";
    fs.stocks[1001] = s;
    s.optionStartDate = "";
    s.lastDate = "";
    s.currency = "CAD";
    fs.stocks[1002] = s;
    fs.WriteAll();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ExchangeListType exchanges;
    exchanges.ReadOrWrite(true);
    struct Case {
        MarketIdType id;
        const char* currency;
        int start, last;
    } cases[] = {
        {{17, 0, 0}, "USD", 19900102, 20261211},
        {{18, 0, 0}, "", 19820421, 20261211}, // field 75 empty: field 18
        {{19, 0, 0}, "", 19820421, 20261211}, // 0
        {{20, 0, 0}, "", 19820421, 20261211}, // before 19000101
        {{21, 0, 0}, "", 2147483647, 20261211},
        {{21, 0, 1}, "", 19900105, 20261211}, // options: field 24
        {{5000, 0, 0}, "", 0, 20261211},      // every commodity market has the collect date
        {{1000, 1, 0}, "USD", 19620102, 20261211},
        {{1001, 1, 0}, "USD", 19950103, -1}, // exchange not listed: USD
        {{1002, 1, 0}, "CAD", 19950103, -1}, // empty Last Date
        {{1001, 1, 1}, "USD", 20010105, -1}, // options without a scan installed: no data
        {{1002, 1, 1}, "CAD", 0, -1},        // no option start date: no scan
        {{999, 1, 0}, "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id.number) + "/" + std::to_string(c.id.IsStock) + "/" +
                     std::to_string(c.id.IsOption));
        EXPECT_EQ(db.GetCurrency(c.id), c.currency);
        EXPECT_EQ(db.GetStartDate(c.id), c.start);
        EXPECT_EQ(db.GetLastDate(c.id), c.last);
    }
    // The option series' last date comes from the installed price scan, which only option series
    // with an option start date reach; its errors pass on.
    ScanGuard guard;
    std::vector<MarketIdType> asked;
    SetLastDateScan([&](const MarketIdType& id) {
        asked.push_back(id);
        if (id.IsOption == 2) throw std::runtime_error("corrupt price file");
        return 20241231;
    });
    EXPECT_EQ(db.GetLastDate({1001, 1, 1}), 20241231);
    EXPECT_EQ(db.GetLastDate({1002, 1, 1}), -1);
    EXPECT_EQ(db.GetLastDate({1001, 1, 0}), -1);
    EXPECT_EQ(db.GetLastDate({17, 0, 1}), 20261211);
    EXPECT_THROW(db.GetLastDate({1001, 1, 2}), std::runtime_error);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], MarketIdType(1001, 1, 1));
}

TEST(GroupsAndSectors, CodesAndNames) {
    FactsheetSuite fs;
    fs.WriteTable("Cmdgroup.adm", {"gr,lower grains", "GR,Grains", "IX,Stock Indexes"});
    fs.WriteTable("Sectors.adm", {"10,\"Energy\"", "ab,\"Lower code\"", "20,\"Materials\""});
    fs.WriteTable("SectorsNew.adm", {"101,\"Energy\"", "151,\"Materials\""});
    fs.WriteTable("Indgroup.adm", {"10,05,\"Oil & Gas\""});
    fs.WriteTable("indgroupnew.adm", {"101,020,\"Oil, Gas & Consumable Fuels\""});
    fs.WriteTable("ETFSectors.adm", {"0,Unclassified", "E1,Technology", "E2,Financials", "E3,Energy"});
    fs.commodityLines = {MakeCommodityLine({{1, "17"}, {2, "SP"}, {19, "IX"}}),
                         MakeCommodityLine({{1, "18"}, {2, "C"}, {19, "XX"}}), "19,W"};
    StockRecordSpec s;
    s.symbol = "XOM";
    s.name = "EXXON MOBIL CORP";
    s.startDate = "19700102";
    s.oldSector = "10";
    s.oldIndustry = "05";
    s.newSector = "101";
    s.newIndustry = "020";
    fs.stocks[1000] = s;
    s.oldSector = "AB";
    s.oldIndustry = "99";
    s.newSector = "151";
    s.newIndustry = "999";
    fs.stocks[1001] = s;
    s.oldSector = "";
    s.oldIndustry = "";
    s.newSector = "";
    s.newIndustry = "";
    fs.stocks[1002] = s;
    fs.stocks[1003] = Etf("XLE", "ENERGY SELECT SECTOR SPDR", "3");
    fs.stocks[1004] = Etf("XLE", "ENERGY SELECT SECTOR SPDR", "");
    fs.WriteCommodities();
    fs.WriteStocks();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    // Group keys: equal ignoring case, the later entry is found.
    ASSERT_EQ(db.CommodityGroupKeys[0], "GR");
    ASSERT_EQ(db.CommodityGroupKeys[2], "gr"); // bytes with case: G, I, g
    EXPECT_EQ(db.FindCommodityGroupKey("Gr"), 2);
    EXPECT_EQ(db.FindCommodityGroupKey("ix"), 1);
    EXPECT_EQ(db.FindCommodityGroupKey("NO"), -1);
    EXPECT_EQ(db.GetCommodityGroupKey(17), "IX");
    EXPECT_EQ(db.GetCommodityGroupKey(19), "");
    EXPECT_EQ(RaisedMessage([&] { db.GetCommodityGroupKey(18); }),
              "commodity without an unknown commodity key: 18 Key=XX");

    struct Case {
        bool newCodes;
        MarketIdType id;
        const char* industryCode;
        const char* sector;
        const char* sectorIndustry;
    } cases[] = {
        {false, {1000, 1, 0}, "1005", "Energy", "Energy/Oil & Gas"},
        {true, {1000, 1, 0}, "101020", "Energy", "Energy/Oil, Gas & Consumable Fuels"},
        {false, {1001, 1, 0}, "AB99", "Lower code", "Lower code/"}, // codes ignore case
        {true, {1001, 1, 0}, "151999", "Materials", "Materials/"},
        {false, {1002, 1, 0}, "", "", ""},
        {true, {1002, 1, 0}, "", "", ""},
        {false, {1003, 1, 0}, "", "Energy", ""}, // an ETF: its ETF sector name
        {true, {1003, 1, 0}, "", "Energy", ""},
        {false, {17, 0, 0}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id.number) + (c.newCodes ? " new" : " old"));
        db.UseNewSectorIndustryCodes = c.newCodes;
        EXPECT_EQ(db.GetIndustryGroupCode(c.id), c.industryCode);
        EXPECT_EQ(db.GetSectorName(c.id), c.sector);
        EXPECT_EQ(db.GetSectorIndustryName(c.id), c.sectorIndustry);
    }
    // An ETF's sector code comes from the ETF table; its name falls back to the ETF names only
    // with the new codes.
    db.UseNewSectorIndustryCodes = true;
    EXPECT_EQ(db.GetStockSectorCode(1003), "E3");
    EXPECT_EQ(db.GetStockSectorName(1003), "Energy");
    EXPECT_EQ(db.GetSectorNameOfCode("2"), "Financials");
    EXPECT_EQ(db.GetSectorNameOfCode("E1"), "Technology");
    EXPECT_EQ(db.GetSectorNameOfCode("e1"), "");
    EXPECT_EQ(db.GetSectorNameOfCode("9"), "");
    EXPECT_EQ(db.GetSectorNameOfCode(""), "");
    db.UseNewSectorIndustryCodes = false;
    EXPECT_EQ(db.GetStockSectorName(1003), "");
    EXPECT_EQ(db.GetSectorNameOfCode("AB"), "Lower code");
    EXPECT_EQ(db.GetIndustryGroupNameOfCode("1005"), "Oil & Gas");
    EXPECT_EQ(db.GetIndustryGroupNameOfCode("1006"), "");
    // A table changed after its sort is searched in its new state.
    db.Sectors.push_back({"05", "Added"});
    db.Sectors[0].code = "11";
    EXPECT_EQ(db.GetSectorNameOfCode("05"), "Added");
    EXPECT_EQ(db.GetSectorNameOfCode("11"), "Energy");
    EXPECT_EQ(db.GetSectorNameOfCode("10"), "");
    bool found = true;
    int index = -1;
    db.Sectors.Find("15", found, index);
    EXPECT_FALSE(found);
    EXPECT_EQ(index, 2); // 05, 11 | 15 | 20, AB
}

class EtfSectorNames : public ::testing::Test {
protected:
    EtfSectorNames() {
        KnownEtfSectorTable::Reset();
        fs.stocks.clear();
        fs.stocks[1000] = Etf("GLD", "SPDR GOLD SHARES");
        fs.stocks[1001] = Etf("TLT", "ISHARES 20+ YEAR TREASURY BOND ETF", "3"); // stored code stands
        fs.stocks[1002] = Etf("OLDX", "PHYSICAL GOLD TRUST", "", 'D');           // inactive
        StockRecordSpec plain;
        plain.symbol = "IBM";
        plain.name = "INTL BUSINESS MACHINES";
        plain.category = "CS";
        plain.etfSectorCode = "AB"; // another key in an ordinary stock's record
        plain.startDate = "19620102";
        fs.stocks[1003] = plain;
        fs.stocks[1004] = Etf("SHORTX", "PHYSICAL GOLD TRUST", "99"); // out of range: guessed again
        fs.stocks[13963] = Etf("IEF", "ISHARES 7-10 YEAR TREASURY", "");
        fs.stocks[56400] = Etf("IAU", "ISHARES GOLD TRUST", "");
        // Toronto-listed funds; their stored symbols carry the exchange suffix.
        fs.stocks[138269] = Etf("CRED-T", "CI CANADIAN REIT ETF REAL ESTATE", "");
        fs.stocks[138279] = Etf("CRED.U-T", "CI CANADIAN REIT ETF REAL ESTATE US", "");
        fs.WriteAll();
        fs.WriteTable("ETFSectors.adm",
                      {"0,Unclassified", "Alternative", "Bond", "Commodity", "Currency", "Dividend",
                       "Emerging", "Energy", "Equity", "Healthcare", "Index", "Metals", "Mixed Asset",
                       "Money Market", "Real Estate", "Sector", "Volatility", "Other"});
    }
    ~EtfSectorNames() override { KnownEtfSectorTable::Reset(); }
    std::string Field32(int number) { return fs.StockRecordBytes(number).substr(50, 2); }
    FactsheetSuite fs;
};

TEST_F(EtfSectorNames, GuessedOnceStoredAndReadBack) {
    CDbFact db;
    ASSERT_TRUE(db.Load());
    struct Case {
        int number;
        const char* name;
        const char* stored; // field 32 afterwards
    } cases[] = {
        {1000, "Metals", "11"},
        {1001, "Commodity", "3 "},
        {1002, "Unclassified", "  "},
        {13963, "Bond", "2 "},
        {56400, "Commodity", "3 "},
        {1004, "Metals", "11"},
        // Known rows win over the name, which would give Real Estate.
        {138269, "Alternative", "1 "},
        {138279, "Alternative", "1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(db.GetEtfSectorName(c.number), c.name);
        EXPECT_EQ(Field32(c.number), c.stored);
        // Read back without a second guess or write: a change behind the factsheet's back stays.
        fs.PokeStockRecord(c.number, 10, "P");
        EXPECT_EQ(db.GetEtfSectorName(c.number), c.name);
        EXPECT_EQ(fs.StockRecordBytes(c.number).substr(10, 1), "P");
    }
    // An ordinary stock is no ETF: 0, and its record is untouched.
    const std::string plain = fs.StockRecordBytes(1003);
    EXPECT_EQ(db.GuessEtfSectorCode(1003), 0);
    EXPECT_EQ(fs.StockRecordBytes(1003), plain);
    // The empty guard: below 1000, past the end, free, inactive while inactive stocks are excluded.
    EXPECT_EQ(db.GuessEtfSectorCode(999), 0);
    EXPECT_EQ(db.GuessEtfSectorCode(60000), 0);
    EXPECT_EQ(db.GuessEtfSectorCode(1005), 0);
    EXPECT_EQ(db.GuessEtfSectorCode(1002), 0);
    db.ExcludeInactiveStocks = 0;
    EXPECT_EQ(db.GuessEtfSectorCode(1002), 11);
    // After a reload the stored codes are read.
    CDbFact again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetEtfSectorName(1000), "Metals");
    EXPECT_EQ(again.GetSectorName({13963, 1, 0}), "Bond");
}

// With fewer ETF names than the rules' codes, a guess beyond the names is stored once and then
// found again without a second write.
TEST_F(EtfSectorNames, ShortNameTableStoresTheGuessOnce) {
    fs.WriteTable("ETFSectors.adm", {"0,Unclassified", "1,Technology", "2,Financials", "3,Energy"});
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetEtfSectorName(1000), "Unclassified"); // code 11 reads the first name
    EXPECT_EQ(Field32(1000), "11");
    fs.PokeStockRecord(1000, 10, "P");
    EXPECT_EQ(db.GetEtfSectorName(1000), "Unclassified");
    EXPECT_EQ(fs.StockRecordBytes(1000).substr(10, 1), "P");
}

TEST_F(EtfSectorNames, WriteProtectedFileAnswersWithoutStoring) {
    ::chmod(fs.suite.Root().c_str(), 0755);
    ::chmod(fs.Path("archives/sdbfact2.adm").c_str(), 0444);
    const std::string before = fs.suite.ReadFile("archives/sdbfact2.adm");
    EXPECT_TRUE(RunAsUnprivilegedUser([] {
        CDbFact db;
        return db.Load() && db.GetEtfSectorName(1000) == "Metals" && db.GetEtfSectorName(1000) == "Metals";
    }));
    EXPECT_EQ(fs.suite.ReadFile("archives/sdbfact2.adm"), before);
}

// Known rows whose symbol ends in the inactive apostrophe match only while inactive stocks are
// classified and the apostrophe is shown; blank symbols and names never get past the guard.
TEST(EtfSectorGuess, InactiveKnownRowsAndBlankRecords) {
    KnownEtfSectorTable::Reset();
    FactsheetSuite fs;
    fs.stocks.clear();
    fs.stocks[1000] = Etf("", "NO SYMBOL FUND");
    fs.stocks[1001] = Etf("NONAME", "");
    fs.stocks[111997] = Etf("FGB-T", "FIRST ASSET CANADIAN ETF", "", 'D');
    fs.WriteAll();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    struct Case {
        int number;
        int excludeInactive;
        bool apostrophe;
        int code;
    } cases[] = {
        {1000, 0, true, 0},   {1001, 0, true, 0},     {111997, 1, true, 0},
        {111997, 0, true, 2}, {111997, 0, false, 17}, // without the mark the name decides
    };
    for (const Case& c : cases) {
        db.ExcludeInactiveStocks = c.excludeInactive;
        db.AppendApostropheToDelistedSymbol = c.apostrophe;
        EXPECT_EQ(db.GuessEtfSectorCode(c.number), c.code)
            << c.number << " " << c.excludeInactive << c.apostrophe;
    }
    KnownEtfSectorTable::Reset();
}

TEST(Footnotes, RemarksOfOneMarket) {
    FactsheetSuite fs;
    // 4294967313 would wrap to 17 in 32 bits; it saturates instead.
    fs.WriteTable("cdbnotes.adm",
                  {"17,First remark", "170,Not for 17", "17 without a comma", "17,Second, with commas", "17,",
                   "x17,not a number", "4294967313,huge", "1000,commodity side", "17,Last   "});
    fs.WriteTable("sdbnotes.adm", {"1000,Stock remark", "17,stock side"});
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetFootNotes({17, 0, 0}), "First remark Second, with commas  Last");
    EXPECT_EQ(db.GetFootNotes({170, 0, 0}), "Not for 17");
    EXPECT_EQ(db.GetFootNotes({1000, 1, 0}), "Stock remark");
    EXPECT_EQ(db.GetFootNotes({17, 1, 0}), "stock side");
    EXPECT_EQ(db.GetFootNotes({33, 0, 0}), "");
    fs.suite.RemoveFile("archives/cdbnotes.adm");
    EXPECT_EQ(db.GetFootNotes({17, 0, 0}), "");
    EXPECT_EQ(RaisedText([&] { db.GetFootNotes({17, 2, 0}); }), "Unkonwn IsStock in CDbFact::GetFootNotes");
}

// A footnote file with a NUL byte in a line (a crash can leave a zero-filled block) is refused with
// an error naming the line, for every market: the damaged line may have been one of its remarks.
TEST(Footnotes, AFileWithANulByteIsRefusedAtThatLine) {
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    const std::vector<std::string> notes = {"17,First remark", "1000,Other market", "17,Last remark"};
    for (const auto& [file, sideOfFile] : {std::pair{"cdbnotes.adm", 0}, std::pair{"sdbnotes.adm", 1}}) {
        const int side = sideOfFile; // a lambda captures a variable, not a structured binding (C++17)
        fs.WriteTable(file, notes);
        ASSERT_EQ(db.GetFootNotes({17, side, 0}), "First remark Last remark");
        for (const DamagedFile& d : DamagedCopies(notes)) {
            SCOPED_TRACE(std::string(file) + ": " + d.what);
            fs.suite.WriteFile(std::string("archives/") + file, d.content);
            const std::string refusal = fs.Path(std::string("archives/") + file) + ": line " +
                                        std::to_string(d.line) + " holds a NUL byte";
            EXPECT_EQ(RaisedText([&] { db.GetFootNotes({17, side, 0}); }), refusal);
            EXPECT_EQ(RaisedText([&] { db.GetFootNotes({33, side, 0}); }), refusal);
        }
        fs.suite.RemoveFile(std::string("archives/") + file);
    }
}

// The group of each kind of market, and the markets of no group: GetMarketGroup raises for them,
// FindMarketGroup answers -1.
TEST(MarketGroup, OfEachKind) {
    FactsheetSuite fs;
    fs.commodityLines = {"17,SP,CME,S&P 500 Index,2,,,,,,,,,,,,USD,19820421",
                         "1500,COTX,COT,Commitments",
                         "1501,GDPX,ECON,Gross Domestic Product",
                         "1502,QRXI,IndIndex,Industry Index",
                         "2339,COTY,COT,Commitments",
                         "2260,EURUSD,FOREX,Euro",
                         "2450,COTZ,COT,Commitments",
                         "4500,X,CME,Reserved"};
    fs.WriteCommodities();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    const std::pair<MarketIdType, int> groups[] = {
        {{1000, 1, 0}, 0},  {{17, 0, 0}, 1},    {{17, 0, 1}, 1},    {{2260, 0, 0}, 2},  {{2450, 0, 0}, 2},
        {{1500, 0, 0}, -1}, {{1501, 0, 0}, -1}, {{1502, 0, 0}, -1}, {{2339, 0, 0}, -1}, {{4500, 0, 0}, -1}};
    for (const auto& [id, group] : groups) {
        SCOPED_TRACE(std::to_string(id.number) + " (" + std::to_string(id.IsStock) + ")");
        EXPECT_EQ(db.FindMarketGroup(id), group);
        if (group >= 0)
            EXPECT_EQ(db.GetMarketGroup(id), group);
        else
            EXPECT_EQ(RaisedMessage([&, number = id.number] {
                          db.GetMarketGroup({number, 0, 0});
                      }),
                      "unclassified series " + std::to_string(id.number) + " (0)");
    }
}

} // namespace
