#include <gtest/gtest.h>

#include "GridFixture.h"
#include "ui/testing/Render.h"

TEST(GridSmoke, RendersAScrolledGrid) {
    GridOnForm f(400, 300, 100, 8, 60);
    f.FillTexts();
    f.Grid().SetTopMostRow(40);
    f.Grid().SetLeftMostCol(3);
    f.Grid().SetRowSelected(42, true);
    f.Grid().SetRowSelected(43, true);
    GridOnForm::Settle();
    EXPECT_EQ(f.Grid().TopRow(), 40);
    EXPECT_EQ(f.Grid().LeftCol(), 3);
    ui::testing::RenderToPng(f.Form(), ui::testing::PngPath(KOVA_BINARY_DIR, "grid-smoke"));
}
