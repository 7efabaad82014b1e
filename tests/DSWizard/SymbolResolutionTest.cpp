// Typed symbols resolved against a small factsheet: the list's normal form, the variants tried on
// each side, the notice naming the first symbol that cannot be found, and the list mode's dialog.
#include <gtest/gtest.h>

#include "DSWizard/NonMatchingSymbolsF.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "SearchAreaControls.h"
#include "SymbolMarkets.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

ScalingList<CString> ListOfTexts(const std::vector<std::string>& texts) {
    ScalingList<CString> list;
    for (const std::string& t : texts)
        list.Add(CString(t));
    return list;
}

// What a typed list resolves to: the list afterwards and the markets found, or (when notice is
// set) the one symbol the notice names.
struct ResolveCase {
    const char* name;
    int isStock;
    std::vector<std::string> typed;
    std::vector<std::string> symbols;
    std::vector<long> numbers;
    const char* notice = "";
};
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.name;
}

class Resolve : public testing::TestWithParam<ResolveCase> {
protected:
    SymbolMarkets markets;
    ui::testing::Responder r;
};

TEST_P(Resolve, FindsEveryEntryOrNamesTheFirstThatCannotBeFound) {
    const ResolveCase& c = GetParam();
    TNonMatchingSymbolsForm form(nullptr);
    ScalingList<CString> list = ListOfTexts(c.typed);
    ScalingList<long> found;
    const bool resolved = form.ResolveSymbols(c.isStock, list, false, &found);
    EXPECT_TRUE(r.ModalForms().empty()) << "the dialog is not shown in notice mode";
    if (*c.notice) {
        EXPECT_FALSE(resolved);
        ASSERT_EQ(r.Messages().size(), 1u);
        EXPECT_EQ(r.Messages()[0].caption, "Notice");
        EXPECT_EQ(r.Messages()[0].text,
                  std::string(c.notice) + " - Unable to locate this symbol in this context, try again.");
        return;
    }
    EXPECT_TRUE(resolved);
    EXPECT_EQ(Texts(list), c.symbols);
    EXPECT_EQ(Items(found), c.numbers);
    EXPECT_TRUE(r.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resolve,
    testing::Values(ResolveCase{"UpperCasedSortedOnceEmptiesDropped",
                                1,
                                {"xom", "ibm", "", "IBM", "aapl"},
                                {"AAPL", "IBM", "XOM"},
                                {1001, 1000, 1002}},
                    // The text before "(" is looked up; the entry keeps what was typed.
                    ResolveCase{"TheParenthesisIsCutOff", 1, {"ibm(nyse)"}, {"IBM(NYSE)"}, {1000}},
                    ResolveCase{"ADelistedStockGetsItsApostrophe", 1, {"old"}, {"OLD'"}, {1003}},
                    ResolveCase{"ATrailingApostropheIsDropped", 0, {"es'"}, {"ES'"}, {1}},
                    ResolveCase{"AnInactiveFutureIsFoundWithItsApostrophe", 0, {"oa"}, {"OA'"}, {5}},
                    ResolveCase{"AnIndexQualifierIsAdded", 1, {"spx"}, {"SPX-I"}, {1004}},
                    ResolveCase{"QualifiersAreTriedInTheirOrder", 1, {"ndx"}, {"NDX-L"}, {1005}},
                    ResolveCase{"ASymbolStartingWithDigitsIsLookedUp", 1, {"3m"}, {"3M"}, {1008}},
                    // Four digits are a stock's market number.
                    ResolveCase{"ALargerNumberIsAMarketNumber", 1, {"1002"}, {"1002"}, {1002}},
                    // The digits rule holds on the stock side only.
                    ResolveCase{"DigitsOnTheFuturesSideAreAMarketNumber", 0, {"3"}, {"3"}, {3}},
                    ResolveCase{"AFuturesSymbolWithItsOwnQualifier", 0, {"gc-i"}, {"GC-I"}, {4}},
                    ResolveCase{"OnlyTheFirstInSortedOrderIsNamed", 1, {"zzz", "ibm", "bbb"}, {}, {}, "BBB"},
                    // "123" is a stock's symbol, but a small number is never looked up as typed.
                    ResolveCase{"ASmallNumberOnTheStockSide", 1, {"123"}, {}, {}, "123"},
                    ResolveCase{"NoQualifiersOnTheFuturesSide", 0, {"es", "gc"}, {}, {}, "GC"},
                    // A "(" at the start is not cut off.
                    ResolveCase{"AParenthesisAtTheStart", 1, {"(IBM)"}, {}, {}, "(IBM)"}),
    [](const testing::TestParamInfo<ResolveCase>& i) { return std::string(i.param.name); });

TEST(ResolveDropping, RemovesWhatCannotBeFound) {
    SymbolMarkets markets;
    ui::testing::Responder r;
    TNonMatchingSymbolsForm form(nullptr);
    ScalingList<CString> list = ListOfTexts({"nope", "xom", "zzz"});
    ScalingList<long> found;
    EXPECT_TRUE(form.ResolveSymbols(1, list, true, &found));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"XOM"}));
    EXPECT_EQ(Items(found), (std::vector<long>{1002}));
    EXPECT_TRUE(r.Messages().empty());
}

