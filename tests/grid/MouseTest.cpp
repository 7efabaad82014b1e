// Mouse selection by simulated input: presses with Ctrl and Shift, sweeps and their auto-scroll,
// releases, double clicks, hints and the cell under a point.
#include <gtest/gtest.h>

#include <algorithm>

#include "GridFixture.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

using namespace ui::testing;

namespace {

// 400 x 300 client, 40 rows 20 high, nine columns 40 wide (x of column c: 40c .. 40c + 39).
struct Mouse : ::testing::Test {
    GridOnForm f{400, 300, 40, 9, 40};
    TLumoAndVesk2Grid& g = f.Grid();
    TLMVGridPaintBox& box = *g.PaintBox;
    std::vector<int> SelectedCols() {
        std::vector<int> v;
        for (int c = 0; c < g.ColCount(); ++c)
            if (g.GetColSelected(c)) v.push_back(c);
        return v;
    }
    std::vector<int> SelectedRows() {
        std::vector<int> v;
        for (int r = 0; r < g.RowCount(); ++r)
            if (g.GetRowSelected(r)) v.push_back(r);
        return v;
    }
    void Click(int x, int y, TShiftState s = 0, TMouseButton b = mbLeft) { MouseClick(box, x, y, b, s); }
};

} // namespace

TEST_F(Mouse, CtrlAndShiftOnHeadersAndCells) {
    // Ctrl on a column header toggles it; rows and the rectangle go.
    g.SetRowSelected(4, true);
    Click(140, 10, ssCtrl);
    EXPECT_EQ(SelectedCols(), (std::vector<int>{3}));
    EXPECT_TRUE(SelectedRows().empty());
    Click(140, 10, ssCtrl);
    EXPECT_TRUE(SelectedCols().empty());

    // Shift from the header of column 1 while 3 and 7 are selected: 1 and 2 join, 4 to 6 stay out.
    Click(140, 10, ssCtrl);
    Click(300, 10, ssCtrl);
    Click(60, 10, ssShift);
    EXPECT_EQ(SelectedCols(), (std::vector<int>{1, 2, 3, 7}));
    Click(220, 10, ssShift); // between the lowest and the highest: the inside is filled
    EXPECT_EQ(SelectedCols(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // Ctrl on a row header toggles the row; Shift extends the rows.
    Click(10, 50, ssCtrl); // row 2
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
    EXPECT_TRUE(SelectedCols().empty());
    Click(10, 110, ssShift); // row 5
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5}));

    // On cells they grow the rectangle.
    Click(100, 70, ssCtrl); // (3, 2)
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{2, 3, 2, 3}));
    EXPECT_TRUE(SelectedRows().empty());
    Click(180, 130, ssShift); // (6, 4)
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{2, 3, 4, 6}));
}

// In row mode Ctrl and Shift work on whole rows wherever the row is pressed: Shift extends the
// rows picked to the row pressed, Ctrl adds a row or takes it off. So it is with a fixed column,
// whose row header the press stands for, and so without one (no rectangle over the first cells).
TEST_F(Mouse, RowModeCtrlAndShiftPickWholeRowsWithOrWithoutAFixedColumn) {
    g.SetOptions(goRowSelect);
    for (int fixedCols : {1, 0}) {
        SCOPED_TRACE(fixedCols);
        g.SetFixedCols(fixedCols);
        g.SetLeftMostCol(fixedCols);
        Click(100, 50);           // row 2
        Click(100, 110, ssShift); // row 5
        EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
        Click(100, 170, ssCtrl); // row 8
        EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5, 8}));
        Click(100, 70, ssCtrl); // row 3
        EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 4, 5, 8}));
        Click(100, 130, ssShift); // row 6, inside the picks: the gaps inside fill
        EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(g.GetRectSelected().Left, -1) << "no rectangle";
        EXPECT_TRUE(SelectedCols().empty());
        g.ClearSelectionB(true);
    }
}

