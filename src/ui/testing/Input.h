#pragma once
// What a user does, delivered to a control as the windowing system would: mouse buttons, moves,
// the wheel, keys and typing, a choice in a combo box's list. Coordinates are the control's client
// coordinates.
#include <string>

#include "ui/ui.h"

namespace ui::testing {

void MouseDown(TControl& c, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
void MouseMove(TControl& c, int x, int y, TShiftState shift = 0);
void MouseUp(TControl& c, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
// Down and up at one point.
void MouseClick(TControl& c, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
void DoubleClick(TControl& c, int x, int y);
// delta: 120 per notch, positive away from the user.
void Wheel(TControl& c, int x, int y, int delta, TShiftState shift = 0);
// A key pressed and released on the control (which gets the focus first); ch is the character it
// types (0 for none).
void PressKey(TControl& c, uint16_t key, TShiftState shift = 0, char ch = 0);
// A key pressed down (and held: the next call with autoRepeat is the keyboard's repeat) and, as a
// step of its own, released. Shift and Ctrl in shift count as held from the press until the release,
// which leaves shiftAfter held (ui::KeyboardShiftNow reports them).
void KeyDown(TControl& c, uint16_t key, TShiftState shift = 0, bool autoRepeat = false);
void KeyUp(TControl& c, uint16_t key, TShiftState shift = 0, TShiftState shiftAfter = 0);
// A key typed while the program is busy: the window system queues, for the focused control (the
// control gets the focus first), the presses of the modifiers in shift, the key's press and
// release and the modifiers' releases, each carrying the modifiers held at its moment. Nothing is
// handled until the program next handles events; by then the keyboard holds nothing
// (ui::KeyboardShiftNow reports none).
void QueueKeyPress(TControl& c, uint16_t key, TShiftState shift = 0);
// Types Windows-1252 text character by character.
void TypeText(TControl& c, const std::string& text);
// The user picks an item from a combo box's list.
void ChooseItem(TComboBox& combo, int index);

} // namespace ui::testing
