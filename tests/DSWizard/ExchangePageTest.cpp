// The wizard's exchange page on a small factsheet: which exchanges it offers (side, options, the
// stock types' exchange names, the listing flags, the candidates' exchanges), a single exchange
// taken alone, none sending the user back, the selection and its menu, and the page on the demo
// suite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DSWizard/ExchangePage.h"
#include "DSWizard/GroupPages.h"
#include "DSWizard/SymbolPages.h"
#include "Factsheet/FactsheetP.h"
#include "ProgramRuns.h"
#include "Raised.h"
#include "WizardMarkets.h"
#include "demo/DemoSuite.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

std::vector<std::string> Rows(TDataSeriesWizardForm34& page) {
    std::vector<std::string> rows;
    TLumoAndVesk2Grid& g = *page.ExchangeGrid;
    for (int r = 0; r < g.RowCount(); ++r)
        rows.push_back(g.GetText(r, 0) + "|" + g.GetText(r, 1) + "|" + g.GetText(r, 2));
    return rows;
}

std::vector<std::string> Symbols(TDataSeriesWizardForm34& page) {
    std::vector<std::string> symbols;
    for (int r = 1; r < page.ExchangeGrid->RowCount(); ++r)
        symbols.push_back(page.ExchangeGrid->GetText(r, 0));
    return symbols;
}

std::vector<int> SelectedRows(TDataSeriesWizardForm34& page) {
    std::vector<int> rows;
    for (int r = 0; r < page.ExchangeGrid->RowCount(); ++r)
        if (page.ExchangeGrid->GetRowSelected(r)) rows.push_back(r);
    return rows;
}

class ExchangePage : public testing::Test {
protected:
    WizardMarkets m;
    TDataSeriesWizardMainForm d{nullptr};
    TDataSeriesWizardForm34 page{nullptr, &d};
    bool skip = false, goBack = false;
    void Enter(bool forward = true) {
        skip = goBack = false;
        page.EnterPage(forward, skip, goBack);
    }
};

struct OfferCase {
    const char* name;
    int isStock, isOption, marketType;
    std::vector<long> candidates; // empty: the page finds them
    std::vector<std::string> offered;
};
void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}
class ExchangesOffered : public ExchangePage, public testing::WithParamInterface<OfferCase> {};

TEST_P(ExchangesOffered, ByKindTypeFlagsAndCandidates) {
    const OfferCase& c = GetParam();
    d.IsStock = c.isStock;
    d.IsOption = c.isOption;
    d.MarketType = c.marketType;
    for (long n : c.candidates)
        d.ResultList.Add(n);
    page.ExchangeGrid->SetRowCount(7); // left from an earlier run
    Enter();
    EXPECT_EQ(Symbols(page), c.offered);
    EXPECT_EQ(skip, c.offered.size() == 1);
    EXPECT_EQ(goBack, c.offered.empty());
    EXPECT_EQ(d.ExchangeFilter.str(), c.offered.size() == 1 ? c.offered[0] : "");
}

