#pragma once
// The grid's default look of plain cells drawn with a bare QPainter, straight from the texts: each
// cell filled, its text centred and clipped to the cell, its lines, and the fixed cells' shading
// and raised edges. The floor of the grid's paint benchmark, and the independent drawing the
// paint tests compare the grid's pixels with. Nothing selected, nothing moved, text centred.
#include <QFont>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/Types.h"

struct PlainGridCells {
    QFont font;
    // The drawing area (the grid's GridWidthP and GridHeightP); cells reaching its last pixel
    // column or row are cut there, as the grid cuts them.
    int width = 0, height = 0;
    int rowHeight = 0;
    int fixedRows = 1, fixedCols = 1;
    // Every column's width; the columns shown left to right and the rows shown top to bottom.
    std::vector<int> colWidths;
    std::vector<int> cols, rows;
    TColor background = 0xFFFFFF;
    // texts[col][row]; a missing text is empty.
    const std::vector<std::vector<std::string>>* texts = nullptr;
};

// Draws the cells; the rest of the area (right of the last column, below the last row) in the
// background colour.
void PaintPlainGrid(QPainter& p, const PlainGridCells& cells);

// A widget that paints nothing but PaintPlainGrid of its cells.
class PlainGridWidget : public QWidget {
public:
    explicit PlainGridWidget(PlainGridCells cells);
    PlainGridCells& Cells() { return cells_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PlainGridCells cells_;
};
