// The string grid on a Qt table view: the texts live here, the view shows them.
#include "ui/Grids.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <algorithm>

#include "ui/Internal.h"

using namespace ui::detail;

namespace {
const std::string kEmpty;

// The key-ups of the cell editor reach the grid's OnKeyUp (after the form's, with KeyPreview), as
// a key-up on the grid itself does; the editor still handles every key.
class EditorKeyUps : public ControlFilter {
public:
    EditorKeyUps(TControl* grid, QObject* editor) : ControlFilter(grid, false) { setParent(editor); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease) ControlFilter::eventFilter(watched, e);
        return false;
    }
};

// The cell editor's delegate; it remembers the editor it made, so that a pending edit can be
// written to its cell before the current cell moves.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
        if (e && grid) e->installEventFilter(new EditorKeyUps(grid, e));
        editor = e;
        return e;
    }
    TStringGrid* grid = nullptr;
    mutable QPointer<QWidget> editor;
};

class GridWidget : public QTableWidget {
public:
    explicit GridWidget(QWidget* parent) : QTableWidget(parent), delegate(new GridDelegate(this)) {
        setItemDelegate(delegate);
    }
    TStringGrid* grid = nullptr;
    GridDelegate* delegate;
    bool moving = false;
    // A move to another cell was refused during the input event being handled.
    bool refused = false;
    bool Editing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (grid && !moving && current.isValid() && !grid->Destroying()) {
            // What the user typed belongs to its cell before anyone is asked about the move.
            if (Editing() && delegate->editor) commitData(delegate->editor);
            if (!grid->AskSelect(current.column(), current.row())) {
                // Refused: go back to the cell that was current.
                refused = true;
                moving = true;
                if (previous.isValid()) setCurrentIndex(previous);
                moving = false;
                return;
            }
        }
        QTableWidget::currentChanged(current, previous);
    }
    // A click or key that asked for a refused cell selects nothing: the view would otherwise mark
    // the cell it was asked for as selected while the current cell stays where it was.
    void mousePressEvent(QMouseEvent* e) override {
        KeepCurrentOnRefusal([&] { QTableWidget::mousePressEvent(e); });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        KeepCurrentOnRefusal([&] { QTableWidget::mouseMoveEvent(e); });
    }
    void keyPressEvent(QKeyEvent* e) override {
        KeepCurrentOnRefusal([&] { QTableWidget::keyPressEvent(e); });
    }

private:
    template <class F> void KeepCurrentOnRefusal(F&& handle) {
        refused = false;
        handle();
        if (refused && selectionModel() && currentIndex().isValid())
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        refused = false;
    }
};
// Shows the hint of the cell under the mouse when the grid has a cell-hint handler.
class CellHintFilter : public QObject {
public:
    CellHintFilter(TStringGrid* grid, QObject* parent) : QObject(parent), grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ToolTip || !grid_->OnGridHint || grid_->Destroying()) return false;
        auto* he = static_cast<QHelpEvent*>(e);
        auto* vp = static_cast<QWidget*>(watched);
        const QPoint at = grid_->Widget()->mapFrom(vp, he->pos());
        const std::string hint = grid_->ShowHint() ? grid_->CellHint(at.x(), at.y()) : std::string();
        if (hint.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), ToQ(hint), vp);
        return true;
    }

private:
    TStringGrid* grid_;
};
} // namespace

TStringGrid::TStringGrid(TWinControl* parent) : TWinControl(parent, new GridWidget(parent->ClientWidget())) {
    auto* g = static_cast<GridWidget*>(widget_);
    g->grid = this;
    g->delegate->grid = this;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    g->horizontalHeader()->setMinimumSectionSize(1);
    g->verticalHeader()->setMinimumSectionSize(1);
    UseNativeInput({g->viewport()});
    // Cell hints: installed after the layer's own filter, so it sees the tool-tip request first.
    g->viewport()->installEventFilter(new CellHintFilter(this, g));
    SetParentColor(false);
    SetColor(clWindow);
    QObject::connect(g, &QTableWidget::itemChanged, [this](QTableWidgetItem* it) {
        if (syncing_ || Destroying()) return;
        CellEdited(it->column(), it->row(), FromQ(it->text()));
    });
    // Enter closes the editor with its text submitted. OnEditCommit comes once the editor is
    // gone, so that its handler may open the editor again.
    QObject::connect(g->delegate, &QAbstractItemDelegate::closeEditor, g,
                     [g](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                         if (hint != QAbstractItemDelegate::SubmitModelCache) return;
                         QPointer<GridWidget> guard(g);
                         const int col = g->currentColumn(), row = g->currentRow();
                         QMetaObject::invokeMethod(
                             g,
                             [guard, col, row] {
                                 if (!guard || !guard->grid || guard->grid->Destroying()) return;
                                 guard->grid->EditCommitted(col, row);
                             },
                             Qt::QueuedConnection);
                     });
    Resize();
    SetBounds(0, 0, 320, 120);
}

