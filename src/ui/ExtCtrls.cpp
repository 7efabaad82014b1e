// Timer, tab set, splitter, image and image list.
#include "ui/ExtCtrls.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "ui/Internal.h"

using namespace ui::detail;

// ---------------------------------------------------------------------------------------------
// TTimer
// ---------------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(new QTimer) {
    // The program's timers (deferred searches, the capital analysis' slices) count on never firing
    // before their interval; Qt's default coarse timers may fire up to 5% early.
    timer_->setTimerType(Qt::PreciseTimer);
    // The handler looks at the state again when the timeout is delivered, so a timer that is
    // disabled or in destruction stays silent. OnTimer runs inside ui::Guard, and an unset handler
    // is skipped.
    QObject::connect(timer_, &QTimer::timeout, [this] {
        if (Destroying() || !enabled_) return;
        if (OnTimer) ui::Guard([this] { OnTimer(this); });
    });
    Restart();
}

// MarkDestroying comes first, so a timeout arriving during the teardown would return early in the
// handler. The QTimer has no Qt parent, so it is deleted here.
TTimer::~TTimer() {
    MarkDestroying();
    delete timer_;
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(int ms) {
    if (interval_ == ms) return;
    interval_ = ms;
    Restart();
}

// Stops first, so a disabled timer, or one with an interval of zero or less, simply stays stopped.
// Calling it on a running timer begins a full new interval.
void TTimer::Restart() {
    timer_->stop();
    if (enabled_ && interval_ > 0) timer_->start(interval_);
}

// ---------------------------------------------------------------------------------------------
// TTabSet
// ---------------------------------------------------------------------------------------------

TTabSet::TTabSet(TWinControl* parent) : TCustomControl(parent) {
    WantTabs = false;
    WantReturns = false;
    WantEscape = false;
    // When tabs are removed the index is pulled back to the last tab: with index 4 and 3 tabs left
    // it becomes 2, and with none left -1. This sets tabIndex_ directly, so neither OnChange nor
    // OnClickTab fires.
    tabs_.OnChange = [this](TStrings::Change, int) {
        if (tabIndex_ >= tabs_.Count()) tabIndex_ = tabs_.Count() - 1;
        Invalidate();
    };
    SetBounds(0, 0, 185, 21);
}

void TTabSet::SetTabIndex(int index) {
    // An index out of range means no selection. The test against the current index comes after
    // this, so 7 on a three-tab set with nothing selected ends without an event.
    if (index < -1 || index >= tabs_.Count()) index = -1;
    if (index == tabIndex_) return;
    bool allow = true;
    // OnChange runs while tabIndex_ still holds the old tab, so its handler can compare both.
    // allow starts true, so the change goes through unless a handler clears it.
    Fire(OnChange, this, index, allow);
    if (!allow) return;
    tabIndex_ = index;
    Invalidate();
    Fire(OnClickTab, this);
}

// Lays the tabs side by side from x = 4, each 16 pixels wider than its bold caption: captions 30
// and 50 wide give 4 to 50 and 50 to 116. Paint and TabAt both use these rectangles, so clicks
// match the drawing.
std::vector<TRect> TTabSet::TabRects() {
    std::vector<TRect> rects;
    // Each tab is as wide as its caption drawn bold, as it is while the tab is selected.
    QFont bold = ToQFont(Font());
    bold.setBold(true);
    QFontMetrics fm(bold);
    int x = 4;
    for (int i = 0; i < tabs_.Count(); ++i) {
        int w = fm.horizontalAdvance(ToQ(tabs_[i])) + 16;
        rects.push_back({x, 0, x + w, Height()});
        x += w;
    }
    return rects;
}

// Left belongs to the tab and Right to the next one, so a point on a shared edge hits one tab
// only. The slanted corners that Paint cuts off still count as part of the tab.
int TTabSet::TabAt(TPoint p) {
    auto rects = TabRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (p.X >= rects[i].Left && p.X < rects[i].Right && p.Y >= 0 && p.Y < Height())
            return static_cast<int>(i);
    return -1;
}

void TTabSet::Paint() {
    TCanvas& c = Canvas();
    c.Font() = Font();
    c.Brush().Color = Color();
    c.FillRect({0, 0, Width(), Height()});
    // The tabs hang from a line along the top; the selected one is joined to the area above it.
    c.Pen().Color = clBlack;
    c.MoveTo(0, 0);
    c.LineTo(Width(), 0);
    auto rects = TabRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const TRect& r = rects[i];
        bool sel = static_cast<int>(i) == tabIndex_;
        c.Brush().Color = sel ? clWindow : clBtnFace;
        TPoint pts[4] = {{r.Left, 0}, {r.Left + 4, r.Bottom - 2}, {r.Right - 4, r.Bottom - 2}, {r.Right, 0}};
        c.Pen().Color = clBlack;
        c.Polygon(pts, 4);
        if (sel) {
            c.Pen().Color = ColorToRGB(clWindow);
            c.MoveTo(r.Left + 1, 0);
            c.LineTo(r.Right, 0);
        }
        c.Brush().Style = TBrushStyle::bsClear;
        // The style is set before measuring, so the caption is centred by the width it is drawn
        // with. The clear brush keeps the text from filling a box over the tab; both are put back
        // for the next tab.
        c.Font().SetStyle(sel ? fsBold : 0);
        int tw = c.TextWidth(tabs_[i]);
        c.TextOut(r.Left + (r.Width() - tw) / 2, (r.Height() - c.TextHeight(tabs_[i])) / 2, tabs_[i]);
        c.Brush().Style = TBrushStyle::bsSolid;
        c.Font().SetStyle(0);
    }
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        int i = TabAt({x, y});
        if (i >= 0) SetTabIndex(i);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TTabSet::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}

