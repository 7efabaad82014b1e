#pragma once
// Forms and the application object.
//
// A form is a class deriving TForm whose constructor builds its controls (a form reads like its
// form resource). Show shows it; ShowModal runs a nested event loop until ModalResult is set (by a
// button's ModalResult, by code, by Close, Esc on a form with a cancel button, or the close box:
// mrCancel) and returns it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"

class QDialog;
class QEventLoop;
class TButton;
class TMainMenu;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    QWidget* ClientWidget() const override { return client_; }

    // Outer geometry includes a fixed frame (none for bsNone) and the menu bar.
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void SetClientSize(int width, int height);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool preview) { keyPreview_ = preview; }

    TControl* ActiveControl() const;
    // Focuses the control now when the form is showing, else when it is shown.
    void SetActiveControl(TControl* control);
    // The button pressed by Enter (unless the focused control is another button or wants Enter).
    TButton* DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(TButton* button);
    // The button pressed by Esc.
    TButton* CancelButton() const { return cancelButton_; }
    void SetCancelButton(TButton* button) { cancelButton_ = button; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    void SetVisible(bool visible) override;
    // Shows the form (not modal) and brings it to the front.
    void ShowForm();
    void HideForm() { SetVisible(false); }
    // Asks OnCloseQuery, then OnClose decides: hide (default), free (a form the application owns,
    // see CreateForm, is deleted once the handler returns; others are hidden), minimize or nothing.
    // A modal form instead gets ModalResult mrCancel. The main form's close ends the program.
    void Close();
    bool CloseQuery();
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    void BringToFront();
    // Puts the window above the others without activating it.
    void Raise();
    // The window is active (has the keyboard).
    bool Active() const;

    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;

    TNotifyEvent OnCreate; // fired by DoCreate, which a form's constructor calls at its end
    TNotifyEvent OnShow;   // just before the form becomes visible
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    QDialog* Window() const;
    // Internal: the window adapter's entry points.
    void WindowCloseRequested();
    void WindowActivated(bool active);
    bool DialogKey(uint16_t key, TShiftState shift);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void DoCreate() { Fire(OnCreate, this); }
    void Resized() override;
    void KeyPress(char& key) override;

private:
    void PlaceOnShow();
    void ApplyWindowFlags();
    int FrameWidth() const;
    int FrameHeight() const;
    void LayoutClient();
    bool EndModalCheck();

    QWidget* client_ = nullptr;
    QWidget* menuBar_ = nullptr;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    int pixelsPerInch_ = 96;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool placed_ = false;
    bool shownOnce_ = false;
    int modalResult_ = mrNone;
    TControl* activeControl_ = nullptr;
    TButton* defaultButton_ = nullptr;
    TButton* cancelButton_ = nullptr;
    TMainMenu* menu_ = nullptr;
    QEventLoop* loop_ = nullptr;
    std::shared_ptr<bool> alive_;
};

// The application object: title, main form, termination, help, the error box.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }
    // Makes a form owned by the application; the first one made this way becomes the main form.
    template <class F, class... A> F* CreateForm(A&&... args) {
        F* form = new F(this, std::forward<A>(args)...);
        if (!mainForm_) mainForm_ = form;
        return form;
    }
    // Shows the main form and runs the event loop until Terminate.
    void Run();
    // Ends the event loop and every modal loop.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets tests run again after a Terminate.
    void ResetTerminated() { terminated_ = false; }
    // Handles pending events (also lets timers and paints run).
    void ProcessMessages();
    // Handles pending events, waits until the window system has carried out every request sent to
    // it so far (under X, a round trip to the server: what was painted is on the screen), then
    // handles the events that brought.
    void SyncWithWindowSystem();
    void BringToFront();

    // Shows an exception the way every handler's boundary does: a box with the application title
    // and the text.
    void ShowException(const std::exception& e);
    void ShowExceptionText(const std::string& text);

    const std::string& HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string& file) { helpFile_ = file; }
    // No help viewer exists here: the request is written to the debug stream and a notice names
    // the topic.
    void HelpContext(int context);
    // Asks for the contents of the help file, handled the same way.
    void HelpContents();
    // The help context asked for last (0 when none).
    int LastHelpContext() const { return lastHelpContext_; }
    // What the last help request asked for.
    enum class HelpRequest { None, Context, Contents };
    HelpRequest LastHelpRequest() const { return lastHelpRequest_; }

    // Hint state: the current hint text and the pause before a shown hint hides (ms).
    const std::string& HintText() const { return hint_; }
    void SetHintText(const std::string& hint) { hint_ = hint; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }

private:
    std::string title_;
    std::string helpFile_;
    std::string hint_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    int lastHelpContext_ = 0;
    HelpRequest lastHelpRequest_ = HelpRequest::None;
    int hintHidePause_ = 2500;
};

// The one application object (made by ui::ApplicationSession).
extern TApplication* Application;

// The screen: size and resolution.
struct TScreen {
    static int Width();
    static int Height();
    static int PixelsPerInch();
};

namespace ui {
// Makes the QApplication the layer's way (offscreen when QT_QPA_PLATFORM is unset and there is no
// display is NOT assumed; tests set it), puts LC_NUMERIC and LC_CTYPE back to "C", sets the
// palette to the layer's system colours, installs the UiHooks implementation and makes Application.
// Destroying it tears all of that down again. argc must outlive the session.
class ApplicationSession {
public:
    ApplicationSession(int& argc, char** argv);
    ~ApplicationSession();
    ApplicationSession(const ApplicationSession&) = delete;
    ApplicationSession& operator=(const ApplicationSession&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Where the layer writes its diagnostics (help requests). Default: the debug stream when one exists.
void LogLine(const std::string& line);

// Test hook: called when a modal form's loop is about to run (after the form is shown), queued
// into that loop. The scripted responder installs it.
using ModalHook = std::function<void(TForm& form)>;
void SetModalHook(ModalHook hook);
const ModalHook& GetModalHook();

// Test hook: called after a form was raised (TForm::Raise, TForm::BringToFront), so tests can
// follow the stacking order that a headless platform does not keep.
using RaiseHook = std::function<void(TForm& form)>;
void SetRaiseHook(RaiseHook hook);
} // namespace ui
