// The grid's geometry and scrolling: points to cells and back, visible counts, the scroll ranges
// and positions, and the writers of counts and widths.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "Util/Assert.h"
#include "support/Raised.h"
#include "ui/testing/Input.h"

using namespace ui::testing;

namespace {

// 400 x 300 client: a drawing area of 384 x 284 (both bars are 16 pixels), rows 20 high.
struct Geometry : ::testing::Test {
    GridOnForm f{400, 300, 20, 6, 50};
    TLumoAndVesk2Grid& g = f.Grid();
};

} // namespace

TEST(GridGeometry, PointsMapToCellsOwningTheirTopLineAndRightMostPixel) {
    // A drawing area of 200 x 284: three of the five scrolling columns fit.
    GridOnForm f(216, 300, 20, 6, 50);
    TLumoAndVesk2Grid& g = f.Grid();
    ASSERT_EQ(g.GridWidthP(), 200);
    ASSERT_EQ(g.GridHeightP(), 284);
    struct Case {
        int topRow, leftCol, x, y, row, col;
    } cases[] = {
        {1, 1, 0, 0, 0, 0},      {1, 1, 50, 19, 0, 0},    {1, 1, 51, 20, 1, 1},   {1, 1, 100, 39, 1, 1},
        {1, 1, 101, 40, 2, 2},   {1, 1, -5, -5, 0, 0},    {1, 4, 160, 30, 1, 6},  {1, 1, 5000, 5000, 14, 3},
        {10, 1, 10, 25, 10, 0},  {10, 1, 10, 5, 0, 0},    {10, 3, 60, 45, 11, 3}, {10, 3, 50, 45, 11, 0},
        {10, 3, 151, 45, 11, 5}, {10, 4, 160, 45, 11, 6},
    };
    for (const Case& c : cases) {
        g.SetTopMostRow(c.topRow);
        g.SetLeftMostCol(c.leftCol);
        ASSERT_EQ(g.TopRow(), c.topRow);
        ASSERT_EQ(g.LeftCol(), c.leftCol);
        int row = -9, col = -9;
        g.XYtoGrid(c.x, c.y, row, col);
        EXPECT_EQ(row, c.row) << c.x << "," << c.y << " top " << c.topRow;
        EXPECT_EQ(col, c.col) << c.x << "," << c.y << " left " << c.leftCol;
    }
    // Below the last row: one past it.
    g.SetTopMostRow(1);
    g.SetRowCount(5);
    int row = 0, col = 0;
    g.XYtoGrid(10, 150, row, col);
    EXPECT_EQ(row, 5);
}

TEST_F(Geometry, CellRectanglesSkipScrolledOutCellsAndCutAtTheEdges) {
    g.SetColWidths(5, 200); // the last column sticks out: 50 + 4 x 50 + 200 > 384
    g.SetTopMostRow(10);
    TRect r;
    g.GridtoXY(12, 2, r);
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Right, r.Bottom}), (std::vector<int>{100, 60, 150, 80}));
    g.GridtoXY(4, 2, r); // scrolled out: the place of the first scrollable row
    EXPECT_EQ(r.Top, 20);
    g.GridtoXY(12, 6, r); // one past the last column: no width
    EXPECT_EQ(r.Left, 450);
    EXPECT_EQ(r.Right, 450);
    g.GridtoClipXY(12, 5, r);
    EXPECT_EQ(r.Left, 250);
    EXPECT_EQ(r.Right, 384);
    g.GridtoClipXY(23, 1, r); // the row cut at the bottom
    EXPECT_EQ(r.Top, 280);
    EXPECT_EQ(r.Bottom, 284);
    g.RectToClipXY(14, 3, 11, 1, r);
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Right, r.Bottom}), (std::vector<int>{50, 40, 200, 120}));
    for (int bad : {-1, 6})
        EXPECT_EQ(RaisedText([&] { g.GridtoClipXY(12, bad, r); }), "invalid column in get clip rect");
}

