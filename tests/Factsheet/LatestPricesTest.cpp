// The browser's latest prices: the price cells as a table of day records made here, what the reads
// write back into the factsheet (and what they leave alone), a stock block's closes, failed reads,
// the Last Date sort key, the same over price files written by the program's writer, and the
// factsheet dialog's display paths followed by its save.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "BrowserFixture.h"
#include "Factsheet/ColumnSets.h"
#include "Factsheet/FactSheetList.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "Factsheet/LatestPrices.h"
#include "PriceFixtures.h"
#include "SearchAreaControls.h"
#include "Util/Errors.h"
#include "Util/Settings.h"
#include "cdbio/PriceFileFormat.h"
#include "demo/DemoSuite.h"
#include "platform/Paths.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

using namespace factsheet_browser;

// Gives LatestPrices prepared day records and checks both results of a read: the text of the cell
// and the value left in the factsheet. Short lists of key and close become days, and Histories
// hands them out through the read function while counting reads per market, so a test can also
// tell when nothing was read again. Later tests put written price files, and then the whole
// factsheet dialog, in place of the prepared histories. A changed history is seen after a new
// showing has been started, because what was read is kept until then.
struct C {
    int32_t key;
    double close;
};

// A prepared day; no contracts gives an empty day.
PriceDay MakeDay(int32_t date, const std::vector<C>& contracts) {
    // An empty list returns the day before a date is set, so a day without contracts is also a day
    // without a date.
    PriceDay d;
    if (contracts.empty()) return d;
    // Room must be reserved before the loop, which writes to records by index and counts up
    // itself.
    d.Reserve(static_cast<int>(contracts.size()), true);
    d.date = date;
    for (const C& c : contracts) {
        SingleContractDataDayFloatCore r;
        r.date = date;
        r.firstKey = c.key;
        // Both close fields get the same value, so the expected texts do not depend on which of
        // them is used.
        r.close = r.unadjustedClose = c.close;
        d.records[d.count++] = r;
    }
    return d;
}

// Histories by market, answered by the read the prices are given; counts the reads per market.
struct Histories {
    // The defaults describe a market without history: dates of -1 and empty days. A non-empty
    // raises makes the read fail with that text instead of giving days.
    struct History {
        int32_t first = -1, last = -1;
        std::vector<C> lastDay, previousDay;
        std::string raises;
    };
    // The key is number, stock flag, option flag, so {8, 0, 0} and {8, 0, 1} are the futures and
    // the options of market 8 and are counted apart.
    std::map<std::tuple<int, int, int>, History> byMarket;
    std::map<std::tuple<int, int, int>, int> reads;