TStringGrid::~TStringGrid() {
    static_cast<GridWidget*>(widget_)->grid = nullptr;
    static_cast<GridWidget*>(widget_)->delegate->grid = nullptr;
}

void TStringGrid::Resize() {
    auto* g = static_cast<GridWidget*>(widget_);
    syncing_ = true;
    cells_.resize(static_cast<size_t>(rowCount_));
    for (auto& row : cells_)
        row.resize(static_cast<size_t>(colCount_));
    g->setRowCount(rowCount_);
    g->setColumnCount(colCount_);
    for (int r = 0; r < rowCount_; ++r) {
        if (g->rowHeight(r) != defaultRowHeight_) g->setRowHeight(r, defaultRowHeight_);
        for (int c = 0; c < colCount_; ++c)
            if (!g->item(r, c)) g->setItem(r, c, new QTableWidgetItem(ToQ(cells_[size_t(r)][size_t(c)])));
    }
    g->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    g->horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    syncing_ = false;
    StyleFixed();
    col_ = std::clamp(col_, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
    row_ = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
}

void TStringGrid::StyleFixed() {
    auto* g = static_cast<GridWidget*>(widget_);
    syncing_ = true;
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < colCount_; ++c) {
            QTableWidgetItem* it = g->item(r, c);
            if (!it) continue;
            bool fixed = r < fixedRows_ || c < fixedCols_;
            Qt::ItemFlags f = Qt::ItemIsEnabled;
            if (!fixed) {
                f |= Qt::ItemIsSelectable;
                if (options_ & goEditing) f |= Qt::ItemIsEditable;
            }
            it->setFlags(f);
            it->setBackground(fixed ? ToQColor(clBtnFace) : QBrush());
        }
    g->setEditTriggers((options_ & goEditing)
                           ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked)
                           : QAbstractItemView::NoEditTriggers);
    g->setSelectionMode((options_ & goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                                   : QAbstractItemView::SingleSelection);
    g->setSelectionBehavior((options_ & goRowSelect) ? QAbstractItemView::SelectRows
                                                     : QAbstractItemView::SelectItems);
    g->setShowGrid(options_ & (goVertLine | goHorzLine));
    syncing_ = false;
}

void TStringGrid::SetColCount(int count) {
    colCount_ = std::max(1, count);
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    Resize();
}

void TStringGrid::SetRowCount(int count) {
    rowCount_ = std::max(1, count);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    Resize();
}

void TStringGrid::SetFixedCols(int count) {
    fixedCols_ = std::clamp(count, 0, colCount_ - 1);
    Resize();
}

void TStringGrid::SetFixedRows(int count) {
    fixedRows_ = std::clamp(count, 0, rowCount_ - 1);
    Resize();
}

const std::string& TStringGrid::Cell(int col, int row) const {
    if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return kEmpty;
    return cells_[size_t(row)][size_t(col)];
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
    if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
    cells_[size_t(row)][size_t(col)] = text;
    syncing_ = true;
    if (QTableWidgetItem* it = static_cast<GridWidget*>(widget_)->item(row, col)) it->setText(ToQ(text));
    syncing_ = false;
}

std::vector<std::string> TStringGrid::RowTexts(int row) const {
    if (row < 0 || row >= rowCount_) return {};
    return cells_[size_t(row)];
}

void TStringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    auto* g = static_cast<GridWidget*>(widget_);
    for (int c = 0; c < colCount_; ++c)
        g->setColumnWidth(c, width);
    g->horizontalHeader()->setDefaultSectionSize(width);
}

void TStringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    auto* g = static_cast<GridWidget*>(widget_);
    for (int r = 0; r < rowCount_; ++r)
        g->setRowHeight(r, height);
    g->verticalHeader()->setDefaultSectionSize(height);
}

