// The wizard's market-kind pages, run through the driver; the later pages are passed over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/MarketKindPages.h"
#include "Raised.h"
#include "TempSuite.h"
#include "Util/Settings.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

// Stands in for the pages after the market-kind pages: always passed over, so a run that gets
// past the market-kind pages finishes.
class PassedOverForm : public TDataSeriesWizardForm {
public:
    // Needs neither an owner nor choices, since its entry never touches them.
    PassedOverForm() : TDataSeriesWizardForm(nullptr, nullptr) {}
    void EnterPage(bool, bool& skip, bool&) override { skip = true; }
};

class MarketKind : public testing::Test {
protected:
    void SetUp() override {
        suite.StartSettings();
        for (TDataSeriesWizardForm** p :
             {&DataSeriesWizardForm2, &DataSeriesWizardForm30, &DataSeriesWizardForm33,
              &DataSeriesWizardForm34, &DataSeriesWizardForm35, &DataSeriesWizardForm36}) {
            *p = later.emplace_back(std::make_unique<PassedOverForm>()).get();
            (*p)->HeldBy(p);
        }
    }
    void TearDown() override {
        // The real pages outlive the driver that made them, so they are deleted here to give the
        // next test new ones. A page that was never made has a null pointer, which delete accepts.
        for (TDataSeriesWizardForm** p :
             {&DataSeriesWizardForm1, &DataSeriesWizardForm29, &DataSeriesWizardForm15})
            delete *p;
        later.clear();
    }
    TempSuite suite;
    ui::testing::Responder r;
    std::vector<std::unique_ptr<PassedOverForm>> later;
};

struct MarketKindCase {
    const char* name;
    // The page fields name the radio button to check on that page.
    const char* page1;
    const char* page29; // "" when the page is not shown
    const char* page15;
    int marketType, isStock, isOption;
};
void PrintTo(const MarketKindCase& c, std::ostream* os) {
    *os << c.name;
}
class MarketKindPaths : public MarketKind, public testing::WithParamInterface<MarketKindCase> {};

// The answers are queued before the run because Run does not return until the dialogs are closed.
// Each names the form it expects, so a page shown out of turn fails the test.
TEST_P(MarketKindPaths, SetTheSideTypeAndOption) {
    const MarketKindCase& c = GetParam();
    r.NextModal().Expect("DataSeriesWizardForm1").SetChecked(c.page1, true).Press("NextButton");
    // Looks at the first character, so "" queues no answer for the page.
    if (*c.page29)
        r.NextModal().Expect("DataSeriesWizardForm29").SetChecked(c.page29, true).Press("NextButton");
    if (*c.page15)
        r.NextModal().Expect("DataSeriesWizardForm15").SetChecked(c.page15, true).Press("NextButton");
    TDataSeriesWizardMainForm d(nullptr);
    EXPECT_TRUE(d.Run());
    EXPECT_EQ(d.MarketType, c.marketType);
    EXPECT_EQ(d.IsStock, c.isStock);
    EXPECT_EQ(d.IsOption, c.isOption);
}

// The last page to be shown settles the type: Index on page 29 followed by Stock on page 15 gives
// 13 without options, while Options there gives 21 with option 1. PutCallRB and MysteryIndexRB end
// with the same three values, so these fields alone do not tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Paths, MarketKindPaths,
    testing::Values(MarketKindCase{"Futures", "FuturesRB", "", "", 1, 0, 0},
                    MarketKindCase{"ForwardMarkets", "CashRB", "", "", 2, 0, 0},
                    MarketKindCase{"Stock", "StockRB", "StockRB", "", 5, 1, 0},
                    MarketKindCase{"MutualFund", "StockRB", "MutualsRB", "", 6, 1, 0},
                    MarketKindCase{"Statistics", "StockRB", "StatisticsRB", "", 14, 1, 0},
                    MarketKindCase{"Index", "StockRB", "IndexRB", "StockRB", 13, 1, 0},
                    MarketKindCase{"IndexOptions", "StockRB", "IndexRB", "OptionsRB", 21, 1, 1},
                    MarketKindCase{"OptionTotals", "StockRB", "IndexRB", "PutCallRB", 21, 1, 2},
                    MarketKindCase{"MysteryIndex", "StockRB", "IndexRB", "MysteryIndexRB", 21, 1, 2}),
    [](const testing::TestParamInfo<MarketKindCase>& i) { return std::string(i.param.name); });

