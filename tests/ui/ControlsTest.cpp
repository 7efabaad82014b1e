// The owner-drawn control base, the string grid, speed buttons, message-box keys, the splitter and
// the hooks the core library reaches the user interface through.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "Util/RandomRound.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

using namespace ui::testing;

namespace {

// Records what reaches an owner-drawn control.
class TKeyGrid : public TCustomControl {
public:
    explicit TKeyGrid(TWinControl* parent) : TCustomControl(parent) {}
    // Key codes in the order they came. A character sent with key code 0 adds nothing here, which
    // is how a test tells key downs from characters.
    std::vector<uint16_t> downs;
    std::string chars;
    int wheel = 0;
    // Counted before failPaint is looked at, so a paint that throws is counted too.
    int paints = 0;

protected:
    void KeyDown(uint16_t& key, TShiftState shift) override {
        downs.push_back(key);
        // The key is recorded first because the base class gets it by reference and may change it.
        TCustomControl::KeyDown(key, shift);
    }
    void KeyPress(char& key) override {
        // Thrown before the character is stored, so chars shows what was handled without an error.
        if (key == '!') throw std::runtime_error("no exclamations");
        chars += key;
    }
    bool MouseWheel(TShiftState, int delta, TPoint) override {
        // Deltas are summed: a turn of -120 followed by one of 120 leaves 0.
        wheel += delta;
        return true;
    }
    void Paint() override {
        ++paints;
        if (failPaint) throw std::runtime_error("paint failed");
    }

public:
    // Stays in force until a test clears it: while it is true, every paint throws again and can
    // add another message.
    bool failPaint = false;
};

// Gives a test a form that is already on the screen and takes it down afterwards. Tests put their
// controls on the form with new; one that deletes a control itself does so in its own body, before
// TearDown destroys the form. TearDown runs when the locals of the test body are gone, so a
// handler that captured them by reference must not be set off by hiding or destroying the form.
struct Shown : ::testing::Test {
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(300, 200);
        form->ShowForm();
    }
    void TearDown() override {
        form->HideForm();
        form.reset();
    }
    // Declared before the form, so it is destroyed after it and can still take messages while the
    // form goes away.
    Responder responder;
    std::unique_ptr<TForm> form;
};

using Controls = Shown;

} // namespace

TEST_F(Controls, OwnerDrawnControlGetsTabEnterEscAndEightBitCharacters) {
    auto* ok = new TButton(form.get());
    // With a default button on the form, an Enter that the grid failed to take would show up in
    // okClicks.
    ok->SetDefault(true);
    int okClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    auto* g = new TKeyGrid(form.get());
    g->SetBounds(0, 40, 200, 100);
    PressKey(*g, vk::Tab, 0, '\t');
    PressKey(*g, vk::Return, 0, '\r');
    PressKey(*g, vk::Escape, 0, 27);
    // Key code 0 sends a character without a key down, so downs ends with three entries and chars
    // with four. 0xE9 lies outside ASCII and has to arrive as that one byte, not as a two-byte
    // UTF-8 sequence.
    PressKey(*g, 0, 0, '\xE9');
    // The parentheses around the vector keep the commas of its list inside one macro argument.
    EXPECT_EQ(g->downs, (std::vector<uint16_t>{vk::Tab, vk::Return, vk::Escape}));
    EXPECT_EQ(g->chars, "\t\r\x1B\xE9");
    EXPECT_EQ(okClicks, 0) << "Enter went to the control, not to the default button";
    EXPECT_TRUE(g->Focused());
    // When it does not want Enter, the default button takes it.
    g->WantReturns = false;
    // The same key as before, now with the opposite outcome: the button's OnClick runs and
    // okClicks goes from 0 to 1.
    PressKey(*g, vk::Return, 0, '\r');
    EXPECT_EQ(okClicks, 1);
    Wheel(*g, 10, 10, -120);
    EXPECT_EQ(g->wheel, -120);
}

