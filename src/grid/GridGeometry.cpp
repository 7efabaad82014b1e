// The grid's geometry and scrolling: cells to pixels and back, the layout of the bars and the paint
// box, the scroll ranges, the count and width writers and the scroll-into-view operations.
//
// Rows FixedRows .. TopRow - 1 and display columns FixedCols .. LeftCol - 1 are scrolled out and take
// no space; every row is DefaultRowHeight high. TopRow = vertical position + FixedRows and LeftCol =
// horizontal position + FixedCols: every position change goes through the bars' change handlers.
#include <algorithm>

#include "Util/Assert.h"
#include "grid/LumoAndVesk2Grid.h"

int TLumoAndVesk2Grid::W(int col) const {
    return col >= 0 && col < FColWidths.GetCount() ? FColWidths[col] : 0;
}

int TLumoAndVesk2Grid::ShownRowsBefore(int row) const {
    // Counted, not walked: rows above TopRow cost nothing however many there are.
    int fixedShown = std::clamp(row, 0, FixedRows_);
    int scrolledShown = std::max(0, row - std::max(TopRow_, FixedRows_));
    return fixedShown + scrolledShown;
}

int TLumoAndVesk2Grid::ColumnX(int col) const {
    int x = 0;
    for (int c = 0; c < col && c < ColCount_; ++c)
        if (ColShown(c)) x += W(c);
    return x;
}

void TLumoAndVesk2Grid::GridtoXY(int row, int col, TRect& r) const {
    int y = ShownRowsBefore(row) * DefaultRowHeight_;
    int x = ColumnX(col);
    int w = col < ColCount_ ? W(col) : 0;
    r = {x, y, x + w, y + DefaultRowHeight_};
}

void TLumoAndVesk2Grid::GridtoClipXY(int row, int col, TRect& r) const {
    if (col < 0 || col >= ColCount_) RaiseAssertion(__FILE__, __LINE__, "invalid column in get clip rect");
    int y = ShownRowsBefore(row) * DefaultRowHeight_;
    int x = ColumnX(col);
    r = {x, y, x + std::min(W(col), GridWidthP_ - x), y + std::min(DefaultRowHeight_, GridHeightP_ - y)};
}

void TLumoAndVesk2Grid::RectToClipXY(int row1, int col1, int row2, int col2, TRect& r) const {
    TRect a, b;
    GridtoClipXY(std::min(row1, row2), std::min(col1, col2), a);
    GridtoClipXY(std::max(row1, row2), std::max(col1, col2), b);
    r = {a.Left, a.Top, b.Right, b.Bottom};
}

void TLumoAndVesk2Grid::XYtoGrid(int x, int y, int& row, int& col) const {
    x = std::clamp(x, 0, std::max(0, GridWidthP_ - 1));
    y = std::clamp(y, 0, std::max(0, GridHeightP_ - 1));
    row = y / DefaultRowHeight_;
    if (row >= FixedRows_) row += TopRow_ - FixedRows_;
    if (row >= RowCount_) row = RowCount_;
    for (int c = 0; c < ColCount_; ++c) {
        if (!ColShown(c)) continue;
        x -= W(c);
        if (x <= 0) {
            col = c;
            return;
        }
    }
    col = ColCount_;
}

int TLumoAndVesk2Grid::GetVisibleRowCount() const {
    return GridHeightP_ / DefaultRowHeight_ - FixedRows_;
}

int TLumoAndVesk2Grid::GetVisibleColCount() const {
    int rem = GridWidthP_;
    for (int c = 0; c < FixedCols_; ++c) {
        rem -= W(c);
        if (rem <= 0) return rem == 0 ? 1 : 0;
    }
    int c = LeftCol_;
    while (rem > 0 && c < ColCount_) {
        rem -= W(c);
        ++c;
    }
    return rem > 0 ? c - LeftCol_ : c - 1 - LeftCol_;
}

int TLumoAndVesk2Grid::GetHorzScrollBarHeight() const {
    return HorzScrollBar ? HorzScrollBar->Height() : 0;
}

int TLumoAndVesk2Grid::GetVertScrollBarWidth() const {
    return VertScrollBar ? VertScrollBar->Width() : 0;
}

int TLumoAndVesk2Grid::GetColWidths(int col) const {
    return W(col);
}

