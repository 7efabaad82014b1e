// The market factsheet dialog on the demo suite, driven as a user drives it: scripted responder,
// simulated mouse and keys, timers running.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "Util/Settings.h"
#include "factsheetdb/DemoSuite.h"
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
    return RunUntil([&] { return !p.TabTimer->Enabled() && p.List.ShownCount() > 0; }, 5000);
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
            sortItem = p.SortDD->ItemIndex();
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
            script.Do([&](TForm&) { ui::testing::PressKey(*dialog.Panel->LocatorEdit, vk::Escape, 0, 27); });
        if (way == 2) script.Close(mrCancel);
        EXPECT_EQ(dialog.ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false), 2) << way;
        EXPECT_EQ(dialog.ChosenMarkets.GetCount(), 0) << way;
    }
}

} // namespace