TEST_F(Controls, AnExceptionInAControlsOwnKeyHandlingIsShown) {
    auto* g = new TKeyGrid(form.get());
    g->SetBounds(0, 0, 50, 50);
    // KeyPress throws on this character. PressKey still returns normally, since the exception is
    // turned into a message on the way out.
    PressKey(*g, 0, 0, '!');
    PressKey(*g, 0, 0, 'a');
    // Asserted, not just expected, because the next line reads the first message and would index
    // an empty list.
    ASSERT_GE(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, "no exclamations");
    EXPECT_EQ(g->chars, "a") << "the program goes on";
}

TEST_F(Controls, AnExceptionWhilePaintingIsShownAfterThePaint) {
    auto* g = new TKeyGrid(form.get());
    g->SetBounds(0, 0, 50, 50);
    g->failPaint = true;
    // The snapshot makes the form paint at once, so Paint has thrown by the time this returns, yet
    // no message may be up: a box opened in the middle of a paint would need painting itself.
    Snapshot(*form);
    EXPECT_GE(g->paints, 1);
    EXPECT_TRUE(responder.Messages().empty()) << "not inside the paint";
    // Cleared before the event loop runs. A further paint in the loop would otherwise throw again
    // and could spoil the exact count of one message.
    g->failPaint = false;
    RunUntil([&] { return !responder.Messages().empty(); });
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text, "paint failed");

    // The same for a paint box's OnPaint.
    auto* box = new TPaintBox(form.get());
    box->SetBounds(60, 0, 50, 50);
    // Captured by reference, so the handler can be made to succeed once the snapshot has provoked
    // the failure.
    bool fail = true;
    box->OnPaint = [&](TObject*) {
        if (fail) throw std::runtime_error("chart failed");
    };
    Snapshot(*form);
    // Still the one message from the grid: the paint box's error is also held back until the event
    // loop runs.
    EXPECT_EQ(responder.Messages().size(), 1u);
    fail = false;
    RunUntil([&] { return responder.Messages().size() > 1; });
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[1].text, "chart failed");
}

TEST_F(Controls, StringGridCellsAndARefusedCell) {
    auto* grid = new TStringGrid(form.get());
    grid->SetColCount(3);
    grid->SetRowCount(4);
    // Added to the options already set, so the grid's other defaults stay as they are.
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCell(1, 0, "P/L");
    // Column comes first, then row: this is column 1, row 2.
    grid->SetCell(1, 2, "-12.5");
    EXPECT_EQ(grid->Cell(1, 2), "-12.5");
    EXPECT_EQ(grid->Cell(9, 9), "") << "outside the grid";
    // Turns down a single cell, column 2 of row 3, and lets the others through. For (1, 2) the
    // bracket is false, so can becomes true.
    grid->OnSelectCell = [](TObject*, int col, int row, bool& can) { can = !(col == 2 && row == 3); };
    EXPECT_TRUE(grid->MoveTo(1, 2));
    EXPECT_FALSE(grid->MoveTo(2, 3));
    // A refused move leaves the current cell where the last accepted one put it, at (1, 2).
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_FALSE(grid->MoveTo(0, 1)) << "fixed column";
    // Rows 0 and 1 remain, so the current row 2 no longer exists and is pulled back to the last
    // row, 1.
    grid->SetRowCount(2);
    EXPECT_EQ(grid->Row(), 1);
    std::string edited;
    grid->OnSetEditText = [&](TObject*, int c, int r, const std::string& v) {
        edited = std::to_string(c) + "," + std::to_string(r) + "=" + v;
    };
    // Does what finishing an edit does: the text is stored in the cell and OnSetEditText is told
    // the column, row and value.
    grid->CellEdited(1, 1, "7");
    EXPECT_EQ(edited, "1,1=7");
    EXPECT_EQ(grid->Cell(1, 1), "7");
    grid->SetRowCount(10);
    grid->SetSelection({1, 0, 1, 20}); // clipped to the cells that are not fixed
    // Row 0 is fixed, so the top moves from 0 to 1; with 10 rows the last one is 9, so the bottom
    // moves from 20 to 9. The current row follows the top of the selection.
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 1, 9}));
    EXPECT_EQ(grid->Row(), 1);
}

