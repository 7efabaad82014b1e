// Simulated user input.
#include "ui/testing/Input.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "ui/KeyState.h"

namespace ui::testing {

namespace {

// Turns simulated mouse, wheel and key input on a TControl into Qt events for the widget behind
// it. Mouse and wheel calls find the widget through Target and share held, the buttons now down,
// so a press without its release marks later events too. Key calls go to the focused widget, which
// FocusTarget may first have to set by activating the window. Events are delivered before the call
// returns, except in QueueKeyPress, which posts them. Key calls also set the simulated shift
// state: PressKey restores it, KeyDown leaves it for KeyUp.
Qt::MouseButton QButton(TMouseButton b) {
    return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

Qt::KeyboardModifiers QMods(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s & ssShift) m |= Qt::ShiftModifier;
    if (s & ssCtrl) m |= Qt::ControlModifier;
    if (s & ssAlt) m |= Qt::AltModifier;
    return m;
}

// The widget that receives the mouse at a point (a child such as a list's viewport).
QWidget* Target(TControl& c, QPoint& p) {
    QWidget* w = c.Widget();
    if (QWidget* child = w->childAt(p)) {
        // The event needs the child's own coordinates: for a child at (2, 2), the point (10, 20)
        // becomes (8, 18).
        p = child->mapFrom(w, p);
        return child;
    }
    return w;
}

Qt::MouseButtons held;

void SendMouse(TControl& c, QEvent::Type type, int x, int y, TMouseButton button, TShiftState shift) {
    QPoint p(x, y);
    QWidget* target = Target(c, p);
    QPointF global = target->mapToGlobal(QPointF(p));
    Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : QButton(button);
    // Qt expects the buttons as they are after the event, so a press is added and a release
    // removed before the event is built. With left and right down, releasing left reports right
    // alone.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= b;
    if (type == QEvent::MouseButtonRelease) held &= ~b;
    QMouseEvent e(type, QPointF(p), global, b, held, QMods(shift));
    QApplication::sendEvent(target, &e);
}

int QtKey(uint16_t key, char ch) {
    switch (key) {
    case vk::Back:
        return Qt::Key_Backspace;
    case vk::Tab:
        return Qt::Key_Tab;
    case vk::Return:
        return Qt::Key_Return;
    case vk::Escape:
        return Qt::Key_Escape;
    case vk::Space:
        return Qt::Key_Space;
    case vk::Prior:
        return Qt::Key_PageUp;
    case vk::Next:
        return Qt::Key_PageDown;
    case vk::End:
        return Qt::Key_End;
    case vk::Home:
        return Qt::Key_Home;
    case vk::Left:
        return Qt::Key_Left;
    case vk::Up:
        return Qt::Key_Up;
    case vk::Right:
        return Qt::Key_Right;
    case vk::Down:
        return Qt::Key_Down;
    case vk::Insert:
        return Qt::Key_Insert;
    case vk::Delete:
        return Qt::Key_Delete;
    default:
        break;
    }
    if (key >= vk::F1 && key <= vk::F12) return Qt::Key_F1 + (key - vk::F1);
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
    // For keys without a code above, the character decides: ';' gives 0x3B, which is also Qt's key
    // code for it.
    if (ch) return QChar(ui::ByteToUnicode(static_cast<unsigned char>(ch))).toUpper().unicode();
    return 0;
}

QWidget* FocusTarget(TControl& c) {
    QWidget* w = c.Widget();
    // The window must be the active one for the focus to take.
    if (w->window()->isVisible() && !w->window()->isActiveWindow()) {
        w->window()->activateWindow();
        QCoreApplication::processEvents();
        // Fallback for when the window system has not activated the window by then.
        if (!w->window()->isActiveWindow()) QApplication::setActiveWindow(w->window());
    }
    // A focus already inside the control (a grid's cell editor) stays where it is.
    QWidget* had = QApplication::focusWidget();
    const bool inside = had && (had == w || w->isAncestorOf(had));
    if (!inside && w->isVisible() && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
    QWidget* f = QApplication::focusWidget();
    // A control that could not take the focus, such as a hidden one, still gets the event, through
    // its focus proxy if it has one.
    return (f && (f == w || w->isAncestorOf(f))) ? f : (w->focusProxy() ? w->focusProxy() : w);
}

} // namespace

void MouseDown(TControl& c, int x, int y, TMouseButton button, TShiftState shift) {
    SendMouse(c, QEvent::MouseButtonPress, x, y, button, shift);
}
void MouseMove(TControl& c, int x, int y, TShiftState shift) {
    SendMouse(c, QEvent::MouseMove, x, y, mbLeft, shift);
}
void MouseUp(TControl& c, int x, int y, TMouseButton button, TShiftState shift) {
    SendMouse(c, QEvent::MouseButtonRelease, x, y, button, shift);
}
void MouseClick(TControl& c, int x, int y, TMouseButton button, TShiftState shift) {
    MouseDown(c, x, y, button, shift);
    MouseUp(c, x, y, button, shift);
}
void DoubleClick(TControl& c, int x, int y) {
    MouseClick(c, x, y);
    // Qt sends the double click in place of the second press, so it needs a release of its own.
    SendMouse(c, QEvent::MouseButtonDblClick, x, y, mbLeft, 0);
    MouseUp(c, x, y);
}

void Wheel(TControl& c, int x, int y, int delta, TShiftState shift) {
    QPoint p(x, y);
    QWidget* target = Target(c, p);
    QWheelEvent e(QPointF(p), target->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), held, QMods(shift),
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void PressKey(TControl& c, uint16_t key, TShiftState shift, char ch) {
    QWidget* target = FocusTarget(c);
    QString text;
    if (ch)
        text = ui::ToQ(std::string(1, ch));
    else if (key == vk::Return)
        text = "\r";
    else if (key == vk::Escape)
        text = QString(QChar(27));
    else if (key == vk::Tab)
        text = "\t";
    else if (key == vk::Back)
        text = QString(QChar(8));
    int qk = QtKey(key, ch);
    // Shift and Ctrl are held for the press and let go with the key.
    std::optional<TShiftState> held = ui::SimulatedKeyboardShift();
    // Set before sending, so handlers that run inside sendEvent see it. The earlier value, an
    // empty one included, returns at the end.
    ui::SetSimulatedKeyboardShift(shift);
    QKeyEvent press(QEvent::KeyPress, qk, QMods(shift), text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qk, QMods(shift), text);
    // The press may have moved the focus, as Tab does, and the release then goes to the new
    // widget.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
    ui::SetSimulatedKeyboardShift(held);
}

void KeyDown(TControl& c, uint16_t key, TShiftState shift, bool autoRepeat) {
    QWidget* target =
        autoRepeat && QApplication::focusWidget() ? QApplication::focusWidget() : FocusTarget(c);
    ui::SetSimulatedKeyboardShift(shift);
    if (autoRepeat) {
        // The keyboard's repeat sends a release before each repeated press.
        QKeyEvent release(QEvent::KeyRelease, QtKey(key, 0), QMods(shift), QString(), true);
        QApplication::sendEvent(target, &release);
    }
    QKeyEvent press(QEvent::KeyPress, QtKey(key, 0), QMods(shift), QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
}

void KeyUp(TControl& c, uint16_t key, TShiftState shift, TShiftState shiftAfter) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : c.Widget();
    QKeyEvent release(QEvent::KeyRelease, QtKey(key, 0), QMods(shift), QString());
    QApplication::sendEvent(target, &release);
    // Changed after the event, so the release handler still sees the state that was set before.
    ui::SetSimulatedKeyboardShift(shiftAfter);
}

void QueueKeyPress(TControl& c, uint16_t key, TShiftState shift) {
    QWidget* target = FocusTarget(c);
    auto post = [&](QEvent::Type type, int qk, TShiftState held) {
        // Qt owns and deletes a posted event. The target is fixed now, so the whole sequence goes
        // there even if the focus moves meanwhile.
        QCoreApplication::postEvent(target, new QKeyEvent(type, qk, QMods(held)));
    };
    // The modifier keys in the order they go down. The window system gives a modifier key's own
    // event the state before it, and Qt reports it with the state after it (its own bit flipped):
    // a press carries itself, a release what stays held.
    const std::pair<TShiftState, int> modifiers[] = {
        {ssShift, Qt::Key_Shift}, {ssCtrl, Qt::Key_Control}, {ssAlt, Qt::Key_Alt}};
    // Shift+Ctrl+A posts: Shift down with no flags, Ctrl down with Shift, A down and up with both,
    // Shift up with both, Ctrl up with Ctrl.
    TShiftState held = 0;
    for (const auto& [bit, qk] : modifiers)
        if (shift & bit) {
            post(QEvent::KeyPress, qk, held);
            held |= bit;
        }
    post(QEvent::KeyPress, QtKey(key, 0), held);
    post(QEvent::KeyRelease, QtKey(key, 0), held);
    for (const auto& [bit, qk] : modifiers)
        if (shift & bit) {
            post(QEvent::KeyRelease, qk, held);
            held &= ~bit;
        }
    // The user has let go of every key before the program gets to them.
    ui::SetSimulatedKeyboardShift(0);
}

void TypeText(TControl& c, const std::string& text) {
    for (char ch : text) {
        unsigned char u = static_cast<unsigned char>(ch);
        // Stays 0 for punctuation, whose character codes clash with key codes: '.' is 0x2E, the
        // same as vk::Delete. QtKey then goes by ch.
        uint16_t key = 0;
        if (u >= 'a' && u <= 'z')
            key = static_cast<uint16_t>(u - 'a' + 'A');
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            key = u;
        else if (u == ' ')
            key = vk::Space;
        PressKey(c, key, (u >= 'A' && u <= 'Z') ? ssShift : 0, ch);
    }
}

void ChooseItem(TComboBox& combo, int index) {
    auto* q = static_cast<QComboBox*>(combo.Widget());
    // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so it is
    // emitted by hand, even when the index is unchanged. The widget must be a QComboBox, as the
    // cast is unchecked.
    q->setCurrentIndex(index);
    emit q->activated(index);
}

} // namespace ui::testing
