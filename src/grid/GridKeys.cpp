// The grid's navigation keys (with their once-a-second repeat while held) and the mouse wheel.
#include <algorithm>
#include <cstdlib>

#include "grid/LMVScrollingEditorF.h"
#include "grid/LumoAndVesk2Grid.h"
#include "ui/KeyState.h"

namespace {

bool IsNavigationKey(uint16_t key) {
    return key == vk::Prior || key == vk::Next || key == vk::Left || key == vk::Up || key == vk::Right ||
           key == vk::Down;
}

} // namespace

void TLumoAndVesk2Grid::WMKeyDown(uint16_t key) {
    TShiftState shift = ui::KeyboardShiftNow();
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

void TLumoAndVesk2Grid::ArrowScrollTimerRing(TObject*) {
    SelectionChange change(this);
    const bool s = (ui::KeyboardShiftNow() & ssShift) != 0;
    const uint16_t k = CurrentArrowKey;
    const int page = GridHeightP_ / DefaultRowHeight_ - FixedRows_ - 1;

    if (Options_ & goRowSelect) {
        TGridRowFlags& rows = FSelectedRows;
        const int n = rows.Count();
        // Row 0 is never looked at.
        const int lowest = rows.LowestFrom(1);
        const bool found = lowest >= 1 && lowest <= n - 1;
        const int high = found ? rows.Highest() : n - 1;
        const int low = found ? lowest : 0;
        if (FKeyRow == -1 && found) FKeyRow = low;
        int target = -1;
        if (found) {
            const bool upward = k == vk::Up || k == vk::Prior;
            const bool downward = k == vk::Down || k == vk::Next;
            // The run of selected rows shrinks at the end away from FKeyRow, or the move starts at
            // its end.
            if (k == vk::Down || (k == vk::Next && FKeyRow == high) || (upward && FKeyRow != low)) {
                target = high;
                if (upward) {
                    rows.Set(high, false);
                    return;
                }
            }
            if (k == vk::Up || (k == vk::Prior && FKeyRow == low) || (downward && FKeyRow != high)) {
                target = low;
                if (downward) {
                    rows.Set(low, false);
                    return;
                }
            }
        }
        int next = 0;
        if (target < 1) {
            // Nothing selected: the row of the last cell press, or the first row shown.
            next = FCellSweepRow >= FixedRows_ && FCellSweepRow < RowCount_ ? FCellSweepRow : TopRow_;
            if (next >= RowCount_) return;
        } else if (k == vk::Prior) {
            if (target <= FixedRows_) return;
            next = std::max(FixedRows_, target - page);
        } else if (k == vk::Next) {
            if (target >= RowCount_ - 1) return;
            next = std::min(RowCount_ - 1, target + page);
        } else if (k == vk::Up) {
            if (target <= FixedRows_) return;
            next = target - 1;
        } else if (k == vk::Down) {
            if (target >= RowCount_ - 1) return;
            next = target + 1;
        } else {
            return;
        }
        if (!s) {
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
        FKeyRow = next;
        MakeRowVisible(next);
    } else {
        TGridRect& r = FRectSelection;
        if (r.Left == -1) {
            r = {LeftCol_, TopRow_, LeftCol_, TopRow_};
        } else {
            switch (k) {
            case vk::Prior:
                if (r.Top <= FixedRows_) return;
                r.Top = std::max(FixedRows_, r.Top - page);
                break;
            case vk::Next:
                if (r.Top >= RowCount_ - 1) return;
                r.Top = std::min(RowCount_ - 1, r.Top + page);
                break;
            case vk::Up:
                if (r.Top <= FixedRows_) return;
                --r.Top;
                break;
            case vk::Down:
                if (r.Top >= RowCount_ - 1) return;
                ++r.Top;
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
                return;
            }
            r.Right = r.Left;
            r.Bottom = r.Top;
        }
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
    if (OnCanSelect && !OnCanSelect(this)) ClearSelectionB(true);
    change.Apply();
}

bool TLumoAndVesk2Grid::DoMouseWheel(TShiftState, int WheelDelta, const TPoint&) {
    WheelAccumulator = static_cast<int16_t>(WheelAccumulator - WheelDelta);
    if (std::abs(static_cast<int>(WheelAccumulator)) < 120) return false;
    int n = WheelAccumulator / 120;
    WheelAccumulator = static_cast<int16_t>(WheelAccumulator % 120);
    SetTopMostRow(TopRow_ + n);
    return true;
}
