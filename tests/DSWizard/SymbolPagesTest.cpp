// The symbol-entry page (typed symbols, their splitting and the notice), the market-selection page
// (exactly the candidates shown and checked, the chosen markets sorted, the empty-check message,
// Back), the market-type switch they rely on, and whole wizard runs over the real pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "DSWizard/ExchangePage.h"
#include "DSWizard/GroupPages.h"
#include "DSWizard/MarketKindPages.h"
#include "DSWizard/SymbolPages.h"
#include "Factsheet/ColumnSets.h"
#include "Factsheet/FactsheetP.h"
#include "Factsheet/MarketTypeSwitch.h"
#include "PanelTexts.h"
#include "ProgramRuns.h"
#include "SearchAreaControls.h"
#include "SymbolMarkets.h"
#include "WizardMarkets.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/FactField.h"
#include "factsheetdb/FactsheetWriters.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

std::vector<long> Shown(const TFactsheetPanel& panel) {
    std::vector<long> v;
    for (int i = 0; i < panel.List.ShownCount(); ++i)
        v.push_back(panel.List.Shown(i)->Id.number);
    return v;
}

std::vector<long> Sorted(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v;
}

bool AllChecked(const TFactsheetPanel& panel) {
    for (int i = 0; i < panel.List.ShownCount(); ++i)
        if (!panel.List.Shown(i)->Checked) return false;
    return true;
}

// Longer than the panel's tab timer, so anything it left pending has happened.
void LetTimersRun() {
    ui::testing::RunUntil([] { return false; }, 400);
}

ScalingList<long> ListOf(std::vector<long> v) {
    ScalingList<long> list;
    for (long n : v)
        list.Add(n);
    return list;
}

// --- the market-type switch ----------------------------------------------------------------------

TEST(MarketTypeSwitch, BuildsTheRowsOfTheNewTypeAtOnceAndLeavesNothingPending) {
    SymbolMarkets markets;
    TForm host(nullptr);
    host.SetClientSize(600, 400);
    auto* panel = new TFactsheetPanel(&host);
    panel->SetAlign(alClient);
    panel->Init(false, false, false);
    for (const auto& [type, rows] : std::vector<std::pair<int, std::vector<long>>>{
             {1, {1, 2, 3, 4}}, {0, {1000, 1001, 1002, 1004, 1005, 1006, 1007, 1008}}, {1, {1, 2, 3, 4}}}) {
        SCOPED_TRACE(type);
        ShowMarketTypeRowsAtOnce(*panel, type);
        EXPECT_EQ(panel->CurrentMarketType, type);
        EXPECT_EQ(Sorted(Shown(*panel)), rows);
        EXPECT_FALSE(panel->TabTimer->Enabled());
        EXPECT_FALSE(SearchAreaControls(panel->SearchArea).LocatorTimer->Enabled());
        // A restriction made now stays: nothing rebuilds the rows later.
        panel->List.list.SetSize(1, nullptr);
        LetTimersRun();
        EXPECT_EQ(panel->List.ShownCount(), 1);
    }
}

// --- page 2 ------------------------------------------------------------------------------------

class SymbolPage : public testing::Test {
protected:
    void SetUp() override {
        d.IsStock = 1;
        d.MarketType = 5;
    }
    // Types text on the page and presses Next; then does after (if given) and cancels.
    void TypeAndNext(const std::string& text, std::function<void(TForm&)> after = {}) {
        bool skip = false, goBack = false;
        page.EnterPage(true, skip, goBack);
        ASSERT_FALSE(skip);
        auto& script =
            r.NextModal().Expect("DataSeriesWizardForm2").SetText("MarketDD", text).Press("NextButton");
        if (after) script.Do(after).Press("CancelButton");
        page.ShowModal();
    }
    SymbolMarkets markets;
    ui::testing::Responder r;
    TDataSeriesWizardMainForm d{nullptr};
    TDataSeriesWizardForm2 page{nullptr, &d};
};

struct SplitCase {
    const char* name;
    int isStock;
    const char* typed;
    std::vector<long> result;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}
class SymbolPageSplits : public SymbolPage, public testing::WithParamInterface<SplitCase> {};

