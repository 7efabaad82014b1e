// Cell texts and in-place editing: storage, clearing, the edit box opened by typing, F2 or a double
// click, its commit and cancel, and the read-only viewer.
#include <gtest/gtest.h>

#include <cctype>

#include "GridFixture.h"
#include "grid/LMVScrollingEditorF.h"
#include "support/Raised.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

using namespace ui::testing;

namespace {

// 400 x 300 client, 20 rows 20 high, six columns 50 wide.
struct Editing : ::testing::Test {
    GridOnForm f{400, 300, 20, 6, 50};
    TLumoAndVesk2Grid& g = f.Grid();
    void OpenOn(int row, int col) {
        g.SetOptions(goEditing);
        g.SetRectSelected({col, row, col, row});
        g.SetFocus();
    }
    void Type(char ch) { PressKey(g, 0, 0, ch); }
};

} // namespace

TEST_F(Editing, TextsAreStoredByLogicalColumnOrAskedOf) {
    EXPECT_EQ(RaisedText([&] { g.GetText(1, 6); }), "Reading data outside of table");
    EXPECT_EQ(g.GetText(3, 2), "") << "never stored";

    GridOnForm fresh(300, 200, 10, 5, 40);
    TLumoAndVesk2Grid& h = fresh.Grid();
    h.SetText(2, 3, "x", false);
    EXPECT_EQ(GridProbe::StoredColumns(h), 5);
    EXPECT_EQ(GridProbe::StoredTexts(h, 3), 10);
    EXPECT_EQ(h.GetText(2, 3), "x");

    // With a set handler the grid stores only when asked to, then reports.
    std::vector<std::string> set;
    h.OnSetEditText = [&](TObject* s, int col, int row, const AnsiString v) {
        EXPECT_EQ(s, &h);
        set.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + v);
    };
    h.SetText(4, 1, "kept out", false);
    EXPECT_EQ(h.GetText(4, 1), "");
    h.SetStoreValuesInGrid(true);
    h.SetText(4, 1, "kept", false);
    EXPECT_EQ(h.GetText(4, 1), "kept");
    EXPECT_EQ(set, (std::vector<std::string>{"1,4=kept out", "1,4=kept"}));
    // A get handler answers instead of the stored texts, with the logical column.
    h.OnGetEditText = [](TObject*, int col, int row, AnsiString& v) {
        v = "asked " + std::to_string(col) + "," + std::to_string(row);
    };
    EXPECT_EQ(h.GetText(4, 1), "asked 1,4");
}

TEST_F(Editing, ReorderedColumnsStoreUnderTheLogicalColumnAndRedrawTheDisplayedCell) {
    f.DragColumn(2, 280);
    ASSERT_EQ(GridProbe::Order(g)[5], 2);
    GridOnForm::Settle();
    TColor before = f.Pixel(275, 50);
    g.SetText(2, 5, "WWWW", true);
    EXPECT_EQ(g.GetText(2, 5), "WWWW");
    EXPECT_EQ(GridProbe::StoredTexts(g, 2), 20) << "stored under logical column 2";
    bool drawn = false;
    for (int x = 252; x < 298 && !drawn; ++x)
        drawn = g.PaintBox->Canvas().Pixel(x, 50) != before;
    EXPECT_TRUE(drawn) << "drawn at once at display column 5";
}

TEST_F(Editing, ARedrawnTextOfACellNotOnScreenTouchesNoOtherCell) {
    g.SetTopMostRow(10);
    GridOnForm::Settle();
    std::vector<TColor> before;
    for (int x = 51; x < 100; ++x)
        before.push_back(f.Pixel(x, 30));
    g.SetText(3, 1, "WWWWWWW", true); // row 3 is scrolled out; row 10 shows where it would go
    std::vector<TColor> after;
    for (int x = 51; x < 100; ++x)
        after.push_back(g.PaintBox->Canvas().Pixel(x, 30));
    EXPECT_EQ(after, before);
    g.SetText(25, 1, "WWWWWWW", true); // below the rows shown
    EXPECT_EQ(g.GetText(25, 1), "WWWWWWW");
}

TEST_F(Editing, ClearingARowDropsTheEmptyTail) {
    g.SetRowCount(10);
    for (int r = 0; r < 10; ++r)
        g.SetText(r, 1, "t" + std::to_string(r), false);
    g.ClearRow(3, true);
    EXPECT_EQ(g.GetText(3, 1), "");
    EXPECT_EQ(GridProbe::StoredTexts(g, 1), 10) << "later texts keep the list long";
    for (int r = 9; r >= 4; --r)
        g.ClearRow(r, false);
    EXPECT_EQ(GridProbe::StoredTexts(g, 1), 3) << "it ends after its last text";
    // A row outside the table stores nothing and clears nothing (the lists would give entry 0).
    g.SetText(-1, 1, "stray", false);
    g.ClearRow(-1, false);
    EXPECT_EQ(g.GetText(0, 1), "t0");
    g.ClearText(true);
    EXPECT_EQ(GridProbe::StoredColumns(g), 0);
    EXPECT_EQ(g.GetText(0, 1), "");
}

