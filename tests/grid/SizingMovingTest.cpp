// Column sizing and moving in the header row, by simulated input.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"

using namespace ui::testing;

namespace {

// 400 x 300 client, 20 rows 20 high, six columns 50 wide: column c ends at x = 50 (c + 1).
struct SizingMoving : ::testing::Test {
    GridOnForm f{400, 300, 20, 6, 50};
    TLumoAndVesk2Grid& g = f.Grid();
    TLMVGridPaintBox& box = *g.PaintBox;
    std::vector<TColor> Column(int x) {
        std::vector<TColor> v;
        for (int y = 0; y < 80; y += 3) // rows 0 to 3
            v.push_back(box.Canvas().Pixel(x, y));
        return v;
    }
};

} // namespace

TEST_F(SizingMoving, TheSizingEdgeRunsFromThreeLeftToOneRightOfAColumnsEdge) {
    struct Case {
        int offset;
        bool sizing;
    } cases[] = {{-4, false}, {-3, true}, {0, true}, {1, true}, {2, false}};
    int downs = 0;
    g.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    for (const Case& c : cases) {
        downs = 0;
        MouseDown(box, 150 + c.offset, 10); // the right edge of column 2
        EXPECT_EQ(GridProbe::SizingCol(g) == 2, c.sizing) << c.offset;
        EXPECT_EQ(downs, c.sizing ? 0 : 1) << "a press that starts sizing is not reported";
        MouseUp(box, 150 + c.offset, 10);
        g.SetColWidths(2, 50);
    }
    // The cursor shows the edge on every move over the header row.
    MouseMove(box, 149, 10);
    EXPECT_EQ(box.Cursor(), crHSplit);
    MouseMove(box, 140, 10);
    EXPECT_EQ(box.Cursor(), crArrow);
    MouseMove(box, 149, 50);
    EXPECT_EQ(box.Cursor(), crArrow) << "only in the header row";
}

TEST_F(SizingMoving, SizingDrawsAnInvertingGuideAndStoresTheWidthUnlessRefused) {
    g.SetRowSelected(4, true);
    GridOnForm::Settle();
    std::vector<TColor> at160 = Column(160), at200 = Column(200);
    MouseDown(box, 150, 10);
    MouseMove(box, 160, 10);
    EXPECT_NE(Column(160), at160) << "the guide line";
    RenderToPng(f.Form(), PngPath(KOVA_BINARY_DIR, "grid-column-sizing"));
    MouseMove(box, 200, 10);
    EXPECT_EQ(Column(160), at160) << "drawn twice, the line leaves the pixels as they were";
    EXPECT_NE(Column(200), at200);
    std::vector<int> asked;
    g.OnCanColumnSize = [&](TObject* s, int col, int size, bool& allow) {
        EXPECT_EQ(s, &g);
        asked = {col, size};
        allow = false;
    };
    MouseUp(box, 200, 10);
    EXPECT_EQ(asked, (std::vector<int>{2, 100}));
    EXPECT_EQ(g.GetColWidths(2), 50) << "refused";
    EXPECT_FALSE(g.GetRowSelected(4)) << "sizing drops the selection all the same";
    EXPECT_EQ(Column(200), at200) << "the guide is gone";
    EXPECT_EQ(GridProbe::SizingCol(g), -1);

    // Allowed: the width is stored; dragged left of the column it is one pixel.
    g.OnCanColumnSize = nullptr;
    MouseDown(box, 150, 10);
    MouseUp(box, 180, 10);
    EXPECT_EQ(g.GetColWidths(2), 80);
    MouseDown(box, 180, 10);
    MouseUp(box, 20, 10);
    EXPECT_EQ(g.GetColWidths(2), 1);
}

TEST_F(SizingMoving, MovingAColumnWithoutAHandlerReordersTheGridsOwnColumns) {
    g.SetOptions(goColMoving);
    f.FillTexts();
    g.SetColWidths(2, 60);
    // A press on an unselected header selects it; the next press drags it.
    MouseClick(box, 125, 10);
    ASSERT_TRUE(g.GetColSelected(2));
    MouseDown(box, 125, 10);
    EXPECT_EQ(GridProbe::MoveFromCol(g), 2);
    MouseMove(box, 295, 10); // over column 5 (x 260..309)
    EXPECT_EQ(GridProbe::MoveToCol(g), 5);
    RenderToPng(f.Form(), PngPath(KOVA_BINARY_DIR, "grid-column-moving"));
    MouseUp(box, 295, 10);
    EXPECT_EQ(GridProbe::Order(g), (std::vector<int>{0, 1, 3, 4, 5, 2}));
    EXPECT_EQ(GridProbe::Widths(g), (std::vector<int>{50, 50, 50, 50, 50, 60}));
    EXPECT_TRUE(g.GetColSelected(5));
    EXPECT_FALSE(g.GetColSelected(2));
    EXPECT_EQ(g.GetText(1, 5), "r1c2") << "the texts follow their column";
    EXPECT_EQ(g.GetText(1, 2), "r1c3");
}

TEST_F(SizingMoving, MovingWithAHandlerLeavesTheOrderToIt) {
    g.SetOptions(goColMoving);
    std::vector<std::pair<int, int>> moves;
    g.OnColumnMoved = [&](TObject* s, int from, int to) {
        EXPECT_EQ(s, &g);
        moves.push_back({from, to});
    };
    g.SetColWidths(2, 60);
    g.SetColSelected(2, true);
    MouseDown(box, 125, 10);
    MouseMove(box, 280, 10);
    MouseUp(box, 280, 10);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 5}}));
    EXPECT_EQ(GridProbe::Order(g), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(GridProbe::Widths(g)[5], 60);
    EXPECT_TRUE(g.GetColSelected(5));

    // Released where it started: reported with equal indices, nothing else changes.
    MouseDown(box, 275, 10);
    GridOnForm::Settle();
    int paints = box.PaintCount();
    MouseUp(box, 275, 10);
    GridOnForm::Settle();
    EXPECT_EQ(moves.back(), (std::pair<int, int>{5, 5}));
    EXPECT_EQ(GridProbe::Widths(g)[5], 60);
    EXPECT_EQ(box.PaintCount(), paints);

    // Over the fixed column with the grid scrolled fully left, the target is the first scrolling one.
    MouseDown(box, 275, 10);
    MouseMove(box, 10, 10);
    MouseUp(box, 10, 10);
    EXPECT_EQ(moves.back(), (std::pair<int, int>{5, 1}));
}
