// When the controls' events fire, where the program's rules differ from Qt's own signals.
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "ui/testing/Input.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

using namespace ui::testing;

namespace {

// A shown form to put controls on (keys and focus need a visible window).
struct ShownForm : ::testing::Test {
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(400, 300);
        form->ShowForm();
    }
    // The form is destroyed here and not left to the members' destructors: the responder is
    // declared after it and would otherwise be gone first.
    void TearDown() override {
        form->HideForm();
        form.reset();
    }
    std::unique_ptr<TForm> form;
    Responder responder;
};

using EventRules = ShownForm;

} // namespace

TEST_F(EventRules, EditChangeFiresForCodeAndTyping) {
    auto* e = new TEdit(form.get());
    std::vector<std::string> seen;
    // Reads the text inside the handler, which shows that the control already holds the new text
    // when the event fires.
    e->OnChange = [&](TObject*) { seen.push_back(e->Text()); };
    e->SetText("12");
    e->SetText("12"); // unchanged: no event
    TypeText(*e, "3");
    e->SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"12", "123", ""}));
}

TEST_F(EventRules, EditKeyPressCanSwallowOrReplaceAKey) {
    auto* e = new TEdit(form.get());
    // The key is passed by reference, and what the handler leaves in it is what gets typed. "1x,5"
    // loses the x and has its comma turned into a point, giving "1.5".
    e->OnKeyPress = [](TObject*, char& key) {
        if (key == 'x')
            key = 0; // swallowed
        else if (key == ',')
            key = '.'; // replaced
    };
    TypeText(*e, "1x,5");
    EXPECT_EQ(e->Text(), "1.5");
}

TEST_F(EventRules, ComboChangeFiresOnlyOnTheUsersChoice) {
    auto* c = new TComboBox(form.get(), csDropDownList);
    c->Items().Add("3");
    c->Items().Add("5");
    c->Items().Add("7");
    int changes = 0;
    c->OnChange = [&](TObject*) { ++changes; };
    c->SetItemIndex(1);
    // Setting a text that matches an item selects it, here index 2, and still counts as a change
    // by the program, without an event.
    c->SetText("7");
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(changes, 0);
    ChooseItem(*c, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c->Text(), "3");

    // In this style the text can be edited, so it may be something that is not in the list; the
    // index is then -1.
    auto* typed = new TComboBox(form.get(), csDropDown);
    typed->Items().Add("alpha");
    int typedChanges = 0;
    typed->OnChange = [&](TObject*) { ++typedChanges; };
    typed->SetText("alp");
    EXPECT_EQ(typedChanges, 0);
    EXPECT_EQ(typed->ItemIndex(), -1) << "typed text that is no item";
    TypeText(*typed, "h");
    EXPECT_EQ(typedChanges, 1);
    EXPECT_EQ(typed->Text(), "alph");
}

TEST_F(EventRules, CheckBoxClickFiresWhenCheckedIsSetFromCode) {
    auto* cb = new TCheckBox(form.get());
    cb->SetBounds(10, 10, 100, 17);
    std::vector<bool> clicks;
    cb->OnClick = [&](TObject*) { clicks.push_back(cb->Checked()); };
    cb->SetChecked(true);
    cb->SetChecked(true); // no change, no click
    // The user's click takes the box from checked to unchecked, hence the false after the true
    // that came from code.
    MouseClick(*cb, 5, 8);
    EXPECT_EQ(clicks, (std::vector<bool>{true, false}));

    auto* r1 = new TRadioButton(form.get());
    auto* r2 = new TRadioButton(form.get());
    int r1Clicks = 0, r2Clicks = 0;
    r1->OnClick = [&](TObject*) { ++r1Clicks; };
    r2->OnClick = [&](TObject*) { ++r2Clicks; };
    r1->SetChecked(true);
    r2->SetChecked(true);
    EXPECT_FALSE(r1->Checked()) << "one parent, one group";
    // Being unchecked by the other button is no click: r1 keeps the one it got when it was
    // checked.
    EXPECT_EQ(r1Clicks, 1);
    EXPECT_EQ(r2Clicks, 1);
}

TEST_F(EventRules, TabSetMinusOneIsNoTabAndCodeFiresChange) {
    auto* t = new TTabSet(form.get());
    t->SetBounds(0, 0, 300, 21);
    t->Tabs().Add("Stocks");
    t->Tabs().Add("Futures");
    // Adding tabs selects none of them.
    EXPECT_EQ(t->TabIndex(), -1);
    std::vector<int> asked;
    bool allow = true;
    // Asked before the change takes place: the index moves only if ok is left true. Calls are
    // recorded even when refused.
    t->OnChange = [&](TObject*, int newTab, bool& ok) {
        asked.push_back(newTab);
        ok = allow;
    };
    t->SetTabIndex(1);
    EXPECT_EQ(t->TabIndex(), 1);
    allow = false;
    t->SetTabIndex(0);
    EXPECT_EQ(t->TabIndex(), 1) << "refused";
    allow = true;
    t->SetTabIndex(-1);
    EXPECT_EQ(t->TabIndex(), -1);
    t->SetTabIndex(-1); // unchanged: not asked
    // A click on the first tab selects it.
    MouseClick(*t, 10, 10);
    EXPECT_EQ(t->TabIndex(), 0);
    // The 0 after the 1 is the refused change, and the last 0 is the mouse click. The second
    // request for -1 is missing because nothing would have changed.
    EXPECT_EQ(asked, (std::vector<int>{1, 0, -1, 0}));
}