TEST_F(Mouse, CtrlOrShiftRightOfTheLastColumnOrBelowTheLastRowTakesTheLastOne) {
    Responder responder;
    g.SetRowCount(8);
    Click(370, 70, ssCtrl); // right of column 8 (which ends at 359), row 3
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{8, 3, 8, 3}));
    Click(100, 250, ssShift); // below row 7
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{2, 3, 8, 7}));
    Click(370, 10, ssCtrl); // a header right of the last column: the last column
    EXPECT_EQ(SelectedCols(), (std::vector<int>{8}));
    GridOnForm::Settle();
    EXPECT_TRUE(responder.Messages().empty()) << "no error about the clip rectangle";
}

TEST_F(Mouse, APlainPressOnACutCellScrollsItIntoView) {
    // Column 9 (x 360..399 when unscrolled) is cut at the right edge, 384.
    g.SetColCount(12);
    for (int c = 0; c < 12; ++c)
        g.SetColWidths(c, 40);
    Click(375, 50);
    EXPECT_EQ(g.LeftCol(), 2) << "one column was enough";
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{9, 2, 9, 2}));
    // A column wider than the area becomes the first scrolling one, no further.
    g.SetLeftMostCol(1);
    g.SetColWidths(5, 500);
    Click(250, 50);
    EXPECT_EQ(g.LeftCol(), 5) << "until the wide column is the first scrolling one";
}

TEST_F(Mouse, TheRightButtonSelectsNothingButIsReported) {
    std::vector<TMouseButton> downs;
    g.OnMouseDown = [&](TObject* s, TMouseButton b, TShiftState, int, int) {
        EXPECT_EQ(s, &g);
        downs.push_back(b);
    };
    int ups = 0;
    g.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    Click(100, 70, 0, mbRight);
    EXPECT_EQ(g.GetRectSelected().Left, -1);
    EXPECT_EQ(downs, (std::vector<TMouseButton>{mbRight}));
    EXPECT_EQ(ups, 1);
}

TEST_F(Mouse, ARowSweepTrailsOneMoveBehindUntilTheRelease) {
    g.SetOptions(goRowSelect);
    MouseDown(box, 100, 110); // row 5
    EXPECT_EQ(SelectedRows(), (std::vector<int>{5}));
    for (int y : {130, 150, 170}) // rows 6, 7, 8
        MouseMove(box, 100, y);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{5, 6, 7})) << "while the pointer rests on row 8";
    EXPECT_EQ(g.GetRectSelected().Left, -1);
    bool asked = false;
    g.OnCanSelect = [&](TObject*) {
        asked = true;
        return true;
    };
    MouseUp(box, 100, 170);
    EXPECT_TRUE(asked);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(GridProbe::KeyRow(g), 5);
    RenderToPng(f.Form(), PngPath(KOVA_BINARY_DIR, "grid-rows-selected"));

    // A refusal after the sweep leaves nothing selected.
    g.OnCanSelect = [](TObject*) { return false; };
    MouseDown(box, 100, 50);
    MouseMove(box, 100, 90);
    MouseUp(box, 100, 90);
    EXPECT_TRUE(SelectedRows().empty());
}

TEST_F(Mouse, ASweepHeldBeyondTheEdgeScrollsOneRowPerTick) {
    MouseDown(box, 100, 50);
    MouseMove(box, 100, 290); // below the drawing area (284), standing still
    EXPECT_EQ(g.TopRow(), 2) << "the move itself scrolls once";
    ASSERT_TRUE(g.SelectionScrollTimer->Enabled());
    EXPECT_EQ(g.SelectionScrollTimer->Interval(), 100);
    for (int tick = 1; tick <= 5; ++tick) {
        g.SelectionScrollTimer->OnTimer(g.SelectionScrollTimer);
        EXPECT_EQ(g.TopRow(), 2 + tick);
    }
    // The real timer goes on by itself until the bar's maximum.
    RunUntil([&] { return g.TopRow() >= 10; });
    EXPECT_GE(g.TopRow(), 10);
    MouseUp(box, 100, 290);
    EXPECT_FALSE(g.SelectionScrollTimer->Enabled());
    TGridRect r = g.GetRectSelected();
    EXPECT_EQ(r.Top, 2);
    EXPECT_EQ(r.Bottom, g.TopRow() + 12) << "the row under the point before the last scroll step";
    RenderToPng(f.Form(), PngPath(KOVA_BINARY_DIR, "grid-rectangle"));
}

