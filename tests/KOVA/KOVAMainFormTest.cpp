// The program's start-up timer: start-up, the lock file, the hand-over file and how the program ends.
#include "KOVA/KOVAMainF.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ClosedFolder.h"
#include "FactsheetFixture.h"
#include "Util/DebugStream.h"
#include "platform/Files.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "support/KeepUiHooks.h"

namespace {

const char* const kMainFormHandOver = "102 Version Number\n\"SP\" CommoditySymbol\n17 qrxnum\n0 IsStock\n0 IsOption\n"
                             "3 Num Trades\n10 PL\n-5 PL\n20 PL\n";

// After Terminate the application's loops stay told to quit until its main loop has run once; a short
// main loop lets the tests that follow show modal pages again.
void ClearTermination() {
    if (!Application || !Application->Terminated()) return;
    Application->ResetTerminated();
    TTimer stop(nullptr);
    stop.SetInterval(1);
    stop.OnTimer = [&stop](TObject*) {
        stop.SetEnabled(false);
        Application->Terminate();
    };
    stop.SetEnabled(true);
    Application->Run();
    Application->ResetTerminated();
}

class MainForm : public testing::Test {
protected:
    void TearDown() override {
        form.reset();
        ClearTermination();
        KovaExitCode = 0;
    }

    KeepUiHooks keepHooks;
    FactsheetSuite fs;
    ui::testing::Responder responder;
    std::unique_ptr<TKOVAMainForm> form = std::make_unique<TKOVAMainForm>(nullptr);
};

TEST_F(MainForm, CaptionSizeAndTimer) {
    EXPECT_EQ(form->Caption(), "KOVA");
    EXPECT_EQ(form->ClientWidth(), 162);
    EXPECT_EQ(form->ClientHeight(), 41);
    EXPECT_TRUE(form->StartupTimer->Enabled());
    EXPECT_EQ(form->StartupTimer->Interval(), 100);
    EXPECT_EQ(MainFormCore, form.get());
}

TEST_F(MainForm, DistributingLockEndsTheProgramSilently) {
    fs.suite.WriteFile("archives/Distributing.lok", "");
    fs.suite.WriteFile("Zuviridi.txt", kMainFormHandOver);
    form->StartupTimerTimer(nullptr);
    EXPECT_FALSE(form->StartupTimer->Enabled()) << "the timer fires once";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(form->Doc, nullptr) << "no document, no page";
    EXPECT_TRUE(responder.ModalForms().empty());
    EXPECT_TRUE(fs.ui.boxes.empty());
    EXPECT_TRUE(responder.Messages().empty());
    EXPECT_TRUE(fs.suite.FileExists("Zuviridi.txt")) << "the hand-over waits for the next start";
    EXPECT_EQ(KovaExitCode, 0);
}

TEST_F(MainForm, HandOverStartsTheWizardAtChooseCommission) {
    fs.suite.WriteFile("Zuviridi.txt", kMainFormHandOver);
    responder.NextModal().Expect("ChooseCommissionForm").Press("CancelButton");
    form->StartupTimerTimer(nullptr);
    EXPECT_EQ(responder.ModalForms(), std::vector<std::string>{"ChooseCommissionForm"});
    ASSERT_NE(form->Doc, nullptr);
    EXPECT_EQ(form->Doc->PLList.GetCount(), 3);
    EXPECT_EQ(Application->HelpFile(), fs.suite.SuiteDir() + "newrq.hlp");
    EXPECT_FALSE(form->CheckIfUpdatingTimer->Enabled()) << "this program does not watch the lock file";
    EXPECT_EQ(KovaExitCode, 0);
}

TEST_F(MainForm, UnreadableHandOverIsShownKeptAndFailsTheExitCode) {
    const std::string bad = "104 Version Number\n\"SP\" CommoditySymbol\n";
    fs.suite.WriteFile("Zuviridi.txt", bad);
    form->StartupTimerTimer(nullptr);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text.rfind("Unknown Zuviridi.txt version", 0), 0u)
        << responder.Messages()[0].text;
    for (const std::string& shown : responder.ModalForms())
        EXPECT_EQ(shown.find("Form"), std::string::npos) << shown;
    EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.txt"), bad);
    EXPECT_FALSE(fs.suite.FileExists("Zuviridi.txt"));
    EXPECT_FALSE(Application->Terminated()) << "the small main form stays until the user closes it";
    EXPECT_EQ(KovaExitCode, 1);
}

