// What the layer gives owner-drawn controls such as the grid: held keys, the keyboard's modifier
// state now, an edit box that keeps Enter and Escape, the loss of the focus also by deactivation,
// and pop-up windows that leave the focus where it is.
#include <gtest/gtest.h>

#include "ui/InPlaceEdit.h"
#include "ui/KeyState.h"
#include "ui/PopupWindow.h"
#include "ui/testing/Input.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

using namespace ui::testing;

namespace {

class TKeyLog : public TCustomControl {
public:
    explicit TKeyLog(TWinControl* parent) : TCustomControl(parent) {}
    std::vector<uint16_t> downs, ups;
    std::vector<TShiftState> shiftNow, downShifts, upShifts;
    int focusLost = 0;

protected:
    void KeyDown(uint16_t& key, TShiftState shift) override {
        downs.push_back(key);
        shiftNow.push_back(ui::KeyboardShiftNow());
        downShifts.push_back(shift);
    }
    void KeyUp(uint16_t& key, TShiftState shift) override {
        ups.push_back(key);
        upShifts.push_back(shift);
    }
    void FocusLost() override { ++focusLost; }
};

struct GridSupport : ::testing::Test {
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(300, 200);
        form->ShowForm();
        log = new TKeyLog(form.get());
        log->SetBounds(0, 0, 100, 100);
    }
    void TearDown() override {
        ui::SetSimulatedKeyboardShift(std::nullopt);
        form->HideForm();
        form.reset();
    }
    Responder responder;
    std::unique_ptr<TForm> form;
    TKeyLog* log = nullptr;
};

} // namespace

TEST_F(GridSupport, AHeldKeyRepeatsItsPressAndIsReleasedOnce) {
    KeyDown(*log, vk::Down);
    KeyDown(*log, vk::Down, 0, true);
    KeyDown(*log, vk::Down, 0, true);
    EXPECT_TRUE(log->ups.empty()) << "the keyboard's repeat releases are dropped";
    KeyUp(*log, vk::Down);
    EXPECT_EQ(log->downs, (std::vector<uint16_t>{vk::Down, vk::Down, vk::Down}));
    EXPECT_EQ(log->ups, (std::vector<uint16_t>{vk::Down}));
}

TEST_F(GridSupport, ShiftAndCtrlAreReadAsTheyAreHeldNow) {
    KeyDown(*log, vk::Down, ssShift);
    EXPECT_EQ(ui::KeyboardShiftNow(), ssShift) << "still held after the press";
    KeyUp(*log, vk::Down, ssShift, ssShift);
    EXPECT_EQ(ui::KeyboardShiftNow(), ssShift) << "the arrow went up, Shift is still down";
    KeyUp(*log, vk::Shift, ssShift, 0);
    EXPECT_EQ(ui::KeyboardShiftNow(), 0u);
    // A plain key press holds its modifiers for the press only.
    PressKey(*log, vk::Up, ssCtrl | ssShift);
    EXPECT_EQ(log->shiftNow.back(), ssCtrl | ssShift);
    EXPECT_EQ(ui::KeyboardShiftNow(), 0u);
}

// Keys typed while the program was busy wait in the queue, each with the modifiers held when it
// was made; when the program gets to them the keyboard holds nothing any more.
TEST_F(GridSupport, KeysTypedAheadCarryTheirModifiersWhileTheKeyboardHoldsNone) {
    QueueKeyPress(*log, vk::Down, ssShift | ssCtrl);
    EXPECT_TRUE(log->downs.empty()) << "queued, not handled yet";
    Application->ProcessMessages();
    EXPECT_EQ(log->downs, (std::vector<uint16_t>{vk::Shift, vk::Control, vk::Down}));
    EXPECT_EQ(log->downShifts, (std::vector<TShiftState>{ssShift, ssShift | ssCtrl, ssShift | ssCtrl}));
    EXPECT_EQ(log->ups, (std::vector<uint16_t>{vk::Down, vk::Shift, vk::Control}));
    EXPECT_EQ(log->upShifts, (std::vector<TShiftState>{ssShift | ssCtrl, ssCtrl, 0u}));
    EXPECT_EQ(log->shiftNow, (std::vector<TShiftState>{0u, 0u, 0u}));
    // Sent at once, a key carries what it was pressed with as well.
    PressKey(*log, vk::Up, ssCtrl);
    EXPECT_EQ(log->downShifts.back(), ssCtrl);
}

TEST_F(GridSupport, AnInPlaceEditTakesEnterAndEscapeBeforeTheFormsButtons) {
    auto* ok = new TButton(form.get());
    ok->SetDefault(true);
    auto* cancel = new TButton(form.get());
    cancel->SetCancel(true);
    int clicks = 0;
    ok->OnClick = cancel->OnClick = [&](TObject*) { ++clicks; };
    auto* edit = new TInPlaceEdit(form.get());
    edit->SetBounds(0, 120, 100, 20);
    std::string keys;
    edit->OnKeyPress = [&](TObject*, char& key) {
        keys += key;
        key = 0;
    };
    PressKey(*edit, vk::Return);
    PressKey(*edit, vk::Escape);
    EXPECT_EQ(keys, "\r\x1B");
    EXPECT_EQ(clicks, 0);
    // A plain edit leaves them to the buttons.
    auto* plain = new TEdit(form.get());
    plain->SetBounds(0, 150, 100, 20);
    PressKey(*plain, vk::Return);
    PressKey(*plain, vk::Escape);
    EXPECT_EQ(clicks, 2);
}

TEST_F(GridSupport, FocusLossIsReportedAlsoWhenAMessageBoxComesUp) {
    auto* other = new TEdit(form.get());
    other->SetBounds(0, 150, 100, 20);
    log->SetFocus();
    ASSERT_TRUE(log->Focused());
    responder.Answer(MsgResult::OK);
    MessageBox("Notice", "a box over the window");
    EXPECT_EQ(log->focusLost, 1) << "the window lost activation";
    form->ShowForm();
    Application->ProcessMessages();
    log->SetFocus();
    other->SetFocus();
    EXPECT_EQ(log->focusLost, 2);
}

TEST_F(GridSupport, APopupShowsAtScreenCoordinatesWithoutTakingTheFocus) {
    log->SetFocus();
    TForm popup(nullptr);
    popup.SetBorderStyle(bsNone);
    ui::MakeNonActivatingPopup(popup);
    auto* box = new TEdit(&popup);
    box->SetBounds(0, 0, 50, 20);
    TPoint at = form->ClientToScreen({20, 30});
    ui::ShowPopupAt(popup, at.X, at.Y, 120, 40);
    Application->ProcessMessages();
    EXPECT_TRUE(popup.Visible());
    EXPECT_EQ(popup.Left(), at.X);
    EXPECT_EQ(popup.Top(), at.Y);
    EXPECT_EQ(popup.Width(), 120);
    EXPECT_EQ(popup.Height(), 40);
    EXPECT_TRUE(form->Active());
    EXPECT_TRUE(log->Focused());
    EXPECT_EQ(log->focusLost, 0);
    popup.Hide();
    EXPECT_FALSE(popup.Visible());
}
