// The market factsheet dialog on the demo suite, driven as a user drives it: scripted responder,
// simulated mouse and keys, timers running.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "Raised.h"
#include "SearchAreaControls.h"
#include "Util/Settings.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/FactField.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

using ui::testing::Responder;
using ui::testing::RunUntil;

struct DemoFacts {
    DemoFacts() {
        std::string error;
        if (!WriteDemoSuite(suite.SuiteDir(), &error)) ADD_FAILURE() << error;
        suite.StartSettings();
        db.Load();
    }
    ~DemoFacts() { DbFact = nullptr; }
    TempSuite suite;
    CDbFact db;
};

// Waits until the panel has built its rows (the tab timer runs the first search).
bool WaitForRows(TFactsheetPanel& p) {
    return RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 0; });
}

int RowOf(TFactsheetPanel& p, int number) {
    for (int i = 0; i < p.List.ShownCount(); ++i)
        if (p.List.Shown(i)->Id.number == number) return i + 1;
    return -1;
}

// The centre of a grid cell in the grid's own coordinates.
TPoint CellCentre(TFactsheetPanel& p, int col, int row) {
    TRect r;
    p.DrawGrid->GridtoXY(row, col, r);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void ClickCell(TFactsheetPanel& p, int col, int row, TMouseButton button = mbLeft) {
    p.DrawGrid->MakeRowVisible(row);
    const TPoint c = CellCentre(p, col, row);
    ui::testing::MouseClick(*p.DrawGrid->PaintBox, c.X, c.Y, button);
}

std::vector<long> Numbers(const ScalingList<long>& list) {
    return std::vector<long>(list.begin(), list.end());
}

TEST(FactsheetDialog, PickAFutureByItsTick) {
    DemoFacts demo;
    Responder r;
    TFactsheet2Form dialog(nullptr);
    int shown = -1, checkedRows = 0, sortItem = -2, sortColumn = 0, arrowPixels = 0;
    std::string caption, results;
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            shown = p.List.ShownCount();
            sortItem = SearchAreaControls(p.SearchArea).SortDD->ItemIndex();
            sortColumn = p.List.SortColumn;
            caption = dialog.Caption();
            ClickCell(p, 0, RowOf(p, 17));
            for (int i = 0; i < p.List.ShownCount(); ++i)
                checkedRows += p.List.Shown(i)->Checked;
            results = dialog.ResultsPanel->Caption();
            // The sort arrow: black pixels at the right end of the QRX# title.
            auto shot = ui::testing::Snapshot(*p.DrawGrid->PaintBox);
            TRect title;
            p.DrawGrid->GridtoXY(0, 1, title);
            for (int x = title.Right - 12; x < title.Right; ++x)
                for (int y = title.Top; y < title.Top + 8; ++y)
                    arrowPixels += shot->Canvas().Pixel(x, y) == 0;
            ui::testing::RenderToPng(dialog, ui::testing::PngPath(KOVA_BINARY_DIR, "factsheet-futures-tick"));
        })
        .Press("OKButton");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 1);
    EXPECT_EQ(shown, 49);
    EXPECT_EQ(sortItem, 0); // the arrow stands in the QRX# title
    EXPECT_EQ(sortColumn, 1);
    EXPECT_GT(arrowPixels, 8);
    EXPECT_EQ(caption, "Select the Market(s) to include");
    EXPECT_EQ(checkedRows, 1);
    EXPECT_EQ(results, "49 Symbols ( 1 Selected )");
    EXPECT_EQ(Numbers(dialog.ChosenMarkets), std::vector<long>{17});
    EXPECT_EQ(dialog.IsStock, 0);
    EXPECT_TRUE(r.Unexpected().empty());
}

TEST(FactsheetDialog, OkWithNothingTickedGivesTheNoticeAndStays) {
    DemoFacts demo;
    Responder r;
    TFactsheet2Form dialog(nullptr);
    bool stillShown = false;
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) { ASSERT_TRUE(WaitForRows(*dialog.Panel)); })
        .Press("OKButton")
        .Do([&](TForm& f) { stillShown = f.Visible(); })
        .Press("CancelButton");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 2);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].caption, "Notice");
    EXPECT_EQ(r.Messages()[0].text,
              "No markets have been checked.\nPlease check the markets you wish to include.");
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(dialog.ChosenMarkets.GetCount() == 0);
}