// The fixture's exchanges: NYSE (stocks), NASDAQ (stocks, options), MUTUAL, INDEX (stocks,
// options), FINDEX (stocks), CME (futures, options), CBOT, NYMEX, LIFFE (futures; no market there)
// and a second CBOT without a long name that lists everything.
INSTANTIATE_TEST_SUITE_P(Cases, ExchangesOffered,
                         testing::Values(
                             // Futures: every futures exchange a candidate trades on, in list order.
                             OfferCase{"Futures", 0, 0, 1, {}, {"CME", "CBOT", "NYMEX"}},
                             OfferCase{"FuturesOptions", 0, 1, 1, {}, {"CME"}},
                             OfferCase{"OneFuturesExchange", 0, 0, 1, {5, 7}, {"NYMEX"}},
                             OfferCase{"Stocks", 1, 0, 5, {}, {"NYSE", "NASDAQ"}},
                             OfferCase{"UsStocks", 1, 0, 3, {1000, 1004, 1005}, {"NYSE"}},
                             OfferCase{"MutualFunds", 1, 0, 6, {}, {"MUTUAL"}},
                             OfferCase{"DomesticIndexes", 1, 0, 11, {}, {"INDEX"}},
                             OfferCase{"ForeignIndexes", 1, 0, 12, {}, {"FINDEX"}},
                             OfferCase{"Indexes", 1, 0, 13, {}, {"INDEX", "FINDEX"}},
                             OfferCase{"IndexOptions", 1, 1, 21, {}, {"NASDAQ", "INDEX"}},
                             OfferCase{"IndexTypeWithoutOptions", 1, 0, 21, {}, {"NYSE", "NASDAQ"}},
                             // The candidates trade on none of the exchanges the type allows.
                             OfferCase{"NoExchangeLeft", 1, 0, 5, {1004, 1005}, {}}),
                         [](const testing::TestParamInfo<OfferCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(ExchangePage, ShowsNameLongNameAndCurrency) {
    d.MarketType = 1;
    Enter();
    EXPECT_EQ(Rows(page), (std::vector<std::string>{
                              "Symbol|Name|Currency", "CME|Chicago Mercantile Exchange|USD",
                              "CBOT|Chicago Board of Trade|USD", "NYMEX|New York Mercantile Exchange|USD"}));
}

TEST_F(ExchangePage, NoExchangeLeftSendsTheUserBackWithTheMessage) {
    d.IsStock = 1;
    d.MarketType = 5;
    d.ResultList.Add(1004);
    Enter();
    EXPECT_TRUE(goBack);
    ASSERT_EQ(m.fs.ui.boxes.size(), 1u);
    EXPECT_EQ(m.fs.ui.boxes[0].caption, "Error");
    EXPECT_EQ(m.fs.ui.boxes[0].text,
              "You seem to have excluded all exchanges.\nPlease review your selections.");
}

TEST_F(ExchangePage, AStockTypeWithoutARuleRaisesUnknownCase) {
    d.IsStock = 1;
    d.MarketType = 7;
    EXPECT_EQ(RaisedMessage([&] { Enter(); }), "Unknown case 7");
}

TEST_F(ExchangePage, PassedOverForTypedSymbolsAndExchangeStatsAndASingleExchangeBothWays) {
    d.ExchangeFilter = "CME";
    d.BySymbol = true;
    d.MarketType = 1;
    Enter();
    EXPECT_TRUE(skip);
    EXPECT_EQ(d.ExchangeFilter.str(), "");
    d.BySymbol = false;
    d.IsStock = 1;
    d.MarketType = 14;
    Enter();
    EXPECT_TRUE(skip) << "exchange statistics";

    d.IsStock = 0;
    d.MarketType = 1;
    d.ResultList.Add(5);
    Enter();
    ASSERT_TRUE(skip);
    EXPECT_EQ(d.ExchangeFilter.str(), "NYMEX");
    Enter(false);
    EXPECT_TRUE(skip) << "a single exchange is passed over on the way back too";
    EXPECT_EQ(d.ExchangeFilter.str(), "") << "and its filter emptied";

    d.ResultList.Clear();
    Enter();
    ASSERT_FALSE(skip);
    Enter(false);
    EXPECT_FALSE(skip);
    EXPECT_EQ(Symbols(page), (std::vector<std::string>{"CME", "CBOT", "NYMEX"})) << "shown as it was";
}

TEST_F(ExchangePage, SelectedRowsGiveTheFilterLastRowFirst) {
    d.MarketType = 1;
    Enter();
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.ExchangeFilter.str(), "") << "no row selected: no restriction";
    EXPECT_EQ(d.ResultList.GetCount(), 6);
    EXPECT_TRUE(page.Next);

    page.ExchangeGrid->SetRowSelected(1, true);
    page.ExchangeGrid->SetRowSelected(3, true);
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.ExchangeFilter.str(), "NYMEX,CME");
    std::vector<long> found;
    for (int i = 0; i < d.ResultList.GetCount(); ++i)
        found.push_back(d.ResultList[i]);
    EXPECT_EQ(found, (std::vector<long>{1, 2, 4, 5, 7}));

    // Entered again moving forward: the rows are rebuilt, the selection stays as it was.
    d.ResultList.Clear();
    Enter();
    EXPECT_EQ(SelectedRows(page), (std::vector<int>{1, 3}));

    page.BackButtonClick(nullptr);
    EXPECT_TRUE(page.Back);
    EXPECT_EQ(d.ExchangeFilter.str(), "");
    EXPECT_EQ(d.ResultList.GetCount(), 0);
}