    // The function keeps a pointer to this object, which therefore has to outlive the LatestPrices
    // it is given to. It looks the market up at each call, so a history changed later is served at
    // the next read.
    PriceHistoryRead Read() {
        return
            [this](const MarketIdType& id, int* first, int* last, PriceDay* lastDay, PriceDay* previousDay) {
                const auto key = std::make_tuple(id.number, id.IsStock, id.IsOption);
                // Counted before anything can return or fail, so reads of unknown markets and
                // failed reads count too.
                ++reads[key];
                *first = *last = -1;
                // The outputs are reset first: a market without an entry then reports dates of -1
                // and two empty days, and a read that fails leaves no old records behind.
                lastDay->MakeEmpty();
                previousDay->MakeEmpty();
                const auto found = byMarket.find(key);
                if (found == byMarket.end()) return;
                // The previous day's date is the last date less one as a plain number, 20241231
                // giving 20241230, so the last dates used here should not be the first of a month.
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
    // Set anew for each test, since some tests switch the latest prices off and the setting is
    // global.
    void SetUp() override { GlobalSettings->SetIncludeLastPrice(true); }
    // Asking for a cell is not a mere lookup: it may read the history and write date and close
    // into the factsheet. The order of Cell and Stored in a test therefore matters.
    CString Cell(LatestPrices& p, int number, int isStock, int field) {
        return p.CellText(*f.db, MarketIdType(number, isStock, 0), field);
    }
    // Asks the factsheet directly, past the prices, and so shows what a read has left there.
    CString Stored(int number, int isStock, int field) {
        return f.db->GetFact(MarketIdType(number, isStock, 0), field);
    }
    BrowserFacts f;
    Histories h;
};

// Field 23 is the last date, 80 the last close and 79 the change. The shown close and the stored
// one can differ: with keys 54 and 202503 the cell shows the monthly contract's 51, up 2% from 50,
// while the first record's 50.5 is stored.
TEST_F(Prices, CellsOfACommodityMarketFromItsLastTwoDays) {
    struct Case {
        const char* what;
        int market;
        std::vector<C> last, previous;
        int32_t lastDate;
        const char *date, *close, *change, *storedClose;
        // Used for market 8 alone: without a futures history its cell falls back to the options'
        // last date, marked with the word Options.
        int32_t optionsLastDate = 20241129; // of market 8's options; -1: they have no history
    };
    // The change compares the same contract key on both days. 202503 today against 202506 before
    // has no partner and counts as a rise from nothing, +100.00%, just like an empty previous day.
    // A missing close shows a dash and stores nothing, while a close of 0 is a real price and is
    // stored.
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
         "+100.00%",
         "0"},
        {"a rise from a negative close",
         1,
         {{202503, -5}},
         {{202503, -10}},
         20241231,
         "20241231",
         " -5.00",
         "+50.00%",
         "-5"},
        {"a fall from a negative close",
         1,
         {{202503, -15}},
         {{202503, -10}},
         20241231,
         "20241231",
         " -15.00",
         "-50.00%",
         "-15"},
        {"a missing last close",
         1,
         {{202503, kMissingDoublePrice}},
         {{202503, 100}},
         20241231,
         "20241231",
         " -",
         " -",
         ""},
        {"a missing previous close",
         1,
         {{202503, 105}},
         {{202503, kMissingDoublePrice}},
         20241231,
         "20241231",
         " 105.00",
         " -",
         "105"},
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
        {"no history, options without one either", 8, {}, {}, -1, "-1", " -", " -", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The histories are shared by all cases, so the options entry of an earlier case has to go
        // before this one decides whether to add its own.
        h.byMarket.erase({8, 0, 1});
        if (c.optionsLastDate > 0)
            h.byMarket[{8, 0, 1}] = {20000103, c.optionsLastDate, {{202412, 3}}, {{202412, 2}}, ""};
        // The reload drops what the earlier case wrote into the factsheet; without it an empty
        // stored close could not be told from a leftover.
        f.Reload();
        // Taken before the first cell is asked for, as that call may already replace the date.
        const CString storedDate = Stored(c.market, 0, 23);
        h.reads.clear();
        h.byMarket[{c.market, 0, 0}] = {c.lastDate == -1 ? -1 : 20000103, c.lastDate, c.last, c.previous, ""};
        // A new object for each case, because the days it has read are kept and would answer for
        // the changed history.
        LatestPrices p(h.Read());
        // Any order of the cells gives the same texts from one read of the history.
        EXPECT_EQ(Cell(p, c.market, 0, 79), c.change);
        EXPECT_EQ(Cell(p, c.market, 0, 80), c.close);
        EXPECT_EQ(Cell(p, c.market, 0, 23), c.date);
        EXPECT_EQ(Cell(p, c.market, 0, 80), c.close);
        EXPECT_EQ(Cell(p, c.market, 0, 79), c.change);
        // Five cell texts cost one read of the futures history. A look at the options is counted
        // under its own key and does not disturb this.
        EXPECT_EQ((h.reads[{c.market, 0, 0}]), 1);
        // The Last Date cell stores the last date and the first contract's close; without a
        // history the stored date stays.
        EXPECT_EQ(Stored(c.market, 0, 23), c.lastDate == -1 ? storedDate : CString(c.date));
        EXPECT_EQ(Stored(c.market, 0, 80), c.storedClose);
    }
}

// The change is (last - previous) / |previous|: from -10 to 5 it is 15 / 10, +150.00%, and from
// -0.5 to -0.49 it is 0.01 / 0.5, +2.00%. A previous close of 0 cannot be divided by, so the sign
// of the last close gives plus or minus 100%, and 0 after 0 gives a dash.
TEST_F(Prices, ChangeTextsAndNearestPoints) {
    struct Change {
        double previous, last;
        const char* text;
    };
    // A change is relative to the previous close's size, so a rise shows "+" whatever the sign
    // of the closes; a missing close on either side shows " -".
    for (const Change& c : std::vector<Change>{{100, 105, "+5.00%"},
                                               {100, 100, "0.00%"},
                                               {200, 150, "-25.00%"},
                                               {kNoClose, 105, " -"},
                                               {kNoClose, 0, " -"},
                                               {kNoClose, kNoClose, " -"},
                                               {0, kNoClose, " -"},
                                               {100, kNoClose, " -"},
                                               {-10, kNoClose, " -"},
                                               {0, 0, " -"},
                                               {0, 105, "+100.00%"},
                                               {0, -3, "-100.00%"},
                                               {100, 0, "-100.00%"},
                                               {-4, 0, "+100.00%"},
                                               {-10, -5, "+50.00%"},
                                               {-10, -15, "-50.00%"},
                                               {-10, 5, "+150.00%"},
                                               {-10, -10, "0.00%"},
                                               {-0.5, -0.49, "+2.00%"}})
        EXPECT_EQ(PercentChangeText(c.previous, c.last), c.text) << c.previous << " -> " << c.last;

    // A positive cvf is a number of decimals: 12.3456 with 2 gives 1234.56, rounded to 1235. A
    // negative one writes the fraction behind the whole number: 105.5 with -3 is 105 and 16/32, so
    // 10516. A fraction that rounds up to a whole carries over: 2.9999 with -1 becomes 30.
    // Negative prices round by size, -1.236 to -124.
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

// The dirty flag is the evidence. It is 1 after the first read changed the stored date and stays 0
// after a reload and a second read that found the same values, so merely looking at the factsheet
// does not cause its file to be written.
TEST_F(Prices, WriteBacksHappenOnlyWhenTheStoredValueDiffers) {
    h.byMarket[{1, 0, 0}] = {20000103, 20241231, {{54, 50.5}, {202503, 51}}, {{202503, 50}}, ""};
    LatestPrices p(h.Read());
    EXPECT_EQ(Cell(p, 1, 0, 23), "20241231");
    EXPECT_EQ(f.db->CommodityFactsDirty, 1);
    // Saved before the reload below, which would otherwise bring back the file without the new
    // date.
    f.db->SaveCommodityFacts();
    const std::string saved = f.fs.suite.ReadFile("archives/cdbfacts.adm");
    EXPECT_NE(saved.find("20241231"), std::string::npos);

    // A new showing (the factsheet loaded again) reads again, finds the same values and writes
    // nothing: cdbfacts.adm is not rewritten.
    f.db->Load();
    p.NewShowing();
    EXPECT_EQ(Cell(p, 1, 0, 23), "20241231");
    // The second read shows that NewShowing drops what was kept; the clean flag below is thus due
    // to equal values and not to a skipped read.
    EXPECT_EQ((h.reads[{1, 0, 0}]), 2);
    EXPECT_EQ(f.db->CommodityFactsDirty, 0);

    // With the latest prices off nothing is read: the stored fields show, Last Close is empty.
    GlobalSettings->SetIncludeLastPrice(false);
    // A new showing is started so that the empty cells come from the setting and not from prices
    // kept earlier.
    p.NewShowing();
    EXPECT_EQ(Cell(p, 1, 0, 23), "20241231");
    EXPECT_EQ(Cell(p, 1, 0, 80), "");
    EXPECT_EQ(Cell(p, 1, 0, 79), "");
    // The count still stands at 2, so neither the date nor the two price cells touched the
    // history.
    EXPECT_EQ((h.reads[{1, 0, 0}]), 2);
}

// The suite's own last date and close stay unless the history gives a value in their place,
// whether the Last Date cell or the Last Date sort key reads the history.
TEST_F(Prices, AReadWithoutAValueLeavesTheStoredDateAndClose) {
    struct Case {
        const char* what;
        int market;
        Histories::History history;
        const char* text; // the Last Date cell
        int32_t key;      // the sort key
        const char *date, *close;
    };
    // A contract that is present but has no close: the history then gives a last date to store and
    // no price.
    const C missing{202503, kMissingDoublePrice};
    // Date and close are stored independently. The options' date is shown in the cell but not
    // stored, so market 8 keeps 20241115 and its sort key is -1. A last date with a missing close,
    // or with no day at all, replaces the date and leaves 49.5 alone.
    const Case cases[] = {
        {"no history", 1, {}, "-1", -1, "20241115", "49.5"},
        {"no futures history, the options' date", 8, {}, "20241129 Options", -1, "20241115", "49.5"},
        {"a last date and a missing close",
         1,
         {20000103, 20241231, {missing}, {}, ""},
         "20241231",
         20241231,
         "20241231",
         "49.5"},
        {"a last date without a last day",
         1,
         {20000103, 20241231, {}, {}, ""},
         "20241231",
         20241231,
         "20241231",
         "49.5"},
        {"a failed read",
         1,
         {0, 0, {}, {}, "File corrupt: archives/prices/1.dat"},
         " -",
         -1,
         "20241115",
         "49.5"},
        {"a history",
         1,
         {20000103, 20241231, {{202503, 51}}, {}, ""},
         "20241231",
         20241231,
         "20241231",
         "51"},
    };
    f.fs.commodityLines[0] =
        Commodity(1, "CL", "NYMEX", "Crude Oil", "Energy", {{59, "1"}, {23, "20241115"}, {80, "49.5"}});
    f.fs.commodityLines[7] = Commodity(8, "C", "CBOT", "Corn", "Grains",
                                       {{24, "19850101"}, {15, ""}, {23, "20241115"}, {80, "49.5"}});
    h.byMarket[{8, 0, 1}] = {20000103, 20241129, {{202412, 3}}, {{202412, 2}}, ""};
    for (const Case& c : cases) {
        // Each case runs through the cell and through the sort key, as both read the history but
        // differ in what they store: the key stores the date alone.
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byKey ? ", sort key" : ", cell"));
            // Starts each pass from the lines set above, although the pass before may have saved
            // other values.
            f.Reload();
            // Kept as raw text to compare the saved file byte for byte where nothing was to be
            // stored.
            const std::string before = f.fs.suite.ReadFile("archives/cdbfacts.adm");
            h.byMarket[{c.market, 0, 0}] = c.history;
            LatestPrices p(h.Read());
            if (byKey)
                EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(c.market, 0, 0)), c.key);
            else
                EXPECT_EQ(Cell(p, c.market, 0, 23), CString(c.text));
            // Takes away the message that the failed read leaves behind; this test is about the
            // stored values.
            p.TakeErrors();
            EXPECT_EQ(Stored(c.market, 0, 23), CString(c.date));
            // Only the cell stores the close.
            EXPECT_EQ(Stored(c.market, 0, 80), CString(byKey ? "49.5" : c.close));
            // Without a value read the save leaves the file as the suite wrote it.
            f.db->SaveCommodityFacts();
            // A key of -1 marks the cases whose read gave no date. They must leave the factsheet
            // unchanged, so the save may not alter the file.
            if (c.key == -1) EXPECT_EQ(f.fs.suite.ReadFile("archives/cdbfacts.adm"), before);
            // Loads what was saved, so the same expectations are checked on the file's content and
            // not just in memory.
            f.db->Load();
            EXPECT_EQ(Stored(c.market, 0, 23), CString(c.date)) << "as saved";
            EXPECT_EQ(Stored(c.market, 0, 80), CString(byKey ? "49.5" : c.close)) << "as saved";
        }
    }
}

