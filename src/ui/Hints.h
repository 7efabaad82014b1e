#pragma once
// Hints (tool tips), the hourglass cursor and the mouse capture.
#include <string>

class TControl;

namespace ui {
// Shows text at once as the hint of control at the client point (x, y).
void ShowHintAt(TControl* control, const std::string& text, int x, int y);
void HideHint();
// Nested busy requests: the hourglass shows while at least one is active.
void PushBusyCursor();
void PopBusyCursor();
int BusyDepth();
// Ends any mouse capture.
void ReleaseMouseCapture();
} // namespace ui