namespace {
// A one-column grid of values under a header row, editable, as a list of numbers is kept.
TStringGrid* ValueGrid(TForm& form) {
    auto* grid = new TStringGrid(&form);
    grid->SetBounds(0, 0, 120, 150);
    grid->SetColCount(1);
    // With a single column, a fixed one would leave no cell to move to or edit.
    grid->SetFixedCols(0);
    // Row 0 is the header, which leaves rows 1 to 6 for values.
    grid->SetRowCount(7);
    grid->SetDefaultRowHeight(18);
    grid->SetDefaultColWidth(100);
    // Replaces the whole option set. goRangeSelect is what lets a shift-click extend the
    // selection, and goEditing what lets typing open the cell editor.
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing);
    return grid;
}
// A y in the middle of a row: with rows of 18, row 2 gives 36 + 9 + 1 = 46. It holds while the
// rows have the default height and the grid is not scrolled.
int RowY(const TStringGrid& grid, int row) {
    return row * grid.DefaultRowHeight() + grid.DefaultRowHeight() / 2 + 1;
}
void Click(TStringGrid& grid, int row, TShiftState shift = 0) {
    // An x of 30 is well inside the one column, which is 100 wide.
    MouseClick(grid, 30, RowY(grid, row), mbLeft, shift);
}
} // namespace

TEST_F(Controls, StringGridEditsReachTheCellBeforeAMoveAndEnterCommitsThem) {
    TStringGrid* grid = ValueGrid(*form);
    std::vector<std::string> events;
    // The cell is read back inside the handler, so the recorded text proves that the edit was
    // already stored when the commit was announced.
    grid->OnEditCommit = [&](TObject*, int c, int r) {
        events.push_back("commit " + std::to_string(c) + "," + std::to_string(r) + "=" + grid->Cell(c, r));
    };
    // Records what row 2 holds at the moment the move is asked about. The bool is left alone, so
    // the moves go through.
    grid->OnSelectCell = [&](TObject*, int, int r, bool&) {
        events.push_back("select " + std::to_string(r) + " with row 2=" + grid->Cell(0, 2));
    };
    Click(*grid, 1);
    TypeText(*grid, "12.5");
    ASSERT_TRUE(grid->EditorMode());
    PressKey(*grid, vk::Return, 0, '\r');
    // The editor may close after PressKey has returned, so the loop runs until it is shut and both
    // the select and the commit have arrived.
    RunUntil([&] { return !grid->EditorMode() && events.size() == 2; });
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cell(0, 1), "12.5");

    // Typed into row 2 and left by a click: the text is in its cell when the move is asked about.
    Click(*grid, 2);
    TypeText(*grid, "-7");
    Click(*grid, 3);
    Application->ProcessMessages();
    // Escape drops an edit: no commit.
    TypeText(*grid, "9");
    PressKey(*grid, vk::Escape);
    // A few turns of the event loop give a late commit the chance to show up before its absence is
    // checked.
    for (int i = 0; i < 3; ++i)
        Application->ProcessMessages();
    EXPECT_EQ(grid->Cell(0, 3), "");
    // Leaving row 2 by a click stored "-7" without an OnEditCommit: in this list the commit
    // belongs to Enter alone.
    EXPECT_EQ(events, (std::vector<std::string>{"select 1 with row 2=", "commit 0,1=12.5",
                                                "select 2 with row 2=", "select 3 with row 2=-7"}));
}