TEST_F(Mouse, ADoubleClickOpensTheEditorAndItsPressIsSwallowed) {
    g.SetOptions(goEditing);
    f.FillTexts();
    std::vector<std::vector<int>> cells;
    int dbl = 0;
    g.OnDblClick = [&](TObject* s) {
        EXPECT_EQ(s, &g);
        ++dbl;
    };
    g.OnDblClickCell = [&](TObject*, int x, int y, int col, int row) { cells.push_back({x, y, col, row}); };
    DoubleClick(box, 100, 70); // cell (3, 2)
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(cells, (std::vector<std::vector<int>>{{100, 70, 2, 3}}));
    EXPECT_TRUE(g.EditEdit->Visible()) << "the press that came with the double click was ignored";
    EXPECT_EQ(g.EditEdit->Text(), "r3c2");
    EXPECT_FALSE(GridProbe::SkipNextMouseDown(g));
    // The next press closes the editor again.
    Click(180, 130);
    EXPECT_FALSE(g.EditEdit->Visible());
}

TEST_F(Mouse, AFailingDoubleClickIsShownAsAnException) {
    Responder responder;
    responder.Answer(MsgResult::OK);
    g.OnDblClick = [](TObject*) { throw EErrort("no such market"); };
    DoubleClick(box, 100, 70);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].caption, "Exception");
    EXPECT_EQ(responder.Messages()[0].text, "no such market");
}

TEST_F(Mouse, CellsUnderAPointAndHints) {
    g.SetOptions(goColMoving);
    g.SetColSelected(2, true);
    MouseDown(box, 100, 10);
    MouseMove(box, 220, 10);
    MouseUp(box, 220, 10);
    ASSERT_EQ(GridProbe::Order(g), (std::vector<int>{0, 1, 3, 4, 5, 2, 6, 7, 8}));
    int col = 0, row = 0;
    g.MouseToCell(210, 70, col, row);
    EXPECT_EQ(col, 2) << "the logical column";
    EXPECT_EQ(row, 3);
    g.MouseToCell(370, 70, col, row);
    EXPECT_EQ(col, 9);

    f.FillTexts();
    g.SetShowCellAsHint(true);
    MouseMove(box, 210, 70);
    EXPECT_EQ(g.Hint(), "r3c5") << "the text of the display column";
    std::vector<int> asked;
    g.OnGridHint = [&](TObject*, int c, int r, AnsiString& value) {
        asked = {c, r};
        value = "market " + std::to_string(r);
    };
    MouseMove(box, 210, 90);
    EXPECT_EQ(asked, (std::vector<int>{5, 4})) << "the display column";
    EXPECT_EQ(g.Hint(), "market 4");
    EXPECT_EQ(box.Hint(), "market 4") << "what the pointer is over asks for the same";
    EXPECT_EQ(Application->HintText(), "market 4");
}