// A click on a row's Name cell as the user makes it, with Shift or Ctrl held or not.
void ClickRow(TDataSeriesWizardForm34& page, int row, TShiftState shift = 0) {
    TRect cell;
    page.ExchangeGrid->GridtoXY(row, 1, cell);
    ui::testing::MouseClick(*page.ExchangeGrid->PaintBox, cell.Left + 10, cell.Top + 3, mbLeft, shift);
}

// The exchanges whose Symbol cell the grid draws in the selection colour, last row first (the
// order of the filter text).
std::string DrawnPicks(TDataSeriesWizardForm34& page) {
    TLumoAndVesk2Grid& g = *page.ExchangeGrid;
    std::unique_ptr<TBitmap> shot = ui::testing::Snapshot(*g.PaintBox);
    std::string text;
    for (int r = g.RowCount() - 1; r >= 1; --r) {
        TRect cell;
        g.GridtoXY(r, 0, cell);
        if (shot->Canvas().Pixel(cell.Left + 2, cell.Top + 2) != ColorToRGB(clHighlight)) continue;
        if (!text.empty()) text += ",";
        text += g.GetText(r, 0);
    }
    return text;
}

struct PickCase {
    const char* name;
    std::vector<std::pair<int, TShiftState>> clicks; // row, keys held
    const char* filter;
};
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}
class ExchangePicks : public ExchangePage, public testing::WithParamInterface<PickCase> {};

// The rows selected in a grid, below its header.
std::vector<int> PickedRows(TLumoAndVesk2Grid& g) {
    std::vector<int> rows;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        if (g.GetRowSelected(r)) rows.push_back(r);
    return rows;
}

// The same clicks on the factsheet's table (the market-selection page's panel, in select mode), on
// its QRX# cells: the rows it selects.
std::vector<int> FactsheetTablePicks(const std::vector<std::pair<int, TShiftState>>& clicks) {
    TDataSeriesWizardMainForm& d = *DataSeriesWizardMainForm;
    d.IsStock = 0;
    d.MarketType = 1;
    d.ExchangeFilter = "";
    d.ResultList.Clear();
    TDataSeriesWizardForm30 selection(nullptr, &d);
    bool skip = false, goBack = false;
    selection.EnterPage(true, skip, goBack);
    selection.Show();
    TLumoAndVesk2Grid& g = *selection.FactsheetPanel->DrawGrid;
    EXPECT_GE(g.RowCount(), 4);
    g.ClearSelectionB(true);
    for (const auto& [row, shift] : clicks) {
        TRect cell;
        g.GridtoXY(row, 1, cell);
        ui::testing::MouseClick(*g.PaintBox, cell.Left + 5, cell.Top + 3, mbLeft, shift);
    }
    return PickedRows(g);
}

// Next takes the exchanges the user sees picked; Shift extends the picks to the row clicked, Ctrl
// adds a row or takes it off, as on the factsheet's table.
TEST_P(ExchangePicks, NextTakesTheRowsShownPicked) {
    const PickCase& c = GetParam();
    d.MarketType = 1;
    Enter();
    page.Show();
    for (const auto& [row, shift] : c.clicks)
        ClickRow(page, row, shift);
    const std::string drawn = DrawnPicks(page);
    const std::vector<int> picked = PickedRows(*page.ExchangeGrid);
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.ExchangeFilter.str(), c.filter);
    EXPECT_EQ(d.ExchangeFilter.str(), drawn) << "the filter names the rows drawn picked";
    page.Hide();
    EXPECT_EQ(picked, FactsheetTablePicks(c.clicks)) << "the factsheet's table picks the same rows";
}

