// The grid's navigation keys (with their once-a-second repeat while held) and the mouse wheel.
#include <algorithm>
#include <cstdlib>

#include "grid/LMVScrollingEditorF.h"
#include "grid/LumoAndVesk2Grid.h"

namespace {

bool IsNavigationKey(uint16_t key) {
    return key == vk::Prior || key == vk::Next || key == vk::Left || key == vk::Up || key == vk::Right ||
           key == vk::Down;
}

} // namespace

void TLumoAndVesk2Grid::WMKeyDown(uint16_t key, TShiftState shift) {
    // Only Shift and Ctrl count, as the message had them.
    shift &= ssShift | ssCtrl;
    FKeyShift = shift;
    CurrentArrowKey = 0;
    if ((ScrollingEditor && ScrollingEditor->Visible()) || (EditEdit && EditEdit->Visible())) return;
    if (key == vk::Escape) {
        CancelEditor();
    } else if (IsNavigationKey(key)) {
        CurrentArrowKey = key;
        if (!ArrowScrollTimer) {
            ArrowScrollTimer = new TTimer(this);
            ArrowScrollTimer->SetEnabled(false);
            ArrowScrollTimer->SetInterval(1000);
            ArrowScrollTimer->OnTimer = Bind(this, &TLumoAndVesk2Grid::ArrowScrollTimerRing);
        }
        ArrowScrollTimerRing(this);
        // While the key stays down the step repeats every second, besides the keyboard's repeat.
        ArrowScrollTimer->SetEnabled(true);
    } else if (OnKeyDown) {
        uint16_t copy = key;
        OnKeyDown(this, copy, shift);
    }
}

void TLumoAndVesk2Grid::WMKeyUp(uint16_t key) {
    if (ArrowScrollTimer && ArrowScrollTimer->Enabled()) ArrowScrollTimer->SetEnabled(false);
    CurrentArrowKey = 0;
    const TGridRect& r = FRectSelection;
    if (key == vk::F2 && r.Right >= 0 && r.Right == r.Left && r.Bottom == r.Top) ImmediateOpenEditor();
}

// One navigation step of the key held (CurrentArrowKey): the rows in row mode, the one-cell
// rectangle otherwise; then the owner may refuse the new selection. A step that changes nothing
// more asks nothing. Shift is as the last key-down message had it: while the key is held, pressing
// or releasing Shift is a key message of its own (a press is the last key-down, a release stops
// the timer).
void TLumoAndVesk2Grid::ArrowScrollTimerRing(TObject*) {
    SelectionChange change(this);
    const bool shift = (FKeyShift & ssShift) != 0;
    const uint16_t k = CurrentArrowKey;
    const int page = GridHeightP_ / DefaultRowHeight_ - FixedRows_ - 1;
    const bool stepped = (Options_ & goRowSelect) ? RowKeyStep(k, shift, page) : CellKeyStep(k, page);
    if (!stepped) return;
    if (OnCanSelect && !OnCanSelect(this)) ClearSelectionB(true);
    change.Apply();
}

namespace {

// The run of selected rows as the row keys see it (row 0 is never looked at): whether any row is
// selected, the lowest one (0 when none) and the highest one (the last row when none).
struct RowRun {
    bool found;
    int low;
    int high;
};

// The end of the run the key moves from (-1 when nothing is selected), and whether the key only
// takes that end off the run: Up and Page Up take the highest row off unless FKeyRow is the lowest,
// Down and Page Down the lowest unless FKeyRow is the highest.
int RunEndOf(uint16_t k, const RowRun& run, int keyRow, bool& shrink) {
    shrink = false;
    if (!run.found) return -1;
    const bool upward = k == vk::Up || k == vk::Prior;
    const bool downward = k == vk::Down || k == vk::Next;
    int target = -1;
    if (k == vk::Down || (k == vk::Next && keyRow == run.high) || (upward && keyRow != run.low)) {
        target = run.high;
        if (upward) {
            shrink = true;
            return target;
        }
    }
    if (k == vk::Up || (k == vk::Prior && keyRow == run.low) || (downward && keyRow != run.high)) {
        target = run.low;
        if (downward) shrink = true;
    }
    return target;
}

// The row a row key moves to from target by page rows, or false when it goes no further.
bool NextRowOf(uint16_t k, int target, int page, int fixedRows, int rowCount, int& next) {
    switch (k) {
    case vk::Prior:
        if (target <= fixedRows) return false;
        next = std::max(fixedRows, target - page);
        return true;
    case vk::Next:
        if (target >= rowCount - 1) return false;
        next = std::min(rowCount - 1, target + page);
        return true;
    case vk::Up:
        if (target <= fixedRows) return false;
        next = target - 1;
        return true;
    case vk::Down:
        if (target >= rowCount - 1) return false;
        next = target + 1;
        return true;
    default:
        return false;
    }
}

} // namespace

