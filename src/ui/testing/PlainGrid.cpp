// The grid's look drawn with a bare QPainter.
#include "ui/testing/PlainGrid.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "Util/RandomRound.h"
#include "Util/UiHooks.h"
#include "ui/CodePage.h"

namespace {

// Paints a grid cell by cell through one QPainter. PaintPlainGrid places the cells by adding up
// column widths and row heights. For each it lays down the fill or shading, then the clipped text,
// then the edge lines, so later strokes cover earlier ones; what the cells leave over is filled
// last. BandPainter lets DrawGradientRect draw through the same painter, and PlainGridWidget
// repeats the painting at each paint event.
QColor Rgb(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The shading's bands, each filled in its colour.
class BandPainter : public CanvasHook {
public:
    explicit BandPainter(QPainter& p) : p_(p) {}
    void SetPenColor(TColor) override {}
    void SetBrushColor(TColor c) override { color_ = Rgb(c); }
    void Rectangle(int left, int top, int right, int bottom) override {
        // Right and bottom are exclusive here, so the width is a plain difference; an empty band
        // is skipped.
        if (right > left && bottom > top) p_.fillRect(QRect(left, top, right - left, bottom - top), color_);
    }

private:
    QPainter& p_;
    QColor color_;
};

// A line of one pixel from (x1, y1) to (x2, y2), both ends drawn.
void Line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) {
    p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))),
               c);
}

} // namespace

void PaintPlainGrid(QPainter& p, const PlainGridCells& cells) {
    const QFontMetrics fm(cells.font, p.device());
    const QColor background = Rgb(cells.background), face = Rgb(clBtnFace);
    const QColor light = Rgb(clBtnHighlight), shadow = Rgb(clBtnShadow);
    const QColor ink = Rgb(ContrastTextColor(cells.background)), fixedInk = Rgb(0);
    p.setFont(cells.font);
    int y = 0, lastX = 0;
    for (int row : cells.rows) {
        if (y >= cells.height) break;
        int x = 0;
        for (int col : cells.cols) {
            if (x >= cells.width) break;
            const int w = cells.colWidths[static_cast<size_t>(col)];
            const int right = x + w - 1, bottom = y + cells.rowHeight - 1;
            // With a width of 100, a cell at x = 80 that is 30 wide has right = 109 and cutRight =
            // 98. The two differ, so the cell gets no right edge below.
            const int cutRight = std::min(right, cells.width - 2),
                      cutBottom = std::min(bottom, cells.height - 2);
            const bool fixed = row < cells.fixedRows || col < cells.fixedCols;
            const QRect cut(QPoint(x, y), QPoint(cutRight, cutBottom));
            if (fixed) {
                BandPainter bands(p);
                // Both rectangles have exclusive ends, hence the + 1: first the cut cell, then the
                // whole one.
                DrawGradientRect(bands, cl3DLight, clSilver, false, {x, y, cutRight + 1, cutBottom + 1},
                                 {x, y, x + w, y + cells.rowHeight}, 10);
            } else {
                p.fillRect(cut, background);
            }
            std::string text;
            if (cells.texts && static_cast<size_t>(col) < cells.texts->size() &&
                static_cast<size_t>(row) < (*cells.texts)[static_cast<size_t>(col)].size())
                text = (*cells.texts)[static_cast<size_t>(col)][static_cast<size_t>(row)];
            const QString q = ui::ToQ(text);
            // Centred on the whole width even when the cell is cut; a text wider than the cell
            // starts left of it and is clipped on both sides.
            const int textX = x + (w - fm.horizontalAdvance(q)) / 2;
            const int textY = y + (cells.rowHeight - fm.height()) / 2;
            // The clip must not outlast the text, or it would hold back the edge lines and the
            // next cells.
            p.save();
            p.setClipRect(QRect(QPoint(x + 1, y + 1),
                                QPoint(std::min(right - 1, cutRight), std::min(bottom - 1, cutBottom))));
            p.setPen(fixed ? fixedInk : ink);
            p.drawText(textX, textY + fm.ascent(), q);
            p.restore();
            if (fixed) {
                Line(p, x, y, x, cutBottom, light);
                Line(p, x, y, cutRight, y, light);
            }
            const QColor& edge = fixed ? shadow : face;
            if (right == cutRight) Line(p, right, y, right, cutBottom, edge);
            if (bottom == cutBottom) Line(p, x, cutBottom, cutRight, cutBottom, edge);
            x += w;
        }
        lastX = x;
        y += cells.rowHeight;
    }
    // Without rows lastX is still 0, so this fills the whole area.
    if (lastX < cells.width) p.fillRect(QRect(lastX, 0, cells.width - lastX, cells.height), background);
    if (y < cells.height) p.fillRect(QRect(0, y, cells.width, cells.height - y), background);
}

// The cells carry a pointer to the texts, not the texts, which must therefore outlive the widget's
// painting.
PlainGridWidget::PlainGridWidget(PlainGridCells cells) : cells_(std::move(cells)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlainGridWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintPlainGrid(p, cells_);
}
