// The factsheet panel on the demo suite, shown in its dialog (not modally, so the tests drive it
// between events): typing and its timer, title clicks, ticks by mouse, space bar and menu, the
// mixed-side question, the column menu, the display options, kinds and tabs, footnotes, pictures.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "BrowserFixture.h"
#include "Factsheet/ColumnSets.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "Factsheet/ListsInOut.h"
#include "PanelTexts.h"
#include "PriceFixtures.h"
#include "Raised.h"
#include "SearchAreaControls.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"
#include "demo/DemoPrices.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/FactField.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/heap/CountedHeap.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

using ui::testing::RunUntil;
using Clock = std::chrono::steady_clock;

class Panel : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
        suite.StartSettings();
        db.Load();
    }
    void TearDown() override {
        dialog.reset();
        DbFact = nullptr;
    }
    // Opens the dialog on a market type and waits for its rows.
    // beforeSetup runs on the new panel before its set-up (a test's own price read, say).
    TFactsheetPanel& Open(int type = CDbFact::AllFutures, bool selectMode = true,
                          const std::function<void(TFactsheetPanel&)>& beforeSetup = {}) {
        dialog = std::make_unique<TFactsheet2Form>(nullptr);
        dialog->CreatePanel();
        TFactsheetPanel& p = *dialog->Panel;
        if (beforeSetup) beforeSetup(p);
        p.tSetup_OneTime(selectMode, !selectMode, CDbFact::TMarketType(type), false, false, nullptr, false,
                         dialog->tCheckedUnCheckedIL, dialog->FootnoteMemo, dialog->OpenDialog1, false,
                         false);
        dialog->ShowForm();
        Settle(p);
        return p;
    }
    static void Settle(TFactsheetPanel& p) {
        EXPECT_TRUE(RunUntil([&] {
            return !p.TabTimer->Enabled() && !SearchAreaControls(p.SearchArea).LocatorTimer->Enabled();
        }));
    }
    static int RowOf(TFactsheetPanel& p, int number) {
        for (int i = 0; i < p.List.ShownCount(); ++i)
            if (p.List.Shown(i)->Id.number == number) return i + 1;
        return -1;
    }
    static void Click(TFactsheetPanel& p, int col, int row, TMouseButton button = mbLeft) {
        if (row > 0) p.DrawGrid->MakeRowVisible(row);
        if (col > 0) p.DrawGrid->MakeColumnVisible(col);
        TRect r;
        p.DrawGrid->GridtoXY(row, col, r);
        ui::testing::MouseClick(*p.DrawGrid->PaintBox, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2,
                                button);
    }
    static int ColumnOf(TFactsheetPanel& p, int field) {
        for (int c = 0; c < p.Layout.ColumnCount; ++c)
            if (p.Layout.ColumnFields[c] == field) return c;
        return -1;
    }
    static std::vector<int> Ticked(TFactsheetPanel& p) {
        std::vector<int> v;
        for (int i = 0; i < p.List.ShownCount(); ++i)
            if (p.List.Shown(i)->Checked) v.push_back(p.List.Shown(i)->Id.number);
        return v;
    }
    static std::vector<int> Kept(TFactsheetPanel& p) {
        std::vector<int> v;
        for (const BaseMarketIdType& m : p.CheckedMarkets)
            v.push_back(m.number);
        return v;
    }
    void Png(const char* name) {
        ui::testing::RenderToPng(*dialog, ui::testing::PngPath(KOVA_BINARY_DIR, name));
    }
    std::string Results() const { return dialog->ResultsPanel->Caption(); }

    TempSuite suite;
    CDbFact db;
    std::unique_ptr<TFactsheet2Form> dialog;
};

TEST_F(Panel, TypingSearchesOnce3250msAfterTheLastKeyAndEnterAfter20ms) {
    TFactsheetPanel& p = Open();
    ASSERT_EQ(p.List.ShownCount(), 49);
    const auto start = Clock::now();
    ui::testing::TypeText(*SearchAreaControls(p.SearchArea).LocatorEdit, "gold");
    EXPECT_TRUE(SearchAreaControls(p.SearchArea).LocatorTimer->Enabled());
    EXPECT_EQ(SearchAreaControls(p.SearchArea).LocatorTimer->Interval(), 3250);
    // Generous bounds: a loaded machine (sanitizers, parallel tests) delays timers, never advances them.
    ASSERT_TRUE(RunUntil([&] { return p.List.ShownCount() != 49; }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(waited, 3200);
    for (int i = 0; i < p.List.ShownCount(); ++i)
        EXPECT_NE(p.GetText(ColumnOf(p, 4), i + 1).find("Gold"), std::string::npos);
    EXPECT_EQ(p.List.Shown(0)->Id.number, 13);
    EXPECT_EQ(p.SearchArea.SearchText(), "gold");
    EXPECT_EQ(Results(), std::to_string(p.List.ShownCount()) + " Symbols");
    // The match in the Name cell is boxed in green, and the search box is green for a sub-search.
    Png("factsheet-search-match");

    ui::testing::TypeText(*SearchAreaControls(p.SearchArea).LocatorEdit, "x");
    ui::testing::PressKey(*SearchAreaControls(p.SearchArea).LocatorEdit, vk::Return, 0, 13);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).LocatorTimer->Interval(), 20);
    // The search comes before a 3000 ms timer started after the key: overdue timers fire in the
    // order of their times, so this holds however late a loaded machine runs them.
    TTimer later(nullptr);
    later.SetInterval(3000);
    bool laterFired = false;
    later.OnTimer = [&](TObject*) {
        later.SetEnabled(false);
        laterFired = true;
    };
    later.SetEnabled(true);
    ASSERT_TRUE(
        RunUntil([&] { return !SearchAreaControls(p.SearchArea).LocatorTimer->Enabled() || laterFired; }));
    EXPECT_FALSE(laterFired);
    EXPECT_EQ(p.List.ShownCount(), 0); // "goldx" within the previous result
    EXPECT_EQ(p.List.PriorNumbers.GetCount(), 0);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).LocatorTimer->Interval(), 3250);
}

TEST_F(Panel, TitleClicksSortUpThenDownAndPercentChangeIsRefusedForFutures) {
    TFactsheetPanel& p = Open();
    const int name = ColumnOf(p, 4);
    Click(p, name, 0);
    EXPECT_EQ(p.List.SortColumn, 4);
    const std::string first = p.GetText(name, 1);
    Click(p, name, 0);
    EXPECT_EQ(p.List.SortColumn, -4);
    EXPECT_GT(p.GetText(name, 1), first);
    EXPECT_EQ(GlobalSettings->GetDefaultFactsheetSortOrder(), 4);
    // The last column sorts too.
    const int last = p.Layout.ColumnCount - 1;
    Click(p, last, 0);
    EXPECT_EQ(p.List.SortColumn, p.Layout.ColumnFields[last]);
    Png("factsheet-sorted-last-column");
    // "% Change" cannot sort futures.
    ui::testing::Responder r;
    SearchAreaControls(p.SearchArea).SortDD->SetItemIndex(ColumnOf(p, 79) - 1);
    p.SortDDChangeVoid();
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text, "This column is currently not sortable for Commodities at this time.");
    EXPECT_EQ(p.List.SortColumn, p.Layout.ColumnFields[last]);
}

// The columns in whose titles the sort arrow stands: the title row drawn with the rows' sort
// column against the same row drawn with none, each changed pixel counted to its column.
std::set<int> ColumnsWithTheArrow(TFactsheetPanel& p) {
    p.DrawGrid->Invalidate();
    const auto sorted = ui::testing::Snapshot(*p.DrawGrid->PaintBox);
    const int sortColumn = p.List.SortColumn;
    p.List.SortColumn = 0;
    p.DrawGrid->Invalidate();
    const auto plain = ui::testing::Snapshot(*p.DrawGrid->PaintBox);
    p.List.SortColumn = sortColumn;
    std::set<int> columns;
    for (int col = 0; col < p.Layout.ColumnCount; ++col) {
        TRect title;
        p.DrawGrid->GridtoXY(0, col, title);
        for (int x = std::max(title.Left, 0); x < std::min<int>(title.Right, sorted->Width()); ++x)
            for (int y = title.Top; y < title.Bottom; ++y)
                if (sorted->Canvas().Pixel(x, y) != plain->Canvas().Pixel(x, y)) columns.insert(col);
    }
    return columns;
}

