// Conversions between the layer's types and Qt's.
#include <QKeyEvent>

#include "ui/Internal.h"

namespace ui::detail {

QColor ToQColor(TColor color) {
    // Resolved first, so that the three channels are read from a plain RGB value and not from a
    // symbolic colour.
    TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& color) {
    // The alpha channel is lost, as the result has no place for it.
    return RGB(color.red(), color.green(), color.blue());
}

namespace {
QString FamilyFor(const std::string& name) {
    // The Windows faces the program names are not installed here. The forms' geometry and the
    // widths measured from sample texts were made for the Windows sans faces, whose letters are
    // narrower than DejaVu Sans's: Liberation Sans has Arial's widths. Serif and fixed-pitch faces
    // keep the DejaVu faces of the same character.
    static const struct {
        const char* windows;
        const char* here;
    } map[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},         {"Arial Narrow", "Liberation Sans Narrow"},
        {"Tahoma", "Liberation Sans"},        {"Verdana", "Liberation Sans"},
        {"Segoe UI", "Liberation Sans"},      {"Times New Roman", "DejaVu Serif"},
        {"MS Serif", "DejaVu Serif"},         {"Courier New", "DejaVu Sans Mono"},
        {"Courier", "DejaVu Sans Mono"},      {"Fixedsys", "DejaVu Sans Mono"},
        {"Terminal", "DejaVu Sans Mono"},     {"Lucida Console", "DejaVu Sans Mono"},
    };
    QString q = ToQ(name);
    for (const auto& m : map)
        if (q.compare(QLatin1String(m.windows), Qt::CaseInsensitive) == 0) return QString::fromLatin1(m.here);
    // A face not in the table goes to Qt under its own name, and Qt's font matching decides.
    return q;
}
} // namespace

QFont ToQFont(const TFont& font) {
    QFont f(FamilyFor(font.Name()));
    // A height of -11 gives 11 pixels. A height of 16 gives (112 + 4) / 8 = 14, where the 4 rounds
    // to the nearest pixel.
    int h = font.Height();
    // Negative: the character height; positive: the cell height, of which the character takes
    // about seven eighths.
    int px = h < 0 ? -h : (h * 7 + 4) / 8;
    // A height of 0 computes to 0, which Qt does not accept as a pixel size, so 1 is the least.
    f.setPixelSize(px > 0 ? px : 1);
    f.setBold(font.Style() & fsBold);
    f.setItalic(font.Style() & fsItalic);
    f.setUnderline(font.Style() & fsUnderline);
    f.setStrikeOut(font.Style() & fsStrikeOut);
    // Fits the glyphs to the pixel grid.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Works on a copy, so size and style carry over. A family without an entry, or one that is already
// narrow, comes back unchanged, and callers need not check whether a narrow face was found.
QFont NarrowVariant(const QFont& font) {
    static const struct {
        const char* face;
        const char* narrow;
    } variants[] = {{"Liberation Sans", "Liberation Sans Narrow"}, {"DejaVu Sans", "DejaVu Sans Condensed"}};
    for (const auto& v : variants)
        if (font.family().compare(QLatin1String(v.face), Qt::CaseInsensitive) == 0) {
            QFont narrow(font);
            narrow.setFamily(QString::fromLatin1(v.narrow));
            return narrow;
        }
    return font;
}

Qt::CursorShape ToQCursor(TCursor cursor) {
    switch (cursor) {
    case crDefault:
    case crArrow:
        return Qt::ArrowCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    case crNo:
        return Qt::ForbiddenCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    }
    // Reached by values without a case above, which get the plain arrow.
    return Qt::ArrowCursor;
}

// Packs keys and buttons into one set of bits, so Shift with the left button gives ssShift |
// ssLeft.
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

uint16_t VirtualKeyOf(const QKeyEvent* e) {
    int k = e->key();
    // Qt reports the same key with or without Shift, so 'a' and 'A' both give 65.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        // Qt tells keypad digits from the top row only by this modifier: a keypad 5 gives 0x65,
        // the other 5 gives '5', which is 0x35.
        if (e->modifiers() & Qt::KeypadModifier) return static_cast<uint16_t>(0x60 + (k - Qt::Key_0));
        return static_cast<uint16_t>('0' + (k - Qt::Key_0));
    }
    // The codes run on without gaps, so F5 is vk::F1 + 4.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<uint16_t>(vk::F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return vk::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. Both map to Tab, and the direction has to be read
    // from the shift state.
    case Qt::Key_Backtab:
        return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
        return vk::Menu;
    case Qt::Key_Pause:
        return vk::Pause;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Space:
        return vk::Space;
    case Qt::Key_PageUp:
        return vk::Prior;
    case Qt::Key_PageDown:
        return vk::Next;
    case Qt::Key_End:
        return vk::End;
    case Qt::Key_Home:
        return vk::Home;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return vk::Delete;
    case Qt::Key_Menu:
        return vk::Apps;
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Minus:
        return 0xBD;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Period:
        return 0xBE;
    default:
        break;
    }
    // Zero means that the key has no counterpart here.
    return 0;
}

// Gives the character a key types, as one byte, or 0 if it types none. Return, Escape, Backspace
// and Tab are settled by key code first, so they do not depend on the event's text, and the
// keypad's Enter gives the same '\r' as Return.
char CharOf(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return '\r';
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return '\t';
    default:
        break;
    }
    QString t = e->text();
    // Keys such as the arrows or Shift alone carry no text.
    if (t.isEmpty()) return 0;
    // Only the first UTF-16 unit counts. A character with no byte gives 0, just like a key without
    // text. Where char is signed, a byte above 127 comes out negative, so callers should cast
    // before using it as a number.
    int b = UnicodeToByte(t[0].unicode());
    if (b <= 0) return 0;
    // Control characters other than the ones above are typed only with Ctrl (Ctrl+C is 3).
    return static_cast<char>(b);
}

} // namespace ui::detail
