#pragma once
// A grid on a shown form, ready for the tests: counts, widths and texts set, laid out at a known
// size; and a look at the grid's interaction state.
#include <memory>
#include <string>
#include <vector>

#include "grid/LumoAndVesk2Grid.h"
#include "ui/ui.h"

// The grid's private state the tests look at.
struct GridProbe {
    // The interaction's data, -1 when another one or none is going on.
    static int SizingCol(const TLumoAndVesk2Grid& g) {
        const auto* s = g.FInteraction.Get<TGridInteraction::ColumnSizing>();
        return s ? s->col : -1;
    }
    static int MoveFromCol(const TLumoAndVesk2Grid& g) {
        const auto* m = g.FInteraction.Get<TGridInteraction::ColumnMove>();
        return m ? m->fromCol : -1;
    }
    static int MoveToCol(const TLumoAndVesk2Grid& g) {
        const auto* m = g.FInteraction.Get<TGridInteraction::ColumnMove>();
        return m ? m->toCol : -1;
    }
    static int CellSweepAnchorRow(const TLumoAndVesk2Grid& g) {
        const auto* c = g.FInteraction.Get<TGridInteraction::CellSweep>();
        return c ? c->anchorRow : -1;
    }
    static int KeyRow(const TLumoAndVesk2Grid& g) { return g.FKeyRow; }
    static int ColAnchor(const TLumoAndVesk2Grid& g) { return g.FColAnchor; }
    static int RowAnchor(const TLumoAndVesk2Grid& g) { return g.FRowAnchor; }
    static bool SkipNextMouseDown(const TLumoAndVesk2Grid& g) { return g.FSkipNextMouseDown; }
    static int Depth(const TLumoAndVesk2Grid& g) { return g.FSelectionChangeDepth; }
    // Puts the row flags out of step with the row count, as only a fault of the grid could.
    static void ResizeRowFlags(TLumoAndVesk2Grid& g, int count) { g.FSelectedRows.Resize(count); }
    static std::vector<int> Order(const TLumoAndVesk2Grid& g) {
        std::vector<int> v;
        for (int i = 0; i < g.FColumnOrder.GetCount(); ++i)
            v.push_back(g.FColumnOrder[i]);
        return v;
    }
    static std::vector<int> Widths(const TLumoAndVesk2Grid& g) {
        std::vector<int> v;
        for (int i = 0; i < g.FColWidths.GetCount(); ++i)
            v.push_back(g.FColWidths[i]);
        return v;
    }
    static int StoredColumns(const TLumoAndVesk2Grid& g) { return g.FCells.GetCount(); }
    static int StoredTexts(const TLumoAndVesk2Grid& g, int logical) { return g.FCells[logical].GetCount(); }
};

// A form of the given client size whose client is one grid (both scroll bars shown, 16 pixels).
class GridOnForm {
public:
    GridOnForm(int width = 400, int height = 300, int rows = 20, int cols = 6, int colWidth = 50);
    ~GridOnForm();
    TForm& Form() { return *form_; }
    TLumoAndVesk2Grid& Grid() { return *grid_; }
    // Stores "r<row>c<col>" (logical column) in every cell.
    void FillTexts();
    // Drags display column col by its header to the point x of the header row, as a user would:
    // column moving on, the column selected, press, move, release.
    void DragColumn(int col, int x);
    // Runs pending events (paints, resizes).
    static void Settle();
    // The colour of a pixel of the paint box's surface, after pending paints.
    TColor Pixel(int x, int y);
    // The centre of a cell's rectangle (display column).
    TPoint CellCentre(int row, int col);

private:
    std::unique_ptr<TForm> form_;
    TLumoAndVesk2Grid* grid_ = nullptr;
};