// One price history serves a whole block of stocks, with the contract key as the offset in the
// block: key 1 belongs to 4001 and key 4 to 4004. Asking for one member's cell stores the closes
// of all members that take part, each in its own price format.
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
    // The index number gets a close of its own, different from the 10 that the history holds under
    // key 0, so an overwrite would be noticed.
    f.fs.stocks[4000].latestClose = 777;
    f.fs.stocks[4000].hasLatestClose = true;
    f.fs.stocks[4001] = stock("ABC", "2");
    f.fs.stocks[4002] = stock("BND", "-3");
    // Status D makes this member inactive. The history has closes for its key 3 all the same,
    // which must be ignored.
    f.fs.stocks[4003] = stock("GONE", "2", 'D');
    f.fs.stocks[4004] = stock("DEF", "2");
    f.Reload();
    // Takes the two four-byte closes straight from the record in the file, the last one at 234 and
    // the previous one at 238, without the factsheet in between.
    auto closes = [&](int number) {
        const std::string r = f.fs.StockRecordBytes(number);
        return std::make_pair(r.substr(234, 4), r.substr(238, 4));
    };
    // Gives the value as four bytes, lowest first: 1235 is hex 04D3 and becomes D3 04 00 00. The
    // cast to unsigned keeps the shift well defined for negative values.
    auto le = [](int32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return s;
    };
    const auto indexBefore = closes(4000), goneBefore = closes(4003);
    // Key 9 has no stock record in this block, so the read also has to cope with a contract that
    // belongs to no member.
    h.byMarket[{4002, 1, 0}] = {20000103,
                                20241231,
                                {{0, 10}, {1, 12.3456}, {2, 105.49}, {3, 7}, {4, 20}, {9, 1}},
                                {{0, 9}, {1, 12.3456}, {2, 105}, {3, 6}, {4, 19}},
                                ""};
    // The same history stands under three members, because the block is read through whichever
    // member is asked for first.
    h.byMarket[{4001, 1, 0}] = h.byMarket[{4004, 1, 0}] = h.byMarket[{4002, 1, 0}];
    LatestPrices p(h.Read());
    EXPECT_EQ(Cell(p, 4001, 1, 80), " 12.35");
    EXPECT_EQ(Cell(p, 4001, 1, 79), "0.00%");
    EXPECT_EQ(Cell(p, 4004, 1, 79), "+5.26%");
    EXPECT_EQ(Cell(p, 4004, 1, 80), " 20.00");
    // A stock's last date is its stored text, so this cell needs nothing from the history.
    EXPECT_EQ(Cell(p, 4002, 1, 23), Stored(4002, 1, 23));
    // The reads are summed over all keys, as the one read may be counted under any member of the
    // block.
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