// The futures rows: 1 CME, 2 CBOT, 3 NYMEX.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangePicks,
    testing::Values(PickCase{"OneRow", {{2, 0}}, "CBOT"},
                    PickCase{"ShiftExtendsDownward", {{1, 0}, {3, ssShift}}, "NYMEX,CBOT,CME"},
                    PickCase{"ShiftExtendsUpward", {{3, 0}, {1, ssShift}}, "NYMEX,CBOT,CME"},
                    PickCase{"ShiftOnTheRowPicked", {{2, 0}, {2, ssShift}}, "CBOT"},
                    // The trader picks CME and then Ctrl-clicks NYMEX: both, nothing between.
                    PickCase{"CtrlAddsARow", {{1, 0}, {3, ssCtrl}}, "NYMEX,CME"},
                    PickCase{"CtrlAgainTakesTheRowOff", {{1, 0}, {3, ssCtrl}, {3, ssCtrl}}, "CME"},
                    PickCase{"CtrlTakesTheFirstPickOff", {{1, 0}, {2, ssCtrl}, {1, ssCtrl}}, "CBOT"},
                    PickCase{"CtrlOnTwoRows", {{1, ssCtrl}, {2, ssCtrl}}, "CBOT,CME"},
                    PickCase{"CtrlOnFirstAndLast", {{1, ssCtrl}, {3, ssCtrl}}, "NYMEX,CME"},
                    PickCase{"CtrlThenShift", {{3, ssCtrl}, {2, ssShift}}, "NYMEX,CBOT"},
                    PickCase{
                        "ShiftFillsBetweenCtrlPicks", {{1, 0}, {3, ssCtrl}, {2, ssShift}}, "NYMEX,CBOT,CME"},
                    PickCase{"APlainClickStartsAgain", {{1, 0}, {3, ssCtrl}, {2, 0}}, "CBOT"}),
    [](const testing::TestParamInfo<PickCase>& i) { return std::string(i.param.name); });

// What the trader sees after the gestures, on the demo suite's futures exchanges: CME clicked,
// NYMEX Ctrl-clicked; and CME clicked, NYMEX Shift-clicked.
TEST(ExchangePageOnTheDemoSuite, ShowsThePicksOfTheGestures) {
    DemoWizardSuite demo;
    TDataSeriesWizardMainForm d(nullptr);
    TDataSeriesWizardForm34 page(nullptr, &d);
    d.MarketType = 1;
    bool skip = false, goBack = false;
    page.EnterPage(true, skip, goBack);
    ASSERT_FALSE(skip || goBack);
    page.Show();
    auto rowOf = [&](const char* exchange) {
        for (int r = 1; r < page.ExchangeGrid->RowCount(); ++r)
            if (page.ExchangeGrid->GetText(r, 0) == exchange) return r;
        return -1;
    };
    const int cme = rowOf("CME"), nymex = rowOf("NYMEX");
    ASSERT_LT(cme + 1, nymex) << "rows between the two";
    ClickRow(page, cme);
    ClickRow(page, nymex, ssCtrl);
    EXPECT_EQ(DrawnPicks(page), "NYMEX,CME");
    ui::testing::RenderToPng(page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page34-ctrl-click"));
    ClickRow(page, cme);
    ClickRow(page, nymex, ssShift);
    EXPECT_EQ(PickedRows(*page.ExchangeGrid).size(), size_t(nymex - cme + 1));
    ui::testing::RenderToPng(page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page34-shift-click"));
}

TEST_F(ExchangePage, TheMenuCountsTheRectanglesRowsAsPicked) {
    d.MarketType = 1;
    Enter();
    page.Show();
    ClickRow(page, 1, ssCtrl);
    ClickRow(page, 2, ssCtrl);
    page.InvertSelection1Click(nullptr);
    EXPECT_EQ(SelectedRows(page), (std::vector<int>{3}));
    EXPECT_EQ(DrawnPicks(page), "NYMEX");
    ClickRow(page, 1, ssCtrl);
    page.UnselectAll1Click(nullptr);
    EXPECT_EQ(DrawnPicks(page), "");
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.ExchangeFilter.str(), "");
}

struct KeptCase {
    const char* name;
    int isStock, marketType;
    std::vector<long> firstCandidates, secondCandidates; // empty: every candidate of the side
    std::vector<std::pair<int, TShiftState>> clicks;     // on the first page: row, keys held
    int secondIsStock, secondMarketType;
    std::string filter; // what Next takes on the rebuilt page without a further click
};
void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}
class ExchangeSelectionKept : public ExchangePage, public testing::WithParamInterface<KeptCase> {};

