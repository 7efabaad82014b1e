#pragma once
// The scripted responder: a test says beforehand what to do when the next modal form, message box,
// pop-up menu or file dialog appears, runs the code under test, and reads afterwards what every
// message box said. One responder at a time; it installs the layer's test hooks while it lives.
//
//   ui::testing::Responder r;
//   r.NextModal().SetText("Edit1", "12").Press("OK");   // the next modal form
//   r.Answer(MsgResult::Yes);                           // the next message box
//   page->ShowModal();
//   EXPECT_EQ(r.Messages().at(0).text, "...");
//
// A message box nobody scripted is recorded and answered with its first button (OK or Yes). A
// modal form nobody scripted, or one a script leaves open, fails the test and is closed with
// mrCancel after a moment, so a test never hangs.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace ui::testing {

struct MessageRecord {
    std::string caption;
    std::string text;
    std::string answer; // the button pressed: "OK", "Cancel", "Yes" or "No"
};

// What to do with one modal form; steps run in order as soon as the form's loop runs.
class ModalScript {
public:
    // The form must have this name or caption (checked first; a mismatch fails the test).
    ModalScript& Expect(const std::string& nameOrCaption);
    // Sets the text of an edit, combo box or memo found by name (anywhere on the form).
    ModalScript& SetText(const std::string& controlName, const std::string& text);
    ModalScript& SetChecked(const std::string& controlName, bool checked);
    // Presses a button (TButton, TSpeedButton, check box...) found by name or by caption.
    ModalScript& Press(const std::string& nameOrCaption);
    // Runs code on the form.
    ModalScript& Do(std::function<void(TForm&)> step);
    // Ends the form's loop with a result.
    ModalScript& Close(int modalResult = mrCancel);

    std::string expect;
    std::vector<std::function<void(TForm&)>> steps;
};

class Responder {
public:
    Responder();
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The script for the next modal form that is not a message box (queued in order).
    ModalScript& NextModal();
    // The answer to the next message box (queued in order).
    Responder& Answer(MsgResult answer);
    // The next message box: check its text contains textPart, then answer.
    Responder& AnswerIf(const std::string& textPart, MsgResult answer);
    // The next pop-up menu: choose the item at a path of captions ("Number of Bins/5"), or none ("").
    Responder& PickMenu(const std::string& path);
    // The next open / save dialog: choose this file; an empty name cancels the dialog.
    Responder& ChooseFile(const std::string& path);

    // Every message box shown while the responder lived, in order.
    const std::vector<MessageRecord>& Messages() const { return messages_; }
    // Titles of modal forms and menus nobody scripted.
    const std::vector<std::string>& Unexpected() const { return unexpected_; }
    // Scripts and answers not used yet.
    size_t Pending() const;
    // The forms shown modally, by name (or caption when unnamed), in order.
    const std::vector<std::string>& ModalForms() const { return modalForms_; }

    // Finds a control on a form by name, at any depth; null when absent.
    static TControl* FindControl(TWinControl& root, const std::string& name);

private:
    void OnModal(TForm& form);
    void RunSteps(TForm& form, std::shared_ptr<ModalScript> script, size_t index);
    void OnMessageBox(TForm& form);
    struct BoxAnswer {
        MsgResult answer;
        std::string textPart;
    };
    std::deque<ModalScript> scripts_;
    std::deque<BoxAnswer> answers_;
    std::deque<std::string> menus_;
    std::deque<std::string> files_;
    std::vector<MessageRecord> messages_;
    std::vector<std::string> unexpected_;
    std::vector<std::string> modalForms_;
};

// The hooks in force while no responder lives (RunTestsWithApplication installs them): message
// boxes are written to stderr and answered with their first button, a modal form fails the test
// and is cancelled, pop-up menus and file dialogs choose nothing.
void InstallFallbackHooks();

// Handles events (timers, paints, posted calls) until done() holds or the time is up; false then.
// The events are handled at least once, and once after the time is up, so RunUntil(never, ms)
// handles every event and timer due within ms however busy the machine. The default time only
// bounds a failing wait: five minutes, for a fully loaded machine or an emulated processor
// (below the tests' own TIMEOUT).
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 300000);

} // namespace ui::testing
