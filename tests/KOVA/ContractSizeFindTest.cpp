// The Contract Size page's Find button: the factsheet dialog picks a futures market on the demo
// suite and the page shows its whole point value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "KOVA/KOVACoreDoc.h"
#include "KOVA/KOVAMainF.h"
#include "KOVA/WizardPages.h"
#include "KOVA/model/Conversions.h"
#include "SearchAreaControls.h"
#include "TempSuite.h"
#include "demo/DemoSuite.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

class ContractSizeFind : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
        suite.StartSettings();
        db.Load();
        CreateWizardPages(doc, nullptr);
        page().InitPage();
        page().PreparePage();
    }
    void TearDown() override {
        DeleteWizardPages(doc);
        DbFact = nullptr;
    }
    TContractSizeForm& page() { return *doc.ContractSizeForm; }

    // Waits for the dialog's rows (all 49 futures of the demo suite), then ticks the row of a
    // market with the mouse.
    static void Tick(int number) {
        TFactsheetPanel& p = *Factsheet2Form->Panel;
        ASSERT_TRUE(ui::testing::RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 0; }));
        EXPECT_EQ(p.List.ShownCount(), 49);
        TickShownRow(number);
    }
    // Ticks the row of a market among the rows shown now with the mouse; false when no row shows it.
    static bool TickShownRow(int number) {
        TFactsheetPanel& p = *Factsheet2Form->Panel;
        for (int i = 0; i < p.List.ShownCount(); ++i)
            if (p.List.Shown(i)->Id.number == number) {
                p.DrawGrid->MakeRowVisible(i + 1);
                TRect r;
                p.DrawGrid->GridtoXY(i + 1, 0, r);
                ui::testing::MouseClick(*p.DrawGrid->PaintBox, (r.Left + r.Right) / 2,
                                        (r.Top + r.Bottom) / 2);
                return true;
            }
        return false;
    }
    // Types a search into the dialog's search box and Enter, and waits for the rows it finds.
    static void Search(const std::string& text) {
        TFactsheetPanel& p = *Factsheet2Form->Panel;
        TEdit& box = *SearchAreaControls(p.SearchArea).LocatorEdit;
        ui::testing::TypeText(box, text);
        ui::testing::PressKey(box, vk::Return, 0, 13);
        ASSERT_TRUE(
            ui::testing::RunUntil([&] { return !SearchAreaControls(p.SearchArea).LocatorTimer->Enabled(); }));
    }

    TempSuite suite;
    CDbFact db;
    TKOVACoreDoc doc;
};

TEST_F(ContractSizeFind, OkShowsThePointValueAndNextStoresIt) {
    EXPECT_TRUE(page().FindButton->Enabled());
    EXPECT_EQ(page().FindButton->Hint(), "");
    ui::testing::Responder r;
    r.NextModal().Expect("Select the Market(s) to include").Do([](TForm&) { Tick(17); }).Press("OKButton");
    page().FindButton->Click();
    EXPECT_EQ(page().MultiplierEdit->Text(), "50.000000");
    EXPECT_EQ(Factsheet2Form, nullptr); // the dialog is gone with the click
    page().NextButtonClick(nullptr);
    page().StorePage();
    EXPECT_DOUBLE_EQ(doc.WholePointValue, 50.0);
    EXPECT_DOUBLE_EQ(doc.Slippage, 10.0);
    EXPECT_TRUE(r.Unexpected().empty());
}