TEST(FactsheetDialog, EveryOtherWayOutIsACancel) {
    DemoFacts demo;
    for (int way = 0; way < 3; ++way) {
        Responder r;
        TFactsheet2Form dialog(nullptr);
        auto& script = r.NextModal().Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            ClickCell(p, 0, RowOf(p, 17));
        });
        if (way == 0) script.Press("CancelButton");
        if (way == 1)
            script.Do([&](TForm&) {
                ui::testing::PressKey(*SearchAreaControls(dialog.Panel->SearchArea).LocatorEdit, vk::Escape,
                                      0, 27);
            });
        if (way == 2) script.Close(mrCancel);
        EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 2) << way;
        EXPECT_EQ(dialog.ChosenMarkets.GetCount(), 0) << way;
    }
}

} // namespace

namespace {

int ColumnOfField(TFactsheetPanel& p, int field) {
    for (int c = 1; c < p.Layout.ColumnCount; ++c)
        if (p.Layout.ColumnFields[c] == field) return c;
    return -1;
}

// Edits as the grid hands them over: refusals raise before any question, the question's answers,
// the count, and where each edit is stored. Browse mode: the commodity line reaches cdbfacts.adm
// when the dialog closes; the Cancel notice is not shown.
TEST(FactsheetDialog, EditsAreTestedAskedCountedAndStored) {
    DemoFacts demo;
    Responder r;
    TFactsheet2Form dialog(nullptr);
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            const int row = RowOf(p, 17), name = ColumnOfField(p, 4), qrx = ColumnOfField(p, 1);
            ASSERT_GT(row, 0);
            ASSERT_GT(name, 0);
            auto test = [&](int col, const char* value) {
                return RaisedText([&] { p.DrawGridTestEditText(p.DrawGrid, col, row, value); });
            };
            EXPECT_EQ(test(name, "S&P, mini"), "Entry may not contain a comma.");
            EXPECT_EQ(test(name, "two\nlines"), "Entry may not contain a control character.");
            EXPECT_EQ(test(name, "  "), "Entry may not be blank.");
            if (qrx > 0) EXPECT_EQ(test(qrx, "18"), "That field is not editable.");
            EXPECT_TRUE(r.Messages().empty());
            r.Answer(MsgResult::No);
            EXPECT_FALSE(p.DrawGridTestEditText(p.DrawGrid, name, row, "Mini"));
            r.Answer(MsgResult::Cancel);
            EXPECT_FALSE(p.DrawGridTestEditText(p.DrawGrid, name, row, "Mini"));
            EXPECT_EQ(p.EditCount, 0);
            r.Answer(MsgResult::Yes);
            ASSERT_TRUE(p.DrawGridTestEditText(p.DrawGrid, name, row, "E-mini Index"));
            EXPECT_EQ(r.Messages().back().text, "Do you wish to change this setting to E-mini Index?");
            EXPECT_EQ(p.EditCount, 1);
            p.DrawGridSetEditText(p.DrawGrid, name, row, "E-mini Index");
            EXPECT_EQ(p.GetText(name, row), "E-mini Index");
            // Out-of-range cells and the title row store nothing.
            p.SetText(name, 0, "x");
            p.SetText(0, row, "x");
            p.SetText(name, p.List.ShownCount() + 1, "x");
        })
        .Press("CancelButton");
    dialog.ExecuteOneTime(false, CDbFact::AllFutures, false, false, nullptr, false);
    EXPECT_NE(demo.suite.ReadFile("archives/cdbfacts.adm").find("E-mini Index"), std::string::npos);
    for (const auto& m : r.Messages())
        EXPECT_EQ(m.text.find("will not be cancelled"), std::string::npos);
}