TEST_F(Editing, TypingOpensTheEditorOnTheCharacterAndEnterCommits) {
    g.SetText(3, 2, "old", false);
    OpenOn(3, 2);
    std::vector<std::string> tested;
    bool accept = false;
    g.OnTestEditText = [&](TObject*, int col, int row, const AnsiString v) {
        tested.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + v);
        return accept;
    };
    Type('7');
    ASSERT_TRUE(g.EditEdit->Visible());
    EXPECT_EQ(g.EditEdit->Text(), "7");
    EXPECT_EQ(g.EditEdit->SelStart(), 1);
    EXPECT_EQ(g.EditEdit->SelLength(), 0) << "the caret after the typed character";
    EXPECT_EQ(g.EditEdit->Left(), 100);
    EXPECT_EQ(g.EditEdit->Top(), 60);
    EXPECT_EQ(g.EditEdit->Width(), 50);
    RunUntil([&] { return !g.EditOpenTimer->Enabled(); });
    EXPECT_TRUE(g.EditEdit->Focused());
    RenderToPng(f.Form(), PngPath(KOVA_BINARY_DIR, "grid-editor-open"));
    PressKey(*g.EditEdit, vk::Return);
    EXPECT_TRUE(g.EditEdit->Visible()) << "refused: the box stays open";
    EXPECT_EQ(g.GetText(3, 2), "old");
    accept = true;
    PressKey(*g.EditEdit, vk::Return);
    EXPECT_FALSE(g.EditEdit->Visible());
    EXPECT_EQ(g.GetText(3, 2), "7");
    EXPECT_TRUE(g.Focused());
    EXPECT_EQ(tested, (std::vector<std::string>{"2,3=7", "2,3=7"}));
}

