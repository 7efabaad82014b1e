// The grid's painting, checked by pixels: the colours by cell kind, the shading and raised lines of
// fixed cells, lines of cut cells, text placement, the fill past the table and the owner's drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "GridFixture.h"
#include "ui/testing/PlainGrid.h"
#include "Util/RandomRound.h"
#include "support/Raised.h"
#include "ui/Internal.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

// 400 x 300 client, rows 20 high, six columns 50 wide, no texts: each cell is its background.
struct Paint : ::testing::Test {
    GridOnForm f{400, 300, 20, 6, 50};
    TLumoAndVesk2Grid& g = f.Grid();
    TColor Px(int x, int y) { return f.Pixel(x, y); }
    static TColor Rgb(TColor c) { return ColorToRGB(c); }
};

// The leftmost and rightmost x of pixels in a row band that differ from the background.
std::pair<int, int> InkSpan(TCanvas& c, int left, int right, int top, int bottom, TColor background) {
    int lo = 1 << 30, hi = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (c.Pixel(x, y) != background) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

} // namespace

TEST_F(Paint, CellColoursFollowTheirKind) {
    g.SetRowSelected(3, true);
    // Cell (3, 2) is x 100..149, y 60..79; (4, 2) below it is a normal cell.
    EXPECT_EQ(Px(120, 65), Rgb(clHighlight)) << "selected";
    EXPECT_EQ(Px(120, 85), clWhite) << "normal: LMVGColor, white";
    EXPECT_NE(Px(25, 65), Rgb(clHighlight)) << "the fixed cell of a selected row stays grey";
    // Lines of normal cells: right and bottom edge in the button face colour.
    EXPECT_EQ(Px(149, 85), Rgb(clBtnFace));
    EXPECT_EQ(Px(120, 99), Rgb(clBtnFace));
    // A selected cell's lines are drawn in the button face too (they belong to the cell, not the state).
    EXPECT_EQ(Px(149, 65), Rgb(clBtnFace));

    // A dark background gets white text; the colour writer repaints.
    g.SetColor(clNavy);
    g.SetText(5, 2, "WWWW", true);
    GridOnForm::Settle();
    EXPECT_EQ(Px(102, 105), clNavy);
    auto ink = InkSpan(g.PaintBox->Canvas(), 101, 148, 101, 118, clNavy);
    ASSERT_GE(ink.second, ink.first);
    bool white = false;
    for (int x = ink.first; x <= ink.second && !white; ++x)
        for (int y = 101; y < 118 && !white; ++y)
            white = Px(x, y) == clWhite;
    EXPECT_TRUE(white) << "ContrastTextColor of navy";
    int paints = g.PaintBox->PaintCount();
    g.SetColor(clNavy);
    GridOnForm::Settle();
    EXPECT_EQ(g.PaintBox->PaintCount(), paints) << "the same colour repaints nothing";
}