TEST_F(Geometry, VisibleCountsAtAnExactFit) {
    EXPECT_EQ(g.VisibleRowCount(), 284 / 20 - 1);
    EXPECT_EQ(g.VisibleColCount(), 5) << "every column fits with room to spare";
    struct Case {
        std::vector<int> widths;
        int visible;
    } cases[] = {
        {{84, 50, 50, 50, 50, 50, 50}, 5}, // the sixth ends exactly on the edge: not counted
        {{84, 50, 50, 50, 50, 50, 51}, 5},
        {{84, 50, 50, 50, 50, 49, 50}, 6}, // one pixel to spare: all six count
        {{384, 50}, 1},                    // the fixed column fills the width exactly
        {{385, 50}, 0},                    // it overflows
    };
    for (const Case& c : cases) {
        g.SetColCount(static_cast<int>(c.widths.size()));
        for (size_t i = 0; i < c.widths.size(); ++i)
            g.SetColWidths(static_cast<int>(i), c.widths[i]);
        EXPECT_EQ(g.VisibleColCount(), c.visible) << c.widths.back();
    }
}

TEST_F(Geometry, ScrollRangesPagesAndEnabledStates) {
    struct Case {
        int rows, cols, width, vMax, vPage, hMax, hPage;
        bool vOn, hOn;
    } cases[] = {
        {20, 6, 50, 18, 12, 0, 4, true, false},  // every column fits
        {2, 6, 100, 0, 12, 3, 1, false, true},   // one scrollable row; two columns fit beside the fixed one
        {100, 12, 50, 98, 12, 5, 5, true, true}, // six of eleven fit: the last position shows them flush
    };
    for (const Case& c : cases) {
        g.SetRowCount(c.rows);
        g.SetColCount(c.cols);
        for (int i = 0; i < c.cols; ++i)
            g.SetColWidths(i, c.width);
        EXPECT_EQ(g.VertScrollBar->Max(), c.vMax) << c.rows;
        EXPECT_EQ(g.VertScrollBar->LargeChange(), c.vPage);
        EXPECT_EQ(g.VertScrollBar->Enabled(), c.vOn);
        EXPECT_EQ(g.HorzScrollBar->Max(), c.hMax) << c.cols << " x " << c.width;
        EXPECT_EQ(g.HorzScrollBar->LargeChange(), c.hPage);
        EXPECT_EQ(g.HorzScrollBar->Enabled(), c.hOn);
    }
    // At the last position the last column ends at the right edge or just inside it.
    g.SetLeftMostCol(100);
    EXPECT_EQ(g.LeftCol(), 6) << "clamped to the bar's range";
    TRect last;
    g.GridtoXY(1, 11, last);
    EXPECT_LE(last.Right, g.GridWidthP());
    EXPECT_GT(last.Right + 50, g.GridWidthP());
}

TEST_F(Geometry, ARelayoutKeepsTheRelativeScrollPosition) {
    g.SetColCount(12);
    for (int i = 0; i < 12; ++i)
        g.SetColWidths(i, 50);
    f.Form().SetClientSize(150, 300);
    g.SetBounds(0, 0, 150, 300);
    GridOnForm::Settle();
    ASSERT_EQ(g.HorzScrollBar->Max(), 10);
    g.SetLeftMostCol(1 + 4);
    g.SetBounds(0, 0, 400, 300);
    GridOnForm::Settle();
    EXPECT_EQ(g.HorzScrollBar->Max(), 5);
    EXPECT_EQ(g.HorzScrollBar->Position(), 2);
    EXPECT_EQ(g.LeftCol(), 3);
}

