// The scripted responder.
#include "ui/testing/Responder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

#include "ui/Internal.h"

namespace ui::testing {

namespace {

// Answers modal forms, message boxes, menus and file dialogs from queues a test fills beforehand.
// A Responder installs hooks that take the front entry of the matching queue; a form's script then
// runs one step per timer call inside the form's own loop, with a watchdog after the last step.
// Showings numbers each modal showing, so that late timers recognise a form that was closed and
// shown again. The pointer below marks the living responder, and its destructor puts the fallback
// hooks back.
Responder* active = nullptr;

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, so each char passes through unsigned char first.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Searches depth first and returns the first pressable control whose caption matches, ignoring
// case. Accelerators are stripped on both sides, so a script may write the caption with or without
// them.
TControl* FindByCaption(TWinControl& root, const std::string& caption) {
    for (int i = 0; i < root.ControlCount(); ++i) {
        TControl* c = root.Controls(i);
        bool pressable = dynamic_cast<TButton*>(c) || dynamic_cast<TSpeedButton*>(c) ||
                         dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c);
        if (pressable &&
            SameText(ui::detail::StripAccelerators(c->Caption()), ui::detail::StripAccelerators(caption)))
            return c;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TControl* r = FindByCaption(*w, caption)) return r;
    }
    return nullptr;
}

std::string FormTitle(const TForm& f) {
    return f.Name().empty() ? f.Caption() : f.Name();
}

// How often each form has been shown modally: a watchdog looks only at the showing it was set for.
std::map<const TForm*, unsigned>& Showings() {
    // Entries are never removed, so a new form at a reused address continues the count instead of
    // repeating an earlier showing's number.
    static std::map<const TForm*, unsigned> showings;
    return showings;
}

// Closes a form left open by a script (or by nobody) after a moment, failing the test; a form
// shown again meanwhile (one form shown for several cases) is not this showing's.
void Watchdog(TForm& form, const std::string& why) {
    QPointer<QWidget> w = form.Widget();
    TForm* f = &form;
    const unsigned showing = Showings()[f];
    QTimer::singleShot(3000, [w, f, why, showing] {
        // The widget pointer is tested first: it turns null when the widget is destroyed, and f
        // must not be followed then. A result already set means the form is on its way out.
        if (!w || !f->Modal() || f->ModalResult() != mrNone || Showings()[f] != showing) return;
        ADD_FAILURE() << why;
        f->SetModalResult(mrCancel);
    });
}

} // namespace

// --- scripts -------------------------------------------------------------------------------

ModalScript& ModalScript::Expect(const std::string& nameOrCaption) {
    expect = nameOrCaption;
    return *this;
}

ModalScript& ModalScript::SetText(const std::string& controlName, const std::string& text) {
    // The step runs long after this call returns, so it keeps its own copies of the strings.
    steps.push_back([controlName, text](TForm& f) {
        TControl* c = Responder::FindControl(f, controlName);
        if (!c) {
            ADD_FAILURE() << "no control \"" << controlName << "\" on " << FormTitle(f);
            return;
        }
        if (auto* m = dynamic_cast<TMemo*>(c))
            m->Lines().SetText(text);
        else
            c->SetText(text);
    });
    return *this;
}

ModalScript& ModalScript::SetChecked(const std::string& controlName, bool checked) {
    // A missing control and one of another type end in the same failure, since a dynamic_cast of
    // null gives null.
    steps.push_back([controlName, checked](TForm& f) {
        TControl* c = Responder::FindControl(f, controlName);
        if (auto* cb = dynamic_cast<TCheckBox*>(c))
            cb->SetChecked(checked);
        else if (auto* rb = dynamic_cast<TRadioButton*>(c))
            rb->SetChecked(checked);
        else
            ADD_FAILURE() << "no check box \"" << controlName << "\" on " << FormTitle(f);
    });
    return *this;
}

ModalScript& ModalScript::Press(const std::string& nameOrCaption) {
    steps.push_back([nameOrCaption](TForm& f) {
        // A name anywhere on the form wins over a caption, even if the named control comes later.
        TControl* c = Responder::FindControl(f, nameOrCaption);
        if (!c) c = FindByCaption(f, nameOrCaption);
        if (!c) {
            ADD_FAILURE() << "no button \"" << nameOrCaption << "\" on " << FormTitle(f);
            return;
        }
        if (!c->Enabled()) {
            ADD_FAILURE() << "button \"" << nameOrCaption << "\" on " << FormTitle(f) << " is disabled";
            return;
        }
        // Pressing changes state as a user's click would: a check box flips, while a radio button
        // turns on and stays on when pressed again.
        if (auto* cb = dynamic_cast<TCheckBox*>(c))
            cb->SetChecked(!cb->Checked());
        else if (auto* rb = dynamic_cast<TRadioButton*>(c))
            rb->SetChecked(true);
        else if (auto* sb = dynamic_cast<TSpeedButton*>(c))
            static_cast<QWidget*>(sb->Widget())->metaObject()->invokeMethod(sb->Widget(), "click");
        else
            c->Click();
    });
    return *this;
}