TEST_F(Paint, FixedCellsAreShadedInTenBandsAndRaised) {
    // Fixed cell (0, 1): x 50..99, y 0..19; its bands are 2 pixels high.
    TColor from = Rgb(cl3DLight), to = clSilver;
    for (int band = 1; band < 9; ++band) {
        auto step = [&](int shift) {
            int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
            return a + RoundToInt(band * double(b - a) / 10);
        };
        TColor want = RGB(step(0), step(8), step(16));
        EXPECT_EQ(Px(75, 2 * band), want) << "band " << band;
        EXPECT_EQ(Px(75, 2 * band + 1), want) << "band " << band;
    }
    EXPECT_EQ(Px(50, 10), Rgb(clBtnHighlight)) << "light left edge";
    EXPECT_EQ(Px(75, 0), Rgb(clBtnHighlight)) << "light top edge";
    EXPECT_EQ(Px(99, 10), Rgb(clBtnShadow)) << "dark right edge";
    EXPECT_EQ(Px(75, 19), Rgb(clBtnShadow)) << "dark bottom edge";
    EXPECT_EQ(Px(0, 30), Rgb(clBtnHighlight)) << "column 0 gets its left highlight by default";
    EXPECT_EQ(Px(30, 0), Rgb(clBtnHighlight)) << "row 0 its top highlight";
    g.SetDrawFirstColumnLeftFixedHighLight(false);
    g.SetDrawFirstRowTopFixedHighLight(false);
    g.InvalidateGrid();
    EXPECT_NE(Px(0, 30), Rgb(clBtnHighlight));
    EXPECT_NE(Px(30, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(Px(50, 10), Rgb(clBtnHighlight)) << "other columns keep theirs";
}

TEST_F(Paint, ACellCutAtTheEdgeHasNoRightLineAndTheRestIsFilled) {
    g.SetColWidths(5, 200); // x 250..449: cut at the right edge (384)
    g.SetColor(clYellow);
    GridOnForm::Settle();
    EXPECT_EQ(Px(249, 50), Rgb(clBtnFace)) << "the neighbour that fits has its line";
    EXPECT_EQ(Px(382, 50), clYellow) << "no line where the cut cell ends";
    EXPECT_EQ(Px(300, 59), Rgb(clBtnFace)) << "its bottom line runs to the cut";

    // Right of the last column and below the last row the grid's colour fills the area.
    g.SetColWidths(5, 50);
    g.SetRowCount(5);
    GridOnForm::Settle();
    EXPECT_EQ(Px(350, 50), clYellow);
    EXPECT_EQ(Px(50, 250), clYellow);
    EXPECT_EQ(Px(383, 283), clYellow);
}

TEST_F(Paint, TextsAreAlignedLeftRightOrCentredAndRightAlignedTextNeverStartsLeftOfZero) {
    TCanvas& cv = g.PaintBox->Canvas();
    const TColor white = clWhite;
    g.SetText(2, 2, "Wi", true); // cell x 100..149, y 40..59
    struct Case {
        TAlignment a;
        int lo, hi; // where the ink may start / must end
    } cases[] = {
        {taLeftJustify, 100, 125},
        {taCenter, 115, 135},
        {taRightJustify, 120, 149 - cv.TextWidth(".")},
    };
    for (const Case& c : cases) {
        g.SetTextAlignment(c.a);
        GridOnForm::Settle();
        auto ink = InkSpan(cv, 101, 148, 41, 58, white);
        EXPECT_GE(ink.first, c.lo) << int(c.a);
        EXPECT_LE(ink.first, c.hi) << int(c.a);
        EXPECT_LE(ink.second, c.hi + 14) << int(c.a);
    }
    // Right-aligned text wider than its fixed cell starts at x = 0, as left-aligned text does.
    g.SetText(3, 0, "WWWWWWWWWWWW", false);
    g.SetTextAlignment(taRightJustify);
    GridOnForm::Settle();
    std::vector<TColor> right;
    for (int x = 1; x < 40; ++x)
        right.push_back(Px(x, 70));
    g.SetTextAlignment(taLeftJustify);
    GridOnForm::Settle();
    std::vector<TColor> left;
    for (int x = 1; x < 40; ++x)
        left.push_back(Px(x, 70));
    EXPECT_EQ(right, left);

    ui::testing::Responder responder;
    g.SetTextAlignment(static_cast<TAlignment>(7));
    EXPECT_EQ(RaisedText([&] { g.DrawCellOnCanvas(2, 2, &cv); }), "Unknown Justify");
    // The repaint that the writer made reports it after the paint.
    ui::testing::RunUntil([&] { return !responder.Messages().empty(); });
    ASSERT_FALSE(responder.Messages().empty());
    EXPECT_EQ(responder.Messages()[0].text.substr(0, 15), "Unknown Justify");
    g.SetTextAlignment(taCenter);
}

TEST_F(Paint, TheOwnersDrawingGetsTheLogicalColumnAndTheCanvasComesBack) {
    // Display column 2 shows logical column 3 after a move without a handler.
    f.DragColumn(2, 280);
    ASSERT_EQ(GridProbe::Order(g)[2], 3);
    g.ClearSelectionB(true);
    g.SetRowSelected(4, true);

    struct Call {
        int col, row;
        TGridDrawState state;
        bool printing;
        TColor backgroundBefore;
    };
    std::vector<Call> calls;
    TCanvas& cv = g.PaintBox->Canvas();
    g.OnDrawCell = [&](TObject* s, int col, int row, const TRect& full, const TRect&, TGridDrawState st,
                       TCanvas* c, bool printing) {
        EXPECT_EQ(s, &g);
        calls.push_back({col, row, st, printing, c->Pixel(full.Left + 5, full.Top + 5)});
        c->Font().SetColor(clRed);
        c->Pen().Color = clRed;
        c->Pen().Style = psDot;
        c->Brush().Color = clLime;
        c->Brush().Style = TBrushStyle::bsClear;
        c->Brush().Style = TBrushStyle::bsSolid;
        c->FillRect({full.Left + 10, full.Top + 2, full.Left + 20, full.Top + 8});
        c->Brush().Style = TBrushStyle::bsClear;
    };
    for (bool defaultDrawing : {true, false}) {
        g.SetDefaultDrawing(defaultDrawing);
        calls.clear();
        cv.Brush().Color = clAqua; // what the grid must not leave behind
        g.DrawCellOnCanvas(4, 2, &cv);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].col, 3) << "the logical column";
        EXPECT_EQ(calls[0].row, 4);
        EXPECT_EQ(calls[0].state, gdSelected);
        EXPECT_FALSE(calls[0].printing);
        EXPECT_EQ(cv.Font().Color(), clWhite) << "restored to the selected cell's colours";
        EXPECT_EQ(cv.Brush().Style, TBrushStyle::bsSolid);
        EXPECT_EQ(cv.Pen().Style, psSolid);
        if (defaultDrawing) {
            EXPECT_EQ(calls[0].backgroundBefore, Rgb(clHighlight)) << "filled before the call";
            EXPECT_EQ(cv.Pixel(149, 85), Rgb(clBtnFace)) << "lines drawn after it";
        } else {
            EXPECT_EQ(cv.Brush().Color, clHighlight) << "the cell colours, untouched";
        }
        EXPECT_EQ(cv.Pixel(115, 85), clLime) << "what the handler drew stays";
    }
    g.SetDefaultDrawing(true);
    calls.clear();
    g.InvalidateGrid();
    bool sawFixed = false;
    for (const Call& c : calls)
        sawFixed |= c.row == 0 && c.state == gdFixed;
    EXPECT_TRUE(sawFixed);
    ui::testing::RenderToPng(f.Form(), ui::testing::PngPath(KOVA_BINARY_DIR, "grid-owner-drawn"));
}

