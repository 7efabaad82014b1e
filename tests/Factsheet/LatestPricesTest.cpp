// The browser's latest prices: the price cells as a table of day records made here, what the reads
// write back into the factsheet (and what they leave alone), a stock block's closes, failed reads,
// the Last Date sort key, and the same over price files written by the program's writer.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "BrowserFixture.h"
#include "Factsheet/FactSheetList.h"
#include "Factsheet/LatestPrices.h"
#include "PriceFixtures.h"
#include "Util/Errors.h"
#include "Util/Settings.h"
#include "cdbio/PriceFileFormat.h"

namespace {

using namespace factsheet_browser;

struct C {
    int32_t key;
    double close;
};

// A prepared day; no contracts gives an empty day.
PriceDay MakeDay(int32_t date, const std::vector<C>& contracts) {
    PriceDay d;
    if (contracts.empty()) return d;
    d.Reserve(static_cast<int>(contracts.size()), true);
    d.date = date;
    for (const C& c : contracts) {
        SingleContractDataDayFloatCore r;
        r.date = date;
        r.firstKey = c.key;
        r.close = r.unadjustedClose = c.close;
        d.records[d.count++] = r;
    }
    return d;
}

// Histories by market, answered by the read the prices are given; counts the reads per market.
struct Histories {
    struct History {
        int32_t first = -1, last = -1;
        std::vector<C> lastDay, previousDay;
        std::string raises;
    };
    std::map<std::tuple<int, int, int>, History> byMarket;
    std::map<std::tuple<int, int, int>, int> reads;