// Rebuilt on a later forward entry, the page keeps a pick on the rows of the same exchanges,
// wherever they stand now, and on no other row.
TEST_P(ExchangeSelectionKept, ByExchangeNotByRow) {
    const KeptCase& c = GetParam();
    d.IsStock = c.isStock;
    d.MarketType = c.marketType;
    for (long n : c.firstCandidates)
        d.ResultList.Add(n);
    Enter();
    page.Show();
    for (const auto& [row, shift] : c.clicks)
        ClickRow(page, row, shift);
    page.Hide();
    d.IsStock = c.secondIsStock;
    d.MarketType = c.secondMarketType;
    d.ResultList.Clear();
    for (long n : c.secondCandidates)
        d.ResultList.Add(n);
    Enter();
    page.Show();
    EXPECT_EQ(DrawnPicks(page), c.filter);
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.ExchangeFilter.str(), c.filter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangeSelectionKept,
    testing::Values(
        // CBOT, row 2 of the futures; row 2 of the stocks is NASDAQ.
        KeptCase{"OtherSide", 0, 1, {}, {}, {{2, 0}}, 1, 5, ""},
        // CBOT and NYMEX (rows 2 and 3) stand in rows 1 and 2 when CME has no candidate.
        KeptCase{"SameExchangesMoved", 0, 1, {}, {3, 5}, {{2, ssCtrl}, {3, ssCtrl}}, 0, 1, "NYMEX,CBOT"},
        KeptCase{"SameRowsSameExchanges", 0, 1, {}, {}, {{1, ssCtrl}, {3, ssCtrl}}, 0, 1, "NYMEX,CME"}),
    [](const testing::TestParamInfo<KeptCase>& i) { return std::string(i.param.name); });

TEST_F(ExchangePage, MenuSelectsUnselectsAndInvertsTheRows) {
    d.MarketType = 1;
    Enter();
    page.Show();
    TLumoAndVesk2Grid& g = *page.ExchangeGrid;
    ui::testing::Responder r;
    auto pick = [&](const char* item) {
        r.PickMenu(item);
        TRect cell;
        g.GridtoXY(2, 1, cell);
        ui::testing::MouseClick(*g.PaintBox, cell.Left + 5, cell.Top + 3, mbRight);
    };
    pick("Select All");
    EXPECT_EQ(SelectedRows(page), (std::vector<int>{1, 2, 3})) << "the header row is never selected";
    pick("Unselect All");
    EXPECT_EQ(SelectedRows(page), (std::vector<int>{}));
    g.SetRowSelected(2, true);
    pick("Invert Selection");
    EXPECT_EQ(SelectedRows(page), (std::vector<int>{1, 3}));
    EXPECT_EQ(r.Unexpected().size(), 0u);
    ASSERT_EQ(page.ExchangeGridPopupMenu->Items().Count(), 3);
    EXPECT_EQ(page.SelectAll1->Caption(), "Select &All");
    EXPECT_EQ(page.UnselectAll1->Caption(), "&Unselect All");
    EXPECT_EQ(page.InvertSelection1->Caption(), "&Invert Selection");
}

TEST_F(ExchangePage, GridFitsThePage) {
    TLumoAndVesk2Grid& g = *page.ExchangeGrid;
    TCanvas& c = g.Canvas();
    EXPECT_EQ(g.DefaultRowHeight(), c.TextHeight("WW") + 3);
    EXPECT_EQ(g.GetColWidths(0), std::max(c.TextWidth("BELFOX-"), c.TextWidth("Symbol-")));
    EXPECT_EQ(g.GetColWidths(2), std::max(c.TextWidth("GBP-"), c.TextWidth("Currency-")));
    // The titles and the widest exchange name the samples stand for fit their columns.
    EXPECT_LE(c.TextWidth("Currency"), g.GetColWidths(2));
    EXPECT_LE(c.TextWidth("NASDAQ"), g.GetColWidths(0));
    EXPECT_EQ(g.GetColWidths(1), g.ClientWidth() - g.GetColWidths(0) - g.GetColWidths(2) - 20);
    EXPECT_GT(g.GetColWidths(1), 200) << "the grid was laid out on the page before its widths were set";
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_TRUE(g.Options() & goRowSelect);
    EXPECT_TRUE(g.Options() & goColSizing);
}

} // namespace