TEST_F(Paint, MarkingOrRepaintingTheGridRedrawsItsCells) {
    // An owner that changed what it draws asks the grid, not its paint box, to show it again.
    GridOnForm::Settle();
    int paints = g.PaintBox->PaintCount();
    g.Invalidate();
    GridOnForm::Settle();
    EXPECT_EQ(g.PaintBox->PaintCount(), paints + 1);
    g.Repaint();
    EXPECT_EQ(g.PaintBox->PaintCount(), paints + 2) << "at once";
}

// The cells as a plain QPainter draws them from the same texts, pixel for pixel: texts drawn for
// the first time, again, from what the canvas keeps of them, on rows scrolled to and in another
// font. Texts include kerning pairs and ligatures, Windows-1252 letters, blanks at the ends, none,
// and texts wider than their cell (cut at both sides).
TEST_F(Paint, CellsAreDrawnPixelForPixelAsAPlainPainterDrawsThem) {
    const std::string special[] = {"AV To fi ffl", "Z\xfcrich \x80 \xe6", " ends ", "", "WWWWWWWWWWWW", "x"};
    std::vector<std::vector<std::string>> texts(6);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 20; ++r) {
            std::string t = (r + c) % 4 == 0 ? special[static_cast<size_t>(r + c) % std::size(special)]
                                             : "P" + std::to_string(r) + "." + std::to_string(c);
            texts[static_cast<size_t>(c)].push_back(t);
            g.SetText(r, c, t, false);
        }
    auto expectPlain = [&](const std::string& what) {
        g.Repaint();
        const QImage& grid = *g.PaintBox->Canvas().Image();
        PlainGridCells cells;
        cells.font = ui::detail::ToQFont(g.Canvas().Font());
        cells.width = g.GridWidthP();
        cells.height = g.GridHeightP();
        cells.rowHeight = g.DefaultRowHeight();
        cells.colWidths = GridProbe::Widths(g);
        for (int c = 0; c < g.ColCount(); ++c)
            cells.cols.push_back(c);
        cells.rows.push_back(0);
        for (int r = g.TopRow(); r < g.RowCount(); ++r)
            cells.rows.push_back(r);
        cells.background = g.LMVGColor();
        cells.texts = &texts;
        QImage plain(grid.size(), QImage::Format_RGB32);
        plain.fill(Qt::black);
        {
            QPainter p(&plain);
            PaintPlainGrid(p, cells);
        }
        // The last row of pixels belongs to no cell: the grid cuts its cells one pixel short.
        const QRect drawn(0, 0, cells.width, cells.height - 1);
        const bool same = grid.copy(drawn) == plain.copy(drawn);
        EXPECT_TRUE(same) << what;
        if (!same) {
            plain.save(QString::fromStdString(ui::testing::PngPath(KOVA_BINARY_DIR, "grid-plain-" + what)));
            ui::testing::SaveCanvasPng(g.PaintBox->Canvas(),
                                       ui::testing::PngPath(KOVA_BINARY_DIR, "grid-" + what));
        }
    };
    ASSERT_EQ(g.GridHeightP() % g.DefaultRowHeight(), 4) << "the last row shown is cut";
    expectPlain("first");
    expectPlain("second");
    expectPlain("kept");
    g.SetTopMostRow(9);
    expectPlain("scrolled");
    g.SetColor(clNavy);
    g.Canvas().Font().SetStyle(fsItalic);
    expectPlain("italic-first");
    expectPlain("italic-kept");
    ui::testing::SaveCanvasPng(g.PaintBox->Canvas(),
                               ui::testing::PngPath(KOVA_BINARY_DIR, "grid-plain-cells"));
}
