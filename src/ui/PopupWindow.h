#pragma once
// Forms that pop up over other windows without taking the keyboard from them (a cell viewer laid
// over a grid): borderless, placed at screen coordinates, shown without activation.
class TForm;

namespace ui {

// Makes the form such a pop-up. Call after its border style is set.
void MakeNonActivatingPopup(TForm& form);
// Shows the form at (left, top) in screen coordinates with the given outer size, without moving
// the keyboard focus or activating its window. OnShow is not fired.
void ShowPopupAt(TForm& form, int left, int top, int width, int height);

} // namespace ui
