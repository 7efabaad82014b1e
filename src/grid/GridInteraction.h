#pragma once
// TGridInteraction: what the mouse is doing on a grid between a press and its release. It is idle or
// exactly one interaction with its own data: a press starts one, the moves update it, the release
// ends it. A focus loss in the middle stops the auto-scroll and the capture but leaves the
// interaction on; its release still ends it, or the next press that starts another one drops it.
#include <variant>

class TGridInteraction {
public:
    // The right edge of display column col is dragged; x is where the guide line stands on screen.
    struct ColumnSizing {
        int col = -1;
        int x = 0;
    };
    // Display column fromCol is dragged by its header; toCol is where it would land (the marker).
    struct ColumnMove {
        int fromCol = -1;
        int toCol = -1;
    };
    // A sweep along the fixed header row over display columns start .. end (end is where the
    // pointer is now), or along the fixed header column over rows start .. end.
    template <bool Rows> struct HeaderSweep {
        int start = -1;
        int end = -1;
    };
    using ColumnSweep = HeaderSweep<false>;
    using RowSweep = HeaderSweep<true>;
    // A sweep over the cells from the anchor cell; col is the display column the pointer is in now
    // (its row is the grid's FCellSweepRow, which outlives the sweep: the row keys start there).
    struct CellSweep {
        int anchorRow = -1;
        int anchorCol = -1;
        int col = -1;
    };

    bool Idle() const { return std::holds_alternative<std::monostate>(now_); }
    template <class T> bool Is() const { return std::holds_alternative<T>(now_); }
    // The data of the interaction going on when it is a T; null otherwise.
    template <class T> T* Get() { return std::get_if<T>(&now_); }
    template <class T> const T* Get() const { return std::get_if<T>(&now_); }
    // Starts an interaction in place of the one going on (if any).
    template <class T> T& Start(const T& data) { return now_.emplace<T>(data); }
    void End() { now_.emplace<std::monostate>(); }

private:
    std::variant<std::monostate, ColumnSizing, ColumnMove, ColumnSweep, RowSweep, CellSweep> now_;
};