TEST_F(Controls, StringGridKeyUpsReachOnKeyUpOnceWhetherTheCellIsEditedOrNot) {
    TStringGrid* grid = ValueGrid(*form);
    std::vector<std::string> ups;
    // With key preview the form is told of a key before the grid, so each release should give one
    // "form" entry followed by one "grid" entry.
    form->SetKeyPreview(true);
    form->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) {
        ups.push_back("form " + std::to_string(key));
    };
    std::vector<bool> editing;
    // Notes whether the editor was open at the release, to show that the keys typed into it still
    // reach the grid's handler.
    grid->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) {
        ups.push_back("grid " + std::to_string(key));
        editing.push_back(grid->EditorMode());
    };
    Click(*grid, 1);
    // Moves from row 1 to row 2, which is why the typed text is looked for in row 2 below.
    PressKey(*grid, vk::Down);
    ASSERT_FALSE(grid->EditorMode());
    TypeText(*grid, "ab");
    ASSERT_TRUE(grid->EditorMode()) << "the first key opened the cell editor";
    PressKey(*grid, vk::Back);
    PressKey(*grid, vk::Return, 0, '\r');
    RunUntil([&] { return !grid->EditorMode(); });
    EXPECT_EQ(grid->Cell(0, 2), "a");
    // Letter keys report the code of the capital, 65 for a and 66 for b; 40 is Down, 8 Backspace
    // and 13 Enter. A release passed on twice would appear as an extra entry.
    EXPECT_EQ(ups, (std::vector<std::string>{"form 40", "grid 40", "form 65", "grid 65", "form 66", "grid 66",
                                             "form 8", "grid 8", "form 13", "grid 13"}));
    ASSERT_EQ(editing.size(), 5u);
    EXPECT_EQ(editing[0], false);
    // Entries 1 to 3 are a, b and Backspace. Enter, entry 4, is left out because the closing of
    // the editor is only waited for afterwards.
    EXPECT_EQ((std::vector<bool>{editing[1], editing[2], editing[3]}), (std::vector<bool>(3, true)))
        << "typed into the cell editor";
}

TEST_F(Controls, StringGridSelectsRangesOfRowsAndARefusedMoveSelectsNothingNew) {
    TStringGrid* grid = ValueGrid(*form);
    // Rows chosen by the user: a click and a shift-click.
    Click(*grid, 2);
    // Extends the selection from the row clicked before, 2, down to this one.
    Click(*grid, 4, ssShift);
    EXPECT_EQ(grid->Selection(), (TGridRect{0, 2, 0, 4}));
    // And by the program.
    grid->SetSelection({0, 1, 0, 3});
    EXPECT_EQ(grid->Selection(), (TGridRect{0, 1, 0, 3}));
    // Selecting from code also moves the current row, to the top of the range.
    EXPECT_EQ(grid->Row(), 1);

    // A cell that refuses to be left: neither a click nor a key marks another row.
    grid->OnSelectCell = [&](TObject*, int, int, bool& can) { can = false; };
    // The refused click still has an effect: the range of rows 1 to 3 shrinks to the current cell
    // in row 1. What must not happen is that row 5 gets marked or becomes current.
    Click(*grid, 5);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Selection(), (TGridRect{0, 1, 0, 1}));
    PressKey(*grid, vk::Down);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Selection(), (TGridRect{0, 1, 0, 1}));
}

TEST_F(Controls, StringGridContentWidthHoldsTheWidestTextUncut) {
    TStringGrid* grid = ValueGrid(*form);
    const std::string longest = "Total Net Profit/Low Point in Equity Curve";
    // A shorter text in the same column, so the width has to come from comparing rows.
    grid->SetCell(0, 2, "short");
    grid->SetCell(0, 5, longest);
    grid->SetColWidth(0, grid->ContentWidth(0));
    const QFontMetrics fm(grid->Widget()->font());
    // Qt's item views leave this margin, the focus frame's plus one, on both sides of a cell's
    // text.
    const int margin =
        grid->Widget()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid->Widget()) + 1;
    // The width left for text in a cell: the view cuts a text with "..." when it does not fit.
    const int room = grid->ColWidth(0) - 1 - 2 * margin;
    // elidedText returns its input unchanged when it fits, so equality means that nothing was cut.
    // Two pixels less must cut it, which keeps the spare room below two pixels.
    EXPECT_EQ(fm.elidedText(QString::fromStdString(longest), Qt::ElideRight, room).toStdString(), longest);
    EXPECT_NE(fm.elidedText(QString::fromStdString(longest), Qt::ElideRight, room - 2).toStdString(), longest)
        << "no wider than needed";
}