TEST_F(EventRules, ScrollBarFiresSynchronouslyAndOnceForSetParams) {
    auto* s = new TScrollBar(form.get(), sbVertical);
    s->SetBounds(0, 0, 16, 200);
    std::vector<int> seen;
    s->OnChange = [&](TObject*) { seen.push_back(s->Position()); };
    // Position, minimum, maximum. The handler has run by the time the call returns, so seen can be
    // checked without running the event loop.
    s->SetParams(50, 0, 100);
    EXPECT_EQ(seen, (std::vector<int>{50}));
    s->SetParams(50, 0, 200); // position unchanged
    s->SetMin(60);            // pushes the position up: one event
    s->SetPosition(500);      // limited to the maximum
    EXPECT_EQ(seen, (std::vector<int>{50, 60, 200}));
    s->SetSmallChange(5);
    s->SetPosition(100);
    // Drops the events caused by the setup, leaving just the one from the key: 100 plus the small
    // change of 5.
    seen.clear();
    PressKey(*s, vk::Down); // the user: one small step
    EXPECT_EQ(seen, (std::vector<int>{105}));
    // A minimum of 10 above a maximum of 5 is refused with an exception.
    EXPECT_THROW(s->SetParams(0, 10, 5), std::exception);
}

TEST_F(EventRules, ListBoxClickOnlyFromTheUser) {
    auto* l = new TListBox(form.get());
    l->SetBounds(0, 0, 120, 100);
    for (const char* s : {"one", "two", "three"})
        l->Items().Add(s);
    int clicks = 0;
    l->OnClick = [&](TObject*) { ++clicks; };
    l->SetItemIndex(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(l->ItemIndex(), 1);
    // The middle of the third item: two full items above it and half of its own height.
    int y = l->ItemHeight() * 2 + l->ItemHeight() / 2;
    MouseClick(*l, 20, y);
    EXPECT_EQ(l->ItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    l->SetMultiSelect(true);
    l->SetSelected(0, true);
    l->SetSelected(2, true);
    EXPECT_EQ(l->SelCount(), 2);
}

TEST_F(EventRules, PopupMenuChosenInMouseUpIsTheOneShown) {
    auto* box = new TPaintBox(form.get());
    box->SetBounds(0, 0, 100, 100);
    TPopupMenu first(nullptr), second(nullptr);
    std::string clicked;
    first.Items().Add("First", [&](TObject*) { clicked = "first"; });
    TMenuItem* bins = second.Items().Add("Number of Bins");
    for (const char* n : {"3", "5"}) {
        // Both items share this handler, so the caption is taken from the sender to tell them
        // apart.
        TMenuItem* it = bins->Add(n, [&](TObject* s) { clicked = static_cast<TMenuItem*>(s)->Caption(); });
        it->SetRadioItem(true);
    }
    box->SetPopupMenu(&first);
    // Swaps the menu while the right button is being released. The menu to show has to be looked
    // up after this handler, or the first one would appear.
    box->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) {
        if (b == mbRight) box->SetPopupMenu(&second);
    };
    // Set before the click, because the menu opens during it and needs its choice ready. The path
    // names the submenu and then the item.
    responder.PickMenu("Number of Bins/5");
    MouseClick(*box, 50, 50, mbRight);
    EXPECT_EQ(clicked, "5");
    EXPECT_EQ(second.PopupComponent(), box);
}

TEST_F(EventRules, MenuRadioItemsCheckOneAtATime) {
    TPopupMenu menu(nullptr);
    std::vector<TMenuItem*> items;
    for (const char* n : {"3", "5", "7"}) {
        TMenuItem* it = menu.Items().Add(n);
        it->SetRadioItem(true);
        items.push_back(it);
    }
    items[0]->SetChecked(true);
    // Checking one radio item clears the others in the same menu.
    items[2]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[2]->Checked());
}

TEST_F(EventRules, F1AsksForTheFocusedControlsHelpContext) {
    auto* e = new TEdit(form.get());
    form->SetHelpContext(82900);
    Application->SetHelpFile("/suite/newrq.hlp");
    // The answer must be waiting before the key is pressed; it is used for the message that
    // contains this number.
    responder.AnswerIf("82900", MsgResult::OK);
    PressKey(*e, vk::F1);
    // The edit has no help context of its own yet, so the form's is used. Once the edit gets
    // 83100, that one takes precedence.
    EXPECT_EQ(Application->LastHelpContext(), 82900);
    e->SetHelpContext(83100);
    responder.AnswerIf("83100", MsgResult::OK);
    PressKey(*e, vk::F1);
    EXPECT_EQ(Application->LastHelpContext(), 83100);
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_NE(responder.Messages()[1].text.find("newrq.hlp"), std::string::npos);
}