TEST_P(SymbolPageSplits, GivesTheMarketsOfTheTypedSymbols) {
    const SplitCase& c = GetParam();
    d.IsStock = c.isStock;
    d.MarketType = c.isStock ? 5 : 1;
    TypeAndNext(c.typed);
    EXPECT_TRUE(page.Next);
    EXPECT_TRUE(d.BySymbol);
    EXPECT_EQ(Items(d.ResultList), c.result);
    EXPECT_TRUE(r.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolPageSplits,
    testing::Values(
        // In the order of the sorted symbols: AAPL, IBM, XOM.
        SplitCase{"CommasAndBlanks", 1, "xom, ibm aapl", {1001, 1000, 1002}},
        SplitCase{"DoubledSeparatorsAndTabs", 1, ",,xom,,  ibm\t\taapl,", {1001, 1000, 1002}},
        SplitCase{"LineFeedsAndCarriageReturns", 1, "xom\r\nibm\n\naapl\r", {1001, 1000, 1002}},
        SplitCase{"ARepeatedSymbolOnce", 1, "ibm IBM ibm", {1000}},
        // Found as the dialog found them, though a second look-up of the text would miss them.
        SplitCase{"ADelistedStock", 1, "old", {1003}},
        SplitCase{"AParenthesisedForm", 1, "ibm(nyse)", {1000}},
        SplitCase{"ATrailingApostrophe", 0, "es'", {1}}, SplitCase{"AnInactiveFuture", 0, "oa", {5}}),
    [](const testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

TEST_F(SymbolPage, AnUnknownSymbolIsNamedAndThePageStays) {
    bool open = false;
    TypeAndNext("ibm nope zzz", [&](TForm& f) { open = f.Visible(); });
    EXPECT_TRUE(open);
    EXPECT_TRUE(page.Cancel);
    EXPECT_FALSE(d.BySymbol);
    EXPECT_EQ(d.ResultList.GetCount(), 0);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].caption, "Notice");
    EXPECT_EQ(r.Messages()[0].text, "NOPE - Unable to locate this symbol in this context, try again.");
}

TEST_F(SymbolPage, AnEmptyEditAsksForTheList) {
    for (const char* typed : {"", " ,\r\n"}) {
        SCOPED_TRACE(typed);
        d.ResultList.Add(1000);
        TypeAndNext(typed);
        EXPECT_TRUE(page.Next);
        EXPECT_FALSE(d.BySymbol);
        EXPECT_EQ(d.ResultList.GetCount(), 0);
    }
}

TEST_F(SymbolPage, FollowsTheEditAndIsSkippedForExchangeStatsAndFromTheFactsheet) {
    page.MarketDD->SetText("IBM");
    EXPECT_TRUE(page.BySymbolRB->Checked());
    page.MarketDD->SetText("");
    EXPECT_TRUE(page.FromListRB->Checked());
    bool skip = false, goBack = false;
    d.MarketType = 14;
    page.EnterPage(true, skip, goBack);
    EXPECT_TRUE(skip);
    d.MarketType = 5;
    d.FromFactsheet = true;
    skip = false;
    page.EnterPage(true, skip, goBack);
    EXPECT_TRUE(skip);
}

TEST_F(SymbolPage, HelpAsksForTheContents) {
    r.NextModal().Expect("DataSeriesWizardForm2").Press("HelpButton").Press("CancelButton");
    page.ShowModal();
    EXPECT_EQ(Application->LastHelpRequest(), TApplication::HelpRequest::Contents);
}

// --- page 30 -----------------------------------------------------------------------------------

class SelectionPage : public testing::Test {
protected:
    // Enters the page moving forward with these candidates of a market type, and lets the timers run.
    void Enter(int marketType, std::vector<long> candidates) {
        d.MarketType = marketType;
        d.IsStock = marketType == 0 ? 1 : 0;
        d.ResultList = ListOf(candidates);
        bool skip = false, goBack = false;
        page->EnterPage(true, skip, goBack);
        ASSERT_FALSE(skip);
        LetTimersRun();
    }
    SymbolMarkets markets;
    ui::testing::Responder r;
    TDataSeriesWizardMainForm d{nullptr};
    std::unique_ptr<TDataSeriesWizardForm30> page = std::make_unique<TDataSeriesWizardForm30>(nullptr, &d);
};

TEST_F(SelectionPage, ShowsExactlyTheCandidatesCheckedRunAfterRun) {
    struct Step {
        int type;
        std::vector<long> candidates;
    };
    for (const Step& s : {Step{1, {1, 3}}, Step{0, {1000, 1002}}, Step{0, {1001}}, Step{1, {2, 3, 4}}}) {
        SCOPED_TRACE(s.type);
        Enter(s.type, s.candidates);
        EXPECT_EQ(Sorted(Shown(*page->FactsheetPanel)), s.candidates);
        EXPECT_TRUE(AllChecked(*page->FactsheetPanel));
    }
}

TEST_F(SelectionPage, WithoutCandidatesShowsTheMatchingSeriesOfTheType) {
    Enter(1, {});
    EXPECT_EQ(Items(d.ResultList), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(Sorted(Shown(*page->FactsheetPanel)), (std::vector<long>{1, 2, 3, 4}));
}

TEST_F(SelectionPage, NextGivesTheCheckedMarketsSorted) {
    markets.fs.suite.SetIni("Settings", "DefaultFactsheetSortOrder", "2");
    Enter(0, {1000, 1001, 1002, 1008});
    const TFactsheetPanel& panel = *page->FactsheetPanel;
    ASSERT_EQ(Shown(panel), (std::vector<long>{1002, 1000, 1001, 1008})) << "rows by symbol, not by number";
    panel.List.Shown(1)->Checked = 0;
    r.NextModal().Expect("DataSeriesWizardForm30").Press("NextButton");
    page->ShowModal();
    EXPECT_TRUE(page->Next);
    EXPECT_EQ(Items(d.ResultList), (std::vector<long>{1001, 1002, 1008}));
}

TEST_F(SelectionPage, NothingCheckedKeepsThePageWithTheMessage) {
    Enter(1, {1, 3});
    for (int i = 0; i < page->FactsheetPanel->List.ShownCount(); ++i)
        page->FactsheetPanel->List.Shown(i)->Checked = 0;
    bool open = false;
    r.NextModal()
        .Expect("DataSeriesWizardForm30")
        .Press("NextButton")
        .Do([&](TForm& f) { open = f.Visible(); })
        .Press("CancelButton");
    page->ShowModal();
    EXPECT_TRUE(open);
    EXPECT_TRUE(page->Cancel);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text,
              "Please make your selection, by clicking on the appropriate check box in the first column.");
}

TEST_F(SelectionPage, BackEmptiesTheCandidatesAndMovingBackwardKeepsTheRows) {
    Enter(1, {1, 3});
    r.NextModal().Expect("DataSeriesWizardForm30").Press("BackButton");
    page->ShowModal();
    EXPECT_TRUE(page->Back);
    EXPECT_EQ(d.ResultList.GetCount(), 0);
    bool skip = false, goBack = false;
    page->EnterPage(false, skip, goBack);
    EXPECT_EQ(Sorted(Shown(*page->FactsheetPanel)), (std::vector<long>{1, 3}));
    // Typed symbols are the result: the page is passed over and Back keeps them.
    d.BySymbol = true;
    page->EnterPage(true, skip, goBack);
    EXPECT_TRUE(skip);
}

TEST_F(SelectionPage, TheSearchButtonRunsThePanelsKeywordSearch) {
    Enter(1, {1, 3});
    r.NextModal().Expect("LookingForSymbolForm").Press("CancelButton");
    page->AdvancedSearchButton->Click();
    EXPECT_EQ(r.ModalForms(), (std::vector<std::string>{"LookingForSymbolForm"}));
}

// --- whole runs over the real pages --------------------------------------------------------------

class WizardRuns : public ProgramRuns {
protected:
    TDataSeriesWizardForm30& Page30() {
        return *static_cast<TDataSeriesWizardForm30*>(DataSeriesWizardForm30);
    }
    SymbolMarkets markets;
};

TEST_F(WizardRuns, TypedStockSymbolsFinishAfterTheSymbolPage) {
    r.NextModal().Expect("DataSeriesWizardForm1").SetChecked("StockRB", true).Press("NextButton");
    r.NextModal().Expect("DataSeriesWizardForm29").SetChecked("StockRB", true).Press("NextButton");
    r.NextModal().Expect("DataSeriesWizardForm2").SetText("MarketDD", "xom ibm").Press("NextButton");
    auto driver = std::make_unique<TDataSeriesWizardMainForm>(main);
    EXPECT_TRUE(driver->Run());
    EXPECT_EQ(driver->MarketType, 5);
    EXPECT_EQ(driver->IsStock, 1);
    EXPECT_TRUE(driver->BySymbol);
    EXPECT_EQ(Items(driver->ResultList), (std::vector<long>{1000, 1002}));
    EXPECT_EQ(r.ModalForms().size(), 3u);
}

// Two runs from the factsheet, each with its own driver deleted afterwards, while the selection
// page and its panel live on; then the program ends.
TEST_F(WizardRuns, FromTheFactsheetTwiceThePanelKeepsNothingOfAGoneDriver) {
    for (const std::vector<long>& keep : {std::vector<long>{1, 3}, std::vector<long>{2}}) {
        r.NextModal().Expect("DataSeriesWizardForm1").SetChecked("FuturesRB", true).Press("NextButton");
        // One exchange: no exchange page. The futures are of more than one market type (the first,
        // "All Futures", is preselected) and form a group tree.
        r.NextModal().Expect("DataSeriesWizardForm35").Press("NextButton");
        r.NextModal().Expect("DataSeriesWizardForm36").Press("NextButton");
        r.NextModal()
            .Expect("DataSeriesWizardForm30")
            .Do([&](TForm&) {
                TFactsheetPanel& panel = *Page30().FactsheetPanel;
                EXPECT_EQ(Sorted(Shown(panel)), (std::vector<long>{1, 2, 3, 4}));
                for (int i = 0; i < panel.List.ShownCount(); ++i) {
                    FactSheetEntry* e = panel.List.Shown(i);
                    e->Checked = std::count(keep.begin(), keep.end(), e->Id.number) ? 1 : 0;
                }
                EXPECT_NE(panel.CheckImages, nullptr);
            })
            .Press("NextButton");
        auto driver = std::make_unique<TDataSeriesWizardMainForm>(main);
        driver->FromFactsheet = true;
        EXPECT_TRUE(driver->Run());
        EXPECT_EQ(driver->MarketType, 1);
        EXPECT_EQ(Items(driver->ResultList), keep);
        driver.reset();
        EXPECT_EQ(Page30().FactsheetPanel->CheckImages, nullptr);
        EXPECT_EQ(Page30().FactsheetPanel->OpenDialog, nullptr);
        LetTimersRun();
    }
}

// Each path through the pages on the wizard's small factsheet: the pages shown, pressing Next with
// what each page offers first. A narrowing page that would offer one entry is passed over.
struct PathCase {
    const char* name;
    const char* kind;      // page 1's button
    const char* stockType; // page 29's button, "" when the page is not shown
    const char* typed;     // page 2's text
    bool fromFactsheet;
    std::vector<std::string> pages;
    int marketType;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class WizardPaths : public ProgramRuns, public testing::WithParamInterface<PathCase> {
protected:
    WizardPaths() {
        // The selection page's panel lists stocks by security type.
        markets.fs.WriteTable("securitytypes.adm",
                              {"ALL,All Security Types", "CS,Common Stock", "MF,Mutual Fund", "IX,Index"});
        markets.db.Load();
    }
    WizardMarkets markets;
};

TEST_P(WizardPaths, ShowThePagesOfTheChoicesAndFinish) {
    const PathCase& c = GetParam();
    for (const std::string& page : c.pages) {
        ui::testing::ModalScript& m = r.NextModal().Expect(page);
        if (page == "DataSeriesWizardForm1") m.SetChecked(c.kind, true);
        if (page == "DataSeriesWizardForm29") m.SetChecked(c.stockType, true);
        if (page == "DataSeriesWizardForm2") m.SetText("MarketDD", c.typed);
        m.Press("NextButton");
    }
    auto driver = std::make_unique<TDataSeriesWizardMainForm>(main);
    driver->FromFactsheet = c.fromFactsheet;
    EXPECT_TRUE(driver->Run());
    EXPECT_EQ(r.ModalForms(), c.pages);
    EXPECT_EQ(driver->MarketType, c.marketType);
    EXPECT_GT(driver->ResultList.GetCount(), 0);
    EXPECT_EQ(r.Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WizardPaths,
    testing::Values(PathCase{"Stock", "StockRB", "StockRB", "", false, {P1, P29, P2, P33, P34, P30}, 5},
                    // The fixture's mutual funds trade on one exchange.
                    PathCase{"MutualFund", "StockRB", "MutualsRB", "", false, {P1, P29, P2, P30}, 6},
                    PathCase{"Index", "StockRB", "IndexRB", "", false, {P1, P29, P15, P2, P34, P30}, 13},
                    PathCase{"Futures", "FuturesRB", "", "", false, {P1, P2, P34, P35, P36, P30}, 1},
                    PathCase{"TypedSymbols", "FuturesRB", "", "es cl", false, {P1, P2}, 1},
                    PathCase{"FromTheFactsheet", "FuturesRB", "", "", true, {P1, P34, P35, P36, P30}, 1}),
    [](const testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

// --- runs on the demo suite ------------------------------------------------------------------------

class DemoRuns : public ProgramRuns {
protected:
    // Runs the wizard from the factsheet with the scripts given; true when it finished.
    bool Run(std::vector<long>* result = nullptr) {
        auto driver = std::make_unique<TDataSeriesWizardMainForm>(main);
        driver->FromFactsheet = true;
        const bool finished = driver->Run();
        if (result) *result = Items(driver->ResultList);
        EXPECT_EQ(r.Pending(), 0u);
        return finished;
    }
    // Scripts page 1's Futures and Next on the narrowing pages up to the selection; the script of
    // the selection page is the caller's.
    ui::testing::ModalScript& FuturesUpToTheSelection() {
        r.NextModal().Expect(P1).SetChecked("FuturesRB", true).Press("NextButton");
        r.NextModal().Expect(P34).Press("NextButton");
        r.NextModal().Expect(P35).Press("NextButton");
        r.NextModal().Expect(P36).Press("NextButton");
        return r.NextModal().Expect(P30);
    }
    static TFactsheetPanel& PanelOf(TForm& selection) {
        return *static_cast<TDataSeriesWizardForm30&>(selection).FactsheetPanel;
    }
    DemoWizardSuite demo;
};

void SelectNode(TTreeView& tree, const std::string& text) {
    tree.SetSelected(nullptr);
    for (int i = 0; i < tree.Count(); ++i)
        if (tree.Item(i)->Text() == text) tree.Item(i)->SetSelected(true);
}

// The pixels of a row's check cell as the page shows it.
std::vector<TColor> CheckCell(TFactsheetPanel& panel, int row) {
    std::unique_ptr<TBitmap> shot = ui::testing::Snapshot(*panel.DrawGrid->PaintBox);
    TRect cell;
    panel.DrawGrid->GridtoXY(row, 0, cell);
    std::vector<TColor> pixels;
    for (int y = cell.Top; y < cell.Bottom; ++y)
        for (int x = cell.Left; x < cell.Right; ++x)
            pixels.push_back(shot->Canvas().Pixel(x, y));
    return pixels;
}

void ClickCheck(TFactsheetPanel& panel, int row) {
    TRect cell;
    panel.DrawGrid->GridtoXY(row, 0, cell);
    ui::testing::MouseClick(*panel.DrawGrid->PaintBox, (cell.Left + cell.Right) / 2,
                            (cell.Top + cell.Bottom) / 2);
}

// Stocks of "Health Care" (one exchange: no exchange page) up to the selection; back to the
// sectors, "Show All", NASDAQ, and the selection again: its rows are new, all ticked, and drawn
// so. A click on the first row's box unticks it, as the user sees.
TEST_F(DemoRuns, TheSelectionShownASecondTimeDrawsItsTicks) {
    r.NextModal().Expect(P1).SetChecked("StockRB", true).Press("NextButton");
    r.NextModal().Expect(P29).SetChecked("StockRB", true).Press("NextButton");
    auto sector = [](const char* name) {
        return
            [name](TForm& f) { SelectNode(*static_cast<TDataSeriesWizardForm33&>(f).StockSectorTree, name); };
    };
    r.NextModal().Expect(P33).Do(sector("Health Care")).Press("NextButton");
    r.NextModal().Expect(P30).Press("BackButton");
    r.NextModal().Expect(P33).Do(sector("Show All")).Press("NextButton");
    r.NextModal()
        .Expect(P34)
        .Do([](TForm& f) {
            auto& page = static_cast<TDataSeriesWizardForm34&>(f);
            for (int row = 1; row < page.ExchangeGrid->RowCount(); ++row)
                if (page.ExchangeGrid->GetText(row, 0) == "NASDAQ") {
                    TRect cell;
                    page.ExchangeGrid->GridtoXY(row, 1, cell);
                    ui::testing::MouseClick(*page.ExchangeGrid->PaintBox, cell.Left + 10, cell.Top + 3);
                }
        })
        .Press("NextButton");
    int visible = 0;
    bool ticked = false, unticked = false;
    std::vector<bool> drawnAsTheLast, firstDrawnAsSecond;
    r.NextModal()
        .Expect(P30)
        .Do([&](TForm& f) {
            TFactsheetPanel& panel = *static_cast<TDataSeriesWizardForm30&>(f).FactsheetPanel;
            ticked = AllChecked(panel);
            TRect cell;
            for (int row = 1; row <= panel.List.ShownCount(); ++row) {
                panel.DrawGrid->GridtoXY(row, 0, cell);
                if (cell.Bottom > panel.DrawGrid->PaintBox->Height()) break;
                visible = row;
            }
            const std::vector<TColor> last = CheckCell(panel, visible);
            for (int row = 1; row < visible; ++row)
                drawnAsTheLast.push_back(CheckCell(panel, row) == last);
            ClickCheck(panel, 1);
            unticked = !panel.List.Shown(0)->Checked;
            firstDrawnAsSecond.push_back(CheckCell(panel, 1) == CheckCell(panel, 2));
            EXPECT_TRUE(
                ui::testing::RenderToPng(f, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page30-again")));
        })
        .Press("CancelButton");
    EXPECT_FALSE(Run());
    EXPECT_TRUE(ticked);
    EXPECT_GT(visible, 10) << "rows enough to scroll while they are ticked";
    EXPECT_EQ(drawnAsTheLast, std::vector<bool>(visible - 1, true)) << "every ticked row drawn ticked";
    EXPECT_TRUE(unticked);
    EXPECT_EQ(firstDrawnAsSecond, std::vector<bool>{false}) << "the unticked row drawn unticked";
}

// The fields of the columns the selection page shows, in order (the check column left out).
std::vector<int> ShownFields(const TFactsheetPanel& panel) {
    std::vector<int> fields;
    for (int c = 1; c < panel.Layout.ColumnCount; ++c)
        fields.push_back(panel.Layout.ColumnFields[c]);
    return fields;
}

// The fields of a side's whole column set, as the browser builds a first showing.
std::vector<int> WholeSet(bool stockSide) {
    const std::vector<int32_t>& set = factsheet_browser::DefaultColumnSet(stockSide, false);
    return std::vector<int>(set.begin() + 1, set.end());
}

// Futures up to the selection, Back to the first page, Stocks, and the selection again: each kind
// shows its whole column set, the stocks not only the columns they share with the futures.
TEST_F(DemoRuns, TheSelectionShowsEachKindsWholeColumnSetAfterBack) {
    std::vector<int> futures, stocks;
    int stockGridColumns = 0;
    FuturesUpToTheSelection().Do([&](TForm& f) { futures = ShownFields(PanelOf(f)); }).Press("BackButton");
    r.NextModal().Expect(P36).Press("BackButton");
    r.NextModal().Expect(P35).Press("BackButton");
    r.NextModal().Expect(P34).Press("BackButton");
    r.NextModal().Expect(P1).SetChecked("StockRB", true).Press("NextButton");
    r.NextModal().Expect(P29).SetChecked("StockRB", true).Press("NextButton");
    r.NextModal().Expect(P33).Press("NextButton");
    r.NextModal().Expect(P34).Press("NextButton");
    r.NextModal()
        .Expect(P30)
        .Do([&](TForm& f) {
            TFactsheetPanel& panel = PanelOf(f);
            LetTimersRun();
            stocks = ShownFields(panel);
            stockGridColumns = panel.DrawGrid->ColCount();
            EXPECT_TRUE(ui::testing::RenderToPng(
                f, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page30-stocks-after-futures")));
        })
        .Press("CancelButton");
    EXPECT_FALSE(Run());
    EXPECT_EQ(futures, WholeSet(false));
    EXPECT_EQ(stocks, WholeSet(true));
    EXPECT_EQ(stockGridColumns, int(WholeSet(true).size()) + 1);
}

// A column hidden through the title menu is hidden at once; Back and Next set the page up afresh,
// and the column is back, though the market type is the same.
TEST_F(DemoRuns, AColumnHiddenOnTheSelectionComesBackWhenThePageIsSetUpAgain) {
    const int hidden = WholeSet(false)[1];
    const std::string title = CDbFact::FieldTitle(CDbFact::FieldNumber(hidden));
    std::vector<int> afterHiding, again;
    FuturesUpToTheSelection()
        .Do([&](TForm& f) {
            TFactsheetPanel& panel = PanelOf(f);
            TRect cell;
            panel.DrawGrid->GridtoXY(0, 2, cell);
            r.PickMenu(title);
            ui::testing::MouseClick(*panel.DrawGrid->PaintBox, (cell.Left + cell.Right) / 2,
                                    (cell.Top + cell.Bottom) / 2, mbRight);
            afterHiding = ShownFields(panel);
        })
        .Press("BackButton");
    r.NextModal().Expect(P36).Press("NextButton");
    r.NextModal().Expect(P30).Do([&](TForm& f) { again = ShownFields(PanelOf(f)); }).Press("CancelButton");
    EXPECT_FALSE(Run());
    std::vector<int> without = WholeSet(false);
    without.erase(std::find(without.begin(), without.end(), hidden));
    EXPECT_EQ(afterHiding, without) << title << " hidden";
    EXPECT_EQ(again, WholeSet(false));
}

// "Forward Markets, Numerical Series": the candidates are the suite's cash FOREX markets, which
// the browser's "All Other Types" leaves out; the selection shows exactly them, and takes them.
// Whether or not the setting Include Latest Pricing is on: the page's first set-up ticks the
// pricing box from it, and the price columns come without losing a row.
class ForwardRuns : public DemoRuns, public testing::WithParamInterface<bool> {};

TEST_P(ForwardRuns, TheSelectionShowsTheForwardMarketsCounted) {
    const bool latestPricing = GetParam();
    demo.suite.SetIni("Settings", "IncludeLastPrice", latestPricing ? "1" : "0");
    std::vector<long> candidates, shown;
    bool ticked = false, pricingShown = !latestPricing;
    int lastCloseWidth = -1;
    r.NextModal().Expect(P1).SetChecked("CashRB", true).Press("NextButton");
    r.NextModal().Expect(P35).Press("NextButton");
    r.NextModal().Expect(P36).Press("NextButton");
    r.NextModal()
        .Expect(P30)
        .Do([&](TForm& f) {
            TFactsheetPanel& panel = *static_cast<TDataSeriesWizardForm30&>(f).FactsheetPanel;
            LetTimersRun();
            candidates = Items(DataSeriesWizardMainForm->ResultList);
            shown = Shown(panel);
            ticked = AllChecked(panel);
            pricingShown = SearchAreaControls(panel.SearchArea).ShowLastPriceInfo->Checked();
            for (int c = 1; c < panel.Layout.ColumnCount; ++c)
                if (panel.Layout.ColumnFields[c] == fact::LastClose)
                    lastCloseWidth = panel.DrawGrid->GetColWidths(c);
            EXPECT_EQ(CutCells(panel), std::vector<std::string>{}) << "six-letter symbols shown whole";
            EXPECT_TRUE(ui::testing::RenderToPng(
                f, ui::testing::PngPath(KOVA_BINARY_DIR, latestPricing ? "dsw-page30-forward-latest-pricing"
                                                                       : "dsw-page30-forward")));
        })
        .Press("NextButton");
    std::vector<long> result;
    EXPECT_TRUE(Run(&result));
    EXPECT_EQ(r.Messages().size(), 0u) << (r.Messages().empty() ? "" : r.Messages()[0].text);
    EXPECT_EQ(pricingShown, latestPricing);
    EXPECT_EQ(lastCloseWidth > 0, latestPricing) << "the Last Close column follows the box";
    ASSERT_EQ(candidates.size(), 3u) << "the three FX spots";
    EXPECT_EQ(Sorted(shown), candidates);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()) || std::is_sorted(shown.rbegin(), shown.rend()))
        << "in the order of the sort by number";
    EXPECT_TRUE(ticked);
    EXPECT_EQ(result, candidates);
    for (long n : candidates) {
        const MarketIdType id(int32_t(n), 0, 0);
        EXPECT_EQ(DbFact->GetExchange(id).str(), "CASH") << n;
        EXPECT_EQ(DbFact->GetFact(id, fact::FuturesCategory).str(), "FOREX") << n;
    }
}
INSTANTIATE_TEST_SUITE_P(DemoSuite, ForwardRuns, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return std::string(i.param ? "WithLatestPricing" : "WithoutLatestPricing");
});

// Commodity-side lines of no group type, each with a start date and a futures group: series
// numbered below 2000 on COT, ECON and IndIndex, a COT series with a number that the fundamental
// series leave out, and one in the block 4000 to 4999. The browser shows them under no market
// type; the wizard leaves them out of its candidates, and every run of the side goes on.
struct NoGroupRoad {
    const char* name;
    const char* kind; // page 1's button
    std::vector<std::string> pages;
};
void PrintTo(const NoGroupRoad& c, std::ostream* os) {
    *os << c.name;
}
class NoGroupRuns : public DemoRuns, public testing::WithParamInterface<NoGroupRoad> {};

TEST_P(NoGroupRuns, FinishWithoutTheMarketsOfNoGroup) {
    const NoGroupRoad& c = GetParam();
    const std::pair<long, const char*> noGroup[] = {
        {1500, "COT"}, {1501, "ECON"}, {1502, "IndIndex"}, {2339, "COT"}, {4500, "CME"}};
    std::string facts = demo.suite.ReadFile("archives/cdbfacts.adm");
    for (const auto& [number, exchange] : noGroup)
        facts += MakeCommodityLine({{1, std::to_string(number)},
                                    {2, "NG" + std::to_string(number)},
                                    {3, exchange},
                                    {4, std::string("Series of no group on ") + exchange},
                                    {5, "2"},
                                    {17, "USD"},
                                    {18, "19900102"},
                                    {19, "CU"},
                                    {31, "FX"},
                                    {81, "FOREX"}}) +
                 "\n";
    demo.suite.WriteFile("archives/cdbfacts.adm", facts);
    ASSERT_TRUE(demo.db.Load());
    for (const auto& [number, exchange] : noGroup)
        ASSERT_EQ(DbFact->FindMarketGroup(MarketIdType(int32_t(number), 0, 0)), -1) << number;
    std::vector<long> shown;
    for (const std::string& page : c.pages) {
        ui::testing::ModalScript& m = r.NextModal().Expect(page);
        if (page == P1) m.SetChecked(c.kind, true);
        if (page == P30)
            m.Do([&](TForm& f) { shown = Shown(*static_cast<TDataSeriesWizardForm30&>(f).FactsheetPanel); });
        m.Press("NextButton");
    }
    std::vector<long> result;
    std::string error;
    bool finished = false;
    try {
        finished = Run(&result);
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "");
    EXPECT_TRUE(finished);
    EXPECT_EQ(r.ModalForms(), c.pages);
    EXPECT_TRUE(r.Messages().empty());
    EXPECT_FALSE(result.empty());
    EXPECT_EQ(Sorted(shown), result);
    for (const auto& [number, exchange] : noGroup)
        EXPECT_EQ(std::count(result.begin(), result.end(), number), 0) << number << " on " << exchange;
}

INSTANTIATE_TEST_SUITE_P(DemoSuite, NoGroupRuns,
                         testing::Values(NoGroupRoad{"Futures", "FuturesRB", {P1, P34, P35, P36, P30}},
                                         NoGroupRoad{"ForwardMarkets", "CashRB", {P1, P35, P36, P30}}),
                         [](const testing::TestParamInfo<NoGroupRoad>& i) {
                             return std::string(i.param.name);
                         });

// Every kind of market page 1 and the stock-type and index-type pages lead to, on the demo suite,
// with no narrowing picked (the whole sector tree, no exchange, the first market type, every
// futures group): the selection page shows the rows the factsheet shows for the market type, and
// no market of another type. Only the forward markets add the cash FOREX rows, which the
// factsheet's "All Other Types" leaves out. Next takes the rows shown, all ticked.
struct KindCase {
    const char* name;
    const char* kind;      // page 1's button
    const char* stockType; // page 29's button ("" when the page is passed over)
    const char* indexType; // page 15's button ("" when the page is passed over)
    std::vector<std::string> pages;
    int marketType, isStock;
    int rows;      // the rows of the selection page (-1: as many as the factsheet's)
    int extraRows; // rows the factsheet's own rows of the type lack
};
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}
class KindRuns : public DemoRuns, public testing::WithParamInterface<KindCase> {};

// The rows the factsheet shows for a market type, by number.
std::vector<long> FactsheetRows(int marketType) {
    TForm host(nullptr);
    host.SetClientSize(700, 500);
    auto* panel = new TFactsheetPanel(&host);
    panel->SetAlign(alClient);
    panel->Init(true, true, true);
    ShowMarketTypeRowsAtOnce(*panel, marketType);
    return Sorted(Shown(*panel));
}

TEST_P(KindRuns, TheSelectionShowsTheMarketsOfTheKindChosen) {
    const KindCase& c = GetParam();
    const std::vector<long> factsheet = FactsheetRows(c.marketType);
    std::vector<long> shown;
    bool ticked = false;
    for (const std::string& page : c.pages) {
        ui::testing::ModalScript& m = r.NextModal().Expect(page);
        if (page == P1) m.SetChecked(c.kind, true);
        if (page == P29) m.SetChecked(c.stockType, true);
        if (page == P15) m.SetChecked(c.indexType, true);
        if (page == P30)
            m.Do([&](TForm& f) {
                TFactsheetPanel& panel = *static_cast<TDataSeriesWizardForm30&>(f).FactsheetPanel;
                LetTimersRun();
                shown = Sorted(Shown(panel));
                ticked = AllChecked(panel);
                EXPECT_TRUE(ui::testing::RenderToPng(
                    f, ui::testing::PngPath(KOVA_BINARY_DIR, std::string("dsw-page30-kind-") + c.name)));
            });
        m.Press("NextButton");
    }
    std::vector<long> result;
    ASSERT_TRUE(Run(&result));
    EXPECT_EQ(r.ModalForms(), c.pages);
    std::vector<long> foreign;
    for (long n : shown)
        if (!DbFact->IsMarketIn(MarketIdType(int32_t(n), c.isStock, 0), CDbFact::TMarketType(c.marketType)))
            foreign.push_back(n);
    EXPECT_EQ(foreign, std::vector<long>{}) << "markets of other types offered";
    std::vector<long> missing;
    std::set_difference(factsheet.begin(), factsheet.end(), shown.begin(), shown.end(),
                        std::back_inserter(missing));
    EXPECT_EQ(missing, std::vector<long>{}) << "rows of the factsheet not offered";
    std::vector<long> extra;
    std::set_difference(shown.begin(), shown.end(), factsheet.begin(), factsheet.end(),
                        std::back_inserter(extra));
    EXPECT_EQ(int(extra.size()), c.extraRows) << testing::PrintToString(extra);
    if (c.rows >= 0) EXPECT_EQ(int(shown.size()), c.rows);
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(ticked);
    EXPECT_EQ(result, shown) << "Next takes the rows shown";
    EXPECT_TRUE(r.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    DemoSuite, KindRuns,
    testing::Values(
        KindCase{"Stock", "StockRB", "StockRB", "", {P1, P29, P33, P34, P30}, 5, 1, -1, 0},
        KindCase{"MutualFund", "StockRB", "MutualsRB", "", {P1, P29, P30}, 6, 1, 5, 0},
        KindCase{"Index", "StockRB", "IndexRB", "StockRB", {P1, P29, P15, P34, P30}, 13, 1, 8, 0},
        KindCase{"OptionsOnAnIndex", "StockRB", "IndexRB", "OptionsRB", {P1, P29, P15, P30}, 21, 1, -1, 0},
        KindCase{"OptionTotals", "StockRB", "IndexRB", "PutCallRB", {P1, P29, P15, P30}, 21, 1, -1, 0},
        KindCase{
            "MysteryIndexSeries", "StockRB", "IndexRB", "MysteryIndexRB", {P1, P29, P15, P30}, 21, 1, -1, 0},
        KindCase{"StatisticsOnStockTrading", "StockRB", "StatisticsRB", "", {P1, P29, P30}, 14, 1, 2, 0},
        // The wizard counts the inactive Eurodollar futures (28), which the factsheet leaves out.
        KindCase{"Futures", "FuturesRB", "", "", {P1, P34, P35, P36, P30}, 1, 0, -1, 0},
        KindCase{"ForwardMarkets", "CashRB", "", "", {P1, P35, P36, P30}, 2, 0, -1, 3}),
    [](const testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

// A unit too wide for its right-justified column is drawn from the cell's left: two units that
// differ only at their ends look alike in the cell's first pixels. (Right-justified, the longer
// one would stand further left.)
TEST(SelectionPageOnTheDemoSuite, AUnitTooWideForItsColumnShowsItsBeginning) {
    DemoWizardSuite demo;
    TDataSeriesWizardMainForm d(nullptr);
    d.MarketType = 1;
    d.ResultList = ListOf({7});
    TDataSeriesWizardForm30 page(nullptr, &d);
    bool skip = false, goBack = false;
    page.EnterPage(true, skip, goBack);
    TFactsheetPanel& panel = *page.FactsheetPanel;
    int col = -1;
    for (int c = 0; c < panel.Layout.ColumnCount; ++c)
        if (panel.Layout.ColumnFields[c] == 6) col = c;
    ASSERT_GT(col, 0) << "the Units column";
    const int width = panel.DrawGrid->GetColWidths(col), height = panel.DrawGrid->DefaultRowHeight();
    auto cellStart = [&](const char* unit) {
        DbFact->SetFact(MarketIdType(7, 0, 0), CDbFact::FieldNumber(6), unit);
        TBitmap cell(width, height);
        cell.Canvas().Font() = panel.DrawGrid->Canvas().Font();
        const TRect r{0, 0, width, height};
        panel.DrawGridDrawCell(panel.DrawGrid, col, 1, r, r, 0, &cell.Canvas(), false);
        std::vector<TColor> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                pixels.push_back(cell.Canvas().Pixel(x, y));
        return pixels;
    };
    // The column fits the units of the rows it was laid out for; a longer one is too wide for it.
    std::string unit = "Dollars per short ton";
    while (panel.DrawGrid->Canvas().TextWidth(unit) <= width)
        unit += " and more";
    EXPECT_EQ(cellStart(unit.c_str()), cellStart((unit + "s").c_str()));
}

// The wizard's candidates keep the futures flagged inactive (the Eurodollar, 28); the page lists,
// ticks and gives them only when the factsheet's setting shows inactive futures.
TEST(SelectionPageOnTheDemoSuite, InactiveFuturesFollowTheFactsheetsSetting) {
    for (const bool include : {false, true}) {
        SCOPED_TRACE(include);
        DemoWizardSuite demo;
        demo.suite.SetIni("Settings", "IncludeInactiveFutures", include ? "1" : "0");
        ui::testing::Responder r;
        TDataSeriesWizardMainForm d(nullptr);
        d.MarketType = 1;
        TDataSeriesWizardForm30 page(nullptr, &d);
        bool skip = false, goBack = false;
        page.EnterPage(true, skip, goBack);
        LetTimersRun();
        ASSERT_THAT(Items(d.ResultList), testing::Contains(28)) << "the candidates";
        const std::vector<long> shown = Shown(*page.FactsheetPanel);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 28), include ? 1 : 0);
        EXPECT_TRUE(AllChecked(*page.FactsheetPanel));
        r.NextModal().Expect("DataSeriesWizardForm30").Press("NextButton");
        page.ShowModal();
        ASSERT_TRUE(page.Next);
        EXPECT_EQ(Items(d.ResultList), Sorted(shown));
    }
}

// --- pictures on the demo suite --------------------------------------------------------------------

TEST(SymbolPagesOnTheDemoSuite, RenderAsAUserSeesThem) {
    TempSuite suite;
    suite.StartSettings();
    std::string error;
    ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
    CDbFact db;
    db.Load();
    ui::testing::Responder r;
    TDataSeriesWizardMainForm d(nullptr);
    d.IsStock = 0;
    d.MarketType = 1;
    bool skip = false, goBack = false;

    TDataSeriesWizardForm2 page2(nullptr, &d);
    page2.EnterPage(true, skip, goBack);
    page2.MarketDD->SetText("ES, NQ CL");
    page2.Show();
    ui::testing::RenderToPng(page2, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page2"));
    page2.Hide();

    TDataSeriesWizardForm30 page30(nullptr, &d);
    page30.EnterPage(true, skip, goBack);
    page30.Show();
    LetTimersRun();
    EXPECT_GT(page30.FactsheetPanel->List.ShownCount(), 3);
    EXPECT_TRUE(AllChecked(*page30.FactsheetPanel));
    ui::testing::RenderToPng(page30, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page30"));
    page30.Hide();
    DbFact = nullptr;
}

} // namespace