// A symbol edit is an override in SymbolExchange.adm; the factsheet's own symbol stays. In selection
// mode an accepted edit gives the Cancel notice.
TEST(FactsheetDialog, ASymbolEditIsAnOverrideAndCancelTellsOfEdits) {
    DemoFacts demo;
    Responder r;
    TFactsheet2Form dialog(nullptr);
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            const int row = RowOf(p, 17), symbol = ColumnOfField(p, 2);
            ASSERT_GT(symbol, 0);
            r.Answer(MsgResult::Yes);
            ASSERT_TRUE(p.DrawGridTestEditText(p.DrawGrid, symbol, row, "ESM"));
            p.DrawGridSetEditText(p.DrawGrid, symbol, row, "ESM");
            EXPECT_EQ(demo.db.GetFact(MarketIdType(17, 0, 0), fact::Symbol), "ES");
        })
        .Press("CancelButton");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 2);
    EXPECT_EQ(demo.suite.ReadFile("archives/SymbolExchange.adm"), "[Futures]\r\n17=ES,ESM\r\n[Stocks]\r\n");
    ASSERT_FALSE(r.Messages().empty());
    EXPECT_EQ(r.Messages().back().text,
              "The Spec change(s) you've made will not be cancelled.\n\nPress OK to continue");
}

} // namespace

namespace {

// The dialog's hidden buttons: Keyword Search runs the panel's keyword search; Data Series Wizard
// runs the installed wizard runner (stubbed here) and ticks its markets among the rows of the
// market type it chose, built at once.
class WizardButton : public testing::Test {
protected:
    void SetUp() override {
        SetFactsheetWizardRunner([this](FactsheetWizardChoice& choice) {
            ++runs;
            rowsWhenRun = dialog.Panel ? dialog.Panel->List.ShownCount() : -1;
            choice.MarketType = answer.MarketType;
            choice.IsStock = answer.IsStock;
            choice.ResultList = answer.ResultList;
            return finished;
        });
    }
    void TearDown() override { SetFactsheetWizardRunner(nullptr); }
    void Answer(bool done, int marketType, int isStock, std::vector<long> markets) {
        finished = done;
        answer.MarketType = marketType;
        answer.IsStock = isStock;
        answer.ResultList.Clear();
        for (long m : markets)
            answer.ResultList.Add(m);
    }
    std::vector<long> TickedRows() {
        std::vector<long> v;
        for (int i = 0; i < dialog.Panel->List.ShownCount(); ++i)
            if (dialog.Panel->List.Shown(i)->Checked) v.push_back(dialog.Panel->List.Shown(i)->Id.number);
        return v;
    }

    DemoFacts demo;
    Responder r;
    TFactsheet2Form dialog{nullptr};
    FactsheetWizardChoice answer;
    bool finished = true;
    int runs = 0, rowsWhenRun = 0;
};

TEST_F(WizardButton, ButtonsStayHiddenAndRunTheirHandlers) {
    EXPECT_FALSE(dialog.AdvancedSearchButton->Visible());
    EXPECT_FALSE(dialog.WizardButton->Visible());
    Answer(false, CDbFact::AllStocks, 1, {});
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            ASSERT_TRUE(WaitForRows(*dialog.Panel));
            dialog.WizardButton->Click();
            dialog.AdvancedSearchButton->Click();
        })
        .Press("CancelButton");
    r.NextModal().Expect("Searching by Keyword").Press("Cancel");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 2);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(r.Unexpected().empty());
    EXPECT_EQ(r.Pending(), 0u);
}

// A stock pick from a dialog showing futures, with a futures row ticked before: the stock rows
// are there the moment the wizard returns (no tab timer left), exactly the wizard's markets are
// ticked, and the dialog closes as with OK.
TEST_F(WizardButton, FinishedWizardTicksItsMarketsOfTheNewTypeAndTakesThem) {
    Answer(true, CDbFact::AllStocks, 1, {5200, 5205, 99999});
    int typeAfter = -1, futuresRows = 0;
    bool timerPending = true;
    std::vector<long> ticked, kept;
    r.NextModal().Expect("Factsheet2Form").Do([&](TForm&) {
        TFactsheetPanel& p = *dialog.Panel;
        ASSERT_TRUE(WaitForRows(p));
        futuresRows = p.List.ShownCount();
        ClickCell(p, 0, RowOf(p, 17));
        dialog.WizardButtonClick(dialog.WizardButton);
        typeAfter = p.List.MarketType;
        timerPending = p.TabTimer->Enabled();
        ticked = TickedRows();
        for (const BaseMarketIdType& m : p.CheckedMarkets)
            if (m.IsStock == 1) kept.push_back(m.number);
    });
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 1);
    EXPECT_EQ(rowsWhenRun, futuresRows);
    EXPECT_EQ(typeAfter, CDbFact::AllStocks);
    EXPECT_FALSE(timerPending);
    EXPECT_EQ(ticked, (std::vector<long>{5200, 5205}));
    EXPECT_EQ(kept, (std::vector<long>{5200, 5205}));
    EXPECT_EQ(Numbers(dialog.ChosenMarkets), (std::vector<long>{5200, 5205}));
    EXPECT_EQ(dialog.IsStock, 1);
    EXPECT_EQ(dialog.MarketType, CDbFact::AllStocks);
    EXPECT_TRUE(r.Unexpected().empty());
}