TEST_F(Controls, SpeedButtonsOfAGroupStayDownOneAtATime) {
    std::vector<TSpeedButton*> b;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        b.push_back(new TSpeedButton(form.get()));
        // The shared non-zero index is what makes the three buttons one group.
        b.back()->SetGroupIndex(1);
        // Steps of 30 with a width of 28 keep the buttons apart, so a click at (5, 5) hits the
        // button it is meant for.
        b.back()->SetBounds(i * 30, 0, 28, 22);
        b.back()->OnClick = [&](TObject*) { ++clicks; };
    }
    b[0]->SetDown(true);
    EXPECT_EQ(clicks, 0) << "Down from code is no click";
    MouseClick(*b[2], 5, 5);
    EXPECT_TRUE(b[2]->Down());
    EXPECT_FALSE(b[0]->Down());
    // The button is already down and remains so, but OnClick runs all the same, which makes two
    // clicks in total.
    MouseClick(*b[2], 5, 5);
    EXPECT_TRUE(b[2]->Down()) << "no AllowAllUp: stays down";
    EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, SplitterDragResizesTheControlBeforeIt) {
    auto* left = new TPanel(form.get());
    left->SetAlign(alLeft);
    left->SetWidth(100);
    auto* split = new TSplitter(form.get());
    split->SetAlign(alLeft);
    // Puts the splitter to the right of the panel so that the alignment places it after the panel;
    // the layout then moves it up against the panel's edge at 100.
    split->SetLeft(101);
    auto* rest = new TPanel(form.get());
    rest->SetAlign(alClient);
    ASSERT_EQ(split->Left(), 100);
    MouseDown(*split, 1, 50);
    MouseMove(*split, 41, 50);
    MouseUp(*split, 41, 50);
    // The mouse went from x 1 to x 41, so the panel grows by 40, from 100 to 140. The splitter
    // takes 3 more, and the remaining panel starts at 143.
    EXPECT_EQ(left->Width(), 140);
    EXPECT_EQ(rest->Left(), 143);
}

TEST(MessageBoxKeys, EscAndTheCloseBoxAnswerAsTheSystemBoxesDo) {
    struct Case {
        MsgButtons buttons;
        bool esc; // Esc, else the close box
        MsgResult expected;
    };
    // A box with OK alone answers OK to both ways of closing it, while one with a Cancel button
    // answers Cancel. Yes/No is tested apart, since neither way closes it.
    const Case cases[] = {
        {MsgButtons::OK, true, MsgResult::OK},
        {MsgButtons::OKCancel, true, MsgResult::Cancel},
        {MsgButtons::YesNoCancel, true, MsgResult::Cancel},
        {MsgButtons::OK, false, MsgResult::OK},
        {MsgButtons::YesNoCancel, false, MsgResult::Cancel},
    };
    for (const Case& c : cases) {
        Responder r;
        // The hook runs while MessageBox is waiting and gets the box's own form. The hook has to
        // end the box, as MessageBox returns only after that.
        ui::SetModalHook([&](TForm& f) {
            if (c.esc)
                f.DialogKey(vk::Escape, 0);
            else
                f.WindowCloseRequested();
        });
        EXPECT_EQ(MessageBox("Caption", "Text", c.buttons), c.expected);
    }
    // A Yes/No box must be answered: Esc and the close box do nothing.
    Responder r;
    int round = 0;
    ui::SetModalHook([&](TForm& f) {
        f.DialogKey(vk::Escape, 0);
        f.WindowCloseRequested();
        ++round;
        // Still modal after both attempts, so the answer comes from the No button pressed next. A
        // round of exactly 1 shows that the press ended the wait.
        EXPECT_TRUE(f.Modal());
        Responder::FindControl(f, "No")->Click();
    });
    EXPECT_EQ(MessageBox("Caption", "Sure?", MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(round, 1);
}

TEST(CoreHooks, TheCoreLibraryReachesTheLayer) {
    Responder r;
    // Queued before the call, because MessageBox does not return until it has an answer.
    r.Answer(MsgResult::No);
    EXPECT_EQ(Ui().MessageBox("Exception", "From the core", MsgButtons::YesNo, MsgIcon::Error),
              MsgResult::No);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].caption, "Exception");
    // A system colour is turned into its actual red, green and blue, whereas a plain colour such
    // as clRed comes back unchanged.
    EXPECT_EQ(Ui().ColorToRGB(clHighlight), RGB(10, 36, 106));
    EXPECT_EQ(Ui().ColorToRGB(clRed), clRed);
    // The busy cursor is counted: two pushes and one pop leave a depth of 1, and it takes the
    // second pop to reach 0.
    Ui().PushBusyCursor();
    Ui().PushBusyCursor();
    Ui().PopBusyCursor();
    EXPECT_EQ(ui::BusyDepth(), 1);
    Ui().PopBusyCursor();
    EXPECT_EQ(ui::BusyDepth(), 0);
    TForm form(nullptr);
    auto* box = new TPaintBox(&form);
    Ui().ShowHintAt(box, "Profit: 12.50", 10, 10);
    EXPECT_EQ(Ui().CurrentHint(), "Profit: 12.50");
    Ui().ReleaseMouseCapture();
}