// A failure is kept like a successful read: repainting shows dashes without reading again or
// repeating the message. Only a new showing tries once more.
TEST_F(Prices, AFailedReadShowsDashesAndItsMessageOncePerShowing) {
    h.byMarket[{1, 0, 0}] = {0, 0, {}, {}, "File corrupt: archives/prices/1.dat"};
    h.byMarket[{1001, 1, 0}] = {0, 0, {}, {}, "File corrupt: archives/stocks/1000.dat"};
    LatestPrices p(h.Read());
    int signalled = 0;
    p.OnError = [&] { ++signalled; };
    for (int repaint = 0; repaint < 3; ++repaint)
        for (int field : {23, 79, 80}) {
            EXPECT_EQ(Cell(p, 1, 0, field), " -");
            // Field 23 of a stock does not come from the history, so the close is asked for
            // instead.
            EXPECT_EQ(Cell(p, 1001, 1, field == 23 ? 80 : field), " -");
        }
    // Eighteen cells were drawn from two failing histories, and the signal came once for each
    // history, not for each cell.
    EXPECT_EQ(signalled, 2);
    // The message names what was read: a single commodity market, or the whole block of stocks
    // from 1000 to 1049 although 1001 was asked for.
    EXPECT_EQ(p.TakeErrors(),
              (std::vector<CString>{
                  "The latest prices of market 1 could not be read: File corrupt: archives/prices/1.dat",
                  "The latest prices of stocks 1000 to 1049 could not be read: File corrupt: "
                  "archives/stocks/1000.dat"}));
    // Taking the errors empties the list, so a message cannot be shown twice.
    EXPECT_TRUE(p.TakeErrors().empty());
    // The sort key of a market whose read failed is -1, the same as without a history, and asking
    // for it adds no new message.
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(1, 0, 0)), -1);
    EXPECT_EQ(Stored(1, 0, 23), "") << "a failed read stores nothing";
    p.NewShowing();
    EXPECT_EQ(Cell(p, 1, 0, 80), " -");
    // One message this time, since the stock block has not been asked for in this showing.
    EXPECT_EQ(p.TakeErrors().size(), 1u);
}