ModalScript& ModalScript::Do(std::function<void(TForm&)> step) {
    steps.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::Close(int modalResult) {
    steps.push_back([modalResult](TForm& f) { f.SetModalResult(modalResult); });
    return *this;
}

// --- responder -----------------------------------------------------------------------------

Responder::Responder() {
    if (active) ADD_FAILURE() << "only one responder at a time";
    active = this;
    if (Application) Application->ResetTerminated();
    // These hooks capture this, so they must be replaced before the responder is gone; the
    // destructor does that.
    ui::SetModalHook([this](TForm& f) {
        if (ui::IsMessageBox(f))
            OnMessageBox(f);
        else
            OnModal(f);
    });
    ui::SetPopupHook([this](TPopupMenu& menu) -> TMenuItem* {
        // An unscripted menu is noted in Unexpected() but does not fail the test, unlike an
        // unscripted form.
        if (menus_.empty()) {
            unexpected_.push_back("pop-up menu");
            return nullptr;
        }
        std::string path = menus_.front();
        menus_.pop_front();
        if (path.empty()) return nullptr;
        // Goes down one level per part. For "View/Zoom" the slash is at 4, so "View" is looked up
        // first, then start becomes 5 and "Zoom" is looked up inside it. A part not found ends the
        // loop with null.
        TMenuItem* item = &menu.Items();
        size_t start = 0;
        while (item) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            item = item->Find(part);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (!item) ADD_FAILURE() << "no menu item \"" << path << "\"";
        return item;
    });
    ui::SetFileDialogHook([this](TFileDialog& d) {
        if (files_.empty()) {
            unexpected_.push_back(d.IsSave() ? "save dialog" : "open dialog");
            return false;
        }
        std::string f = files_.front();
        files_.pop_front();
        // An empty name still uses up its place in the queue.
        if (f.empty()) return false;
        d.FileName = f;
        return true;
    });
}

// These hooks capture nothing, so they can stay in force for as long as no responder replaces
// them.
void InstallFallbackHooks() {
    // Without a responder, a test must still never hang: a message box is written to stderr and
    // answered with its first button, a modal form fails the test and is cancelled, menus and file
    // dialogs choose nothing.
    ui::SetModalHook([](TForm& f) {
        if (ui::IsMessageBox(f)) {
            std::fprintf(stderr, "[message box without a responder] %s: %s\n", f.Caption().c_str(),
                         ui::MessageBoxText(f).c_str());
            TControl* b = Responder::FindControl(f, "OK");
            if (!b) b = Responder::FindControl(f, "Yes");
            if (b) b->Click();
            return;
        }
        ADD_FAILURE() << "modal form " << FormTitle(f) << " appeared in a test without a responder";
        f.SetModalResult(mrCancel);
    });
    ui::SetPopupHook([](TPopupMenu&) -> TMenuItem* { return nullptr; });
    ui::SetFileDialogHook([](TFileDialog&) { return false; });
}

Responder::~Responder() {
    InstallFallbackHooks();
    active = nullptr;
    if (Application) Application->ResetTerminated();
}

// The reference stays good while more scripts are queued, as a deque's push at the end moves no
// element. It ends when the form appears and OnModal takes the script out, so steps have to be
// added before that.
ModalScript& Responder::NextModal() {
    scripts_.emplace_back();
    return scripts_.back();
}

Responder& Responder::Answer(MsgResult answer) {
    answers_.push_back({answer, {}});
    return *this;
}

Responder& Responder::AnswerIf(const std::string& textPart, MsgResult answer) {
    answers_.push_back({answer, textPart});
    return *this;
}

Responder& Responder::PickMenu(const std::string& path) {
    menus_.push_back(path);
    return *this;
}

Responder& Responder::ChooseFile(const std::string& path) {
    files_.push_back(path);
    return *this;
}

// Nothing here fails a test over leftovers; a test that wants its whole script used compares this
// with 0.
size_t Responder::Pending() const {
    return scripts_.size() + answers_.size() + menus_.size() + files_.size();
}

// Depth first, ignoring case; the root itself is not compared. Unnamed controls are passed over,
// so an empty name finds nothing.
TControl* Responder::FindControl(TWinControl& root, const std::string& name) {
    for (int i = 0; i < root.ControlCount(); ++i) {
        TControl* c = root.Controls(i);
        if (!c->Name().empty() && SameText(c->Name(), name)) return c;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TControl* r = FindControl(*w, name)) return r;
    }
    return nullptr;
}

