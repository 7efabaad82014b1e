// The grid control: construction, destruction, the colour writer, the row flags and the paint box.
#include "grid/LumoAndVesk2Grid.h"

#include <algorithm>

#include "Util/Assert.h"
#include "grid/GridInternal.h"
#include "grid/LMVScrollingEditorF.h"

uint16_t CurrentArrowKey = 0;
int16_t WheelAccumulator = 0;

// ---------------------------------------------------------------------------------------------
// Row flags
// ---------------------------------------------------------------------------------------------

void TGridRowFlags::Record(int row) {
    if (journaling_) journal_.try_emplace(row, flags_[static_cast<size_t>(row)] != 0);
}

void TGridRowFlags::Set(int row, bool on) {
    if (row < 0 || row >= Count()) return;
    if ((flags_[static_cast<size_t>(row)] != 0) == on) return;
    Record(row);
    flags_[static_cast<size_t>(row)] = on;
    if (on)
        on_.insert(row);
    else
        on_.erase(row);
}

void TGridRowFlags::Resize(int count) {
    count = std::max(0, count);
    while (!on_.empty() && *on_.rbegin() >= count) {
        Record(*on_.rbegin());
        on_.erase(std::prev(on_.end()));
    }
    flags_.resize(static_cast<size_t>(count), 0);
    KOVA_ASSERT(on_.size() <= flags_.size() && (on_.empty() || *on_.rbegin() < count));
}

void TGridRowFlags::ClearAll() {
    for (int row : on_) {
        Record(row);
        flags_[static_cast<size_t>(row)] = 0;
    }
    on_.clear();
}

int TGridRowFlags::LowestFrom(int from) const {
    auto it = on_.lower_bound(from);
    return it == on_.end() ? -1 : *it;
}

void TGridRowFlags::OpenJournal() {
    journal_.clear();
    journaling_ = true;
}

void TGridRowFlags::CloseJournal() {
    journal_.clear();
    journaling_ = false;
}

// ---------------------------------------------------------------------------------------------
// Paint box
// ---------------------------------------------------------------------------------------------

TLMVGridPaintBox::TLMVGridPaintBox(TLumoAndVesk2Grid* grid) : TPaintBox(grid), grid_(grid) {}

TRect TLMVGridPaintBox::DrawArea() const {
    return painting_ ? PaintRect() : TRect{0, 0, Width(), Height()};
}

void TLMVGridPaintBox::InvalidateArea(const TRect& r) {
    pending_.push_back(r);
    InvalidateRect(r);
}

void TLMVGridPaintBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TPaintBox::MouseUp(button, shift, x, y);
    // The menu is looked up after the release's handlers: they may have switched it.
    if (!Destroying()) SetPopupMenu(grid_->PopupMenu());
}

void TLMVGridPaintBox::Paint() {
    ++paints_;
    pending_.clear();
    // Texts are measured on the grid's canvas and drawn in the same font.
    Canvas().Font() = grid_->Canvas().Font();
    Canvas().Brush().Color = Color();
    Canvas().Brush().Style = TBrushStyle::bsSolid;
    painting_ = true;
    grid_detail::OnScopeExit done([this] { painting_ = false; });
    // One painter for the whole paint instead of one per line, fill and text.
    TCanvas::Batch batch(Canvas());
    if (OnPaint && !Dying()) OnPaint(this);
}

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