    PriceHistoryRead Read() {
        return
            [this](const MarketIdType& id, int* first, int* last, PriceDay* lastDay, PriceDay* previousDay) {
                const auto key = std::make_tuple(id.number, id.IsStock, id.IsOption);
                ++reads[key];
                *first = *last = -1;
                lastDay->MakeEmpty();
                previousDay->MakeEmpty();
                const auto found = byMarket.find(key);
                if (found == byMarket.end()) return;
                const History& h = found->second;
                if (!h.raises.empty()) RaiseError(h.raises.c_str());
                *first = h.first;
                *last = h.last;
                *lastDay = MakeDay(h.last, h.lastDay);
                *previousDay = MakeDay(h.last - 1, h.previousDay);
            };
    }
};

class Prices : public testing::Test {
protected:
    void SetUp() override { GlobalSettings->SetIncludeLastPrice(true); }
    CString Cell(LatestPrices& p, int number, int isStock, int field) {
        return p.CellText(*f.db, MarketIdType(number, isStock, 0), field);
    }
    CString Stored(int number, int isStock, int field) {
        return f.db->GetFact(MarketIdType(number, isStock, 0), field);
    }
    BrowserFacts f;
    Histories h;
};

TEST_F(Prices, CellsOfACommodityMarketFromItsLastTwoDays) {
    struct Case {
        const char* what;
        int market;
        std::vector<C> last, previous;
        int32_t lastDate;
        const char *date, *close, *change, *storedClose;
    };
    const Case cases[] = {
        {"key 54, then a monthly contract",
         1,
         {{54, 50.5}, {202503, 51}},
         {{54, 49.5}, {202503, 50}},
         20241231,
         "20241231",
         " 51.00",
         "+2.00%",
         "50.5"},
        {"only a contract five months back",
         1,
         {{54, 50}},
         {{54, 40}},
         20241231,
         "20241231",
         " 50.00",
         "+25.00%",
         "50"},
        {"previous day of another key",
         1,
         {{202503, 105}},
         {{202506, 100}},
         20241231,
         "20241231",
         " 105.00",
         "+100.00%",
         "105"},
        {"105 after 100",
         1,
         {{202503, 105}},
         {{202503, 100}},
         20241231,
         "20241231",
         " 105.00",
         "+5.00%",
         "105"},
        {"95 after 100", 1, {{202503, 95}}, {{202503, 100}}, 20241231, "20241231", " 95.00", "-5.00%", "95"},
        {"equal closes",
         1,
         {{202503, 100}},
         {{202503, 100}},
         20241231,
         "20241231",
         " 100.00",
         "0.00%",
         "100"},
        {"previous 0", 1, {{202503, 105}}, {{202503, 0}}, 20241231, "20241231", " 105.00", "+100.00%", "105"},
        {"previous 0, negative last",
         1,
         {{202503, -5}},
         {{202503, 0}},
         20241231,
         "20241231",
         " -5.00",
         "-100.00%",
         "-5"},
        {"last 0", 1, {{202503, 0}}, {{202503, 100}}, 20241231, "20241231", " 0.00", "-100.00%", "0"},
        {"last 0 after a negative close",
         1,
         {{202503, 0}},
         {{202503, -5}},
         20241231,
         "20241231",
         " 0.00",
         "-100.00%",
         "0"},
        {"both 0", 1, {{202503, 0}}, {{202503, 0}}, 20241231, "20241231", " 0.00", " -", "0"},
        {"no previous day", 1, {{202503, 105}}, {}, 20241231, "20241231", " 105.00", "+100.00%", "105"},
        {"empty days, no history", 1, {}, {}, -1, "-1", " -", " -", ""},
        {"a fractional format (32nds)",
         3,
         {{202503, 105.5}},
         {{202503, 105}},
         20241231,
         "20241231",
         " 105.500",
         "+0.48%",
         "105.5"},
        {"no history, an option start date", 8, {}, {}, -1, "20241129 Options", " -", " -", ""},
    };
    h.byMarket[{8, 0, 1}] = {20000103, 20241129, {{202412, 3}}, {{202412, 2}}, ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.Reload();
        h.reads.clear();
        h.byMarket[{c.market, 0, 0}] = {c.lastDate == -1 ? -1 : 20000103, c.lastDate, c.last, c.previous, ""};
        LatestPrices p(h.Read());
        // Any order of the cells gives the same texts from one read of the history.
        EXPECT_EQ(Cell(p, c.market, 0, 79), c.change);
        EXPECT_EQ(Cell(p, c.market, 0, 80), c.close);
        EXPECT_EQ(Cell(p, c.market, 0, 23), c.date);
        EXPECT_EQ(Cell(p, c.market, 0, 80), c.close);
        EXPECT_EQ(Cell(p, c.market, 0, 79), c.change);
        EXPECT_EQ((h.reads[{c.market, 0, 0}]), 1);
        // The Last Date cell stores the last date and the first contract's close.
        EXPECT_EQ(Stored(c.market, 0, 23), c.lastDate == -1 ? CString("-1") : CString(c.date));
        EXPECT_EQ(Stored(c.market, 0, 80), c.storedClose);
    }
}

TEST_F(Prices, ChangeTextsAndNearestPoints) {
    struct Change {
        double previous, last;
        const char* text;
    };
    for (const Change& c : std::vector<Change>{{100, 105, "+5.00%"},
                                               {100, 100, "0.00%"},
                                               {200, 150, "-25.00%"},
                                               {kNoClose, 105, " -"},
                                               {0, kNoClose, " -"},
                                               {100, kNoClose, "-100.00%"},
                                               {0, -3, "-100.00%"},
                                               {-4, 0, "-100.00%"}})
        EXPECT_EQ(PercentChangeText(c.previous, c.last), c.text) << c.previous << " -> " << c.last;

    struct Points {
        int cvf;
        double price;
        int32_t points;
    };
    for (const Points& c : std::vector<Points>{{2, 12.3456, 1235},
                                               {2, 12.3449, 1234},
                                               {2, -1.236, -124},
                                               {0, 7.6, 8},
                                               {4, 0.75, 7500},
                                               {-3, 105.5, 10516},
                                               {-3, 105.49, 10516}, // the nearest 32nd, 15.68 -> 16
                                               {-2, 3.53, 308},
                                               {-8, 1 + 1.0 / 128, 1002},
                                               {-1, 2.9999, 30}})
        EXPECT_EQ(NearestPoints(c.cvf, c.price), c.points) << c.cvf << " " << c.price;
}

TEST_F(Prices, WriteBacksHappenOnlyWhenTheStoredValueDiffers) {
    h.byMarket[{1, 0, 0}] = {20000103, 20241231, {{54, 50.5}, {202503, 51}}, {{202503, 50}}, ""};
    LatestPrices p(h.Read());
    EXPECT_EQ(Cell(p, 1, 0, 23), "20241231");
    EXPECT_EQ(f.db->CommodityFactsDirty, 1);
    f.db->SaveCommodityFacts();
    const std::string saved = f.fs.suite.ReadFile("archives/cdbfacts.adm");
    EXPECT_NE(saved.find("20241231"), std::string::npos);

    // A new showing (the factsheet loaded again) reads again, finds the same values and writes
    // nothing: cdbfacts.adm is not rewritten.
    f.db->Load();
    p.NewShowing();
    EXPECT_EQ(Cell(p, 1, 0, 23), "20241231");
    EXPECT_EQ((h.reads[{1, 0, 0}]), 2);
    EXPECT_EQ(f.db->CommodityFactsDirty, 0);

    // With the latest prices off nothing is read: the stored fields show, Last Close is empty.
    GlobalSettings->SetIncludeLastPrice(false);
    p.NewShowing();
    EXPECT_EQ(Cell(p, 1, 0, 23), "20241231");
    EXPECT_EQ(Cell(p, 1, 0, 80), "");
    EXPECT_EQ(Cell(p, 1, 0, 79), "");
    EXPECT_EQ((h.reads[{1, 0, 0}]), 2);
}

TEST_F(Prices, AStockBlockStoresEveryMembersClosesOnceAndSkipsIndexAndInactiveStocks) {
    auto stock = [](const std::string& symbol, const std::string& cvf, char status = 'A') {
        StockRecordSpec s;
        s.status = status;
        s.symbol = symbol;
        s.name = symbol + " CORP";
        s.exchange = "NYSE";
        s.cvf = cvf;
        s.currency = "USD";
        s.startDate = "19900102";
        return s;
    };
    f.fs.stocks[4000] = stock("IDX", "2");
    f.fs.stocks[4000].latestClose = 777;
    f.fs.stocks[4000].hasLatestClose = true;
    f.fs.stocks[4001] = stock("ABC", "2");
    f.fs.stocks[4002] = stock("BND", "-3");
    f.fs.stocks[4003] = stock("GONE", "2", 'D');
    f.fs.stocks[4004] = stock("DEF", "2");
    f.Reload();
    auto closes = [&](int number) {
        const std::string r = f.fs.StockRecordBytes(number);
        return std::make_pair(r.substr(234, 4), r.substr(238, 4));
    };
    auto le = [](int32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return s;
    };
    const auto indexBefore = closes(4000), goneBefore = closes(4003);
    h.byMarket[{4002, 1, 0}] = {20000103,
                                20241231,
                                {{0, 10}, {1, 12.3456}, {2, 105.49}, {3, 7}, {4, 20}, {9, 1}},
                                {{0, 9}, {1, 12.3456}, {2, 105}, {3, 6}, {4, 19}},
                                ""};
    h.byMarket[{4001, 1, 0}] = h.byMarket[{4004, 1, 0}] = h.byMarket[{4002, 1, 0}];
    LatestPrices p(h.Read());
    EXPECT_EQ(Cell(p, 4001, 1, 80), " 12.35");
    EXPECT_EQ(Cell(p, 4001, 1, 79), "0.00%");
    EXPECT_EQ(Cell(p, 4004, 1, 79), "+5.26%");
    EXPECT_EQ(Cell(p, 4004, 1, 80), " 20.00");
    EXPECT_EQ(Cell(p, 4002, 1, 23), Stored(4002, 1, 23));
    int blockReads = 0;
    for (const auto& [market, n] : h.reads)
        blockReads += n;
    EXPECT_EQ(blockReads, 1) << "one read for the whole block";
    // Both closes rounded to the nearest point of each member's format.
    EXPECT_EQ(closes(4001), std::make_pair(le(1235), le(1235)));
    EXPECT_EQ(closes(4002), std::make_pair(le(10516), le(10500)));
    EXPECT_EQ(closes(4004), std::make_pair(le(2000), le(1900)));
    EXPECT_EQ(closes(4000), indexBefore) << "index numbers are left alone";
    EXPECT_EQ(closes(4003), goneBefore) << "inactive stocks are left alone";

    // Unchanged closes are not written again: a byte changed behind the factsheet's back stays.
    f.fs.PokeStockRecord(4004, 10, "X");
    p.NewShowing();
    EXPECT_EQ(Cell(p, 4004, 1, 80), " 20.00");
    EXPECT_EQ(f.fs.StockRecordBytes(4004)[10], 'X');
    // A changed close is written (and the record written back from the factsheet's copy).
    h.byMarket[{4004, 1, 0}].lastDay[4].close = 21;
    p.NewShowing();
    EXPECT_EQ(Cell(p, 4004, 1, 80), " 21.00");
    EXPECT_EQ(closes(4004).first, le(2100));
}

TEST_F(Prices, AFailedReadShowsDashesAndItsMessageOncePerShowing) {
    h.byMarket[{1, 0, 0}] = {0, 0, {}, {}, "File corrupt: archives/prices/1.dat"};
    h.byMarket[{1001, 1, 0}] = {0, 0, {}, {}, "File corrupt: archives/stocks/1000.dat"};
    LatestPrices p(h.Read());
    int signalled = 0;
    p.OnError = [&] { ++signalled; };
    for (int repaint = 0; repaint < 3; ++repaint)
        for (int field : {23, 79, 80}) {
            EXPECT_EQ(Cell(p, 1, 0, field), " -");
            EXPECT_EQ(Cell(p, 1001, 1, field == 23 ? 80 : field), " -");
        }
    EXPECT_EQ(signalled, 2);
    EXPECT_EQ(p.TakeErrors(),
              (std::vector<CString>{
                  "The latest prices of market 1 could not be read: File corrupt: archives/prices/1.dat",
                  "The latest prices of stocks 1000 to 1049 could not be read: File corrupt: "
                  "archives/stocks/1000.dat"}));
    EXPECT_TRUE(p.TakeErrors().empty());
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(1, 0, 0)), -1);
    EXPECT_EQ(Stored(1, 0, 23), "") << "a failed read stores nothing";
    p.NewShowing();
    EXPECT_EQ(Cell(p, 1, 0, 80), " -");
    EXPECT_EQ(p.TakeErrors().size(), 1u);
}

