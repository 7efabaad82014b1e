// A scrolled grid shows the rows and columns it was scrolled to, where an unscrolled grid would
// show them: below its fixed row and right of its fixed column, with their texts and selection.
#include <gtest/gtest.h>

#include <string>

#include "GridFixture.h"
#include "ui/testing/Render.h"

namespace {

std::string CellText(int row, int col) {
    return "r" + std::to_string(row) + "c" + std::to_string(col);
}

} // namespace

TEST(GridSmoke, RendersAScrolledGrid) {
    // 100 rows and 8 columns 60 wide, scrolled to row 40 and column 3, rows 42 and 43 selected.
    GridOnForm f(400, 300, 100, 8, 60);
    f.FillTexts();
    f.Grid().SetTopMostRow(40);
    f.Grid().SetLeftMostCol(3);
    f.Grid().SetRowSelected(42, true);
    f.Grid().SetRowSelected(43, true);
    GridOnForm::Settle();
    ASSERT_EQ(f.Grid().TopRow(), 40);
    ASSERT_EQ(f.Grid().LeftCol(), 3);
    ui::testing::RenderToPng(f.Form(), ui::testing::PngPath(KOVA_BINARY_DIR, "grid-smoke"));

    // The same picture, unscrolled: a grid that holds only what the scrolled one shows (its fixed
    // row and column, rows 40 to 99 and columns 3 to 7), with the same rows selected.
    const int firstRow = 40, firstCol = 3;
    GridOnForm shown(400, 300, 1 + 100 - firstRow, 1 + 8 - firstCol, 60);
    TLumoAndVesk2Grid& g = shown.Grid();
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c)
            g.SetText(r, c, CellText(r == 0 ? 0 : firstRow + r - 1, c == 0 ? 0 : firstCol + c - 1), false);
    g.SetRowSelected(42 - firstRow + 1, true);
    g.SetRowSelected(43 - firstRow + 1, true);
    g.InvalidateGrid();
    GridOnForm::Settle();
    ui::testing::RenderToPng(shown.Form(), ui::testing::PngPath(KOVA_BINARY_DIR, "grid-smoke-unscrolled"));

    const TCanvas& scrolled = f.Grid().PaintBox->Canvas();
    const TCanvas& expected = g.PaintBox->Canvas();
    ASSERT_EQ(scrolled.SurfaceWidth(), expected.SurfaceWidth());
    ASSERT_EQ(scrolled.SurfaceHeight(), expected.SurfaceHeight());
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < expected.SurfaceHeight(); ++y)
        for (int x = 0; x < expected.SurfaceWidth(); ++x)
            if (scrolled.Pixel(x, y) != expected.Pixel(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(differing, 0) << "the first at (" << firstX << ", " << firstY << ")";

    // And what that picture is: the selected rows 42 and 43 (y 60 to 99) in the highlight, the rows
    // beside them in the grid's white (looked at left of the centred texts of column 3, x 60 to
    // 119), the text of the first shown cell inside its rectangle (x 60 to 119, y 20 to 39).
    EXPECT_EQ(scrolled.Pixel(64, 70), ColorToRGB(clHighlight));
    EXPECT_EQ(scrolled.Pixel(64, 90), ColorToRGB(clHighlight));
    EXPECT_EQ(scrolled.Pixel(64, 50), clWhite);
    EXPECT_EQ(scrolled.Pixel(64, 110), clWhite);
    bool ink = false;
    for (int y = 21; y < 39 && !ink; ++y)
        for (int x = 61; x < 118 && !ink; ++x)
            ink = scrolled.Pixel(x, y) != clWhite;
    EXPECT_TRUE(ink) << "the text of row 40, column 3";
}
