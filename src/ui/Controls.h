#pragma once
// Controls: the base of every visible element (TControl), the base of controls that hold others
// (TWinControl), the owner-drawn control base (TCustomControl, used by the grid) and the paint box.
//
// Controls are made with new and a parent: new TButton(this). The parent owns them and deletes them
// with itself; deleting one earlier is allowed. Handlers are std::function members (OnClick, ...).
// Every handler the layer calls runs inside the exception boundary: an exception that leaves it is
// shown in the application's error box and the program goes on.
#include <initializer_list>
#include <memory>
#include <string>

#include "ui/Canvas.h"
#include "ui/Types.h"

class QWidget;
class QImage;
class QRegion;
class TWinControl;
class TForm;
class TPopupMenu;

namespace ui::detail {
class ControlFilter;
}

class TControl : public TComponent {
public:
    ~TControl() override;

    // The Qt widget (for form code that needs Qt directly).
    QWidget* Widget() const { return widget_; }
    TWinControl* Parent() const { return parent_; }
    // The form the control is on (itself for a form), or null.
    TForm* ParentForm() const;

    int Left() const;
    int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
    virtual int ClientWidth() const { return Width(); }
    virtual int ClientHeight() const { return Height(); }
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to the form visible and the form shown.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    virtual std::string Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);
    std::string Text() const { return Caption(); }
    void SetText(const std::string& text) { SetCaption(text); }

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }

    TColor Color() const { return color_; }
    virtual void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    // The menu is not owned; its deletion clears the pointer.
    void SetPopupMenu(TPopupMenu* menu);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // Marks the whole control for repainting; Repaint repaints it now.
    virtual void Invalidate();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();

    // Input focus (windowed controls).
    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);

    // Mouse capture: while set, the control gets every mouse event.
    void SetMouseCapture(bool capture);
    bool MouseCapture() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnResize;

    // Fires OnClick (a button's Click also sets its form's modal result).
    virtual void Click();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // widget: the control's Qt widget, created by the derived class; the control owns it.
    TControl(TWinControl* parent, QWidget* widget);
    // For forms, which have no parent control.
    TControl(TComponent* owner, QWidget* widget);

    // Hooks of the event adapter. Each returns true when it consumed the event.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();
    virtual bool MouseWheel(TShiftState shift, int delta, TPoint pos);
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void Resized();
    // Whether a plain left click (press and release inside) fires OnClick; buttons report their own.
    virtual bool ClickOnMouseUp() const { return true; }
    // Keys the control handles itself instead of dialog navigation (Tab, Enter, Esc, arrows).
    virtual bool WantsKey(uint16_t key) const;
    virtual void ApplyFont();
    virtual void ApplyColor();
    // Called by the parent when its font or colour changes.
    void ParentFontChanged(const TFont& font);
    void ParentColorChanged(TColor color);

    // For controls on a native Qt widget: Qt handles the mouse too (the handlers still see it), and
    // these sub-widgets (a combo box's edit, a list's viewport) report to this control as well.
    void UseNativeInput(std::initializer_list<QWidget*> subWidgets = {});

    // True while this control or one of its parents is being destroyed: no handler runs then (the
    // focus moving between dying controls must not call into a half-destroyed form).
    bool Dying() const;

    // Fires a handler inside the exception boundary; nothing while the control is being destroyed.
    template <class F, class... A> void Fire(const F& handler, A&&... args);

    QWidget* widget_ = nullptr;
    TWinControl* parent_ = nullptr;
    std::string caption_;
    TFont font_;
    ui::detail::ControlFilter* filter_ = nullptr;

private:
    friend class TWinControl;
    friend class TForm;
    friend class ui::detail::ControlFilter;
    void Init();

    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    bool parentColor_ = true;
    bool parentFont_ = true;
    bool tabStop_ = true;
    bool pressedInside_ = false;
    TColor color_ = clBtnFace;
    std::string hint_;
    int helpContext_ = 0;
    TPopupMenu* popupMenu_ = nullptr;
    TCursor cursor_ = crDefault;
};

// Runs fn inside the exception boundary: an exception is shown in the application's error box.
namespace ui {
void Guard(const std::function<void()>& fn);
}

template <class F, class... A> void TControl::Fire(const F& handler, A&&... args) {
    if (!handler || Dying()) return;
    ui::Guard([&] { handler(std::forward<A>(args)...); });
}

// A control that holds other controls and lays out the aligned ones.
class TWinControl : public TControl {
public:
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
    // The widget children are placed in (the client area).
    virtual QWidget* ClientWidget() const { return widget_; }
    // Lays out the aligned children again (done by itself on every change that needs it).
    void Realign();
    // Space kept free at the client area's edges before aligned children are placed.
    virtual TRect AlignInsets() const { return {}; }

    ~TWinControl() override;

protected:
    TWinControl(TWinControl* parent, QWidget* widget) : TControl(parent, widget) {}
    TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}
    void Resized() override;
    void ApplyFont() override;
    void ApplyColor() override;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    bool aligning_ = false;
};

// The base of owner-drawn controls (the grid): a canvas over a backing image that survives between
// paints, a Paint hook for the invalid area (all of it whenever the control is shown again), keys
// in Windows-1252 before dialog navigation.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TWinControl* parent);
    ~TCustomControl() override;

    TCanvas& Canvas() { return canvas_; }
    // Marks a rectangle (client coordinates) for repainting; the next paint redraws only that area.
    void InvalidateRect(const TRect& r);
    void Invalidate() override;
    void Repaint() override;
    // Which of Tab, Enter, Esc and the arrows reach KeyDown / KeyPress instead of moving the focus
    // or pressing the default / cancel button. Default: all of them.
    bool WantTabs = true;
    bool WantReturns = true;
    bool WantEscape = true;
    bool WantArrows = true;

protected:
    // Draws the invalid area (the canvas is clipped to it). Default: fills with Color.
    virtual void Paint();
    // The area the current Paint call must draw.
    TRect PaintRect() const { return paintRect_; }
    // The control lost the keyboard focus, also by its window losing activation.
    virtual void FocusLost() {}
    bool WantsKey(uint16_t key) const override;
    void Resized() override;

private:
    friend class ui::detail::ControlFilter;
    friend struct BackedWidgetAccess;
    void PaintInvalid(const TRect& exposed);
    static void ReportPaintError(const std::string& text);
    TCanvas canvas_;
    std::unique_ptr<QImage> backing_;
    ui::detail::ImageMemory backingMemory_;
    TRect paintRect_;
    bool invalidAll_ = true;
    std::vector<TRect> invalid_;
    // The rectangle the canvas last asked the window system to show, until the next paint.
    TRect lastUpdate_;
    bool inPaint_ = false;

public:
    // Internal: the paint adapter calls this with the area to show.
    void PaintEvent(const QRegion& exposed);
};

// A control to draw on: OnPaint draws the invalid area on Canvas (a backing image, so drawing outside
// OnPaint shows at once and stays until the next repaint, which showing the box again is).
class TPaintBox : public TCustomControl {
public:
    explicit TPaintBox(TWinControl* parent);
    TNotifyEvent OnPaint;
    // The area the OnPaint under way must draw (the whole box unless only a part was marked).
    using TCustomControl::PaintRect;

protected:
    void Paint() override;
    bool WantsKey(uint16_t) const override { return false; }
};