TEST_F(Prices, LastDateKeyReadsOnlyCommodityMarketsWithoutALastDate) {
    h.byMarket[{1, 0, 0}] = {20000103, 20241129, {{202503, 5}}, {}, ""};
    LatestPrices p(h.Read());
    ASSERT_LE(f.db->GetLastDate(MarketIdType(1, 0, 0)), 0) << "the fixture has no collect date";
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(1, 0, 0)), 20241129);
    EXPECT_EQ(Stored(1, 0, 23), "20241129");
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(2, 0, 0)), -1) << "no history";
    EXPECT_EQ(Stored(2, 0, 23), "-1");
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(1000, 1, 0)), 20261211) << "a stock's own last date";
    EXPECT_EQ(h.reads.size(), 2u);
    // The list sorts by it, reading each market at most once.
    FactSheetListClass list;
    list.LastDateKey = [&](const MarketIdType& id) { return p.LastDateKey(*f.db, id); };
    list.Search(CDbFact::AllFutures, "", "Name", "All Commodity Types", {});
    list.SortColumn = -23;
    ASSERT_TRUE(list.SortByColumn(false, {}, nullptr));
    EXPECT_EQ(list.Shown(0)->Id.number, 1);
    for (const auto& [market, n] : h.reads)
        EXPECT_EQ(n, 1) << std::get<0>(market);
    // With the prices off the factsheet answers.
    GlobalSettings->SetIncludeLastPrice(false);
    const size_t read = h.reads.size();
    LatestPrices off(h.Read());
    EXPECT_EQ(off.LastDateKey(*f.db, MarketIdType(2001, 0, 0)), f.db->GetLastDate(MarketIdType(2001, 0, 0)));
    EXPECT_EQ(h.reads.size(), read);
}