// The sort arrow names the column that orders the rows, and only while that column is shown: a
// stock list opened sorted by "Last Close" with latest prices off (the price columns have no
// width) shows no arrow, where it used to stand in the title of "Last Date" beside it.
TEST_F(Panel, TheSortArrowStandsOnlyInTheShownSortColumn) {
    struct Case {
        const char* name;
        int order;      // the stored sort order the list opens with
        bool lastPrice; // latest prices shown
        int marked;     // the field whose title holds the arrow; 0 for none
    } cases[] = {
        {"last close hidden", 80, false, 0},
        {"last close hidden, descending", -80, false, 0},
        {"last close shown", 80, true, 80},
        {"last date", 23, false, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalSettings->SetDefaultFactsheetSortOrder(int16_t(c.order));
        GlobalSettings->SetIncludeLastPrice(false);
        TFactsheetPanel& p = Open(CDbFact::AllStocks);
        if (c.lastPrice) {
            ui::testing::MouseClick(*SearchAreaControls(p.SearchArea).ShowLastPriceInfo, 5, 5);
            Settle(p);
        }
        const int lastDate = ColumnOf(p, 23), lastClose = ColumnOf(p, 80);
        ASSERT_GT(lastDate, 0);
        ASSERT_EQ(lastClose, lastDate + 1) << "the case needs Last Close right of Last Date";
        ASSERT_EQ(p.List.SortColumn < 0 ? -p.List.SortColumn : p.List.SortColumn,
                  c.order < 0 ? -c.order : c.order);
        EXPECT_EQ(p.DrawGrid->GetColWidths(lastClose) > 0, c.lastPrice);
        p.DrawGrid->MakeColumnVisible(lastClose);
        const std::set<int> expected = c.marked ? std::set<int>{ColumnOf(p, c.marked)} : std::set<int>{};
        EXPECT_EQ(ColumnsWithTheArrow(p), expected);
        if (c.order == 80) {
            p.DrawGrid->Invalidate();
            Png(c.lastPrice ? "factsheet-sorted-by-last-close" : "factsheet-sorted-by-hidden-last-close");
        }
    }
}

// The sort arrow stands beside its column's title, never over its last letter: in every column of
// the stock and futures tables as laid out, and in columns the user narrowed to their titles' width
// (+ 10, as the samples' widths are measured), where the title ends before the arrow instead. Seen
// as a user sees it: below the arrow's tip (the arrow fills the upper half of the title's line),
// no letter of the title reaches into the arrow's columns.
TEST_F(Panel, TheSortArrowStandsBesideTheTitle) {
    struct Case {
        const char* name;
        int type;
        bool narrowed;
    } cases[] = {
        {"stocks", CDbFact::AllStocks, false},
        {"futures", CDbFact::AllFutures, false},
        {"stocks, columns narrowed to their titles", CDbFact::AllStocks, true},
    };
    auto dark = [](TColor c) {
        return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFactsheetPanel& p = Open(c.type);
        TCanvas& canvas = p.DrawGrid->Canvas();
        const int arrowWidth =
            factsheet_browser::SortArrowWidth([&](const CString& t) { return canvas.TextWidth(t.str()); });
        const int half = canvas.TextHeight("M") / 2;
        int checked = 0;
        for (int col = 1; col < p.Layout.ColumnCount; ++col) {
            if (p.DrawGrid->GetColWidths(col) == 0) continue; // hidden
            const int field = p.Layout.ColumnFields[col];
            const std::string title = p.GetText(col, 0);
            if (c.narrowed) p.DrawGrid->SetColWidths(col, canvas.TextWidth(title) + 10);
            p.List.SortColumn = field;
            p.DrawGrid->MakeColumnVisible(col);
            p.DrawGrid->Invalidate();
            const auto shot = ui::testing::Snapshot(*p.DrawGrid->PaintBox);
            TRect r;
            p.DrawGrid->GridtoXY(0, col, r);
            ASSERT_LE(r.Right, shot->Width()) << title;
            const int xL = r.Right - arrowWidth - 2, xR = r.Right - 2;
            // The letters keep a pixel's gap from the arrow's columns.
            int arrowPixels = 0, letterPixels = 0;
            for (int x = xL - 1; x <= xR; ++x) {
                for (int y = r.Top + 2; x >= xL && y < r.Top + half; ++y)
                    arrowPixels += dark(shot->Canvas().Pixel(x, y));
                for (int y = r.Top + half + 1; y < r.Bottom - 1; ++y)
                    letterPixels += dark(shot->Canvas().Pixel(x, y));
            }
            EXPECT_GT(arrowPixels, 0) << title << ": the arrow is drawn";
            EXPECT_EQ(letterPixels, 0) << title;
            ++checked;
            if (!c.narrowed && field == fact::Symbol)
                Png(c.type == CDbFact::AllStocks ? "factsheet-sort-arrow-stocks-symbol"
                                                 : "factsheet-sort-arrow-futures-symbol");
            if (c.narrowed && field == fact::Exchange) Png("factsheet-sort-arrow-narrowed-exchange");
        }
        EXPECT_GT(checked, 8);
    }
}

// Symbols, units, security types, sectors and industries are shown whole in the fonts drawn here
// (the samples' widths are too narrow for "Common Stock", six-letter symbols or "Points and 32nds").
TEST_F(Panel, SymbolsUnitsCategoriesSectorsAndIndustriesAreShownWhole) {
    struct Case {
        const char* name;
        int type;
    } cases[] = {
        {"stocks", CDbFact::AllStocks},
        {"futures", CDbFact::AllFutures},
        {"forex futures", 16},
        {"forex crossrates", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFactsheetPanel& p = Open(c.type);
        EXPECT_GT(p.List.ShownCount(), 0);
        EXPECT_EQ(CutCells(p), std::vector<std::string>{});
        p.DrawGrid->Invalidate();
        Png((std::string("factsheet-whole-texts-") + c.name).c_str());
    }
}

TEST_F(Panel, ASearchByChangeShowsTheSortColumn) {
    TFactsheetPanel& p = Open();
    const int last = p.Layout.ColumnCount - 1;
    Click(p, last, 0);
    ASSERT_EQ(p.List.SortColumn, p.Layout.ColumnFields[last]);
    p.DrawGrid->SetLeftMostCol(1);
    ui::testing::TypeText(*SearchAreaControls(p.SearchArea).LocatorEdit, "e");
    ui::testing::PressKey(*SearchAreaControls(p.SearchArea).LocatorEdit, vk::Return, 0, 13);
    Settle(p);
    ui::testing::MouseClick(*SearchAreaControls(p.SearchArea).SearchByExchange, 5, 5);
    const int left = p.DrawGrid->LeftCol();
    EXPECT_LE(left, last);
    EXPECT_GE(left + p.DrawGrid->VisibleColCount(), last + 1);
    EXPECT_EQ(p.List.SortColumn, p.Layout.ColumnFields[last]);
}

TEST_F(Panel, FundamentalColumnsSortDownFirst) {
    TFactsheetPanel& p = Open(CDbFact::AllStocks);
    const int yield = ColumnOf(p, 44);
    ASSERT_GT(yield, 0);
    SearchAreaControls(p.SearchArea).SortDD->SetItemIndex(yield - 1);
    p.SortDDChangeVoid();
    EXPECT_EQ(p.List.SortColumn, -44);
    p.SortDDChangeVoid();
    EXPECT_EQ(p.List.SortColumn, 44);
    p.SortDDChangeVoid();
    EXPECT_EQ(p.List.SortColumn, 44);
}

TEST_F(Panel, TicksByMouseSpaceAndMenuKeepTheKeptTicksInStep) {
    TFactsheetPanel& p = Open();
    const int row17 = RowOf(p, 17);
    Click(p, 0, row17);
    EXPECT_EQ(Ticked(p), std::vector<int>{17});
    EXPECT_EQ(Kept(p), std::vector<int>{17});
    EXPECT_EQ(Results(), "49 Symbols ( 1 Selected )");
    // A click below the last row ticks nothing.
    p.DrawGrid->SetRowCount(p.List.ShownCount() + 3);
    Click(p, 0, p.List.ShownCount() + 1);
    EXPECT_EQ(Ticked(p), std::vector<int>{17});
    p.DrawGrid->SetRowCount(p.List.ShownCount() + 1);
    // Space on the selected row unticks it; the menu's invert ticks it again.
    Click(p, 3, row17);
    ui::testing::PressKey(*p.DrawGrid, vk::Space, 0, ' ');
    EXPECT_EQ(Ticked(p), std::vector<int>{});
    EXPECT_EQ(Kept(p), std::vector<int>{});
    p.SelectAll1Click(p.InvertChecksItem);
    EXPECT_EQ(Kept(p), std::vector<int>{17});
    // Tick-all by the check column's title: every row flips.
    Click(p, 0, 0);
    EXPECT_EQ(Ticked(p).size(), 48u);
    EXPECT_EQ(Kept(p).size(), 48u);
    EXPECT_EQ(Results(), "49 Symbols ( 48 Selected )");
    p.SelectAll1Click(p.UnselectAllItem);
    EXPECT_TRUE(Kept(p).empty());
    p.SelectAll1Click(p.SelectAllItem);
    EXPECT_EQ(Kept(p).size(), 49u);
    Png("factsheet-all-ticked");
}

// A rebuild of the rows shows the kept ticks again; the unticking menu items then drop the kept
// tick of every row they untick, so the count and OK agree with the ticks.
TEST_F(Panel, UntickingMenuItemsDropTheKeptTicksOfUntickedRows) {
    struct Case {
        const char* item;
        std::vector<int> left;
        const char* results;
    } cases[] = {{"Unselect All In List", {}, "49 Symbols"},
                 {"Uncheck Selection", {17}, "49 Symbols ( 1 Selected )"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        TFactsheetPanel& p = Open();
        Click(p, 0, RowOf(p, 9));  // CL
        Click(p, 0, RowOf(p, 17)); // ES
        ASSERT_EQ(Results(), "49 Symbols ( 2 Selected )");
        // A rebuild of the rows: the ticks are kept and shown on the new rows.
        ui::testing::MouseClick(*SearchAreaControls(p.SearchArea).ShowInactives, 5, 5);
        Settle(p);
        ui::testing::MouseClick(*SearchAreaControls(p.SearchArea).ShowInactives, 5, 5);
        Settle(p);
        ASSERT_EQ(p.List.ShownCount(), 49);
        ASSERT_EQ(Ticked(p), (std::vector<int>{9, 17}));
        ASSERT_EQ(Kept(p), (std::vector<int>{9, 17}));
        ui::testing::Responder r;
        r.PickMenu(c.item);
        Click(p, 3, RowOf(p, 9));
        Click(p, 3, RowOf(p, 9), mbRight);
        ASSERT_EQ(r.Pending(), 0u);
        EXPECT_EQ(Ticked(p), c.left);
        EXPECT_EQ(Kept(p), c.left);
        EXPECT_EQ(Results(), c.results);
    }
    Png("factsheet-futures-unchecked-after-rebuild");
}

TEST_F(Panel, TickingAStockWhileFuturesAreKeptAsks) {
    TFactsheetPanel& p = Open();
    Click(p, 0, RowOf(p, 17));
    SearchAreaControls(p.SearchArea).StocksButton->Click();
    Settle(p);
    ASSERT_GT(p.List.ShownCount(), 50);
    EXPECT_TRUE(p.List.Shown(0)->Id.IsStock == 1);
    ui::testing::Responder r;
    r.AnswerIf("Selecting Futures and Stocks together causes problems.", MsgResult::No);
    Click(p, 0, 1);
    EXPECT_EQ(Ticked(p), std::vector<int>{});
    EXPECT_EQ(Kept(p), std::vector<int>{17});
    r.AnswerIf("remove the items previously", MsgResult::Yes);
    Click(p, 0, 1);
    EXPECT_EQ(Ticked(p).size(), 1u);
    EXPECT_EQ(Kept(p), Ticked(p));
    ASSERT_EQ(r.Messages().size(), 2u);
    EXPECT_EQ(r.Messages()[0].caption, "Notice, when Selecting Markets ...");
}

TEST_F(Panel, IncludeInactiveWritesTheKeyOfTheKindShown) {
    TFactsheetPanel& p = Open();
    EXPECT_EQ(p.List.ShownCount(), 49);
    SearchAreaControls(p.SearchArea).ShowInactives->SetChecked(true);
    Settle(p);
    EXPECT_EQ(suite.ReadFile("tarnwick.ini").find("IncludeInactiveStocks=1"), std::string::npos);
    EXPECT_EQ(GlobalSettings->GetIncludeInactiveFutures(), 1);
    EXPECT_EQ(p.List.ShownCount(), 50);
    EXPECT_EQ(db.ExcludeInactiveFutures, 0);
    SearchAreaControls(p.SearchArea).StocksButton->Click();
    Settle(p);
    SearchAreaControls(p.SearchArea).ShowInactives->SetChecked(true);
    EXPECT_EQ(GlobalSettings->GetIncludeInactiveStocks(), 1);
}

TEST_F(Panel, LatestPricingWidensThePriceColumnsAndClearOnAnEmptyBoxSearchesNothing) {
    TFactsheetPanel& p = Open();
    const int close = ColumnOf(p, 80);
    ASSERT_GT(close, 0);
    EXPECT_EQ(p.DrawGrid->GetColWidths(close), 0);
    SearchAreaControls(p.SearchArea).ShowLastPriceInfo->SetChecked(true);
    Settle(p);
    EXPECT_EQ(GlobalSettings->GetIncludeLastPrice(), 1);
    // 60 pixels, or the width the title needs beside the sort arrow when that is more.
    TCanvas& canvas = p.DrawGrid->Canvas();
    for (int field : {80, 79})
        EXPECT_EQ(p.DrawGrid->GetColWidths(ColumnOf(p, field)),
                  std::max(60, factsheet_browser::TitleColumnWidth(
                                   CDbFact::FieldTitle(field),
                                   [&](const CString& t) { return canvas.TextWidth(t.str()); })))
            << field;
    SearchAreaControls(p.SearchArea).ShowLastPriceInfo->SetChecked(false);
    Settle(p);
    EXPECT_EQ(GlobalSettings->GetIncludeLastPrice(), 0);
    EXPECT_EQ(p.DrawGrid->GetColWidths(ColumnOf(p, 80)), 0);
    // "Clear" on an empty search box: no search is started.
    SearchAreaControls(p.SearchArea).LocatorEdit->SetColor(0x00FF00);
    p.SearchArea.ClearButtonClick(nullptr);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).LocatorEdit->Color(), 0xFFFFFFu);
    EXPECT_FALSE(SearchAreaControls(p.SearchArea).LocatorTimer->Enabled());
}

TEST_F(Panel, DelistedTabSetsIncludeInactiveUntilTheNextTabOrTheClose) {
    TFactsheetPanel& p = Open(CDbFact::AllStocks);
    ASSERT_EQ(GlobalSettings->GetIncludeInactiveStocks(), 0);
    SearchAreaControls(p.SearchArea).Tabs3->SetTabIndex(2); // "All Delisted Stocks"
    Settle(p);
    EXPECT_EQ(p.CurrentMarketType, 29);
    EXPECT_EQ(GlobalSettings->GetIncludeInactiveStocks(), 1);
    EXPECT_GT(p.List.ShownCount(), 0);
    SearchAreaControls(p.SearchArea).Tabs1->SetTabIndex(1);
    Settle(p);
    EXPECT_EQ(GlobalSettings->GetIncludeInactiveStocks(), 0);
    SearchAreaControls(p.SearchArea).Tabs3->SetTabIndex(2);
    Settle(p);
    p.RestoreIncludeInactive(); // what the dialog does when it closes
    EXPECT_EQ(GlobalSettings->GetIncludeInactiveStocks(), 0);
}

TEST_F(Panel, KindsTabsAndCategories) {
    TFactsheetPanel& p = Open();
    EXPECT_EQ(SearchAreaControls(p.SearchArea).Tabs1->Tabs().Count(), 4);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).Tabs1->TabIndex(), 0);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).CategoryDD->Items()[0], "All Commodity Types");
    SearchAreaControls(p.SearchArea).StocksButton->Click();
    Settle(p);
    EXPECT_TRUE(SearchAreaControls(p.SearchArea).StocksButton->Down());
    EXPECT_EQ(SearchAreaControls(p.SearchArea).CategoryDD->Items()[0], "All Security Types");
    EXPECT_EQ(SearchAreaControls(p.SearchArea).Tabs3->Tabs()[2], "All Delisted Stocks");
    const int stocks = p.List.ShownCount();
    // A category of the stock kind narrows the rows.
    ui::testing::ChooseItem(
        *SearchAreaControls(p.SearchArea).CategoryDD,
        SearchAreaControls(p.SearchArea).CategoryDD->Items().IndexOf("Exchange Traded Fund"));
    Settle(p);
    EXPECT_GT(p.List.ShownCount(), 0);
    EXPECT_LT(p.List.ShownCount(), stocks);
    for (int i = 0; i < p.List.ShownCount(); ++i)
        EXPECT_EQ(p.GetText(ColumnOf(p, 86), i + 1), "Exchange Traded Fund");
    Png("factsheet-stocks");
    SearchAreaControls(p.SearchArea).OthersButton->Click();
    Settle(p);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).Tabs1->Tabs()[0], "All Fundamental Series");
    EXPECT_EQ(SearchAreaControls(p.SearchArea).CategoryDD->Items()[0], "All Other Types");
    Png("factsheet-others");
    // Search-by buttons: the hint follows, and with no search text nothing is searched.
    const int others = p.List.ShownCount();
    ui::testing::MouseClick(*SearchAreaControls(p.SearchArea).SearchBySymbol, 5, 5);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).SearchHintLabel->Caption(), "Symbol ( Add a Space to Match )");
    EXPECT_EQ(p.List.ShownCount(), others);
    EXPECT_TRUE(SearchAreaControls(p.SearchArea).SearchBySymbol->Font().Bold());
}

