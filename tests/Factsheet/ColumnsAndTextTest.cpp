// The browser's column sets, saved layout, moves, kind tables and cell texts.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "Factsheet/CellText.h"
#include "Factsheet/ColumnSets.h"
#include "Factsheet/ListsInOut.h"
#include "Factsheet/MarketKinds.h"
#include "Raised.h"
#include "Util/Settings.h"

namespace {

using namespace factsheet_browser;
using T = CDbFact::TMarketType;
using Fields = std::vector<int>;

Fields Shown(const FactsheetColumnLayout& l) {
    return Fields(l.ColumnFields.begin(), l.ColumnFields.begin() + l.ColumnCount);
}

Fields AllSlots(const FactsheetColumnLayout& l) {
    return Fields(l.ColumnFields.begin(), l.ColumnFields.begin() + l.DefaultColumnCount);
}

class Columns : public ::testing::Test {
protected:
    void SetUp() override { ResetDefaultColumnSets(); }
    void TearDown() override { ResetDefaultColumnSets(); }
    // Measures every sample as 7 pixels a character.
    static int Width(const CString& s) { return 7 * s.GetLength(); }
    BrowserFacts f;
};

TEST_F(Columns, SetsAndHiddenFields) {
    FactsheetColumnLayout l;
    l.ColumnVariant = true;
    l.SetColumnTypes(true);
    EXPECT_EQ(Shown(l), (Fields{0, 1, 2, 4, 3, 17, 86, 28, 29}));
    l.ColumnVariant = false;
    l.SetColumnTypes(false);
    EXPECT_EQ(l.DefaultColumnCount, 34);
    // Hiding works on every set, also the full stock set; the hidden slot stays, after the shown ones.
    for (bool stock : {true, false}) {
        l.FieldAllowed.fill(true);
        l.FieldAllowed[3] = false;
        l.SetColumnTypes(stock);
        EXPECT_EQ(l.ColumnCount, l.DefaultColumnCount - 1);
        EXPECT_EQ(l.ColumnFields[4], stock ? 86 : 81);
        EXPECT_EQ(l.ColumnFields[l.DefaultColumnCount - 1], 3);
        EXPECT_FALSE(l.ShowsField(3));
    }
}

TEST_F(Columns, WidthsFollowTheirFieldsAndOverrides) {
    FactsheetColumnLayout l;
    l.SetColumnTypes(false);
    l.MeasureWidths(*f.db, false, Width);
    EXPECT_EQ(l.ColumnWidths[1], 7 * 4 + 10);  // "2700"
    EXPECT_EQ(l.ColumnWidths[4], 7 * 10 + 10); // "NASDAQ(GS)"
    l.ColumnWidths[4] = 123;                   // the user widened Exchange
    l.FieldAllowed[2] = false;                 // hide Symbol: Exchange moves left, keeping its width
    l.SetColumnTypes(false);
    EXPECT_EQ(l.ColumnFields[3], 3);
    EXPECT_EQ(l.ColumnWidths[3], 123);
    l.FieldAllowed[2] = true;
    l.SetColumnTypes(false);
    EXPECT_EQ(l.ColumnWidths[4], 123);
    EXPECT_EQ(l.ColumnWidths[2], 7 * 6 + 10); // its title "Symbol", wider than its sample "XXXX"

    // The fixed widths, each widened to its title at 7 pixels a character: "Exch Symbol" (40),
    // "Opt Div+" (40), "Option Start Date" (60), "Futures Start Date" (60 or hidden), "Last Close"
    // (hidden without latest prices), "% Change" (60).
    struct Case {
        bool others, lastPrice;
        int field, width;
    } cases[] = {{false, false, 78, 7 * 11 + 10}, {false, false, 15, 7 * 8 + 10},
                 {false, false, 24, 7 * 17 + 10}, {true, false, 18, 0},
                 {false, false, 18, 7 * 18 + 10}, {false, false, 80, 0},
                 {false, true, 79, 7 * 8 + 10}};
    for (const Case& c : cases) {
        l.ApplyWidthOverrides(c.others, c.lastPrice);
        for (int k = 0; k < l.DefaultColumnCount; ++k)
            if (l.ColumnFields[k] == c.field) EXPECT_EQ(l.ColumnWidths[k], c.width) << c.field;
    }
}

// Every column of every set, measured from the samples of its kind or of "Reset Columns", fixed
// width or not, shows its title whole (its width + 10, as a sample's); a fixed width wider than its
// title stays.
TEST_F(Columns, EveryColumnIsAsWideAsItsTitleNeeds) {
    for (bool stock : {true, false})
        for (bool compact : {true, false})
            for (bool reset : {false, true}) {
                FactsheetColumnLayout l;
                l.ColumnVariant = compact;
                l.SetColumnTypes(stock);
                if (reset)
                    l.MeasureResetWidths(Width);
                else
                    l.MeasureWidths(*f.db, stock, Width);
                l.ApplyWidthOverrides(false, true);
                for (int k = 0; k < l.ColumnCount; ++k) {
                    const CString title = CDbFact::FieldTitle(l.ColumnFields[k]);
                    EXPECT_GE(l.ColumnWidths[k], Width(title) + 10)
                        << title.str() << (stock ? " stock" : " other") << (compact ? " compact" : " full")
                        << (reset ? " reset" : "");
                }
            }
    FactsheetColumnLayout l;
    l.SetColumnTypes(false);
    l.MeasureWidths(*f.db, false, [](const CString& s) { return 2 * s.GetLength(); });
    l.ApplyWidthOverrides(false, true);
    for (int k = 0; k < l.ColumnCount; ++k) {
        if (l.ColumnFields[k] == 78) EXPECT_EQ(l.ColumnWidths[k], 40);
        if (l.ColumnFields[k] == 24) EXPECT_EQ(l.ColumnWidths[k], 60);
    }
}

TEST_F(Columns, SavedLayoutIsCheckedAndIgnoredOnACountMismatch) {
    TIniFile& ini = *GlobalSettings->IniFile;
    auto fresh = [&] {
        FactsheetColumnLayout l;
        l.SetColumnTypes(false);
        l.MeasureWidths(*f.db, false, Width);
        return l;
    };
    const Fields defaults = AllSlots(fresh());
    // A different slot count: ignored.
    ini.WriteInteger("MarketSpecColumns", "ColumnCount:1:0", 33);
    ini.WriteInteger("MarketSpecColumns", "Column5:1:0:Type", 9);
    FactsheetColumnLayout l = fresh();
    l.ApplySavedLayout(1);
    EXPECT_EQ(AllSlots(l), defaults);
    // The matching count: field 9 in slot 5, a bad Type keeps the slot's field, sizes within 40..32767.
    ini.WriteInteger("MarketSpecColumns", "ColumnCount:1:0", 34);
    ini.WriteInteger("MarketSpecColumns", "Column5:1:0:Size", 12);
    ini.WriteInteger("MarketSpecColumns", "Column6:1:0:Type", 90);
    ini.WriteInteger("MarketSpecColumns", "Column7:1:0:Type", -1);
    ini.WriteInteger("MarketSpecColumns", "Column8:1:0:Size", 70000);
    l = fresh();
    l.ApplySavedLayout(1);
    EXPECT_EQ(l.ColumnFields[5], 9);
    EXPECT_EQ(l.ColumnWidths[5], 40);
    EXPECT_EQ(l.ColumnFields[6], defaults[6]);
    EXPECT_EQ(l.ColumnFields[7], defaults[7]);
    EXPECT_EQ(l.ColumnWidths[8], 32767);
    EXPECT_EQ(l.ColumnCount, 34);
    EXPECT_TRUE(l.FieldAllowed[9]);
    EXPECT_FALSE(l.FieldAllowed[81]); // the field slot 5 showed is no longer wanted
}

TEST_F(Columns, WritesEverySlotShownFirstUnderExactKeys) {
    FactsheetColumnLayout l;
    l.ColumnVariant = true;
    l.FieldAllowed[57] = false;
    l.SetColumnTypes(false);
    l.MeasureWidths(*f.db, false, Width);
    l.WriteColumnSettings(2, [](int column) { return 100 + column; });
    const std::string ini = f.fs.suite.ReadFile("tarnwick.ini");
    for (const char* line :
         {"ColumnCount:2:1=9", "Column1:2:1:Type=1", "Column1:2:1:Size=101", "Column4:2:1:Type=3",
          "Column5:2:1:Type=14", "Column5:2:1:Size=105", "Column8:2:1:Type=57",
          "Column8:2:1:Size=" /* its kept width, not a grid column */})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    EXPECT_EQ(ini.find("Column8:2:1:Size=108"), std::string::npos);
    EXPECT_EQ(ini.find("Column0:"), std::string::npos);
    // Fewer than three slots: nothing at all.
    FactsheetColumnLayout tiny;
    tiny.DefaultColumnCount = 2;
    tiny.WriteColumnSettings(0, [](int) { return 1; });
    EXPECT_EQ(f.fs.suite.ReadFile("tarnwick.ini").find(":0:0"), std::string::npos);
    EXPECT_EQ(ColumnKey(3, 1, false, "Size"), "Column3:1:0:Size");
    EXPECT_EQ(ColumnCountKey(0, true), "ColumnCount:0:1");
}

TEST_F(Columns, MoveTwoToFiveAcrossTheTablesAndTheSortList) {
    FactsheetColumnLayout l;
    l.SetColumnTypes(true);
    for (int k = 0; k < l.DefaultColumnCount; ++k)
        l.ColumnWidths[k] = int16_t(10 + k);
    const Fields before = AllSlots(l);
    l.MoveColumn(true, 2, 5);
    const Fields after = AllSlots(l);
    EXPECT_EQ(Fields(after.begin(), after.begin() + 2), Fields(before.begin(), before.begin() + 2));
    EXPECT_EQ((Fields{after[2], after[3], after[4], after[5]}),
              (Fields{before[3], before[4], before[5], before[2]}));
    EXPECT_EQ(Fields(after.begin() + 6, after.end()), Fields(before.begin() + 6, before.end()));
    EXPECT_EQ(l.ColumnWidths[5], 12);
    EXPECT_EQ(l.ColumnWidths[2], 13);
    EXPECT_EQ(DefaultColumnSet(true, false), after);
    EXPECT_EQ(Fields(l.ColumnDefaultFields.begin(), l.ColumnDefaultFields.begin() + l.DefaultColumnCount),
              after);
    EXPECT_EQ(l.SortItems()[4], "Symbol");
    // The set keeps the move through a rebuild.
    l.SetColumnTypes(true);
    EXPECT_EQ(AllSlots(l), after);
    // A drag released where it started changes nothing.
    l.MoveColumn(true, 3, 3);
    EXPECT_EQ(AllSlots(l), after);
}

TEST_F(Columns, SortItemOfEveryColumnUpToTheLast) {
    FactsheetColumnLayout l;
    l.ColumnVariant = true;
    l.SetColumnTypes(true);
    EXPECT_EQ(l.SortItems().size(), 8u);
    EXPECT_EQ(l.SortItemOf(4), 2);  // Name in column 3
    EXPECT_EQ(l.SortItemOf(29), 7); // the last column has its item
    EXPECT_EQ(l.SortItemOf(28), 6);
    EXPECT_EQ(l.SortItemOf(77), 0); // not shown
}

TEST(BinarySearch, Table) {
    ScalingList<long> asc, desc, empty;
    for (long v : {2, 5, 9})
        asc.Add(v);
    for (long v : {9, 5, 2})
        desc.Add(v);
    struct Case {
        bool ascending;
        ScalingList<long>* list;
        long key;
        int index;
    } cases[] = {{true, &asc, 7, 1},    {true, &asc, 9, 2},   {true, &asc, 1, 0},  {true, &asc, 2, 0},
                 {true, &empty, 3, -1}, {false, &desc, 7, 0}, {false, &desc, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(BinarySearch(c.ascending, *c.list, c.key), c.index) << c.key;
}

TEST(MarketKinds, EveryTypeHasAKindAndATab) {
    const int stocks[] = {0, 3, 4, 5, 6, 11, 12, 13, 14, 21, 29, 31, 32, 33};
    const int others[] = {2, 19, 20, 24, 27};
    for (int t = 0; t < 37; ++t) {
        if (t == 10) {
            EXPECT_EQ(RaisedText([&] { KindOfMarketType(t); }), "Unknown MarketType");
            continue;
        }
        MarketKind expected = MarketKind::Futures;
        if (std::find(std::begin(stocks), std::end(stocks), t) != std::end(stocks))
            expected = MarketKind::Stocks;
        if (std::find(std::begin(others), std::end(others), t) != std::end(others))
            expected = MarketKind::Others;
        EXPECT_EQ(KindOfMarketType(t), expected) << t;
        // The tab that shows a type lies within its kind's row (a type without a tab of its own
        // selects another tab of the same kind or the first).
        const TabPlace tab = TabOfMarketType(t);
        const auto& rows = KindTabTypes(KindOfMarketType(t));
        ASSERT_LT(size_t(tab.index), rows[tab.row].size()) << t;
        const int shown = rows[tab.row][tab.index];
        if (shown != t) EXPECT_TRUE(t == 5 || t == 13 || t == 23 || t == 24 || t == 25 || t == 26) << t;
    }
    EXPECT_EQ(KindTabTypes(MarketKind::Others)[2], std::vector<int>{27});
    EXPECT_EQ(TabOfMarketType(27).row, 2);
    EXPECT_EQ(KindTabTypes(MarketKind::Futures)[2][TabOfMarketType(23).index], 36); // Single Stock Futures
}

TEST(MarketKinds, CategoriesKeepTheFirstSpellingInByteOrder) {
    BrowserFacts f;
    f.fs.commodityLines.push_back(Commodity(11, "X", "CME", "X", "cot"));
    f.fs.commodityLines.push_back(Commodity(12, "Y", "CME", "Y", "energy"));
    f.Reload();
    // From the highest number down: "energy" (12) before "Energy" (1), "METALS" (2002) before the others.
    EXPECT_EQ(KindCategories(*f.db, MarketKind::Futures),
              (std::vector<CString>{"All Commodity Types", "FOREX", "Govt Rates", "Grains", "Indexes",
                                    "METALS", "energy"}));
    EXPECT_EQ(KindCategories(*f.db, MarketKind::Others),
              (std::vector<CString>{"All Other Types", "Economics", "Govt Rates", "cot"}));
    EXPECT_EQ(KindCategories(*f.db, MarketKind::Stocks).front(), "All Security Types");
    const CString help = FootnoteHelpText();
    EXPECT_GT(help.Find("another.  The search box"), 0);
    EXPECT_GT(FootnoteHelpText(true).Find("another. The search box"), 0);
    EXPECT_GT(help.Find("use quotes \"\" to find"), 0);
    EXPECT_EQ(help.Left(56), "Footnotes will appear here for symbols that have them.\r\n");
    EXPECT_NE(help[help.GetLength() - 1], '\n');
}

// --- cell texts ------------------------------------------------------------------------------

TEST(CellText, ByField) {
    BrowserFacts f;
    f.fs.commodityLines = {
        Commodity(1, "ES", "cme", "E-mini", "Indexes",
                  {{15, "3"},
                   {24, "0"},
                   {35, "12345.6"},
                   {36, ".5"},
                   {41, "1.23456"},
                   {44, ""},
                   {59, "2"},
                   {82, "t"},
                   {86, "ETF"}}),
        Commodity(
            2, "NQ", "CME", "Nasdaq", "Indexes",
            {{15, ""}, {24, "19990101"}, {35, ""}, {41, "0"}, {44, "2.5"}, {59, "3"}, {82, ""}, {86, "ZZ"}}),
        Commodity(3, "YM", "CBOT", "Dow", "Indexes", {{15, "4"}, {24, "19990101"}, {41, "12"}, {59, "0"}}),
    };
    f.Reload();
    FactSheetListClass list;
    list.Search(T(1), "", "Name", "All Commodity Types", {});
    list.Shown(1)->Checked = 1;
    FactsheetColumnLayout l;
    l.DefaultColumnCount = l.ColumnCount = 11;
    const int fields[] = {0, 2, 3, 15, 35, 36, 41, 44, 59, 82, 86};
    std::copy(std::begin(fields), std::end(fields), l.ColumnFields.begin());
    struct Case {
        int col, row;
        const char* text;
    } cases[] = {
        {0, 0, " X"},
        {1, 0, "Symbol"},
        {10, 0, "Category"},
        {0, 1, "U"},
        {0, 2, "S"},
        {1, 1, "ES"},
        {2, 1, "CME"},
        {3, 1, ""},
        {3, 2, "0"},
        {3, 3, "4"}, // Opt Div+ only with an option start date
        {4, 1, "12,346 K"},
        {5, 1, ".5"},
        {4, 2, "0 K"}, // thousands, a leading ".", empty
        {6, 1, "1.23%"},
        {6, 2, "0.00%"},
        {6, 3, "12%"}, // Dividend Growth
        {7, 1, "0.00%"},
        {7, 2, "2.5%"}, // Dividend Yield
        {8, 1, ""},
        {8, 2, "Vol/OI"},
        {8, 3, "Lag"}, // 2 shows nothing, 3 is Vol/OI
        {9, 1, "Last Trade"},
        {9, 2, "Unclassified"},
        {10, 1, "Exchange Traded Fund"},
        {10, 2, "ZZ"},
        {11, 1, ""},
        {1, 4, ""},
        {1, -1, ""},
        {-1, 1, ""}, // outside the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(FactsheetCellText(*f.db, list, l, true, c.col, c.row), c.text) << c.col << "," << c.row;
    EXPECT_EQ(FactsheetCellText(*f.db, list, l, false, 0, 0), " ");
    // Stock side: field 59 shows nothing.
    list.Search(T(0), "", "Name", "All Security Types", {});
    EXPECT_EQ(FactsheetCellText(*f.db, list, l, true, 8, 1), "");
}

} // namespace

namespace {

// The export line of a row is the row's cell texts as the table shows them, each without commas,
// carriage returns and line feeds and followed by a comma: built here cell by cell from the cell
// texts (the way the export was built before it appended in place), on cells with quotes, tabs,
// commas, line ends and empty fields, on both sides and in a row past the shown rows.
TEST(CellText, ExportLinesAreTheCellTextsByteForByte) {
    BrowserFacts f;
    f.fs.commodityLines.push_back(Commodity(11, "BZ", "NYMEX", "Brent Crude\tOil 'Q'", "Energy",
                                            {{5, ""}, {6, "\"1000\" bbl"}, {9, "VSVSVSVSVSVS"}}));
    f.fs.commodityLines.push_back(Commodity(12, "", "", "", "", {{7, "\t"}, {59, "1"}}));
    StockRecordSpec quoted = Stock("Q\"T", "\"QUOTED\", TAB\tAND\r\nLINES INC", "NYSE", "CS");
    quoted.shares = 1234567.0;
    quoted.hasLatestClose = true;
    quoted.latestClose = 1234;
    f.fs.stocks[1006] = quoted;
    f.fs.stocks[1007] = Stock("E", "", "NYSE", "X\tY");
    // A new database object: the stock file is read afresh.
    f.fs.WriteAll();
    f.db.reset();
    f.db = std::make_unique<CDbFact>();
    f.db->Load();
    for (const int type : {1, 0}) {
        SCOPED_TRACE(type);
        FactSheetListClass list;
        list.Search(T(type), "", "Name", type == 0 ? "All Security Types" : "All Commodity Types", {});
        ASSERT_GT(list.ShownCount(), 5);
        FactsheetColumnLayout layout;
        layout.SetColumnTypes(type == 0);
        const int cols = layout.ColumnCount;
        // Line by line, and all lines through one writer (whose row object moves from row to row).
        std::string built, expected, written;
        ExportLineWriter writer(*f.db, list, layout, cols);
        for (int row = 0; row <= list.ShownCount() + 1; ++row) {
            AppendExportLine(built, *f.db, list, layout, cols, row);
            writer.Append(written, row);
            for (int col = 1; col < cols; ++col)
                expected +=
                    ExportCellText(FactsheetCellText(*f.db, list, layout, true, col, row).str()) + ",";
            expected += "\r\n";
        }
        EXPECT_EQ(built, expected);
        EXPECT_EQ(written, expected);
        if (type == 1) EXPECT_NE(expected.find(",Brent Crude Oil 'Q',"), std::string::npos);
        if (type == 0) EXPECT_NE(expected.find(",\"quoted\" Tab\tandlines Inc,"), std::string::npos);
    }
}

// Every field as a column, on both sides, with the latest prices from a price source and without:
// the writer's lines are the cell texts (the columns of stored facts take a shorter way).
TEST(CellText, ExportLinesOfEveryFieldAreTheCellTexts) {
    BrowserFacts f;
    const PriceCellText prices = [](const MarketIdType& id, int field) {
        return CString("P") + LongToCString(id.number) + "," + LongToCString(field);
    };
    // Two layouts hold the fields 1 to 89 between them (a layout has 88 slots, column 0 is the ticks).
    std::vector<FactsheetColumnLayout> layouts(2);
    for (int k = 0; k < 2; ++k) {
        layouts[k].ColumnFields[0] = 0;
        int c = 1;
        for (int field = k == 0 ? 1 : 80; field < (k == 0 ? 80 : CDbFact::kFieldCount); ++field)
            layouts[k].ColumnFields[c++] = field;
        layouts[k].ColumnCount = static_cast<int16_t>(c);
    }
    for (const int type : {1, 0})
        for (const bool withPrices : {false, true})
            for (const FactsheetColumnLayout& layout : layouts) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", prices " << withPrices
                                                << ", from field " << layout.ColumnFields[1]);
                FactSheetListClass list;
                list.Search(T(type), "", "Name", type == 0 ? "All Security Types" : "All Commodity Types",
                            {});
                ASSERT_GT(list.ShownCount(), 3);
                const PriceCellText& source = withPrices ? prices : PriceCellText();
                ExportLineWriter writer(*f.db, list, layout, layout.ColumnCount, source);
                std::string written, expected;
                for (int row = 0; row <= list.ShownCount(); ++row) {
                    writer.Append(written, row);
                    for (int col = 1; col < layout.ColumnCount; ++col)
                        expected +=
                            ExportCellText(
                                FactsheetCellText(*f.db, list, layout, true, col, row, source).str()) +
                            ",";
                    expected += "\r\n";
                }
                EXPECT_EQ(written, expected);
            }
}

} // namespace