TEST(MessageBoxLook, ABoxSizesToItsTextAndIsRendered) {
    Responder r;
    int width = 0;
    ui::SetModalHook([&](TForm& f) {
        // Drawn and measured before OK is pressed, since the press ends the box. The width is kept
        // in a local because the form is at hand only inside the hook.
        RenderToPng(f, PngPath(KOVA_BINARY_DIR, "message-box"));
        width = f.ClientWidth();
        Responder::FindControl(f, "OK")->Click();
    });
    Application->SetTitle("QrxKOVA");
    MessageBox("Error", "You have fewer than three profit/losses!\nRepeatable results are not possible.",
               MsgButtons::OK, MsgIcon::Error);
    EXPECT_GT(width, 250);
}

TEST_F(Controls, MemoLinesAndTextAgree) {
    auto* m = new TMemo(form.get());
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    for (int i = 0; i < 3; ++i)
        m->Lines().Add("line " + std::to_string(i));
    // Lines are joined by CR LF with none after the last one.
    EXPECT_EQ(m->Text(), "line 0\r\nline 1\r\nline 2");
    EXPECT_EQ(changes, 3);
    m->Lines().Clear();
    EXPECT_EQ(m->Text(), "");
    m->SetText("a\r\nb");
    EXPECT_EQ(m->Lines().Count(), 2);
    TypeText(*m, "c");
    EXPECT_EQ(m->Lines().Count(), 2);
    // "a\r\nb" is 4 characters, as the line break counts as two, and the typed c makes 5.
    EXPECT_EQ(m->Text().size(), 5u);
}

TEST_F(Controls, PageControlChangesOnlyForTheUser) {
    auto* pc = new TPageControl(form.get());
    pc->SetAlign(alClient);
    auto* events = new TTabSheet(pc);
    events->SetCaption("Event Calendar");
    auto* exchanges = new TTabSheet(pc);
    exchanges->SetCaption("Exchange List");
    auto* onPage = new TButton(exchanges);
    onPage->SetCaption("On the page");
    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };
    // A page chosen from code becomes the active one without OnChange. Page indexes follow the
    // order in which the sheets were created.
    pc->SetActivePage(exchanges);
    EXPECT_EQ(pc->ActivePage(), exchanges);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(exchanges->PageIndex(), 1);
    RenderToPng(*form, PngPath(KOVA_BINARY_DIR, "page-control"));
}

