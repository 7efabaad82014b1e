// Forms, the application object, the screen and the session that sets Qt up.
#include "ui/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "Util/DebugStream.h"
#include "Util/Errors.h"
#include "ui/Dialogs.h"
#include "ui/Hints.h"
#include "ui/Internal.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

using namespace ui::detail;

// Runs the program's forms, their modal loops and the application object on top of Qt. A form
// pairs a FormWindow, which receives Qt's events, with a client widget below the menu bar. Close
// requests and dialog keys go from the window to the form; closing a modal form sets its result,
// which ends the loop in ShowModal. modalStack holds the open modal forms in opening order, for
// Terminate and BringToFront. ApplicationSession creates QApplication first and TApplication
// second, and takes them down in reverse, because the forms' widgets need a living QApplication.
TApplication* Application = nullptr;

namespace {

ui::ModalHook modalHook;
ui::RaiseHook raiseHook;
std::vector<TForm*> modalStack;

// The window of a form: forwards close requests, activation and the dialog keys to the form.
class FormWindow : public QDialog {
public:
    explicit FormWindow(QWidget* parent) : QDialog(parent) {}
    // Null until the TForm constructor sets it, so the handlers test it before use. They also stop
    // once the form is in destruction, as the window can still receive events then.
    TForm* form = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override {
        // The form decides (OnCloseQuery, OnClose); it hides itself when it agrees.
        e->ignore();
        if (form && !form->Destroying()) form->WindowCloseRequested();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Enter and Esc were offered to the form's buttons by the event adapter; nothing else
        // of QDialog's key handling applies (Esc must not reject the dialog by itself).
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (form && !form->Destroying()) {
                uint16_t k = e->key() == Qt::Key_Escape ? vk::Escape : vk::Return;
                form->DialogKey(k, ShiftOf(e->modifiers(), Qt::NoButton));
            }
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && form && !form->Destroying())
            form->WindowActivated(isActiveWindow());
        QDialog::changeEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override { QDialog::resizeEvent(e); }
};

constexpr int kBorder = 4;
constexpr int kCaption = 23;
constexpr int kToolCaption = 19;

} // namespace

// ---------------------------------------------------------------------------------------------
// TForm
// ---------------------------------------------------------------------------------------------

static QWidget* ParentWindowOf(TComponent* owner) {
    (void)owner;
    return nullptr; // every form is a top-level window of its own
}

TForm::TForm(TComponent* owner) : TWinControl(owner, new FormWindow(ParentWindowOf(owner))) {
    // Outlives the form wherever a copy is held: ShowModal and the delayed delete in Close read it
    // to learn whether the form still exists before they touch a member.
    alive_ = std::make_shared<bool>(true);
    auto* w = static_cast<FormWindow*>(widget_);
    w->form = this;
    w->setModal(false);
    // A separate widget for the content leaves room for the menu bar, which LayoutClient puts
    // above it.
    client_ = new QWidget(w);
    client_->setAutoFillBackground(true);
    client_->installEventFilter(filter_);
    widget_->setVisible(false);
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    widget_->setFocusPolicy(Qt::NoFocus);
    // A form starts hidden, with the classic dialog font and the button face colour.
    SetParentFont(false);
    SetParentColor(false);
    font_.SetName("MS Sans Serif");
    font_.SetHeight(-11);
    font_.SetColor(clWindowText);
    ApplyFont();
    SetColor(clBtnFace);
    ApplyWindowFlags();
    widget_->resize(300, 200);
    LayoutClient();
    TControl::visible_ = false;
}

TForm::~TForm() {
    *alive_ = false;
    MarkDestroying();
    // A form deleted inside its own ShowModal must end that loop. ShowModal then finds the alive
    // flag false and returns mrCancel without using the form again.
    if (loop_) loop_->quit();
    modalStack.erase(std::remove(modalStack.begin(), modalStack.end(), this), modalStack.end());
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    DestroyComponents();
}

QDialog* TForm::Window() const {
    return static_cast<QDialog*>(widget_);
}

int TForm::FrameWidth() const {
    return borderStyle_ == bsNone ? 0 : 2 * kBorder;
}

