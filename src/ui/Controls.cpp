// Controls, their event adapter and the owner-drawn control base.
#include "ui/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "Util/Assert.h"
#include "Util/Errors.h"
#include "ui/Forms.h"
#include "ui/Hints.h"
#include "ui/Internal.h"
#include "ui/Menus.h"

namespace ui {

void Guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        if (Application)
            Application->ShowException(e);
        else
            Ui().MessageBox("Error", e.what(), MsgButtons::OK, MsgIcon::Error);
    } catch (...) {
        if (Application)
            Application->ShowExceptionText("Unknown error");
        else
            Ui().MessageBox("Error", "Unknown error", MsgButtons::OK, MsgIcon::Error);
    }
}

} // namespace ui

using namespace ui::detail;

// ---------------------------------------------------------------------------------------------
// The event adapter
// ---------------------------------------------------------------------------------------------

namespace {

TMouseButton ButtonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return mbRight;
    if (b == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}

// Whether the control or a parent shows hints.
bool HintsOn(TControl* c) {
    for (TControl* p = c; p; p = p->Parent())
        if (p->ShowHint()) return true;
    return false;
}

std::string ShortHint(const std::string& hint) {
    auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string LongHint(const std::string& hint) {
    auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// Whether a key event reaching watched is there first (not passed on from a child that ignored it):
// it is when watched has the focus; without a focus widget, a control's own widget or the form's
// window itself.
bool FirstReceiver(TControl* c, QObject* watched) {
    QWidget* fw = QApplication::focusWidget();
    if (fw) return watched == fw;
    if (c->ParentForm() == c) return watched == c->Widget();
    return watched == c->Widget();
}

// A re-sent key event (a character replaced by OnKeyPress) passes the adapter untouched.
bool resending = false;

} // namespace

ControlFilter::ControlFilter(TControl* c, bool consume) : control(c), consumeMouse(consume) {}

void ControlFilter::Watch(QWidget* w) {
    if (w) w->installEventFilter(this);
}

bool ControlFilter::eventFilter(QObject* watched, QEvent* e) {
    // A control's own overrides (MouseDown, KeyDown, ... of an owner-drawn control) may throw too:
    // the error is shown and the event counts as handled.
    bool handled = false;
    bool failed = true;
    ui::Guard([&] {
        handled = Handle(watched, e);
        failed = false;
    });
    return failed || handled;
}

// Each event the control answers goes to a step of its own; the result says whether the event
// counts as handled (it then goes no further).
bool ControlFilter::Handle(QObject* watched, QEvent* e) {
    TControl* c = control;
    if (!c || c->Destroying()) return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        return MousePress(watched, static_cast<QMouseEvent*>(e));
    case QEvent::MouseButtonDblClick:
        return MouseDoubleClick(watched, static_cast<QMouseEvent*>(e));
    case QEvent::MouseMove:
        return MouseMove(watched, static_cast<QMouseEvent*>(e));
    case QEvent::MouseButtonRelease:
        return MouseRelease(watched, static_cast<QMouseEvent*>(e));
    case QEvent::ContextMenu:
        return ContextMenu(static_cast<QContextMenuEvent*>(e));
    case QEvent::Wheel:
        return Wheel(watched, static_cast<QWheelEvent*>(e));
    case QEvent::KeyPress:
        return KeyPress(watched, static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
        return KeyRelease(watched, static_cast<QKeyEvent*>(e));
    case QEvent::FocusIn:
        return FocusIn(static_cast<QFocusEvent*>(e));
    case QEvent::FocusOut:
        return FocusOut(watched, static_cast<QFocusEvent*>(e));
    case QEvent::Resize:
        if (watched == c->Widget()) c->Resized();
        return false;
    case QEvent::ToolTip:
        return ToolTip(static_cast<QHelpEvent*>(e));
    case QEvent::Enter:
        if (Application && !c->Hint().empty()) Application->SetHintText(LongHint(c->Hint()));
        return false;
    default:
        return false;
    }
}

// A point of an event on watched (the control's widget or one of its parts) in the control's widget.
QPoint ControlFilter::Local(QObject* watched, QPointF p) const {
    QWidget* w = control->Widget();
    QWidget* from = qobject_cast<QWidget*>(watched);
    QPoint pt = p.toPoint();
    return (from && from != w) ? from->mapTo(w, pt) : pt;
}

// ---------------------------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------------------------

bool ControlFilter::MousePress(QObject* watched, QMouseEvent* me) {
    TControl* c = control;
    QPoint p = Local(watched, me->position());
    if (me->button() == Qt::LeftButton) c->pressedInside_ = true;
    c->MouseDown(ButtonOf(me->button()), ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y());
    return consumeMouse;
}

// The second press of a double click: the double click, then the press itself (with ssDouble).
bool ControlFilter::MouseDoubleClick(QObject* watched, QMouseEvent* me) {
    TControl* c = control;
    QPoint p = Local(watched, me->position());
    if (me->button() == Qt::LeftButton) c->DblClick();
    c->MouseDown(ButtonOf(me->button()), ShiftOf(me->modifiers(), me->buttons()) | ssDouble, p.x(), p.y());
    return consumeMouse;
}

bool ControlFilter::MouseMove(QObject* watched, QMouseEvent* me) {
    QPoint p = Local(watched, me->position());
    control->MouseMove(ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y());
    return consumeMouse;
}

// The release, then a click when the left button was pressed and released inside, then the pop-up
// menu of the right button. Each handler may close the form: nothing after it then touches the
// control.
bool ControlFilter::MouseRelease(QObject* watched, QMouseEvent* me) {
    TControl* c = control;
    QWidget* w = c->Widget();
    QPoint p = Local(watched, me->position());
    QPointer<QObject> guard(this);
    bool wasPressed = c->pressedInside_;
    if (me->button() == Qt::LeftButton) c->pressedInside_ = false;
    c->MouseUp(ButtonOf(me->button()), ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y());
    if (!guard || c->Destroying()) return true;
    if (me->button() == Qt::LeftButton && wasPressed && c->ClickOnMouseUp() && w->rect().contains(p))
        c->Click();
    if (!guard || c->Destroying()) return true;
    if (me->button() == Qt::RightButton && c->PopupMenu()) {
        // The menu is looked up after OnMouseUp: a handler may have switched it.
        c->PopupMenu()->SetPopupComponent(c);
        QPoint g = me->globalPosition().toPoint();
        c->PopupMenu()->Popup(g.x(), g.y());
        return true;
    }
    return consumeMouse;
}

bool ControlFilter::ContextMenu(QContextMenuEvent* ce) {
    TControl* c = control;
    if (!c->PopupMenu()) return false;
    if (ce->reason() == QContextMenuEvent::Keyboard) {
        c->PopupMenu()->SetPopupComponent(c);
        c->PopupMenu()->Popup(ce->globalPos().x(), ce->globalPos().y());
    }
    return true; // mouse-caused menus open on the button's release
}

bool ControlFilter::Wheel(QObject* watched, QWheelEvent* we) {
    QPoint p = Local(watched, we->position());
    return control->MouseWheel(ShiftOf(we->modifiers(), we->buttons()), we->angleDelta().y(), {p.x(), p.y()});
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

// A key pressed where it is first received: Tab moves the focus unless the control wants it, Enter
// and Escape may be the form's dialog keys, then the key goes down (to the form first with key
// preview) and the character it types is pressed.
bool ControlFilter::KeyPress(QObject* watched, QKeyEvent* ke) {
    if (resending) return false;
    TControl* c = control;
    auto* form = c->ParentForm();
    if (!FirstReceiver(c, watched)) return false;
    uint16_t key = VirtualKeyOf(ke);
    TShiftState shift = ShiftOf(ke->modifiers(), Qt::NoButton);
    if (key == vk::Tab && !c->WantsKey(vk::Tab)) return false; // focus moves
    if ((key == vk::Return || key == vk::Escape) && !c->WantsKey(key) && form && form->DialogKey(key, shift))
        return true;
    if (key != 0)
        if (auto done = KeyGoesDown(form, key, shift)) return *done;
    if (auto done = CharacterTyped(watched, ke, form)) return *done;
    return consumeKeys;
}

// The key-down part of a key press; a result when the press is over (the key was eaten, F1 asked
// for help, or a handler closed the control).
std::optional<bool> ControlFilter::KeyGoesDown(TForm* form, uint16_t key, TShiftState shift) {
    TControl* c = control;
    QPointer<QObject> guard(this);
    if (form && form != c && form->KeyPreview()) static_cast<TControl*>(form)->KeyDown(key, shift);
    if (!guard || c->Destroying()) return true;
    if (key != 0) c->KeyDown(key, shift);
    if (!guard || c->Destroying()) return true;
    if (key == 0) return true;
    if (key == vk::F1) {
        int ctx = 0;
        for (TControl* p = c; p && !ctx; p = p->Parent())
            ctx = p->HelpContext();
        if (Application) Application->HelpContext(ctx);
        return true;
    }
    return std::nullopt;
}

// The character a key press types (none with Ctrl or Alt, except control characters), to the form
// first with key preview; a result when the press is over (the character was eaten or replaced, or
// a handler closed the control).
std::optional<bool> ControlFilter::CharacterTyped(QObject* watched, QKeyEvent* ke, TForm* form) {
    TControl* c = control;
    char ch = CharOf(ke);
    if (!((ch != 0 && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) || (ch > 0 && ch < 32)))
        return std::nullopt;
    QPointer<QObject> guard(this);
    char orig = ch;
    if (form && form != c && form->KeyPreview()) static_cast<TControl*>(form)->KeyPress(ch);
    if (!guard || c->Destroying()) return true;
    if (ch != 0) c->KeyPress(ch);
    if (!guard || c->Destroying()) return true;
    if (ch == 0) return true;
    if (ch != orig && ch >= 32) {
        // The handler typed another character: deliver that one instead.
        QKeyEvent other(QEvent::KeyPress, 0, ke->modifiers(), ToQ(std::string(1, ch)));
        resending = true;
        QApplication::sendEvent(watched, &other);
        resending = false;
        return true;
    }
    return std::nullopt;
}

bool ControlFilter::KeyRelease(QObject* watched, QKeyEvent* ke) {
    if (resending) return false;
    TControl* c = control;
    auto* form = c->ParentForm();
    if (!FirstReceiver(c, watched)) return false;
    // A held key arrives as repeated presses and one release when it is let go: the releases of
    // the keyboard's auto-repeat are dropped.
    if (ke->isAutoRepeat()) return consumeKeys;
    uint16_t key = VirtualKeyOf(ke);
    TShiftState shift = ShiftOf(ke->modifiers(), Qt::NoButton);
    if (key == 0) return false;
    if (form && form != c && form->KeyPreview()) static_cast<TControl*>(form)->KeyUp(key, shift);
    if (key != 0 && !c->Destroying()) c->KeyUp(key, shift);
    return key == 0 || consumeKeys;
}

// ---------------------------------------------------------------------------------------------
// Focus and hints
// ---------------------------------------------------------------------------------------------

// Entering and leaving count only for a focus that moves inside the program, not for a window's
// activation or a pop-up.
bool ControlFilter::FocusIn(QFocusEvent* fe) {
    if (fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason)
        control->DoEnter();
    return false;
}

bool ControlFilter::FocusOut(QObject* watched, QFocusEvent* fe) {
    TControl* c = control;
    // Also when the window loses activation (a message box or another window comes up).
    if (auto* cc = dynamic_cast<TCustomControl*>(c); cc && watched == c->Widget()) cc->FocusLost();
    if (fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason) c->DoExit();
    return false;
}

bool ControlFilter::ToolTip(QHelpEvent* he) {
    TControl* c = control;
    if (!c->Hint().empty() && HintsOn(c)) {
        int pause = Application ? Application->HintHidePause() : 2500;
        QToolTip::showText(he->globalPos(), ToQ(ShortHint(c->Hint())), c->Widget(), QRect(), pause);
    } else {
        QToolTip::hideText();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------------

TControl::TControl(TWinControl* parent, QWidget* widget)
    : TComponent(parent), widget_(widget), parent_(parent) {
    Init();
}

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
    Init();
}

void TControl::Init() {
    filter_ = new ControlFilter(this, true);
    widget_->installEventFilter(filter_);
    widget_->setMouseTracking(true);
    if (parent_) {
        parent_->controls_.push_back(this);
        font_ = parent_->font_;
        color_ = parent_->color_;
        widget_->setVisible(true);
    }
    font_.OnChange = [this] {
        parentFont_ = false;
        ApplyFont();
    };
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

TControl::~TControl() {
    MarkDestroying();
    DestroyComponents();
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    if (widget_) {
        widget_->removeEventFilter(filter_);
        // A focused widget going away must not move the focus through handlers of dying controls.
        delete widget_;
        widget_ = nullptr;
    }
    delete filter_;
    if (parent_ && align_ != alNone && !parent_->Destroying()) parent_->Realign();
}

TWinControl::~TWinControl() {
    // Owned components and the children placed on this control go while its list of children
    // still exists: each of them takes itself out of that list as it goes. A child owned elsewhere
    // goes with its parent, as its widget does.
    MarkDestroying();
    DestroyComponents();
    while (!controls_.empty()) {
        const size_t before = controls_.size();
        delete controls_.back();
        // Each child takes itself out of the list as it goes; one that stayed would be deleted
        // again, and its widget would go with ours while the child still points at it.
        KOVA_ASSERT(controls_.size() < before);
    }
}

bool TControl::Dying() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (c->Destroying()) return true;
    return false;
}

void TControl::UseNativeInput(std::initializer_list<QWidget*> subWidgets) {
    filter_->consumeMouse = false;
    for (QWidget* w : subWidgets)
        filter_->Watch(w);
}

TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

int TControl::Left() const {
    return widget_->x();
}
int TControl::Top() const {
    return widget_->y();
}
int TControl::Width() const {
    return widget_->width();
}
int TControl::Height() const {
    return widget_->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (widget_->geometry() != QRect(left, top, width, height))
        widget_->setGeometry(left, top, width, height);
    if (align_ != alNone && parent_ && !parent_->aligning_) parent_->Realign();
}

// The widget whose origin is the control's client origin (below a form's menu bar).
static QWidget* ClientOrigin(const TControl* c) {
    if (auto* wc = dynamic_cast<const TWinControl*>(c)) return wc->ClientWidget();
    return c->Widget();
}

TPoint TControl::ClientToScreen(TPoint p) const {
    QPoint g = ClientOrigin(this)->mapToGlobal(QPoint(p.X, p.Y));
    return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    QPoint l = ClientOrigin(this)->mapFromGlobal(QPoint(p.X, p.Y));
    return {l.x(), l.y()};
}

void TControl::SetAlign(TAlign align) {
    if (align_ == align) return;
    align_ = align;
    if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    widget_->setVisible(visible);
    if (parent_ && align_ != alNone) parent_->Realign();
}

bool TControl::Showing() const {
    return widget_->isVisible();
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void TControl::SetCaption(const std::string& caption) {
    caption_ = caption;
    widget_->update();
}

void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
}

void TControl::SetColor(TColor color) {
    color_ = color;
    parentColor_ = false;
    ApplyColor();
}

void TControl::SetParentColor(bool parentColor) {
    parentColor_ = parentColor;
    if (parentColor && parent_) ParentColorChanged(parent_->color_);
}

void TControl::SetParentFont(bool parentFont) {
    parentFont_ = parentFont;
    if (parentFont && parent_) ParentFontChanged(parent_->font_);
}

void TControl::ParentFontChanged(const TFont& font) {
    if (!parentFont_) return;
    auto keep = std::move(font_.OnChange);
    font_ = font;
    font_.OnChange = std::move(keep);
    ApplyFont();
}

void TControl::ParentColorChanged(TColor color) {
    if (!parentColor_) return;
    color_ = color;
    ApplyColor();
}

void TControl::ApplyFont() {
    widget_->setFont(ToQFont(font_));
    QPalette pal = widget_->palette();
    QColor fc = ToQColor(font_.Color());
    // The font colour applies while the control is enabled; a disabled control keeps the grey text
    // of the application's palette, so the user sees that it cannot be used.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, fc);
        pal.setColor(group, QPalette::Text, fc);
        pal.setColor(group, QPalette::ButtonText, fc);
    }
    widget_->setPalette(pal);
}

void TControl::ApplyColor() {
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Window, ToQColor(color_));
    widget_->setPalette(pal);
    widget_->update();
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (cursor == crDefault)
        widget_->unsetCursor();
    else
        widget_->setCursor(ToQCursor(cursor));
}

void TControl::Invalidate() {
    widget_->update();
}
void TControl::Repaint() {
    widget_->repaint();
}
void TControl::Update() {
    if (widget_->isVisible()) widget_->repaint();
}
void TControl::BringToFront() {
    widget_->raise();
}
void TControl::SendToBack() {
    widget_->lower();
}

bool TControl::Focused() const {
    // The window's own focus widget: the one that has the keyboard while the window is active.
    QWidget* f = widget_->window()->focusWidget();
    return f && (f == widget_ || widget_->isAncestorOf(f) || f->focusProxy() == widget_ ||
                 widget_->focusProxy() == f);
}

bool TControl::CanFocus() const {
    return widget_->focusPolicy() != Qt::NoFocus && widget_->isEnabled() && widget_->isVisible();
}

void TControl::SetFocus() {
    if (TForm* f = ParentForm(); f && !f->Widget()->isVisible()) {
        f->SetActiveControl(this);
        return;
    }
    widget_->setFocus(Qt::OtherFocusReason);
}

void TControl::SetTabStop(bool tabStop) {
    tabStop_ = tabStop;
    Qt::FocusPolicy p = widget_->focusPolicy();
    if (p == Qt::NoFocus && !tabStop) return;
    widget_->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TControl::SetMouseCapture(bool capture) {
    if (capture)
        widget_->grabMouse();
    else if (QWidget::mouseGrabber() == widget_)
        widget_->releaseMouse();
}

bool TControl::MouseCapture() const {
    return QWidget::mouseGrabber() == widget_;
}

void TControl::Click() {
    Fire(OnClick, this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    Fire(OnMouseDown, this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
    Fire(OnMouseMove, this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    Fire(OnMouseUp, this, b, s, x, y);
}
void TControl::DblClick() {
    Fire(OnDblClick, this);
}

bool TControl::MouseWheel(TShiftState s, int delta, TPoint pos) {
    bool handled = false;
    Fire(OnMouseWheel, this, s, delta, pos, handled);
    return handled;
}

void TControl::KeyDown(uint16_t& key, TShiftState s) {
    Fire(OnKeyDown, this, key, s);
}
void TControl::KeyUp(uint16_t& key, TShiftState s) {
    Fire(OnKeyUp, this, key, s);
}
void TControl::KeyPress(char& key) {
    Fire(OnKeyPress, this, key);
}
void TControl::DoEnter() {
    Fire(OnEnter, this);
}
void TControl::DoExit() {
    Fire(OnExit, this);
}
void TControl::Resized() {
    Fire(OnResize, this);
}
bool TControl::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}

// ---------------------------------------------------------------------------------------------
// TWinControl
// ---------------------------------------------------------------------------------------------

void TWinControl::Resized() {
    Realign();
    TControl::Resized();
}

void TWinControl::ApplyFont() {
    TControl::ApplyFont();
    for (TControl* c : controls_)
        c->ParentFontChanged(font_);
}

void TWinControl::ApplyColor() {
    widget_->setAutoFillBackground(true);
    TControl::ApplyColor();
    if (ClientWidget() != widget_) {
        QPalette pal = ClientWidget()->palette();
        pal.setColor(QPalette::Window, ToQColor(Color()));
        ClientWidget()->setPalette(pal);
    }
    for (TControl* c : controls_)
        c->ParentColorChanged(Color());
}

void TWinControl::Realign() {
    if (aligning_ || Destroying()) return;
    aligning_ = true;
    QWidget* cw = ClientWidget();
    TRect in = AlignInsets();
    int l = in.Left, t = in.Top, r = cw->width() - in.Right, b = cw->height() - in.Bottom;
    auto pick = [&](TAlign a) {
        std::vector<TControl*> v;
        for (TControl* c : controls_)
            if (c->align_ == a && c->visible_) v.push_back(c);
        return v;
    };
    // Controls of one side keep the order of their positions (creation order on a tie).
    auto tops = pick(alTop);
    std::stable_sort(tops.begin(), tops.end(), [](TControl* a, TControl* b) { return a->Top() < b->Top(); });
    for (TControl* c : tops) {
        int h = c->Height();
        c->widget_->setGeometry(l, t, std::max(0, r - l), h);
        t += h;
    }
    auto bottoms = pick(alBottom);
    std::stable_sort(bottoms.begin(), bottoms.end(), [](TControl* a, TControl* b) {
        return a->Top() + a->Height() > b->Top() + b->Height();
    });
    for (TControl* c : bottoms) {
        int h = c->Height();
        b -= h;
        c->widget_->setGeometry(l, b, std::max(0, r - l), h);
    }
    auto lefts = pick(alLeft);
    std::stable_sort(lefts.begin(), lefts.end(),
                     [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
    for (TControl* c : lefts) {
        int w = c->Width();
        c->widget_->setGeometry(l, t, w, std::max(0, b - t));
        l += w;
    }
    auto rights = pick(alRight);
    std::stable_sort(rights.begin(), rights.end(), [](TControl* a, TControl* b) {
        return a->Left() + a->Width() > b->Left() + b->Width();
    });
    for (TControl* c : rights) {
        int w = c->Width();
        r -= w;
        c->widget_->setGeometry(r, t, w, std::max(0, b - t));
    }
    for (TControl* c : pick(alClient))
        c->widget_->setGeometry(l, t, std::max(0, r - l), std::max(0, b - t));
    aligning_ = false;
}

// ---------------------------------------------------------------------------------------------
// TCustomControl and TPaintBox
// ---------------------------------------------------------------------------------------------

namespace {
class BackedWidget : public QWidget {
public:
    BackedWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    TCustomControl* owner = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (owner && !owner->Destroying()) owner->PaintEvent(e->region());
    }
    bool event(QEvent* e) override {
        // A control made visible (itself, or the form or panel that holds it) is painted afresh, as
        // a window shown again is: its content may have changed while it was hidden, and what it
        // drew then or before it was hidden is not what it holds now.
        if (e->type() == QEvent::Show && owner && !owner->Destroying()) owner->TCustomControl::Invalidate();
        // Tab reaches the control's key handling when it wants it, before focus navigation.
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && owner && owner->WantTabs) {
                keyPressEvent(ke);
                return true;
            }
        }
        return QWidget::event(e);
    }
};
} // namespace

TCustomControl::TCustomControl(TWinControl* parent)
    : TWinControl(parent, new BackedWidget(parent->ClientWidget())) {
    static_cast<BackedWidget*>(widget_)->owner = this;
    widget_->setFocusPolicy(Qt::StrongFocus);
    filter_->consumeKeys = true;
    canvas_.Font() = font_;
    canvas_.OnDrawn = [this](const TRect& r) {
        if (inPaint_ || Destroying()) return;
        // A run of drawings within one rectangle (a part of a chart drawn again) asks the window
        // system once: a rectangle inside the one asked for last, with no paint since, is already.
        const TRect& last = lastUpdate_;
        if (last.Width() > 0 && last.Height() > 0 && r.Left >= last.Left && r.Top >= last.Top &&
            r.Right <= last.Right && r.Bottom <= last.Bottom)
            return;
        lastUpdate_ = r;
        widget_->update(ToQRect(r));
    };
}

TCustomControl::~TCustomControl() {
    canvas_.Unbind();
    if (widget_) static_cast<BackedWidget*>(widget_)->owner = nullptr;
}

void TCustomControl::InvalidateRect(const TRect& r) {
    invalid_.push_back(r);
    widget_->update(ToQRect(r));
}

void TCustomControl::Invalidate() {
    invalidAll_ = true;
    widget_->update();
}

void TCustomControl::Repaint() {
    invalidAll_ = true;
    if (widget_->isVisible())
        widget_->repaint();
    else
        PaintInvalid({0, 0, Width(), Height()});
}

void TCustomControl::Resized() {
    invalidAll_ = true;
    TWinControl::Resized();
}

void TCustomControl::PaintInvalid(const TRect& exposed) {
    (void)exposed;
    int w = std::max(1, Width()), h = std::max(1, Height());
    if (!backing_ || backing_->width() != w || backing_->height() != h) {
        // The image of the new size lies over the memory of the one before while that holds it;
        // the whole box is drawn afresh below, so nothing of the pixels before is kept.
        canvas_.Unbind();
        if (!backing_) backing_ = std::make_unique<QImage>();
        backingMemory_.Resize(*backing_, w, h);
        canvas_.BindImage(backing_.get(), 96);
        invalidAll_ = true;
    }
    TRect area{};
    if (invalidAll_) {
        area = {0, 0, w, h};
    } else if (!invalid_.empty()) {
        area = invalid_.front();
        for (const TRect& r : invalid_) {
            area.Left = std::min(area.Left, r.Left);
            area.Top = std::min(area.Top, r.Top);
            area.Right = std::max(area.Right, r.Right);
            area.Bottom = std::max(area.Bottom, r.Bottom);
        }
    }
    invalidAll_ = false;
    invalid_.clear();
    if (area.Width() <= 0 || area.Height() <= 0) return;
    {
        QPainter p(backing_.get());
        p.fillRect(ToQRect(area), ToQColor(Color()));
    }
    paintRect_ = area;
    canvas_.SetClipRect(area);
    inPaint_ = true;
    try {
        Paint();
    } catch (const std::exception& e) {
        ReportPaintError(e.what());
    } catch (...) {
        ReportPaintError("Unknown error");
    }
    inPaint_ = false;
    canvas_.ClearClip();
}

void TCustomControl::ReportPaintError(const std::string& text) {
    // A modal box cannot open inside a paint event: it is shown once the paint is over, and one
    // at a time, so that a drawing that always fails cannot pile boxes up.
    static bool pending = false;
    if (pending) return;
    pending = true;
    std::string message = text;
    QTimer::singleShot(0, [message] {
        if (Application)
            Application->ShowExceptionText(message);
        else
            Ui().MessageBox("Error", message, MsgButtons::OK, MsgIcon::Error);
        pending = false;
    });
}

void TCustomControl::PaintEvent(const QRegion& exposed) {
    lastUpdate_ = {};
    PaintInvalid(FromQRect(exposed.boundingRect()));
    // Rectangle by rectangle: one image drawn through a clip of many rectangles costs far more.
    QPainter p(widget_);
    for (const QRect& r : exposed)
        p.drawImage(r.topLeft(), *backing_, r);
}

void TCustomControl::Paint() {}

bool TCustomControl::WantsKey(uint16_t key) const {
    switch (key) {
    case vk::Tab:
        return WantTabs;
    case vk::Return:
        return WantReturns;
    case vk::Escape:
        return WantEscape;
    case vk::Left:
    case vk::Right:
    case vk::Up:
    case vk::Down:
        return WantArrows;
    default:
        return true;
    }
}

TPaintBox::TPaintBox(TWinControl* parent) : TCustomControl(parent) {
    widget_->setFocusPolicy(Qt::NoFocus);
    filter_->consumeKeys = false;
}

void TPaintBox::Paint() {
    // Each paint starts with the box's own font and colour on the canvas.
    Canvas().Font() = Font();
    Canvas().Brush().Color = Color();
    Canvas().Brush().Style = TBrushStyle::bsSolid;
    // Called directly: an error must reach the paint adapter, which reports it after the paint.
    if (OnPaint && !Dying()) OnPaint(this);
}
