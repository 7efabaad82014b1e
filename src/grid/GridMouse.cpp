// The grid's mouse handling on its paint box: presses, sweeps with auto-scroll, releases, double
// clicks and hints, and in the header row the sizing and moving of columns.
//
// Between a press and its release the grid is in at most one interaction (FInteraction, see
// GridInteraction.h): sizing a column, moving a column, or sweeping the header row's columns, the
// header column's rows or the cells. A press starts it, each move and the release go to its steps.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "grid/LumoAndVesk2Grid.h"

namespace {

using ColumnSizing = TGridInteraction::ColumnSizing;
using ColumnMove = TGridInteraction::ColumnMove;
using ColumnSweep = TGridInteraction::ColumnSweep;
using RowSweep = TGridInteraction::RowSweep;
using CellSweep = TGridInteraction::CellSweep;

bool Empty(const TRect& r) {
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

// Shift on a header: from the selected run [lo, hi] (-1 when none) to at; a press between the ends
// fills the inside, a gap elsewhere stays as it was.
template <class Select> void ExtendRun(int lo, int hi, int at, const Select& select) {
    auto range = [&](int from, int to) {
        for (int i = std::max(from, 0); i <= to; ++i)
            select(i);
    };
    if (lo < 0)
        range(at, at);
    else if (at <= lo)
        range(at, lo - 1);
    else if (at >= hi)
        range(hi + 1, at);
    else
        range(lo + 1, hi - 1);
}

// Entry from of a per-column list moves to to, the entries between close up.
template <class List> void MoveListEntry(List& list, int from, int to) {
    if (from < 0 || to < 0 || from >= list.GetCount() || to >= list.GetCount()) return;
    auto saved = list[from];
    if (from < to)
        for (int i = from; i < to; ++i)
            list[i] = list[i + 1];
    else
        for (int i = from; i > to; --i)
            list[i] = list[i - 1];
    list[to] = saved;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::ColumnEdgeTest(int x, bool atPress, int& col, bool& onEdge) const {
    col = -1;
    onEdge = false;
    int d = x;
    auto visit = [&](int c) {
        d -= W(c);
        if (std::abs(d + 1) <= 2) {
            // From 3 pixels left of the column's right edge to 1 pixel right of it.
            col = c;
            onEdge = true;
            return true;
        }
        if (atPress && d < 0) {
            col = c;
            return true;
        }
        return false;
    };
    for (int c = 0; c < FixedCols_ && c < ColCount_; ++c)
        if (visit(c)) return;
    for (int c = std::max(LeftCol_, FixedCols_); c < ColCount_ && d >= -3; ++c)
        if (visit(c)) return;
}

void TLumoAndVesk2Grid::DrawGuideLine(int x, int width) {
    TCanvas& cv = PaintBox->Canvas();
    TPenMode mode = cv.Pen().Mode;
    cv.Pen().Mode = pmNot;
    cv.Pen().Width = width;
    cv.MoveTo(x, 0);
    cv.LineTo(x, GridHeightP_);
    cv.Pen().Mode = mode;
}

void TLumoAndVesk2Grid::MoveMarkerX(int from, int target, int& x) const {
    TRect r;
    GridtoXY(0, target, r);
    // A column dragged rightwards is marked at the right edge of its target.
    x = from < target ? r.Right : r.Left;
}

void TLumoAndVesk2Grid::DrawMoveMarker(int from, int target) {
    int x = 0;
    MoveMarkerX(from, target, x);
    DrawGuideLine(x, 5);
    PaintBox->Canvas().Pen().Width = 1;
}

void TLumoAndVesk2Grid::InvertColumns(const std::vector<int>& changed, bool rowsNotCols) {
    TCanvas& cv = PaintBox->Canvas();
    TPenMode mode = cv.Pen().Mode;
    TCopyMode copy = cv.CopyMode();
    cv.Pen().Mode = pmNot;
    cv.SetCopyMode(cmDstInvert);
    for (int i : changed) {
        TRect r;
        if (rowsNotCols) {
            // Only the part on screen: a scrolled-out row has no place there.
            if (i >= FixedRows_ && i < TopRow_) continue;
            if (LeftCol_ >= ColCount_) continue;
            RectToClipXY(i, LeftCol_, i, ColCount_ - 1, r);
        } else {
            if (i >= FixedCols_ && i < LeftCol_) continue;
            if (TopRow_ >= RowCount_) continue;
            RectToClipXY(TopRow_, i, RowCount_ - 1, i, r);
        }
        if (!Empty(r)) cv.CopyRect(r, cv, r);
    }
    cv.Pen().Mode = mode;
    cv.SetCopyMode(copy);
}

void TLumoAndVesk2Grid::ShowHintText(int X, int Y) {
    int row = 0, col = 0;
    XYtoGrid(X, Y, row, col);
    AnsiString text;
    if (OnGridHint)
        OnGridHint(this, col, row, text);
    else if (row < RowCount_ && col < ColCount_)
        text = GetText(row, col);
    if (CString(text).CompareNoCase(CString(Hint())) == 0) return;
    if (Application) Application->SetHintText(text);
    ui::HideHint();
    SetHint(text);
    // The paint box is what the pointer is over: when the window system asks it for its hint
    // later, it gives the same text.
    PaintBox->SetHint(text);
    if (!text.empty()) ui::ShowHintAt(this, text, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Press
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::PaintBoxMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FSkipNextMouseDown) {
        // The press delivered with the double click that opened the editor.
        FSkipNextMouseDown = false;
        return;
    }
    SelectionChange change(this);
    if (CanFocus()) SetFocus();
    FMouseDownX = X;
    FMouseDownY = Y;
    if (Options_ & goRangeSelect) {
        PaintBox->SetMouseCapture(true);
        FMouseCaptured = true;
    }
    CancelEditor();
    if (X > GridWidthP_ || Y > GridHeightP_ || FInteraction.Is<CellSweep>()) {
        // Outside the drawing area, or a sweep that never ended: only the event.
    } else if (Shift & ssCtrl) {
        CtrlPress(X, Y);
    } else if (Shift & ssShift) {
        ShiftPress(X, Y);
    } else {
        PlainPress(Button, X, Y);
    }
    if (OnMouseDown && !FInteraction.Is<ColumnSizing>()) OnMouseDown(this, Button, Shift, X, Y);
    change.Apply();
}

void TLumoAndVesk2Grid::PressedCell(int X, int Y, int& row, int& col) const {
    XYtoGrid(X, Y, row, col);
    if (row >= FixedRows_ && (Options_ & goRowSelect)) col = 0;
    // A point right of the last column or below the last row means the last one, as in a sweep.
    row = std::min(row, RowCount_ - 1);
    col = std::min(col, ColCount_ - 1);
}

void TLumoAndVesk2Grid::GrowRectSelection(int row, int col) {
    TGridRect& r = FRectSelection;
    if (r.Left < 0) {
        r = {col, row, col, row};
    } else {
        r.Left = std::min(r.Left, col);
        r.Top = std::min(r.Top, row);
        r.Right = std::max(r.Right, col);
        r.Bottom = std::max(r.Bottom, row);
    }
}

// Whether a press with Ctrl or Shift on a data row works on the row flags, as on a row header:
// in a fixed column, and in row mode anywhere on the row. Row mode selects whole rows only, also
// in a grid without a fixed column (whose press would otherwise grow a rectangle over the rows'
// first cells).
bool TLumoAndVesk2Grid::PressPicksRows(int col) const {
    return col < FixedCols_ || (Options_ & goRowSelect);
}

// Ctrl toggles a header's column or row (any data row in row mode), or grows the rectangle over a
// cell.
void TLumoAndVesk2Grid::CtrlPress(int X, int Y) {
    int row = 0, col = 0;
    PressedCell(X, Y, row, col);
    if (row < FixedRows_) {
        ClearSelections(true, true, false);
        if (col >= 0 && col < FSelectedCols.GetCount()) FSelectedCols[col] = !FSelectedCols[col];
    } else if (PressPicksRows(col)) {
        ClearSelections(true, false, true);
        FSelectedRows.Set(row, !FSelectedRows.Get(row));
    } else {
        ClearSelections(false, true, true);
        GrowRectSelection(row, col);
    }
}

// Shift extends the selected columns or rows to a header's (any data row's in row mode), or grows
// the rectangle over a cell.
void TLumoAndVesk2Grid::ShiftPress(int X, int Y) {
    int row = 0, col = 0;
    PressedCell(X, Y, row, col);
    if (row < FixedRows_) {
        ClearSelections(true, true, false);
        int lo = -1, hi = -1;
        for (int c = 0; c < FSelectedCols.GetCount(); ++c)
            if (FSelectedCols[c]) {
                if (lo < 0) lo = c;
                hi = c;
            }
        ExtendRun(lo, hi, col, [&](int c) {
            if (c < FSelectedCols.GetCount()) FSelectedCols[c] = true;
        });
    } else if (PressPicksRows(col)) {
        ClearSelections(true, false, true);
        ExtendRun(FSelectedRows.LowestFrom(0), FSelectedRows.Highest(), row,
                  [&](int r) { FSelectedRows.Set(r, true); });
    } else {
        ClearSelections(false, true, true);
        GrowRectSelection(row, col);
    }
}

// A press with no Ctrl or Shift starts an interaction: a left press on a scrollable cell a cell
// sweep, one in the header row sizing, a column move or a column sweep, one in the header column a
// row sweep; any other press none.
void TLumoAndVesk2Grid::PlainPress(TMouseButton Button, int X, int Y) {
    if (FInteraction.Is<ColumnSizing>() || FInteraction.Is<ColumnMove>()) {
        // The release of this one was never seen (the focus went in the middle): its line goes
        // with the next paint.
        PaintBox->Invalidate();
    }
    FInteraction.End();
    int row = 0, col = 0;
    XYtoGrid(X, Y, row, col);
    if (Button == mbLeft && row >= TopRow_ && row <= RowCount_ - 1 && col >= LeftCol_ &&
        col <= ColCount_ - 1) {
        StartCellSweep(row, col);
        return;
    }
    if (Button == mbLeft && Y < FixedRows_ * DefaultRowHeight_) PressInHeaderRow(X);
    if (FInteraction.Idle()) PressInHeaderColumn(Button, X, Y);
}

void TLumoAndVesk2Grid::StartCellSweep(int row, int col) {
    FInteraction.Start(CellSweep{row, col, col});
    ClearSelectionB(false);
    ScrollCellIntoView(row, col);
    FCellSweepRow = row;
    FRectSelection.Top = FRectSelection.Bottom = row;
    if (Options_ & goRowSelect) {
        FSelectedRows.Set(row, true);
        FKeyRow = row;
        FRectSelection.Left = FRectSelection.Right = -1;
    } else {
        FRectSelection.Left = FRectSelection.Right = col;
    }
}

// Brings a column cut off at the right edge into view, one column at a time, until the cell's right
// edge is inside or the column is the first scrolling one.
void TLumoAndVesk2Grid::ScrollCellIntoView(int row, int col) {
    TRect cell;
    GridtoXY(row, col, cell);
    int R = cell.Right;
    while (HorzScrollBar->Position() < col - FixedCols_) {
        int overflow = R - GridWidthP_;
        R -= W(LeftCol_);
        if (overflow < 1) break;
        int before = HorzScrollBar->Position();
        SetHorzPosition(before + 1);
        if (HorzScrollBar->Position() == before) break;
    }
}

// A left press in the header row: on a column's sizing edge sizing starts; on a fixed column's
// header a column sweep; on a selected scrolling column's header, with column moving on, a move;
// on another one a column sweep in place of the selection. Right of the last column nothing.
void TLumoAndVesk2Grid::PressInHeaderRow(int X) {
    int c = -1;
    bool onEdge = false;
    ColumnEdgeTest(X, true, c, onEdge);
    if (c < 0) return;
    if (onEdge) {
        DrawGuideLine(X, PaintBox->Canvas().Pen().Width);
        FInteraction.Start(ColumnSizing{c, X});
    } else if (c < FixedCols_) {
        StartColumnSweep(c);
    } else if ((Options_ & goColMoving) && GetColSelected(c)) {
        StartColumnMove(c);
    } else {
        ClearSelectionB(true);
        StartColumnSweep(c);
    }
}

void TLumoAndVesk2Grid::StartColumnMove(int col) {
    // Only the moved column stays selected.
    ClearSelectionB(true);
    FSelectedCols[col] = true;
    FInteraction.Start(ColumnMove{col, col});
    DrawMoveMarker(col, col);
}

void TLumoAndVesk2Grid::StartColumnSweep(int col) {
    ClearSelections(true, true, true);
    FInteraction.Start(ColumnSweep{col, col});
    FSelectedCols[col] = true;
    FColAnchor = col;
}

// A left press in the header column (on a row that exists) starts a row sweep.
void TLumoAndVesk2Grid::PressInHeaderColumn(TMouseButton Button, int X, int Y) {
    int r = (Y - 1) / DefaultRowHeight_;
    if (r >= FixedRows_) r += TopRow_ - FixedRows_;
    int fixedWidth = 0;
    for (int c = 0; c < FixedCols_; ++c)
        fixedWidth += W(c);
    if (Button != mbLeft || X < 0 || X >= fixedWidth || r >= RowCount_) return;
    FColAnchor = -1;
    ClearSelections(true, true, true);
    FInteraction.Start(RowSweep{r, r});
    FSelectedRows.Set(r, true);
    FRowAnchor = r;
}

// ---------------------------------------------------------------------------------------------
// Move
// ---------------------------------------------------------------------------------------------

// The handlers a move runs may scroll and repaint, which raises the owner's events: each step is
// done with the interaction's data before it scrolls or repaints.
void TLumoAndVesk2Grid::PaintBoxMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    SelectionScrollTimer->SetEnabled(false);
    SelectionChange change(this);
    if (FColWidths.GetCount() != 0) {
        ShowSizingCursor(X, Y);
        if (auto* move = FInteraction.Get<ColumnMove>())
            DragColumnMove(*move, X, Y);
        else if (auto* cells = FInteraction.Get<CellSweep>())
            SweepCells(*cells, X, Y);
        else if (auto* sizing = FInteraction.Get<ColumnSizing>())
            DragSizingEdge(*sizing, X);
        else if (auto* cols = FInteraction.Get<ColumnSweep>())
            SweepHeader(true, cols->start, cols->end, X, Y);
        else if (auto* rows = FInteraction.Get<RowSweep>())
            SweepHeader(false, rows->start, rows->end, X, Y);
        else if (OnGridHint || ShowCellAsHint_)
            ShowHintText(X, Y);
    }
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
    change.Apply();
}

// On every move, in every state: the split cursor over a sizing edge of the header row.
void TLumoAndVesk2Grid::ShowSizingCursor(int X, int Y) {
    int edgeCol = -1;
    bool onEdge = false;
    if (Y < FixedRows_ * DefaultRowHeight_) ColumnEdgeTest(X, false, edgeCol, onEdge);
    TCursor cursor = onEdge ? crHSplit : crArrow;
    if (PaintBox->Cursor() != cursor) PaintBox->SetCursor(cursor);
}

// The marker follows the pointer; beyond either edge the grid scrolls one column per move or tick.
void TLumoAndVesk2Grid::DragColumnMove(TGridInteraction::ColumnMove& move, int X, int Y) {
    int row = 0, t = 0;
    XYtoGrid(X, Y, row, t);
    t = std::min(t, ColCount_ - 1);
    auto scrollBy = [&](int step) {
        SetHorzPosition(HorzScrollBar->Position() + step);
        FLastMouseX = static_cast<int16_t>(X);
        FLastMouseY = static_cast<int16_t>(Y);
        SelectionScrollTimer->SetEnabled(true);
    };
    if (t < LeftCol_) {
        if (HorzScrollBar->Position() > HorzScrollBar->Min()) {
            move.toCol = LeftCol_;
            scrollBy(-1);
            return;
        }
        t = FixedCols_;
    } else if (X > GridWidthP_ && HorzScrollBar->Position() < HorzScrollBar->Max()) {
        int edgeRow = 0, edge = 0;
        XYtoGrid(GridWidthP_ - 1, Y, edgeRow, edge);
        move.toCol = std::clamp(edge, FixedCols_, ColCount_ - 1);
        scrollBy(1);
        return;
    }
    if (t != move.toCol) {
        DrawMoveMarker(move.fromCol, move.toCol);
        DrawMoveMarker(move.fromCol, t);
        move.toCol = t;
    }
}

// The rectangle from the anchor to the cell under the pointer (whole rows in row mode, one move
// behind); beyond an edge the grid scrolls.
void TLumoAndVesk2Grid::SweepCells(TGridInteraction::CellSweep& sweep, int X, int Y) {
    XYtoGrid(X, Y, FCellSweepRow, sweep.col);
    FCellSweepRow = std::min(FCellSweepRow, RowCount_ - 1);
    sweep.col = std::min(sweep.col, ColCount_ - 1);
    TGridRect r{std::min(sweep.col, sweep.anchorCol), std::min(FCellSweepRow, sweep.anchorRow),
                std::max(sweep.col, sweep.anchorCol), std::max(FCellSweepRow, sweep.anchorRow)};
    if (Options_ & goRowSelect) {
        r.Left = r.Right = -1;
        // The whole rows follow the rectangle as it stood before this move.
        MakeSelectionARowSelection();
    }
    FRectSelection = r;
    FLastMouseX = static_cast<int16_t>(X);
    FLastMouseY = static_cast<int16_t>(Y);
    AutoScrollCellSweep(sweep.col, FCellSweepRow, X, Y);
}

// One column and one row towards a swept cell outside the scrolled area, or towards a point beyond
// the right or bottom edge; every step arms the tick that moves again at the same point.
void TLumoAndVesk2Grid::AutoScrollCellSweep(int col, int row, int X, int Y) {
    int h = HorzScrollBar->Position();
    if (col < LeftCol_ && h > HorzScrollBar->Min()) {
        SetHorzPosition(h - 1);
        SelectionScrollTimer->SetEnabled(true);
    } else if (X > GridWidthP_ && h < HorzScrollBar->Max()) {
        SetHorzPosition(h + 1);
        SelectionScrollTimer->SetEnabled(true);
    }
    int v = VertScrollBar->Position();
    if (row < TopRow_ && v > VertScrollBar->Min()) {
        SetVertPosition(v - 1);
        SelectionScrollTimer->SetEnabled(true);
    } else if (Y > GridHeightP_ && v < VertScrollBar->Max()) {
        SetVertPosition(v + 1);
        SelectionScrollTimer->SetEnabled(true);
    }
}

void TLumoAndVesk2Grid::DragSizingEdge(TGridInteraction::ColumnSizing& sizing, int X) {
    if (X == sizing.x) return;
    DrawGuideLine(sizing.x, PaintBox->Canvas().Pen().Width);
    DrawGuideLine(X, PaintBox->Canvas().Pen().Width);
    sizing.x = X;
}

// A header sweep of columns (cols) or rows from start to the one under the pointer: the flags
// between the old and the new end follow, and the ones that changed are inverted on screen at once.
void TLumoAndVesk2Grid::SweepHeader(bool cols, int start, int& end, int X, int Y) {
    int row = 0, col = 0;
    XYtoGrid(X, Y, row, col);
    int at = cols ? std::min(col, ColCount_ - 1) : std::min(row, RowCount_ - 1);
    if (at == end) return;
    int oldLo = std::min(start, end), oldHi = std::max(start, end);
    int newLo = std::min(start, at), newHi = std::max(start, at);
    std::vector<int> changed;
    for (int i = std::min(oldLo, newLo); i <= std::max(oldHi, newHi); ++i) {
        bool in = i >= newLo && i <= newHi;
        bool was = cols ? GetColSelected(i) : FSelectedRows.Get(i);
        if (cols) {
            if (i >= 0 && i < FSelectedCols.GetCount()) FSelectedCols[i] = in;
        } else {
            FSelectedRows.Set(i, in);
        }
        if (was != in) changed.push_back(i);
    }
    end = at;
    if (DefaultDrawing_)
        InvertColumns(changed, !cols);
    else
        PaintBox->Repaint();
}

// ---------------------------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::PaintBoxMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    SelectionChange change(this);
    SelectionScrollTimer->SetEnabled(false);
    if (FMouseCaptured) {
        PaintBox->SetMouseCapture(false);
        FMouseCaptured = false;
    }
    if (const auto* move = FInteraction.Get<ColumnMove>()) {
        EndColumnMove(*move);
    } else if (FInteraction.Is<CellSweep>()) {
        EndCellSweep();
    } else if (const auto* sizing = FInteraction.Get<ColumnSizing>()) {
        EndColumnSizing(*sizing, X);
    } else if (const auto* cols = FInteraction.Get<ColumnSweep>()) {
        FColAnchor = cols->end;
        FInteraction.End();
    } else if (const auto* rows = FInteraction.Get<RowSweep>()) {
        FRowAnchor = rows->end;
        FInteraction.End();
    }
    Relayout();
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    change.Apply();
}

// The moved column's width and flag go to their new place, and without an OnColumnMoved handler
// its place in the column order too (the texts follow it); the handler hears of every move.
void TLumoAndVesk2Grid::EndColumnMove(TGridInteraction::ColumnMove move) {
    DrawMoveMarker(move.fromCol, move.toCol);
    FRowAnchor = FColAnchor = -1;
    const int from = move.fromCol, to = move.toCol;
    if (from != to) {
        MoveListEntry(FColWidths, from, to);
        MoveListEntry(FSelectedCols, from, to);
        if (!OnColumnMoved) MoveListEntry(FColumnOrder, from, to);
        CheckCounts();
        PaintBox->Invalidate();
    }
    FInteraction.End();
    if (OnColumnMoved) OnColumnMoved(this, from, to);
}

// In row mode the final rows of the sweep are selected; the owner may refuse the selection.
void TLumoAndVesk2Grid::EndCellSweep() {
    if (Options_ & goRowSelect) {
        int t = FRectSelection.Top, b = FRectSelection.Bottom;
        ClearSelectionB(false);
        for (int r = t; r <= b; ++r)
            FSelectedRows.Set(r, true);
    }
    if (OnCanSelect && !OnCanSelect(this)) ClearSelectionB(true);
    FInteraction.End();
}

// The guide line goes, the selection is dropped, and the new width is stored unless the owner
// refuses it.
void TLumoAndVesk2Grid::EndColumnSizing(TGridInteraction::ColumnSizing sizing, int X) {
    DrawGuideLine(sizing.x, PaintBox->Canvas().Pen().Width);
    ClearSelectionB(true);
    TRect r;
    GridtoXY(0, sizing.col, r);
    int newSize = std::max(1, X - r.Left);
    bool allow = true;
    if (OnCanColumnSize) OnCanColumnSize(this, sizing.col, newSize, allow);
    if (allow && sizing.col < FColWidths.GetCount()) FColWidths[sizing.col] = newSize;
    FInteraction.End();
    PaintBox->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Double click and the rest
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::PaintBoxDblClick(TObject*) {
    try {
        if (OnDblClick) OnDblClick(this);
        if (OnDblClickCell) {
            int row = 0, col = 0;
            XYtoGrid(FMouseDownX, FMouseDownY, row, col);
            if (col < ColCount_ && row < RowCount_) {
                int lc = LogicalCol(col);
                if (row >= FixedRows_ && lc >= FixedCols_)
                    OnDblClickCell(this, FMouseDownX, FMouseDownY, lc, row);
            }
        }
        if (!FSkipNextMouseDown && (Options_ & goEditing)) {
            FSkipNextMouseDown = true;
            ImmediateOpenEditor();
        }
    } catch (const EErrort& e) {
        FSkipNextMouseDown = true;
        MessageBox("Exception", e.Message().str(), MsgButtons::OK);
    } catch (...) {
        FSkipNextMouseDown = true;
        throw;
    }
}

void TLumoAndVesk2Grid::MouseToCell(int X, int Y, int& Col, int& Row) const {
    XYtoGrid(X, Y, Row, Col);
    if (Col < ColCount_) Col = LogicalCol(Col);
}

void TLumoAndVesk2Grid::MakeSelectionARowSelection() {
    int t = FRectSelection.Top, b = FRectSelection.Bottom;
    ClearSelectionB(false);
    for (int r = t; r <= b; ++r)
        FSelectedRows.Set(r, true);
    FRectSelection.Left = FRectSelection.Right = -1;
}

void TLumoAndVesk2Grid::CancelSweepsAndScrolls() {
    if (SelectionScrollTimer) SelectionScrollTimer->SetEnabled(false);
    if (ArrowScrollTimer) ArrowScrollTimer->SetEnabled(false);
    if (FMouseCaptured) {
        if (PaintBox) PaintBox->SetMouseCapture(false);
        FMouseCaptured = false;
    }
}