// What does not close the dialog: a cancelled wizard changes nothing; browse mode only ticks; a
// pick with none of its markets among the rows gives the OK button's notice.
TEST_F(WizardButton, CancelBrowseModeAndNoRowLeaveTheDialogOpen) {
    struct Case {
        const char* name;
        bool finished, selectMode;
        std::vector<long> markets;
        int typeAfter;
        std::vector<long> ticked;
        bool notice;
    };
    const Case cases[] = {
        {"cancelled", false, true, {5200}, CDbFact::AllFutures, {}, false},
        {"browse mode", true, false, {5200}, CDbFact::AllStocks, {5200}, false},
        {"no row of the pick", true, true, {99999}, CDbFact::AllStocks, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxesBefore = r.Messages().size();
        Answer(c.finished, CDbFact::AllStocks, 1, c.markets);
        int typeAfter = -1;
        bool open = false;
        std::vector<long> ticked;
        r.NextModal()
            .Do([&](TForm& f) {
                ASSERT_TRUE(WaitForRows(*dialog.Panel));
                dialog.WizardButtonClick(dialog.WizardButton);
                ui::testing::RunUntil([] { return false; }, 20);
                typeAfter = dialog.Panel->List.MarketType;
                ticked = TickedRows();
                open = f.Visible() && f.ModalResult() == mrNone;
            })
            .Press("CancelButton");
        EXPECT_EQ(dialog.ExecuteOneTime(c.selectMode, CDbFact::AllFutures, false, false, nullptr, false), 2);
        EXPECT_EQ(typeAfter, c.typeAfter);
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_TRUE(open);
        bool notice = false;
        for (size_t i = boxesBefore; i < r.Messages().size(); ++i)
            notice = notice || r.Messages()[i].text.find("No markets have been checked.") == 0;
        EXPECT_EQ(notice, c.notice);
        EXPECT_TRUE(r.Unexpected().empty());
    }
}

} // namespace