TEST_F(Controls, TreeNodesKeepCreationOrderAndSelectionOrder) {
    auto* tree = new TTreeView(form.get());
    tree->SetBounds(0, 0, 200, 180);
    tree->SetMultiSelect(true);
    TTreeNode* root = tree->AddChild(nullptr, "Show All");
    TTreeNode* energy = tree->AddChild(root, "Energy");
    TTreeNode* oil = tree->AddChild(energy, "Oil");
    // Index 3 comes from walking the tree from the top, children before the next sibling: Show All
    // 0, Energy 1, Oil 2, Metals 3.
    TTreeNode* metals = tree->AddChild(root, "Metals");
    tree->FullExpand();
    EXPECT_EQ(root->AbsoluteIndex(), 0);
    EXPECT_EQ(oil->AbsoluteIndex(), 2);
    EXPECT_EQ(metals->AbsoluteIndex(), 3);
    EXPECT_EQ(tree->Item(2), oil);
    EXPECT_EQ(oil->Parent(), energy);
    // Metals is selected before Energy although it stands below it, so Selections can be seen to
    // follow the order of selecting and not that of the tree.
    metals->SetSelected(true);
    energy->SetSelected(true);
    ASSERT_EQ(tree->SelectionCount(), 2);
    EXPECT_EQ(tree->Selections(0), metals);
    EXPECT_EQ(tree->Selections(1), energy);
    // Choosing one node this way replaces the multiple selection instead of adding to it.
    tree->SetSelected(root);
    EXPECT_EQ(tree->SelectionCount(), 1);
    EXPECT_EQ(tree->Selected(), root);
    tree->Clear();
    EXPECT_EQ(tree->Count(), 0);
}

// A disabled button shows grey text, also when its font colour was set, so the user sees that it
// cannot be pressed.
TEST_F(Controls, DisabledButtonTextIsGrey) {
    // Finds the darkest pixel of a control as the sum of its three channels, from 0 for black to
    // 765 for white. The sum makes the order of the channels in the pixel irrelevant.
    auto darkest = [](TControl& c) {
        std::unique_ptr<TBitmap> shot = Snapshot(c);
        int best = 255 * 3;
        for (int y = 0; y < shot->Height(); ++y)
            for (int x = 0; x < shot->Width(); ++x) {
                const uint32_t p = static_cast<uint32_t>(shot->Canvas().Pixel(x, y));
                best = std::min(best, static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)));
            }
        return best;
    };
    for (bool fontColourSet : {false, true}) {
        auto* enabled = new TButton(form.get());
        auto* disabled = new TButton(form.get());
        for (TButton* b : {enabled, disabled}) {
            b->SetCaption("Next >");
            if (fontColourSet) b->Font().SetColor(clBlack);
        }
        disabled->SetEnabled(false);
        // Enabled text is (near) black; disabled text is nowhere darker than the grey text colour.
        EXPECT_LT(darkest(*enabled), 120) << fontColourSet;
        // 3 * 0x60 is 288, the sum for a grey of 96 in each channel. Since the whole button is
        // searched, its frame has to stay lighter than that as well.
        EXPECT_GT(darkest(*disabled), 3 * 0x60) << fontColourSet;
        delete enabled;
        delete disabled;
    }
}

// Showing a hint at a point makes it the control's hint as well as the application's.
TEST_F(Controls, HintShownAtAPointBecomesTheControlsHint) {
    auto* box = new TPaintBox(form.get());
    box->SetBounds(10, 10, 100, 50);
    ShowControlHint(box, "Capital $100", 20, 20);
    EXPECT_EQ(box->Hint(), "Capital $100");
    EXPECT_EQ(Ui().CurrentHint(), "Capital $100");
}

