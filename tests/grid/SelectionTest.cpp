// The selection model and its snapshot: what each operation selects and which parts it repaints.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "ui/testing/Input.h"

namespace {

// 400 x 300 client, 40 rows 20 high, six columns 50 wide; the grid itself is 400 wide.
struct Selection : ::testing::Test {
    GridOnForm f{400, 300, 40, 6, 50};
    TLumoAndVesk2Grid& g = f.Grid();
    std::vector<std::vector<int>> Pending() {
        std::vector<std::vector<int>> v;
        for (const TRect& r : g.PaintBox->PendingAreas())
            v.push_back({r.Left, r.Top, r.Right, r.Bottom});
        return v;
    }
    void Settle() { GridOnForm::Settle(); }
};

} // namespace

TEST_F(Selection, RowsAddUpAndOnlyTheChangedStripIsRepainted) {
    g.SetRowSelected(5, true);
    Settle();
    g.SetRowSelected(3, true);
    EXPECT_TRUE(g.GetRowSelected(3));
    EXPECT_TRUE(g.GetRowSelected(5));
    EXPECT_EQ(Pending(), (std::vector<std::vector<int>>{{0, 60, 400, 80}}));
    Settle();
    // A list of rows, from the last to the first; column flags and the rectangle go (and a column
    // selection had cleared the rows).
    g.SetColSelected(2, true);
    EXPECT_FALSE(g.GetRowSelected(5));
    ScalingList<int> rows;
    for (int r : {7, 8})
        rows.Add(r);
    g.SetRowsSelected(rows, true);
    EXPECT_FALSE(g.GetColSelected(2));
    EXPECT_TRUE(g.GetRowSelected(7) && g.GetRowSelected(8));
    EXPECT_FALSE(g.GetRowSelected(5));
}

TEST_F(Selection, AChangeOfKindRepaintsTheWholeGrid) {
    g.SetRectSelected({2, 2, 3, 3});
    Settle();
    int paints = g.PaintBox->PaintCount();
    g.SetRowSelected(3, true);
    EXPECT_EQ(g.GetRectSelected().Left, -1);
    EXPECT_EQ(g.PaintBox->PaintCount(), paints + 1) << "at once";
    EXPECT_TRUE(Pending().empty());
}

TEST_F(Selection, AMovedRectangleRepaintsTheCellsThatChanged) {
    g.SetRectSelected({2, 2, 3, 3});
    Settle();
    g.SetRectSelected({3, 2, 4, 3});
    // Columns 2 and 4 of rows 2 and 3: x 100..149 and 200..249, y 40..79.
    auto p = Pending();
    std::sort(p.begin(), p.end());
    EXPECT_EQ(p, (std::vector<std::vector<int>>{
                     {100, 40, 150, 60}, {100, 60, 150, 80}, {200, 40, 250, 60}, {200, 60, 250, 80}}));
    Settle();
    // Reaching below the rows shown: repainted only as far as the drawing area goes.
    g.SetRectSelected({3, 2, 3, 39});
    int lowest = 0;
    for (const auto& r : Pending())
        lowest = std::max(lowest, r[3]);
    EXPECT_EQ(lowest, 284);
    EXPECT_EQ(Pending().size(), 11u + 2u) << "rows 4 to 14 of column 3, rows 2 and 3 of column 4";
}

TEST_F(Selection, ClearingRepaintsOnlyWhenSomethingWasSelectedAndAskedFor) {
    Settle();
    int paints = g.PaintBox->PaintCount();
    g.ClearSelectionB(true);
    EXPECT_EQ(g.PaintBox->PaintCount(), paints);
    g.SetRowSelected(4, true);
    Settle();
    paints = g.PaintBox->PaintCount();
    g.ClearSelectionB(false);
    Settle();
    EXPECT_EQ(g.PaintBox->PaintCount(), paints);
    EXPECT_FALSE(g.GetRowSelected(4));
    g.SetRowSelected(4, true);
    Settle();
    paints = g.PaintBox->PaintCount();
    g.ClearSelectionB(true);
    EXPECT_EQ(g.PaintBox->PaintCount(), paints + 1);
}

TEST_F(Selection, NestedSnapshotsRepaintOnceWhenTheOuterOneApplies) {
    Settle();
    {
        TLumoAndVesk2Grid::SelectionChange outer(&g);
        g.SetRowSelected(6, true);
        g.SetRowSelected(6, false);
        g.SetRowSelected(7, true);
        EXPECT_TRUE(Pending().empty()) << "the inner ones do not repaint";
        EXPECT_EQ(GridProbe::Depth(g), 1);
    }
    EXPECT_EQ(Pending(), (std::vector<std::vector<int>>{{0, 140, 400, 160}})) << "row 6 ended as it began";
    EXPECT_EQ(GridProbe::Depth(g), 0);
}

TEST_F(Selection, ColumnFlagsBelongToDisplayPositionsAndTheLastColumnRepaintsToo) {
    f.DragColumn(2, 280);
    ASSERT_EQ(GridProbe::Order(g)[5], 2);
    g.ClearSelectionB(true);
    for (int c = 1; c < 6; ++c) {
        g.SetColSelected(c, true);
        EXPECT_TRUE(g.GetColSelected(c));
        g.SetColSelected(c, false);
        EXPECT_FALSE(g.GetColSelected(c));
    }
    Settle();
    // A Ctrl press on the last column's header changes its flag: its strip is repainted.
    ui::testing::MouseDown(*g.PaintBox, 275, 10, mbLeft, ssCtrl);
    EXPECT_TRUE(g.GetColSelected(5));
    EXPECT_EQ(Pending(), (std::vector<std::vector<int>>{{250, 0, 300, 300}}));
    ui::testing::MouseUp(*g.PaintBox, 275, 10, mbLeft, ssCtrl);
}