TEST_F(Prices, LastDateKeyReadsOnlyCommodityMarketsWithoutALastDate) {
    h.byMarket[{1, 0, 0}] = {20000103, 20241129, {{202503, 5}}, {}, ""};
    LatestPrices p(h.Read());
    // The history is read just for markets without a stored last date; if the fixture gained one,
    // the checks below would prove nothing.
    ASSERT_LE(f.db->GetLastDate(MarketIdType(1, 0, 0)), 0) << "the fixture has no collect date";
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(1, 0, 0)), 20241129);
    EXPECT_EQ(Stored(1, 0, 23), "20241129");
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(2, 0, 0)), -1) << "no history";
    EXPECT_EQ(Stored(2, 0, 23), "") << "no history: nothing stored";
    EXPECT_EQ(p.LastDateKey(*f.db, MarketIdType(1000, 1, 0)), 20261211) << "a stock's own last date";
    // Markets 1 and 2 were read, the second one in vain; the stock was answered from its own
    // record.
    EXPECT_EQ(h.reads.size(), 2u);
    // The list sorts by it, reading each market at most once.
    FactSheetListClass list;
    // The sort asks through this callback, which refers to p, so p has to live as long as the list
    // sorts.
    list.LastDateKey = [&](const MarketIdType& id) { return p.LastDateKey(*f.db, id); };
    list.Search(CDbFact::AllFutures, "", "Name", "All Commodity Types", {});
    // A negative column means descending, matching the false passed to the sort. Market 1 has the
    // newest date and comes first.
    list.SortColumn = -23;
    ASSERT_TRUE(list.SortByColumn(false, {}, nullptr));
    EXPECT_EQ(list.Shown(0)->Id.number, 1);
    // The reads made before the sort are reused, and a sort comparing a row many times still costs
    // one read per market.
    for (const auto& [market, n] : h.reads)
        EXPECT_EQ(n, 1) << std::get<0>(market);
    // With the prices off the factsheet answers.
    GlobalSettings->SetIncludeLastPrice(false);
    // With the setting off, a new object has to answer from the factsheet, and the number of
    // markets read must not grow.
    const size_t read = h.reads.size();
    LatestPrices off(h.Read());
    EXPECT_EQ(off.LastDateKey(*f.db, MarketIdType(2001, 0, 0)), f.db->GetLastDate(MarketIdType(2001, 0, 0)));
    EXPECT_EQ(h.reads.size(), read);
}

