#pragma once
// A grid of texts: fixed (grey, not selectable) rows and columns at the top and left, cells that can
// be edited in place, a current cell whose change OnSelectCell may refuse.
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"

using TGridOptions = unsigned;
inline constexpr TGridOptions goFixedVertLine = 1u << 0, goFixedHorzLine = 1u << 1, goVertLine = 1u << 2,
                              goHorzLine = 1u << 3, goRangeSelect = 1u << 4, goRowSelect = 1u << 5,
                              goEditing = 1u << 6, goTabs = 1u << 7, goAlwaysShowEditor = 1u << 8,
                              goColSizing = 1u << 9, goThumbTracking = 1u << 10;

// A block of cells, corners included (columns Left..Right, rows Top..Bottom).
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

using TSetEditEvent = std::function<void(TObject* sender, int col, int row, const std::string& value)>;
using TGridCellEvent = std::function<void(TObject* sender, int col, int row)>;
// Asks for the hint of the cell under the mouse (row first); the handler sets hint.
using TGridHintEvent = std::function<void(TObject* sender, int row, int col, std::string& hint)>;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TWinControl* parent);
    ~TStringGrid() override;

    int ColCount() const { return colCount_; }
    void SetColCount(int count);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);

    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    // The texts of one row / column.
    std::vector<std::string> RowTexts(int row) const;

    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);

    // The current cell. Setting it asks OnSelectCell; a refusal keeps the old cell.
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCol(int col) { MoveTo(col, row_); }
    void SetRow(int row) { MoveTo(col_, row); }
    bool MoveTo(int col, int row);
    // The selected block (the current cell when nothing else is selected). Setting it selects the
    // block (clipped to the grid's cells that are not fixed); it asks no OnSelectCell.
    TGridRect Selection() const;
    void SetSelection(const TGridRect& r);
    int TopRow() const;
    void SetTopRow(int row);
    int VisibleRowCount() const;
    // The cell at a client point (col, row) or (-1, -1).
    void MouseToCell(int x, int y, int& col, int& row) const;
    // In-place editing of the current cell.
    bool EditorMode() const;
    void SetEditorMode(bool on);

    // The width column col needs to show its widest text (every row) without cutting it.
    int ContentWidth(int col) const;

    // The width inside the frame and the vertical scroll bar (when it shows): what the cells have.
    int ClientWidth() const override;
    // A canvas in the grid's font, for measuring texts as the cells show them.
    TCanvas& Canvas();
    // The width of the lines between cells (0 when the grid shows none).
    int GridLineWidth() const;
    // Draws the grid as it stands (its size, column widths, row height, colour, font, the fixed
    // rows and the rows from TopRow) onto canvas with its top-left corner at (x, y). Works while
    // the grid is hidden, so a printout can lay it out page by page without showing it.
    void PaintTo(TCanvas& canvas, int x, int y);
    // The hint of the cell under the client point (x, y): what OnGridHint makes of it, "" when
    // the point is on no cell or no handler is set. Hovering shows it when ShowHint is on.
    std::string CellHint(int x, int y);
    TGridHintEvent OnGridHint;

    // Asked before the current cell moves (by the user or MoveTo); a text being edited is in its
    // cell by then. A refusal keeps the current cell and its selection.
    TSelectCellEvent OnSelectCell;
    // After the user edited a cell's text.
    TSetEditEvent OnSetEditText;
    // After the user ended an edit with Enter: the cell holds the text, the editor is closed.
    TGridCellEvent OnEditCommit;
    // (OnKeyUp, the control's, also gets the key-ups of the cell editor while a cell is edited.)

    // Internal: the adapter asks before the current cell moves, and reports edits.
    bool AskSelect(int col, int row);
    void CellEdited(int col, int row, const std::string& text);
    void EditCommitted(int col, int row);

protected:
    bool WantsKey(uint16_t key) const override;
    void ApplyColor() override;

private:
    void Resize();
    void StyleFixed();
    std::vector<std::vector<std::string>> cells_; // [row][col]
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    int col_ = 1, row_ = 1;
    // The top row last set; the top row while the grid is hidden.
    int topRow_ = 1;
    bool syncing_ = false;
    std::unique_ptr<TBitmap> measure_;
};
