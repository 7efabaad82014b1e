// The grid's mouse handling on its paint box: presses, sweeps with auto-scroll, releases, double
// clicks and hints, and in the header row the sizing and moving of columns.
//
// Between a press and its release exactly one interaction state holds, tested in this order: column
// move (FMoveFromCol >= 0), cell sweep (FCellSweepAnchorRow >= 0), column sizing (FSizingCol >= 0),
// header-row sweep (FColSweepStart >= 0), header-column sweep (FRowSweepStart >= 0), idle.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "grid/LumoAndVesk2Grid.h"

namespace {

bool Empty(const TRect& r) {
    return r.Right <= r.Left || r.Bottom <= r.Top;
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

void TLumoAndVesk2Grid::MoveMarkerX(int target, int& x) const {
    TRect r;
    GridtoXY(0, target, r);
    x = FMoveFromCol < target ? r.Right : r.Left;
}

void TLumoAndVesk2Grid::DrawMoveMarker(int target) {
    int x = 0;
    MoveMarkerX(target, x);
    DrawGuideLine(x, 5);
    PaintBox->Canvas().Pen().Width = 1;
}

void TLumoAndVesk2Grid::InvertColumns(int, int, const std::vector<int>& changed, bool rowsNotCols) {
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

    const int headerBand = FixedRows_ * DefaultRowHeight_;
    auto pressedCell = [&](int& row, int& col) {
        XYtoGrid(X, Y, row, col);
        if (row >= FixedRows_ && (Options_ & goRowSelect)) col = 0;
        // A point right of the last column or below the last row means the last one, as in a sweep.
        row = std::min(row, RowCount_ - 1);
        col = std::min(col, ColCount_ - 1);
    };
    auto growRect = [&](int row, int col) {
        if (FRectSelection.Left < 0) {
            FRectSelection = {col, row, col, row};
        } else {
            FRectSelection.Left = std::min(FRectSelection.Left, col);
            FRectSelection.Top = std::min(FRectSelection.Top, row);
            FRectSelection.Right = std::max(FRectSelection.Right, col);
            FRectSelection.Bottom = std::max(FRectSelection.Bottom, row);
        }
    };

    // Shift on a header: from the selected run [lo, hi] (-1 when none) to at; a press between the
    // ends fills the inside, a gap elsewhere stays as it was.
    auto extendRun = [](int lo, int hi, int at, const auto& select) {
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
    };

    if (X > GridWidthP_ || Y > GridHeightP_ || FCellSweepAnchorRow >= 0) {
        // Outside the drawing area, or a sweep that never ended: only the event.
    } else if (Shift & ssCtrl) {
        int row = 0, col = 0;
        pressedCell(row, col);
        if (row < FixedRows_) {
            ClearSelections(true, true, false);
            if (col >= 0 && col < FSelectedCols.GetCount()) FSelectedCols[col] = !FSelectedCols[col];
        } else if (col < FixedCols_) {
            ClearSelections(true, false, true);
            FSelectedRows.Set(row, !FSelectedRows.Get(row));
        } else {
            ClearSelections(false, true, true);
            growRect(row, col);
        }
    } else if (Shift & ssShift) {
        int row = 0, col = 0;
        pressedCell(row, col);
        if (row < FixedRows_) {
            ClearSelections(true, true, false);
            int lo = -1, hi = -1;
            for (int c = 0; c < FSelectedCols.GetCount(); ++c)
                if (FSelectedCols[c]) {
                    if (lo < 0) lo = c;
                    hi = c;
                }
            extendRun(lo, hi, col, [&](int c) {
                if (c < FSelectedCols.GetCount()) FSelectedCols[c] = true;
            });
        } else if (col < FixedCols_) {
            ClearSelections(true, false, true);
            extendRun(FSelectedRows.LowestFrom(0), FSelectedRows.Highest(), row,
                      [&](int r) { FSelectedRows.Set(r, true); });
        } else {
            ClearSelections(false, true, true);
            growRect(row, col);
        }
    } else {
        int row = 0, col = 0;
        XYtoGrid(X, Y, row, col);
        FCellSweepAnchorRow = row;
        FCellSweepAnchorCol = col;
        if (Button == mbLeft && row >= TopRow_ && row <= RowCount_ - 1 && col >= LeftCol_ &&
            col <= ColCount_ - 1) {
            ClearSelectionB(false);
            // Bring a column cut off at the right edge into view, one column at a time.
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
            FCellSweepRow = row;
            FCellSweepCol = col;
            FRectSelection.Top = FRectSelection.Bottom = row;
            if (Options_ & goRowSelect) {
                FSelectedRows.Set(row, true);
                FKeyRow = row;
                FRectSelection.Left = FRectSelection.Right = -1;
            } else {
                FRectSelection.Left = FRectSelection.Right = col;
            }
        } else {
            FCellSweepAnchorRow = -1;
            bool sweepStarted = false;
            if (Button == mbLeft && Y < headerBand) {
                FMoveFromCol = FSizingCol = FColSweepStart = -1;
                int c = -1;
                bool onEdge = false;
                ColumnEdgeTest(X, true, c, onEdge);
                bool moveStarted = false;
                if (c >= 0 && onEdge) {
                    FSizingCol = c;
                    DrawGuideLine(X, PaintBox->Canvas().Pen().Width);
                    FSizingX = X;
                } else if (c >= 0 && c < FixedCols_) {
                    FColSweepStart = c;
                } else if (c >= 0) {
                    if ((Options_ & goColMoving) && GetColSelected(c)) {
                        ClearSelectionB(true);
                        FSelectedCols[c] = true;
                        FMoveFromCol = FMoveToCol = c;
                        FColSweepStart = -1;
                        DrawMoveMarker(c);
                        moveStarted = true;
                    } else {
                        ClearSelectionB(true);
                        FColSweepStart = c;
                    }
                }
                if (!moveStarted) {
                    if (FColSweepStart >= 0) {
                        ClearSelections(true, true, true);
                        FColSweepEnd = FColSweepStart;
                        FSelectedCols[FColSweepStart] = true;
                        FColAnchor = FColSweepStart;
                        sweepStarted = true;
                    } else {
                        FColSweepStart = FColSweepEnd = -1;
                    }
                }
            } else {
                FSizingCol = FColSweepStart = FColSweepEnd = -1;
            }
            if (!sweepStarted) {
                int r = (Y - 1) / DefaultRowHeight_;
                if (r >= FixedRows_) r += TopRow_ - FixedRows_;
                int fixedWidth = 0;
                for (int c = 0; c < FixedCols_; ++c)
                    fixedWidth += W(c);
                if (Button == mbLeft && X >= 0 && X < fixedWidth && FSizingCol < 0 && r < RowCount_) {
                    FColAnchor = -1;
                    ClearSelections(true, true, true);
                    FRowSweepStart = FRowSweepEnd = r;
                    FSelectedRows.Set(r, true);
                    FRowAnchor = r;
                } else {
                    FRowSweepStart = FRowSweepEnd = -1;
                }
            }
        }
    }
    if (OnMouseDown && FSizingCol < 0) OnMouseDown(this, Button, Shift, X, Y);
    change.Apply();
}

// ---------------------------------------------------------------------------------------------
// Move
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::PaintBoxMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    SelectionScrollTimer->SetEnabled(false);
    SelectionChange change(this);
    if (FColWidths.GetCount() != 0) {
        int edgeCol = -1;
        bool onEdge = false;
        if (Y < FixedRows_ * DefaultRowHeight_) ColumnEdgeTest(X, false, edgeCol, onEdge);
        TCursor cursor = onEdge ? crHSplit : crArrow;
        if (PaintBox->Cursor() != cursor) PaintBox->SetCursor(cursor);

        if (FMoveFromCol >= 0) {
            int row = 0, t = 0;
            XYtoGrid(X, Y, row, t);
            t = std::min(t, ColCount_ - 1);
            bool scrolled = false;
            if (t < LeftCol_) {
                if (HorzScrollBar->Position() > HorzScrollBar->Min()) {
                    FMoveToCol = LeftCol_;
                    SetHorzPosition(HorzScrollBar->Position() - 1);
                    scrolled = true;
                } else {
                    t = FixedCols_;
                }
            } else if (X > GridWidthP_ && HorzScrollBar->Position() < HorzScrollBar->Max()) {
                int edgeRow = 0, edge = 0;
                XYtoGrid(GridWidthP_ - 1, Y, edgeRow, edge);
                FMoveToCol = std::clamp(edge, FixedCols_, ColCount_ - 1);
                SetHorzPosition(HorzScrollBar->Position() + 1);
                scrolled = true;
            }
            if (scrolled) {
                FLastMouseX = static_cast<int16_t>(X);
                FLastMouseY = static_cast<int16_t>(Y);
                SelectionScrollTimer->SetEnabled(true);
            } else if (t != FMoveToCol) {
                DrawMoveMarker(FMoveToCol);
                DrawMoveMarker(t);
                FMoveToCol = t;
            }
        } else if (FCellSweepAnchorRow >= 0) {
            XYtoGrid(X, Y, FCellSweepRow, FCellSweepCol);
            FCellSweepRow = std::min(FCellSweepRow, RowCount_ - 1);
            FCellSweepCol = std::min(FCellSweepCol, ColCount_ - 1);
            TGridRect r{
                std::min(FCellSweepCol, FCellSweepAnchorCol), std::min(FCellSweepRow, FCellSweepAnchorRow),
                std::max(FCellSweepCol, FCellSweepAnchorCol), std::max(FCellSweepRow, FCellSweepAnchorRow)};
            if (Options_ & goRowSelect) {
                r.Left = r.Right = -1;
                // The whole rows follow the rectangle as it stood before this move.
                MakeSelectionARowSelection();
            }
            FRectSelection = r;
            FLastMouseX = static_cast<int16_t>(X);
            FLastMouseY = static_cast<int16_t>(Y);
            int h = HorzScrollBar->Position();
            if (FCellSweepCol < LeftCol_ && h > HorzScrollBar->Min()) {
                SetHorzPosition(h - 1);
                SelectionScrollTimer->SetEnabled(true);
            } else if (X > GridWidthP_ && h < HorzScrollBar->Max()) {
                SetHorzPosition(h + 1);
                SelectionScrollTimer->SetEnabled(true);
            }
            int v = VertScrollBar->Position();
            if (FCellSweepRow < TopRow_ && v > VertScrollBar->Min()) {
                SetVertPosition(v - 1);
                SelectionScrollTimer->SetEnabled(true);
            } else if (Y > GridHeightP_ && v < VertScrollBar->Max()) {
                SetVertPosition(v + 1);
                SelectionScrollTimer->SetEnabled(true);
            }
        } else if (FSizingCol >= 0) {
            if (X != FSizingX) {
                DrawGuideLine(FSizingX, PaintBox->Canvas().Pen().Width);
                DrawGuideLine(X, PaintBox->Canvas().Pen().Width);
                FSizingX = X;
            }
        } else if (FColSweepStart >= 0 || FRowSweepStart >= 0) {
            const bool cols = FColSweepStart >= 0;
            int row = 0, col = 0;
            XYtoGrid(X, Y, row, col);
            int at = cols ? std::min(col, ColCount_ - 1) : std::min(row, RowCount_ - 1);
            int& start = cols ? FColSweepStart : FRowSweepStart;
            int& end = cols ? FColSweepEnd : FRowSweepEnd;
            if (at != end) {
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
                    InvertColumns(0, 0, changed, !cols);
                else
                    PaintBox->Repaint();
            }
        } else if (OnGridHint || ShowCellAsHint_) {
            ShowHintText(X, Y);
        }
    }
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
    change.Apply();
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
    if (FMoveFromCol >= 0) {
        DrawMoveMarker(FMoveToCol);
        FRowAnchor = FColAnchor = -1;
        const int from = FMoveFromCol, to = FMoveToCol;
        auto shift = [&](auto& list) {
            if (from < 0 || to < 0 || from >= list.GetCount() || to >= list.GetCount()) return;
            auto saved = list[from];
            if (from < to)
                for (int i = from; i < to; ++i)
                    list[i] = list[i + 1];
            else
                for (int i = from; i > to; --i)
                    list[i] = list[i - 1];
            list[to] = saved;
        };
        if (from != to) {
            shift(FColWidths);
            shift(FSelectedCols);
            if (!OnColumnMoved) shift(FColumnOrder);
            PaintBox->Invalidate();
        }
        FMoveFromCol = -1;
        if (OnColumnMoved) OnColumnMoved(this, from, to);
    } else if (FCellSweepAnchorRow >= 0) {
        if (Options_ & goRowSelect) {
            int t = FRectSelection.Top, b = FRectSelection.Bottom;
            ClearSelectionB(false);
            for (int r = t; r <= b; ++r)
                FSelectedRows.Set(r, true);
        }
        if (OnCanSelect && !OnCanSelect(this)) ClearSelectionB(true);
        FCellSweepAnchorRow = -1;
    } else if (FSizingCol >= 0) {
        DrawGuideLine(FSizingX, PaintBox->Canvas().Pen().Width);
        ClearSelectionB(true);
        FSizingX = -1;
        TRect r;
        GridtoXY(0, FSizingCol, r);
        int newSize = std::max(1, X - r.Left);
        bool allow = true;
        if (OnCanColumnSize) OnCanColumnSize(this, FSizingCol, newSize, allow);
        if (allow && FSizingCol < FColWidths.GetCount()) FColWidths[FSizingCol] = newSize;
        FSizingCol = -1;
        PaintBox->Invalidate();
    } else if (FColSweepStart >= 0) {
        FColAnchor = FColSweepEnd;
        FColSweepStart = FColSweepEnd = -1;
    } else if (FRowSweepStart >= 0) {
        FRowAnchor = FRowSweepEnd;
        FRowSweepStart = FRowSweepEnd = -1;
    }
    Relayout();
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    change.Apply();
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