int TStringGrid::ColWidth(int col) const {
    return static_cast<GridWidget*>(widget_)->columnWidth(col);
}
void TStringGrid::SetColWidth(int col, int width) {
    static_cast<GridWidget*>(widget_)->setColumnWidth(col, width);
}
int TStringGrid::RowHeight(int row) const {
    return static_cast<GridWidget*>(widget_)->rowHeight(row);
}
void TStringGrid::SetRowHeight(int row, int height) {
    static_cast<GridWidget*>(widget_)->setRowHeight(row, height);
}

void TStringGrid::SetOptions(TGridOptions options) {
    options_ = options;
    StyleFixed();
}

bool TStringGrid::AskSelect(int col, int row) {
    if (row < fixedRows_ || col < fixedCols_) return false;
    bool can = true;
    Fire(OnSelectCell, this, col, row, can);
    if (can) {
        col_ = col;
        row_ = row;
    }
    return can;
}

bool TStringGrid::MoveTo(int col, int row) {
    if (col < fixedCols_ || row < fixedRows_ || col >= colCount_ || row >= rowCount_) return false;
    if (col == col_ && row == row_) return true;
    auto* g = static_cast<GridWidget*>(widget_);
    if (!AskSelect(col, row)) return false;
    g->moving = true;
    g->setCurrentCell(row, col);
    g->moving = false;
    return true;
}

TGridRect TStringGrid::Selection() const {
    auto* g = static_cast<GridWidget*>(widget_);
    const auto ranges = g->selectedRanges();
    if (ranges.isEmpty()) return {col_, row_, col_, row_};
    TGridRect r{ranges[0].leftColumn(), ranges[0].topRow(), ranges[0].rightColumn(), ranges[0].bottomRow()};
    for (const auto& q : ranges) {
        r.Left = std::min(r.Left, q.leftColumn());
        r.Top = std::min(r.Top, q.topRow());
        r.Right = std::max(r.Right, q.rightColumn());
        r.Bottom = std::max(r.Bottom, q.bottomRow());
    }
    return r;
}

void TStringGrid::SetSelection(const TGridRect& r) {
    auto* g = static_cast<GridWidget*>(widget_);
    int l = std::max(r.Left, fixedCols_), t = std::max(r.Top, fixedRows_);
    int rr = std::min(r.Right, colCount_ - 1), b = std::min(r.Bottom, rowCount_ - 1);
    if (l > rr || t > b) return;
    g->moving = true;
    if (g->selectionMode() == QAbstractItemView::SingleSelection && (l != rr || t != b))
        g->setSelectionMode(QAbstractItemView::ContiguousSelection);
    g->setCurrentCell(t, l, QItemSelectionModel::NoUpdate);
    g->clearSelection();
    g->setRangeSelected(QTableWidgetSelectionRange(t, l, b, rr), true);
    g->moving = false;
    col_ = l;
    row_ = t;
}

int TStringGrid::TopRow() const {
    auto* g = static_cast<GridWidget*>(widget_);
    if (!g->isVisible()) return std::clamp(topRow_, 0, rowCount_ - 1);
    int r = g->rowAt(0);
    return r < 0 ? 0 : r;
}

void TStringGrid::SetTopRow(int row) {
    auto* g = static_cast<GridWidget*>(widget_);
    if (row >= 0 && row < rowCount_) topRow_ = row;
    if (row >= 0 && row < rowCount_)
        g->scrollTo(g->model()->index(row, std::max(0, g->columnAt(0))), QAbstractItemView::PositionAtTop);
}

int TStringGrid::VisibleRowCount() const {
    auto* g = static_cast<GridWidget*>(widget_);
    return std::max(0, g->viewport()->height() / std::max(1, defaultRowHeight_) - fixedRows_);
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    auto* g = static_cast<GridWidget*>(widget_);
    QPoint vp = g->viewport()->mapFrom(g, QPoint(x, y));
    col = g->columnAt(vp.x());
    row = g->rowAt(vp.y());
    if (col < 0 || row < 0) col = row = -1;
}

bool TStringGrid::EditorMode() const {
    return static_cast<GridWidget*>(widget_)->Editing();
}

void TStringGrid::SetEditorMode(bool on) {
    auto* g = static_cast<GridWidget*>(widget_);
    if (on && (options_ & goEditing)) {
        if (QTableWidgetItem* it = g->item(row_, col_)) g->editItem(it);
    } else if (!on) {
        if (QWidget* ed = g->indexWidget(g->currentIndex())) ed->clearFocus();
        g->setFocus();
    }
}

