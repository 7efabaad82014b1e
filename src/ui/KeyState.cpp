// The keyboard's modifier state now.
#include "ui/KeyState.h"

#include <QGuiApplication>

namespace ui {

namespace {
std::optional<TShiftState> simulated;
}

TShiftState KeyboardShiftNow() {
    if (simulated) return *simulated & (ssShift | ssCtrl);
    if (!qApp) return 0;
    // Asks the window system, so a key pressed or released since the last event counts.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

void SetSimulatedKeyboardShift(std::optional<TShiftState> shift) {
    simulated = shift;
}

std::optional<TShiftState> SimulatedKeyboardShift() {
    return simulated;
}

} // namespace ui