TLumoAndVesk2Grid::TLumoAndVesk2Grid(TWinControl* parent) : TCustomControl(parent) {
    Options_ = 0;
    HorzScrollBar = new TScrollBar(this, sbHorizontal);
    VertScrollBar = new TScrollBar(this, sbVertical);
    PaintBox = new TLMVGridPaintBox(this);

    SelectionScrollTimer = new TTimer(this);
    SelectionScrollTimer->SetEnabled(false);
    SelectionScrollTimer->SetInterval(100);

    FKeyRow = -1;
    ScrollBars_ = ssBoth;
    DefaultDrawing_ = true;
    FRowAnchor = FColAnchor = -1;
    FSelectionChangeDepth = 0;
    LMVGColor_ = 0xFFFFFF;
    TextAlignment_ = taCenter;
    FixedRows_ = FixedCols_ = 1;
    RowCount_ = ColCount_ = 5;
    GridWidthP_ = GridHeightP_ = 100;
    DefaultRowHeight_ = Font().PixelsPerInch() * 19 / 120 + 3;
    DefaultColWidth_ = GridWidthP_ / 4;

    Canvas().Font().SetName("Microsoft Sans Serif");
    FWheelMovesSelection = false;
    GridLineWidth_ = 1;
    LeftCol_ = TopRow_ = 1;
    // No interaction (FInteraction starts idle) and no rectangle.
    FRectSelection.Left = -1;

    FSelectedCols.SetSize(ColCount_, false);
    FSelectedRows.Resize(RowCount_);

    HorzScrollBar->OnChange = Bind(this, &TLumoAndVesk2Grid::HorzScrollBarChange);
    VertScrollBar->OnChange = Bind(this, &TLumoAndVesk2Grid::VertScrollBarChange);
    SelectionScrollTimer->OnTimer = Bind(this, &TLumoAndVesk2Grid::SelectionScrollTimerRing);
    PaintBox->OnPaint = Bind(this, &TLumoAndVesk2Grid::PaintBoxPaint);
    PaintBox->OnMouseDown = Bind(this, &TLumoAndVesk2Grid::PaintBoxMouseDown);
    PaintBox->OnMouseMove = Bind(this, &TLumoAndVesk2Grid::PaintBoxMouseMove);
    PaintBox->OnMouseUp = Bind(this, &TLumoAndVesk2Grid::PaintBoxMouseUp);
    PaintBox->OnDblClick = Bind(this, &TLumoAndVesk2Grid::PaintBoxDblClick);
    // The wheel over the cells is the grid's; the paint box keeps it, so it is counted once.
    PaintBox->OnMouseWheel = [this](TObject*, TShiftState shift, int delta, TPoint pos, bool& handled) {
        DoMouseWheel(shift, delta, pos);
        handled = true;
    };

    EditEdit = new TInPlaceEdit(this);
    EditEdit->Hide();
    EditEdit->SetAutoSelect(true);
    EditEdit->OnKeyPress = Bind(this, &TLumoAndVesk2Grid::EditEditKeyPress);
    EditEdit->OnKeyDown = Bind(this, &TLumoAndVesk2Grid::EditEditKeyDown);
    EditEdit->OnExit = Bind(this, &TLumoAndVesk2Grid::EditEditExit);

    DrawFirstColumnLeftFixedHighLight_ = DrawFirstRowTopFixedHighLight_ = true;
}

TLumoAndVesk2Grid::~TLumoAndVesk2Grid() {
    auto drop = [](auto*& p) {
        delete p;
        p = nullptr;
    };
    drop(EditOpenTimer);
    drop(ArrowScrollTimer);
    drop(SelectionScrollTimer);
    drop(EditEdit);
    drop(ScrollingEditor);
    drop(PaintBox);
    drop(VertScrollBar);
    drop(HorzScrollBar);
}

void TLumoAndVesk2Grid::SetColor(TColor c) {
    if (c == LMVGColor_) return;
    LMVGColor_ = c;
    TCustomControl::SetColor(c);
    if (PaintBox) {
        PaintBox->SetColor(c);
        PaintBox->Invalidate();
    }
}

void TLumoAndVesk2Grid::Invalidate() {
    TCustomControl::Invalidate();
    if (PaintBox) PaintBox->Invalidate();
}

void TLumoAndVesk2Grid::Repaint() {
    TCustomControl::Repaint();
    if (PaintBox) PaintBox->Repaint();
}

void TLumoAndVesk2Grid::Resized() {
    TCustomControl::Resized();
    if (!PaintBox) return;
    Relayout();
    PaintBox->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// The control's hooks
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::KeyDown(uint16_t& key, TShiftState shift) {
    WMKeyDown(key, shift);
}

void TLumoAndVesk2Grid::KeyUp(uint16_t& key, TShiftState) {
    WMKeyUp(key);
}

void TLumoAndVesk2Grid::KeyPress(char& key) {
    WMKeyPress(key);
}

bool TLumoAndVesk2Grid::MouseWheel(TShiftState shift, int delta, TPoint pos) {
    return DoMouseWheel(shift, delta, pos);
}

void TLumoAndVesk2Grid::FocusLost() {
    WMKillFocus();
}

void TLumoAndVesk2Grid::WMKillFocus() {
    CancelSweepsAndScrolls();
}