TEST_F(MarketKind, TheIndexPageRemembersItsChoiceAcrossRuns) {
    r.NextModal().Expect("DataSeriesWizardForm1").SetChecked("StockRB", true).Press("NextButton");
    r.NextModal().Expect("DataSeriesWizardForm29").SetChecked("IndexRB", true).Press("NextButton");
    r.NextModal().Expect("DataSeriesWizardForm15").SetChecked("PutCallRB", true).Press("NextButton");
    {
        // The inner scope destroys this driver before the second one is made, as in two separate
        // runs.
        TDataSeriesWizardMainForm d(nullptr);
        ASSERT_TRUE(d.Run());
    }
    // Both reads default to 0, so a value that was not saved would fail the check.
    EXPECT_EQ(GlobalSettings->IniFile->ReadInteger("DSW Settings", "ComputationMethod", 0), 5);
    EXPECT_EQ(GlobalSettings->IniFile->ReadInteger("DSW Settings", "IsOption", 0), 2);
    // Next run: a new page 15 (as after a restart) preselects the option totals from the settings.
    delete DataSeriesWizardForm15;
    EXPECT_EQ(DataSeriesWizardForm15, nullptr) << "a deleted page clears its pointer";
    // Filled in while the page is open and checked after the run; it stays false if the page never
    // appears.
    bool preselected = false;
    r.NextModal().Expect("DataSeriesWizardForm1").SetChecked("StockRB", true).Press("NextButton");
    // Keeps "Index" from the last run.
    r.NextModal()
        .Expect("DataSeriesWizardForm29")
        .Do([](TForm& f) {
            ui::testing::RenderToPng(f, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page29"));
        })
        .Press("NextButton");
    r.NextModal()
        .Expect("DataSeriesWizardForm15")
        .Do([&](TForm& f) {
            // Read before the answer presses anything, so it shows the state the page gave itself
            // on entry. The cast relies on the form name expected above.
            preselected = static_cast<TDataSeriesWizardForm15&>(f).PutCallRB->Checked();
            ui::testing::RenderToPng(f, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page15"));
        })
        .Press("CancelButton");
    TDataSeriesWizardMainForm d(nullptr);
    // Cancel on any page makes Run return false.
    EXPECT_FALSE(d.Run());
    EXPECT_TRUE(preselected);
}

TEST_F(MarketKind, FirstPageChecksTheGroupOfTheDefaultTypeAndEnablesNext) {
    // Both start false, so the test also fails if the page never opens.
    bool futuresChecked = false, nextEnabled = false;
    r.NextModal()
        .Expect("DataSeriesWizardForm1")
        .Do([&](TForm& f) {
            auto& p = static_cast<TDataSeriesWizardForm1&>(f);
            futuresChecked = p.FuturesRB->Checked();
            nextEnabled = p.NextButton->Enabled();
            ui::testing::RenderToPng(f, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page1"));
        })
        .Press("CancelButton");
    TDataSeriesWizardMainForm d(nullptr);
    EXPECT_FALSE(d.Run());
    EXPECT_TRUE(futuresChecked) << "DefaultMarketType is 1 when the settings do not say";
    EXPECT_TRUE(nextEnabled);
}

// A page works on the choices it is given, with no driver: the kind page's buttons set the side
// and the type, and end the option choice.
TEST_F(MarketKind, APageWorksOnTheChoicesItIsGivenWithoutTheDriver) {
    // Each row gives a button with the type and side it must set. Stock leaves type 0, because the
    // stock page that follows in a full run picks the exact type.
    for (const auto& [button, marketType, isStock] : std::vector<std::tuple<const char*, int, int>>{
             {"StockRB", 0, 1}, {"FuturesRB", 1, 0}, {"CashRB", 2, 0}}) {
        SCOPED_TRACE(button);
        WizardChoices choices;
        // Starting values that differ from every expected result, so an untouched field shows up
        // as a failure.
        choices.MarketType = 5;
        choices.IsOption = 1;
        TDataSeriesWizardForm1 page(nullptr, &choices);
        // Makes sure no driver exists that the page could fall back on.
        ASSERT_EQ(DataSeriesWizardMainForm, nullptr);
        bool skip = false, goBack = false;
        page.EnterPage(true, skip, goBack);
        EXPECT_TRUE(page.StockRB->Checked()) << "the group of the choices' type";
        // Queued before ShowModal, which blocks until the page closes.
        r.NextModal().Expect("DataSeriesWizardForm1").SetChecked(button, true).Press("NextButton");
        page.ShowModal();
        EXPECT_TRUE(page.Next);
        EXPECT_EQ(choices.MarketType, marketType);
        EXPECT_EQ(choices.IsStock, isStock);
        // The starting option of 1 must be gone, whichever button was chosen.
        EXPECT_EQ(choices.IsOption, 0);
    }
}

// The driver hands its choices to the pages it runs; the pages, which outlive it, let go of them
// when it goes, and the next driver hands them its own.
TEST_F(MarketKind, ThePagesLetGoOfAGoneDriversChoices) {
    // The second round meets the page left by the first, so it shows that an existing page is
    // given the new driver's choices.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        WizardChoices* handed = nullptr;
        r.NextModal()
            .Expect("DataSeriesWizardForm1")
            .Do([&](TForm& f) { handed = static_cast<TDataSeriesWizardForm1&>(f).HandedChoices(); })
            .Press("CancelButton");
        {
            TDataSeriesWizardMainForm d(nullptr);
            EXPECT_FALSE(d.Run());
            // Compared while the driver is alive. The cast gives the address of its WizardChoices
            // base, which is the type the page holds.
            EXPECT_EQ(handed, static_cast<WizardChoices*>(&d));
        }
        ASSERT_NE(DataSeriesWizardForm1, nullptr);
        // The page is still there but must not keep a pointer into the destroyed driver.
        EXPECT_EQ(DataSeriesWizardForm1->HandedChoices(), nullptr);
    }
}

// A page works on the choices its maker gives it, never on those of a driver that happens to run;
// a page the driver made clears the driver's pointer to it when it is deleted.
TEST_F(MarketKind, APageWorksOnTheChoicesItsMakerGaveIt) {
    // This driver exists for the whole test but is not run until later, so the pages made before
    // that get nothing from it.
    TDataSeriesWizardMainForm driver(nullptr);
    driver.MarketType = 1;
    bool skip = false, goBack = false;
    {
        // Given no choices, the page raises on entry even though a driver exists.
        TDataSeriesWizardForm1 without(nullptr, nullptr);
        EXPECT_THAT(RaisedMessage([&] { without.EnterPage(true, skip, goBack); }),
                    testing::HasSubstr("no data-series wizard running"));
        WizardChoices own;
        // Type 5 belongs to the stock button and the driver's type 1 to the futures button, so the
        // checked button shows whose choices were read.
        own.MarketType = 5;
        TDataSeriesWizardForm1 page(nullptr, &own);
        page.EnterPage(true, skip, goBack);
        EXPECT_TRUE(page.StockRB->Checked()) << "the group of its own choices' type, not the driver's";
    }
    // Cancelling is enough: the driver has by then made its page and handed over its choices.
    r.NextModal().Expect("DataSeriesWizardForm1").Press("CancelButton");
    EXPECT_FALSE(driver.Run());
    ASSERT_NE(DataSeriesWizardForm1, nullptr);
    EXPECT_EQ(DataSeriesWizardForm1->HandedChoices(), static_cast<WizardChoices*>(&driver));
    { TDataSeriesWizardForm1 other(nullptr, &driver); }
    // The page destroyed just above was made by the test, not by the driver, so its end must not
    // clear the pointer to the driver's page.
    EXPECT_NE(DataSeriesWizardForm1, nullptr) << "a page the pointer does not name leaves it";
    // This is the page the pointer names, so deleting it sets the pointer to null and the clean-up
    // after the test does not delete it twice.
    delete DataSeriesWizardForm1;
    EXPECT_EQ(DataSeriesWizardForm1, nullptr);
}

} // namespace