// Every column title of the futures', stocks' and others' tables, fixed widths among them ("Exch
// Symbol"), fits its column in the grid's font: drawn 1 pixel in, before the column's border.
TEST_F(Panel, EveryColumnTitleFitsItsColumn) {
    TFactsheetPanel& p = Open();
    struct Kind {
        TSpeedButton* button;
        const char* picture;
        int lastField; // scrolled to for the picture
    } kinds[] = {{SearchAreaControls(p.SearchArea).FuturesButton, "factsheet-titles-futures", 17},
                 {SearchAreaControls(p.SearchArea).StocksButton, "factsheet-titles-stocks", 17},
                 {SearchAreaControls(p.SearchArea).OthersButton, "factsheet-titles-others", 17}};
    for (const Kind& k : kinds) {
        k.button->Click();
        Settle(p);
        TCanvas& canvas = p.DrawGrid->Canvas();
        for (int c = 1; c < p.Layout.ColumnCount; ++c) {
            const std::string title = p.GetText(c, 0);
            if (p.DrawGrid->GetColWidths(c) == 0) continue; // hidden
            EXPECT_LE(canvas.TextWidth(title) + 2, p.DrawGrid->GetColWidths(c)) << k.picture << ": " << title;
        }
        if (ColumnOf(p, k.lastField) > 0) p.DrawGrid->MakeColumnVisible(ColumnOf(p, k.lastField));
        Png(k.picture);
    }
}

TEST_F(Panel, ColumnMenuHidesAndShowsAColumn) {
    TFactsheetPanel& p = Open();
    const int count = p.Layout.ColumnCount;
    ui::testing::Responder r;
    r.PickMenu("Exchange");
    Click(p, 2, 0, mbRight);
    EXPECT_EQ(r.Pending(), 0u);
    for (auto& u : r.Unexpected())
        ADD_FAILURE() << u;
    EXPECT_EQ(p.Layout.ColumnCount, count - 1);
    EXPECT_EQ(ColumnOf(p, 3), -1);
    EXPECT_EQ(p.DrawGrid->ColCount(), count - 1);
    for (int i = 0; i < SearchAreaControls(p.SearchArea).SortDD->Items().Count(); ++i)
        EXPECT_NE(SearchAreaControls(p.SearchArea).SortDD->Items()[i], "Exchange");
    EXPECT_EQ(SearchAreaControls(p.SearchArea).SortDD->ItemIndex(), 0); // still the QRX# sort
    r.PickMenu("Exchange");
    Click(p, 2, 0, mbRight);
    EXPECT_EQ(p.Layout.ColumnCount, count);
    EXPECT_EQ(ColumnOf(p, 3), 4);
}

TEST_F(Panel, FootnotesOfTheSelectedMarketASecondLater) {
    TFactsheetPanel& p = Open();
    Click(p, 3, RowOf(p, 17));
    EXPECT_TRUE(p.FootnoteTimer->Enabled());
    ASSERT_TRUE(RunUntil([&] { return !p.FootnoteTimer->Enabled(); }));
    EXPECT_NE(dialog->FootnoteMemo->Text().find("Trades nearly around the clock on CME Globex."),
              std::string::npos);
    Png("factsheet-footnotes");
    // A market without footnotes shows the help text.
    Click(p, 3, RowOf(p, 33));
    ASSERT_TRUE(RunUntil([&] { return !p.FootnoteTimer->Enabled(); }));
    EXPECT_EQ(dialog->FootnoteMemo->Text().rfind("Footnotes will appear here", 0), 0u);
}