TEST_F(Prices, StocksSortByTheCloseTheirCellsShow) {
    // One history holds the closes of three stocks: key 0 is 1000 at 30, key 1 is 1001 at 10, key
    // 2 is 1002 at 20.
    h.byMarket[{1000, 1, 0}] = {20000103, 20241231, {{0, 30}, {1, 10}, {2, 20}}, {}, ""};
    LatestPrices p(h.Read());
    FactSheetListClass list;
    // The list sorts by the very text the cell shows, so the order on screen cannot disagree with
    // the prices beside it.
    list.StockCloseText = [&](const MarketIdType& id) { return p.CellText(*f.db, id, 80); };
    list.Search(CDbFact::AllStocks, "", "Name", "All Security Types", {});
    // At least one row more than the three priced ones is needed, or the place of rows without a
    // close would go untested.
    ASSERT_GE(list.ShownCount(), 4);
    for (bool ascending : {true, false}) {
        list.SortColumn = ascending ? 80 : -80;
        ASSERT_TRUE(list.SortByColumn(ascending, {}, nullptr));
        const std::vector<int> order = ShownNumbers(list);
        // Ascending puts the priced rows first; descending is the exact reverse, so they are the
        // last three rows there.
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
    // Closes in the files are whole points: 5355 with two decimals is 53.55. The same value is
    // used for each price of the day.
    auto c = [](int32_t key, int32_t close) { return Contract(key, 0, close, close, close, close, 10, 100); };
    // The shown values come from 202503: 5355 after 5100 is +5.00%. The stored close is that of
    // the first contract, key 54, hence 50.5.
    WritePriceFile(f.fs.suite, {1, 0, 0},
                   {Day(20241227, {c(54, 4900), c(202503, 4990)}),
                    Day(20241230, {c(54, 5000), c(202503, 5100)}),
                    Day(20241231, {c(54, 5050), c(202503, 5355)})});
    WritePriceFile(f.fs.suite, {1000, 1, 0},
                   {Day(20241230, {c(0, 1000), c(1, 2000)}), Day(20241231, {c(0, 1050), c(1, 2100)})});
    // The path is cut back to the part below the suite's directory, because WriteFile takes names
    // relative to it.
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
    // A market without a price file shows a dash but is no failure, so no message may be waiting
    // before the corrupt file is read.
    EXPECT_TRUE(p.TakeErrors().empty());
    for (int repaint = 0; repaint < 3; ++repaint)
        EXPECT_EQ(Cell(p, 7, 0, 80), " -");
    const std::vector<CString> errors = p.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    // Find returning 0 means that the message begins with this text; the reader's own reason
    // follows it.
    EXPECT_EQ(errors[0].Find("The latest prices of market 7 could not be read: "), 0) << errors[0].str();
    p.NewShowing();
    EXPECT_EQ(Cell(p, 7, 0, 80), " -");
    EXPECT_EQ(p.TakeErrors().size(), 1u) << "the next showing reads the file again and tells again";
}

// Price files whose own structure shows the damage (the reader once took a wrong or empty last or
// previous day from them without a word): every cell of the market shows " -" and its message
// comes once per showing, naming the file; the sound file gives its last day.
TEST_F(Prices, AFileWhoseStructureShowsDamageGivesDashesAndOneMessagePerShowing) {
    using namespace pricefixture;
    pricefixture::Pools pools;
    const MarketIdType id(7, 0, 0);
    const std::string good = EncodePriceFile(FuturesHistory(20241101, 20241231), id, PriceFileOptions());
    pricefile::Header h;
    // The header of the sound file supplies real offsets for the cases, so the damaged pointers
    // lead to places that exist in the file and are merely the wrong ones.
    pricefile::DecodeHeader(reinterpret_cast<const uint8_t*>(good.data()), h);
    const std::string path = pricefile::PriceFilePath(CString(f.fs.suite.SuiteDir()), id, false).str();
    struct Case {
        const char* what;
        const char* field; // the header field damaged; null: the sound file
        int32_t value;
    };
    // The sound file runs through the same steps first. It shows that the dashes of the other
    // cases come from the one changed field and not from the way the file was made.
    for (const Case& c :
         {Case{"sound", nullptr, 0},
          Case{"tail pointer at the last record", "TailRecordOffset", h.LastAbsoluteOffset},
          Case{"tail pointer at the first record", "TailRecordOffset", 420},
          Case{"manifest pointer at the tail record", "ManifestOffset", h.TailRecordOffset}}) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so damage does not add up from case to case.
        std::string bytes = good;
        if (c.field) {
            uint8_t word[4];
            pricefile::PutInt32(word, c.value);
            // Overwrites the four bytes of one header field in place. The length stays the same,
            // and nothing else in the file moves.
            bytes.replace(pricefile::HeaderFieldAt(c.field), 4, reinterpret_cast<const char*>(word), 4);
        }
        ::WritePriceFile(path, bytes);
        LatestPrices p(ReadAdjustedPriceHistory);
        // Two showings of the same object: each has to read the damaged file again and give
        // exactly one message of its own.
        for (int showing = 0; showing < 2; ++showing) {
            p.NewShowing();
            // All three cells are asked for before the errors are taken, so one message covers the
            // three of them.
            const CString date = Cell(p, 7, 0, 23), close = Cell(p, 7, 0, 80), change = Cell(p, 7, 0, 79);
            const std::vector<CString> errors = p.TakeErrors();
            if (!c.field) {
                EXPECT_EQ(date, "20241231");
                EXPECT_NE(close, " -");
                EXPECT_NE(change, " -");
                EXPECT_TRUE(errors.empty());
                // The sound file has no message to check, so the rest of the loop is passed over.
                continue;
            }
            EXPECT_EQ(date, " -");
            EXPECT_EQ(close, " -");
            EXPECT_EQ(change, " -");
            ASSERT_EQ(errors.size(), 1u) << "showing " << showing;
            // The file as this system names it.
            EXPECT_EQ(errors[0], CString("The latest prices of market 7 could not be read: File corrupt: ") +
                                     platform::NormalizeSeparators(path));
        }
    }
}

