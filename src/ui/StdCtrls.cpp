// The standard controls on Qt widgets: the panel and the scroll bar (the buttons, the text
// controls and the lists have files of their own: StdCtrls_*.cpp).
#include "ui/StdCtrls.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "Util/Errors.h"
#include "ui/Internal.h"

using namespace ui::detail;

// ---------------------------------------------------------------------------------------------
// TPanel
// ---------------------------------------------------------------------------------------------

namespace {
class PanelWidget : public QWidget {
public:
    explicit PanelWidget(QWidget* parent) : QWidget(parent) {}
    TPanel* panel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!panel || panel->Destroying()) return;
        QPainter p(this);
        panel->PaintPanel(p);
    }
};

// Two-colour bevel of width w inside r; returns r shrunk by w.
QRect Bevel(QPainter& p, QRect r, TBevelCut cut, int w) {
    if (cut == bvNone) return r;
    QColor tl = ToQColor(cut == bvRaised ? clBtnHighlight : clBtnShadow);
    QColor br = ToQColor(cut == bvRaised ? clBtnShadow : clBtnHighlight);
    for (int i = 0; i < w; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), tl);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), tl);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
        r.adjust(1, 1, -1, -1);
    }
    return r;
}
} // namespace

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, new PanelWidget(parent->ClientWidget())) {
    static_cast<PanelWidget*>(widget_)->panel = this;
    widget_->setAutoFillBackground(false);
    SetBounds(0, 0, 185, 41);
}

int TPanel::BorderTotal() const {
    int n = borderStyle_ == bsSingleBorder ? 1 : 0;
    if (bevelOuter_ != bvNone) n += bevelWidth_;
    if (bevelInner_ != bvNone) n += bevelWidth_;
    return n;
}

TRect TPanel::AlignInsets() const {
    int n = BorderTotal();
    return {n, n, n, n};
}

void TPanel::PaintPanel(QPainter& p) {
    QRect r = widget_->rect();
    p.fillRect(r, ToQColor(Color()));
    if (borderStyle_ == bsSingleBorder) {
        p.setPen(ToQColor(clWindowFrame));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    r = Bevel(p, r, bevelOuter_, bevelWidth_);
    r = Bevel(p, r, bevelInner_, bevelWidth_);
    if (!caption_.empty()) {
        p.setFont(ToQFont(font_));
        p.setPen(ToQColor(widget_->isEnabled() ? font_.Color() : clGrayText));
        int h = alignment_ == taLeftJustify    ? Qt::AlignLeft
                : alignment_ == taRightJustify ? Qt::AlignRight
                                               : Qt::AlignHCenter;
        p.drawText(r, h | Qt::AlignVCenter | Qt::TextShowMnemonic, ToQ(caption_));
    }
}

void TPanel::SetBevelOuter(TBevelCut cut) {
    bevelOuter_ = cut;
    Realign();
    widget_->update();
}
void TPanel::SetBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    Realign();
    widget_->update();
}
void TPanel::SetBevelWidth(int width) {
    bevelWidth_ = std::max(1, width);
    Realign();
    widget_->update();
}
void TPanel::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    Realign();
    widget_->update();
}
void TPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    widget_->update();
}
void TPanel::SetCaption(const std::string& caption) {
    caption_ = caption;
    widget_->update();
}

// ---------------------------------------------------------------------------------------------
// TScrollBar
// ---------------------------------------------------------------------------------------------

TScrollBar::TScrollBar(TWinControl* parent, TScrollBarKind kind)
    : TWinControl(parent, new QScrollBar(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical,
                                         parent->ClientWidget())),
      kind_(kind) {
    auto* s = static_cast<QScrollBar*>(widget_);
    UseNativeInput();
    s->setFocusPolicy(Qt::NoFocus);
    SyncWidget();
    QObject::connect(s, &QScrollBar::valueChanged, [this](int v) {
        if (!Destroying() && !syncing_) UserMoved(v);
    });
    if (kind == sbHorizontal)
        SetBounds(0, 0, 121, 16);
    else
        SetBounds(0, 0, 16, 121);
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    kind_ = kind;
    static_cast<QScrollBar*>(widget_)->setOrientation(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

void TScrollBar::SyncWidget() {
    auto* s = static_cast<QScrollBar*>(widget_);
    syncing_ = true;
    int top = std::max(min_, max_ - std::max(0, pageSize_ - 1));
    s->setRange(min_, top);
    s->setSingleStep(smallChange_);
    s->setPageStep(pageSize_ > 0 ? pageSize_ : largeChange_);
    s->setValue(std::clamp(position_, min_, top));
    syncing_ = false;
}

void TScrollBar::SetParams(int position, int min, int max) {
    if (max < min) throw EErrort("Scroll bar property out of range");
    position = std::clamp(position, min, max);
    bool changed = position != position_;
    min_ = min;
    max_ = max;
    position_ = position;
    SyncWidget();
    if (changed) Fire(OnChange, this);
}

void TScrollBar::UserMoved(int value) {
    if (value == position_) return;
    position_ = value;
    Fire(OnChange, this);
}

void TScrollBar::SetSmallChange(int change) {
    smallChange_ = change;
    SyncWidget();
}

void TScrollBar::SetLargeChange(int change) {
    largeChange_ = change;
    SyncWidget();
}

void TScrollBar::SetPageSize(int size) {
    pageSize_ = std::max(0, size);
    SyncWidget();
}

bool TScrollBar::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}
