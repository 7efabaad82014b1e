#pragma once
// Whether Shift and Ctrl are held down at this moment, as the window system reports the keyboard
// now (not as some earlier event saw them). A handler of a key or mouse message takes the modifiers
// the message came with instead: a message handled late (typed ahead while the program was busy)
// finds the keyboard as it is after the user let go. Simulated input sets the state it pretends.
#include <optional>

#include "ui/Types.h"

namespace ui {

// ssShift and ssCtrl as the keyboard holds them now.
TShiftState KeyboardShiftNow();
// Simulated input: the state KeyboardShiftNow reports from now on (nullopt: the real keyboard).
void SetSimulatedKeyboardShift(std::optional<TShiftState> shift);
std::optional<TShiftState> SimulatedKeyboardShift();

} // namespace ui