// Comma field k of a cdbfacts.adm line (field 1 is the first).
std::string CommaField(const std::string& line, int k) {
    // Steps over k - 1 commas and returns what stands up to the next comma, carriage return or
    // end. For "1,CL,NYMEX" and k = 2 the start is 2 and the next comma is at 4, which gives "CL".
    // A line with fewer than k fields gives "".
    size_t start = 0;
    for (int i = 1; i < k; ++i) {
        start = line.find(',', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    return line.substr(start, line.find_first_of(",\r", start) - start);
}

// The line of a market in cdbfacts.adm text ("" when it has none).
std::string LineOf(const std::string& file, int number) {
    size_t at = 0;
    while (at < file.size()) {
        // find returns npos when the last line has no line feed; min turns that into the end of
        // the text.
        const size_t end = std::min(file.find('\n', at), file.size());
        const std::string line = file.substr(at, end - at);
        // Compares the whole first field, so market 9 is not mistaken for 19 or 90. A carriage
        // return stays at the end of the returned line.
        if (CommaField(line, 1) == std::to_string(number)) return line;
        at = end + 1;
    }
    return "";
}

// The same text with comma field k of a market's line replaced.
std::string WithField(std::string file, int number, int k, const std::string& text) {
    // The market must have a line with at least k fields, and a comma or carriage return must
    // follow field k; neither is checked here, so callers make sure of it first.
    const std::string line = LineOf(file, number);
    size_t start = 0;
    for (int i = 1; i < k; ++i)
        start = line.find(',', start) + 1;
    const size_t end = line.find_first_of(",\r", start);
    const std::string changed = line.substr(0, start) + text + line.substr(end);
    // The whole old line is searched for and replaced, which leaves the other lines and the line
    // ends as they were.
    file.replace(file.find(line), line.size(), changed);
    return file;
}

// Synthetic days for the demo's futures: market 9 without a history (its options end on
// 20241129), 18 rising from a negative close, 1 without its last close, every other market n at
// n + 100 after 100.
void SyntheticDays(const MarketIdType& id, int* first, int* last, PriceDay* lastDay, PriceDay* previousDay) {
    *first = *last = -1;
    // Resetting first means that the early return for market 9 reports no history at all, with
    // dates of -1 and empty days.
    lastDay->MakeEmpty();
    previousDay->MakeEmpty();
    // Just the futures of market 9 lack a history. Its options go on and end on 20241129, which is
    // the date the cell falls back to.
    if (id.number == 9 && id.IsOption == 0) return;
    *first = 20200102;
    *last = id.IsOption ? 20241129 : 20241231;
    // Market 17 closes at 117 after 100, so +17.00%; market 18 goes from -10 to -5, a rise of half
    // its size, +50.00%.
    const double close = id.number == 18 ? -5.0 : id.number == 1 ? kMissingDoublePrice : id.number + 100.0;
    *lastDay = MakeDay(*last, {{202503, close}});
    *previousDay = MakeDay(*last - 1, {{202503, id.number == 18 ? -10.0 : 100.0}});
}

// The factsheet dialog over the demo suite, whose market 9 holds its own last date and close.
class PanelPriceCells : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The suite's files come first, then the settings, then the change to the facts file, and
        // the load last, so the database starts with market 9's own values.
        ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
        suite.StartSettings();
        GlobalSettings->SetIncludeLastPrice(true);
        const std::string facts = suite.ReadFile("archives/cdbfacts.adm");
        // WithField relies on the line being there, so this is asserted before it is used.
        ASSERT_FALSE(LineOf(facts, 9).empty());
        before = WithField(WithField(facts, 9, 23, "20241115"), 9, 80, "70.5");
        suite.WriteFile("archives/cdbfacts.adm", before);
        db.Load();
        // For the picture the price columns stand beside the name.
        std::vector<int32_t>& columns = DefaultColumnSet(false, false);
        // Each field is moved to directly behind field 4, so the last one moved stands nearest to
        // it: the order becomes 4, 23, 80, 79, which the exported text below relies on.
        for (int32_t field : {79, 80, 23}) {
            columns.erase(std::find(columns.begin(), columns.end(), field));
            columns.insert(std::find(columns.begin(), columns.end(), 4) + 1, field);
        }
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the global pointer is cleared while
        // the database still exists.
        DbFact = nullptr;
        ResetDefaultColumnSets();
    }
    // Translates a field number into the panel's present column, or -1 when the field is not among
    // the columns.
    static int ColumnOf(TFactsheetPanel& p, int field) {
        for (int c = 0; c < p.Layout.ColumnCount; ++c)
            if (p.Layout.ColumnFields[c] == field) return c;
        return -1;
    }
    static int RowOf(TFactsheetPanel& p, int number) {
        for (int i = 0; i < p.List.ShownCount(); ++i)
            if (p.List.Shown(i)->Id.number == number) return i + 1;
        return -1;
    }
    // Invalidate marks the grid and Repaint draws it at once, so the cells have been asked for
    // when this returns.
    static void Paint(TFactsheetPanel& p) {
        p.DrawGrid->Invalidate();
        p.DrawGrid->PaintBox->Repaint();
    }
    std::string Stored(int number, int field) {
        return DbFact->GetFact(MarketIdType(number, 0, 0), field).str();
    }

    // Declared before the database, so the suite's files are removed after the database is gone.
    TempSuite suite;
    CDbFact db;
    std::string before; // cdbfacts.adm as the suite wrote it
};