namespace {

std::vector<long> TickedNumbers(TFactsheetPanel& p) {
    std::vector<long> v;
    for (int i = 0; i < p.List.ShownCount(); ++i)
        if (p.List.Shown(i)->Checked) v.push_back(p.List.Shown(i)->Id.number);
    return v;
}

// Types a search into the box and presses Enter; waits for its rows.
bool SearchFor(TFactsheetPanel& p, const std::string& text) {
    TEdit& box = *SearchAreaControls(p.SearchArea).LocatorEdit;
    ui::testing::TypeText(box, text);
    ui::testing::PressKey(box, vk::Return, 0, 13);
    return RunUntil([&] { return !SearchAreaControls(p.SearchArea).LocatorTimer->Enabled(); });
}

// The user's five picks on the futures of Contract Size's Find: a tick by mouse (1), a Shift range
// ticked by the space bar (5 to 7) and a row ticked by the menu's "Check Selection" (9).
void TickFiveFutures(TFactsheetPanel& p, Responder& r) {
    ClickCell(p, 0, RowOf(p, 1));
    ClickCell(p, 3, RowOf(p, 5));
    p.DrawGrid->MakeRowVisible(RowOf(p, 7));
    const TPoint to = CellCentre(p, 3, RowOf(p, 7));
    ui::testing::MouseClick(*p.DrawGrid->PaintBox, to.X, to.Y, mbLeft, ssShift);
    ui::testing::PressKey(*p.DrawGrid, vk::Space, 0, ' ');
    ClickCell(p, 3, RowOf(p, 9));
    r.PickMenu("Check Selection");
    ClickCell(p, 3, RowOf(p, 9), mbRight);
}

// Ticks survive a search and its clearing: after "gold" and Clear the five picks show on the whole
// list again, the count says so, and OK returns them (it said no market was checked before).
TEST(FactsheetDialog, TicksMadeBeforeASearchShowAgainWhenItIsCleared) {
    DemoFacts demo;
    Responder r;
    TFactsheet2Form dialog(nullptr);
    std::vector<long> picked, duringSearch, afterClear;
    int goldRows = 0, rowsAfterClear = 0;
    std::string goldCount, clearedCount;
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            TickFiveFutures(p, r);
            picked = TickedNumbers(p);
            ASSERT_TRUE(SearchFor(p, "gold"));
            goldRows = p.List.ShownCount();
            duringSearch = TickedNumbers(p);
            goldCount = dialog.ResultsPanel->Caption();
            ui::testing::MouseClick(*dialog.LocatorClearButton, 3, 3);
            ASSERT_TRUE(RunUntil([&] {
                return !SearchAreaControls(p.SearchArea).LocatorTimer->Enabled() && p.List.ShownCount() == 49;
            }));
            rowsAfterClear = p.List.ShownCount();
            afterClear = TickedNumbers(p);
            clearedCount = dialog.ResultsPanel->Caption();
            ui::testing::RenderToPng(dialog,
                                     ui::testing::PngPath(KOVA_BINARY_DIR, "factsheet-ticks-after-clear"));
        })
        .Press("OKButton");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 1);
    const std::vector<long> five{1, 5, 6, 7, 9};
    EXPECT_EQ(picked, five);
    EXPECT_GT(goldRows, 0);
    EXPECT_LT(goldRows, 49);
    EXPECT_EQ(duringSearch, std::vector<long>{});
    EXPECT_EQ(goldCount, std::to_string(goldRows) + " Symbols ( w/ 5 Prior Selections )");
    EXPECT_EQ(rowsAfterClear, 49);
    EXPECT_EQ(afterClear, five);
    EXPECT_EQ(clearedCount, "49 Symbols ( w/ 5 Prior Selections )");
    EXPECT_TRUE(r.Messages().empty()) << r.Messages()[0].text;
    EXPECT_EQ(Numbers(dialog.ChosenMarkets), five);
    EXPECT_TRUE(r.Unexpected().empty());
}

// While a keyword's rows leave a kept pick out, the count counts it and OK returns it before the
// ticked rows, so the last market returned is one the rows show ticked; OK with only the kept pick
// is no "nothing checked". A pick of the other side is neither counted nor returned.
TEST(FactsheetDialog, OkReturnsTheKeptPicksTheCountCounts) {
    DemoFacts demo;
    struct Case {
        const char* name;
        bool tickGold, toStocks;
        const char* countEnd;
        std::vector<long> chosen;
    } cases[] = {
        {"a gold row ticked too", true, false, " Symbols ( 2 Selected )", {17, 13}},
        {"only the kept pick", false, false, " Symbols ( 1 Selected )", {17}},
        {"the stock side", false, true, " Symbols", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Responder r;
        TFactsheet2Form dialog(nullptr);
        std::string count;
        auto& script = r.NextModal().Expect("Factsheet2Form").Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            ClickCell(p, 0, RowOf(p, 17)); // ES
            if (c.toStocks) {
                SearchAreaControls(p.SearchArea).StocksButton->Click();
                ASSERT_TRUE(RunUntil([&] { return !p.TabTimer->Enabled(); }));
            } else {
                ASSERT_TRUE(SearchFor(p, "gold"));
                if (c.tickGold) ClickCell(p, 0, RowOf(p, 13));
            }
            // Nothing is selected: the item ticks nothing and writes the count.
            p.SelectAll1Click(p.CheckSelectionItem);
            count = dialog.ResultsPanel->Caption();
        });
        script.Press("OKButton");
        if (c.chosen.empty()) script.Press("CancelButton");
        EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false),
                  c.chosen.empty() ? 2 : 1);
        EXPECT_EQ(Numbers(dialog.ChosenMarkets), c.chosen);
        EXPECT_TRUE(count.ends_with(c.countEnd)) << count;
        if (c.chosen.empty()) {
            EXPECT_EQ(count.find('('), std::string::npos) << count;
            ASSERT_EQ(r.Messages().size(), 1u);
            EXPECT_EQ(r.Messages()[0].text,
                      "No markets have been checked.\nPlease check the markets you wish to include.");
        } else {
            EXPECT_TRUE(r.Messages().empty());
        }
        EXPECT_TRUE(r.Unexpected().empty());
    }
}

} // namespace

