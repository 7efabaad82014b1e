// The factsheet dialog's "Data Series Wizard" button with the real driver and market-kind pages on
// the demo suite; the later pages are stand-ins that give the wizard's pick.
#include <gtest/gtest.h>

#include <memory>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/FactsheetWizardButton.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "TempSuite.h"
#include "factsheetdb/DemoSuite.h"
#include "ui/testing/Responder.h"

namespace {

// A later page: skips itself, except the market-selection page (step 30), which puts the pick
// into the driver's result and is shown.
class LaterPage : public TDataSeriesWizardForm {
public:
    LaterPage(int step, std::vector<long> pick) : TDataSeriesWizardForm(nullptr), step_(step), pick_(pick) {
        SetName("Page" + std::to_string(step));
    }
    void EnterPage(bool, bool& skip, bool&) override {
        fromFactsheet = DataSeriesWizardMainForm->FromFactsheet;
        if (step_ != 30) {
            skip = true;
            return;
        }
        DataSeriesWizardMainForm->ResultList.Clear();
        for (long m : pick_)
            DataSeriesWizardMainForm->ResultList.Add(m);
    }
    bool fromFactsheet = false;

private:
    int step_;
    std::vector<long> pick_;
};

class FactsheetWizardButton : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
        suite.StartSettings();
        db.Load();
        InstallFactsheetWizardButton();
        TDataSeriesWizardForm** slots[] = {&DataSeriesWizardForm2,  &DataSeriesWizardForm33,
                                           &DataSeriesWizardForm34, &DataSeriesWizardForm35,
                                           &DataSeriesWizardForm36, &DataSeriesWizardForm30};
        const int steps[] = {2, 33, 34, 35, 36, 30};
        for (int i = 0; i < 6; ++i) {
            pages.push_back(std::make_unique<LaterPage>(steps[i], std::vector<long>{9, 17}));
            *slots[i] = pages.back().get();
        }
    }
    void TearDown() override {
        SetFactsheetWizardRunner(nullptr);
        for (TDataSeriesWizardForm** p :
             {&DataSeriesWizardForm2, &DataSeriesWizardForm33, &DataSeriesWizardForm34,
              &DataSeriesWizardForm35, &DataSeriesWizardForm36, &DataSeriesWizardForm30})
            *p = nullptr;
        for (TDataSeriesWizardForm** p :
             {&DataSeriesWizardForm1, &DataSeriesWizardForm29, &DataSeriesWizardForm15}) {
            delete *p;
            *p = nullptr;
        }
        DbFact = nullptr;
    }
    TempSuite suite;
    CDbFact db;
    std::vector<std::unique_ptr<LaterPage>> pages;
    ui::testing::Responder r;
};

TEST_F(FactsheetWizardButton, FuturesPickedInTheWizardComeBackTickedAndTaken) {
    TFactsheet2Form dialog(nullptr);
    bool driverGone = false;
    r.NextModal().Expect("Factsheet2Form").Do([&](TForm&) {
        TFactsheetPanel& p = *dialog.Panel;
        ASSERT_TRUE(ui::testing::RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 0; }));
        dialog.WizardButton->Click();
        driverGone = DataSeriesWizardMainForm == nullptr;
    });
    r.NextModal().Expect("DataSeriesWizardForm1").SetChecked("FuturesRB", true).Press("NextButton");
    r.NextModal().Expect("Page30").Press("NextButton");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllStocks, false, false, nullptr, false), 1);
    EXPECT_TRUE(driverGone);
    EXPECT_TRUE(pages[0]->fromFactsheet);
    EXPECT_EQ(std::vector<long>(dialog.ChosenMarkets.begin(), dialog.ChosenMarkets.end()),
              (std::vector<long>{9, 17}));
    EXPECT_EQ(dialog.IsStock, 0);
    EXPECT_EQ(dialog.MarketType, CDbFact::AllFutures);
    EXPECT_TRUE(r.Unexpected().empty());
    EXPECT_EQ(r.Pending(), 0u);
}

TEST_F(FactsheetWizardButton, CancelOnTheFirstPageLeavesTheDialogAsItWas) {
    TFactsheet2Form dialog(nullptr);
    int typeAfter = -1;
    bool open = false;
    r.NextModal()
        .Expect("Factsheet2Form")
        .Do([&](TForm& f) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(
                ui::testing::RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 0; }));
            dialog.WizardButton->Click();
            typeAfter = p.List.MarketType;
            open = f.Visible() && f.ModalResult() == mrNone;
        })
        .Press("CancelButton");
    r.NextModal().Expect("DataSeriesWizardForm1").Press("CancelButton");
    EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllStocks, false, false, nullptr, false), 2);
    EXPECT_EQ(typeAfter, CDbFact::AllStocks);
    EXPECT_TRUE(open);
    EXPECT_EQ(DataSeriesWizardMainForm, nullptr);
    EXPECT_TRUE(r.Unexpected().empty());
}

} // namespace