// The base class sees the key first and may change it, as it is passed by reference. The arrows
// stop at both ends; from -1, Right selects tab 0 and Left does nothing. Moves go through
// SetTabIndex, so OnChange can refuse them.
void TTabSet::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == vk::Left && tabIndex_ > 0) SetTabIndex(tabIndex_ - 1);
    if (key == vk::Right && tabIndex_ + 1 < tabs_.Count()) SetTabIndex(tabIndex_ + 1);
}

// ---------------------------------------------------------------------------------------------
// TSplitter
// ---------------------------------------------------------------------------------------------

TSplitter::TSplitter(TWinControl* parent) : TControl(parent, new QWidget(parent->ClientWidget())) {
    widget_->setAutoFillBackground(true);
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

// The edges must touch exactly: for alLeft, a control with Left 0 and Width 120 is the target of a
// splitter at Left 120. For alRight and alBottom the target lies on the far side. The first match
// wins, and other alignments give nullptr.
TControl* TSplitter::FindTarget() const {
    // The visible control of the same alignment that ends where the splitter begins.
    if (!parent_) return nullptr;
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        TControl* c = parent_->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        switch (Align()) {
        case alLeft:
            if (c->Left() + c->Width() == Left()) return c;
            break;
        case alRight:
            if (c->Left() == Left() + Width()) return c;
            break;
        case alTop:
            if (c->Top() + c->Height() == Top()) return c;
            break;
        case alBottom:
            if (c->Top() == Top() + Height()) return c;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    target_ = FindTarget();
    if (!target_) return;
    dragging_ = true;
    // Kept in screen coordinates, because the splitter moves along with the control it resizes and
    // its own client coordinates shift with it.
    start_ = ClientToScreen({x, y});
    bool horizontal = Align() == alLeft || Align() == alRight;
    startSize_ = horizontal ? target_->Width() : target_->Height();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TControl::MouseMove(shift, x, y);
    if (!dragging_ || !target_) return;
    TPoint p = ClientToScreen({x, y});
    int d = 0;
    switch (Align()) {
    case alLeft:
        d = p.X - start_.X;
        break;
    case alRight:
        d = start_.X - p.X;
        break;
    case alTop:
        d = p.Y - start_.Y;
        break;
    case alBottom:
        d = start_.Y - p.Y;
        break;
    default:
        return;
    }
    // Each move works from the size at the press, so clamping does not build up. Starting at 120
    // with alLeft, 40 pixels to the left gives 80, and 100 gives 20, which the default minSize_
    // raises to 30.
    int size = std::max(minSize_, startSize_ + d);
    if (Align() == alLeft || Align() == alRight)
        target_->SetWidth(size);
    else
        target_->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TControl::MouseUp(button, shift, x, y);
    // The drag state is cleared before OnMoved runs. The release of any button ends the drag, and
    // OnMoved fires once even if the pointer did not move.
    if (dragging_) {
        dragging_ = false;
        target_ = nullptr;
        Fire(OnMoved, this);
    }
}

// ---------------------------------------------------------------------------------------------
// TImage
// ---------------------------------------------------------------------------------------------

TImage::TImage(TWinControl* parent)
    : TControl(parent, new QLabel(parent->ClientWidget())), bitmap_(std::make_unique<TBitmap>()) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bitmap_->Canvas().OnDrawn = [this](const TRect&) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    // Removed before the members go, so nothing drawn while the bitmap is destroyed calls back
    // into this object.
    bitmap_->Canvas().OnDrawn = nullptr;
}

void TImage::PictureChanged() {
    auto* l = static_cast<QLabel*>(widget_);
    l->setScaledContents(stretch_);
    l->setAlignment(center_ ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
    QImage img = bitmap_->Image();
    if (transparent_ && bitmap_->TransparentColor != clNone) {
        // Works on a 32-bit copy, so the bitmap keeps its own pixels. The comparison leaves out
        // the alpha byte: with a pure red key, 0xFFFF0000 matches 0xFF0000 and becomes 0, fully
        // transparent.
        img = img.convertToFormat(QImage::Format_ARGB32);
        QRgb key = ToQColor(bitmap_->TransparentColor).rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
        }
    }
    l->setPixmap(QPixmap::fromImage(img));
}

void TImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    PictureChanged();
}
void TImage::SetCenter(bool center) {
    center_ = center;
    PictureChanged();
}
void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    PictureChanged();
}

