// Keyboard navigation and the wheel, by simulated keys held and released.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "ui/KeyState.h"
#include "ui/testing/Input.h"
#include "ui/testing/Responder.h"

using namespace ui::testing;

namespace {

// 400 x 236 client: a drawing area 220 high, eleven rows of 20: one fixed and ten whole ones.
struct Keys : ::testing::Test {
    GridOnForm f{400, 236, 60, 6, 50};
    TLumoAndVesk2Grid& g = f.Grid();
    void TearDown() override { ui::SetSimulatedKeyboardShift(std::nullopt); }
    // A key pressed and released (Shift, when given, held for both).
    void Tap(uint16_t key, TShiftState shift = 0) {
        KeyDown(g, key, shift);
        KeyUp(g, key, shift, 0);
    }
    std::vector<int> Rows() {
        std::vector<int> v;
        for (int r = 0; r < g.RowCount(); ++r)
            if (g.GetRowSelected(r)) v.push_back(r);
        return v;
    }
};

} // namespace

TEST_F(Keys, RowModeShiftRunsGrowAndShrinkAtTheKeyRowsEnd) {
    g.SetOptions(goRowSelect);
    MouseClick(*g.PaintBox, 100, 110); // row 5
    ASSERT_EQ(Rows(), (std::vector<int>{5}));
    Tap(vk::Down, ssShift);
    Tap(vk::Down, ssShift);
    EXPECT_EQ(Rows(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(GridProbe::KeyRow(g), 7);
    Tap(vk::Up);
    EXPECT_EQ(Rows(), (std::vector<int>{5, 6})) << "Up shrinks the run, Shift or not";
    Tap(vk::Up, ssShift);
    EXPECT_EQ(Rows(), (std::vector<int>{5}));
    MouseClick(*g.PaintBox, 100, 110); // row 5 again, the key row with it
    Tap(vk::Down);
    EXPECT_EQ(Rows(), (std::vector<int>{6})) << "without Shift one row moves";
    // Page Down by a page (ten whole rows, less one); with Shift the rows between join.
    Tap(vk::Next, ssShift);
    EXPECT_EQ(Rows().front(), 6);
    EXPECT_EQ(Rows().back(), 15);
    EXPECT_EQ(Rows().size(), 10u);
    EXPECT_LE(g.TopRow(), 15);
    EXPECT_GT(g.TopRow() + g.VisibleRowCount(), 15) << "the new row is shown";
    bool asked = false;
    g.OnCanSelect = [&](TObject*) {
        asked = true;
        return false;
    };
    Tap(vk::Down);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(Rows().empty()) << "refused";
}

// Keys typed while the program is busy wait in the queue and are handled when the keyboard no
// longer holds their modifiers: each keeps the Shift it was typed with. A Shift+Down typed during
// the click's handling extends from the clicked row; a plain Down typed after it moves one row.
TEST_F(Keys, KeysTypedAheadKeepTheirShift) {
    g.SetOptions(goRowSelect);
    std::vector<std::pair<uint16_t, TShiftState>> typed;
    g.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        for (const auto& [key, shift] : typed)
            QueueKeyPress(g, key, shift);
    };
    auto clickWhileTyping = [&](std::vector<std::pair<uint16_t, TShiftState>> keys) {
        typed = std::move(keys);
        MouseClick(*g.PaintBox, 100, 110); // row 5
        EXPECT_EQ(Rows(), (std::vector<int>{5})) << "the keys still wait";
        Application->ProcessMessages();
    };
    clickWhileTyping({{vk::Down, ssShift}});
    EXPECT_EQ(Rows(), (std::vector<int>{5, 6}));
    EXPECT_FALSE(g.ArrowScrollTimer->Enabled()) << "its release came after it";
    clickWhileTyping({{vk::Down, ssShift}, {vk::Down, ssShift}, {vk::Down, 0}});
    EXPECT_EQ(Rows(), (std::vector<int>{8}));
    clickWhileTyping({{vk::Next, ssShift | ssCtrl}});
    EXPECT_EQ(Rows().front(), 5);
    EXPECT_EQ(Rows().back(), 14) << "a page of nine rows joined";
    EXPECT_EQ(Rows().size(), 10u);
}

// Held with Shift, the key's repeat steps extend the rows too.
TEST_F(Keys, AShiftArrowHeldDownExtendsAtEveryStep) {
    g.SetOptions(goRowSelect);
    MouseClick(*g.PaintBox, 100, 110); // row 5
    KeyDown(g, vk::Down, ssShift);
    KeyDown(g, vk::Down, ssShift, true); // the keyboard's repeat
    EXPECT_EQ(Rows(), (std::vector<int>{5, 6, 7}));
    RunUntil([&] { return g.GetRowSelected(8); });
    EXPECT_EQ(Rows(), (std::vector<int>{5, 6, 7, 8})) << "the timer's step";
    KeyUp(g, vk::Down, ssShift, 0);
}

TEST_F(Keys, RowModeWithNothingSelectedStartsAtTheLastPressOrTheTopRow) {
    g.SetOptions(goRowSelect);
    g.SetTopMostRow(20);
    for (uint16_t key : {vk::Down, vk::Up, vk::Prior, vk::Next}) {
        g.ClearSelectionB(true);
        Tap(key);
        EXPECT_EQ(Rows(), (std::vector<int>{20})) << "key " << key << ": the first row shown, never row 0";
    }
    MouseClick(*g.PaintBox, 100, 70); // row 22 (the fourth line shown)
    g.ClearSelectionB(true);
    Tap(vk::Down);
    EXPECT_EQ(Rows(), (std::vector<int>{22})) << "the row of the last press";
}

TEST_F(Keys, NormalModeMovesTheOneCellRectangle) {
    // The first key selects the top-left scrolling cell without moving it.
    Tap(vk::Down);
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{1, 1, 1, 1}));
    g.SetRectSelected({2, 3, 2, 3});
    Tap(vk::Next);
    EXPECT_EQ(g.GetRectSelected(), (TGridRect{2, 12, 2, 12})) << "3 + 9";
    EXPECT_EQ(g.TopRow(), 12 - 9) << "the row becomes the last one shown";
    // Narrow columns are passed over; at the last column nothing moves.
    g.SetColWidths(3, 0);
    g.SetColWidths(4, 1);
    Tap(vk::Right);
    EXPECT_EQ(g.GetRectSelected().Left, 5);
    Tap(vk::Right);
    EXPECT_EQ(g.GetRectSelected().Left, 5);
    Tap(vk::Left);
    EXPECT_EQ(g.GetRectSelected().Left, 2);
    Tap(vk::Left);
    Tap(vk::Left);
    EXPECT_EQ(g.GetRectSelected().Left, 1) << "the fixed column is never entered";
    // Down on the last row: nothing moves and OnCanSelect is not asked.
    g.SetRectSelected({2, 59, 2, 59});
    bool asked = false;
    g.OnCanSelect = [&](TObject*) { return asked = true; };
    Tap(vk::Down);
    EXPECT_FALSE(asked);
    EXPECT_EQ(g.GetRectSelected().Top, 59);
}