// --- list mode ---------------------------------------------------------------------------------

class ListMode : public testing::Test {
protected:
    SymbolMarkets markets;
    ui::testing::Responder r;
    TNonMatchingSymbolsForm form{nullptr};
    ScalingList<CString> list = ListOfTexts({"bbb", "ibm", "aaa"});
    ScalingList<long> found;
    void SetUp() override { form.ListUnresolved = true; }
};

TEST_F(ListMode, ListsTheUnresolvedCopiesThemAndTakesTheReplacements) {
    r.NextModal()
        .Expect("NonMatchingSymbolsForm")
        .Do([&](TForm&) {
            EXPECT_EQ(form.SymbolCountLabel->Caption(), "2 symbols could not be found");
            EXPECT_EQ(form.Grid->RowCount(), 3);
            EXPECT_EQ(form.Grid->RowTexts(0), (std::vector<std::string>{"Import", "Use", "Type"}));
            EXPECT_EQ(form.Grid->RowTexts(1), (std::vector<std::string>{"AAA", "", "S"}));
            EXPECT_EQ(form.Grid->RowTexts(2), (std::vector<std::string>{"BBB", "", "S"}));
            EXPECT_EQ(form.Grid->Col(), 1);
            EXPECT_EQ(form.Grid->Row(), 1);
            form.Copy1Click(form.Copy1);
            EXPECT_EQ(Clipboard::GetText(), "Unresolved Symbols\r\nAAA\r\nBBB\r\n");
            form.Grid->SetCell(1, 1, " xom ");
            ui::testing::RenderToPng(form, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-unresolved-symbols"));
        })
        .Press("OKButton");
    EXPECT_TRUE(form.ResolveSymbols(1, list, false, &found));
    // The blank row is dropped; the replacement takes its entry's place.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"XOM", "IBM"}));
    EXPECT_EQ(Items(found), (std::vector<long>{1002, 1000}));
}

TEST_F(ListMode, AnInvalidReplacementKeepsTheDialogOpenOnItsRow) {
    r.NextModal()
        .Expect("NonMatchingSymbolsForm")
        .Do([&](TForm&) {
            form.Grid->SetCell(1, 1, "IBM");
            form.Grid->SetCell(1, 2, "NOPE");
            form.Grid->MoveTo(1, 1);
        })
        .Press("OKButton")
        .Do([&](TForm& f) {
            EXPECT_TRUE(f.Visible()) << "the dialog stays open";
            EXPECT_EQ(form.Grid->Row(), 2);
            EXPECT_EQ(form.Grid->Col(), 1);
        })
        .Press("CancelButton");
    EXPECT_FALSE(form.ResolveSymbols(1, list, false, &found));
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text, "Invalid symbol.");
}

// A replacement of the other side cannot stand in a list of this side: "Unknown Symbol", and the
// dialog comes again with what is still unresolved.
TEST_F(ListMode, AReplacementOfTheOtherSideIsAskedForAgain) {
    r.NextModal()
        .Expect("NonMatchingSymbolsForm")
        .Do([&](TForm&) {
            form.Grid->SetCell(1, 1, "ES");
            form.Grid->SetCell(2, 1, "C");
        })
        .Press("OKButton");
    r.NextModal()
        .Expect("NonMatchingSymbolsForm")
        .Do([&](TForm&) {
            EXPECT_EQ(form.Grid->RowCount(), 2);
            EXPECT_EQ(form.Grid->Cell(0, 1), "ES");
            form.Grid->SetCell(1, 1, "AAPL");
        })
        .Press("OKButton");
    EXPECT_TRUE(form.ResolveSymbols(1, list, false, &found));
    // (the factsheet fixture's recorder takes the library's error boxes)
    ASSERT_EQ(markets.fs.ui.boxes.size(), 1u);
    EXPECT_EQ(markets.fs.ui.boxes[0].caption, "Error");
    EXPECT_EQ(markets.fs.ui.boxes[0].text, "Unknown Symbol");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"AAPL", "IBM"}));
    EXPECT_EQ(Items(found), (std::vector<long>{1001, 1000}));
}