namespace {

// A point value edited in the dialog is the one the whole point value uses at once and after OK
// (Contract Size asked for it before the edit); one that holds no number is refused. The question
// about a stock's currency names the 3 characters the factsheet keeps.
TEST(FactsheetDialog, APointValueEditIsUsedAndOneWithoutANumberRefused) {
    DemoFacts demo;
    const MarketIdType es(17, 0, 0);
    ASSERT_DOUBLE_EQ(demo.db.GetWholePointValue(es), 50.0); // $0.50, cvf 2
    Responder r;
    TFactsheet2Form dialog(nullptr);
    std::string refusal, question;
    double duringShowing = 0;
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            const int row = RowOf(p, 17), pointValue = ColumnOfField(p, fact::PointValue);
            ASSERT_GT(pointValue, 0);
            refusal = RaisedText([&] { p.DrawGridTestEditText(p.DrawGrid, pointValue, row, "ten"); });
            r.Answer(MsgResult::Yes);
            ASSERT_TRUE(p.DrawGridTestEditText(p.DrawGrid, pointValue, row, "$1.00"));
            question = r.Messages().back().text;
            p.DrawGridSetEditText(p.DrawGrid, pointValue, row, "$1.00");
            duringShowing = DbFact->GetWholePointValue(es);
            ClickCell(p, 0, row);
        })
        .Press("OKButton");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 1);
    EXPECT_EQ(refusal,
              "A point value must be a number above 0: digits with at most one decimal point and an optional "
              "$ in front, without a sign, commas or blanks (as $1000.00).");
    EXPECT_EQ(question, "Do you wish to change this setting to $1.00?");
    EXPECT_DOUBLE_EQ(duringShowing, 100.0);
    EXPECT_EQ(Numbers(dialog.ChosenMarkets), std::vector<long>{17});
    EXPECT_DOUBLE_EQ(DbFact->GetWholePointValue(es), 100.0);
    EXPECT_NE(demo.suite.ReadFile("archives/cdbfacts.adm").find(",$1.00,"), std::string::npos);

    // A stock's currency typed as 60 letters: asked and stored as its first 3.
    TFactsheet2Form stocks(nullptr);
    std::string stockQuestion, shown;
    r.NextModal()
        .Do([&](TForm&) {
            TFactsheetPanel& p = *stocks.Panel;
            ASSERT_TRUE(WaitForRows(p));
            const int currency = ColumnOfField(p, fact::Currency);
            ASSERT_GT(currency, 0);
            const std::string typed = "EUR" + std::string(57, 'O');
            r.Answer(MsgResult::Yes);
            ASSERT_TRUE(p.DrawGridTestEditText(p.DrawGrid, currency, 1, typed));
            stockQuestion = r.Messages().back().text;
            p.DrawGridSetEditText(p.DrawGrid, currency, 1, typed);
            shown = p.GetText(currency, 1);
        })
        .Press("CancelButton");
    stocks.ExecuteOneTime(false, CDbFact::AllStocks, false, false, nullptr, false);
    EXPECT_EQ(stockQuestion, "Do you wish to change this setting to EUR?");
    EXPECT_EQ(shown, "EUR");
}