TEST_F(Keys, AHeldKeyRepeatsOnceASecondUntilReleasedOrTheFocusGoes) {
    g.SetOptions(goRowSelect);
    MouseClick(*g.PaintBox, 100, 50); // row 2
    KeyDown(g, vk::Down);
    ASSERT_NE(g.ArrowScrollTimer, nullptr);
    EXPECT_EQ(g.ArrowScrollTimer->Interval(), 1000);
    EXPECT_TRUE(g.ArrowScrollTimer->Enabled());
    EXPECT_EQ(CurrentArrowKey, vk::Down);
    EXPECT_EQ(Rows(), (std::vector<int>{3}));
    KeyDown(g, vk::Down, 0, true); // the keyboard's own repeat
    EXPECT_EQ(Rows(), (std::vector<int>{4}));
    RunUntil([&] { return g.GetRowSelected(5); });
    EXPECT_EQ(Rows(), (std::vector<int>{5})) << "the timer's step while the key is held";
    KeyUp(g, vk::Down);
    EXPECT_FALSE(g.ArrowScrollTimer->Enabled());
    EXPECT_EQ(CurrentArrowKey, 0);

    // Focus loss stops it too: another control takes the focus.
    auto* other = new TEdit(&f.Form());
    other->SetBounds(0, 0, 10, 10);
    KeyDown(g, vk::Down);
    ASSERT_TRUE(g.ArrowScrollTimer->Enabled());
    other->SetFocus();
    EXPECT_FALSE(g.ArrowScrollTimer->Enabled());
    // And a message box over the window.
    Responder responder;
    g.SetFocus();
    KeyDown(g, vk::Down);
    ASSERT_TRUE(g.ArrowScrollTimer->Enabled());
    responder.Answer(MsgResult::OK);
    MessageBox("Notice", "a box comes up");
    EXPECT_FALSE(g.ArrowScrollTimer->Enabled());
}

TEST_F(Keys, OtherKeysGoToOnKeyDownAndArrowsNever) {
    std::vector<std::pair<uint16_t, TShiftState>> seen;
    g.OnKeyDown = [&](TObject* s, uint16_t& key, TShiftState shift) {
        EXPECT_EQ(s, &g);
        seen.push_back({key, shift});
        key = 0;
    };
    for (uint16_t key : {vk::Home, vk::End, vk::Tab, vk::Return, vk::Up, vk::Next})
        Tap(key, key == vk::End ? ssShift : 0);
    EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, TShiftState>>{
                        {vk::Home, 0}, {vk::End, ssShift}, {vk::Tab, 0}, {vk::Return, 0}}));
    // Escape and F2 with nothing to edit change nothing.
    g.SetRectSelected({1, 1, 2, 1});
    Tap(vk::Escape);
    Tap(vk::F2);
    EXPECT_FALSE(g.EditEdit->Visible());
    EXPECT_EQ(g.ScrollingEditor, nullptr);
}

TEST_F(Keys, TheWheelKeepsItsRemainderAcrossGrids) {
    WheelAccumulator = 0;
    g.SetTopMostRow(10);
    Wheel(*g.PaintBox, 50, 50, -60);
    EXPECT_EQ(g.TopRow(), 10);
    GridOnForm other(200, 200, 30, 3, 40);
    Wheel(*other.Grid().PaintBox, 50, 50, -60);
    EXPECT_EQ(other.Grid().TopRow(), 2) << "the half notch left on the first grid counts here";
    EXPECT_EQ(g.TopRow(), 10);
    Wheel(*g.PaintBox, 50, 50, 360);
    EXPECT_EQ(g.TopRow(), 7) << "three rows up at once";
    EXPECT_TRUE(g.GetRectSelected().Left == -1) << "the selection does not move";
}