TEST_F(Panel, BrowseModeShowsGreyBoxesAndNoTicks) {
    TFactsheetPanel& p = Open(CDbFact::AllFutures, false);
    EXPECT_FALSE(p.SelectMode);
    EXPECT_EQ(p.GetText(0, 0), " ");
    Click(p, 0, 1);
    EXPECT_TRUE(Ticked(p).empty());
    EXPECT_FALSE(p.SelectAllItem->Visible());
    Png("factsheet-browse");
}

TEST_F(Panel, ResetMarketListOverEveryType) {
    TFactsheetPanel& p = Open();
    for (int t = 0; t < 37; ++t) {
        if (t == 10) {
            EXPECT_EQ(RaisedText([&] { p.ResetMarketList(t); }), "Unknown MarketType");
            EXPECT_FALSE(p.ResettingMarketList); // cleared also when it raises
            continue;
        }
        p.ResetMarketList(t);
        EXPECT_FALSE(p.ResettingMarketList);
        EXPECT_EQ(p.CurrentMarketType, t);
        const int group = CDbFact::GetMarketTypeGroup(CDbFact::TMarketType(t));
        const bool stocks = group == 0;
        EXPECT_EQ(SearchAreaControls(p.SearchArea).StocksButton->Down(), stocks) << t;
        EXPECT_TRUE(SearchAreaControls(p.SearchArea).StocksButton->Down() ||
                    SearchAreaControls(p.SearchArea).FuturesButton->Down() ||
                    SearchAreaControls(p.SearchArea).OthersButton->Down());
        // The selected tab names the type, or the type's stand-in of the same kind.
        TTabSet* rows[3] = {SearchAreaControls(p.SearchArea).Tabs1, SearchAreaControls(p.SearchArea).Tabs2,
                            SearchAreaControls(p.SearchArea).Tabs3};
        int selected = 0;
        std::string caption;
        for (TTabSet* row : rows)
            if (row->TabIndex() >= 0) {
                ++selected;
                caption = row->Tabs()[row->TabIndex()];
            }
        EXPECT_EQ(selected, 1) << t;
        CString name = CDbFact::MarketTypeName(CDbFact::TMarketType(t));
        ReplaceAll(name, "&&", "&");
        if (t != 5 && t != 13 && t != 23 && t != 24 && t != 25 && t != 26)
            EXPECT_EQ(caption, name.str()) << t;
    }
    p.ResetMarketList(27);
    EXPECT_TRUE(SearchAreaControls(p.SearchArea).OthersButton->Down());
    EXPECT_EQ(SearchAreaControls(p.SearchArea).Tabs2->Tabs().Count(), 2);
    EXPECT_EQ(SearchAreaControls(p.SearchArea).Tabs3->Tabs()[0], "QRX Stock Industry and Sector Indices");
    EXPECT_EQ(SearchAreaControls(p.SearchArea).Tabs3->TabIndex(), 0);
    p.ResetMarketList(23);
    EXPECT_EQ(
        SearchAreaControls(p.SearchArea).Tabs3->Tabs()[SearchAreaControls(p.SearchArea).Tabs3->TabIndex()],
        "Futures With Cash");
    EXPECT_EQ(RaisedText([&] { p.ResetMarketList(37); }), "Unknown market type");
    EXPECT_FALSE(p.ResettingMarketList);
}

TEST_F(Panel, PreselectedMarketsAreTickedAndCentred) {
    dialog = std::make_unique<TFactsheet2Form>(nullptr);
    dialog->CreatePanel();
    TFactsheetPanel& p = *dialog->Panel;
    dialog->ShowForm();
    // A short list: the centring keeps the first data row at the top.
    for (const std::vector<long>& wanted : {std::vector<long>{3}, std::vector<long>{3, 40}}) {
        ScalingList<long> preselected;
        for (long n : wanted)
            preselected.Add(n);
        p.tSetup_OneTime(true, false, CDbFact::AllFutures, false, false, &preselected, false,
                         dialog->tCheckedUnCheckedIL, dialog->FootnoteMemo, dialog->OpenDialog1, false,
                         false);
        Settle(p);
        p.tSetup_OneTime(true, false, CDbFact::AllFutures, false, false, &preselected, false,
                         dialog->tCheckedUnCheckedIL, dialog->FootnoteMemo, dialog->OpenDialog1, false,
                         false);
        std::vector<int> expected(wanted.begin(), wanted.end());
        EXPECT_EQ(Ticked(p), expected);
        EXPECT_EQ(Kept(p), expected);
        EXPECT_GE(p.DrawGrid->TopRow(), 1);
        EXPECT_EQ(p.DrawGrid->GetRowSelected(RowOf(p, 3)), wanted.size() >= 1);
    }
}

TEST_F(Panel, EveryShowingAnswersAfreshAndStoresTheSortOrder) {
    dialog = std::make_unique<TFactsheet2Form>(nullptr);
    ui::testing::Responder r;
    for (int market : {17, 13}) {
        r.NextModal()
            .Do([&, market](TForm&) {
                TFactsheetPanel& p = *dialog->Panel;
                Settle(p);
                Click(p, 0, RowOf(p, market));
            })
            .Press("OKButton");
        EXPECT_EQ(dialog->ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 1);
        ASSERT_EQ(dialog->ChosenMarkets.GetCount(), 1);
        EXPECT_EQ(dialog->ChosenMarkets[0], market);
        EXPECT_EQ(GlobalSettings->GetDefaultFactsheetSortOrder(), 1); // a fresh dialog's sort, not 0
    }
}

// A tick made as soon as the dialog is shown again is kept: the rows of the new showing are built
// before the dialog takes input, instead of by the tab timer 250 ms later over the rows of the
// previous showing, which the tick would have landed on.
TEST_F(Panel, ATickMadeAtOnceOnASecondShowingIsKept) {
    dialog = std::make_unique<TFactsheet2Form>(nullptr);
    ui::testing::Responder r;
    r.NextModal().Do([&](TForm&) { Settle(*dialog->Panel); }).Press("CancelButton");
    dialog->ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false);
    bool pending = true;
    std::vector<int> ticked;
    r.NextModal()
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog->Panel;
            pending = p.TabTimer->Enabled();
            Click(p, 0, RowOf(p, 17));
            Settle(p);
            ticked = Ticked(p);
        })
        .Press("CancelButton");
    dialog->ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false);
    EXPECT_FALSE(pending) << "rows left to the tab timer";
    EXPECT_EQ(ticked, std::vector<int>{17});
}

// Check-all and a preselection tick the rows the dialog shows, and OK takes them: on a fresh
// dialog, at a second showing of the same type, and reusing the settings of a showing of stocks.
TEST_F(Panel, CheckAllAndPreselectedMarketsTickTheRowsTheDialogShows) {
    ScalingList<long> preselected;
    preselected.Add(9);
    preselected.Add(13);
    enum Before { Fresh, FuturesShown, StocksShown };
    struct Case {
        const char* name;
        Before before;
        bool reuse; // ExecuteReusePrevSettings instead of ExecuteOneTime
        bool checkAll;
        ScalingList<long>* preselected;
        size_t chosen;
    } cases[] = {
        {"check-all", Fresh, false, true, nullptr, 49},
        {"preselected", Fresh, false, false, &preselected, 2},
        {"check-all wins", Fresh, false, true, &preselected, 49},
        {"second showing", FuturesShown, false, false, &preselected, 2},
        {"reused after stocks", StocksShown, true, true, nullptr, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = std::make_unique<TFactsheet2Form>(nullptr);
        ui::testing::Responder r;
        if (c.before != Fresh) {
            r.NextModal().Do([&](TForm&) { Settle(*dialog->Panel); }).Press("CancelButton");
            dialog->ExecuteOneTime(true, c.before == StocksShown ? CDbFact::AllStocks : CDbFact::AllFutures,
                                   false, false, nullptr, false);
        }
        std::string count;
        r.NextModal()
            .Do([&](TForm&) {
                Settle(*dialog->Panel);
                count = Results();
                if (c.before == Fresh && !c.checkAll) Png("factsheet-futures-preselected");
            })
            .Press("OKButton");
        const int result = c.reuse ? dialog->ExecuteReusePrevSettings(true, CDbFact::AllFutures, c.checkAll,
                                                                      false, c.preselected)
                                   : dialog->ExecuteOneTime(true, CDbFact::AllFutures, c.checkAll, false,
                                                            c.preselected, false);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(r.Messages().empty()) << r.Messages().front().text;
        EXPECT_EQ(size_t(dialog->ChosenMarkets.GetCount()), c.chosen);
        EXPECT_EQ(count, "49 Symbols ( " + std::to_string(c.chosen) + " Selected )");
        if (!c.checkAll && dialog->ChosenMarkets.GetCount() == 2) {
            EXPECT_EQ(dialog->ChosenMarkets[0], 9);
            EXPECT_EQ(dialog->ChosenMarkets[1], 13);
        }
    }
}

// A refused sort ("% Change" of futures) stores no sort order, neither at the click nor at the
// close, so the next showing of futures opens without the refusal.
TEST_F(Panel, ARefusedSortIsNotStored) {
    dialog = std::make_unique<TFactsheet2Form>(nullptr);
    ui::testing::Responder r;
    int sortBefore = 0, sortAfter = 0;
    r.NextModal()
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog->Panel;
            Settle(p);
            ui::testing::MouseClick(*SearchAreaControls(p.SearchArea).ShowLastPriceInfo, 5, 5);
            Settle(p);
            ASSERT_TRUE(SearchAreaControls(p.SearchArea).ShowLastPriceInfo->Checked());
            sortBefore = p.List.SortColumn;
            Click(p, ColumnOf(p, 79), 0);
            sortAfter = p.List.SortColumn;
        })
        .Press("CancelButton");
    EXPECT_EQ(dialog->ExecuteOneTime(false, CDbFact::AllFutures, false, false, nullptr, false), 2);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text, "This column is currently not sortable for Commodities at this time.");
    EXPECT_EQ(sortAfter, sortBefore);
    EXPECT_NE(GlobalSettings->GetDefaultFactsheetSortOrder(), 79);
    EXPECT_EQ(suite.ReadFile("tarnwick.ini").find("DefaultFactsheetSortOrder=79"), std::string::npos);

    // The next Find on futures: no box.
    dialog = std::make_unique<TFactsheet2Form>(nullptr);
    r.NextModal().Do([&](TForm&) { Settle(*dialog->Panel); }).Press("CancelButton");
    dialog->ExecuteOneTime(false, CDbFact::AllFutures, false, false, nullptr, false);
    EXPECT_EQ(r.Messages().size(), 1u);
}