bool TImage::LoadFromFile(const std::string& path) {
    bool ok = bitmap_->LoadFromFile(path);
    bitmap_->Canvas().OnDrawn = [this](const TRect&) { PictureChanged(); };
    PictureChanged();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// TImageList
// ---------------------------------------------------------------------------------------------

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height) {}
TImageList::~TImageList() = default;

int TImageList::Add(const TBitmap& bitmap) {
    QImage img = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    if (bitmap.TransparentColor != clNone) {
        QRgb key = ToQColor(bitmap.TransparentColor).rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
        }
    }
    // Scaling ignores the aspect ratio: a 28 by 14 image in a 14 by 14 list is squeezed to half
    // its width.
    if (img.width() != width_ || img.height() != height_) img = img.scaled(width_, height_);
    images_.push_back(std::make_unique<QImage>(img));
    return Count() - 1;
}

int TImageList::AddXpm(const char* const* xpm) {
    QImage img(xpm);
    if (img.isNull()) return -1;
    img = img.convertToFormat(QImage::Format_ARGB32);
    if (img.width() != width_ || img.height() != height_) img = img.scaled(width_, height_);
    images_.push_back(std::make_unique<QImage>(img));
    return Count() - 1;
}

void TImageList::Clear() {
    images_.clear();
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    // An index out of range draws nothing, so the -1 of a failed AddXpm may be passed on.
    if (index < 0 || index >= Count()) return;
    const QImage& src = *images_[static_cast<size_t>(index)];
    canvas.Paint([&](QPainter& p) {
        if (enabled) {
            p.drawImage(x, y, src);
            return;
        }
        // Greyed: every drawn pixel becomes a white highlight one pixel down-right under a shadow.
        QImage shadow(src.size(), QImage::Format_ARGB32), light(src.size(), QImage::Format_ARGB32);
        for (int yy = 0; yy < src.height(); ++yy)
            for (int xx = 0; xx < src.width(); ++xx) {
                QRgb c = src.pixel(xx, yy);
                // Mostly transparent pixels and light ones count as background: opaque black (0)
                // and mid grey (128) are drawn, white (255) is not.
                bool drawn = qAlpha(c) > 127 && qGray(c) < 192;
                shadow.setPixel(xx, yy, drawn ? ToQColor(clBtnShadow).rgb() : 0);
                light.setPixel(xx, yy, drawn ? ToQColor(clBtnHighlight).rgb() : 0);
            }
        // The shadow goes last, so it covers the highlight where the two overlap.
        p.drawImage(x + 1, y + 1, light);
        p.drawImage(x, y, shadow);
    });
}
