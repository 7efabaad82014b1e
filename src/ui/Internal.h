#pragma once
// The layer's own helpers between its types and Qt (included only by the layer's sources).
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>
#include <optional>

#include "ui/CodePage.h"
#include "ui/Types.h"

class QContextMenuEvent;
class QFocusEvent;
class QHelpEvent;
class QKeyEvent;
class QMouseEvent;
class QStyle;
class QWheelEvent;
class QWidget;
class TControl;
class TForm;

namespace ui::detail {

using ui::FromQ;
using ui::ToQ;

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// The Qt font of a description; sizes in pixels.
QFont ToQFont(const TFont& font);
// The narrow variant of a font's face (Liberation Sans Narrow for Liberation Sans, DejaVu Sans
// Condensed for DejaVu Sans), for a text that does not fit its room; the font itself when the
// face has none.
QFont NarrowVariant(const QFont& font);
Qt::CursorShape ToQCursor(TCursor cursor);
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
uint16_t VirtualKeyOf(const QKeyEvent* event);
// The Windows-1252 character a key press types (0 when none).
char CharOf(const QKeyEvent* event);
// A caption as shown: accelerator marks removed, "&&" kept as one '&'.
std::string StripAccelerators(const std::string& caption);
inline QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
inline TRect FromQRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
// Text with '&' accelerators kept (Qt uses the same marker).
inline QString Q(const std::string& text) {
    return ToQ(text);
}

// The style the layer's scroll bars are drawn with: the application's, except that a bar taller
// than kScrollBarBandLines device pixels is drawn in bands of at most that many, each clipped to
// its band. Qt's raster engine splits a fill of 96 lines or more across its thread pool; a tall bar
// (a grid's, 1,000 lines) repainted at every scroll would cost more in handing the pieces over and
// waiting for them than in drawing. Made at the first call, owned by the application.
constexpr int kScrollBarBandLines = 95;
QStyle* ScrollBarStyle();

// Delivers a widget's events to its control: mouse, keys (with the form's dialog keys and key
// preview), focus, resize, hints.
class ControlFilter : public QObject {
public:
    ControlFilter(TControl* control, bool consumeMouse);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Handle(QObject* watched, QEvent* event);
    // Watches one more widget of a compound control (the edit of a combo box, a viewport).
    void Watch(QWidget* widget);
    TControl* control;
    bool consumeMouse;
    bool consumeKeys = false;

private:
    // The steps of Handle, one per kind of event.
    QPoint Local(QObject* watched, QPointF p) const;
    bool MousePress(QObject* watched, QMouseEvent* event);
    bool MouseDoubleClick(QObject* watched, QMouseEvent* event);
    bool MouseMove(QObject* watched, QMouseEvent* event);
    bool MouseRelease(QObject* watched, QMouseEvent* event);
    bool ContextMenu(QContextMenuEvent* event);
    bool Wheel(QObject* watched, QWheelEvent* event);
    bool KeyPress(QObject* watched, QKeyEvent* event);
    std::optional<bool> KeyGoesDown(TForm* form, uint16_t key, TShiftState shift);
    std::optional<bool> CharacterTyped(QObject* watched, QKeyEvent* event, TForm* form);
    bool KeyRelease(QObject* watched, QKeyEvent* event);
    bool FocusIn(QFocusEvent* event);
    bool FocusOut(QObject* watched, QFocusEvent* event);
    bool ToolTip(QHelpEvent* event);
};

} // namespace ui::detail