TEST_F(Prices, StocksSortByTheCloseTheirCellsShow) {
    h.byMarket[{1000, 1, 0}] = {20000103, 20241231, {{0, 30}, {1, 10}, {2, 20}}, {}, ""};
    LatestPrices p(h.Read());
    FactSheetListClass list;
    list.StockCloseText = [&](const MarketIdType& id) { return p.CellText(*f.db, id, 80); };
    list.Search(CDbFact::AllStocks, "", "Name", "All Security Types", {});
    ASSERT_GE(list.ShownCount(), 4);
    for (bool ascending : {true, false}) {
        list.SortColumn = ascending ? 80 : -80;
        ASSERT_TRUE(list.SortByColumn(ascending, {}, nullptr));
        const std::vector<int> order = ShownNumbers(list);
        const std::vector<int> priced = ascending ? std::vector<int>(order.begin(), order.begin() + 3)
                                                  : std::vector<int>(order.end() - 3, order.end());
        EXPECT_EQ(priced,
                  ascending ? (std::vector<int>{1001, 1002, 1000}) : (std::vector<int>{1000, 1002, 1001}))
            << "rows without a close sort after the priced ones when ascending";
    }
}

// The same over price files written by the program's writer, read through the adjusted stream.
TEST_F(Prices, PriceFilesGiveTheCellsAndACorruptFileOneMessage) {
    using namespace pricefixture;
    pricefixture::Pools pools;
    auto c = [](int32_t key, int32_t close) { return Contract(key, 0, close, close, close, close, 10, 100); };
    WritePriceFile(f.fs.suite, {1, 0, 0},
                   {Day(20241227, {c(54, 4900), c(202503, 4990)}),
                    Day(20241230, {c(54, 5000), c(202503, 5100)}),
                    Day(20241231, {c(54, 5050), c(202503, 5355)})});
    WritePriceFile(f.fs.suite, {1000, 1, 0},
                   {Day(20241230, {c(0, 1000), c(1, 2000)}), Day(20241231, {c(0, 1050), c(1, 2100)})});
    const std::string corrupt =
        pricefile::PriceFilePath(CString(f.fs.suite.SuiteDir()), MarketIdType(7, 0, 0), false).str();
    f.fs.suite.WriteFile(corrupt.substr(f.fs.suite.SuiteDir().size()), std::string(600, '\xff'));
    LatestPrices p(ReadAdjustedPriceHistory);
    EXPECT_EQ(Cell(p, 1, 0, 23), "20241231");
    EXPECT_EQ(Cell(p, 1, 0, 80), " 53.55");
    EXPECT_EQ(Cell(p, 1, 0, 79), "+5.00%");
    EXPECT_EQ(Stored(1, 0, 80), "50.5");
    EXPECT_EQ(Cell(p, 1000, 1, 80), " 10.50");
    EXPECT_EQ(Cell(p, 1000, 1, 79), "+5.00%");
    EXPECT_EQ(Cell(p, 1001, 1, 80), " 21.00");
    EXPECT_EQ(Cell(p, 2, 0, 80), " -") << "no price file";
    EXPECT_TRUE(p.TakeErrors().empty());
    for (int repaint = 0; repaint < 3; ++repaint)
        EXPECT_EQ(Cell(p, 7, 0, 80), " -");
    const std::vector<CString> errors = p.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Find("The latest prices of market 7 could not be read: "), 0) << errors[0].str();
    p.NewShowing();
    EXPECT_EQ(Cell(p, 7, 0, 80), " -");
    EXPECT_EQ(p.TakeErrors().size(), 1u) << "the next showing reads the file again and tells again";
}

} // namespace