// The frame is a nominal one, not the window manager's: 2 * 4 + 23 = 31 pixels with a normal
// caption, 2 * 4 + 19 = 27 for tool windows, 0 without a border.
int TForm::FrameHeight() const {
    if (borderStyle_ == bsNone) return 0;
    bool tool = borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin;
    return 2 * kBorder + (tool ? kToolCaption : kCaption);
}

void TForm::LayoutClient() {
    int menuH = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (menuBar_) menuBar_->setGeometry(0, 0, widget_->width(), menuH);
    client_->setGeometry(0, menuH, widget_->width(), std::max(0, widget_->height() - menuH));
}

int TForm::Width() const {
    return widget_->width() + FrameWidth();
}

int TForm::Height() const {
    return widget_->height() + FrameHeight();
}

int TForm::ClientWidth() const {
    return client_->width();
}

int TForm::ClientHeight() const {
    return client_->height();
}

// Takes the outer size with the nominal frame. For a sizeable form, 400 by 300 becomes a widget of
// 392 by 269, and the client loses the menu height on top of that. Width and height stay at least
// 1.
void TForm::SetBounds(int left, int top, int width, int height) {
    widget_->move(left, top);
    widget_->resize(std::max(1, width - FrameWidth()), std::max(1, height - FrameHeight()));
    placed_ = true;
    LayoutClient();
}

void TForm::SetClientWidth(int width) {
    SetClientSize(width, ClientHeight());
}
void TForm::SetClientHeight(int height) {
    SetClientSize(ClientWidth(), height);
}

// The menu height is added to the widget, so the client gets the size asked for: 200 with a menu
// 22 high makes the widget 222 high.
void TForm::SetClientSize(int width, int height) {
    int menuH = menuBar_ ? menuBar_->sizeHint().height() : 0;
    widget_->resize(std::max(1, width), std::max(1, height + menuH));
    LayoutClient();
}

void TForm::ApplyWindowFlags() {
    Qt::WindowFlags f = Qt::Window;
    switch (borderStyle_) {
    case bsNone:
        f = Qt::Window | Qt::FramelessWindowHint;
        break;
    case bsDialog:
        f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case bsSingle:
        f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case bsSizeable:
        f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
            Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    }
    if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    // setWindowFlags hides a visible window, so the state is noted before and the window shown
    // again after. This goes past SetVisible, which would fire OnShow and place the form anew.
    bool vis = widget_->isVisible();
    widget_->setWindowFlags(f);
    if (vis) widget_->show();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    // The client size is kept, so the outer size from Width and Height changes with the frame:
    // from bsNone to bsSizeable the form grows by 8 and 31.
    int cw = ClientWidth(), ch = ClientHeight();
    borderStyle_ = style;
    ApplyWindowFlags();
    SetClientSize(cw, ch);
}

void TForm::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    ApplyWindowFlags();
}

std::string TForm::Caption() const {
    return caption_;
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    widget_->setWindowTitle(ToQ(caption));
}

TControl* TForm::ActiveControl() const {
    // An exact widget match is taken at once; a control that only reports focus is taken after its
    // children were searched, so an inner control wins over its container. Without a match the
    // control last given to SetActiveControl is returned.
    QWidget* f = widget_->focusWidget();
    if (f && widget_->isAncestorOf(f)) {
        // The control whose widget holds the focus.
        std::function<TControl*(const TWinControl*)> find = [&](const TWinControl* w) -> TControl* {
            for (int i = 0; i < w->ControlCount(); ++i) {
                TControl* c = w->Controls(i);
                if (c->Focused() && c->Widget() == f) return c;
                if (auto* wc = dynamic_cast<TWinControl*>(c))
                    if (TControl* r = find(wc)) return r;
                if (c->Focused()) return c;
            }
            return nullptr;
        };
        if (TControl* c = find(this)) return c;
    }
    return activeControl_;
}

void TForm::Notification(TComponent* component, TOperation operation) {
    TControl::Notification(component, operation);
    // SetActiveControl asked for this notice through FreeNotification; without it activeControl_
    // would go on pointing to a deleted control.
    if (operation == opRemove && component == activeControl_) activeControl_ = nullptr;
}