// A tick kept from before a search, whose row the search no longer shows, does not decide the
// value: Gold (GC, $10.00 a step of 0.1: 100 a point) ticked, "E-mini" searched, ES ($0.50 a step
// of 0.01: 50 a point) ticked among the rows it found, OK. Both ticks are counted and returned, and
// the value is that of ES, the market ticked among the rows the user sees.
TEST_F(ContractSizeFind, ATickKeptFromBeforeASearchDoesNotOutweighTheRowTickedAfterIt) {
    ui::testing::Responder r;
    std::vector<long> shown;
    std::string count;
    r.NextModal()
        .Expect("Select the Market(s) to include")
        .Do([&](TForm& dialog) {
            Tick(13); // GC
            Search("E-mini");
            TFactsheetPanel& p = *Factsheet2Form->Panel;
            for (int i = 0; i < p.List.ShownCount(); ++i)
                shown.push_back(p.List.Shown(i)->Id.number);
            EXPECT_TRUE(TickShownRow(17)); // ES
            count = Factsheet2Form->ResultsPanel->Caption();
            ui::testing::RenderToPng(dialog,
                                     ui::testing::PngPath(KOVA_BINARY_DIR, "contract-size-find-e-mini"));
        })
        .Press("OKButton");
    page().FindButton->Click();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<long>{17, 18, 19, 20, 49})); // ES, NQ, YM, RTY, MES: no GC
    EXPECT_EQ(count, "5 Symbols ( 2 Selected )");
    EXPECT_EQ(page().MultiplierEdit->Text(), "50.000000");
    ui::testing::RenderToPng(page(), ui::testing::PngPath(KOVA_BINARY_DIR, "contract-size-after-find"));
    page().NextButtonClick(nullptr);
    page().StorePage();
    EXPECT_DOUBLE_EQ(doc.WholePointValue, 50.0);
    EXPECT_DOUBLE_EQ(doc.Slippage, 10.0);
    EXPECT_TRUE(r.Messages().empty()) << r.Messages()[0].text;
    EXPECT_TRUE(r.Unexpected().empty());
}

TEST_F(ContractSizeFind, CancelEscapeAndTheCloseBoxLeaveTheFieldAlone) {
    for (int way = 0; way < 3; ++way) {
        ui::testing::Responder r;
        auto& script = r.NextModal().Do([](TForm&) { Tick(17); });
        if (way == 0) script.Press("Cancel Selection");
        if (way == 1)
            script.Do([](TForm&) {
                ui::testing::PressKey(*SearchAreaControls(Factsheet2Form->Panel->SearchArea).LocatorEdit,
                                      vk::Escape, 0, 27);
            });
        if (way == 2) script.Close(mrCancel);
        page().FindButton->Click();
        EXPECT_EQ(page().MultiplierEdit->Text(), "1") << way;
    }
}

// A found point value that would take a trade beyond the single precision of the capital analysis
// is refused at once, the field left as it was; with no trades to take out of range, a value of any
// size is shown with all its digits. Here the demo factsheet's E-mini S&P 500 has another point
// value a step (two decimals: a whole point is 100 steps).
TEST_F(ContractSizeFind, AFoundValueIsRefusedWhereItTakesATradeOutOfRange) {
    struct Case {
        const char* stepValue;
        std::vector<double> trades;
        std::string error; // empty: the value is shown
        double shown;
    };
    const Case cases[] = {
        {"$1e35",
         {1, 100},
         "The multiplier must keep every trade between -3.4E38 and 3.4E38: with 1E37 from the factsheet, "
         "trade 2 (100) comes to 9.98E38.\n ",
         1},
        // 1e70 written with "%lf" has 78 characters.
        {"$1e68", {}, "", 1e68 * 100},
    };
    const std::string original = suite.ReadFile("archives/cdbfacts.adm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepValue);
        std::string facts = original;
        const size_t value = facts.find(",$0.50,", facts.find("\n17,ES,"));
        ASSERT_NE(value, std::string::npos);
        facts.replace(value, 7, std::string(",") + c.stepValue + ",");
        suite.WriteFile("archives/cdbfacts.adm", facts);
        db.Load();
        DbFact->GetWholePointValue(MarketIdType(1, 0, 0)); // not the cached answer of the last case
        doc.PLList = ScalingList<double>();
        for (double t : c.trades)
            doc.PLList.Add(t);
        page().MultiplierEdit->SetText("1");
        ui::testing::Responder r;
        r.NextModal()
            .Expect("Select the Market(s) to include")
            .Do([](TForm&) { Tick(17); })
            .Press("OKButton");
        page().FindButton->Click();
        EXPECT_EQ(r.Messages().empty() ? "" : r.Messages()[0].text, c.error);
        EXPECT_EQ(StrToFloat(page().MultiplierEdit->Text()), c.shown);
        if (!c.error.empty()) EXPECT_EQ(page().ActiveControl(), page().MultiplierEdit);
        EXPECT_EQ(Factsheet2Form, nullptr);
        EXPECT_TRUE(r.Unexpected().empty());
    }
}

} // namespace
