// The grid's painting (the whole surface, one cell, the cell lines) and its printing.
#include <algorithm>
#include <vector>

#include "Util/RandomRound.h"
#include "grid/GridInternal.h"
#include "grid/LumoAndVesk2Grid.h"

namespace {

// Touching edges do not count, since right and bottom are exclusive: a cell spanning 0 to 100 does
// not meet an area that starts at 100.
bool Intersects(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

// Maps a display position to the column shown there. A position outside the order list comes back
// unchanged, so an empty list means the columns stand in their natural order.
int TLumoAndVesk2Grid::LogicalCol(int col) const {
    return col >= 0 && col < FColumnOrder.GetCount() ? FColumnOrder[col] : col;
}

// Widths are remembered for one canvas and one font at a time. A change of either empties the
// cache, because the same text measures differently there; so does growth past 50000 texts,
// checked before the lookup.
int TLumoAndVesk2Grid::TextWidthOn(TCanvas* canvas, const AnsiString& text) {
    auto& cache = FTextWidths;
    const TFont& f = canvas->Font();
    bool sameFont = cache.font.Name() == f.Name() && cache.font.Height() == f.Height() &&
                    cache.font.Style() == f.Style() && cache.font.PixelsPerInch() == f.PixelsPerInch();
    if (cache.canvas != canvas || !sameFont || cache.widths.size() > 50000) {
        cache.widths.clear();
        cache.canvas = canvas;
        cache.font = canvas->Font();
    }
    auto [it, added] = cache.widths.try_emplace(text, 0);
    if (added) it->second = canvas->TextWidth(text);
    return it->second;
}

// Walks the fixed rows, then the rows from the scroll position, handing each visible cell to
// DrawCellOnCanvas. What the walk did not reach on the right and below is then filled with the
// background colour.
void TLumoAndVesk2Grid::PaintBoxPaint(TObject*) {
    if (FColWidths.GetCount() == 0) return;
    TCanvas* canvas = &PaintBox->Canvas();
    // Cells outside the area being painted are left alone: the canvas is clipped to it anyway.
    TRect area = PaintBox->DrawArea();
    int y = 0, lastX = 0;
    auto drawRow = [&](int r) {
        int x = 0;
        // A row outside the area is still walked without drawing: x and y must advance for it, as
        // the later rows' places and the background fills are derived from them.
        bool rowInArea = y < area.Bottom && y + DefaultRowHeight_ > area.Top;
        for (int c = 0; x < GridWidthP_ && c < ColCount_; ++c) {
            if (!ColShown(c)) continue;
            TRect full{x, y, x + W(c), y + DefaultRowHeight_};
            TRect cut = full;
            // The cut rectangle tells DrawBorders whether the cell's real edge is visible. With
            // GridWidthP_ at 300, a cell from 250 to 330 is cut at 299; its last pixel 329 then
            // differs from 298 and no right line is drawn.
            cut.Right = std::min(cut.Right, GridWidthP_ - 1);
            cut.Bottom = std::min(cut.Bottom, GridHeightP_ - 1);
            if (rowInArea && Intersects(full, area)) DrawCellOnCanvas(r, c, full, cut, canvas);
            x = full.Right;
        }
        lastX = x;
        y += DefaultRowHeight_;
    };
    for (int r = 0; r < FixedRows_ && y < GridHeightP_ && r < RowCount_; ++r)
        drawRow(r);
    // The larger of the two starts keeps a fixed row from being drawn a second time among the
    // scrolling ones.
    for (int r = std::max(TopRow_, FixedRows_); y < GridHeightP_ && r < RowCount_; ++r)
        drawRow(r);
    int lastY = y;
    canvas->Brush().Color = LMVGColor_;
    canvas->Brush().Style = TBrushStyle::bsSolid;
    if (lastX < GridWidthP_) canvas->FillRect({lastX, 0, GridWidthP_, GridHeightP_});
    if (lastY < GridHeightP_) canvas->FillRect({0, lastY, GridWidthP_, GridHeightP_});
    // The marker of a column move is part of every paint, so that the drag's next step removes it.
    if (const auto* move = FInteraction.Get<TGridInteraction::ColumnMove>())
        DrawMoveMarker(move->fromCol, move->toCol);
}

void TLumoAndVesk2Grid::DrawCellOnCanvas(int row, int col, TCanvas* canvas) {
    if (row >= RowCount_ || col >= ColCount_) return;
    TRect full, cut;
    GridtoXY(row, col, full);
    GridtoClipXY(row, col, cut);
    DrawCellOnCanvas(row, col, full, cut, canvas);
}

// Works in a fixed order: state, colours, background, then the owner's handler or the cell's text,
// and the borders last so that they lie over both. The colours are set before OnDrawCell, so a
// handler finds them ready for the cell's state.
void TLumoAndVesk2Grid::DrawCellOnCanvas(int row, int col, TRect& LogicalRect, TRect& ClippedRect,
                                         TCanvas* canvas) {
    const bool printing = canvas == &Printer()->Canvas();
    TGridDrawState state = 0;
    const bool fixed = row < FixedRows_ || col < FixedCols_;
    // Fixed is tested first, so a header cell keeps its header look even when its column or row is
    // selected. A rectangle with Left at -1, as row mode leaves it, selects nothing here; the row
    // flags do.
    if (fixed) {
        state |= gdFixed;
    } else if (FSelectedRows.Get(row) || (col >= 0 && col < FSelectedCols.GetCount() && FSelectedCols[col]) ||
               (FRectSelection.Left >= 0 && FRectSelection.Left <= col && col <= FRectSelection.Right &&
                FRectSelection.Top <= row && row <= FRectSelection.Bottom)) {
        state |= gdSelected;
    }
    if (state & gdSelected) {
        canvas->Font().SetColor(0xFFFFFF);
        canvas->Pen().Color = 0xFFFFFF;
        canvas->Brush().Color = clHighlight;
    } else if (state & gdFixed) {
        canvas->Font().SetColor(0);
        canvas->Pen().Color = 0;
        canvas->Brush().Color = clBtnFace;
    } else {
        TColor text = ContrastTextColor(LMVGColor_);
        canvas->Font().SetColor(text);
        canvas->Pen().Color = text;
        canvas->Brush().Color = LMVGColor_;
    }

    if (DefaultDrawing_) {
        // On paper a fixed cell gets the plain fill below instead of the gradient.
        if (fixed && !printing) {
            canvas->Brush().Style = TBrushStyle::bsSolid;
            DrawGradientRect(*canvas, cl3DLight, clSilver, false, ClippedRect, LogicalRect, 10);
            canvas->Brush().Style = TBrushStyle::bsClear;
        } else {
            canvas->FillRect(ClippedRect);
        }
    }

    if (OnDrawCell) {
        // What a handler changes in these colours and styles is put back, so that it does not
        // reach the borders. The handler is given the logical column, while the state was worked
        // out from the display position.
        TColor font = canvas->Font().Color(), pen = canvas->Pen().Color, brush = canvas->Brush().Color;
        TPenStyle penStyle = canvas->Pen().Style;
        TBrushStyle brushStyle = canvas->Brush().Style;
        OnDrawCell(this, LogicalCol(col), row, LogicalRect, ClippedRect, state, canvas, printing);
        canvas->Font().SetColor(font);
        canvas->Pen().Color = pen;
        canvas->Brush().Color = brush;
        canvas->Pen().Style = penStyle;
        canvas->Brush().Style = brushStyle;
    } else {
        AnsiString text = GetText(row, col);
        TRect box = LogicalRect;
        if (DefaultDrawing_) box = {box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1};
        box.Right = std::min(box.Right, ClippedRect.Right);
        box.Bottom = std::min(box.Bottom, ClippedRect.Bottom);
        // Centred in the full rectangle, not the cut one, so text in a partly visible row keeps
        // its place: a height of 20 and a text height of 14 put it 3 pixels below the top.
        int y = LogicalRect.Top + (LogicalRect.Height() - canvas->TextHeight(text)) / 2;
        int x = 0;
        switch (TextAlignment_) {
        case taLeftJustify:
            x = LogicalRect.Left;
            break;
        case taRightJustify:
            // The width of a full stop serves as the right margin. With the right edge at 100, a
            // stop of 3 and a text of 40, the text starts at 57.
            x = std::max(0, LogicalRect.Right - TextWidthOn(canvas, ".") - canvas->TextWidthToDraw(text));
            break;
        case taCenter:
            x = LogicalRect.Left + (LogicalRect.Width() - canvas->TextWidthToDraw(text)) / 2;
            break;
        default:
            RaiseAssertion(__FILE__, __LINE__, "Unknown Justify");
        }
        // With DefaultDrawing the cell was just filled in this very brush: the text box, which
        // lies inside it, need not be filled again.
        if (DefaultDrawing_) canvas->Brush().Style = TBrushStyle::bsClear;
        canvas->TextRect(box, x, y, text);
    }

    // DrawLineWithEndPixel takes its short path only with a solid pen, whatever style was in use
    // before.
    canvas->Pen().Style = psSolid;
    if (DefaultDrawing_) DrawBorders(LogicalCol(col), row, LogicalRect, ClippedRect, canvas, printing);
    // The text branch may leave the brush clear; the next cell's background fill needs it solid.
    canvas->Brush().Style = TBrushStyle::bsSolid;
}

// On screen a fixed cell gets light left and top lines and dark right and bottom ones, which makes
// it look raised; other cells get only the right and bottom lines. On paper there is just a rule
// above every fifth data row, counted from TopRow_.
void TLumoAndVesk2Grid::DrawBorders(int col, int row, const TRect& LogicalRect, const TRect& ClippedRect,
                                    TCanvas* canvas, bool printing) {
    const int l = LogicalRect.Left, t = LogicalRect.Top;
    // Right and bottom are exclusive, so the last pixel inside the cell is one less.
    const int right = LogicalRect.Right - 1, cutRight = ClippedRect.Right - 1;
    const int bottom = LogicalRect.Bottom - 1, cutBottom = ClippedRect.Bottom - 1;
    canvas->Pen().Width = GridLineWidth_;
    if (!printing) {
        if (row < FixedRows_ || col < FixedCols_) {
            canvas->Brush().Color = clBtnFace;
            canvas->Pen().Color = clBtnHighlight;
            if (col > 0 || DrawFirstColumnLeftFixedHighLight_)
                DrawLineWithEndPixel(canvas, l, t, l, cutBottom);
            if (row > 0 || DrawFirstRowTopFixedHighLight_) DrawLineWithEndPixel(canvas, l, t, cutRight, t);
            canvas->Pen().Color = clBtnShadow;
        } else {
            canvas->Pen().Color = clBtnFace;
        }
        if (right == cutRight) DrawLineWithEndPixel(canvas, right, t, right, cutBottom);
        if (bottom == cutBottom) DrawLineWithEndPixel(canvas, l, cutBottom, cutRight, cutBottom);
    } else if (row >= FixedRows_ && (row - TopRow_) % 5 == 0 && bottom == cutBottom) {
        canvas->Pen().Color = 0;
        DrawLineWithEndPixel(canvas, l, t, cutRight, t);
    }
    // The sizing guide line takes its width from the pen as it stands, so the grid line width must
    // not stay behind in it.
    canvas->Pen().Width = 1;
}

void TLumoAndVesk2Grid::DrawLineWithEndPixel(TCanvas* canvas, int x1, int y1, int x2, int y2) {
    const TPen& pen = canvas->Pen();
    if ((x1 == x2 || y1 == y2) && pen.Width <= 1 && pen.Style == psSolid && pen.Mode == pmCopy) {
        // A plain line across or down, its end pixel included: the pixels of one rectangle.
        TColor brush = canvas->Brush().Color;
        TBrushStyle style = canvas->Brush().Style;
        canvas->Brush().Color = pen.Color;
        canvas->Brush().Style = TBrushStyle::bsSolid;
        // The added 1 takes in the end pixel: a line from (10, 5) to (20, 5) fills 11 pixels in a
        // single row. Taking the smaller and larger ends lets the line run in either direction.
        canvas->FillRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
        canvas->Brush().Color = brush;
        canvas->Brush().Style = style;
        // Leaves the pen position at the line's end, as LineTo does in the long path.
        canvas->MoveTo(x2, y2);
        return;
    }
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
    // LineTo stops short of its end point, so that pixel is set separately.
    canvas->SetPixel(x2, y2, canvas->Pen().Color);
    TColor brush = canvas->Brush().Color;
    TBrushStyle style = canvas->Brush().Style;
    canvas->Brush().Color = canvas->Pen().Color;
    canvas->Brush().Style = TBrushStyle::bsSolid;
    canvas->FillRect({x2, y2, x2 + 1, y2 + 1});
    canvas->Brush().Color = brush;
    canvas->Brush().Style = style;
}

void TLumoAndVesk2Grid::InvalidateCell(int row, int col) {
    TRect r;
    GridtoClipXY(row, col, r);
    // The paint box lies at the grid's top-left corner: its coordinates are the grid's.
    PaintBox->InvalidateArea(r);
}

void TLumoAndVesk2Grid::InvalidateGrid() {
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetTextAlignment(TAlignment a) {
    TextAlignment_ = a;
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetGridLineWidth(int w) {
    GridLineWidth_ = w;
    PaintBox->Repaint();
}

// Switching off also removes a hint already showing. Moves still show hints afterwards if
// OnGridHint is assigned.
void TLumoAndVesk2Grid::SetShowCellAsHint(bool on) {
    ShowCellAsHint_ = on;
    if (!on) ui::HideHint();
}

// ---------------------------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::PrintC(int rows, int left, int top, int right, int rowHeight, double scale) {
    // The count includes the fixed rows but not those scrolled away: with 100 rows, 1 fixed and
    // TopRow_ at 11, at most 90 are printed, the header and rows 11 to 99.
    rows = std::min(rows, RowCount_ - (TopRow_ - FixedRows_));
    TCanvas* canvas = &Printer()->Canvas();
    ScalingList<int> saved = FColWidths;
    for (int c = 0; c < FColWidths.GetCount(); ++c)
        FColWidths[c] = static_cast<int>(FColWidths[c] * scale);
    int printedRight = left;
    bool printedAny = false;
    {
        // The on-screen widths come back also when a drawing handler raises.
        grid_detail::OnScopeExit restore([&] { FColWidths = saved; });
        for (int i = 0; i < rows; ++i) {
            int x = left;
            // Only a column's left edge is tested against right, so the last one printed may reach
            // beyond it.
            for (int j = 0; x < right && j < ColCount_; ++j) {
                if (j >= FixedCols_ && j < LeftCol_) continue;
                int y = top + i * rowHeight;
                // Printing starts at the scroll position: with 1 fixed row and TopRow_ at 11, i =
                // 0 gives row 0, i = 1 row 11 and i = 2 row 12.
                int row = i < FixedRows_ ? i : i - FixedRows_ + TopRow_;
                TRect cell{x, y, x + W(j), y + rowHeight};
                // Nothing is cut off on paper; equal rectangles let DrawBorders draw its rule.
                TRect cut = cell;
                DrawCellOnCanvas(row, j, cell, cut, canvas);
                x += W(j);
                printedRight = x;
                printedAny = true;
            }
        }
    }
    CheckCounts();
    // Closes the last group of five, as no further row draws a rule above itself. With 1 fixed and
    // 10 data rows, DrawBorders rules above the first and sixth data rows and this line goes below
    // the tenth; with 8 data rows there is none.
    if (DefaultDrawing_ && rows > 0 && (rows - FixedRows_) % 5 == 0 && printedAny) {
        canvas->Pen().Color = 0;
        canvas->Pen().Style = psSolid;
        DrawLineWithEndPixel(canvas, left, top + rows * rowHeight, printedRight, top + rows * rowHeight);
    }
}