TEST_F(Geometry, WritersKeepTheirInvariants) {
    // The column order is the identity again after a count change, whatever was moved.
    f.DragColumn(2, 280);
    ASSERT_EQ(GridProbe::Order(g), (std::vector<int>{0, 1, 3, 4, 5, 2}));
    g.SetColWidths(1, 70);
    g.SetColCount(7);
    EXPECT_EQ(GridProbe::Order(g), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(GridProbe::Widths(g)[1], 70) << "widths of kept columns stay";
    EXPECT_EQ(GridProbe::Widths(g)[6], g.DefaultColWidth());
    EXPECT_FALSE(g.GetColSelected(6));

    // Rows added are unselected; shrinking keeps TopRow.
    g.SetRowSelected(4, true);
    g.SetRowCount(25);
    EXPECT_TRUE(g.GetRowSelected(4));
    EXPECT_FALSE(g.GetRowSelected(22));
    g.SetTopMostRow(8);
    g.SetRowCount(15);
    EXPECT_EQ(g.TopRow(), 1 + 7 * 13 / 23) << "the relayout keeps the relative position";
    EXPECT_EQ(g.TopRow(), g.VertScrollBar->Position() + g.FixedRows());

    // A new fixed row count always starts at the top; fixed columns only push LeftCol up.
    g.SetTopMostRow(6);
    g.SetFixedRows(2);
    EXPECT_EQ(g.TopRow(), 2);
    EXPECT_EQ(g.VertScrollBar->Position(), 0);
    for (int i = 0; i < 7; ++i)
        g.SetColWidths(i, 100);
    g.SetLeftMostCol(2);
    ASSERT_EQ(g.LeftCol(), 2);
    g.SetFixedCols(3);
    EXPECT_EQ(g.LeftCol(), 3);
    EXPECT_EQ(g.HorzScrollBar->Position(), 0);
    g.SetFixedCols(1);
    EXPECT_EQ(g.LeftCol(), g.HorzScrollBar->Position() + 1);

    // SetDefaultColWidth sets every width; a relayout later replaces the default, not the widths.
    g.SetDefaultColWidth(33);
    EXPECT_EQ(GridProbe::Widths(g), std::vector<int>(7, 33));
    g.SetBounds(0, 0, 390, 300);
    GridOnForm::Settle();
    EXPECT_EQ(GridProbe::Widths(g), std::vector<int>(7, 33));
    EXPECT_EQ(g.DefaultColWidth(), g.Canvas().TextWidth(" 20000000 "));
}

TEST_F(Geometry, ScrollingIntoView) {
    g.SetRowCount(200);
    // Centring: shown rows stay put; others come to the middle.
    g.MakeRowVisible(5);
    EXPECT_EQ(g.TopRow(), 1);
    g.MakeRowVisible(100);
    int n = (284 - 4) / 20 - 1;
    EXPECT_EQ(g.TopRow(), 100 - n / 2 - 1);
    g.MakeRowVisible(199);
    EXPECT_EQ(g.TopRow(), 199 - n / 2 - 1);
    // Least movement: the row becomes the last one shown, or the first.
    g.SetTopMostRow(1);
    g.MakeRowJustVisible(50);
    EXPECT_EQ(g.TopRow(), 50 - n + 1);
    g.MakeRowJustVisible(10);
    EXPECT_EQ(g.TopRow(), 10);

    // A column wider than the whole area ends up as the first scrolling column.
    g.SetColCount(8);
    for (int i = 0; i < 8; ++i)
        g.SetColWidths(i, 50);
    g.SetColWidths(6, 500);
    g.MakeColumnVisible(6);
    EXPECT_EQ(g.LeftCol(), 6);
    EXPECT_EQ(g.HorzScrollBar->Position(), 5);
    g.MakeColumnVisible(0);
    EXPECT_EQ(g.LeftCol(), 1);
}

TEST_F(Geometry, TheWheelAtEitherEndKeepsTopRowOnTheBar) {
    // The bar keeps its position within its range; TopRow follows it and rows never run off the end.
    int topChanges = 0;
    g.OnTopLeftChanged = [&](TObject* s) {
        EXPECT_EQ(s, &g);
        ++topChanges;
    };
    WheelAccumulator = 0;
    for (int i = 0; i < 30; ++i)
        Wheel(*g.PaintBox, 100, 100, -120);
    EXPECT_EQ(g.TopRow(), 19);
    EXPECT_EQ(g.TopRow(), g.VertScrollBar->Position() + g.FixedRows());
    EXPECT_EQ(topChanges, 18);
    for (int i = 0; i < 30; ++i)
        Wheel(*g.PaintBox, 100, 100, 120);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.VertScrollBar->Position(), 0);
    g.SetTopMostRow(-40);
    EXPECT_EQ(g.TopRow(), 1);
    g.SetTopMostRow(400);
    EXPECT_EQ(g.TopRow(), 19);
}

TEST_F(Geometry, RowFlagsOutOfStepWithTheRowCountStopTheProgramWhereChecksAreOn) {
    GridProbe::ResizeRowFlags(g, 5); // as a fault of the grid would leave them: 20 rows, 5 flags
    if constexpr (kova::kAssertionsOn) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(g.SetColCount(7), "invariant broken: FSelectedRows.Count\\(\\) == RowCount_");
    } else {
        g.SetColCount(7); // the check is compiled out
        EXPECT_EQ(g.ColCount(), 7);
    }
}
