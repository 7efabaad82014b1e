// The wizard page base: how each way of leaving a page sets the three flags, help, and the size rule.
#include "MainForm/WizardForm.h"

#include <gtest/gtest.h>

#include "ui/testing/Responder.h"

namespace {

struct LeaveCase {
    const char* name;
    std::function<void(TWizardForm&)> leave;
    bool back, next, cancel;
};

// Test listings show the case by its name (not its bytes, which hold pointers).
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeavingAPage : public testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingAPage, SetsTheFlags) {
    const LeaveCase& c = GetParam();
    TWizardForm page(nullptr);
    page.Back = true; // whatever an earlier showing left is reset when the page shows
    page.Next = true;
    ui::testing::Responder responder;
    responder.NextModal().Do([&c](TForm& f) { c.leave(static_cast<TWizardForm&>(f)); });
    page.ShowModal();
    EXPECT_EQ(page.Back, c.back);
    EXPECT_EQ(page.Next, c.next);
    EXPECT_EQ(page.Cancel, c.cancel);
    EXPECT_FALSE(page.Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingAPage,
    testing::Values(
        LeaveCase{"Back", [](TWizardForm& p) { p.BackButton->Click(); }, true, false, false},
        LeaveCase{"Next", [](TWizardForm& p) { p.NextButton->Click(); }, false, true, false},
        LeaveCase{"CancelButton", [](TWizardForm& p) { p.CancelButton->Click(); }, false, false, true},
        LeaveCase{"CloseBox", [](TWizardForm& p) { p.WindowCloseRequested(); }, false, false, true},
        LeaveCase{"Escape", [](TWizardForm& p) { p.DialogKey(vk::Escape, 0); }, false, false, true},
        LeaveCase{"EnterOnAnEdit",
                  [](TWizardForm& p) {
                      auto* edit = new TEdit(&p);
                      p.SetActiveControl(edit);
                      p.DialogKey(vk::Return, 0);
                  },
                  false, true, false}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST(WizardForm, ButtonsAsDesigned) {
    TWizardForm page(nullptr);
    EXPECT_EQ(page.Name(), "WizardForm");
    EXPECT_EQ(page.ClientWidth(), 427);
    EXPECT_EQ(page.Panel1->Height(), 41);
    const struct {
        TButton* button;
        const char* caption;
        int left;
    } buttons[] = {{page.BackButton, "< Back", 96},
                   {page.NextButton, "Next >", 176},
                   {page.CancelButton, "Cancel", 256},
                   {page.HelpButton, "Help", 342}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->Caption(), b.caption);
        EXPECT_EQ(b.button->Left(), b.left);
        EXPECT_EQ(b.button->Top(), 8);
        EXPECT_EQ(b.button->Width(), 75);
        EXPECT_EQ(b.button->Height(), 25);
    }
    EXPECT_EQ(page.DefaultButton(), page.NextButton);
    EXPECT_EQ(page.TForm::CancelButton(), page.CancelButton);
}

TEST(WizardForm, HelpAsksForThePageOrTheFocusedControl) {
    // Each help request shows a notice naming the topic; the responder answers it.
    ui::testing::Responder responder;
    TWizardForm page(nullptr);
    page.SetHelpContext(82700);
    page.NextButton->SetHelpContext(82900);
    page.HelpButton->Click();
    EXPECT_EQ(Application->LastHelpContext(), 82700);

    responder.NextModal()
        .Do([](TForm& f) {
            auto& p = static_cast<TWizardForm&>(f);
            p.SetActiveControl(p.NextButton);
            uint16_t key = vk::F1;
            p.OnKeyDown(&p, key, 0);
            EXPECT_EQ(Application->LastHelpContext(), 82900);
            p.SetActiveControl(p.CancelButton);
            key = vk::F1;
            p.OnKeyDown(&p, key, 0);
            EXPECT_EQ(Application->LastHelpContext(), 82700)
                << "a control without its own context gives the page's";
        })
        .Press("CancelButton");
    page.ShowModal();
}

TEST(WizardForm, SizeRule) {
    const struct { int ppi, width, height; } sizes[] = {{96, 439, 301}, {120, 549, 376}, {144, 659, 451}};
    for (const auto& s : sizes) {
        EXPECT_EQ(TWizardForm::PageWidth(s.ppi), s.width);
        EXPECT_EQ(TWizardForm::PageHeight(s.ppi), s.height);
    }
    TWizardForm page(nullptr);
    page.SetBounds(0, 0, 800, 600);
    page.FormResize(nullptr);
    EXPECT_EQ(page.Width(), 439);
    EXPECT_EQ(page.Height(), 301);
}

} // namespace