// The price-change log in the suite folder: each call adds one stamped line, the earlier lines stay.
TEST_F(Panel, ThePriceLogGetsOneStampedLinePerCall) {
    TFactsheetPanel& p = Open();
    suite.WriteFile("PriceChange.log", "Mon Jan  5 08:00:00 2026 * earlier\n");
    {
        platform::PinnedClock clock(2026, 1, 7, 9, 5, 3);
        p.goLogPrice("CL 7150 -> 7200");
    }
    {
        platform::PinnedClock clock(2025, 12, 28, 23, 59, 59);
        p.goLogPrice("");
    }
    EXPECT_EQ(suite.ReadFile("PriceChange.log"), "Mon Jan  5 08:00:00 2026 * earlier\n"
                                                 "Wed Jan  7 09:05:03 2026 * CL 7150 -> 7200\n"
                                                 "Sun Dec 28 23:59:59 2025 * \n");
    // A log that cannot be written gets nothing, and nothing is said.
    std::filesystem::remove(suite.Path("PriceChange.log"));
    std::filesystem::create_directory(suite.Path("PriceChange.log"));
    ui::testing::Responder r;
    p.goLogPrice("lost");
    EXPECT_TRUE(r.Messages().empty());
}

} // namespace

namespace {

// Writes a text file under the suite's folder; its path.
std::string ListFile(TempSuite& suite, const char* name, const char* text) {
    return suite.WriteFile(name, text);
}

TEST_F(Panel, SelectFromListTicksTheNamedMarketsAndStopsAtTheFirstBadLine) {
    TFactsheetPanel& p = Open();
    ui::testing::Responder r;
    auto select = [&](const char* text) {
        r.ChooseFile(ListFile(suite, "list.txt", text));
        return RaisedText([&] { p.SelectFromList1Click(nullptr); });
    };
    // A number, a symbol with a description, an empty line.
    EXPECT_EQ(select("9\n\nGC,Gold futures\n"), "<nothing raised>");
    EXPECT_EQ(Kept(p), (std::vector<int>{9, 13}));
    EXPECT_EQ(Results(), "49 Symbols ( 2 Selected )");
    struct Case {
        const char* list;
        const char* error;
    } cases[] = {
        {"17\n3M\n6\n", "Can't find market 3M is the MarketType set correctly?"},
        {"ZZQQ\n", "Can't find market ZZQQ is the MarketType set correctly?"},
        {"5110\n", "Can't find symbol 5110 in the list"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(select(c.list), c.error) << c.list;
    // The lines before an error stay ticked, earlier ticks are kept, "3M" did not tick market 3.
    EXPECT_EQ(Kept(p), (std::vector<int>{9, 13, 17}));
    EXPECT_EQ(Ticked(p).size(), 3u);
    const std::string missing = suite.Path("no-such-list.txt");
    r.ChooseFile(missing);
    EXPECT_EQ(RaisedText([&] { p.SelectFromList1Click(nullptr); }), "Can't open file " + missing);
    // Cancelling the dialog does nothing.
    r.ChooseFile("");
    EXPECT_EQ(RaisedText([&] { p.SelectFromList1Click(nullptr); }), "<nothing raised>");
    EXPECT_EQ(Kept(p).size(), 3u);
}

// A list that stops at an unknown symbol, chosen from the table's menu: the error box, the market
// of the line before it ticked, and the count saying so at once.
TEST_F(Panel, SelectFromListThatStopsUpdatesTheCount) {
    TFactsheetPanel& p = Open();
    ui::testing::Responder r;
    r.PickMenu("Select From List").ChooseFile(ListFile(suite, "list.txt", "NG\nZZZZ\nHO\n"));
    Click(p, 3, 1, mbRight);
    EXPECT_EQ(r.Pending(), 0u);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text.rfind("Can't find market ZZZZ is the MarketType set correctly?", 0), 0u);
    EXPECT_EQ(Ticked(p), std::vector<int>{10});
    EXPECT_EQ(Results(), "49 Symbols ( 1 Selected )");
}

// The table's text as its cells show it.
std::string ShownTableText(TFactsheetPanel& p) {
    const int cols = std::min<int>(p.DrawGrid->ColCount(), p.Layout.ColumnCount);
    std::string text;
    for (int row = 0; row < p.DrawGrid->RowCount(); ++row) {
        for (int col = 1; col < cols; ++col)
            text += factsheet_browser::ExportCellText(p.GetText(col, row)) + ",";
        text += "\r\n";
    }
    return text;
}

// The copy holds exactly the cell texts the table shows, put together cell by cell the way the
// export did before it appended in place: futures with the latest prices, stocks, a row count
// beyond the rows.
TEST_F(Panel, TheCopyIsTheShownCellTextsByteForByte) {
    for (int type : {CDbFact::AllFutures, CDbFact::AllStocks}) {
        SCOPED_TRACE(type);
        TFactsheetPanel& p = Open(type);
        if (type == CDbFact::AllFutures) {
            ui::testing::MouseClick(*SearchAreaControls(p.SearchArea).ShowLastPriceInfo, 5, 5);
            Settle(p);
        }
        p.DrawGrid->SetRowCount(p.List.ShownCount() + 2);
        const int cols = std::min<int>(p.DrawGrid->ColCount(), p.Layout.ColumnCount);
        const std::string expected = ShownTableText(p);
        ui::testing::Responder r;
        r.PickMenu("Copy Table Results");
        Click(p, 3, 1, mbRight);
        EXPECT_EQ(r.Pending(), 0u);
        EXPECT_EQ(Clipboard::GetText(), expected);
        EXPECT_GT(expected.size(), size_t(p.List.ShownCount()) * size_t(cols));
        GlobalSettings->SetIncludeLastPrice(false);
    }
}

// Sorted by name the rows jump between the stock file's blocks; the copy and the file are still the
// shown texts, and a second copy holds no more memory at its peak than the first: the clipboard's
// previous text is let go before the new one is built.
TEST_F(Panel, ACopySortedByNameIsTheShownTextsAndASecondCopyPeaksNoHigher) {
    TFactsheetPanel& p = Open(CDbFact::AllStocks);
    Click(p, ColumnOf(p, 4), 0);
    ASSERT_EQ(p.List.SortColumn, 4);
    // Rows go back to a block left before.
    std::set<int> blocks;
    int returns = 0;
    for (int i = 0; i < p.List.ShownCount(); ++i) {
        const int block = p.List.Shown(i)->Id.number / 50;
        if (i > 0 && block != p.List.Shown(i - 1)->Id.number / 50 && blocks.count(block)) ++returns;
        blocks.insert(block);
    }
    ASSERT_GT(blocks.size(), 2u);
    ASSERT_GT(returns, 2);
    const std::string expected = ShownTableText(p);

    Clipboard::Clear();
    const uint64_t base = platform::heap::BytesInUse();
    uint64_t peaks[2] = {};
    for (uint64_t& peak : peaks) {
        platform::heap::ResetPeak();
        p.CopyGrid1Click(nullptr);
        peak = platform::heap::PeakBytes() - base;
        ASSERT_EQ(Clipboard::GetText(), expected);
    }
    // The previous copy's text (two bytes a character) would add twice the text's length.
    EXPECT_LE(peaks[1], peaks[0] + expected.size() / 2) << "first " << peaks[0] << ", second " << peaks[1];
    EXPECT_EQ(DbFact->KeptStockBlockBytes(), 0u);

    ui::testing::Responder r;
    r.ChooseFile(suite.Path("by-name"));
    p.SaveGrid1Click(nullptr);
    EXPECT_EQ(suite.ReadFile("by-name.csv"), expected);
}

// The memory the stock blocks are read into is made by the first copy and kept for the next: the
// second copy's heap rises less at its peak by all of that memory, and each copy reads every
// block of the shown stocks once.
TEST_F(Panel, ASecondCopyReadsTheStockBlocksIntoTheFirstCopysMemory) {
    TFactsheetPanel& p = Open(CDbFact::AllStocks);
    Click(p, ColumnOf(p, 4), 0);
    ASSERT_EQ(p.List.SortColumn, 4);
    std::set<int> blocks;
    for (int i = 0; i < p.List.ShownCount(); ++i)
        blocks.insert(p.List.Shown(i)->Id.number / 50);
    const std::string expected = ShownTableText(p);
    uint64_t rises[2] = {}, reads[2] = {};
    for (int copy = 0; copy < 2; ++copy) {
        Clipboard::Clear();
        const uint64_t start = platform::heap::BytesInUse(), read = db.StockBlockReads();
        platform::heap::ResetPeak();
        p.CopyGrid1Click(nullptr);
        rises[copy] = platform::heap::PeakBytes() - start;
        reads[copy] = db.StockBlockReads() - read;
        ASSERT_EQ(Clipboard::GetText(), expected);
    }
    const uint64_t memory = db.KeptStockMemoryBytes();
    EXPECT_GE(memory, blocks.size() * 50 * kStockRecordSize);
    EXPECT_GE(rises[0], rises[1] + memory) << "first " << rises[0] << ", second " << rises[1];
    EXPECT_EQ(reads[0], blocks.size());
    EXPECT_EQ(reads[1], blocks.size());
}

TEST_F(Panel, TheTableGoesToTheClipboardAndToACsvFileAsShown) {
    TFactsheetPanel& p = Open();
    // One column hidden: the export has the shown columns only and leaves the grid as it was.
    const int units = ColumnOf(p, 9);
    ASSERT_GT(units, 0);
    p.Layout.FieldAllowed[9] = false;
    int side = 0;
    p.SetColumnTypes(side);
    const int cols = p.DrawGrid->ColCount();
    p.CopyGrid1Click(nullptr);
    const std::string text = Clipboard::GetText();
    EXPECT_EQ(p.DrawGrid->ColCount(), cols);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), size_t(p.List.ShownCount() + 1));
    for (const std::string& l : lines)
        EXPECT_EQ(std::count(l.begin(), l.end(), ','), cols - 1) << l;
    EXPECT_EQ(lines[0].rfind(p.GetText(1, 0) + "," + p.GetText(2, 0) + ",", 0), 0u);
    // Market 9's row: "1,000 bbl" would have shifted the columns.
    const std::string row9 = lines[RowOf(p, 9)];
    EXPECT_EQ(row9.find("Units"), std::string::npos);
    EXPECT_EQ(row9.rfind(p.GetText(1, RowOf(p, 9)) + ",", 0), 0u);