void TLumoAndVesk2Grid::CheckCounts() const {
    KOVA_ASSERT(FSelectedCols.GetCount() == ColCount_);
    KOVA_ASSERT(FSelectedRows.Count() == RowCount_);
    KOVA_ASSERT(FColWidths.GetCount() == 0 || FColWidths.GetCount() == ColCount_);
    KOVA_ASSERT(FColumnOrder.GetCount() == 0 || FColumnOrder.GetCount() == ColCount_);
}

// ---------------------------------------------------------------------------------------------
// Relayout
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::SetScrollBars(TScrollStyle style) {
    ScrollBars_ = style;
    if (!HorzScrollBar || !VertScrollBar || !PaintBox) return;
    bool vert = style == ssVertical || style == ssBoth;
    bool horz = style == ssHorizontal || style == ssBoth;
    VertScrollBar->SetVisible(vert);
    HorzScrollBar->SetVisible(horz);
    int w = ClientWidth() - (vert ? VertScrollBar->Width() : 0);
    int h = ClientHeight() - (horz ? HorzScrollBar->Height() : 0);
    HorzScrollBar->SetBounds(0, h, w, HorzScrollBar->Height());
    VertScrollBar->SetBounds(w, 0, VertScrollBar->Width(), h);
    PaintBox->SetBounds(0, 0, w, h);
    GridWidthP_ = w;
    GridHeightP_ = h;

    DefaultColWidth_ = Canvas().TextWidth(" 20000000 ");
    if (FColWidths.GetCount() == 0) {
        FColWidths.SetSize(ColCount_, DefaultColWidth_);
        FColumnOrder.SetSize(ColCount_, 0);
        for (int i = 0; i < ColCount_; ++i)
            FColumnOrder[i] = i;
        CheckCounts();
    }

    // Vertical: the relative position is kept when the range changes.
    {
        int p = VertScrollBar->Position();
        int m = std::max(VertScrollBar->Max(), 1);
        int max = std::max(RowCount_ - FixedRows_ - 1, 0);
        int pos = static_cast<int>(static_cast<int64_t>(p) * max / m);
        VertScrollBar->SetSmallChange(1);
        // A bar's page step is at least one row.
        VertScrollBar->SetLargeChange(std::max(1, GridHeightP_ / DefaultRowHeight_ - FixedRows_ - 1));
        VertScrollBar->SetEnabled(max != 0);
        VertScrollBar->SetParams(pos, 0, max);
    }
    // Horizontal: the last position shows the last columns flush with the right edge.
    {
        int p = HorzScrollBar->Position();
        int m = std::max(HorzScrollBar->Max(), 1);
        int rem = GridWidthP_ - 1;
        for (int c = 0; c < FixedCols_; ++c)
            rem -= W(c);
        int count = 0;
        for (int c = ColCount_ - 1; c >= FixedCols_ && rem >= 0; --c) {
            rem -= W(c);
            if (rem >= 0) ++count;
        }
        int max = std::max(ColCount_ - FixedCols_ - count, 0);
        int pos = static_cast<int>(static_cast<int64_t>(p) * max / m);
        if (HorzScrollBar->SmallChange() != 1) HorzScrollBar->SetSmallChange(1);
        int page = std::max(1, count - 1);
        if (HorzScrollBar->LargeChange() != page) HorzScrollBar->SetLargeChange(page);
        if (HorzScrollBar->Enabled() != (max != 0)) HorzScrollBar->SetEnabled(max != 0);
        HorzScrollBar->SetParams(pos, 0, max);
    }
    // A position that stayed still while a fixed count changed still gives TopRow and LeftCol.
    TopRow_ = VertScrollBar->Position() + FixedRows_;
    LeftCol_ = HorzScrollBar->Position() + FixedCols_;
}