// A point value and a conversion factor typed into the browser's cells, key by key: a text in the
// factsheet's form is asked, stored as typed and read back as the number typed, also after the
// file is loaded again; any other text is refused with the form it must take, and the market keeps
// its value. YM starts with "$5.00" and conversion factor 0: a whole point value of 5.
TEST(FactsheetDialog, TypedPointValuesAndConversionFactorsAreReadAsTypedOrRefused) {
    DemoFacts demo;
    const MarketIdType ym(19, 0, 0);
    ASSERT_EQ(demo.db.GetFact(ym, fact::PointValue), "$5.00");
    ASSERT_EQ(demo.db.GetConversionFactor(ym), 0);
    const std::string pointValueForm =
        "A point value must be a number above 0: digits with at most one decimal point and an optional $ "
        "in front, without a sign, commas or blanks (as $1000.00).";
    const std::string factorForm = "A conversion factor must be a whole number from -9 to 8: one digit, "
                                   "with a minus sign in front of a negative one.";
    struct Case {
        int field;
        const char* typed;
        std::string refusal; // "" asked and stored
        const char* point;   // the texts the market holds afterwards
        const char* factor;
        double whole; // and its whole point value
    } cases[] = {
        {fact::PointValue, "$1000.00", "", "$1000.00", "0", 1000},
        {fact::PointValue, "$1,000.00", pointValueForm, "$1000.00", "0", 1000},
        {fact::PointValue, "$1 000.00", pointValueForm, "$1000.00", "0", 1000},
        {fact::PointValue, "-50", pointValueForm, "$1000.00", "0", 1000},
        {fact::PointValue, "-5", pointValueForm, "$1000.00", "0", 1000},
        {fact::PointValue, "x1.25abc", pointValueForm, "$1000.00", "0", 1000},
        {fact::PointValue, "0", pointValueForm, "$1000.00", "0", 1000},
        {fact::PointValue, "12.5", "", "12.5", "0", 12.5},
        {fact::Cvf, "9", factorForm, "12.5", "0", 12.5},
        {fact::Cvf, "-10", factorForm, "12.5", "0", 12.5},
        {fact::Cvf, "2", "", "12.5", "2", 1250},
        {fact::Cvf, "-3", "", "12.5", "-3", 400}, // 32nds: 32 steps a point
    };
    Responder r;
    TFactsheet2Form dialog(nullptr);
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(WaitForRows(p));
            const int row = RowOf(p, 19);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.typed);
                const int col = ColumnOfField(p, c.field);
                ASSERT_GT(col, 0);
                p.DrawGrid->MakeColumnVisible(col);
                ClickCell(p, col, row);
                const size_t before = r.Messages().size();
                if (c.refusal.empty()) r.Answer(MsgResult::Yes);
                // The first character opens the cell's box, the rest go to the box, Enter commits.
                ui::testing::TypeText(*p.DrawGrid, c.typed);
                ui::testing::PressKey(*p.DrawGrid, vk::Return);
                ASSERT_EQ(r.Messages().size(), before + 1);
                if (c.refusal.empty()) {
                    EXPECT_EQ(r.Messages().back().text,
                              std::string("Do you wish to change this setting to ") + c.typed + "?");
                } else {
                    EXPECT_EQ(r.Messages().back().text, c.refusal + "\n "); // the assertion box's form
                    EXPECT_TRUE(p.DrawGrid->EditEdit->Visible()) << "the refused text stays in its box";
                    ui::testing::PressKey(*p.DrawGrid, vk::Escape);
                }
                EXPECT_FALSE(p.DrawGrid->EditEdit->Visible());
                EXPECT_EQ(demo.db.GetFact(ym, fact::PointValue), c.point);
                EXPECT_EQ(demo.db.GetFact(ym, fact::Cvf), c.factor);
                EXPECT_EQ(p.GetText(col, row), c.field == fact::PointValue ? c.point : c.factor);
                EXPECT_DOUBLE_EQ(demo.db.GetWholePointValue(ym), c.whole);
            }
        })
        .Press("CancelButton");
    dialog.ExecuteOneTime(false, CDbFact::AllFutures, false, false, nullptr, false);
    EXPECT_TRUE(r.Unexpected().empty());
    const std::string facts = demo.suite.ReadFile("archives/cdbfacts.adm");
    const size_t line = facts.find("\n19,YM,");
    ASSERT_NE(line, std::string::npos);
    const std::string ymLine = facts.substr(line + 1, facts.find('\n', line + 1) - line - 1);
    EXPECT_EQ(ymLine.rfind("19,YM,CBOT,E-mini Dow ($5),-3,Index Points,$5 x Index,12.5,", 0), 0u) << ymLine;
    CDbFact reloaded;
    reloaded.Load();
    EXPECT_DOUBLE_EQ(reloaded.GetWholePointValue(ym), 400.0);
}

} // namespace