    // The file: ".csv" added, the same bytes, a success message.
    ui::testing::Responder r;
    const std::string base = suite.Path("export");
    r.ChooseFile(base);
    p.SaveGrid1Click(nullptr);
    EXPECT_EQ(suite.ReadFile("export.csv"), text);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text, "File has been saved.");
    // An existing file is replaced only after Yes.
    suite.WriteFile("export.csv", "earlier");
    r.ChooseFile(base).Answer(MsgResult::No);
    p.SaveGrid1Click(nullptr);
    EXPECT_EQ(suite.ReadFile("export.csv"), "earlier");
    EXPECT_NE(r.Messages().back().text.find("already exists"), std::string::npos);
    r.ChooseFile(base + ".csv").Answer(MsgResult::Yes);
    p.SaveGrid1Click(nullptr);
    EXPECT_EQ(suite.ReadFile("export.csv"), text);
    EXPECT_EQ(r.Messages().back().text, "File has been saved.");
}

TEST_F(Panel, AFailedSaveSaysSoAndLeavesTheEarlierFileWhole) {
    TFactsheetPanel& p = Open();
    ui::testing::Responder r;
    suite.WriteFile("kept.csv", "earlier");
    // A full disk, as a file-size limit makes it: writes past 64 bytes fail with EFBIG.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    r.ChooseFile(suite.Path("kept.csv")).Answer(MsgResult::Yes);
    const std::string raised = RaisedText([&] { p.SaveGrid1Click(nullptr); });
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(raised.rfind("The table was not saved: ", 0), 0u) << raised;
    EXPECT_GT(raised.size(), strlen("The table was not saved: "));
    EXPECT_EQ(raised.find(".:"), std::string::npos) << raised;
    EXPECT_EQ(suite.ReadFile("kept.csv"), "earlier");
    for (const auto& m : r.Messages())
        EXPECT_NE(m.text, "File has been saved.");
    // A folder that does not exist.
    r.ChooseFile(suite.Path("no-folder/table"));
    EXPECT_EQ(RaisedText([&] { p.SaveGrid1Click(nullptr); }).rfind("The table was not saved: ", 0), 0u);
}

TEST_F(Panel, ResetColumnsShowsEveryColumnWithMeasuredWidths) {
    TFactsheetPanel& p = Open(CDbFact::AllStocks);
    const int hidden = p.Layout.ColumnFields[p.Layout.ColumnCount - 1];
    ASSERT_NE(hidden, 4);
    p.Layout.FieldAllowed[hidden] = false;
    int side = 0;
    p.SetColumnTypes(side);
    ASSERT_LT(ColumnOf(p, hidden), 0);
    const int name = ColumnOf(p, 4);
    ASSERT_GT(name, 0);
    p.DrawGrid->SetColWidths(name, 33);
    dialog->Reset1Click(nullptr);
    EXPECT_GT(ColumnOf(p, hidden), 0);
    TCanvas& c = p.DrawGrid->Canvas();
    EXPECT_EQ(p.DrawGrid->GetColWidths(ColumnOf(p, 4)),
              c.TextWidth("Lantern Equipment, Incorporated ( NASDAQGS ) ") + 10);
}

// "Reset Columns" from the table's menu measures its own width samples, the same for both sides,
// and gives a field without one 80 pixels.
TEST_F(Panel, ResetColumnsMeasuresItsOwnSamples) {
    struct Case {
        int type;
        int field;
        const char* sample; // nullptr: 80 pixels
    } cases[] = {
        {CDbFact::AllFutures, 1, "999999"}, {CDbFact::AllFutures, 2, "XXXX-X"},
        {CDbFact::AllFutures, 3, nullptr},  {CDbFact::AllFutures, 11, nullptr},
        {CDbFact::AllFutures, 8, nullptr},  {CDbFact::AllFutures, 9, "  VVVVVVVVVVVV"},
        {CDbFact::AllFutures, 17, "USD"},   {CDbFact::AllStocks, 1, "999999"},
        {CDbFact::AllStocks, 3, nullptr},   {CDbFact::AllStocks, 5, nullptr},
        {CDbFact::AllStocks, 44, "100.25"}, {CDbFact::AllStocks, 36, "1000000"},
    };
    int open = -1;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + "/" + std::to_string(k.field));
        if (open != k.type) {
            Open(k.type);
            open = k.type;
            ui::testing::Responder r;
            r.PickMenu("Reset Columns");
            Click(*dialog->Panel, 3, 1, mbRight);
            ASSERT_EQ(r.Pending(), 0u);
        }
        TFactsheetPanel& p = *dialog->Panel;
        const int col = ColumnOf(p, k.field);
        ASSERT_GT(col, 0);
        // The sample's width, or the title's when it is wider; a symbol column as wide as its
        // widest symbol when that is wider still.
        TCanvas& canvas = p.DrawGrid->Canvas();
        int expected =
            std::max(k.sample ? canvas.TextWidth(k.sample) + 10 : 80,
                     factsheet_browser::TitleColumnWidth(CDbFact::FieldTitle(k.field), [&](const CString& t) {
                         return canvas.TextWidth(t.str());
                     }));
        if (k.field == 2)
            for (int row = 1; row <= p.List.ShownCount(); ++row)
                expected = std::max(expected, canvas.TextWidth(p.GetText(col, row)) + 10);
        EXPECT_EQ(p.DrawGrid->GetColWidths(col), expected);
        if (k.field == 1)
            Png(k.type == CDbFact::AllStocks ? "factsheet-stocks-reset-columns"
                                             : "factsheet-futures-reset-columns");
    }
}

// "Reset Columns" (the table's menu) and "Columns", "Reset" (the dialog's menu) give the columns
// of symbols, units, security types, sectors and industries widths that show their rows' texts
// whole, as the layout of a showing does; the layout saved from it at the close keeps them whole,
// so the next showing shows them whole too.
TEST_F(Panel, ResetColumnsShowsSymbolsUnitsCategoriesAndSectorsWholeAndSavesThem) {
    struct Case {
        const char* name;
        int type;
        bool fromDialog;
    } cases[] = {
        {"stocks, table menu", CDbFact::AllStocks, false},
        {"stocks, dialog menu", CDbFact::AllStocks, true},
        {"futures, table menu", CDbFact::AllFutures, false},
        {"forex crossrates, dialog menu", 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalSettings->IniFile->EraseSection("MarketSpecColumns");
        TFactsheetPanel& p = Open(c.type);
        ASSERT_EQ(CutCells(p), std::vector<std::string>{}) << "the showing itself cuts nothing";
        if (c.fromDialog) {
            dialog->Reset1Click(nullptr);
        } else {
            ui::testing::Responder r;
            r.PickMenu("Reset Columns");
            Click(p, 3, 1, mbRight);
            ASSERT_EQ(r.Pending(), 0u);
        }
        EXPECT_EQ(CutCells(p), std::vector<std::string>{});
        p.DrawGrid->Invalidate();
        if (c.type == CDbFact::AllStocks && !c.fromDialog) Png("factsheet-stocks-after-reset-columns");
        if (c.type == CDbFact::AllFutures) Png("factsheet-futures-after-reset-columns");
        // The close saves the layout: every saved width is the grid's, which shows the texts whole.
        TCloseAction action = caHide;
        dialog->FormClose(nullptr, action);
        const int kind = CDbFact::GetMarketTypeGroup(p.List.MarketType);
        TIniFile& ini = *GlobalSettings->IniFile;
        for (int col = 1; col < p.Layout.ColumnCount; ++col) {
            const int saved = ini.ReadInteger(
                "MarketSpecColumns",
                factsheet_browser::ColumnKey(col, kind, p.Layout.ColumnVariant, "Size").str(), -1);
            EXPECT_EQ(saved, p.DrawGrid->GetColWidths(col))
                << CDbFact::FieldTitle(p.Layout.ColumnFields[col]);
        }
        TFactsheetPanel& again = Open(c.type);
        EXPECT_EQ(CutCells(again), std::vector<std::string>{}) << "the next showing, from the saved layout";
    }
}

} // namespace

namespace {

// In a picker the grid selects rows; a press beyond the first seven columns or a typed letter
// switches to cell editing, and another key or a press in the first columns switches back with the
// first ticked row selected.
TEST_F(Panel, APickerSwitchesBetweenRowSelectionAndCellEditing) {
    TFactsheetPanel& p = Open();
    ASSERT_GT(p.Layout.ColumnCount, 8);
    const int row17 = RowOf(p, 17);
    Click(p, 0, row17);
    ASSERT_EQ(Ticked(p), std::vector<int>{17});
    auto editing = [&] { return (p.DrawGrid->Options() & goEditing) != 0; };
    auto rowSelect = [&] { return (p.DrawGrid->Options() & goRowSelect) != 0; };
    EXPECT_FALSE(editing());
    Click(p, 7, 1);
    EXPECT_TRUE(editing());
    EXPECT_FALSE(rowSelect());
    char esc = 27;
    p.DrawGridKeyPress(p.DrawGrid, esc);
    EXPECT_FALSE(editing());
    EXPECT_TRUE(rowSelect());
    EXPECT_TRUE(p.DrawGrid->GetRowSelected(row17));
    char letter = 'G';
    p.DrawGridKeyPress(p.DrawGrid, letter);
    EXPECT_TRUE(editing());
    Click(p, 3, 2);
    EXPECT_FALSE(editing());
    EXPECT_TRUE(rowSelect());
}

} // namespace