// ---------------------------------------------------------------------------------------------
// Scroll bar changes
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::VertScrollBarChange(TObject*) {
    TopRow_ = VertScrollBar->Position() + FixedRows_;
    if (OnTopLeftChanged) OnTopLeftChanged(this);
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::HorzScrollBarChange(TObject*) {
    LeftCol_ = HorzScrollBar->Position() + FixedCols_;
    if (OnTopLeftChanged) OnTopLeftChanged(this);
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetVertPosition(int pos) {
    // The bar keeps its position within its range; TopRow follows whatever it kept.
    VertScrollBar->SetPosition(pos);
    TopRow_ = VertScrollBar->Position() + FixedRows_;
}

void TLumoAndVesk2Grid::SetHorzPosition(int pos) {
    HorzScrollBar->SetPosition(pos);
    LeftCol_ = HorzScrollBar->Position() + FixedCols_;
}

// ---------------------------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::SetColCount(int n) {
    n = std::max(0, n);
    ColCount_ = n;
    FColWidths.SetSize(n, DefaultColWidth_);
    FSelectedCols.SetSize(n, false);
    FColumnOrder.SetSize(n, 0);
    for (int i = 0; i < n; ++i)
        FColumnOrder[i] = i;
    CheckCounts();
    if (LeftCol_ >= n) {
        LeftCol_ = FixedCols_;
        SetHorzPosition(0);
    }
    Relayout();
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetRowCount(int n) {
    n = std::max(0, n);
    RowCount_ = n;
    FSelectedRows.Resize(n);
    CheckCounts();
    Relayout();
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetFixedCols(int n) {
    FixedCols_ = n;
    if (LeftCol_ < n) {
        LeftCol_ = n;
        SetHorzPosition(0);
    }
    Relayout();
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetFixedRows(int n) {
    FixedRows_ = n;
    TopRow_ = n;
    SetVertPosition(0);
    Relayout();
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetColWidths(int col, int width) {
    if (col < 0 || col >= FColWidths.GetCount()) return;
    FColWidths[col] = width;
    Relayout();
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetDefaultColWidth(int w) {
    DefaultColWidth_ = w;
    FColWidths.Clear();
    FColWidths.SetSize(ColCount_, w);
    CheckCounts();
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetRowHeight(int h) {
    // Rows are at least one pixel high: the geometry divides by the height.
    DefaultRowHeight_ = std::max(1, h);
    Relayout();
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetLeftMostCol(int col) {
    // Kept within the bar's range, so that LeftCol = position + FixedCols holds.
    int pos = std::clamp(col - FixedCols_, HorzScrollBar->Min(), HorzScrollBar->Max());
    SetHorzPosition(pos);
}

void TLumoAndVesk2Grid::SetTopMostRow(int row) {
    int pos = std::clamp(row - FixedRows_, VertScrollBar->Min(), VertScrollBar->Max());
    SetVertPosition(pos);
}

// ---------------------------------------------------------------------------------------------
// Scroll into view
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::MakeColumnVisible(int col) {
    int target = col <= FixedCols_  ? std::min(FixedCols_, ColCount_ - 1)
                 : col >= ColCount_ ? ColCount_ - 1
                                    : col;
    int old = LeftCol_;
    if (target < LeftCol_) {
        LeftCol_ = target;
    } else {
        // A target wider than the whole area ends up as the first scrolling column.
        while (target >= LeftCol_ + GetVisibleColCount() && LeftCol_ < target)
            ++LeftCol_;
    }
    if (LeftCol_ != old) {
        SetHorzPosition(LeftCol_ - FixedCols_);
        Relayout();
    }
}

void TLumoAndVesk2Grid::MakeRowVisible(int row) {
    int n = (GridHeightP_ - 4) / DefaultRowHeight_ - FixedRows_;
    if (row - (n - 2) <= TopRow_ && TopRow_ <= row) return;
    int top = row - n / 2 - 1;
    top = std::min(top, RowCount_ - 1);
    top = std::max(top, FixedRows_);
    TopRow_ = top;
    SetVertPosition(TopRow_ - FixedRows_);
}

void TLumoAndVesk2Grid::MakeRowJustVisible(int row) {
    int n = (GridHeightP_ - 4) / DefaultRowHeight_ - FixedRows_;
    int top = TopRow_;
    if (row - (n - 1) > TopRow_)
        top = std::max(FixedRows_, row - n + 1);
    else if (TopRow_ > row)
        top = row;
    if (top == TopRow_) return;
    TopRow_ = top;
    SetVertPosition(TopRow_ - FixedRows_);
}

void TLumoAndVesk2Grid::SelectionScrollTimerRing(TObject*) {
    // The sweep goes on at the last point, as a move with no buttons held.
    PaintBoxMouseMove(PaintBox, 0, FLastMouseX, FLastMouseY);
}