void TForm::SetActiveControl(TControl* control) {
    activeControl_ = control;
    if (control) control->FreeNotification(this);
    if (control && widget_->isVisible() && control->CanFocus())
        control->Widget()->setFocus(Qt::OtherFocusReason);
}

void TForm::SetDefaultButton(TButton* button) {
    if (defaultButton_ == button) return;
    TButton* old = defaultButton_;
    defaultButton_ = button;
    if (old) old->SetDefault(false);
    if (button) button->SetDefault(true);
}

void TForm::SetMenu(TMainMenu* menu) {
    // Read before the menu bar changes, because its height is taken from the window. SetClientSize
    // then grows or shrinks the window so that the client keeps its size.
    int cw = ClientWidth(), ch = ClientHeight();
    menu_ = menu;
    if (menu && !menuBar_) {
        menuBar_ = new QMenuBar(widget_);
        menuBar_->show();
    } else if (!menu && menuBar_) {
        delete menuBar_;
        menuBar_ = nullptr;
    }
    if (menu) menu->Attach(menuBar_);
    SetClientSize(cw, ch);
}

void TForm::PlaceOnShow() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    auto centreOn = [&](QRect area) {
        int l = area.x() + (area.width() - Width()) / 2;
        int t = area.y() + (area.height() - Height()) / 2;
        // On a 1024 by 768 area an outer size of 308 by 231 lands at 358, 268. A form larger than
        // the area would start left of or above it, so it is put at the area's corner and its
        // caption stays on the screen.
        widget_->move(std::max(area.x(), l), std::max(area.y(), t));
    };
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        centreOn(avail);
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TForm* other = position_ == poMainFormCenter ? (Application ? Application->MainForm() : nullptr)
                                                     : dynamic_cast<TForm*>(Owner());
        if (other && other != this && other->Widget()->isVisible())
            centreOn(QRect(other->Left(), other->Top(), other->Width(), other->Height()));
        else
            centreOn(avail);
        break;
    }
    default:
        break;
    }
}

void TForm::SetVisible(bool visible) {
    if (visible) {
        if (widget_->isVisible()) return;
        // OnShow comes before the placing, so a form whose size the handler changes is still
        // centred. The four centred positions are computed anew at each show.
        Fire(OnShow, this);
        if (!shownOnce_ || position_ == poScreenCenter || position_ == poDesktopCenter ||
            position_ == poMainFormCenter || position_ == poOwnerFormCenter)
            PlaceOnShow();
        shownOnce_ = true;
        TControl::visible_ = true;
        widget_->show();
        BringToFront();
        if (activeControl_ && activeControl_->CanFocus()) {
            activeControl_->Widget()->setFocus(Qt::OtherFocusReason);
        } else {
            // The first control in tab order takes the focus.
            QWidget* first = client_->nextInFocusChain();
            // The focus chain is a ring, so the walk ends when it is back at client_. Widgets that
            // are outside the client, disabled, hidden or without tab focus are passed over.
            while (first && first != client_ &&
                   (!client_->isAncestorOf(first) || !(first->focusPolicy() & Qt::TabFocus) ||
                    !first->isEnabled() || !first->isVisible()))
                first = first->nextInFocusChain();
            if (first && first != client_) first->setFocus(Qt::TabFocusReason);
        }
    } else {
        if (!widget_->isVisible()) {
            TControl::visible_ = false;
            return;
        }
        TControl::visible_ = false;
        widget_->hide();
        Fire(OnHide, this);
    }
}

void TForm::ShowForm() {
    SetVisible(true);
    // SetVisible returns early for a visible form, so this call is what brings such a form to the
    // front.
    BringToFront();
}

void TForm::BringToFront() {
    Raise();
    widget_->activateWindow();
}

void TForm::Raise() {
    // The headless platform has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget_->raise();
    if (raiseHook) raiseHook(*this);
}

bool TForm::Active() const {
    return widget_->isActiveWindow();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    Fire(OnCloseQuery, this, canClose);
    return canClose;
}

