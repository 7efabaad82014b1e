// The data-series wizard's driver, run over stand-in pages that record how they were entered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "DSWizard/DataSeriesWizardMain.h"
#include "Raised.h"
#include "TempSuite.h"
#include "Util/Errors.h"
#include "Util/Settings.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

// What a stand-in page does when entered, and the log of entries ("29>" forward, "29<" backward).
struct Script {
    // EnterPage tests only whether a step is a key here, so an entry {15, false} would still skip
    // page 15. The same holds for goBack.
    std::map<int, bool> skip;
    std::map<int, bool> goBack;
    int raiseAt = 0;
    std::vector<std::string> log;
};

// Stands in for one wizard page. Its behaviour comes from the fixture's Script, which all nine
// pages share, so a test can set the script after SetUp has built the pages, and the one log keeps
// the order of entries across them.
class StandIn : public TDataSeriesWizardForm {
public:
    StandIn(int step, Script& script)
        : TDataSeriesWizardForm(nullptr, nullptr), step_(step), script_(script) {
        // Shows expects each modal under this same name, so the two spellings must agree.
        SetName("Page" + std::to_string(step));
    }
    void EnterPage(bool forward, bool& skip, bool& goBack) override {
        // Logged before the raise, so an entry that fails is in the log too.
        script_.log.push_back(std::to_string(step_) + (forward ? ">" : "<"));
        if (script_.raiseAt == step_) RaiseError("no series here");
        // The direction plays no part: a skipped page is skipped moving backward as well as
        // forward.
        skip = script_.skip.count(step_) > 0;
        goBack = script_.goBack.count(step_) > 0;
    }

private:
    int step_;
    Script& script_;
};

class Driver : public testing::Test {
protected:
    void SetUp() override {
        suite.StartSettings();
        TDataSeriesWizardForm** slots[] = {
            &DataSeriesWizardForm1,  &DataSeriesWizardForm29, &DataSeriesWizardForm15,
            &DataSeriesWizardForm2,  &DataSeriesWizardForm33, &DataSeriesWizardForm34,
            &DataSeriesWizardForm35, &DataSeriesWizardForm36, &DataSeriesWizardForm30};
        // Parallel to slots: steps[i] is the step of the page held in *slots[i], so both lists
        // must change together.
        const int steps[] = {1, 29, 15, 2, 33, 34, 35, 36, 30};
        for (int i = 0; i < 9; ++i) {
            pages.push_back(std::make_unique<StandIn>(steps[i], script));
            *slots[i] = pages.back().get();
            pages.back()->HeldBy(slots[i]);
        }
    }
    void TearDown() override {
        // The pages are destroyed with the fixture, after TearDown, so the globals are emptied
        // first and are not left pointing at freed forms.
        for (TDataSeriesWizardForm** p :
             {&DataSeriesWizardForm1, &DataSeriesWizardForm29, &DataSeriesWizardForm15,
              &DataSeriesWizardForm2, &DataSeriesWizardForm33, &DataSeriesWizardForm34,
              &DataSeriesWizardForm35, &DataSeriesWizardForm36, &DataSeriesWizardForm30})
            *p = nullptr;
    }
    // Scripts the pages shown, in order: the page's step and the button pressed on it.
    void Shows(std::vector<std::pair<int, std::string>> presses) {
        for (const auto& [step, button] : presses) {
            auto& m = responder.NextModal().Expect("Page" + std::to_string(step));
            // "close" stands for the close box; any other text is the name of the button to press.
            if (button == "close")
                m.Close();
            else
                m.Press(button);
        }
    }
    TempSuite suite;
    Script script;
    // Declared after script, and so destroyed before it, because each page holds a reference to
    // it.
    std::vector<std::unique_ptr<StandIn>> pages;
    ui::testing::Responder responder;
};

TEST_F(Driver, NextThroughEveryPageFinishes) {
    Shows({{1, "NextButton"},
           {29, "NextButton"},
           {15, "NextButton"},
           {2, "NextButton"},
           {33, "NextButton"},
           {34, "NextButton"},
           {35, "NextButton"},
           {36, "NextButton"},
           {30, "NextButton"}});
    TDataSeriesWizardMainForm driver(nullptr);
    EXPECT_TRUE(driver.Run());
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"1>", "29>", "15>", "2>", "33>", "34>", "35>", "36>", "30>"}));
    EXPECT_EQ(DataSeriesWizardMainForm, &driver);
}

TEST_F(Driver, FromFactsheetNextOnTheSelectionPageFinishes) {
    script.skip = {{29, true}, {15, true}, {2, true}, {33, true}, {34, true}, {35, true}, {36, true}};
    Shows({{1, "NextButton"}, {30, "NextButton"}});
    TDataSeriesWizardMainForm driver(nullptr);
    driver.FromFactsheet = true;
    EXPECT_TRUE(driver.Run());
    EXPECT_EQ(script.log.back(), "30>");
}

// Back with nothing before page 1 enters it again, now backward ("1<"), and Next then carries on
// forward from there.
TEST_F(Driver, BackOnTheFirstPageShowsItAgain) {
    script.skip = {{29, true}, {15, true}, {2, true}, {33, true}, {34, true}, {35, true}, {36, true}};
    Shows({{1, "BackButton"}, {1, "NextButton"}, {30, "NextButton"}});
    TDataSeriesWizardMainForm driver(nullptr);
    EXPECT_TRUE(driver.Run());
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"1>", "1<", "29>", "15>", "2>", "33>", "34>", "35>", "36>", "30>"}));
}

