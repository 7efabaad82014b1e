// The factsheet dialog's "Data Series Wizard" button with the real driver and market-kind pages on
// the demo suite; the later pages are stand-ins that give the wizard's pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/FactsheetWizardButton.h"
#include "DSWizard/SymbolPages.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "TempSuite.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/ExchangeList.h"
#include "ui/testing/Input.h"
#include "ui/testing/Responder.h"

namespace {

// A later page: skips itself, except the market-selection page (step 30), which puts the pick
// into the driver's result and is shown.
class LaterPage : public TDataSeriesWizardForm {
public:
    LaterPage(int step, std::vector<long> pick)
        : TDataSeriesWizardForm(nullptr, nullptr), step_(step), pick_(pick) {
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

// The demo suite loaded with its exchange list and the wizard's runner installed, as the program
// has them; every page the driver makes goes with the test.
class DemoWizard : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
        suite.StartSettings();
        db.Load();
        exchanges.ReadOrWrite(true); // the exchange page lists the exchanges of the list
        ASSERT_TRUE(exchanges.IsLoaded());
        InstallFactsheetWizardButton();
    }
    void TearDown() override {
        SetFactsheetWizardRunner(nullptr);
        for (TDataSeriesWizardForm** p :
             {&DataSeriesWizardForm1, &DataSeriesWizardForm2, &DataSeriesWizardForm15,
              &DataSeriesWizardForm29, &DataSeriesWizardForm30, &DataSeriesWizardForm33,
              &DataSeriesWizardForm34, &DataSeriesWizardForm35, &DataSeriesWizardForm36}) {
            delete *p;
            *p = nullptr;
        }
        DbFact = nullptr;
    }
    TempSuite suite;
    CDbFact db;
    ExchangeListType exchanges;
    ui::testing::Responder r;
};

// The market-kind pages real, the later ones stand-ins.
class FactsheetWizardButton : public DemoWizard {
protected:
    void SetUp() override {
        DemoWizard::SetUp();
        TDataSeriesWizardForm** slots[] = {&DataSeriesWizardForm2,  &DataSeriesWizardForm33,
                                           &DataSeriesWizardForm34, &DataSeriesWizardForm35,
                                           &DataSeriesWizardForm36, &DataSeriesWizardForm30};
        const int steps[] = {2, 33, 34, 35, 36, 30};
        for (int i = 0; i < 6; ++i) {
            pages.push_back(std::make_unique<LaterPage>(steps[i], std::vector<long>{9, 17}));
            *slots[i] = pages.back().get();
            pages.back()->HeldBy(slots[i]);
        }
    }
    void TearDown() override {
        for (auto& page : pages)
            page.reset(); // a page leaving clears its pointer
        DemoWizard::TearDown();
    }
    std::vector<std::unique_ptr<LaterPage>> pages;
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

// Every page real: Futures on the first page, Next on each narrowing page that shows, two of the
// ticked candidates unticked on the market-selection page. The dialog gets exactly the rest.
class FactsheetWizardButtonRealPages : public DemoWizard {
protected:
    // Scripts the next wizard page: Next, after unticking the first two rows on the
    // market-selection page; every other page scripts the one after it.
    void NextPage() {
        r.NextModal()
            .Do([this](TForm& page) {
                shown.push_back(page.Name());
                ASSERT_LT(shown.size(), 8u) << "the wizard goes round in circles";
                if (page.Name() != "DataSeriesWizardForm30") {
                    NextPage();
                    return;
                }
                TFactsheetPanel& p = *static_cast<TDataSeriesWizardForm30&>(page).FactsheetPanel;
                ASSERT_TRUE(
                    ui::testing::RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 2; }));
                // The candidates come ticked; the user unticks the first two rows.
                for (int row = 1; row <= 2; ++row) {
                    TRect cell;
                    p.DrawGrid->GridtoXY(row, 0, cell);
                    ui::testing::MouseClick(*p.DrawGrid->PaintBox, (cell.Left + cell.Right) / 2,
                                            (cell.Top + cell.Bottom) / 2);
                    unticked.push_back(p.List.Shown(row - 1)->Id.number);
                }
                for (int i = 0; i < p.List.ShownCount(); ++i)
                    if (p.List.Shown(i)->Checked) ticked.push_back(p.List.Shown(i)->Id.number);
            })
            .Press("NextButton");
    }
    // Shows the dialog as a market picker, runs its wizard button with the kind given on the
    // first page and every later page scripted by NextPage; the dialog's result.
    int PickThroughTheWizard(TFactsheet2Form& dialog, const char* kind) {
        r.NextModal().Expect("Factsheet2Form").Do([&](TForm&) {
            TFactsheetPanel& p = *dialog.Panel;
            ASSERT_TRUE(
                ui::testing::RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 0; }));
            dialog.WizardButton->Click();
        });
        r.NextModal()
            .Expect("DataSeriesWizardForm1")
            .SetChecked(kind, true)
            .Do([this](TForm&) { NextPage(); })
            .Press("NextButton");
        return dialog.ExecuteOneTime(true, CDbFact::AllStocks, false, false, nullptr, false);
    }
    std::vector<std::string> shown;
    std::vector<long> ticked, unticked;
};

TEST_F(FactsheetWizardButtonRealPages, MarketsTickedOnTheSelectionPageComeBackTaken) {
    TFactsheet2Form dialog(nullptr);
    EXPECT_EQ(PickThroughTheWizard(dialog, "FuturesRB"), 1);
    // The futures path without the symbol page, which the factsheet's wizard skips.
    EXPECT_EQ(shown, (std::vector<std::string>{"DataSeriesWizardForm34", "DataSeriesWizardForm35",
                                               "DataSeriesWizardForm36", "DataSeriesWizardForm30"}));
    ASSERT_EQ(unticked.size(), 2u);
    ASSERT_GT(ticked.size(), 2u);
    for (long m : unticked)
        EXPECT_EQ(std::count(ticked.begin(), ticked.end(), m), 0) << m;
    std::vector<long> chosen(dialog.ChosenMarkets.begin(), dialog.ChosenMarkets.end());
    std::sort(chosen.begin(), chosen.end());
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(chosen, ticked);
    EXPECT_EQ(dialog.IsStock, 0);
    EXPECT_EQ(CDbFact::GetMarketTypeGroup(dialog.MarketType), 1);
    EXPECT_EQ(DataSeriesWizardMainForm, nullptr);
    EXPECT_TRUE(r.Unexpected().empty());
    EXPECT_TRUE(r.Messages().empty()) << r.Messages()[0].text;
}

// The forward markets the wizard offers (the cash FOREX markets, which the dialog's own rows of
// "All Fundamental Series" leave out) come back to the dialog as ticked on the selection page.
TEST_F(FactsheetWizardButtonRealPages, ForwardMarketsTickedComeBackTaken) {
    TFactsheet2Form dialog(nullptr);
    EXPECT_EQ(PickThroughTheWizard(dialog, "CashRB"), 1);
    EXPECT_EQ(shown.back(), "DataSeriesWizardForm30");
    ASSERT_EQ(unticked.size(), 2u);
    ASSERT_FALSE(ticked.empty());
    std::vector<long> chosen(dialog.ChosenMarkets.begin(), dialog.ChosenMarkets.end());
    EXPECT_EQ(chosen, ticked);
    EXPECT_EQ(dialog.MarketType, CDbFact::AllFundamentalSeries);
    EXPECT_TRUE(r.Unexpected().empty());
    EXPECT_TRUE(r.Messages().empty()) << r.Messages()[0].text;
}

} // namespace
