// Modal forms, message boxes, the exception boundary and the responder that drives them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Util/Errors.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

using ui::testing::Responder;

namespace {

// A small dialog: an edit, OK (modal result) and Cancel (cancel button).
class TAskForm : public TForm {
public:
    // The scripts rely on these texts: Expect looks for the form's name, SetText for the edit's
    // name, and Press is given a button's caption. Changing one of them breaks the tests that use
    // it.
    explicit TAskForm(TComponent* owner) : TForm(owner) {
        SetName("AskForm");
        SetCaption("Ask");
        SetBorderStyle(bsDialog);
        SetClientSize(200, 80);
        Edit1 = new TEdit(this);
        Edit1->SetName("Edit1");
        Edit1->SetBounds(8, 8, 120, 21);
        OkButton = new TButton(this);
        OkButton->SetName("OkButton");
        OkButton->SetCaption("OK");
        OkButton->SetBounds(8, 40, 75, 25);
        // A click hands this result to the form and so ends ShowModal with it. Being the default
        // button as well, it is also what Enter presses; Cancel does the same for Escape.
        OkButton->SetModalResult(mrOk);
        OkButton->SetDefault(true);
        CancelButton = new TButton(this);
        CancelButton->SetName("CancelButton");
        CancelButton->SetCaption("Cancel");
        CancelButton->SetBounds(96, 40, 75, 25);
        CancelButton->SetModalResult(mrCancel);
        CancelButton->SetCancel(true);
    }
    TEdit* Edit1;
    TButton* OkButton;
    TButton* CancelButton;
};

} // namespace

TEST(Modal, TimerStartsModalLoopThatTheResponderEnds) {
    Responder r;
    // The script is laid down beforehand, because ShowModal does not return until something closes
    // the form.
    r.NextModal().Expect("AskForm").SetText("Edit1", "42").Press("OK");
    TAskForm form(nullptr);
    TTimer timer(nullptr);
    timer.SetInterval(10);
    int result = -1;
    std::string text;
    bool done = false;
    timer.OnTimer = [&](TObject*) {
        // ShowModal runs its own event loop, in which the timer would tick again after 10 ms and
        // try to show a form already visible, which is an error. It is therefore stopped first.
        timer.SetEnabled(false);
        result = form.ShowModal();
        text = form.Edit1->Text();
        // Set last, so that the waiting loop below ends only when result and text have been
        // stored.
        done = true;
    };
    ASSERT_TRUE(ui::testing::RunUntil([&] { return done; }));
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(text, "42");
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(r.Pending(), 0u);
}

// A form shown again right after its script closed it runs only its new script: the end of the
// first script (and its watchdog) does not reach the second showing, however long that one takes.
TEST(Modal, AFormShownAgainRunsOnlyItsNewScript) {
    Responder r;
    TAskForm form(nullptr);
    // Scripts are used up in the order they were added: the first ShowModal takes this one, the
    // second takes the longer one after it.
    r.NextModal().Press("OK");
    r.NextModal()
        .Do([](TForm&) {
            // Longer than the responder gives a form left open after its script.
            QElapsedTimer busy;
            busy.start();
            // Events keep running during the wait, in turns of up to 50 ms. A timer left over from
            // the first script could thus fire here and close the form, which a plain sleep would
            // hide.
            while (busy.elapsed() < 4000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        })
        .SetText("Edit1", "second")
        .Press("OK");
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.Edit1->Text(), "second");
    EXPECT_EQ(r.Pending(), 0u);
}

TEST(Modal, CloseQueryCanRefuseAndOnCloseSeesTheResult) {
    Responder r;
    TAskForm form(nullptr);
    int queries = 0;
    // The first query gives 1 > 1, false, and the form stays open; the second gives 2 > 1 and lets
    // it close. The final mrCancel shows that the mrOk of the refused attempt was not kept.
    form.OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };
    r.NextModal().Press("OK").Do([](TForm& f) { EXPECT_TRUE(f.Modal()); }).Press("Cancel");
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
}