// An owner-drawn control shown again draws what it holds now, as a window made visible is painted
// afresh: what it drew while hidden, or before it was hidden, is not what the user sees after a
// change of its content that nothing marked for repainting. The content changes once by itself
// being hidden and once by the form that holds it being hidden.
TEST_F(Controls, AnOwnerDrawnControlShownAgainDrawsItsContentAsItIsNow) {
    for (bool hideTheForm : {false, true}) {
        auto* box = new TPaintBox(form.get());
        box->SetBounds(0, 0, 40, 30);
        // Stands for the content of the control. The handler reads it by reference, so changing it
        // alone marks nothing for repainting.
        TColor colour = clRed;
        box->OnPaint = [&](TObject*) {
            box->Canvas().Brush().Color = colour;
            box->Canvas().FillRect({0, 0, box->Width(), box->Height()});
        };
        // (20, 15) is the middle of the 40 by 30 box. The snapshot lives until the end of the
        // expression, long enough for its pixel to be read.
        auto centre = [&] { return Snapshot(*box)->Canvas().Pixel(20, 15); };
        ASSERT_EQ(centre(), clRed);
        TControl& hidden = hideTheForm ? static_cast<TControl&>(*form) : *box;
        hidden.SetVisible(false);
        colour = clBlue;
        box->Repaint();  // while hidden, drawn at once from the content as it was then
        colour = clLime; // and changed again, with nothing marked for repainting
        if (hideTheForm)
            form->ShowForm();
        else
            hidden.SetVisible(true);
        // The colour tells which picture is seen: red is the one from before the hiding, blue the
        // one drawn while hidden, lime the content as it is now.
        EXPECT_EQ(centre(), clLime) << (hideTheForm ? "form shown again" : "control shown again");
        RenderToPng(*form,
                    PngPath(KOVA_BINARY_DIR, hideTheForm ? "shown-again-form" : "shown-again-control"));
        // The handler refers to this pass's colour, and the next pass puts its own box in the same
        // place, so this one has to go first.
        delete box;
    }
}

TEST_F(Controls, SyncingWithTheWindowSystemPaintsWhatIsMarkedForRepainting) {
    auto* box = new TPaintBox(form.get());
    box->SetBounds(0, 0, 40, 30);
    int paints = 0;
    box->OnPaint = [&](TObject*) { ++paints; };
    // Gets the first paint of the new box out of the way, so that the count taken next changes
    // only through the marking below.
    Application->SyncWithWindowSystem();
    const int before = paints;
    box->InvalidateRect({5, 5, 10, 10});
    EXPECT_EQ(paints, before) << "marking alone paints nothing";
    Application->SyncWithWindowSystem();
    EXPECT_EQ(paints, before + 1);
    // Removed while paints still exists, so that the handler cannot count into it during TearDown.
    delete box;
}

// What is drawn outside the paint handler in separate places reaches the window itself, each place
// as drawn and nothing else changed (the window's own content, as the window system holds it).
TEST_F(Controls, DrawingsOutsideThePaintReachTheWindow) {
    auto* box = new TPaintBox(form.get());
    box->SetBounds(0, 0, 60, 40);
    box->OnPaint = [&](TObject*) {
        box->Canvas().Brush().Color = clRed;
        box->Canvas().FillRect({0, 0, box->Width(), box->Height()});
    };
    // The red background has to be in the window before the direct drawing; a paint coming later
    // would run the handler and cover the blue with red.
    Application->SyncWithWindowSystem();
    box->Canvas().Brush().Color = clBlue;
    box->Canvas().FillRect({2, 2, 6, 6});
    // Far from the first rectangle on purpose: (30, 20) lies between the two and must stay red,
    // which it would not if the area spanning both were filled.
    box->Canvas().FillRect({50, 30, 55, 35});
    Application->SyncWithWindowSystem();
    QWidget* window = box->Widget()->window();
    // Read back from the screen rather than from the control, so the test sees what the window
    // system really holds.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    // The picture covers the whole window, so the box's own coordinates are shifted by its place
    // in it.
    const QPoint origin = box->Widget()->mapTo(window, QPoint(0, 0));
    auto at = [&](int x, int y) {
        const QRgb c = shown.pixel(origin + QPoint(x, y));
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(at(3, 3), clBlue);
    EXPECT_EQ(at(52, 32), clBlue);
    EXPECT_EQ(at(30, 20), clRed);
    EXPECT_EQ(at(7, 7), clRed);
    delete box;
}