// Pick browses the side of the row's Type cell and fills its "Use" and "Type" cells with the
// market chosen, then moves down a row.
TEST_F(ListMode, PickBrowsesTheSideOfTheTypeCell) {
    struct Pick {
        const char* type;
        int marketType;
        long market;
        std::vector<std::string> row;
    };
    for (const Pick& p : {Pick{"S", 0, 1002, {"AAA", "XOM", "S"}}, Pick{"C", 1, 1, {"AAA", "ES", "C"}}}) {
        SCOPED_TRACE(p.type);
        form.Grid->SetRowCount(3);
        form.Grid->SetCell(0, 1, "AAA");
        form.Grid->SetCell(1, 1, "");
        form.Grid->SetCell(2, 1, p.type);
        form.Grid->MoveTo(2, 1);
        r.NextModal()
            .Expect("Factsheet2Form")
            .Do([&](TForm& f) {
                TFactsheetPanel& panel = *static_cast<TFactsheet2Form&>(f).Panel;
                // The dialog's panel builds its rows on its tab timer.
                ui::testing::RunUntil([&] {
                    for (int i = 0; i < panel.List.ShownCount(); ++i)
                        if (panel.List.Shown(i)->Id.number == p.market) return true;
                    return false;
                });
                EXPECT_EQ(int(panel.List.MarketType), p.marketType);
                for (int i = 0; i < panel.List.ShownCount(); ++i)
                    panel.List.Shown(i)->Checked = panel.List.Shown(i)->Id.number == p.market;
            })
            .Press("OKButton");
        form.PickReplacementFromFactsheet();
        EXPECT_EQ(form.Grid->RowTexts(1), p.row);
        EXPECT_EQ(form.Grid->Row(), 2);
    }
}

// Two markets picked where one is wanted: Gold ticked, "E-mini" searched, ES ticked among the rows
// found. The notice asks for one; Cancel takes the one ticked on the rows shown, not the pick the
// search hid.
TEST_F(ListMode, TwoPicksAndCancelTakeTheMarketTickedOnTheRowsShown) {
    form.Grid->SetRowCount(2);
    form.Grid->SetCell(0, 1, "AAA");
    form.Grid->SetCell(2, 1, "C");
    form.Grid->MoveTo(2, 1);
    std::string count;
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm& f) {
            TFactsheetPanel& panel = *static_cast<TFactsheet2Form&>(f).Panel;
            const auto tick = [&](long market) {
                for (int i = 0; i < panel.List.ShownCount(); ++i)
                    if (panel.List.Shown(i)->Id.number == market) {
                        TRect cell;
                        panel.DrawGrid->MakeRowVisible(i + 1);
                        panel.DrawGrid->GridtoXY(i + 1, 0, cell);
                        ui::testing::MouseClick(*panel.DrawGrid->PaintBox, (cell.Left + cell.Right) / 2,
                                                (cell.Top + cell.Bottom) / 2);
                        return true;
                    }
                return false;
            };
            ASSERT_TRUE(ui::testing::RunUntil(
                [&] { return !panel.TabTimer->Enabled() && panel.List.ShownCount() > 0; }));
            ASSERT_TRUE(tick(4)); // GC-I
            TEdit& box = *SearchAreaControls(panel.SearchArea).LocatorEdit;
            ui::testing::TypeText(box, "E-mini");
            ui::testing::PressKey(box, vk::Return, 0, 13);
            ASSERT_TRUE(ui::testing::RunUntil(
                [&] { return !SearchAreaControls(panel.SearchArea).LocatorTimer->Enabled(); }));
            EXPECT_FALSE(tick(4)) << "the search shows no row of Gold";
            ASSERT_TRUE(tick(1)); // ES
            count = static_cast<TFactsheet2Form&>(f).ResultsPanel->Caption();
        })
        .Press("OKButton");
    r.Answer(MsgResult::Cancel);
    form.PickReplacementFromFactsheet();
    EXPECT_EQ(count, "3 Symbols ( 2 Selected )");
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text,
              "A single symbol can match to only one symbol.\nPlease select only one symbol.");
    EXPECT_EQ(form.Grid->RowTexts(1), (std::vector<std::string>{"AAA", "ES", "C"}));
    EXPECT_TRUE(r.Unexpected().empty());
}

TEST_F(ListMode, EscapeCancels) {
    r.NextModal().Expect("NonMatchingSymbolsForm").Do([&](TForm&) {
        ui::testing::PressKey(*form.Grid, vk::Escape);
    });
    EXPECT_FALSE(form.ResolveSymbols(1, list, false, &found));
    EXPECT_TRUE(found.GetCount() == 0);
}

TEST_F(ListMode, OneSymbolHasItsOwnCaption) {
    list = ListOfTexts({"ibm", "aaa"});
    r.NextModal()
        .Expect("NonMatchingSymbolsForm")
        .Do([&](TForm&) { EXPECT_EQ(form.SymbolCountLabel->Caption(), "This symbol could not be found"); })
        .Press("CancelButton");
    EXPECT_FALSE(form.ResolveSymbols(1, list, false, &found));
}

} // namespace
