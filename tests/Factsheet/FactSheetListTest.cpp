// The browser's rows: search terms and filters, sub-search, sort keys and their ties, count texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <thread>

#include "BrowserFixture.h"
#include "Factsheet/FactSheetList.h"
#include "Util/Assert.h"
#include "Util/Settings.h"
#include "factsheetdb/FactField.h"
#include "platform/FileIdentity.h"

namespace {

using T = CDbFact::TMarketType;
using MarketNumbers = std::vector<int>;

MarketNumbers Search(FactSheetListClass& list, int type, const std::string& keyword,
                     const std::string& by = "Name", const std::string& category = "All Commodity Types",
                     FactsheetSearchOptions options = {}) {
    list.Search(T(type), keyword, by, category, options);
    return ShownNumbers(list);
}

struct TermCase {
    const char* keyword;
    const char* by;
    bool beginsWith;
    MarketNumbers expected;
};

TEST(MarketSearch, TermsAndMatching) {
    BrowserFacts f;
    const TermCase cases[] = {
        {"", "Name", false, {1, 2, 3, 4, 6, 7, 8, 9}},
        {"0",
         "Name",
         false,
         {1, 2, 3, 4, 6, 7, 8, 9, 2002, 2003}}, // "0" is a keyword: cash FOREX and LME come in
        {"gold silver", "Name", false, {2, 3}}, // a blank: either term
        {"GOLD", "Name", false, {2}},           // matching ignores case
        {"gold+silver", "Name", false, {}},     // "+": every term
        {"crude+oil", "Name", false, {1}},
        {"+gold silver", "Name", false, {3}},  // a leading "+" is no AND, and "+gold" is a term
        {"\"crude oil\"", "Name", false, {1}}, // quotes: one phrase
        {"\"oil crude\"", "Name", false, {}},
        {"co'rn", "Name", false, {8}},       // apostrophes removed
        {" gold silver", "Name", false, {}}, // a leading blank: one term with its blanks
        {"crude ", "Name", false, {1}},      // a trailing blank stays in the term
        {"corn ", "Name", false, {}},
        {"old", "Name", true, {}}, // Begins With
        {"gold", "Name", true, {2}},
        {"c ", "Symbol", false, {8}}, // a trailing blank asks for the exact symbol
        {"c", "Symbol", false, {1, 2, 7, 8}},
        {"c", "Symbol", true, {1, 7, 8}},
        {"cme ", "Exchange", false, {4}},
        {"cme", "Exchange", false, {4}},
        {"co", "Exchange", false, {2, 3}},
        {"7", "QRXNum", false, {7}},
        {"x", "Unknown", false, {1, 2, 3, 4, 6, 7, 8, 9, 2002, 2003}}, // an unknown column matches everything
    };
    for (const TermCase& c : cases) {
        FactSheetListClass list;
        FactsheetSearchOptions o;
        o.beginsWith = c.beginsWith;
        EXPECT_EQ(Search(list, 1, c.keyword, c.by, "All Commodity Types", o), c.expected)
            << "keyword [" << c.keyword << "] by " << c.by;
        EXPECT_EQ(ShownNumbers(list).size(), size_t(list.AllRows.GetCount()));
    }
}

struct FilterCase {
    int type;
    const char* keyword;
    const char* category;
    bool includeInactive;
    MarketNumbers expected;
};

TEST(MarketSearch, FilterChain) {
    BrowserFacts f;
    const FilterCase cases[] = {
        {1, "", "Grains", false, {8, 9}},
        {1, "", "Grains", true, {5, 8, 9}},        // inactive markets by setting
        {1, "", "metals", false, {2, 3, 7}},       // category without regard to case
        {9, "", "All Commodity Types", false, {}}, // no DSIF market
        {9,
         "e",
         "All Commodity Types",
         false,
         {6, 7, 2003}}, // cash FOREX and LME metals are admitted by a keyword
        {2, "", "All Commodity Types", false, {2001, 2002, 2003, 2004}},
        {2, "", "All Other Types", false, {2001, 2004}}, // LME and cash FOREX left out
        {2, "", "Economics", false, {2001}},
        {0, "", "All Security Types", false, {1000, 1001, 1002, 1003, 1005}},
        {0, "", "Common Stock", false, {1000, 1001}}, // a description stands for its code
        {0, "", "Common Stock", true, {1000, 1001, 1004}},
        {0, "", "Real Estate Trust", false, {1003}},
        {0, "", "Mutual Fund", false, {1005}}, // the record's code in lower case
        {0, "", "", false, {}},                // an empty category filters everything out
    };
    for (const FilterCase& c : cases) {
        f.fs.suite.SetIni("Settings", "IncludeInactiveFutures", c.includeInactive ? "1" : "0");
        f.fs.suite.SetIni("Settings", "IncludeInactiveStocks", c.includeInactive ? "1" : "0");
        FactSheetListClass list;
        EXPECT_EQ(Search(list, c.type, c.keyword, "Name", c.category), c.expected)
            << "type " << c.type << " [" << c.keyword << "] " << c.category;
    }
}

TEST(MarketSearch, SubSearchWalksThePreviousResultAndAnEmptyResultForgetsIt) {
    BrowserFacts f;
    FactSheetListClass list;
    FactsheetSearchOptions sub;
    sub.useSubSearch = true;
    EXPECT_FALSE(list.Search(T(0), "e", "Name", "All Security Types", sub)); // nothing to walk yet
    EXPECT_EQ(ShownNumbers(list), (MarketNumbers{1000, 1001, 1002, 1003, 1005}));
    // Rows sorted differently do not change the walk: it follows the search order.
    list.SortColumn = -1;
    list.SortByColumn(false, {}, nullptr);
    EXPECT_TRUE(list.Search(T(0), "c", "Name", "All Security Types", sub));
    EXPECT_EQ(ShownNumbers(list), (MarketNumbers{1000, 1001, 1003}));
    EXPECT_EQ(list.PriorNumbers.GetCount(), 5);
    // A term found outside the previous result is not found.
    EXPECT_TRUE(list.Search(T(0), "spdr", "Name", "All Security Types", sub));
    EXPECT_EQ(ShownNumbers(list), MarketNumbers{});
    EXPECT_EQ(list.PriorNumbers.GetCount(), 0);
    // After the empty result the whole range is searched again.
    EXPECT_FALSE(list.Search(T(0), "spdr", "Name", "All Security Types", sub));
    EXPECT_EQ(ShownNumbers(list), MarketNumbers{1002});
    // Without the option, and with an empty keyword, the whole range.
    EXPECT_FALSE(list.Search(T(0), "inc", "Name", "All Security Types", {}));
    EXPECT_EQ(ShownNumbers(list), (MarketNumbers{1001, 1003}));
    EXPECT_FALSE(list.Search(T(0), "", "Name", "All Security Types", sub));
    EXPECT_EQ(list.AllRows.GetCount(), 5);
}

TEST(MarketSearch, KeptTicksAreTickedAgainByEverySearch) {
    BrowserFacts f;
    ScalingList<BaseMarketIdType> kept;
    kept.Add({1001, 1});
    kept.Add({2, 0}); // same number on the other side: not this market
    FactsheetSearchOptions o;
    o.checkedMarkets = &kept;
    FactSheetListClass list;
    list.Search(T(0), "i", "Name", "All Security Types", o);
    std::vector<int> ticked;
    for (int i = 0; i < list.ShownCount(); ++i)
        if (list.Shown(i)->Checked) ticked.push_back(list.Shown(i)->Id.number);
    EXPECT_EQ(ticked, MarketNumbers{1001});
    // A cleared search (an empty keyword) shows the kept ticks too, and so does keyword "0".
    for (const char* keyword : {"", "0"}) {
        list.Search(T(0), keyword, "Name", "All Security Types", o);
        ticked.clear();
        for (int i = 0; i < list.ShownCount(); ++i)
            if (list.Shown(i)->Checked) ticked.push_back(list.Shown(i)->Id.number);
        EXPECT_EQ(ticked, MarketNumbers{1001}) << '"' << keyword << '"';
    }
}

// --- the stocks' names kept by the name search ---------------------------------------------------

// Stocks whose shown names differ from their stored ones, and one in a second record block, so that
// a walk of the stocks ends on another block than the first stocks' block and the next walk reads
// their records again.
void AddStocksWithRepairedNames(BrowserFacts& f) {
    f.fs.stocks[1006] = Stock("ACME", "ACME PHRM CP", "NYSE", "CS");     // "Acme Pharmaceuticals Corp"
    f.fs.stocks[1007] = Stock("NBK", "NORTH BK", "NYSE", "CS");          // "North Bank"
    f.fs.stocks[1060] = Stock("ZMC", "ZETA MID-CAP FUND", "NYSE", "CS"); // "Zeta Mid Cap Fund"
    f.Reload();
}

// Waits until the stock file has stood still for a timestamp window: names read from it from now on
// are kept for later searches (a read sooner after a change is read again by the next search).
void WaitUntilTheStockFileSettles(const BrowserFacts& f) {
    const std::string path = f.fs.Path("archives/sdbfact2.adm");
    for (int i = 0; i < 500; ++i) {
        if (platform::FileIdentity::Of(path).SettledAt(platform::RealTimeNs())) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the stock file did not settle";
}

struct NameCase {
    const char* keyword;
    bool beginsWith;
    bool includeInactive;
    MarketNumbers expected;
};

// The name search matches the names as they are shown, case repaired, and a search that uses the
// names kept from the one before it finds the same rows.
TEST(MarketSearch, StockNamesAreMatchedAsShownAndTheKeptNamesFindTheSameRows) {
    BrowserFacts f;
    AddStocksWithRepairedNames(f);
    WaitUntilTheStockFileSettles(f);
    const NameCase cases[] = {
        {"pharmaceuticals", false, false, {1006}},
        {"phrm", false, false, {}}, // the stored word is not searched
        {"corp", false, false, {1006}},
        {"corp", false, true, {1004, 1006}}, // inactive stocks by setting
        {"\"mid cap\"", false, false, {1060}},
        {"mid-cap", false, false, {}},
        {"apple bank", false, false, {1001, 1007}}, // either word
        {"north+bank", false, false, {1007}},       // both words
        {"north+apple", false, false, {}},
        {"ACME", true, false, {1006}}, // Begins With, without regard to case
        {"corp", true, false, {}},
        {" bank", false, false, {1007}}, // a leading blank: one term with it
        {"inc", false, false, {1001, 1003}},
        {"\"\"", false, false, {}}, // an empty term is in no name
        {"0", false, false, {1000, 1001, 1002, 1003, 1005, 1006, 1007, 1060}},
    };
    FactSheetListClass list;
    for (const NameCase& c : cases) {
        f.fs.suite.SetIni("Settings", "IncludeInactiveStocks", c.includeInactive ? "1" : "0");
        FactsheetSearchOptions o;
        o.beginsWith = c.beginsWith;
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(Search(list, 0, c.keyword, "Name", "All Security Types", o), c.expected)
                << "keyword [" << c.keyword << "] run " << run;
    }
    EXPECT_GT(list.StockNames.Count(), 0);
}

// A name changed by another program, by this one or by a reload is found by the next search.
TEST(MarketSearch, TheKeptNamesFollowTheStockFile) {
    BrowserFacts f;
    AddStocksWithRepairedNames(f);
    FactSheetListClass list;
    auto search = [&](const char* keyword) { return Search(list, 0, keyword, "Name", "All Security Types"); };
    WaitUntilTheStockFileSettles(f);
    EXPECT_EQ(search("apple"), MarketNumbers{1001});
    // Another program renames the stock in the file.
    f.fs.PokeStockRecord(1001, 10, std::string("PEAR INC") + std::string(32, ' '));
    EXPECT_EQ(search("apple"), MarketNumbers{});
    EXPECT_EQ(search("pear"), MarketNumbers{1001});
    // This program stores a new name.
    WaitUntilTheStockFileSettles(f);
    EXPECT_EQ(search("orchard"), MarketNumbers{});
    f.db->SetFact(MarketIdType(1002, 1, 0), fact::Name, "ORCHARD TRUST");
    EXPECT_EQ(search("orchard"), MarketNumbers{1002});
    // The factsheet is reloaded from a rewritten file.
    WaitUntilTheStockFileSettles(f);
    EXPECT_EQ(search("quince"), MarketNumbers{});
    f.fs.stocks[1003].name = "QUINCE HOLDINGS";
    f.Reload();
    EXPECT_EQ(search("quince"), MarketNumbers{1003});
}

// The names are kept while the stock file stays as it was when they were read, and dropped when it
// changes, when another suite's factsheet is searched, and on request.
TEST(MarketSearch, KeptNamesAreDroppedWhenTheStockFileChanges) {
    BrowserFacts f;
    AddStocksWithRepairedNames(f);
    WaitUntilTheStockFileSettles(f);
    FoldedStockNames names;
    names.Check(*f.db);
    EXPECT_EQ(names.Of(*f.db, 1006), "acme pharmaceuticals corp");
    EXPECT_EQ(names.Of(*f.db, 1060), "zeta mid cap fund");
    EXPECT_EQ(names.Of(*f.db, 1001), "apple inc");
    EXPECT_EQ(names.Count(), 3);
    names.Check(*f.db);
    EXPECT_EQ(names.Count(), 3); // kept
    EXPECT_EQ(names.Of(*f.db, 1001), "apple inc");
    f.fs.PokeStockRecord(1001, 10, "A");
    names.Check(*f.db);
    EXPECT_EQ(names.Count(), 0);
    WaitUntilTheStockFileSettles(f);
    names.Check(*f.db);
    names.Of(*f.db, 1001);
    names.Drop();
    EXPECT_EQ(names.Count(), 0);
    // Another suite's factsheet with the same names.
    names.Check(*f.db);
    names.Of(*f.db, 1001);
    BrowserFacts other;
    WaitUntilTheStockFileSettles(other);
    names.Check(*other.db);
    EXPECT_EQ(names.Count(), 0);
}

// --- comparison and merge sort ---------------------------------------------------------------

struct Row {
    int32_t intKey = 0;
    double doubleKey = 0;
    const char* text = "";
    const char* name = "";
    int order = 0;
};

FactSheetEntry MakeEntry(const Row& r) {
    FactSheetEntry e;
    e.IntKey = r.intKey;
    e.DoubleKey = r.doubleKey;
    e.TextKey = r.text;
    e.NameKey = r.name;
    e.Order = r.order;
    return e;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(MarketRows, CompareNeverOverflowsAndFallsToNameThenOrder) {
    struct Case {
        bool ints, doubles;
        Row a, b;
        int sign;
    } cases[] = {
        {true, false, {2147483647}, {-5}, 1}, // empty key against a negative one
        {true, false, {-2147483647 - 1}, {1}, -1},
        {true, false, {3, 0, "", "a"}, {3, 0, "", "B"}, -1}, // equal keys: the name, no case
        {false, true, {0, FLT_MAX}, {0, -1.0}, 1},           // beyond the float range
        {false, true, {0, -DBL_MAX}, {0, DBL_MAX}, -1},
        {false, true, {0, 1.0000005, "", "", 2}, {0, 1.0, "", "", 1}, 1}, // within 0.000001: the order
        {false, true, {0, 1.00001}, {0, 1.0}, 1},
        {false, false, {0, 0, "abc"}, {0, 0, "ABD"}, -1}, // text without regard to case
        {false, false, {0, 0, "x", "n", 4}, {0, 0, "X", "N", 9}, -1},
    };
    for (const Case& c : cases) {
        FactSheetListClass list;
        list.IntKeys = c.ints;
        list.DoubleKeys = c.doubles;
        FactSheetEntry a = MakeEntry(c.a), b = MakeEntry(c.b);
        EXPECT_EQ(Sign(list.Compare(&a, &b)), c.sign)
            << c.a.intKey << " " << c.a.doubleKey << " " << c.a.text;
        EXPECT_EQ(Sign(list.Compare(&b, &a)), -c.sign);
    }
}

TEST(MarketRows, MergeSortTies) {
    // Equal keys, names and orders: a merge takes the right-hand entry first; two rows are swapped
    // only when out of order.
    FactSheetListClass list;
    list.IntKeys = true;
    FactSheetEntry e[4];
    for (int i = 0; i < 4; ++i) {
        e[i].IntKey = 7;
        e[i].Order = 0;
        list.Add(&e[i]);
    }
    ScalingList<FactSheetEntry*> scratch;
    list.MergeSort(true, 0, 3, scratch);
    EXPECT_EQ(list[0], &e[1]);
    EXPECT_EQ(list[1], &e[2]);
    EXPECT_EQ(list[2], &e[0]);
    list.MergeSort(true, 3, 4, scratch); // one row: left alone
    EXPECT_EQ(list[3], &e[3]);
    list.list.Clear();
    list.Add(&e[0]);
    list.Add(&e[1]);
    list.MergeSort(true, 0, 2, scratch);
    EXPECT_EQ(list[0], &e[0]);
}

// --- sorting by a column ---------------------------------------------------------------------

MarketNumbers SortBy(FactSheetListClass& list, int column, bool ascending) {
    list.SortColumn = column;
    list.SortByColumn(ascending, {}, nullptr);
    return ShownNumbers(list);
}

TEST(MarketSort, KeysByField) {
    BrowserFacts f;
    FactSheetListClass list;
    list.Search(T(1), "", "Name", "All Commodity Types", {});
    // CVF: empty is -10, before every factor; equal factors keep their order.
    EXPECT_EQ(SortBy(list, 5, true), (MarketNumbers{2, 3, 1, 6, 7, 8, 9, 4}));
    // QRX# descending is the search order reversed, ascending gives it back.
    EXPECT_EQ(SortBy(list, -1, false), (MarketNumbers{9, 8, 7, 6, 4, 3, 2, 1}));
    EXPECT_EQ(SortBy(list, 1, true), (MarketNumbers{1, 2, 3, 4, 6, 7, 8, 9}));
    // Names ascending, then descending.
    EXPECT_EQ(SortBy(list, 4, true), (MarketNumbers{7, 8, 1, 4, 6, 2, 3, 9}));
    EXPECT_EQ(SortBy(list, -4, false), (MarketNumbers{9, 3, 2, 6, 4, 1, 8, 7}));
    // Field 59 as text: 1 is "Vol", the others "Lag" (0) or empty.
    EXPECT_EQ(SortBy(list, 59, false).front(), 1);
}

TEST(MarketSort, LastCloseThousandsAndCategory) {
    BrowserFacts f;
    f.fs.commodityLines = {
        Commodity(1, "A", "CME", "A", "Grains", {{80, " -"}, {44, "1234.5"}}),
        Commodity(2, "B", "CME", "B", "Grains", {{80, ""}, {44, "12 K"}}),
        Commodity(3, "C", "CME", "C", "Grains", {{80, " 105.25 (a)"}, {44, ""}}),
        Commodity(4, "D", "CME", "D", "Grains", {{80, "-3"}, {44, "-2"}}),
        Commodity(5, "E", "CME", "E", "Grains", {{86, "etf"}, {80, "(7)"}}),
    };
    f.Reload();
    FactSheetListClass list;
    list.Search(T(1), "", "Name", "All Commodity Types", {});
    // " -" and empty closes sort after every priced row; a text starting with "(" reads 0.
    EXPECT_EQ(SortBy(list, 80, true), (MarketNumbers{4, 5, 3, 1, 2}));
    // " K" is dropped; an empty field is 0; ties keep the order of the sort before.
    EXPECT_EQ(SortBy(list, 44, true), (MarketNumbers{4, 5, 3, 2, 1}));
    // Category: the security type's description, upper-cased.
    SortBy(list, 86, true);
    EXPECT_EQ(list.Shown(4)->TextKey, "EXCHANGE TRADED FUND");
}

TEST(MarketSort, NameTieBreakFollowsTheSettingAndTheInactiveRule) {
    BrowserFacts f;
    f.fs.stocks[1006] = f.fs.stocks[1001];
    f.fs.stocks[1006].name = "AARDVARK INC";
    f.fs.stocks[1006].exchange = "NYSE";
    f.Reload();
    FactSheetListClass list;
    list.MarketType = T(0);
    list.Search(T(0), "", "Name", "All Security Types", {});
    // Inactive stocks excluded: ties on Exchange fall to the previous order only...
    f.fs.suite.SetIni("Settings", "SortFactsheetByName", "1");
    EXPECT_EQ(SortBy(list, 3, true), (MarketNumbers{1005, 1001, 1000, 1002, 1003, 1006}));
    // ... with inactive stocks included they fall to the name.
    f.fs.suite.SetIni("Settings", "IncludeInactiveStocks", "1");
    list.Search(T(0), "", "Name", "All Security Types", {});
    EXPECT_EQ(SortBy(list, 3, true), (MarketNumbers{1005, 1001, 1006, 1004, 1000, 1003, 1002}));
}

TEST(MarketSort, CountTexts) {
    BrowserFacts f;
    FactSheetListClass list;
    list.Search(T(1), "", "Name", "All Commodity Types", {});
    list.SortColumn = 4;
    CString text;
    ScalingList<BaseMarketIdType> kept;
    EXPECT_TRUE(list.SortByColumn(true, kept, &text));
    EXPECT_EQ(text, "8 Symbols");
    kept.Add({1, 0});
    kept.Add({2, 0});
    kept.Add({1000, 1}); // a stock: not counted beside commodity rows, OK never returns it
    list.SortByColumn(true, kept, &text);
    EXPECT_EQ(text, "8 Symbols ( w/ 2 Prior Selections )");
    list.SortColumn = 0;
    text = "unchanged";
    EXPECT_FALSE(list.SortByColumn(true, kept, &text));
    EXPECT_EQ(text, "unchanged");
    // An empty result.
    list.Search(T(1), "zzz", "Name", "All Commodity Types", {});
    list.SortColumn = 4;
    list.SortByColumn(true, {}, &text);
    EXPECT_EQ(text, "0 Symbols");
    EXPECT_EQ(SortCountText(1234, 1234, 0), "1,234 Symbols");
    EXPECT_EQ(SelectedCountText(1234, 2), "1,234 Symbols ( 2 Selected )");
    EXPECT_EQ(SelectedCountText(5, 0), "5 Symbols");
    // Ticks kept from earlier searches count when they are not among the ticked rows, and only
    // those of the rows' side.
    list.Search(T(1), "", "Name", "All Commodity Types", {});
    list.Shown(0)->Checked = 1; // market 1, also kept
    list.Shown(2)->Checked = 1;
    EXPECT_EQ(CountTicked(list, kept), 3);
    list.Search(T(0), "", "Name", "All Security Types", {});
    EXPECT_EQ(CountTicked(list, kept), 1);
    list.SortColumn = 4;
    list.SortByColumn(true, kept, &text);
    EXPECT_EQ(text, std::to_string(list.ShownCount()) + " Symbols ( w/ 1 Prior Selections )");
}

TEST(MarketSort, NameFilterOnlyWhileSortedByName) {
    BrowserFacts f;
    FactSheetListClass list;
    list.Search(T(1), "", "Name", "All Commodity Types", {});
    list.SortColumn = 2;
    list.SortByColumn(true, {}, nullptr);
    EXPECT_THROW(list.FindNameSubstring(""), EErrort);
    EXPECT_EQ(list.ShownCount(), 8);
    SortBy(list, 4, true);
    list.FindNameSubstring("O");
    EXPECT_EQ(ShownNumbers(list), (MarketNumbers{7, 8, 1, 6, 2}));
    list.SortColumn = -4;
    list.FindNameSubstring("");
    EXPECT_EQ(list.ShownCount(), 8);
    EXPECT_EQ(list.Shown(0)->Id.number, 9);
}

TEST(MarketRows, ARowOutsideTheRowsOrAnUnsortedRestrictionStopsTheProgramWhereChecksAreOn) {
    BrowserFacts f;
    FactSheetListClass list;
    ASSERT_EQ(Search(list, 1, "").size(), 8u);
    if constexpr (!kova::kAssertionsOn) {
        // The checks are compiled out: only the rows inside the list are reached.
        EXPECT_NE(list.AllRows[7], nullptr);
        return;
    }
    ScalingList<long> unsorted;
    unsorted.Add(8);
    unsorted.Add(2);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(list.AllRows[8], "invariant broken: i >= 0 && i < GetCount\\(\\)");
    EXPECT_DEATH(list.AllRows[-1], "invariant broken: i >= 0 && i < GetCount\\(\\)");
    // The restriction looks the numbers up by binary search.
    EXPECT_DEATH(list.RestrictTo(unsorted), "invariant broken: std::is_sorted");
}

} // namespace
