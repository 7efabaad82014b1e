#pragma once
// Whether Shift and Ctrl are held down at this moment (not as some earlier event saw them), for code
// that acts on a timer while a key is held. Simulated input sets the state it pretends.
#include <optional>

#include "ui/Types.h"

namespace ui {

// ssShift and ssCtrl as the keyboard holds them now.
TShiftState KeyboardShiftNow();
// Simulated input: the state KeyboardShiftNow reports from now on (nullopt: the real keyboard).
void SetSimulatedKeyboardShift(std::optional<TShiftState> shift);
std::optional<TShiftState> SimulatedKeyboardShift();

} // namespace ui