// Back on 33 asks 2 and then 15 again, both still skipping, and stops at 29, the nearest page that
// can be shown.
TEST_F(Driver, BackOverSkippedPagesAsksThemAgainMovingBackward) {
    script.skip = {{15, true}, {2, true}};
    Shows({{1, "NextButton"}, {29, "NextButton"}, {33, "BackButton"}, {29, "CancelButton"}});
    TDataSeriesWizardMainForm driver(nullptr);
    EXPECT_FALSE(driver.Run());
    EXPECT_EQ(script.log, (std::vector<std::string>{"1>", "29>", "15>", "2>", "33>", "2<", "15<", "29<"}));
}

// Page 15 is entered ("15>") but not shown, so no press is queued for it; 29 is entered backward
// instead.
TEST_F(Driver, APageAskingToGoBackActsAsBack) {
    script.goBack = {{15, true}};
    Shows({{1, "NextButton"}, {29, "NextButton"}, {29, "CancelButton"}});
    TDataSeriesWizardMainForm driver(nullptr);
    EXPECT_FALSE(driver.Run());
    EXPECT_EQ(script.log, (std::vector<std::string>{"1>", "29>", "15>", "29<"}));
}

TEST_F(Driver, CancelOrTheCloseBoxOnAnyPageEndsWithFalse) {
    const int steps[] = {1, 29, 15, 2, 33, 34, 35, 36, 30};
    for (int k = 0; k < 9; ++k)
        for (const std::string how : {"CancelButton", "close"}) {
            SCOPED_TRACE(std::to_string(steps[k]) + " " + how);
            // All eighteen runs share one fixture, so the log must start empty for the count below
            // to hold.
            script.log.clear();
            for (int i = 0; i < k; ++i)
                Shows({{steps[i], "NextButton"}});
            Shows({{steps[k], how}});
            TDataSeriesWizardMainForm driver(nullptr);
            EXPECT_FALSE(driver.Run());
            // With k = 2, pages 1 and 29 get Next and 15 is cancelled: three entries, and no page
            // after the cancelled one is entered.
            EXPECT_EQ(int(script.log.size()), k + 1);
        }
}

// No press is queued for 33, since its EnterPage raises before it can be shown.
TEST_F(Driver, AnErrorOnEnteringAPageReachesTheCaller) {
    script.raiseAt = 33;
    Shows({{1, "NextButton"}, {29, "NextButton"}, {15, "NextButton"}, {2, "NextButton"}});
    TDataSeriesWizardMainForm driver(nullptr);
    EXPECT_THAT(RaisedMessage([&] { driver.Run(); }), testing::HasSubstr("no series here"));
}

// Next on the selection page leads to step 4, which has no page: the run ends there, finished.
TEST_F(Driver, AStepWithoutAPageFinishes) {
    script.skip = {{29, true}, {15, true}, {2, true}, {33, true}, {34, true}, {35, true}, {36, true}};
    Shows({{1, "NextButton"}, {30, "NextButton"}});
    TDataSeriesWizardMainForm driver(nullptr);
    EXPECT_TRUE(driver.Run());
    EXPECT_EQ(TDataSeriesWizardMainForm::NextStep[30], 4);
    // An assertion that stops the test, because the next line indexes Pages with 4.
    ASSERT_GT(driver.Pages.GetCount(), 4);
    EXPECT_EQ(driver.Pages[4], nullptr);
    EXPECT_EQ(script.log.back(), "30>");
    // The page the run finished on stays on top of the back stack, although no page follows it.
    EXPECT_EQ(driver.BackStack[driver.BackStack.GetCount() - 1], 30);
}

TEST(DriverTable, FollowsThePathOfThePages) {
    std::vector<int> path;
    // The walk ends only at step 4, so a table whose path misses 4 would not leave this loop
    // normally.
    for (int s = 1; s != 4; s = TDataSeriesWizardMainForm::NextStep[s])
        path.push_back(s);
    EXPECT_EQ(path, (std::vector<int>{1, 29, 15, 2, 33, 34, 35, 36, 30}));
    EXPECT_EQ(TDataSeriesWizardMainForm::NextStep[49], -11);
}

} // namespace

namespace {
// The pages keep their designed size, so the Help button at left 390 is inside the page.
TEST(WizardPage, KeepsItsDesignedSizeWithAllButtonsInside) {
    TDataSeriesWizardForm page(nullptr, nullptr);
    page.Show();
    // The condition is never true, so this runs to its limit and the sizes below are read after
    // the page has been shown and its events handled.
    ui::testing::RunUntil([] { return false; }, 50);
    EXPECT_EQ(page.ClientWidth(), 485);
    EXPECT_EQ(page.ClientHeight(), 320);
    EXPECT_EQ(page.HelpButton->Left(), 390);
    // Checks the button's right edge: in a panel 485 wide, a button at 390 may be at most 95 wide.
    EXPECT_LE(page.HelpButton->Left() + page.HelpButton->Width(), page.Panel1->Width());
    ui::testing::RenderToPng(page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page-base"));
}
} // namespace