void Responder::OnMessageBox(TForm& form) {
    MessageRecord rec{form.Caption(), ui::MessageBoxText(form), {}};
    MsgResult answer = MsgResult::OK;
    bool scripted = !answers_.empty();
    if (scripted) {
        BoxAnswer a = answers_.front();
        answers_.pop_front();
        answer = a.answer;
        // A wrong text fails the test, but the scripted button is still pressed so that the box
        // closes.
        if (!a.textPart.empty() && rec.text.find(a.textPart) == std::string::npos)
            ADD_FAILURE() << "message box \"" << rec.text << "\" does not say \"" << a.textPart << "\"";
    }
    const char* name = answer == MsgResult::OK       ? "OK"
                       : answer == MsgResult::Cancel ? "Cancel"
                       : answer == MsgResult::Yes    ? "Yes"
                                                     : "No";
    TControl* button = FindControl(form, name);
    if (!scripted) {
        // The first button: OK or Yes.
        button = FindControl(form, "OK");
        if (!button) button = FindControl(form, "Yes");
    }
    if (!button) {
        ADD_FAILURE() << "message box \"" << rec.text << "\" has no button " << name;
        button = FindControl(form, "OK");
        if (!button) button = FindControl(form, "Yes");
    }
    // Holds the button really pressed, which differs from the scripted one when the box lacked it.
    rec.answer = button ? button->Name() : std::string();
    // Recorded before the click, so code the click sets off already finds the message.
    messages_.push_back(rec);
    if (button) button->Click();
}

void Responder::OnModal(TForm& form) {
    // Counted before anything else, so timers left from an earlier showing of this form no longer
    // match.
    ++Showings()[&form];
    modalForms_.push_back(FormTitle(form));
    if (scripts_.empty()) {
        unexpected_.push_back(FormTitle(form));
        ADD_FAILURE() << "modal form " << FormTitle(form) << " appeared and nothing was scripted for it";
        form.SetModalResult(mrCancel);
        return;
    }
    // The script leaves the queue and is shared with the timer calls, which run after this
    // function has returned.
    auto script = std::make_shared<ModalScript>(std::move(scripts_.front()));
    scripts_.pop_front();
    // The name is compared without case, the caption exactly. A mismatch fails the test, yet the
    // steps still run.
    if (!script->expect.empty() && !SameText(script->expect, form.Name()) && script->expect != form.Caption())
        ADD_FAILURE() << "expected modal form " << script->expect << ", got " << FormTitle(form);
    RunSteps(form, script, 0);
}

void Responder::RunSteps(TForm& form, std::shared_ptr<ModalScript> script, size_t index) {
    // One step at a time, with the form's loop running in between, so that a result a step sets
    // is looked at (OnCloseQuery may refuse it) before the next step.
    QPointer<QWidget> alive = form.Widget();
    // Also reached at once for a script without steps, which leaves the form to the watchdog.
    if (index >= script->steps.size()) {
        Watchdog(form, "modal form " + FormTitle(form) + " is still open after its script");
        return;
    }
    ui::Guard([&] { script->steps[index](form); });
    // The step may have destroyed the form; from here on it is touched only if the widget still
    // lives.
    if (!alive) return;
    // The next step belongs to this showing: a form closed by this step and shown again before
    // the call comes runs its new script only.
    TForm* f = &form;
    const unsigned showing = Showings()[f];
    // Tied to the widget, so Qt drops the call if the widget is destroyed first. If the step
    // closed the form, the remaining steps are dropped; if the close was refused, the form is
    // still modal and the next step runs.
    QTimer::singleShot(0, form.Widget(), [this, f, alive, script, index, showing] {
        if (alive && f->Modal() && Showings()[f] == showing) RunSteps(*f, script, index + 1);
    });
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    // The events are handled at least once, and once more after the time is up, before done() is
    // judged: a thread kept from running by a loaded machine still sees what was due by then.
    for (;;) {
        if (done()) return true;
        // Read before the events are handled: with a timeout of 50, a pass that starts at 51 ms
        // still handles events and then asks done() a last time.
        const bool timeUp = t.elapsed() > timeoutMs;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        if (timeUp) return done();
    }
}

} // namespace ui::testing
