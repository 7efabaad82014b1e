// The keyword search: its keywords and ranking as a model, and both dialogs driven on a panel of
// the browser's small factsheet and of the demo suite, with the scripted responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BrowserFixture.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "Factsheet/KeywordRanking.h"
#include "Factsheet/LookingForSymbolF.h"
#include "KeywordRankReference.h"
#include "SearchAreaControls.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/ExchangeList.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

using ui::testing::Responder;

// --- the model ---------------------------------------------------------------------------------

std::vector<std::string> Texts(const ScalingList<CString>& list) {
    // Plain std::string copies let EXPECT_EQ compare the whole list with a braced one and print
    // both when they differ.
    std::vector<std::string> v;
    for (const CString& s : list)
        v.push_back(s.str());
    return v;
}

// A run of separators counts as one cut, and separators at either end give no empty keyword:
// "-e-mini-" yields "e" and "mini". The ampersand is no separator, so "S&P" stays whole. Text made
// of separators alone, like the empty text, yields an empty list.
TEST(KeywordModel, KeywordsAreThePiecesBetweenSeparatorRuns) {
    struct Case {
        const char* text;
        std::vector<std::string> keywords;
    };
    const Case cases[] = {
        {"gold, silver", {"gold", "silver"}},
        {"(gold)[silver]\tcorn\r\nwheat:oats;rice", {"gold", "silver", "corn", "wheat", "oats", "rice"}},
        {"-e-mini-", {"e", "mini"}},
        {"S&P 500", {"S&P", "500"}},
        {" , ;-()[]\t\r\n:", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(SplitKeywords(c.text)), c.keywords) << c.text;
}

// Each entry of the keyword list is looked for on its own, without regard to case, and adds one
// when the name holds it. "gold" and "GOLD" are two entries, so "Gold Silver Ratio" reaches 4:
// gold, silver, GOLD, ratio.
TEST(KeywordModel, EveryKeywordFoundCountsAlsoWhenGivenTwice) {
    const ScalingList<CString> keywords = SplitKeywords("gold silver GOLD ratio");
    EXPECT_EQ(CountKeywords("Gold Silver Ratio", keywords), 4);
    // A keyword may be part of a longer word: GOLDEN holds "gold" and "GOLD", which makes 2, while
    // silver and ratio are not found.
    EXPECT_EQ(CountKeywords("GOLDEN STATE", keywords), 2);
    EXPECT_EQ(CountKeywords("Copper", keywords), 0);
}

// The result lists positions in the hit list, highest count first. A stable sort of {1, 2, 1, 2}
// would give 1, 3, 0, 2; the ranking must keep the order its swaps leave among equal counts, since
// that order is what the user sees in the choice dialog.
TEST(KeywordModel, RankingIsTheSelectionSortsOrderNotAStableSort) {
    // The swap that brings the first 2 forward sends the first 1 behind the second: 1, 3, 2, 0.
    EXPECT_EQ(KeywordRankOrder({1, 2, 1, 2}), (std::vector<int32_t>{1, 3, 2, 0}));
    // The fixed seed makes each run draw the same counts with a given standard library, so a
    // failing round can be repeated.
    std::mt19937 random(20261216);
    struct Shape {
        int hits, highestCount;
    };
    // The shapes run from no hits to 3000. A low highest count forces many ties, where the order
    // of equal counts can go wrong; Shape{300, 1} is nothing but ties, and Shape{3000, 1000} has
    // many different counts.
    for (const Shape shape : {Shape{0, 1}, Shape{1, 1}, Shape{2, 2}, Shape{7, 2}, Shape{50, 3}, Shape{300, 1},
                              Shape{1000, 4}, Shape{2000, 12}, Shape{3000, 1000}})
        for (int round = 0; round < 20; ++round) {
            std::uniform_int_distribution<int32_t> count(1, shape.highestCount);
            std::vector<int32_t> counts(static_cast<size_t>(shape.hits));
            for (int32_t& c : counts)
                c = count(random);
            // ASSERT stops at the first difference, so one wrong order is not reported again for
            // the remaining rounds.
            ASSERT_EQ(KeywordRankOrder(counts), PlainKeywordSelectionSort(counts))
                << shape.hits << " hits, counts to " << shape.highestCount << ", round " << round;
        }
}

// The two lists are parallel: entry i of one belongs to entry i of the other. Counts 1, 2, 1, 3, 2
// first swap places 0 and 3, then places 2 and 4, giving 3, 2, 2, 1, 1. The numbers 9, 8, 3, 2, 1
// must make the same swaps and end as 2, 8, 1, 9, 3.
TEST(KeywordModel, NumbersAndCountsMoveTogether) {
    ScalingList<long> numbers;
    ScalingList<int32_t> counts;
    const long n[] = {9, 8, 3, 2, 1};
    const int32_t k[] = {1, 2, 1, 3, 2};
    for (int i = 0; i < 5; ++i) {
        numbers.Add(n[i]);
        counts.Add(k[i]);
    }
    RankKeywordHits(numbers, counts);
    EXPECT_EQ(std::vector<long>(numbers.begin(), numbers.end()), (std::vector<long>{2, 8, 1, 9, 3}));
    EXPECT_EQ(std::vector<int32_t>(counts.begin(), counts.end()), (std::vector<int32_t>{3, 2, 2, 1, 1}));
}

// --- the dialogs -------------------------------------------------------------------------------

TLookingForSymbolForm& KeywordForm(TForm& f) {
    // The cast is unchecked, so a script step may use this just where the dialog on top is the
    // keyword dialog; the Expect calls and the order of the scripts have to ensure that.
    return static_cast<TLookingForSymbolForm&>(f);
}
TLookingForSymbol2Form& ChoiceForm(TForm& f) {
    return static_cast<TLookingForSymbol2Form&>(f);
}

// Copies the lines out, because the list box is gone once its dialog has closed and the tests
// compare afterwards.
std::vector<std::string> Items(TListBox& list) {
    std::vector<std::string> v;
    for (int i = 0; i < list.Items().Count(); ++i)
        v.push_back(list.Items()[i]);
    return v;
}

// Selects the exchange lines of these long names, as a user would by clicking with Ctrl held.
void SelectExchanges(TLookingForSymbolForm& f, const std::vector<std::string>& longNames) {
    // A name that is not in the list is passed over without a sign. A misspelt name would
    // therefore leave nothing selected, and the search would run as if no exchange had been
    // chosen.
    for (int i = 0; i < f.ExchangeList->Items().Count(); ++i)
        if (std::find(longNames.begin(), longNames.end(), f.ExchangeList->Items()[i]) != longNames.end())
            f.ExchangeList->SetSelected(i, true);
}

// A user's click on a line of a list box.
void ClickLine(TListBox& list, int line, TShiftState shift = 0) {
    const int h = list.ItemHeight();
    ui::testing::MouseClick(list, 10, (line - list.TopIndex()) * h + h / 2, mbLeft, shift);
}

// The factsheet dialog shown (not modally) with its panel set up in selection mode for a market
// type, its rows built.
class ShownDialog {
public:
    // The panel must be created before panel() is used, as that dereferences dialog.Panel, and it
    // is set up before the dialog is shown.
    explicit ShownDialog(CDbFact::TMarketType type) : dialog(nullptr) {
        dialog.CreatePanel();
        panel().tSetup_OneTime(true, false, type, false, false, nullptr, false, dialog.tCheckedUnCheckedIL,
                               dialog.FootnoteMemo, dialog.OpenDialog1, false, false);
        dialog.Show();
        // The rows come from work the panel does behind TabTimer, so the wait needs both the timer
        // at rest and rows present. ASSERT cannot be used in a constructor; the outcome is kept in
        // ready, which each test asserts before it touches the rows.
        ready = ui::testing::RunUntil(
            [&] { return !panel().TabTimer->Enabled() && panel().List.ShownCount() > 0; });
    }
    TFactsheetPanel& panel() { return *dialog.Panel; }
    // Grid rows count from 1 while the list counts from 0, hence i + 1. A market that is not among
    // the shown rows gives -1, which the tests use to prove that a filter hides it.
    int RowOf(long number) {
        for (int i = 0; i < panel().List.ShownCount(); ++i)
            if (panel().List.Shown(i)->Id.number == number) return i + 1;
        return -1;
    }
    // Reads the tick held by the list entries, in row order, and sees shown rows alone: a ticked
    // market hidden by a filter would be missing here.
    std::vector<long> Checked() {
        std::vector<long> v;
        for (int i = 0; i < panel().List.ShownCount(); ++i)
            if (panel().List.Shown(i)->Checked) v.push_back(panel().List.Shown(i)->Id.number);
        return v;
    }
    // Reads the selection held by the grid, which is separate from the tick. Row order again, so
    // the result can be compared directly with Checked().
    std::vector<long> SelectedRows() {
        std::vector<long> v;
        for (int i = 0; i < panel().List.ShownCount(); ++i)
            if (panel().DrawGrid->GetRowSelected(i + 1)) v.push_back(panel().List.Shown(i)->Id.number);
        return v;
    }
    TFactsheet2Form dialog;
    bool ready = false;
};

// The rows sorted by name, where a name filter can hide rows.
void SortByName(TFactsheetPanel& p) {
    // The column has to be set before the sort, which takes the direction as its own argument. The
    // count text is a required output that is dropped here.
    p.List.SortColumn = 4;
    CString countText;
    p.List.SortByColumn(true, p.CheckedMarkets, &countText);
}

class KeywordSearch : public testing::Test {
protected:
    void SetUp() override {
        // These two names share keywords with other metals, so a search for gold and silver gets
        // names with different counts as well as ties.
        facts.fs.commodityLines.push_back(Commodity(11, "GSR", "COMEX", "Gold Silver Ratio", "Metals"));
        facts.fs.commodityLines.push_back(Commodity(12, "SIL", "COMEX", "Silver Micro", "Metals"));
        // The order here is deliberately not alphabetical, so a sorted list in the dialog shows
        // that sorting took place. Index 4, used below to clear a long name, is the LME's place in
        // this list.
        facts.fs.exchanges = {MakeExchange("NYMEX", "USD", "New York Mercantile Exchange"),
                              MakeExchange("COMEX", "USD", "Commodity Exchange"),
                              MakeExchange("CBOT", "USD", "Chicago Board of Trade"),
                              MakeExchange("CME", "USD", "Chicago Mercantile Exchange"),
                              MakeExchange("LME", "GBP"),
                              MakeExchange("CASH", "USD", "Cash Markets"),
                              MakeExchange("NYSE", "USD", "New York Stock Exchange"),
                              MakeExchange("NASDAQ", "USD", "Nasdaq Stock Market")};
        facts.fs.exchanges[4].LongName[0] = '\0'; // the LME is listed but not offered
        // The exchanges must be on disk before they are read back, and the facts are reloaded last
        // so that the two added markets are in the database when a dialog is built.
        facts.fs.WriteExchanges();
        exchanges.ReadOrWrite(true);
        ASSERT_TRUE(exchanges.IsLoaded());
        facts.Reload();
    }
    BrowserFacts facts;
    ExchangeListType exchanges;
};

TEST_F(KeywordSearch, OffersTheNamedExchangesSortedAndShowsThemOnlyWhenAsked) {
    ShownDialog d(CDbFact::AllFutures);
    ASSERT_TRUE(d.ready);
    std::vector<std::string> offered;
    // The start values are the opposite of what is expected, so a script step that did not run
    // makes the test fail instead of passing by chance.
    bool listShown = false, hiddenListShown = true;
    int findTopWith = 0, findTopWithout = 0, heightWith = 0, heightWithout = 0;
    Responder r;
    // Setup runs its dialog modally and returns when that closes, so the answers are queued before
    // the call. What the step sees is copied into locals, to be checked after the return.
    r.NextModal()
        .Expect("Searching by Keyword")
        .Do([&](TForm& f) {
            offered = Items(*KeywordForm(f).ExchangeList);
            listShown = KeywordForm(f).ExchangeList->Visible();
            findTopWith = KeywordForm(f).OKButton->Top();
            heightWith = f.Height();
        })
        .Press("Cancel");
    TLookingForSymbolForm with(nullptr);
    // The last argument decides whether the exchange list is shown. Cancel makes Setup return
    // false.
    EXPECT_FALSE(with.Setup(&d.panel(), "gold", true));
    r.NextModal()
        .Do([&](TForm& f) {
            hiddenListShown =
                KeywordForm(f).ExchangeList->Visible() || KeywordForm(f).ExchangesLabel->Visible();
            findTopWithout = KeywordForm(f).OKButton->Top();
            heightWithout = f.Height();
        })
        .Press("Cancel");
    TLookingForSymbolForm without(nullptr);
    EXPECT_FALSE(without.Setup(&d.panel(), "gold", false));
    // Seven of the eight exchanges are offered: the LME has no long name to show.
    EXPECT_EQ(offered, (std::vector<std::string>{"Cash Markets", "Chicago Board of Trade",
                                                 "Chicago Mercantile Exchange", "Commodity Exchange",
                                                 "Nasdaq Stock Market", "New York Mercantile Exchange",
                                                 "New York Stock Exchange"}));
    EXPECT_TRUE(listShown);
    EXPECT_FALSE(hiddenListShown);
    // The button stands 20 below the lowest control in use: the exchange list when it is shown,
    // otherwise the keyword box. The form's height then follows the button, so hiding the list
    // also shrinks the dialog.
    EXPECT_EQ(findTopWith, with.ExchangeList->Top() + with.ExchangeList->Height() + 20);
    EXPECT_EQ(findTopWithout, without.KeywordEdit->Top() + without.KeywordEdit->Height() + 20);
    EXPECT_EQ(heightWith, findTopWith + 25 + 40);
    EXPECT_EQ(heightWithout, findTopWithout + 25 + 40);
    EXPECT_EQ(with.KeywordEdit->Text(), "gold");
    EXPECT_TRUE(r.Unexpected().empty());
}

// What the choice dialog lists for keywords and exchanges; "Warning!" when nothing is found.
TEST_F(KeywordSearch, FindsNamesHoldingAnyKeywordOnTheChosenExchanges) {
    struct Case {
        const char* name;
        CDbFact::TMarketType type;
        const char* keywords;
        std::vector<std::string> exchanges; // long names selected
        std::vector<std::string> listed;    // empty: the warning
    };
    // "Gold Silver Ratio" holds both of "gold, silver" and leads with 2; the other three hold one
    // keyword each and stand in the order the ranking leaves for ties. "inc" finds "Realty Income"
    // too, since a keyword may lie inside a word. Duplicates of a market do not occur, however
    // many keywords it holds.
    const Case cases[] = {
        {"ranked by count",
         CDbFact::AllFutures,
         "gold, silver",
         {},
         {"Gold Silver Ratio", "Silver Micro", "Silver", "Gold"}},
        {"any case", CDbFact::AllFutures, "GOLD", {}, {"Gold Silver Ratio", "Gold"}},
        {"chosen exchanges only",
         CDbFact::AllFutures,
         "oil gold corn",
         {"Commodity Exchange", "Chicago Board of Trade"},
         {"Gold Silver Ratio", "Corn", "Gold"}},
        {"a listed exchange not offered counts when none is chosen",
         CDbFact::AllFutures,
         "copper",
         {},
         {"Copper"}},
        {"... and not when some are", CDbFact::AllFutures, "copper", {"Commodity Exchange"}, {}},
        {"an exchange outside the list never", CDbFact::AllFutures, "traders", {}, {}},
        {"no name holds it", CDbFact::AllFutures, "platinum", {}, {}},
        {"stock side, from the stock records", CDbFact::AllStocks, "inc", {}, {"Realty Income", "Apple Inc"}},
        {"stock side, one exchange",
         CDbFact::AllStocks,
         "inc",
         {"New York Stock Exchange"},
         {"Realty Income"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownDialog d(c.type);
        ASSERT_TRUE(d.ready);
        Responder r;
        std::vector<std::string> listed;
        bool stillOpen = false;
        // The script of the keyword dialog is kept by reference because its end depends on the
        // case: after a find the choice dialog takes over, while after a warning the same dialog
        // needs further steps to be closed.
        auto& keywords =
            r.NextModal().Expect("LookingForSymbolForm").SetText("KeywordEdit", c.keywords).Do([&](TForm& f) {
                SelectExchanges(KeywordForm(f), c.exchanges);
            });
        keywords.Press("Find");
        // With hits expected, a second modal is scripted. Without hits, Find leaves the keyword
        // dialog open, so its own script records that and presses Cancel.
        if (!c.listed.empty())
            r.NextModal()
                .Expect("Choose from Matching Markets")
                .Do([&](TForm& f) { listed = Items(*ChoiceForm(f).List); })
                .Press("Cancel");
        else
            keywords.Do([&](TForm& f) { stillOpen = f.Visible(); }).Press("Cancel");
        TLookingForSymbolForm form(nullptr);
        // Both endings go through Cancel, so Setup returns false whether or not something was
        // found.
        EXPECT_FALSE(form.Setup(&d.panel(), "", true));
        EXPECT_EQ(listed, c.listed);
        if (c.listed.empty()) {
            // The size is asserted first, since indexing an empty list of messages would be
            // undefined.
            ASSERT_EQ(r.Messages().size(), 1u);
            EXPECT_EQ(r.Messages()[0].caption, "Warning!");
            EXPECT_EQ(r.Messages()[0].text, "There are no markets containing your selection.");
            EXPECT_TRUE(stillOpen);
        } else {
            EXPECT_TRUE(r.Messages().empty());
        }
        EXPECT_TRUE(r.Unexpected().empty());
        // Nothing pending means that each scripted dialog really opened, so an empty listed cannot
        // come from a choice dialog that failed to appear.
        EXPECT_EQ(r.Pending(), 0u);
    }
}

// Text without a single keyword is told apart from keywords that match nothing: it has its own
// message. In both cases the user stays in the dialog and can type again.
TEST_F(KeywordSearch, OnlySeparatorsAskForKeywordsAndTheDialogStays) {
    ShownDialog d(CDbFact::AllFutures);
    ASSERT_TRUE(d.ready);
    Responder r;
    bool stillOpen = false;
    r.NextModal()
        .SetText("KeywordEdit", " ,;-( )")
        .Press("Find")
        .Do([&](TForm& f) { stillOpen = f.Visible(); })
        .Press("Cancel");
    TLookingForSymbolForm form(nullptr);
    EXPECT_FALSE(form.Setup(&d.panel(), "", true));
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text, "Please enter keywords.");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(r.Unexpected().empty());
}

// Restart Search goes back to the same keywords and exchanges; picking needs a selected line;
// the picks come back in rank order.
TEST_F(KeywordSearch, RestartKeepsTheKeywordsAndOkTakesTheSelectedLines) {
    ShownDialog d(CDbFact::AllFutures);
    ASSERT_TRUE(d.ready);
    Responder r;
    std::string keywordsAfterRestart;
    int selectedAfterRestart = -1;
    bool okAtFirst = true, okAfterClick = false, okAfterUnclick = true;
    // One script covers the keyword dialog before and after the restart. After the first Find the
    // choice dialog opens and sends the user back; the next Do then reads what the keyword dialog
    // still holds.
    r.NextModal()
        .SetText("KeywordEdit", "gold silver")
        .Do([&](TForm& f) { SelectExchanges(KeywordForm(f), {"Commodity Exchange"}); })
        .Press("Find")
        .Do([&](TForm& f) {
            keywordsAfterRestart = KeywordForm(f).KeywordEdit->Text();
            selectedAfterRestart = KeywordForm(f).ExchangeList->SelCount();
        })
        .Press("Find");
    // The first choice dialog restarts the search, the second one makes the picks.
    r.NextModal().Press("Restart Search");
    r.NextModal()
        .Do([&](TForm& f) {
            TListBox& list = *ChoiceForm(f).List;
            okAtFirst = ChoiceForm(f).OKButton->Enabled();
            ClickLine(list, 3);
            okAfterClick = ChoiceForm(f).OKButton->Enabled();
            ClickLine(list, 3, ssCtrl);
            okAfterUnclick = ChoiceForm(f).OKButton->Enabled();
            ClickLine(list, 3);
            ClickLine(list, 0, ssCtrl);
        })
        .Press("OK");
    TLookingForSymbolForm form(nullptr);
    EXPECT_TRUE(form.Setup(&d.panel(), "", true));
    EXPECT_EQ(keywordsAfterRestart, "gold silver");
    EXPECT_EQ(selectedAfterRestart, 1);
    EXPECT_FALSE(okAtFirst);
    EXPECT_TRUE(okAfterClick);
    EXPECT_FALSE(okAfterUnclick);
    // Rank order: Gold Silver Ratio (11) first, Gold (2) last.
    EXPECT_EQ(std::vector<long>(form.FoundMarkets.begin(), form.FoundMarkets.end()),
              (std::vector<long>{11, 2}));
    EXPECT_TRUE(r.Unexpected().empty());
}

TEST_F(KeywordSearch, CancelOrTheCloseBoxOfTheChoiceEndsTheSearch) {
    ShownDialog d(CDbFact::AllFutures);
    ASSERT_TRUE(d.ready);
    for (int way = 0; way < 2; ++way) {
        Responder r;
        r.NextModal().SetText("KeywordEdit", "gold").Press("Find");
        auto& choice = r.NextModal().Do([&](TForm& f) { ClickLine(*ChoiceForm(f).List, 0); });
        if (way == 0) choice.Press("Cancel");
        if (way == 1) choice.Close(mrCancel);
        TLookingForSymbolForm form(nullptr);
        EXPECT_FALSE(form.Setup(&d.panel(), "", true)) << way;
        // The keyword dialog itself ends with mrCancel: leaving the choice does not lead back to
        // it as Restart Search does.
        EXPECT_EQ(form.ModalResult(), mrCancel) << way;
        EXPECT_TRUE(r.Unexpected().empty()) << way;
    }
}

// The panel's operation: the search box's text comes in, one hit is preselected so Enter takes
// it, and the picked row is selected and ticked; rows hidden by a name filter are searched too.
TEST_F(KeywordSearch, PanelTakesTheSearchTextAndTicksTheOneHitEnterAccepts) {
    ShownDialog d(CDbFact::AllFutures);
    ASSERT_TRUE(d.ready);
    TFactsheetPanel& p = d.panel();
    // Sorted by name with a name filter that hides Corn.
    SortByName(p);
    // The filter leaves names with "GOLD", so market 8 has no row when the search starts; the
    // assertion makes sure of that before the result is judged.
    p.List.FindNameSubstring("GOLD");
    ASSERT_EQ(d.RowOf(8), -1);
    SearchAreaControls(p.SearchArea).LocatorEdit->SetText("corn");
    // The typed text's own search, 3250 ms later, is never due: however late the pause ends, the
    // rows stay as the name filter left them.
    SearchAreaControls(p.SearchArea).LocatorTimer->SetEnabled(false);
    // The condition is false throughout, so events are handled for the whole time given and a
    // search still due would have its chance to run.
    ui::testing::RunUntil([] { return false; }, 20);
    Responder r;
    std::string keywordText;
    bool preselected = false, okEnabled = false;
    r.NextModal().Do([&](TForm& f) { keywordText = KeywordForm(f).KeywordEdit->Text(); }).Press("Find");
    // No button is pressed in this script: the Return key on the list has to close the dialog with
    // OK by itself.
    r.NextModal().Do([&](TForm& f) {
        preselected = ChoiceForm(f).List->Selected(0);
        okEnabled = ChoiceForm(f).OKButton->Enabled();
        ui::testing::PressKey(*ChoiceForm(f).List, vk::Return);
    });
    // Runs both dialogs modally and returns after the picks have been applied to the panel, so the
    // checks can follow at once.
    d.dialog.AdvancedSearchButtonClick(nullptr);
    EXPECT_EQ(keywordText, "corn");
    EXPECT_TRUE(preselected);
    EXPECT_TRUE(okEnabled);
    // Both helpers look at shown rows alone, so finding 8 here also proves that the hidden row has
    // come back.
    EXPECT_EQ(d.Checked(), std::vector<long>{8});
    EXPECT_EQ(d.SelectedRows(), std::vector<long>{8});
    ASSERT_EQ(p.CheckedMarkets.GetCount(), 1);
    EXPECT_EQ(p.CheckedMarkets[0].number, 8);
    EXPECT_EQ(d.dialog.ResultsPanel->Caption().find("( 1 Selected )") != std::string::npos, true)
        << d.dialog.ResultsPanel->Caption();
    EXPECT_TRUE(r.Unexpected().empty());
}

// Picked markets that left the rows while the choice was open are passed over; the others are
// ticked.
TEST_F(KeywordSearch, PicksNoLongerAmongTheRowsAreIgnored) {
    ShownDialog d(CDbFact::AllFutures);
    ASSERT_TRUE(d.ready);
    TFactsheetPanel& p = d.panel();
    SortByName(p);
    Responder r;
    r.NextModal().SetText("KeywordEdit", "gold silver corn").Press("Find");
    r.NextModal()
        .Do([&](TForm& f) {
            TListBox& list = *ChoiceForm(f).List;
            // An ASSERT inside a lambda leaves the lambda and not the test; the script would still
            // go on to press OK.
            ASSERT_EQ(Items(list).front(), "Gold Silver Ratio");
            // The first click is plain and starts a new selection, the later ones add to it with
            // Ctrl, so all hits are picked.
            for (int i = 0; i < list.Items().Count(); ++i)
                ClickLine(list, i, i == 0 ? 0 : ssCtrl);
            // A name filter leaves Gold and Gold Silver Ratio of the hits.
            p.List.FindNameSubstring("OLD");
        })
        .Press("OK");
    d.dialog.AdvancedSearchButtonClick(nullptr);
    // Market 3 was picked but stays out of the rows: a pick that is missing does not lift the
    // filter set while the dialog was open.
    ASSERT_EQ(d.RowOf(3), -1);
    std::vector<long> ticked = d.Checked(), kept;
    for (const BaseMarketIdType& m : p.CheckedMarkets)
        kept.push_back(m.number);
    // Ticked follows the rows and kept follows CheckedMarkets; sorting both makes the comparison
    // independent of either order.
    std::sort(ticked.begin(), ticked.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ticked, (std::vector<long>{2, 11}));
    EXPECT_EQ(kept, (std::vector<long>{2, 11}));
    EXPECT_TRUE(r.Unexpected().empty());
}

// On the demo suite, in the dialog as a picker: every picked row is selected and ticked, the
// best-ranked one is scrolled to, and OK returns the picks. The pictures of both dialogs are kept.
TEST(KeywordSearchDemo, PickedRowsAreSelectedTickedAndScrolledTo) {
    TempSuite suite;
    std::string error;
    // The suite is written before the settings start and the facts load, since both work on its
    // files.
    ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
    suite.StartSettings();
    CDbFact db;
    db.Load();
    ExchangeListType exchanges;
    exchanges.ReadOrWrite(true);
    ASSERT_TRUE(exchanges.IsLoaded());
    {
        // The inner block destroys the dialog while the database it shows still exists.
        TFactsheet2Form dialog(nullptr);
        Responder r;
        std::vector<std::string> listed;
        std::vector<long> checked, selected;
        // Different start values for top and expectedTop keep the comparison from passing when the
        // step did not get that far.
        int row = -1, top = -1, expectedTop = -2;
        // Three scripts are queued, but the dialogs nest: the search button is clicked inside the
        // first script's step, and the keyword and choice dialogs answer from the second and third
        // scripts before that step goes on.
        r.NextModal()
            .Expect("Factsheet2Form")
            .Do([&](TForm&) {
                TFactsheetPanel& p = *dialog.Panel;
                ASSERT_TRUE(ui::testing::RunUntil(
                    [&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 60; }));
                ASSERT_EQ(p.DrawGrid->TopRow(), 1);
                dialog.AdvancedSearchButtonClick(nullptr);
                for (int i = 0; i < p.List.ShownCount(); ++i) {
                    const FactSheetEntry* e = p.List.Shown(i);
                    if (e->Checked) checked.push_back(e->Id.number);
                    if (p.DrawGrid->GetRowSelected(i + 1)) selected.push_back(e->Id.number);
                    // The first listed name is the best-ranked pick, and its row is the one the
                    // table must scroll to.
                    if (!listed.empty() && db.GetName(MarketIdType(e->Id.number, 1, 0)).str() == listed[0])
                        row = i + 1;
                }
                // v is the number of rows that fit below the heading. The target row is put half a
                // screen down, kept within 1 and the last possible top row. With v = 20, 100 rows
                // and the pick in row 50 the top is 40; for row 95 it would be 85 and is held at
                // 79.
                const int v = p.DrawGrid->Height() / p.DrawGrid->DefaultRowHeight() - 1;
                expectedTop = std::max(1, std::min(std::max(row - v / 2, 1), p.DrawGrid->RowCount() - v - 1));
                top = p.DrawGrid->TopRow();
                EXPECT_GT(row, v); // below the first screen: the table had to scroll
                ui::testing::RunUntil(
                    [&] { return !p.FootnoteTimer->Enabled(); }); // the footnotes of the pick
                ui::testing::RenderToPng(dialog, ui::testing::PngPath(KOVA_BINARY_DIR, "keyword-picked"));
            })
            .Press("OKButton");
        r.NextModal()
            .Expect("Searching by Keyword")
            .SetText("KeywordEdit", "trust, fund")
            .Do([&](TForm& f) {
                SelectExchanges(KeywordForm(f), {"NYSE Arca", "Nasdaq Stock Market"});
                ui::testing::RenderToPng(f, ui::testing::PngPath(KOVA_BINARY_DIR, "keyword-search"));
            })
            .Press("Find");
        r.NextModal()
            .Expect("Choose from Matching Markets")
            .Do([&](TForm& f) {
                TLookingForSymbol2Form& c = ChoiceForm(f);
                listed = Items(*c.List);
                ASSERT_GE(listed.size(), 3u);
                ClickLine(*c.List, 0);
                ClickLine(*c.List, 2, ssCtrl);
                ui::testing::RenderToPng(f, ui::testing::PngPath(KOVA_BINARY_DIR, "keyword-choose"));
            })
            .Press("OK");
        // Returns 1 for OK, after all three dialogs have closed, so the values captured in the
        // steps are complete.
        EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllStocks, false, false, nullptr, false), 1);
        EXPECT_TRUE(r.Unexpected().empty());
        // Two picks are demanded first; otherwise the comparisons below could agree on empty
        // lists.
        ASSERT_EQ(checked.size(), 2u);
        EXPECT_EQ(selected, checked);
        EXPECT_EQ(top, expectedTop);
        EXPECT_EQ(std::vector<long>(dialog.ChosenMarkets.begin(), dialog.ChosenMarkets.end()), checked);
        EXPECT_EQ(dialog.IsStock, 1);
    }
    // Clears the global pointer before the local database goes, so later tests do not find a dead
    // object there.
    DbFact = nullptr;
}

} // namespace