void TForm::Close() {
    // A modal form does not ask here: the result ends the loop, and EndModalCheck then fires
    // OnCloseQuery and OnClose, so they are not asked twice.
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    Fire(OnClose, this, action);
    if (action == caNone) return;
    // For the main form caMinimize does not minimize: the form is hidden and the application ends.
    // caFree deletes only a form owned by Application; a form with another owner is just hidden.
    bool isMain = Application && Application->MainForm() == this;
    if (action == caMinimize && !isMain) {
        widget_->showMinimized();
        return;
    }
    SetVisible(false);
    if (isMain) {
        Application->Terminate();
    } else if (action == caFree && Application && Owner() == Application) {
        // Deleted once the handler that closed it has returned.
        std::weak_ptr<bool> alive = alive_;
        // The zero timer runs from the event loop, after the present call chain. The weak flag
        // covers a form deleted by other means before that.
        QTimer::singleShot(0, [this, alive] {
            if (auto a = alive.lock(); a && *a) delete this;
        });
    }
}

void TForm::WindowCloseRequested() {
    Close();
}

void TForm::WindowActivated(bool active) {
    Fire(active ? OnActivate : OnDeactivate, this);
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    // The result is stored before the loop quits, as ShowModal reads it right after. mrNone does
    // not end the loop, and a result set in OnShow, before the loop exists, is found by
    // ShowModal's first check.
    if (loop_ && result != mrNone) loop_->quit();
}