// Painted, exported, printed and sorted by Last Date with the latest prices on, then closed (the
// dialog saves the factsheet): the file still holds market 9's own date and close, and the dates
// and closes the histories gave.
TEST_F(PanelPriceCells, DisplayingTheCellsKeepsTheSuitesOwnDateThroughTheSave) {
    ui::testing::Responder r;
    TFactsheet2Form dialog(nullptr);
    dialog.CreatePanel();
    // Replaced before the dialog is shown, so that even the first painting gets its prices from
    // the prepared days.
    dialog.Panel->ReadPriceHistory = SyntheticDays;
    std::map<int, std::vector<std::string>> shown;
    std::string exported;
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(
                ui::testing::RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 0; }));
            // The user shows the price columns, Last Date wide enough for an options date.
            SearchAreaControls(p.SearchArea).ShowLastPriceInfo->SetChecked(true);
            ASSERT_TRUE(ui::testing::RunUntil([&] { return !p.TabTimer->Enabled(); }));
            for (int field : {23, 80, 79})
                ASSERT_GT(ColumnOf(p, field), 0) << field;
            p.DrawGrid->SetColWidths(ColumnOf(p, 23), p.DrawGrid->Canvas().TextWidth("20241129 Options") + 8);
            // Market 9 has no futures history, so its stored date and close must survive each way
            // of displaying the cells; the name of the way is printed on failure.
            auto kept = [&](const char* path) {
                EXPECT_EQ(Stored(9, 23), "20241115") << path;
                EXPECT_EQ(Stored(9, 80), "70.5") << path;
            };
            Paint(p);
            kept("painted");
            for (int n : {1, 9, 17, 18}) {
                // The texts are kept in the order date, close, change, the order in which the
                // expectations below list them.
                for (int field : {23, 80, 79})
                    shown[n].push_back(p.GetText(ColumnOf(p, field), RowOf(p, n)));
            }
            kept("cell texts");
            ui::testing::RenderToPng(dialog, ui::testing::PngPath(KOVA_BINARY_DIR, "factsheet-price-cells"));
            // Each display path again on a fresh read of the histories.
            p.Prices.NewShowing();
            exported = p.TableResultsText();
            kept("exported");
            p.Prices.NewShowing();
            const std::string pdf = suite.Path("table.pdf");
            // Sends the printout to a file in the suite; the variable is removed straight after,
            // so that later printing in this process is not redirected.
            setenv("KOVA_PRINT_TO", pdf.c_str(), 1);
            p.PrintFactsheet();
            unsetenv("KOVA_PRINT_TO");
            kept("printed");
            p.Prices.NewShowing();
            // The sort box lists the columns from column 1 on, hence the - 1. Its change handler
            // is called directly afterwards to carry out the sort.
            SearchAreaControls(p.SearchArea).SortDD->SetItemIndex(ColumnOf(p, 23) - 1);
            p.SortDDChangeVoid();
            kept("sorted");
        })
        .Press("CancelButton");
    // Runs the scripted dialog to its end, including the save on closing, so the file can be read
    // below.
    dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false);
    EXPECT_TRUE(r.Unexpected().empty());

    using Texts = std::vector<std::string>;
    EXPECT_EQ(shown[9], (Texts{"20241129 Options", " -", " -"})) << "no history";
    EXPECT_EQ(shown[18], (Texts{"20241231", " -5.00", "+50.00%"})) << "a rise from -10 to -5";
    EXPECT_EQ(shown[1], (Texts{"20241231", " -", " -"})) << "a missing last close";
    EXPECT_EQ(shown[17], (Texts{"20241231", " 117.00", "+17.00%"}));
    // The exported row carries the same texts as the cells, with date, close and change side by
    // side in the column order set up above.
    EXPECT_NE(exported.find(",20241129 Options, -, -,"), std::string::npos);
    EXPECT_NE(exported.find(",20241231, -5.00,+50.00%,"), std::string::npos);

    // Read from disk again, as the values in memory would not show what the save really wrote.
    const std::string saved = suite.ReadFile("archives/cdbfacts.adm");
    const std::string nine = LineOf(saved, 9);
    // The options' date was displayed for market 9 but has not reached the file.
    EXPECT_EQ(CommaField(nine, 23), "20241115") << nine;
    EXPECT_EQ(CommaField(nine, 80), "70.5") << nine;
    const std::string eighteen = LineOf(saved, 18), one = LineOf(saved, 1);
    // Market 18 had a full history, so date and close were both stored. Market 1 gave a date
    // without a close: the new date is in the file while field 80 equals what the suite held
    // before.
    EXPECT_EQ(CommaField(eighteen, 23), "20241231") << eighteen;
    EXPECT_EQ(CommaField(eighteen, 80), "-5") << eighteen;
    EXPECT_EQ(CommaField(one, 23), "20241231") << one;
    EXPECT_EQ(CommaField(one, 80), CommaField(LineOf(before, 1), 80)) << "no close to store: " << one;
}

} // namespace