TEST(Modal, EscPressesCancelAndEnterPressesDefault) {
    Responder r;
    TAskForm form(nullptr);
    // DialogKey returns true when the form made use of the key. The form is shown twice, and both
    // showings need a script of their own.
    r.NextModal().Do([](TForm& f) { EXPECT_TRUE(f.DialogKey(vk::Escape, 0)); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    r.NextModal().Do([](TForm& f) { EXPECT_TRUE(f.DialogKey(vk::Return, 0)); });
    EXPECT_EQ(form.ShowModal(), mrOk);
}

TEST(MessageBoxes, AnswersAndRecords) {
    Responder r;
    // The conditional answer goes only to a box whose text contains its word. "Go on?" therefore
    // takes No from the queue, "Are you sure?" takes Yes, and the third box, with nothing left,
    // gets OK. It is recorded all the same.
    r.Answer(MsgResult::No).AnswerIf("sure", MsgResult::Yes);
    EXPECT_EQ(MessageBox("Question", "Go on?", MsgButtons::YesNo, MsgIcon::Question), MsgResult::No);
    EXPECT_EQ(MessageBox("Question", "Are you sure?", MsgButtons::YesNoCancel), MsgResult::Yes);
    EXPECT_EQ(MessageBox("Note", "Unscripted", MsgButtons::OKCancel), MsgResult::OK);
    ASSERT_EQ(r.Messages().size(), 3u);
    EXPECT_EQ(r.Messages()[0].caption, "Question");
    EXPECT_EQ(r.Messages()[0].text, "Go on?");
    EXPECT_EQ(r.Messages()[0].answer, "No");
    EXPECT_EQ(r.Messages()[2].text, "Unscripted");
}

TEST(ExceptionBoundary, ThrowingHandlerShowsBoxAndProgramGoesOn) {
    Responder r;
    Application->SetTitle("QrxKOVA");
    TAskForm form(nullptr);
    int after = 0;
    // One handler throws the program's own error type and the other a standard exception. Both
    // must end in a message box with the exception's text, and Click must return normally, or the
    // lines after it would not be reached.
    form.OkButton->OnClick = [&](TObject*) { throw EErrort("Bad value"); };
    form.CancelButton->OnClick = [&](TObject*) { throw std::runtime_error("plain failure"); };
    form.OkButton->Click();
    form.CancelButton->Click();
    ++after;
    ASSERT_EQ(r.Messages().size(), 2u);
    EXPECT_EQ(r.Messages()[0].caption, "QrxKOVA");
    EXPECT_EQ(r.Messages()[0].text, "Bad value");
    EXPECT_EQ(r.Messages()[1].text, "plain failure");
    EXPECT_EQ(after, 1);
}

TEST(Modal, TerminateEndsTheModalLoopAndLaterLoopsStillRun) {
    {
        // The block ends this responder before the next one is made, since it is the new one's
        // start that clears the terminated state.
        Responder r;
        r.NextModal().Do([](TForm&) { Application->Terminate(); });
        TAskForm form(nullptr);
        EXPECT_EQ(form.ShowModal(), mrCancel);
        EXPECT_TRUE(Application->Terminated());
    }
    // A new responder starts from a running application: modal loops work again.
    Responder r;
    r.NextModal().Press("OK");
    TAskForm again(nullptr);
    EXPECT_EQ(again.ShowModal(), mrOk);
}

TEST(Modal, ClosingTheMainFormEndsTheProgram) {
    Responder r;
    TAskForm main(nullptr);
    Application->SetMainForm(&main);
    main.ShowForm();
    // Starts with a value other than the expected one, so that caHide below proves that the
    // handler ran and was offered hiding.
    TCloseAction seen = caNone;
    main.OnClose = [&](TObject*, TCloseAction& a) {
        seen = a;
        a = caFree;
    };
    main.Close();
    EXPECT_EQ(seen, caHide);
    EXPECT_FALSE(main.Visible());
    EXPECT_TRUE(Application->Terminated());
    // The form is a local of this test, so the application must not keep it as its main form
    // afterwards.
    Application->SetMainForm(nullptr);
}

TEST(Modal, ShowModalOfAVisibleFormIsAnError) {
    Responder r;
    TAskForm form(nullptr);
    form.ShowForm();
    EXPECT_THROW(form.ShowModal(), std::exception);
    form.HideForm();
}

TEST(Modal, ShowActivateAndHideComeInOrderAndTheActiveControlHasTheFocus) {
    Responder r;
    TAskForm form(nullptr);
    std::string order;
    form.OnShow = [&](TObject*) { order += "show "; };
    form.OnActivate = [&](TObject*) { order += "activate "; };
    form.OnHide = [&](TObject*) { order += "hide "; };
    form.SetActiveControl(form.CancelButton);
    bool focused = false;
    r.NextModal().Do([&](TForm&) { focused = form.CancelButton->Focused(); }).Press("OK");
    form.ShowModal();
    EXPECT_TRUE(focused);
    // Only the two ends are fixed: "show " and "hide " are five characters long. The activation
    // has to occur somewhere, but its place and number are left open.
    EXPECT_EQ(order.substr(0, 5), "show ");
    EXPECT_NE(order.find("activate "), std::string::npos);
    EXPECT_EQ(order.substr(order.size() - 5), "hide ");
}

TEST(Modal, ButtonOnClickMayWithdrawItsModalResult) {
    Responder r;
    TAskForm form(nullptr);
    int tries = 0;
    form.OkButton->OnClick = [&](TObject*) {
        // The button's result is already set when OnClick runs, so mrNone takes it back and the
        // form stays open. The second click leaves it alone and ends with mrOk.
        if (++tries == 1) form.SetModalResult(mrNone); // the value was not valid yet
    };
    r.NextModal().Press("OK").Do([&](TForm& f) { EXPECT_TRUE(f.Visible()); }).Press("OK");
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(tries, 2);
}

namespace {
void ShowUnscriptedForm() {
    TAskForm form(nullptr);
    EXPECT_EQ(form.ShowModal(), mrCancel);
}
} // namespace

TEST(Modal, WithoutAResponderNothingHangs) {
    EXPECT_EQ(MessageBox("Note", "Nobody answers this", MsgButtons::YesNo), MsgResult::Yes);
    // The macro wants exactly one failure, holding this text. If the form also returned something
    // other than mrCancel, there would be two and the test would fail.
    EXPECT_NONFATAL_FAILURE(ShowUnscriptedForm(), "without a responder");
}

TEST(Modal, BringingTheApplicationToTheFrontRaisesTheModalFormsAboveTheMainForm) {
    // Without a window manager nothing keeps a dialog above its parent: the order of raising is
    // the stacking order. The active modal form (the innermost) must end on top.
    Responder r;
    TForm* savedMain = Application->MainForm();
    TAskForm main(nullptr);
    main.SetName("MainForm");
    Application->SetMainForm(&main);
    main.ShowForm();
    TAskForm page(nullptr), inner(nullptr);
    page.SetName("Page");
    inner.SetName("Inner");
    std::vector<std::string> raised;
    ui::SetRaiseHook([&](TForm& f) { raised.push_back(f.Name()); });
    // The modal loops nest: this step does not return until Inner is closed by its own script, and
    // only then is Cancel pressed on Page.
    r.NextModal().Expect("Page").Do([&](TForm&) { inner.ShowModal(); }).Press("Cancel");
    r.NextModal()
        .Expect("Inner")
        .Do([&](TForm&) {
            // Showing the forms may raise them too; those entries are dropped so that the list
            // holds only what BringToFront does.
            raised.clear();
            Application->BringToFront();
        })
        .Press("OK");
    page.ShowModal();
    // The hook refers to the local list, so it is removed before the list goes out of scope.
    ui::SetRaiseHook(nullptr);
    EXPECT_EQ(raised, (std::vector<std::string>{"MainForm", "Page", "Inner"}));
    main.HideForm();
    Application->SetMainForm(savedMain);
}
