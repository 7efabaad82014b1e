// The grid's selection model (whole rows, whole columns, one rectangle of cells) and the selection
// snapshot that repaints only the cells whose look changed.
//
// The snapshot keeps a copy of the column flags and the rectangle; of the row flags it keeps only
// the old values of the rows changed while it is open (the flags' journal), so that opening and
// applying it costs what changed, not the row count.
#include <algorithm>

#include "grid/LumoAndVesk2Grid.h"

bool TLumoAndVesk2Grid::GetColSelected(int col) const {
    return col >= 0 && col < FSelectedCols.GetCount() && FSelectedCols[col];
}

void TLumoAndVesk2Grid::SetRowSelected(int row, bool on) {
    SelectionChange change(this);
    ClearSelections(true, false, true);
    FSelectedRows.Set(row, on);
    change.Apply();
}

void TLumoAndVesk2Grid::SetRowsSelected(const ScalingList<int>& rows, bool on) {
    SelectionChange change(this);
    ClearSelections(true, false, true);
    for (int i = rows.GetCount() - 1; i >= 0; --i)
        FSelectedRows.Set(rows[i], on);
    change.Apply();
}

void TLumoAndVesk2Grid::SetColSelected(int col, bool on) {
    ClearSelections(true, true, false);
    if (col >= 0 && col < FSelectedCols.GetCount()) FSelectedCols[col] = on;
    PaintBox->Repaint();
}

void TLumoAndVesk2Grid::SetRectSelected(const TGridRect& r) {
    SelectionChange change(this);
    FRectSelection = r;
    change.Apply();
}

void TLumoAndVesk2Grid::ClearSelections(bool rect, bool rows, bool cols) {
    if (rect) FRectSelection.Left = -1;
    if (rows) FSelectedRows.ClearAll();
    if (cols)
        for (bool& f : FSelectedCols)
            f = false;
}

void TLumoAndVesk2Grid::ClearSelectionB(bool repaint) {
    bool anything = FSelectedRows.Any() || FRectSelection.Left >= 0 ||
                    std::any_of(FSelectedCols.begin(), FSelectedCols.end(), [](bool f) { return f; });
    FSelectedRows.ClearAll();
    FColAnchor = -1;
    for (bool& f : FSelectedCols)
        f = false;
    FRectSelection.Left = -1;
    if (anything && repaint) PaintBox->Repaint();
}

// ---------------------------------------------------------------------------------------------
// The snapshot
// ---------------------------------------------------------------------------------------------

TLumoAndVesk2Grid::SelectionChange::SelectionChange(TLumoAndVesk2Grid* g) : grid(g) {
    if (grid->FSelectionChangeDepth++ == 0) grid->FSelectedRows.OpenJournal();
    savedRect = grid->FRectSelection;
    savedCols = grid->FSelectedCols;
    savedRowCount = grid->FSelectedRows.Count();
}

TLumoAndVesk2Grid::SelectionChange::~SelectionChange() {
    Apply();
}

void TLumoAndVesk2Grid::SelectionChange::Apply() {
    if (applied) return;
    applied = true;
    if (--grid->FSelectionChangeDepth != 0) return; // an enclosing snapshot repaints
    TLumoAndVesk2Grid& g = *grid;
    TGridRowFlags& rows = g.FSelectedRows;
    // The rows whose flag differs from what it was when the journal opened.
    std::vector<int> changedRows;
    int setBefore = 0, setNow = 0; // among the changed rows
    for (const auto& [row, old] : rows.Journal()) {
        bool now = rows.Get(row);
        if (now != old) changedRows.push_back(row);
        setBefore += old;
        setNow += now;
    }
    rows.CloseJournal();
    const TGridRect& rect = g.FRectSelection;
    const ScalingList<bool>& cols = g.FSelectedCols;

    bool changed = rect.Left != savedRect.Left || rect.Top != savedRect.Top ||
                   rect.Right != savedRect.Right || rect.Bottom != savedRect.Bottom ||
                   cols.GetCount() != savedCols.GetCount();
    for (int c = 0; !changed && c < cols.GetCount(); ++c)
        changed = cols[c] != savedCols[c];
    if (!changed && rows.Count() == savedRowCount) changed = !changedRows.empty();
    if (!changed) return;

    auto anyCol = [](const ScalingList<bool>& f) {
        return std::any_of(f.begin(), f.end(), [](bool b) { return b; });
    };
    // Rows set before: those set now, less the changed ones set now, plus the changed ones set
    // before (rows dropped by shrinking the list count as set before).
    bool rowsBefore = rows.SetCount() - setNow + setBefore > 0;
    int oldKind = savedRect.Left >= 0 ? 1 : rowsBefore ? 2 : anyCol(savedCols) ? 3 : 0;
    int newKind = rect.Left >= 0 ? 1 : rows.Any() ? 2 : anyCol(cols) ? 3 : 0;
    if (oldKind == 0 && newKind == 0) return;
    if (oldKind == 0) oldKind = newKind;
    if (newKind == 0) newKind = oldKind;
    if (oldKind != newKind) {
        g.PaintBox->Repaint();
        return;
    }
    switch (newKind) {
    case 1: {
        if (rect.Left < 0) {
            g.PaintBox->Repaint();
            return;
        }
        int right = 0, bottom = 0;
        g.XYtoGrid(g.GridWidthP_ - 1, g.GridHeightP_ - 1, bottom, right);
        int l = std::max(std::min(rect.Left, savedRect.Left), g.LeftCol_);
        int t = std::max(std::min(rect.Top, savedRect.Top), g.TopRow_);
        int r = std::min(std::max(rect.Right, savedRect.Right), right);
        int b = std::min(std::max(rect.Bottom, savedRect.Bottom), bottom);
        // Cells one past the last row or column do not exist: nothing to repaint there.
        r = std::min(r, g.ColCount_ - 1);
        b = std::min(b, g.RowCount_ - 1);
        auto inside = [](const TGridRect& q, int row, int col) {
            return q.Left >= 0 && q.Left <= col && col <= q.Right && q.Top <= row && row <= q.Bottom;
        };
        for (int col = l; col <= r; ++col)
            for (int row = t; row <= b; ++row)
                if (inside(savedRect, row, col) != inside(rect, row, col)) g.InvalidateCell(row, col);
        break;
    }
    case 2: {
        int last = std::min(g.TopRow_ + g.GetVisibleRowCount(), g.RowCount_ - 1);
        for (int row : changedRows) {
            if (row < g.TopRow_ || row > last) continue;
            int y = (row - g.TopRow_ + g.FixedRows_) * g.DefaultRowHeight_;
            g.PaintBox->InvalidateArea({0, y, g.Width(), y + g.DefaultRowHeight_});
        }
        break;
    }
    case 3:
        for (int c = g.LeftCol_; c < g.ColCount_; ++c) {
            if (c < savedCols.GetCount() && cols[c] == savedCols[c]) continue;
            TRect cell;
            g.GridtoClipXY(g.TopRow_, c, cell);
            g.PaintBox->InvalidateArea({cell.Left, 0, cell.Right, g.Height()});
        }
        break;
    default:
        g.PaintBox->Repaint();
        break;
    }
}
