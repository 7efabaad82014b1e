#pragma once
// The basic vocabulary of the user-interface layer: objects and ownership, enumerations, colours,
// the font, pen and brush descriptions, string lists and the handler types. No Qt here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Util/UiHooks.h"

// ---------------------------------------------------------------------------------------------
// Objects and ownership
// ---------------------------------------------------------------------------------------------

// The root of everything a handler can receive as its sender.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// What a Notification reports of a component.
enum class TOperation { opInsert, opRemove };
using enum TOperation;

// An object with a name, a tag and an owner. An owner deletes the components it owns when it is
// destroyed (the newest first); a component deleted earlier leaves its owner's list by itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    // The owned component of that name (matched without case), or null. Searches one level.
    TComponent* FindComponent(const std::string& name) const;
    // True while the destructor chain runs; adapters fire no handler then.
    bool Destroying() const { return destroying_; }

    // Asks that watcher be told when this component is deleted: watcher->Notification(this,
    // opRemove) runs as its destruction begins. For every object that keeps a raw pointer to a
    // component it does not own; the request ends when either of the two is deleted.
    void FreeNotification(TComponent* watcher);

protected:
    // Told that a component this one asked about (FreeNotification) is being deleted; a holder
    // clears its pointers to it here.
    virtual void Notification(TComponent* component, TOperation operation);
    // Deletes all owned components now (the newest first).
    void DestroyComponents();
    // The destructors call this first: marks the component and tells its watchers.
    void MarkDestroying();

private:
    void Insert(TComponent* c) { components_.push_back(c); }
    void Remove(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeWatchers_; // told when this one goes
    std::vector<TComponent*> watched_;      // whose deletion this one is told of
    std::string name_;
    int tag_ = 0;
    bool destroying_ = false;
};

// Binds a member function to an object as a handler: Button->OnClick = Bind(this, &TMyForm::OkClick).
template <class C, class R, class... A> std::function<R(A...)> Bind(C* object, R (C::*method)(A...)) {
    return [object, method](A... args) -> R { return (object->*method)(std::forward<A>(args)...); };
}

// ---------------------------------------------------------------------------------------------
// Enumerations
// ---------------------------------------------------------------------------------------------

enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;

// The border of a control (panel, edit, memo, list box).
enum class TBorderStyle { bsNoBorder, bsSingleBorder };
using enum TBorderStyle;

enum class TPosition {
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
using enum TPosition;

enum class TFormStyle { fsNormal, fsStayOnTop };
using enum TFormStyle;

enum class TBevelCut { bvNone, bvLowered, bvRaised };
using enum TBevelCut;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

enum class TScrollBarKind { sbHorizontal, sbVertical };
using enum TScrollBarKind;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
using enum TScrollStyle;

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
using enum TCheckBoxState;

enum class TComboBoxStyle { csDropDown, csDropDownList };
using enum TComboBoxStyle;

enum class TPrinterOrientation { poPortrait, poLandscape };
using enum TPrinterOrientation;

enum class TCursor {
    crDefault,
    crArrow,
    crHourGlass,
    crCross,
    crIBeam,
    crSizeWE,
    crSizeNS,
    crHSplit,
    crVSplit,
    crHandPoint,
    crDrag,
    crNo,
    crSizeAll
};
using enum TCursor;

// Shift and button state of a mouse or key event (flags, test with &).
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;
inline constexpr TShiftState ssRight = 1u << 4;
inline constexpr TShiftState ssMiddle = 1u << 5;
inline constexpr TShiftState ssDouble = 1u << 6;

// Virtual key codes delivered to OnKeyDown / OnKeyUp (the Windows numbering).
namespace vk {
inline constexpr uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                          Pause = 0x13, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23,
                          Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D,
                          Delete = 0x2E, F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73, F5 = 0x74, F6 = 0x75,
                          F7 = 0x76, F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A, F12 = 0x7B, Apps = 0x5D;
// Letters and digits are their upper-case character codes ('A' = 0x41, '0' = 0x30).
} // namespace vk

// ---------------------------------------------------------------------------------------------
// Colours (0x00BBGGRR; 0x80000000 | index names a system colour)
// ---------------------------------------------------------------------------------------------

inline constexpr TColor RGB(int r, int g, int b) {
    return TColor((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}
inline constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
inline constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clLtGray = 0xC0C0C0, clDkGray = 0x808080;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor SystemColor(int index) {
    return TColor(0x80000000u | unsigned(index));
}
inline constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1),
                        clActiveCaption = SystemColor(2), clInactiveCaption = SystemColor(3),
                        clMenu = SystemColor(4), clWindow = SystemColor(5), clWindowFrame = SystemColor(6),
                        clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                        clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10),
                        clInactiveBorder = SystemColor(11), clAppWorkSpace = SystemColor(12),
                        clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                        clBtnFace = SystemColor(15), clBtnShadow = SystemColor(16),
                        clGrayText = SystemColor(17), clBtnText = SystemColor(18),
                        clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                        cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22),
                        clInfoText = SystemColor(23), clInfoBk = SystemColor(24);