namespace {

// On the demo suite every side finds its exchanges by their listing flags.
TEST(ExchangePageOnTheDemoSuite, ListsTheExchangesOfEachSide) {
    DemoWizardSuite demo;
    TDataSeriesWizardMainForm d(nullptr);
    TDataSeriesWizardForm34 page(nullptr, &d);
    bool skip = false, goBack = false;
    d.IsStock = 1;
    d.MarketType = 5;
    page.EnterPage(true, skip, goBack);
    EXPECT_EQ(Symbols(page), (std::vector<std::string>{"NYSE", "NASDAQ", "ARCA", "TSX", "LSE", "XETRA"}));
    page.Show();
    ui::testing::RenderToPng(page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page34-stocks"));
    d.MarketType = 6;
    d.ResultList.Clear();
    page.EnterPage(true, skip, goBack);
    EXPECT_TRUE(skip) << "the mutual funds' one exchange";
    EXPECT_EQ(d.ExchangeFilter.str(), "MUTUAL");

    d.IsStock = 0;
    d.MarketType = 1;
    d.ResultList.Clear();
    skip = false;
    page.EnterPage(true, skip, goBack);
    ASSERT_FALSE(skip || goBack);
    const std::vector<std::string> futures = Symbols(page);
    EXPECT_THAT(futures, testing::IsSupersetOf({"CME", "CBOT", "NYMEX", "COMEX", "ICEUS", "EUREX"}));
    EXPECT_THAT(futures, testing::Not(testing::Contains("NYSE")));
    page.ExchangeGrid->SetRowSelected(1, true);
    page.ExchangeGrid->SetRowSelected(3, true);
    page.Show();
    ui::testing::RenderToPng(page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page34"));
}

} // namespace

namespace {

// Stand-ins for the symbol page (passed over) and the market-selection page (shown).
class PassedOver : public TDataSeriesWizardForm {
public:
    PassedOver() : TDataSeriesWizardForm(nullptr, nullptr) { SetName("SymbolsStandIn"); }
    void EnterPage(bool, bool& skip, bool&) override { skip = true; }
};
class Selection : public TDataSeriesWizardForm {
public:
    Selection() : TDataSeriesWizardForm(nullptr, nullptr) { SetName("SelectionStandIn"); }
};

// A futures run through the driver: the user picks an exchange with the mouse, the market type
// and a futures group, goes back from the last page to the groups and on again.
TEST(NarrowingPagesThroughTheDriver, FuturesByExchangeTypeAndGroup) {
    WizardMarkets m;
    PassedOver symbols;
    Selection selection;
    DataSeriesWizardForm2 = &symbols;
    DataSeriesWizardForm30 = &selection;
    symbols.HeldBy(&DataSeriesWizardForm2);
    selection.HeldBy(&DataSeriesWizardForm30);
    ui::testing::Responder r;
    std::vector<int> clicked;
    r.NextModal().Expect("DataSeriesWizardForm1").SetChecked("FuturesRB", true).Press("NextButton");
    r.NextModal()
        .Expect("DataSeriesWizardForm34")
        .Do([&](TForm& f) {
            auto& page = static_cast<TDataSeriesWizardForm34&>(f);
            TRect cell;
            page.ExchangeGrid->GridtoXY(2, 1, cell);
            ui::testing::MouseClick(*page.ExchangeGrid->PaintBox, cell.Left + 10, cell.Top + 3);
            clicked = SelectedRows(page);
        })
        .Press("NextButton");
    r.NextModal().Expect("DataSeriesWizardForm35").Press("NextButton");
    auto pickCorn = [](TForm& f) {
        auto& page = static_cast<TDataSeriesWizardForm36&>(f);
        page.CommoditySectorTree->SetSelected(nullptr);
        for (int i = 0; i < page.CommoditySectorTree->Count(); ++i)
            if (page.CommoditySectorTree->Item(i)->Text() == "Corn")
                page.CommoditySectorTree->Item(i)->SetSelected(true);
    };
    r.NextModal().Expect("DataSeriesWizardForm36").Do(pickCorn).Press("NextButton");
    r.NextModal().Expect("SelectionStandIn").Press("BackButton");
    std::string keptSelection;
    r.NextModal()
        .Expect("DataSeriesWizardForm36")
        .Do([&](TForm& f) {
            keptSelection =
                static_cast<TDataSeriesWizardForm36&>(f).CommoditySectorTree->Selections(0)->Text();
        })
        .Press("NextButton");
    r.NextModal().Expect("SelectionStandIn").Press("NextButton");
    TDataSeriesWizardMainForm d(nullptr);
    EXPECT_TRUE(d.Run());
    EXPECT_EQ(clicked, (std::vector<int>{2}));
    EXPECT_EQ(keptSelection, "Corn") << "the tree is shown again as it was";
    EXPECT_EQ(d.ExchangeFilter.str(), "CBOT");
    EXPECT_EQ(d.MarketTypeFilter.str(), "Fut");
    EXPECT_EQ(d.FuturesGroupFilter.str(), "AG|GR|CORN");
    ASSERT_EQ(d.ResultList.GetCount(), 1);
    EXPECT_EQ(d.ResultList[0], 3);
    EXPECT_EQ(r.Pending(), 0u);
    for (TDataSeriesWizardForm** p :
         {&DataSeriesWizardForm1, &DataSeriesWizardForm15, &DataSeriesWizardForm29, &DataSeriesWizardForm33,
          &DataSeriesWizardForm34, &DataSeriesWizardForm35, &DataSeriesWizardForm36}) {
        delete *p;
        *p = nullptr;
    }
}

} // namespace

namespace {

// Runs from the factsheet over every real page, the exchanges picked with the mouse.
class ExchangePicksThroughThePages : public ProgramRuns {
protected:
    ExchangePicksThroughThePages() {
        // The selection page's panel lists stocks by security type.
        markets.fs.WriteTable("securitytypes.adm",
                              {"ALL,All Security Types", "CS,Common Stock", "MF,Mutual Fund", "IX,Index"});
        markets.db.Load();
    }
    // The exchange page: the clicks, then what the page shows picked.
    ui::testing::ModalScript& Exchanges(std::vector<std::pair<int, TShiftState>> clicks, std::string& drawn) {
        return r.NextModal().Expect(P34).Do([clicks, &drawn](TForm& f) {
            auto& page = static_cast<TDataSeriesWizardForm34&>(f);
            for (const auto& [row, shift] : clicks)
                ClickRow(page, row, shift);
            drawn = DrawnPicks(page);
        });
    }
    void Kind(const char* button) { r.NextModal().Expect(P1).SetChecked(button, true).Press("NextButton"); }
    void Next(const std::string& page) { r.NextModal().Expect(page).Press("NextButton"); }
    std::vector<long> Run() {
        auto driver = std::make_unique<TDataSeriesWizardMainForm>(main);
        driver->FromFactsheet = true;
        EXPECT_TRUE(driver->Run());
        EXPECT_EQ(r.Pending(), 0u);
        std::vector<long> result;
        for (int i = 0; i < driver->ResultList.GetCount(); ++i)
            result.push_back(driver->ResultList[i]);
        return result;
    }
    WizardMarkets markets;
};

// Ctrl on CME and CBOT: the selection page offers their futures only (6 has no start date).
TEST_F(ExchangePicksThroughThePages, CtrlClickedExchangesNarrowTheMarkets) {
    std::string drawn;
    Kind("FuturesRB");
    Exchanges({{1, ssCtrl}, {2, ssCtrl}}, drawn).Press("NextButton");
    Next(P35);
    Next(P36);
    Next(P30);
    EXPECT_EQ(Run(), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(drawn, "CBOT,CME");
}

// CBOT (row 2) picked for futures; back on the first page the user takes the stock side, whose
// row 2 is NASDAQ: nothing is picked there, and every stock is offered (not the fund and the
// indices, 1004 to 1006, which are of other market types). The same in a second run after a first
// that picked CBOT.
TEST_F(ExchangePicksThroughThePages, APickStaysWithItsExchangeBackAndInTheNextRun) {
    for (bool secondRun : {false, true}) {
        SCOPED_TRACE(secondRun ? "in a second run" : "after going back");
        std::string futuresPicks, stockPicks;
        Kind("FuturesRB");
        Exchanges({{2, 0}}, futuresPicks).Press("NextButton");
        if (secondRun) {
            Next(P35);
            Next(P36);
            Next(P30);
            EXPECT_EQ(Run(), (std::vector<long>{3}));
        } else {
            r.NextModal().Expect(P35).Press("BackButton");
            r.NextModal().Expect(P34).Press("BackButton");
        }
        Kind("StockRB");
        Next(P29);
        Next(P33);
        Exchanges({}, stockPicks).Press("NextButton");
        Next(P30);
        EXPECT_EQ(Run(), (std::vector<long>{1000, 1001, 1002, 1003}));
        EXPECT_EQ(futuresPicks, "CBOT");
        EXPECT_EQ(stockPicks, "");
    }
}

} // namespace