// A refusal puts the result back to mrNone, which sends ShowModal round its loop again. Any action
// but caNone just ends the modal state, so caFree does not delete the form here and the caller of
// ShowModal can still read its controls.
bool TForm::EndModalCheck() {
    if (!CloseQuery()) {
        modalResult_ = mrNone;
        return false;
    }
    TCloseAction action = caHide;
    Fire(OnClose, this, action);
    if (action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    return true;
}

int TForm::ShowModal() {
    if (modal_ || widget_->isVisible()) throw EErrort("Cannot make a visible window modal");
    std::shared_ptr<bool> alive = alive_;
    modal_ = true;
    modalResult_ = mrNone;
    modalStack.push_back(this);
    // Qt applies a change of modality only to a hidden window, so it is set before showing and
    // taken back after hiding.
    widget_->setWindowModality(Qt::ApplicationModal);
    ui::ReleaseMouseCapture();
    SetVisible(true);
    if (!*alive) return mrCancel;
    if (modalHook) {
        // Delayed, so the hook runs once events are being handled below and can end the loop. With
        // widget_ as context the call is dropped if the window goes first.
        QTimer::singleShot(0, widget_, [this, alive] {
            if (*alive && modal_ && modalHook) {
                auto hook = modalHook;
                ui::Guard([&] { hook(*this); });
            }
        });
    }
    QEventLoop loop;
    loop_ = &loop;
    for (;;) {
        // A result already set, say by OnShow, skips the loop, which would otherwise wait for a
        // quit that had been asked for too early.
        if (modalResult_ == mrNone && !(Application && Application->Terminated())) {
            // exec refuses to run (-1) once the application was told to quit; handle events
            // directly then, so that the form still works until its result is set.
            if (loop.exec(QEventLoop::DialogExec) == -1)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        if (!*alive) return mrCancel;
        // On termination the close questions are skipped, so a handler cannot hold the program
        // open. A result set before is kept.
        if (Application && Application->Terminated()) {
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            break;
        }
        if (modalResult_ != mrNone && EndModalCheck()) break;
    }
    // loop lives on this stack frame, so the pointer is cleared before later calls could quit it.
    loop_ = nullptr;
    modal_ = false;
    modalStack.erase(std::remove(modalStack.begin(), modalStack.end(), this), modalStack.end());
    SetVisible(false);
    widget_->setWindowModality(Qt::NonModal);
    return modalResult_;
}

bool TForm::DialogKey(uint16_t key, TShiftState shift) {
    (void)shift;
    if (key == vk::Return) {
        QWidget* f = widget_->focusWidget();
        // A focused button takes Enter itself.
        if (f && widget_->isAncestorOf(f)) {
            // An enabled push button with the focus wins over the default button, which is pressed
            // only when visible and enabled. Returning false tells the caller that no button took
            // the key.
            if (auto* pb = qobject_cast<QPushButton*>(f); pb && pb->isEnabled()) {
                pb->click();
                return true;
            }
        }
        if (defaultButton_ && defaultButton_->Widget()->isVisible() &&
            defaultButton_->Widget()->isEnabled()) {
            defaultButton_->Click();
            return true;
        }
        return false;
    }
    if (key == vk::Escape) {
        if (cancelButton_ && cancelButton_->Widget()->isVisible() && cancelButton_->Widget()->isEnabled()) {
            cancelButton_->Click();
            return true;
        }
        return false;
    }
    return false;
}

void TForm::Resized() {
    LayoutClient();
    TWinControl::Resized();
}

void TForm::KeyPress(char& key) {
    TWinControl::KeyPress(key);
}

// ---------------------------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
    // Application still points here while the forms go, because the TForm destructor asks it for
    // the main form.
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::Run() {
    if (mainForm_) mainForm_->ShowForm();
    // The main form may have ended the application while it was being shown, for instance in
    // OnShow; the main loop is then not entered.
    if (terminated_) return;
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Walks a copy, so a change to modalStack cannot upset the loop. A form with a result keeps
    // it; the others get mrCancel, and ShowModal leaves without asking OnCloseQuery.
    for (TForm* f : std::vector<TForm*>(modalStack))
        f->SetModalResult(f->ModalResult() ? f->ModalResult() : mrCancel);
    // Only a running main loop is told to quit: Qt remembers the request and would refuse every
    // later event loop (a test's next modal form) otherwise.
    if (running_) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::SyncWithWindowSystem() {
    QGuiApplication::sync();
}

void TApplication::BringToFront() {
    // The main form first, then the modal forms in the order they opened, so that the active one
    // ends on top and has the keyboard. Without a window manager nothing keeps a dialog above the
    // main form; raising the main form alone would cover the form the user works in.
    // Only the top one is activated: activating the others on the way would deactivate the top
    // form, whose activation handler may well bring the application to the front again.
    std::vector<TForm*> forms;
    if (mainForm_ && mainForm_->Widget()->isVisible()) forms.push_back(mainForm_);
    for (TForm* f : modalStack)
        if (f != mainForm_ && f->Widget()->isVisible()) forms.push_back(f);
    // Written as i + 1 < size, since size() - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < forms.size(); ++i)
        forms[i]->Raise();
    if (!forms.empty()) forms.back()->BringToFront();
}

void TApplication::ShowException(const std::exception& e) {
    if (auto* ex = dynamic_cast<const Exception*>(&e))
        ShowExceptionText(ex->Message().c_str());
    else
        ShowExceptionText(e.what());
}

void TApplication::ShowExceptionText(const std::string& text) {
    ::MessageBox(title_, text, MsgButtons::OK, MsgIcon::Error);
}

void TApplication::HelpContext(int context) {
    lastHelpContext_ = context;
    lastHelpRequest_ = HelpRequest::Context;
    char line[64];
    std::snprintf(line, sizeof line, "%d", context);
    ui::LogLine("Help requested: file \"" + helpFile_ + "\", context " + line);
    ::MessageBox(title_,
                 "Help topic " + std::string(line) + " of \"" + helpFile_ +
                     "\" cannot be shown: no help viewer is installed.",
                 MsgButtons::OK, MsgIcon::Information);
}

void TApplication::HelpContents() {
    lastHelpRequest_ = HelpRequest::Contents;
    ui::LogLine("Help requested: file \"" + helpFile_ + "\", contents");
    ::MessageBox(title_,
                 "The contents of \"" + helpFile_ + "\" cannot be shown: no help viewer is installed.",
                 MsgButtons::OK, MsgIcon::Information);
}

// ---------------------------------------------------------------------------------------------
// TScreen
// ---------------------------------------------------------------------------------------------

int TScreen::Width() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int TScreen::Height() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

int TScreen::PixelsPerInch() {
    QScreen* s = QGuiApplication::primaryScreen();
    // Adding 0.5 rounds to the nearest whole number: 95.6 gives 96, where the bare cast would give
    // 95.
    return s ? static_cast<int>(s->logicalDotsPerInch() + 0.5) : 96;
}

// ---------------------------------------------------------------------------------------------
// The session, the hooks of the core library, logging
// ---------------------------------------------------------------------------------------------

namespace ui {

void SetModalHook(ModalHook hook) {
    modalHook = std::move(hook);
}
void SetRaiseHook(RaiseHook hook) {
    raiseHook = std::move(hook);
}
const ModalHook& GetModalHook() {
    return modalHook;
}

void LogLine(const std::string& line) {
    if (DebugStream) DebugStream->WriteLine(line);
    std::fprintf(stderr, "%s\n", line.c_str());
}

namespace {
class QtUiHooks final : public UiHooks {
public:
    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgButtons buttons,
                         MsgIcon icon) override {
        // The :: is needed: a plain MessageBox would find this method again and call itself
        // without end. The same holds for the other forwards to functions of the same name.
        return ::MessageBox(caption, text, buttons, icon);
    }
    void ReleaseMouseCapture() override { ui::ReleaseMouseCapture(); }
    void PushBusyCursor() override { ui::PushBusyCursor(); }
    void PopBusyCursor() override { ui::PopBusyCursor(); }
    void ShowHintAt(void* control, const std::string& text, int x, int y) override {
        // The caller must pass the address of the TControl itself; a derived pointer turned into
        // void* directly may hold a different address when several bases are involved.
        ui::ShowHintAt(static_cast<TControl*>(control), text, x, y);
    }
    std::string CurrentHint() override { return Application ? Application->HintText() : std::string(); }
    TColor ColorToRGB(TColor c) override { return ::ColorToRGB(c); }
};
} // namespace

struct ApplicationSession::Impl {
    // Members are destroyed in reverse order, so application goes before app even if the session's
    // constructor throws.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TApplication> application;
    QtUiHooks hooks;
};

ApplicationSession::ApplicationSession(int& argc, char** argv) : d_(std::make_unique<Impl>()) {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Qt keeps references to argc and argv, so both must outlive the session. Its constructor may
    // also set the C locale from the environment, which is why the setlocale calls come after it.
    d_->app = std::make_unique<QApplication>(argc, argv);
    // Number text is always written and read with '.', whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_CTYPE, "C");
    QPalette pal;
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    pal.setColor(QPalette::WindowText, ToQColor(clWindowText));
    pal.setColor(QPalette::Base, ToQColor(clWindow));
    pal.setColor(QPalette::AlternateBase, ToQColor(clBtnFace));
    pal.setColor(QPalette::Text, ToQColor(clWindowText));
    pal.setColor(QPalette::Button, ToQColor(clBtnFace));
    pal.setColor(QPalette::ButtonText, ToQColor(clBtnText));
    pal.setColor(QPalette::Highlight, ToQColor(clHighlight));
    pal.setColor(QPalette::HighlightedText, ToQColor(clHighlightText));
    pal.setColor(QPalette::ToolTipBase, ToQColor(clInfoBk));
    pal.setColor(QPalette::ToolTipText, ToQColor(clInfoText));
    pal.setColor(QPalette::Light, ToQColor(clBtnHighlight));
    pal.setColor(QPalette::Midlight, ToQColor(cl3DLight));
    pal.setColor(QPalette::Mid, ToQColor(clBtnShadow));
    pal.setColor(QPalette::Dark, ToQColor(clBtnShadow));
    pal.setColor(QPalette::Shadow, ToQColor(cl3DDkShadow));
    // setColor without a group fills all of them, so the grey texts of disabled widgets must come
    // after the general colours.
    pal.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(clGrayText));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(clGrayText));
    QApplication::setPalette(pal);
    QApplication::setFont(ToQFont(TFont()));
    // Closing a window that is not the main form must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    d_->application = std::make_unique<TApplication>();
    Application = d_->application.get();
    // Last, so the core library reaches the interface only once QApplication and Application
    // exist.
    SetUiHooks(&d_->hooks);
}

ApplicationSession::~ApplicationSession() {
    // The hooks go first, as they live in d_ and call into the interface. The TApplication
    // destroys its forms next, while QApplication still exists for their widgets.
    SetUiHooks(nullptr);
    d_->application.reset();
    Application = nullptr;
    d_->app.reset();
}

} // namespace ui
