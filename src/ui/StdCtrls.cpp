// The standard controls on Qt widgets: the panel and the scroll bar (the buttons, the text
// controls and the lists have files of their own: StdCtrls_*.cpp).
#include "ui/StdCtrls.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionComplex>
#include <algorithm>
#include <cmath>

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

namespace {

// Draws a tall scroll bar band by band (see ScrollBarStyle); all else as the base style. Each band
// is drawn by the base style on an image of the band's lines only, and the image onto the bar: no
// fill reaches more lines than the image has, whatever clip the base style sets while it draws.
class BandedScrollBarStyle : public QProxyStyle {
public:
    explicit BandedScrollBarStyle(const QString& base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        // A bar is drawn untransformed in its paint; one drawn otherwise is left to the base style.
        if (control != CC_ScrollBar || !painter || !option || !painter->transform().isIdentity()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The band's height in the painter's units: its lines are device pixels.
        const qreal ratio = std::max<qreal>(1, painter->device()->devicePixelRatioF());
        const int band = std::max(1, static_cast<int>(kScrollBarBandLines / ratio));
        QRect area = option->rect;
        if (painter->hasClipping()) area &= painter->clipBoundingRect().toAlignedRect();
        if (option->rect.height() <= band || area.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QSize size(static_cast<int>(std::ceil(area.width() * ratio)),
                         static_cast<int>(std::ceil(band * ratio)));
        if (image_.size() != size || image_.devicePixelRatio() != ratio) {
            image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(ratio);
        }
        // Only the bands the paint reaches (the area being repainted) are drawn.
        for (int top = area.top(); top <= area.bottom(); top += band) {
            const int lines = std::min(band, area.bottom() + 1 - top);
            image_.fill(Qt::transparent);
            {
                QPainter p(&image_);
                p.setFont(painter->font());
                p.setPen(painter->pen());
                p.setBrush(painter->brush());
                p.setBackground(painter->background());
                p.setLayoutDirection(painter->layoutDirection());
                p.setRenderHints(painter->renderHints());
                p.translate(-area.left(), -top);
                QProxyStyle::drawComplexControl(control, option, &p, widget);
            }
            painter->drawImage(QRectF(area.left(), top, area.width(), lines), image_,
                               QRectF(0, 0, area.width() * ratio, lines * ratio));
        }
    }

private:
    mutable QImage image_; // one band, kept for the next
};

} // namespace

QStyle* ui::detail::ScrollBarStyle() {
    // Made again should the application (its owner) be made anew, as the tests do.
    static QPointer<QStyle> style;
    if (!style) {
        style = new BandedScrollBarStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

TScrollBar::TScrollBar(TWinControl* parent, TScrollBarKind kind)
    : TWinControl(parent, new QScrollBar(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical,
                                         parent->ClientWidget())),
      kind_(kind) {
    auto* s = static_cast<QScrollBar*>(widget_);
    s->setStyle(ScrollBarStyle());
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