// A character and Enter typed at once: the character opens the box, Enter stores the value and
// closes it before the box's opening timer rings, and the ring shows no box again. The same for
// Escape, which cancels.
TEST_F(Editing, AKeyTypedAheadClosesTheBoxForGood) {
    struct Case {
        uint16_t key;
        const char* stored;
    } cases[] = {{vk::Return, "9"}, {vk::Escape, "old"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        g.SetText(3, 2, "old", false);
        OpenOn(3, 2);
        Type('9');
        ASSERT_TRUE(g.EditOpenTimer->Enabled()) << "the box's opening still to come";
        PressKey(g, c.key); // the keyboard's focus: the box the character opened
        EXPECT_FALSE(g.EditEdit->Visible());
        EXPECT_EQ(g.GetText(3, 2), c.stored);
        // The timer's ring, had it been left running.
        ASSERT_TRUE(RunUntil([&] { return !g.EditOpenTimer->Enabled(); }));
        Application->ProcessMessages();
        EXPECT_FALSE(g.EditEdit->Visible()) << "the box came back";
        EXPECT_TRUE(g.Focused());
    }
}

TEST_F(Editing, EnterWithoutAChangeAndEscapeStoreNothing) {
    g.SetText(3, 2, "same", false);
    OpenOn(3, 2);
    int tests = 0, sets = 0;
    g.OnTestEditText = [&](TObject*, int, int, const AnsiString) { return ++tests > 0; };
    g.SetStoreValuesInGrid(true);
    g.OnSetEditText = [&](TObject*, int, int, const AnsiString) { ++sets; };
    KeyUp(g, vk::F2);
    ASSERT_TRUE(g.EditEdit->Visible());
    EXPECT_EQ(g.EditEdit->Text(), "same");
    EXPECT_EQ(g.EditEdit->SelLength(), 4) << "the whole old text selected";
    PressKey(*g.EditEdit, vk::Return);
    EXPECT_FALSE(g.EditEdit->Visible());
    EXPECT_TRUE(g.Focused());
    KeyUp(g, vk::F2);
    TypeText(*g.EditEdit, "new");
    PressKey(*g.EditEdit, vk::Escape);
    EXPECT_FALSE(g.EditEdit->Visible());
    EXPECT_TRUE(g.Focused());
    EXPECT_EQ(g.GetText(3, 2), "same");
    EXPECT_EQ(tests, 0);
    EXPECT_EQ(sets, 0);
    // Neither Enter nor Escape on the grid opens an editor with a control character.
    PressKey(g, vk::Return);
    PressKey(g, vk::Escape);
    EXPECT_FALSE(g.EditEdit->Visible());
}

TEST_F(Editing, LeavingTheBoxCommitsAndOneEnterCommitsOnce) {
    auto* other = new TEdit(&f.Form());
    other->SetBounds(0, 0, 20, 10);
    OpenOn(3, 2);
    Type('a');
    RunUntil([&] { return !g.EditOpenTimer->Enabled(); });
    other->SetFocus();
    EXPECT_EQ(g.GetText(3, 2), "a") << "the exit commits";
    EXPECT_FALSE(g.EditEdit->Visible());

    // A handler that stores its own form of the text: Enter tests and stores once, although the
    // stored text then reads back differently from the box.
    std::string stored;
    int tests = 0, sets = 0;
    g.OnGetEditText = [&](TObject*, int, int, AnsiString& v) { v = stored; };
    g.OnTestEditText = [&](TObject*, int, int, const AnsiString) {
        ++tests;
        return true;
    };
    g.OnSetEditText = [&](TObject*, int, int, const AnsiString v) {
        ++sets;
        stored = v;
        for (char& c : stored)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    g.SetFocus();
    Type('b');
    RunUntil([&] { return !g.EditOpenTimer->Enabled(); });
    PressKey(*g.EditEdit, vk::Return);
    Application->ProcessMessages();
    EXPECT_EQ(stored, "B");
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(sets, 1);
}

TEST_F(Editing, NoEditorWhereEditingIsRefusedOrInRowMode) {
    g.OnCanEditCell = [](TObject*, int, int) { return false; };
    OpenOn(3, 2);
    Type('x');
    KeyUp(g, vk::F2);
    DoubleClick(*g.PaintBox, 125, 70);
    EXPECT_FALSE(g.EditEdit->Visible());
    g.OnCanEditCell = nullptr;
    g.SetOptions(goEditing | goRowSelect);
    MouseClick(*g.PaintBox, 125, 70);
    Type('x');
    KeyUp(g, vk::F2);
    EXPECT_FALSE(g.EditEdit->Visible());
}

TEST_F(Editing, WithoutEditingTheViewerShowsTheWholeTextReadOnly) {
    struct Case {
        std::string text;
        int col;
        bool scrolls;
    } cases[] = {
        {"ab", 2, false},
        {"", 2, false},
        {"a long market name that runs well past the right edge of the grid", 4, true},
    };
    for (const Case& c : cases) {
        g.SetText(3, c.col, c.text, false);
        g.SetRectSelected({c.col, 3, c.col, 3});
        g.SetFocus();
        KeyUp(g, vk::F2);
        ASSERT_NE(g.ScrollingEditor, nullptr);
        TLMVScrollingEditorForm& v = *g.ScrollingEditor;
        ASSERT_TRUE(v.Visible()) << c.text;
        EXPECT_TRUE(g.Focused()) << "the viewer does not take the focus";
        TCanvas& vc = v.PaintBox->Canvas();
        TPoint cell = g.ClientToScreen({c.col * 50, 60});
        EXPECT_EQ(v.Left(), cell.X);
        EXPECT_EQ(v.Top(), cell.Y);
        EXPECT_EQ(v.Height(), 20 + v.ScrollBar->Height());
        int need = std::max({vc.TextWidth("." + c.text + "."), 50, vc.TextWidth(".WWW.")});
        int room = g.GridWidthP() - c.col * 50;
        EXPECT_EQ(v.Width(), std::min(need, room)) << c.text;
        EXPECT_EQ(v.ScrollBar->Max(), c.scrolls ? need - room : 0);
        if (c.scrolls) {
            RenderToPng(f.Form(), PngPath(KOVA_BINARY_DIR, "grid-viewer-grid"));
            RenderToPng(v, PngPath(KOVA_BINARY_DIR, "grid-viewer"));
            v.ScrollBar->SetPosition(v.ScrollBar->Max());
            RenderToPng(v, PngPath(KOVA_BINARY_DIR, "grid-viewer-scrolled"));
        }
        // Keys do nothing while it shows; the next press closes it.
        PressKey(g, vk::Down);
        EXPECT_EQ(g.GetRectSelected().Top, 3);
        MouseClick(*g.PaintBox, 10, 250);
        EXPECT_FALSE(v.Visible());
    }
}

TEST_F(Editing, ATestHandlerThatRaisesKeepsEnterFromTheFormsDefaultButton) {
    Responder responder;
    responder.Answer(MsgResult::OK);
    auto* ok = new TButton(&f.Form());
    ok->SetBounds(0, 0, 10, 10);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    g.OnTestEditText = [](TObject*, int, int, const AnsiString) -> bool { throw EErrort("not a price"); };
    OpenOn(3, 2);
    Type('x');
    RunUntil([&] { return !g.EditOpenTimer->Enabled(); });
    PressKey(*g.EditEdit, vk::Return);
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, "not a price");
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(g.EditEdit->Visible()) << "nothing stored, the box stays";
    EXPECT_EQ(g.GetText(3, 2), "");
}