namespace {

// Printing to a PDF: every page in one job, as many pages as the rows and two ruled lines need.
TEST_F(Panel, PrintingPutsEveryPageInOneJob) {
    ASSERT_EQ(access("/usr/bin/pdftoppm", X_OK), 0) << "pdftoppm (poppler-utils, scripts/setup) is needed";
    TFactsheetPanel& p = Open();
    const std::string dir = suite.Path("print");
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    setenv("KOVA_PRINT_TO", (dir + "/table.pdf").c_str(), 1);
    Printer()->Canvas().Font().SetSize(14);
    p.PrintFactsheet();
    unsetenv("KOVA_PRINT_TO");
    ASSERT_GT(p.PrintLinesPerPage, 0);
    const int lines = p.List.ShownCount() + 2;
    EXPECT_EQ(p.PrintPageCount, (lines + p.PrintLinesPerPage - 1) / p.PrintLinesPerPage);
    ASSERT_EQ(system(("pdftoppm -png -r 50 '" + dir + "/table.pdf' '" + dir + "/page'").c_str()), 0);
    int pages = 0;
    for (int i = 1; i <= 20; ++i) {
        char name[64];
        for (const char* form : {"%s/page-%d.png", "%s/page-%02d.png"}) {
            snprintf(name, sizeof name, form, "", i);
            if (suite.FileExists("print" + std::string(name))) {
                ++pages;
                if (i == 1 || i == p.PrintPageCount) {
                    TBitmap page;
                    ASSERT_TRUE(page.LoadFromFile(dir + name));
                    page.SaveToPng(ui::testing::PngPath(
                        KOVA_BINARY_DIR, i == 1 ? "factsheet-printed-page" : "factsheet-printed-last-page"));
                }
                break;
            }
        }
    }
    EXPECT_EQ(pages, p.PrintPageCount);
    // An empty list prints one page.
    ui::testing::TypeText(*SearchAreaControls(p.SearchArea).LocatorEdit, "zzqqxx");
    ui::testing::PressKey(*SearchAreaControls(p.SearchArea).LocatorEdit, vk::Return, 0, 13);
    Settle(p);
    p.RefigureLinesPerPage();
    EXPECT_EQ(p.List.ShownCount(), 0);
    EXPECT_EQ(p.PrintPageCount, 1);
}

} // namespace

TEST(FactsheetPrinting, PagesHoldTheRowsAndTwoRuledLinesWithNoEmptyLastPage) {
    const int cases[][3] = {{10, 12, 1}, {11, 12, 2}, {22, 12, 2}, {23, 12, 3},
                            {0, 12, 1},  {5, 0, 1},   {5, -3, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TFactsheetPanel::PrintPagesFor(c[0], c[1]), c[2]) << c[0] << " rows, " << c[1] << " lines";
}

namespace {

// The price cells of the panel on the demo suite: with a read of the test's own days, and with the
// demo's synthetic price files.
class PanelPrices : public Panel {
protected:
    void SetUp() override {
        Panel::SetUp();
        std::string error;
        ASSERT_TRUE(WriteDemoPrices(suite.SuiteDir(), &error)) << error;
        GlobalSettings->SetIncludeLastPrice(true);
    }
    void TearDown() override {
        Panel::TearDown();
        factsheet_browser::ResetDefaultColumnSets(); // a test moves columns of the sets
    }
    // A read that counts the reads per market and passes them on to read.
    factsheet_browser::PriceHistoryRead Counting(factsheet_browser::PriceHistoryRead read) {
        return [this, read](const MarketIdType& id, int* first, int* last, factsheet_browser::PriceDay* a,
                            factsheet_browser::PriceDay* b) {
            ++reads[id.number * 4 + id.IsStock * 2 + id.IsOption];
            read(id, first, last, a, b);
        };
    }
    // The dialog's next showing of the futures.
    void ShowAgain(TFactsheetPanel& p) {
        p.tSetup_OneTime(true, false, CDbFact::AllFutures, false, false, nullptr, false,
                         dialog->tCheckedUnCheckedIL, dialog->FootnoteMemo, dialog->OpenDialog1, false,
                         false);
        Settle(p);
    }
    // Draws the table now, as the windowing system would.
    static void Paint(TFactsheetPanel& p) {
        p.DrawGrid->Invalidate();
        p.DrawGrid->PaintBox->Repaint();
    }
    // A column dragged from one place to another: the grid moves its width, the panel the rest.
    static void MoveColumn(TFactsheetPanel& p, int from, int to) {
        std::vector<int> widths;
        for (int k = 0; k < p.DrawGrid->ColCount(); ++k)
            widths.push_back(p.DrawGrid->GetColWidths(k));
        const int moved = widths[from];
        widths.erase(widths.begin() + from);
        widths.insert(widths.begin() + to, moved);
        for (int k = 0; k < p.DrawGrid->ColCount(); ++k)
            p.DrawGrid->SetColWidths(k, widths[k]);
        p.DrawGridColumnMoved(nullptr, from, to);
    }
    int MostReads() const {
        int most = 0;
        for (const auto& [market, n] : reads)
            most = std::max(most, n);
        return most;
    }
    // Every futures market n: last close n + 100 on 20241231 after 100 the day before.
    static void Synthetic(const MarketIdType& id, int* first, int* last, factsheet_browser::PriceDay* lastDay,
                          factsheet_browser::PriceDay* previousDay) {
        auto day = [](factsheet_browser::PriceDay& d, int32_t date, double close) {
            d.Reserve(1, true);
            d.date = date;
            d.count = 1;
            d.records[0] = SingleContractDataDayFloatCore();
            d.records[0].date = date;
            d.records[0].firstKey = 202503;
            d.records[0].close = d.records[0].unadjustedClose = close;
        };
        *first = 20200102;
        *last = 20241231;
        day(*lastDay, 20241231, id.number + 100);
        day(*previousDay, 20241230, 100);
    }
    std::vector<std::string> PriceTexts(TFactsheetPanel& p, int row) {
        std::vector<std::string> v;
        for (int field : {23, 80, 79}) {
            const int col = ColumnOf(p, field);
            v.push_back(col < 0 ? "" : p.GetText(col, row));
        }
        return v;
    }

    pricefixture::Pools pools;
    std::map<int, int> reads;
};

TEST_F(PanelPrices, EachRowShowsItsOwnMarketsPricesWhateverTheColumnsScrollingFitOrExport) {
    TFactsheetPanel& p = Open(CDbFact::AllFutures, true,
                              [&](TFactsheetPanel& panel) { panel.ReadPriceHistory = Counting(Synthetic); });
    // The user shows the price columns.
    SearchAreaControls(p.SearchArea).ShowLastPriceInfo->SetChecked(true);
    Settle(p);
    ASSERT_GT(p.List.ShownCount(), 40);
    Paint(p);
    std::map<int, std::vector<std::string>> shown;
    for (int row = 1; row <= p.List.ShownCount(); ++row) {
        const int n = p.List.Shown(row - 1)->Id.number;
        shown[n] = PriceTexts(p, row);
        EXPECT_EQ(shown[n][0], "20241231") << n;
        EXPECT_EQ(shown[n][2], "+" + std::to_string(n) + ".00%") << n;
    }
    EXPECT_EQ(shown[17][1], " 117.00");
    EXPECT_EQ(MostReads(), 1);

    // Last Close moved left of Last Date, then Last Date hidden, the table scrolled to its end.
    const int lastDate = ColumnOf(p, 23);
    MoveColumn(p, ColumnOf(p, 80), lastDate);
    ASSERT_LT(ColumnOf(p, 80), ColumnOf(p, 23));
    {
        ui::testing::Responder r;
        r.PickMenu("Last Date");
        Click(p, 2, 0, mbRight);
        EXPECT_EQ(r.Pending(), 0u);
    }
    ASSERT_LT(ColumnOf(p, 23), 0);
    p.DrawGrid->MakeRowVisible(p.List.ShownCount());
    p.DrawGrid->MakeColumnVisible(ColumnOf(p, 79));
    Paint(p);
    for (int row = p.List.ShownCount(); row >= 1; --row) {
        const int n = p.List.Shown(row - 1)->Id.number;
        const std::vector<std::string> now = PriceTexts(p, row);
        EXPECT_EQ(now[1], shown[n][1]) << n;
        EXPECT_EQ(now[2], shown[n][2]) << n;
    }

    // The column fit measures the same texts: Last Close fits its widest text.
    const int change = ColumnOf(p, 80);
    TRect title;
    p.DrawGrid->GridtoXY(0, change, title);
    ui::testing::DoubleClick(*p.DrawGrid->PaintBox, (title.Left + title.Right) / 2,
                             (title.Top + title.Bottom) / 2);
    TCanvas& c = p.DrawGrid->Canvas();
    int widest = c.TextWidth(p.GetText(change, 0));
    for (const auto& [n, texts] : shown)
        widest = std::max(widest, c.TextWidth(texts[1]));
    EXPECT_EQ(p.DrawGrid->GetColWidths(change), widest + 2 * c.TextWidth(".") + 2);

    // The export carries them too.
    const std::string text = p.TableResultsText();
    EXPECT_NE(text.find(",+17.00%"), std::string::npos);
    EXPECT_NE(text.find(", 117.00"), std::string::npos);
    EXPECT_EQ(MostReads(), 1) << "one read per market for the whole showing";

    // Switched off, the cells show the factsheet at once: no close, the stored change (none).
    SearchAreaControls(p.SearchArea).ShowLastPriceInfo->SetChecked(false);
    Settle(p);
    EXPECT_EQ(p.GetText(ColumnOf(p, 80), RowOf(p, 17)), "");
    EXPECT_EQ(p.GetText(ColumnOf(p, 79), RowOf(p, 17)), "");
    SearchAreaControls(p.SearchArea).ShowLastPriceInfo->SetChecked(true);
    Settle(p);
    // A new showing reads again.
    ShowAgain(p);
    Paint(p);
    EXPECT_EQ(p.GetText(ColumnOf(p, 79), RowOf(p, 17)), "+17.00%");
    EXPECT_EQ(MostReads(), 2);
}

TEST_F(PanelPrices, ACorruptPriceFileGivesOneMessageAShowing) {
    const std::string path =
        pricefile::PriceFilePath(CString(suite.SuiteDir()), MarketIdType(17, 0, 0), false).str();
    ASSERT_TRUE(suite.FileExists(path.substr(suite.SuiteDir().size())));
    suite.WriteFile(path.substr(suite.SuiteDir().size()), std::string(700, '\xff'));
    ui::testing::Responder r;
    TFactsheetPanel& p = Open();
    // Market 17's Last Date drawn a few times, with the events in between.
    auto repaint17 = [&](int times) {
        p.DrawGrid->MakeRowVisible(RowOf(p, 17));
        p.DrawGrid->MakeColumnVisible(ColumnOf(p, 23));
        for (int k = 0; k < times; ++k) {
            Paint(p);
            ui::testing::RunUntil([] { return false; }, 50);
        }
    };
    repaint17(3);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].caption, "Error");
    // The file as this system opened it, with its separators.
    EXPECT_EQ(r.Messages()[0].text, "The latest prices of market 17 could not be read: File corrupt: " +
                                        platform::NormalizeSeparators(path));
    for (int field : {23, 79, 80})
        EXPECT_EQ(p.GetText(ColumnOf(p, field), RowOf(p, 17)), " -");
    EXPECT_NE(p.GetText(ColumnOf(p, 80), RowOf(p, 9)), " -") << "market 9's prices are read";
    // The next showing tells again, once.
    ShowAgain(p);
    repaint17(2);
    EXPECT_EQ(r.Messages().size(), 2u);
}