// Row mode: the run of selected rows grows, shrinks or moves at the FKeyRow end, and the new row is
// brought into view.
bool TLumoAndVesk2Grid::RowKeyStep(uint16_t k, bool shift, int page) {
    TGridRowFlags& rows = FSelectedRows;
    const int n = rows.Count();
    const int lowest = rows.LowestFrom(1);
    RowRun run;
    run.found = lowest >= 1 && lowest <= n - 1;
    run.high = run.found ? rows.Highest() : n - 1;
    run.low = run.found ? lowest : 0;
    if (FKeyRow == -1 && run.found) FKeyRow = run.low;
    bool shrink = false;
    const int target = RunEndOf(k, run, FKeyRow, shrink);
    if (shrink) {
        rows.Set(target, false);
        return false;
    }
    int next = 0;
    if (target < 1) {
        next = RowKeyStart();
        if (next >= RowCount_) return false;
    } else if (!NextRowOf(k, target, page, FixedRows_, RowCount_, next)) {
        return false;
    }
    SelectRowsByKey(k, shift, next);
    FKeyRow = next;
    MakeRowVisible(next);
    return true;
}

// With nothing selected the row keys start at the row of the last cell press, or the first row shown.
int TLumoAndVesk2Grid::RowKeyStart() const {
    return FCellSweepRow >= FixedRows_ && FCellSweepRow < RowCount_ ? FCellSweepRow : TopRow_;
}

// Row next is selected: alone without Shift; with Shift and Page Down or Up the rows between the
// run and it join.
void TLumoAndVesk2Grid::SelectRowsByKey(uint16_t k, bool shift, int next) {
    TGridRowFlags& rows = FSelectedRows;
    if (!shift) {
        bool row0 = rows.Get(0);
        rows.ClearAll();
        rows.Set(0, row0);
    } else if (k == vk::Next) {
        int from = rows.LowestFrom(1);
        for (int r = from < 0 ? 1 : from; r <= next - 1; ++r)
            rows.Set(r, true);
    } else if (k == vk::Prior) {
        int from = rows.Highest();
        if (from < next) from = RowCount_ - 1;
        for (int r = from; r >= next + 1; --r)
            rows.Set(r, true);
    }
    rows.Set(next, true);
}

// Normal mode: the one-cell rectangle (the top-left scrolling cell when there is none) moves and is
// brought into view.
bool TLumoAndVesk2Grid::CellKeyStep(uint16_t k, int page) {
    TGridRect& r = FRectSelection;
    if (r.Left == -1) {
        r = {LeftCol_, TopRow_, LeftCol_, TopRow_};
    } else if (!MoveRectByKey(k, page)) {
        return false;
    }
    BringRectIntoView();
    return true;
}

bool TLumoAndVesk2Grid::MoveRectByKey(uint16_t k, int page) {
    TGridRect& r = FRectSelection;
    switch (k) {
    case vk::Prior:
    case vk::Next:
    case vk::Up:
    case vk::Down:
        if (!NextRowOf(k, r.Top, page, FixedRows_, RowCount_, r.Top)) return false;
        break;
    case vk::Left:
        // Columns 0 or 1 pixel wide are passed over; the fixed columns are never entered.
        while (r.Left > FixedCols_) {
            --r.Left;
            if (W(r.Left) >= 2) break;
        }
        break;
    case vk::Right:
        while (r.Left < ColCount_ - 1) {
            ++r.Left;
            if (W(r.Left) >= 2) break;
        }
        break;
    default:
        return false;
    }
    r.Right = r.Left;
    r.Bottom = r.Top;
    return true;
}

// One adjustment, the first that applies: the column left of the scrolled area, the row above or
// below it, else the columns scroll until the cell's column fits at the right.
void TLumoAndVesk2Grid::BringRectIntoView() {
    const TGridRect& r = FRectSelection;
    const int v = GridHeightP_ / DefaultRowHeight_ - FixedRows_;
    if (r.Left < LeftCol_) {
        SetLeftMostCol(r.Left);
    } else if (r.Top < TopRow_) {
        SetTopMostRow(r.Top);
    } else if (r.Top >= TopRow_ + v) {
        SetTopMostRow(r.Top - (v - 1));
    } else {
        int room = GridWidthP_;
        for (int c = 0; c < FixedCols_; ++c)
            room -= W(c);
        if (room > 0) {
            for (int c = LeftCol_; c <= r.Left; ++c)
                room -= W(c);
            int left = LeftCol_;
            while (room < 0 && left <= r.Left) {
                room += W(left);
                ++left;
            }
            SetLeftMostCol(left);
        }
    }
}

bool TLumoAndVesk2Grid::DoMouseWheel(TShiftState, int WheelDelta, const TPoint&) {
    WheelAccumulator = static_cast<int16_t>(WheelAccumulator - WheelDelta);
    if (std::abs(static_cast<int>(WheelAccumulator)) < 120) return false;
    int n = WheelAccumulator / 120;
    WheelAccumulator = static_cast<int16_t>(WheelAccumulator % 120);
    SetTopMostRow(TopRow_ + n);
    return true;
}
