#pragma once
// What the core library needs of the user interface: message boxes, the mouse capture, the
// hourglass cursor, a hint at a point and a little drawing. The core library never links Qt; the
// ui layer installs its implementation at start-up (SetUiHooks), tests install a recording fake,
// and until then a default writes message boxes to stderr and answers them with their first button.
#include <cstdint>
#include <string>

// Colours in the 0x00BBGGRR encoding; a value with the top byte 0x80 names a system colour
// (0x80000000 | index), resolved by ColorToRGB.
using TColor = int32_t;

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

struct TPoint {
    int X = 0, Y = 0;
};

// The drawing operations the core library's drawing routines use.
class CanvasHook {
public:
    virtual ~CanvasHook() = default;
    virtual void SetPenColor(TColor c) = 0;
    virtual void SetBrushColor(TColor c) = 0;
    // Outline in the pen colour, filled with the brush; right and bottom excluded as on Windows.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
};

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgResult { OK, Cancel, Yes, No };

class UiHooks {
public:
    virtual ~UiHooks() = default;
    // Shows a modal message box; texts are Windows-1252. Returns the button pressed.
    virtual MsgResult MessageBox(const std::string& caption, const std::string& text, MsgButtons buttons,
                                 MsgIcon icon) = 0;
    virtual void ReleaseMouseCapture() = 0;
    // Nested busy requests: the hourglass shows while at least one is active.
    virtual void PushBusyCursor() = 0;
    virtual void PopBusyCursor() = 0;
    // Shows text at once as the hint of control (an opaque ui control pointer) at (x, y).
    virtual void ShowHintAt(void* control, const std::string& text, int x, int y) = 0;
    // The application's current hint text.
    virtual std::string CurrentHint() = 0;
    // Resolves system colours; returns 0x00BBGGRR.
    virtual TColor ColorToRGB(TColor c) = 0;
};

// The hooks in force (never null: the stderr default when none was installed).
UiHooks& Ui();
// Installs hooks (nullptr restores the default). The caller keeps ownership.
void SetUiHooks(UiHooks* hooks);