TEST_F(PanelPrices, TheDemosPriceHistoriesInTheTable) {
    pricefixture::Partitioned partition(suite, 20241202);
    TFactsheetPanel& p = Open(CDbFact::AllFutures, true, [&](TFactsheetPanel& panel) {
        panel.ReadPriceHistory = Counting(factsheet_browser::ReadAdjustedPriceHistory);
    });
    SearchAreaControls(p.SearchArea).ShowLastPriceInfo->SetChecked(true);
    Settle(p);
    // For the picture the price columns stand beside the name.
    const int name = ColumnOf(p, 4);
    for (int field : {79, 80, 23})
        MoveColumn(p, ColumnOf(p, field), name + 1);
    p.DrawGrid->MakeRowVisible(RowOf(p, 17));
    Paint(p);
    EXPECT_EQ(p.GetText(ColumnOf(p, 23), RowOf(p, 17)), "20241231");
    EXPECT_NE(p.GetText(ColumnOf(p, 80), RowOf(p, 17)), " -");
    Png("factsheet-prices-futures");
    // Stocks: one read refreshes the closes of the whole block 5100 to 5149.
    reads.clear();
    SearchAreaControls(p.SearchArea).StocksButton->Click();
    Settle(p);
    for (int field : {79, 80})
        MoveColumn(p, ColumnOf(p, field), ColumnOf(p, 4) + 1);
    Paint(p);
    int priced = 0;
    for (int row = 1; row <= p.List.ShownCount(); ++row) {
        const int n = p.List.Shown(row - 1)->Id.number;
        if (n < 5100 || n > 5149) continue;
        const std::string close = p.GetText(ColumnOf(p, 80), row);
        if (close != " -" && !close.empty()) ++priced;
    }
    EXPECT_GT(priced, 40);
    EXPECT_EQ(reads.size(), 1u);
    EXPECT_EQ(MostReads(), 1);
    Png("factsheet-prices-stocks");
}

// The search area on a bare form, without the panel: what the user chose is what it answers, and
// each change reaches the handler given for it.
TEST(SearchArea, AnswersWhatTheUserChoseWithoutThePanel) {
    using factsheet_browser::MarketKind;
    TempSuite suite;
    suite.StartSettings();
    TForm form(nullptr);
    form.SetClientSize(900, 130);
    auto* top = new TPanel(&form);
    top->SetBounds(0, 0, 900, 130);
    TFactsheetSearchArea area;
    const TObject* kindSender = nullptr;
    std::vector<std::string> searches;
    int tabChanges = 0;
    TFactsheetSearchArea::PanelHandlers handlers; // the handlers this test does not watch stay empty
    handlers.kindChange = [&](TObject* sender) { kindSender = sender; };
    handlers.tabsChange = [&](TObject*, int, bool&) { ++tabChanges; };
    handlers.searchDue = [&] { searches.push_back(area.SearchText().str()); };
    area.Make(top, nullptr, handlers);
    area.MakeLocatorTimer(&form);
    form.ShowForm();
    area.ShowKind(MarketKind::Others, true, {CString("All Other Types"), CString("Crypto")});
    area.FillTabRows(MarketKind::Others);
    area.ChooseTab({0, 0});
    const SearchAreaControls controls(area);
    EXPECT_EQ(area.ChosenKind(), MarketKind::Others);
    EXPECT_TRUE(area.MarketTypesListed());
    EXPECT_TRUE(area.InactivesShown());
    EXPECT_TRUE(area.IsInactivesBox(controls.ShowInactives));
    EXPECT_EQ(area.Category(), "All Other Types");
    EXPECT_GT(tabChanges, 0) << "choosing a tab reaches the handler";

    ui::testing::MouseClick(*controls.StocksButton, 5, 5);
    ASSERT_EQ(kindSender, controls.StocksButton);
    EXPECT_EQ(area.KindOfButton(kindSender), MarketKind::Stocks);
    EXPECT_TRUE(area.KindChosen(MarketKind::Stocks));
    EXPECT_FALSE(area.KindChosen(MarketKind::Others));
    EXPECT_EQ(area.ChosenKind(), MarketKind::Stocks);
    // A tab of the second row: the first row loses its tab; the type is the stocks' second row's.
    controls.Tabs2->SetTabIndex(0);
    EXPECT_EQ(area.TakeTab(controls.Tabs2, 0), factsheet_browser::KindTabTypes(MarketKind::Stocks)[1][0]);
    EXPECT_EQ(controls.Tabs1->TabIndex(), -1);
    EXPECT_EQ(area.TakeTab(controls.Tabs2, 99), -1);

    area.FillSortChoices({CString("QRX#"), CString("Symbol"), CString("Name")});
    area.ChooseSort(2);
    EXPECT_EQ(area.SortChoiceCount(), 3);
    EXPECT_EQ(area.SortChoice(), 2);

    ui::testing::TypeText(*controls.LocatorEdit, "corn");
    ui::testing::PressKey(*controls.LocatorEdit, vk::Return, 0, 13);
    ASSERT_TRUE(ui::testing::RunUntil([&] { return !searches.empty(); }));
    EXPECT_EQ(searches, std::vector<std::string>{"corn"});
    EXPECT_EQ(area.LocatorText(), "corn");
    EXPECT_FALSE(controls.LocatorTimer->Enabled());
    form.HideForm();
}

} // namespace

namespace {

// Every fresh set-up shows "Include Latest Pricing Information" as the setting holds it, as a
// reused one does: a later Find after the box was ticked once opens it ticked with the price
// columns shown, and a setting turned off unticks it.
TEST_F(Panel, AFreshSetUpShowsTheLatestPricingSetting) {
    TFactsheetPanel& first = Open();
    TCheckBox& firstBox = *SearchAreaControls(first.SearchArea).ShowLastPriceInfo;
    ASSERT_FALSE(firstBox.Checked());
    ui::testing::MouseClick(firstBox, 5, 5);
    Settle(first);
    ASSERT_EQ(GlobalSettings->GetIncludeLastPrice(), 1);
    ASSERT_NE(suite.ReadFile("tarnwick.ini").find("IncludeLastPrice=1"), std::string::npos);

    TFactsheetPanel& later = Open(); // a new dialog, as every Find of Contract Size makes
    EXPECT_TRUE(SearchAreaControls(later.SearchArea).ShowLastPriceInfo->Checked());
    EXPECT_GT(later.DrawGrid->GetColWidths(ColumnOf(later, fact::LastClose)), 0);
    EXPECT_GT(later.DrawGrid->GetColWidths(ColumnOf(later, fact::PercentChange)), 0);

    GlobalSettings->SetIncludeLastPrice(false);
    later.tSetup_OneTime(true, false, CDbFact::AllFutures, false, false, nullptr, false,
                         dialog->tCheckedUnCheckedIL, dialog->FootnoteMemo, dialog->OpenDialog1, false,
                         false);
    Settle(later);
    EXPECT_FALSE(SearchAreaControls(later.SearchArea).ShowLastPriceInfo->Checked());
    EXPECT_EQ(later.DrawGrid->GetColWidths(ColumnOf(later, fact::LastClose)), 0);
    EXPECT_EQ(GlobalSettings->GetIncludeLastPrice(), 0);
}

// A symbol list saved as UTF-8 with a byte-order mark (as Notepad saves one): the mark is no part
// of its first symbol.
TEST_F(Panel, SelectFromListSkipsAUtf8ByteOrderMark) {
    TFactsheetPanel& p = Open();
    ui::testing::Responder r;
    r.ChooseFile(suite.WriteFile("utf8-list.txt", "\xEF\xBB\xBF"
                                                  "CL\r\nGC,Gold\r\n"));
    EXPECT_EQ(RaisedText([&] { p.SelectFromList1Click(nullptr); }), "<nothing raised>");
    EXPECT_EQ(Ticked(p), (std::vector<int>{9, 13}));
    // Only the file's first bytes are a mark: the same bytes before a later line's symbol are not.
    r.ChooseFile(suite.WriteFile("marked-later.txt", "NG\r\n\xEF\xBB\xBF"
                                                     "HO\r\n"));
    EXPECT_EQ(RaisedText([&] { p.SelectFromList1Click(nullptr); }),
              "Can't find market \xEF\xBB\xBFHO is the MarketType set correctly?");
    EXPECT_EQ(Ticked(p), (std::vector<int>{9, 10, 13}));
}

} // namespace