void TStringGrid::EditCommitted(int col, int row) {
    Fire(OnEditCommit, this, col, row);
}

int TStringGrid::ContentWidth(int col) const {
    auto* g = static_cast<GridWidget*>(widget_);
    if (col < 0 || col >= colCount_) return 0;
    // The widest text of the column in the grid's font, with the margins a cell draws its text in
    // (the view elides a text that does not fit them) and the grid line.
    const QFontMetrics fm(g->font());
    int widest = 0;
    for (int r = 0; r < rowCount_; ++r)
        widest = std::max(widest, fm.horizontalAdvance(ToQ(cells_[size_t(r)][size_t(col)])));
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    return widest + 2 * margin + (g->showGrid() ? 1 : 0);
}

void TStringGrid::CellEdited(int col, int row, const std::string& text) {
    if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
    cells_[size_t(row)][size_t(col)] = text;
    Fire(OnSetEditText, this, col, row, text);
}

bool TStringGrid::WantsKey(uint16_t key) const {
    if (key == vk::Tab) return options_ & goTabs;
    return key != vk::Return && key != vk::Escape;
}

void TStringGrid::ApplyColor() {
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(pal);
}

int TStringGrid::ClientWidth() const {
    auto* g = static_cast<GridWidget*>(widget_);
    int w = Width() - 2 * g->frameWidth();
    if (g->verticalScrollBar()->isVisibleTo(g)) w -= g->verticalScrollBar()->sizeHint().width();
    return std::max(0, w);
}

TCanvas& TStringGrid::Canvas() {
    if (!measure_) measure_ = std::make_unique<TBitmap>(1, 1);
    measure_->Canvas().Font() = Font();
    return measure_->Canvas();
}

int TStringGrid::GridLineWidth() const {
    return (options_ & (goVertLine | goHorzLine | goFixedVertLine | goFixedHorzLine)) ? 1 : 0;
}

std::string TStringGrid::CellHint(int x, int y) {
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    std::string hint;
    if (col >= 0 && row >= 0 && OnGridHint) OnGridHint(this, row, col, hint);
    return hint;
}

void TStringGrid::PaintTo(TCanvas& canvas, int x, int y) {
    const int w = Width(), h = Height(), line = GridLineWidth();
    const TFont savedFont = canvas.Font();
    const TPen savedPen = canvas.Pen();
    const TBrush savedBrush = canvas.Brush();
    canvas.SetClipRect({x, y, x + w, y + h});
    canvas.Brush().Color = Color();
    canvas.Brush().Style = bsSolid;
    canvas.FillRect({x, y, x + w, y + h});
    canvas.Font() = Font();
    canvas.Pen().Color = clSilver;
    canvas.Pen().Width = std::max(1, line);
    const int textHeight = canvas.TextHeight("W");
    std::vector<int> rows;
    for (int r = 0; r < fixedRows_; ++r)
        rows.push_back(r);
    int top = 0;
    for (int r : rows)
        top += RowHeight(r);
    for (int r = std::max(TopRow(), fixedRows_); r < rowCount_ && top < h; ++r) {
        rows.push_back(r);
        top += RowHeight(r);
    }
    int cy = y;
    for (int r : rows) {
        const int rh = RowHeight(r);
        int cx = x;
        for (int c = 0; c < colCount_ && cx < x + w; ++c) {
            const int cw = ColWidth(c);
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            const TRect cell{cx, cy, cx + cw, cy + rh};
            canvas.Brush().Color = fixed ? clBtnFace : Color();
            canvas.TextRect(cell, cx + 2, cy + std::max(0, (rh - textHeight) / 2),
                            cells_[size_t(r)][size_t(c)]);
            if (line > 0) {
                canvas.MoveTo(cx + cw - 1, cy);
                canvas.LineTo(cx + cw - 1, cy + rh);
                canvas.MoveTo(cx, cy + rh - 1);
                canvas.LineTo(cx + cw, cy + rh - 1);
            }
            cx += cw;
        }
        cy += rh;
        if (cy >= y + h) break;
    }
    canvas.ClearClip();
    canvas.Font() = savedFont;
    canvas.Pen() = savedPen;
    canvas.Brush() = savedBrush;
}
