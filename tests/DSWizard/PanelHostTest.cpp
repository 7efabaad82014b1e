// The market-selection page hosts its own factsheet panel: a factsheet dialog that comes and goes
// meanwhile leaves nothing in that panel (its column menu) and gets none of the page's texts.
#include <gtest/gtest.h>

#include <memory>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/SymbolPages.h"
#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "SymbolMarkets.h"
#include "ui/testing/Input.h"
#include "ui/testing/Responder.h"

namespace {

void ClickCell(TFactsheetPanel& p, int col, int row, TMouseButton button) {
    TRect cell;
    p.DrawGrid->GridtoXY(row, col, cell);
    ui::testing::MouseClick(*p.DrawGrid->PaintBox, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2,
                            button);
}

TEST(SelectionPagePanel, KeepsWorkingAfterAFactsheetDialogIsDeleted) {
    SymbolMarkets markets;
    TDataSeriesWizardMainForm driver(nullptr);
    auto dialog = std::make_unique<TFactsheet2Form>(nullptr);
    TDataSeriesWizardForm30 page(nullptr, &driver);
    driver.MarketType = 1;
    driver.ResultList.Add(1);
    driver.ResultList.Add(3);
    bool skip = false, goBack = false;
    page.EnterPage(true, skip, goBack);
    page.ShowForm();
    TFactsheetPanel& p = *page.FactsheetPanel;
    ASSERT_EQ(p.List.ShownCount(), 2);

    ui::testing::Responder r;
    // The column menu over the titles, while the dialog lives.
    r.PickMenu("");
    ClickCell(p, 2, 0, mbRight);
    EXPECT_EQ(r.Pending(), 0u);
    ASSERT_NE(p.ColumnsMenu, nullptr);
    // A tick on the page writes no count into the dialog.
    ClickCell(p, 0, 1, mbLeft);
    EXPECT_EQ(p.List.Shown(0)->Checked, 0);
    EXPECT_EQ(dialog->ResultsPanel->Caption(), "");

    // The dialog goes; the page's panel keeps its menus.
    dialog.reset();
    r.PickMenu("");
    ClickCell(p, 2, 0, mbRight);
    EXPECT_EQ(r.Pending(), 0u);
    ASSERT_NE(p.ColumnsMenu, nullptr);
    EXPECT_EQ(p.DrawGrid->PopupMenu(), p.ColumnsMenu);
    EXPECT_GT(p.ColumnsMenu->Items().Count(), 1);
    r.PickMenu("");
    ClickCell(p, 2, 1, mbRight);
    EXPECT_EQ(p.DrawGrid->PopupMenu(), p.PopupMenu);
    page.Hide();
}

} // namespace