// A hand-over file on a suite whose folder is closed to changes is read, and one box says that it
// could not be removed and why (before, nothing was said, and the next start read it again).
TEST_F(MainForm, AHandOverThatCannotBeRemovedIsReadAndTheBoxSaysWhy) {
    fs.suite.WriteFile("Zuviridi.txt", kMainFormHandOver);
    SetUiHooks(keepHooks.saved); // the box through the user-interface layer, as the user sees it
    responder.NextModal().Expect("ChooseCommissionForm").Press("CancelButton");
    {
        ClosedFolder closed(fs.suite.Path(""));
        ASSERT_TRUE(closed.Closed()) << "the test cannot close the suite folder";
        form->StartupTimerTimer(nullptr);
    }
    ASSERT_NE(form->Doc, nullptr);
    EXPECT_EQ(form->Doc->PLList.GetCount(), 3);
    const std::vector<std::string>& shown = responder.ModalForms();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "ChooseCommissionForm"), shown.end());
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].caption, "Error");
    EXPECT_EQ(responder.Messages()[0].text, "The hand-over file " + fs.suite.Path("Zuviridi.txt") +
                                                " was read, but it could not be removed: " +
                                                platform::ErrorText(geteuid() == 0 ? EPERM : EACCES) +
                                                ".\nThe next start of KOVA will read its trades again.");
    EXPECT_TRUE(fs.suite.FileExists("Zuviridi.txt"));
    EXPECT_EQ(KovaExitCode, 0);
}

TEST_F(MainForm, ShutdownWritesItsTwoLinesLast) {
    fs.suite.WriteFile("archives/Distributing.lok", "");
    form->StartupTimerTimer(nullptr);
    ASSERT_NE(DebugStream, nullptr) << "the start-up timer makes the debug stream";
    std::FILE* log = std::tmpfile();
    DebugStream->AttachLogFile(log);
    std::FILE* copy = fdopen(dup(fileno(log)), "r");
    form.reset();
    std::string text;
    char buf[256];
    std::rewind(copy);
    while (std::fgets(buf, sizeof buf, copy))
        text += buf;
    std::fclose(copy);
    EXPECT_EQ(text, "TGlobalServices destructor initiated\nProgram Shutdown\n");
    EXPECT_EQ(GlobalServices, nullptr);
    EXPECT_EQ(MainFormCore, nullptr);
    delete DebugStream;
    DebugStream = nullptr;
}

TEST_F(MainForm, WithoutAHandOverTheWelcomePageStaysAboveTheMainForm) {
    // Without a window manager the order of raising is what the user sees: the main form must
    // never be raised last while a page is open.
    TForm* savedMain = Application->MainForm();
    Application->SetMainForm(form.get());
    form->ShowForm();
    std::vector<std::string> raised;
    ui::SetRaiseHook([&](TForm& f) { raised.push_back(f.Name()); });
    std::string lastRaisedWhileShown;
    responder.NextModal()
        .Expect("WelcomeForm")
        .Do([&](TForm& page) {
            page.OnActivate(&page); // the page becoming active brings the application to the front
            Application->ProcessMessages();
            lastRaisedWhileShown = raised.empty() ? "" : raised.back();
            // On a real display, the screen as the user sees it.
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, 0, 0, 800, 600)
                    .save(QString::fromStdString(
                        ui::testing::PngPath(KOVA_BINARY_DIR, "welcome-over-main-form")));
        })
        .Press("CancelButton");
    form->StartupTimerTimer(nullptr);
    ui::SetRaiseHook(nullptr);
    EXPECT_EQ(responder.ModalForms(), std::vector<std::string>{"WelcomeForm"});
    EXPECT_EQ(lastRaisedWhileShown, "WelcomeForm");
    EXPECT_NE(std::find(raised.begin(), raised.end(), "KOVAMainForm"), raised.end());
    Application->SetMainForm(savedMain);
}

} // namespace