TEST_F(EventRules, AHelpButtonAsksForTheContentsNotATopic) {
    auto* b = new TButton(form.get());
    b->SetCaption("Help");
    b->OnClick = [](TObject*) { Application->HelpContents(); };
    Application->SetHelpFile("/suite/newrq.hlp");
    // Makes a topic request first, so that the later change to Contents is a real change and the
    // remembered context can be compared.
    PressKey(*new TEdit(form.get()), vk::F1);
    ASSERT_EQ(Application->LastHelpRequest(), TApplication::HelpRequest::Context);
    const int context = Application->LastHelpContext();
    responder.AnswerIf("contents", MsgResult::OK);
    MouseClick(*b, 5, 5);
    EXPECT_EQ(Application->LastHelpRequest(), TApplication::HelpRequest::Contents);
    EXPECT_EQ(Application->LastHelpContext(), context) << "no topic was asked for";
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[1].text,
              "The contents of \"/suite/newrq.hlp\" cannot be shown: no help viewer is installed.");
    // The queued answer was used up, so the message about the contents did come up.
    EXPECT_EQ(responder.Pending(), 0u);
}

TEST_F(EventRules, KeyPreviewLetsTheFormSeeKeysFirst) {
    auto* e = new TEdit(form.get());
    std::string order;
    form->SetKeyPreview(true);
    form->OnKeyPress = [&](TObject*, char& k) {
        // The form notes the key before the edit does. For a this gives F then E; q is set to 0
        // here and never reaches the edit, which leaves a lone F.
        order += 'F';
        if (k == 'q') k = 0;
    };
    e->OnKeyPress = [&](TObject*, char&) { order += 'E'; };
    TypeText(*e, "aq");
    EXPECT_EQ(order, "FEF");
    EXPECT_EQ(e->Text(), "a");
}

TEST_F(EventRules, ExceptionInATimerHandlerIsShownAndTimersGoOn) {
    TTimer timer(nullptr);
    timer.SetInterval(5);
    int fired = 0;
    timer.OnTimer = [&](TObject*) {
        // Counted before the throw, so only the first tick fails and the later ones prove that the
        // timer kept running.
        if (++fired == 1) throw std::runtime_error("timer failed");
    };
    ASSERT_TRUE(RunUntil([&] { return fired >= 3; }));
    timer.SetEnabled(false);
    ASSERT_GE(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, "timer failed");
}

TEST_F(EventRules, ATimerNeverFiresBeforeItsInterval) {
    // A coarse timer may fire up to 5% (here 20 ms) early; the k-th tick of a precise one comes no
    // sooner than k intervals after the start (a millisecond of rounding allowed).
    TTimer timer(nullptr);
    // Switched off while the interval is set, so that the first period begins at the SetEnabled
    // below.
    timer.SetEnabled(false);
    timer.SetInterval(400);
    std::vector<long long> ticks;
    // Taken just before the timer starts, so the measured times can be a little too long but not
    // too short.
    const auto start = std::chrono::steady_clock::now();
    timer.SetEnabled(true);
    timer.OnTimer = [&](TObject*) {
        ticks.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
    };
    ASSERT_TRUE(RunUntil([&] { return ticks.size() >= 4; }));
    timer.SetEnabled(false);
    // Measured from the common start, so early ticks would add up: tick 0 may come at 399 ms at
    // the earliest and tick 3 at 1599 ms. The millisecond allowed covers duration_cast, which
    // drops fractions.
    for (size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k], 400 * static_cast<long long>(k + 1) - 1) << "tick " << k;
}

TEST_F(EventRules, AlignedPanelsShareTheClientArea) {
    auto* bottom = new TPanel(form.get());
    bottom->SetAlign(alBottom);
    bottom->SetHeight(41);
    auto* top = new TPanel(form.get());
    top->SetAlign(alTop);
    top->SetHeight(30);
    auto* client = new TPanel(form.get());
    client->SetAlign(alClient);
    // Of the 300 in height the bottom panel takes 41 and the top one 30, which leaves 229 for the
    // client panel, starting at 30.
    EXPECT_EQ(bottom->BoundsRect().Top, 300 - 41);
    EXPECT_EQ(bottom->Width(), 400);
    EXPECT_EQ(client->Top(), 30);
    EXPECT_EQ(client->Height(), 300 - 41 - 30);
    // In a real window (the sanitizer build runs this test under Xvfb) the window system answers
    // the showing and the resize with the window's geometry later: wait for the window to be on
    // the screen before the resize, and for the layout to follow it after.
    QWindow* const window = form->Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunUntil([&] { return window->isExposed(); }));
    form->SetClientSize(500, 400);
    ASSERT_TRUE(RunUntil([&] { return client->Width() == 500 && bottom->Top() == 400 - 41; }));
    EXPECT_EQ(bottom->Top(), 400 - 41);
    EXPECT_EQ(client->Width(), 500);
    bottom->Hide();
    // A hidden panel gives up its space at once: the client panel grows from 329 to 370 without
    // the event loop running.
    EXPECT_EQ(client->Height(), 400 - 30);
}