TEST_F(Mouse, AHeaderSweepInvertsTheColumnsAtOnce) {
    TCanvas& cv = box.Canvas();
    GridOnForm::Settle();
    TColor before = cv.Pixel(100, 100), beforeFar = cv.Pixel(180, 100);
    MouseDown(box, 60, 10); // column 1
    GridOnForm::Settle();
    ASSERT_EQ(SelectedCols(), (std::vector<int>{1}));
    MouseMove(box, 140, 10); // to column 3
    EXPECT_EQ(SelectedCols(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cv.Pixel(100, 100), (~before) & 0xFFFFFF) << "column 2 inverted before any repaint";
    EXPECT_EQ(cv.Pixel(180, 100), beforeFar) << "column 4 untouched";
    RenderToPng(f.Form(), PngPath(KOVA_BINARY_DIR, "grid-header-sweep"));
    MouseMove(box, 100, 10); // back to column 2
    EXPECT_EQ(SelectedCols(), (std::vector<int>{1, 2}));
    MouseUp(box, 100, 10);
    EXPECT_EQ(GridProbe::ColAnchor(g), 2);
    GridOnForm::Settle();
    EXPECT_EQ(cv.Pixel(100, 100), ColorToRGB(clHighlight));
    // The same along the row headers.
    MouseDown(box, 10, 50); // row 2
    MouseMove(box, 10, 90); // row 4
    MouseUp(box, 10, 90);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(GridProbe::RowAnchor(g), 4);
    EXPECT_TRUE(SelectedCols().empty());
}

TEST_F(Mouse, TheRightButtonShowsTheMenuThatTheReleaseHandlerLeft) {
    // Like the factsheet panel: the titles get one menu, the rows another, switched in OnMouseUp.
    TPopupMenu titles(&f.Form()), table(&f.Form());
    std::string chosen;
    titles.Items().Add("Columns", [&](TObject*) { chosen = "titles"; });
    table.Items().Add("Select All", [&](TObject*) { chosen = "table"; });
    g.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        int col = 0, row = 0;
        g.MouseToCell(x, y, col, row);
        if (b == mbRight) g.SetPopupMenu(row == 0 ? &titles : &table);
    };
    Responder responder;
    responder.PickMenu("Columns");
    Click(100, 10, 0, mbRight);
    EXPECT_EQ(chosen, "titles");
    responder.PickMenu("Select All");
    Click(100, 70, 0, mbRight);
    EXPECT_EQ(chosen, "table");
}

TEST(GridNeverLaidOut, PaintsNothing) {
    TForm form(nullptr);
    auto* g = new TLumoAndVesk2Grid(&form);
    EXPECT_EQ(g->Options(), 0u) << "a new grid has no options";
    EXPECT_EQ(GridProbe::Widths(*g).size(), 0u);
    int drawn = 0;
    g->OnDrawCell = [&](TObject*, int, int, const TRect&, const TRect&, TGridDrawState, TCanvas*, bool) {
        ++drawn;
    };
    g->PaintBoxPaint(g->PaintBox);
    EXPECT_EQ(drawn, 0);
}

TEST_F(Mouse, WithRangeSelectionASweepHoldsTheMouseUntilTheReleaseOrAFocusLoss) {
    g.SetOptions(goRangeSelect);
    MouseDown(box, 100, 70);
    EXPECT_TRUE(box.MouseCapture());
    MouseUp(box, 100, 70);
    EXPECT_FALSE(box.MouseCapture());
    // A focus loss in the middle stops the capture and the auto-scroll; the sweep ends at the release.
    auto* other = new TEdit(&f.Form());
    other->SetBounds(0, 0, 10, 10);
    MouseDown(box, 100, 70);
    MouseMove(box, 100, 290);
    ASSERT_TRUE(g.SelectionScrollTimer->Enabled());
    other->SetFocus();
    EXPECT_FALSE(box.MouseCapture());
    EXPECT_FALSE(g.SelectionScrollTimer->Enabled());
    EXPECT_GE(GridProbe::CellSweepAnchorRow(g), 0) << "still sweeping";
    MouseUp(box, 100, 290);
    EXPECT_EQ(GridProbe::CellSweepAnchorRow(g), -1);
}

TEST_F(Mouse, APressAfterALostReleaseEndsTheUnfinishedInteraction) {
    // Sizing starts on the right edge of column 2 (x 119); the focus goes before the release.
    auto* other = new TEdit(&f.Form());
    other->SetBounds(0, 0, 10, 10);
    MouseDown(box, 119, 10);
    ASSERT_EQ(GridProbe::SizingCol(g), 2);
    other->SetFocus();
    int downs = 0;
    g.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    MouseDown(box, 100, 70); // the cell (3, 2): a sweep starts in place of the sizing
    EXPECT_EQ(downs, 1) << "the press is reported";
    EXPECT_EQ(GridProbe::SizingCol(g), -1);
    MouseMove(box, 180, 130);
    MouseUp(box, 180, 130);
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{2, 3, 4, 6}));
    EXPECT_EQ(GridProbe::CellSweepAnchorRow(g), -1);
    EXPECT_EQ(g.GetColWidths(2), 40) << "the sizing left unfinished stored nothing";
    MouseMove(box, 200, 10);
    MouseClick(box, 220, 70);
    EXPECT_EQ(downs, 2) << "and later presses are reported too";
}