// Resolves a system colour to 0x00BBGGRR (the layer's fixed classic scheme); other colours unchanged.
TColor ColorToRGB(TColor color);

// ---------------------------------------------------------------------------------------------
// Font, pen and brush
// ---------------------------------------------------------------------------------------------

// Style flags of a font.
using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1u << 0;
inline constexpr TFontStyles fsItalic = 1u << 1;
inline constexpr TFontStyles fsUnderline = 1u << 2;
inline constexpr TFontStyles fsStrikeOut = 1u << 3;

// A font description. Height in pixels (negative: the character height without internal leading,
// as the form resources give it); Size in points at the font's PixelsPerInch. Setting one sets the
// other. Every change calls the owner's change notification.
class TFont {
public:
    TFont();
    TFont(const TFont& other);
    TFont& operator=(const TFont& other); // copies the description and notifies, keeps the notification

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    bool Bold() const { return style_ & fsBold; }
    void SetBold(bool bold) { SetStyle(bold ? style_ | fsBold : style_ & ~fsBold); }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int PixelsPerInch() const { return ppi_; }
    // Changes the resolution the size refers to, keeping the size in points.
    void SetPixelsPerInch(int ppi);

    // Called after every change (the owning control or canvas applies the font).
    std::function<void()> OnChange;

    bool operator==(const TFont& o) const {
        return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_;
    }

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    int ppi_ = 96;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
using enum TPenStyle;
enum class TPenMode { pmCopy, pmNot, pmXor, pmNotXor, pmBlack, pmWhite };
using enum TPenMode;
enum class TBrushStyle { bsSolid, bsClear };
using enum TBrushStyle;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

// Combination of source and destination pixels in TCanvas::CopyRect.
enum class TCopyMode { cmSrcCopy, cmDstInvert, cmNotSrcCopy, cmSrcInvert, cmSrcAnd, cmSrcPaint };
using enum TCopyMode;

// ---------------------------------------------------------------------------------------------
// String lists
// ---------------------------------------------------------------------------------------------

// A list of Windows-1252 texts, each with an optional object pointer. Controls that show a list
// (combo box, list box, memo, tab set) listen to it through the change notification.
class TStrings {
public:
    enum class Change { Inserted, Deleted, Replaced, Reset };

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int index) const { return items_.at(static_cast<size_t>(index)).text; }
    const std::string& Strings(int index) const { return (*this)[index]; }
    void SetString(int index, const std::string& text);
    void* Objects(int index) const { return items_.at(static_cast<size_t>(index)).object; }
    void SetObject(int index, void* object) { items_.at(static_cast<size_t>(index)).object = object; }

    int Add(const std::string& text, void* object = nullptr);
    void Insert(int index, const std::string& text, void* object = nullptr);
    void Delete(int index);
    void Clear();
    // The index of the text (exact match), or -1.
    int IndexOf(const std::string& text) const;
    // Replaces all items at once (one notification).
    void Assign(const std::vector<std::string>& texts);
    // All items, each followed by CR LF.
    std::string Text() const;
    // Splits at CR LF, LF or CR.
    void SetText(const std::string& text);
    std::vector<std::string> ToVector() const;
    // Sorts without regard to case (objects go with their texts); one Reset notification.
    void Sort();

    // Between BeginUpdate and the matching EndUpdate changes are collected into one Reset.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    // Called after each change with its kind and index (-1 for Reset).
    std::function<void(Change, int)> OnChange;

private:
    struct Item {
        std::string text;
        void* object = nullptr;
    };
    void Notify(Change change, int index);
    std::vector<Item> items_;
    int updating_ = 0;
    bool pending_ = false;
};

// ---------------------------------------------------------------------------------------------
// Handler types
// ---------------------------------------------------------------------------------------------

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
// delta: multiples of 120 per notch, positive away from the user; set handled to stop scrolling.
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int delta, TPoint mousePos, bool& handled)>;
// key: the virtual key code; set it to 0 to swallow the key.
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
// key: the character in Windows-1252 (Enter is '\r', Esc 27, Backspace 8); set it to 0 to swallow it.
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TSelectCellEvent = std::function<void(TObject* sender, int col, int row, bool& canSelect)>;
using TTabChangeEvent = std::function<void(TObject* sender, int newTab, bool& allowChange)>;
