// The Enter Data dialog driven as a user would: typing, Delete, Select All, Save, Print, the
// statistics grid, OK and Cancel.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "KOVA/EnterDataF.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

using ui::testing::Responder;

namespace {

// The folder is made on each call, so a test can write to the path straight away;
// create_directories accepts a folder that is already there. Folders inside the name itself are
// not made: "missing/saved.txt" gives a path whose parent does not exist, and the save test counts
// on that.
std::string TempPath(const std::string& name) {
    const std::string dir = std::string(KOVA_BINARY_DIR) + "/test-tmp/enterdata";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

// Binary mode keeps the line ends as they are on disk, so a comparison is exact to the byte. A
// file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Copies the list into a vector, which gtest compares as a whole and prints when it differs. The
// comparison of doubles is exact.
std::vector<double> Values(const ScalingList<double>& list) {
    return {list.begin(), list.end()};
}

// The form holds a pointer to the list. Members are destroyed in reverse order, so the list must
// stay declared above the form to outlive it.
struct EnterData : ::testing::Test {
    ScalingList<double> list;
    std::unique_ptr<TEnterDataForm> form{new TEnterDataForm(nullptr)};

    // Adds to whatever the list already holds and does not clear it first. A test that calls it
    // twice must have emptied the list in between. The pointer is set before LoadPLList, which
    // fills the grid from that list.
    void Open(std::initializer_list<double> values) {
        for (double v : values)
            list.Add(v);
        form->PLList = &list;
        form->LoadPLList();
    }
    // Finds a statistic by its label, so tests do not depend on row numbers; row 0 is skipped
    // because it holds the headings. A label that is not there yields "(no row)", which then shows
    // up in the failed comparison. That string is static because a reference to it is returned.
    const std::string& Stat(const char* label) {
        for (int r = 1; r < form->PerfGrid->RowCount(); ++r)
            if (form->PerfGrid->Cell(0, r) == label) return form->PerfGrid->Cell(1, r);
        static const std::string none = "(no row)";
        return none;
    }
    // Where row r of the profit/loss grid is on the screen.
    int RowY(int r) const {
        // The middle of the row, plus one pixel. With rows 24 high, row 2 gives 48 + 12 + 1 = 61.
        // This holds while the rows above have the default height and the grid is not scrolled.
        return r * form->PLGrid->DefaultRowHeight() + form->PLGrid->DefaultRowHeight() / 2 + 1;
    }
    void ClickRow(int r, TMouseButton button = mbLeft, TShiftState shift = 0) {
        ui::testing::MouseClick(*form->PLGrid, 30, RowY(r), button, shift);
    }
    // Types into row r: a click on the cell, the edit the grid's editor hands over, then Enter.
    void TypeInto(int r, const std::string& text) {
        // The click makes row r current before its text arrives. Enter then has the form read the
        // grid back, so a bad text would raise its error here.
        ClickRow(r);
        form->PLGrid->CellEdited(0, r, text);
        ui::testing::PressKey(*form->PLGrid, vk::Return, 0, '\r');
    }
};

} // namespace

TEST_F(EnterData, AnEmptyListGivesTwentyEmptyRowsAndZeroStatistics) {
    Open({});
    // One heading row and twenty rows for values.
    EXPECT_EQ(form->PLGrid->RowCount(), 21);
    EXPECT_EQ(form->PLGrid->Cell(0, 0), "Profit/Loss per trade");
    // One heading row and 29 statistics.
    EXPECT_EQ(form->PerfGrid->RowCount(), 30);
    EXPECT_EQ(form->PerfGrid->Cell(0, 0), "Statistic");
    EXPECT_EQ(form->PerfGrid->Cell(1, 0), "Value");
    // With no trades, the averages and ratios have nothing to divide by; they must show as zero
    // rather than as nan or inf.
    EXPECT_EQ(Stat("Total Net Profit"), "0.000000");
    EXPECT_EQ(Stat("Total # of trades"), "0");
    EXPECT_EQ(Stat("Percent Profitable"), "0.000000%");
    EXPECT_EQ(Stat("Profit Factor"), "0.000000");
    EXPECT_EQ(Stat("Average trade +/- Stdev"), "0.000000/0.000000");
    EXPECT_EQ(Stat("Largest loss % of Net Profit"), "0.000000%");
}

TEST_F(EnterData, StatisticsGridRows) {
    // The equity runs 10, 30, 25, 20. It does not fall below zero, so the low point is 0 and the
    // ratio to it is shown as 0. The one drawdown is from 30 to 20, so maximum and average are
    // both -10 with no deviation.
    Open({10, 20, -5, -5});
    const char* cells[] = {"10.000000", "20.000000", "-5.000000", "-5.000000"};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(form->PLGrid->Cell(0, r), cells[r - 1]);
    // The deviations from the mean of 5 are 5, 15, -10 and -10. Their squares add up to 450, and
    // 450 / 3 = 150 has the root 12.247449, so the divisor is the number of trades less one. The
    // profit factor is 30 / 10 = 3, and the largest loss is 5 / 20 = 25% of the net profit.
    const std::pair<const char*, const char*> rows[] = {
        {"Total Net Profit", "20.000000"},
        {"Gross Profit", "30.000000"},
        {"Gross Loss", "-10.000000"},
        {"Total # of trades", "4"},
        {"Number winning trades", "2"},
        {"Number losing trades", "2"},
        {"Percent Profitable", "50.000000%"},
        {"Largest winning trade", "20.000000"},
        {"Average winning trade", "15.000000"},
        {"Largest losing trade", "-5.000000"},
        {"Average losing trade", "-5.000000"},
        {"Ratio avg win/avg loss", "3.000000"},
        {"Average trade (win & loss)", "5.000000"},
        {"Max consec. Winners", "2"},
        {"Max consec. Losers", "2"},
        {"Profit Factor", "3.000000"},
        {"Low Point in Equity Curve", "0.000000"},
        {"Total Net Profit/Low Point in Equity Curve", "0.000000%"},
        {"Average trade", "5.000000"},
        {"Stdev of trades", "12.247449"},
        {"Average trade +/- Stdev", "17.247449/-7.247449"},
        {"Maximum Closed Drawdown", "-10.000000"},
        {"Average Closed Drawdown", "-10.000000"},
        {"Stdev Closed Drawdown", "0.000000"},
        {"Average Closed Drawdown +/- Stdev", "-10.000000/-10.000000"},
        {"Net Prft/Largest Loss", "4.000000"},
        {"Net Prft/Max Closed Drawdown", "2.000000"},
        {"Largest profit % of Net Profit", "100.000000%"},
        {"Largest loss % of Net Profit", "25.000000%"},
    };
    // An assertion, since the loop below reads rows 1 to 29 and would make no sense on a shorter
    // grid.
    ASSERT_EQ(form->PerfGrid->RowCount(), 30);
    // The table starts at 0 and the grid's values at row 1, hence i + 1. Comparing by position
    // also fixes the order of the statistics, which Stat would not notice.
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(form->PerfGrid->Cell(0, i + 1), rows[i].first) << "row " << i + 1;
        EXPECT_EQ(form->PerfGrid->Cell(1, i + 1), rows[i].second) << rows[i].first;
    }
}

TEST_F(EnterData, TypedValuesReachTheListAndTheStatistics) {
    Open({});
    form->ShowForm();
    TypeInto(1, "100.25");
    TypeInto(2, "-100.25");
    TypeInto(4, "50"); // an empty row between values is skipped
    form->UpdateStatistics();
    // The cell keeps the text as typed; values loaded from the list are shown with six decimals
    // instead.
    EXPECT_EQ(form->PLGrid->Cell(0, 1), "100.25");
    EXPECT_EQ(Values(list), (std::vector<double>{100.25, -100.25, 50}));
    EXPECT_EQ(Stat("Total Net Profit"), "50.000000");
    EXPECT_EQ(Stat("Total # of trades"), "3");
}

// UpdateStatistics is not called here, so the new value can reach the list through the Enter key
// alone.
TEST_F(EnterData, EnterReadsTheGridBack) {
    Open({1});
    form->ShowForm();
    form->PLGrid->CellEdited(0, 2, "2");
    ui::testing::PressKey(*form->PLGrid, vk::Return, 0, '\r');
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2}));
    EXPECT_EQ(Stat("Total Net Profit"), "3.000000");
}

// A text is tested twice. The first test looks for the start of a number and words its message
// without quotes; the conversion then takes the whole text and quotes it. Blanks in front pass the
// first test, so "   ." fails only in the conversion while "." fails at once.
TEST_F(EnterData, CellsThatAreNotNumbers) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "abc is not a number"},
        {"-", "- is not a number"},
        {"x12", "x12 is not a number"},
        {".", ". is not a number"},
        {"   .", "'   .' is not a valid floating point value"},
        // Passes the first test, fails in the conversion.
        {"12abc", "'12abc' is not a valid floating point value"},
    };
    Open({1, 2, 3});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        form->PLGrid->SetCell(0, 2, c.text);
        // A new responder for each case, so the one message counted below belongs to that case.
        Responder r;
        // OK runs into the bad cell and leaves the dialog open. The step after it sets the modal
        // result, without which ShowModal would not return.
        r.NextModal().Expect("EnterDataForm").Press("OK").Do([](TForm& f) { f.SetModalResult(mrCancel); });
        form->ShowModal();
        ASSERT_EQ(r.Messages().size(), 1u);
        EXPECT_EQ(r.Messages()[0].text, c.message);
        EXPECT_EQ(form->Cancelled, 1);
    }
    // Leading blanks pass.
    form->PLGrid->SetCell(0, 2, "  -7.5");
    // The grid still holds the 1 and the 3 as loaded, so only the middle value differs from the
    // list opened above.
    form->UpdateStatistics();
    EXPECT_EQ(Values(list), (std::vector<double>{1, -7.5, 3}));
}

TEST_F(EnterData, LeavingABadCellShowsTheErrorAndStaysOnIt) {
    Open({1, 2, 3});
    form->ShowForm();
    ClickRow(2);
    ASSERT_EQ(form->PLGrid->Row(), 2);
    // Handing over the text raises no error yet. The cell is read when the click on another row
    // tries to leave it.
    form->PLGrid->CellEdited(0, 2, "oops");
    Responder r;
    ClickRow(3);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].caption, "Exception");
    EXPECT_EQ(r.Messages()[0].text, "oops is not a number");
    // The click on row 3 is undone: the current row is the bad one again, with its editor open for
    // correction.
    EXPECT_EQ(form->PLGrid->Row(), 2);
    EXPECT_TRUE(form->PLGrid->EditorMode());
    // The list holds the values above the bad cell.
    EXPECT_EQ(Values(list), (std::vector<double>{1}));
}

TEST_F(EnterData, DeleteRemovesTheSelectedRows) {
    Open({1, 2, 3, 4});
    form->ShowForm();
    ClickRow(2);
    // A click with Shift extends the selection from row 2, the row clicked before, to row 3.
    ClickRow(3, mbLeft, ssShift);
    EXPECT_EQ(form->SelectionTop(), 2);
    EXPECT_EQ(form->SelectionBottom(), 3);
    Responder r;
    r.PickMenu("Delete");
    // The right click falls on a row inside the selection and must leave the selection as it is,
    // or Delete would remove one row instead of two.
    ClickRow(3, mbRight);
    // The rows below move up: 4 goes from row 4 to row 2, and row 3 is left empty.
    EXPECT_EQ(form->PLGrid->Cell(0, 1), "1.000000");
    EXPECT_EQ(form->PLGrid->Cell(0, 2), "4.000000");
    EXPECT_EQ(form->PLGrid->Cell(0, 3), "");
    EXPECT_EQ(Values(list), (std::vector<double>{1, 4}));
    EXPECT_EQ(Stat("Total Net Profit"), "5.000000");
    // The selection shrinks to one row, the place where the deleted block began.
    EXPECT_EQ(form->SelectionTop(), 2);
    EXPECT_EQ(form->SelectionBottom(), 2);
}

TEST_F(EnterData, SelectAllThenDeleteEmptiesTheList) {
    Open({1, 2, 3});
    form->ShowForm();
    ClickRow(1);
    ui::testing::PressKey(*form->PLGrid, 'A', ssCtrl);
    EXPECT_EQ(form->SelectionTop(), 1);
    // Select All reaches the last row of the grid, empty rows included, not just the three rows
    // with values.
    EXPECT_EQ(form->SelectionBottom(), form->PLGrid->RowCount() - 1);
    form->Delete1Click(form->Delete1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Stat("Total # of trades"), "0");

    // The pop-up menu's Select All does the same.
    Open({5, 6});
    Responder r;
    r.PickMenu("Select All");
    ClickRow(1, mbRight);
    EXPECT_EQ(form->SelectionBottom(), form->PLGrid->RowCount() - 1);
}

TEST_F(EnterData, GridGrowsAheadOfTheList) {
    Open({});
    // 121 rows are a heading and 120 rows for values. Filling 111 of them leaves nine empty, and
    // reading the grid back must already enlarge it, before the user runs out of rows. The rows
    // added are empty and do not count as trades, so the list holds 111.
    form->PLGrid->SetRowCount(121);
    for (int r = 1; r <= 111; ++r)
        form->PLGrid->SetCell(0, r, std::to_string(r));
    form->UpdateStatistics();
    EXPECT_EQ(form->PLGrid->RowCount(), 243);
    EXPECT_EQ(list.GetCount(), 111);
}

TEST_F(EnterData, SaveWritesTheListAsLastReadBack) {
    Open({12.5, -30});
    form->ShowForm();
    const std::string path = TempPath("saved.txt");
    // Removes what an earlier run left, so the text read below can only come from this save.
    std::filesystem::remove(path);
    {
        // The block ends this responder before the next one is made.
        Responder r;
        r.ChooseFile(path);
        form->SaveButton->Click();
    }
    // One value to a line with six decimals, each line ended by a line feed, the last one too.
    EXPECT_EQ(ReadFile(path), "12.500000\n-30.000000\n");

    // A folder that does not exist: the error, and nothing written.
    const std::string bad = TempPath("missing/saved.txt");
    {
        Responder r;
        r.ChooseFile(bad);
        ui::testing::MouseClick(*form->SaveButton, 10, 10);
        ASSERT_EQ(r.Messages().size(), 1u);
        // rfind with position 0 finds the text only at the very start, so this tests the beginning
        // of the message and leaves the rest open.
        EXPECT_EQ(r.Messages()[0].text.rfind("Unable to create file " + bad, 0), 0u) << r.Messages()[0].text;
    }
    EXPECT_FALSE(std::filesystem::exists(bad));

    // Cancelling the dialog writes nothing.
    std::filesystem::remove(path);
    // An empty name stands for a file dialog that was cancelled. The file was removed just above,
    // so its absence afterwards shows that nothing was written.
    Responder cancel;
    cancel.ChooseFile("");
    form->SaveButton->Click();
    EXPECT_TRUE(cancel.Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(EnterData, OKKeepsTheEdits) {
    Open({1, 2, 3});
    Responder r;
    r.NextModal()
        .Expect("EnterDataForm")
        .Do([this](TForm&) { form->PLGrid->CellEdited(0, 4, "4"); })
        .Press("OK");
    // The fourth value is handed over without Enter, so OK itself has to read the grid before the
    // dialog closes.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Cancelled, 0);
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(EnterData, CancelLeavesTheListAsItWas) {
    Open({1, 2, 3});
    Responder r;
    // The edit is pushed into the list while the dialog is open. Cancel therefore has to put the
    // former values back; closing without a further read would leave 200 in the list.
    r.NextModal()
        .Do([this](TForm&) {
            form->PLGrid->CellEdited(0, 2, "200");
            form->UpdateStatistics(); // the edit reaches the list ...
        })
        .Press("Cancel");
    form->ShowModal();
    EXPECT_EQ(form->Cancelled, 1);
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2, 3})); // ... and Cancel takes it back
}

TEST_F(EnterData, PrintWritesTheStatistics) {
    Open({10, -5, 10});
    const std::string pdf = TempPath("statistics.pdf");
    std::filesystem::remove(pdf);
    // Sends the printout to this file. It must be set before the menu is picked, and is unset
    // again because the environment belongs to the whole process and later tests share it.
    setenv("KOVA_PRINT_TO", pdf.c_str(), 1);
    form->ShowForm();
    Responder r;
    r.PickMenu("Print");
    ui::testing::MouseClick(*form->PerfGrid, 40, 30, mbRight);
    unsetenv("KOVA_PRINT_TO");
    EXPECT_TRUE(r.Messages().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Rules out an empty or nearly empty file; what is printed on the page is not compared.
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

TEST_F(EnterData, Picture) {
    Open({250, -125.5, 310, -80, 45.25, 0, -60, 180, 95.5, -210});
    form->ShowForm();
    // Checks that the picture could be made and written, not what it looks like.
    EXPECT_TRUE(ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "EnterData")));
}

namespace {
// True when the view shows the cell's whole text: a text that does not fit is cut with "...".
bool ShownWhole(TStringGrid& grid, int col, int row) {
    // Repeats the room Qt leaves for a text in a cell: the column's width less one pixel for the
    // grid line and a margin on both sides. With a column of 120 and a style margin of 2, that is
    // 120 - 1 - 2 * 3 = 113 pixels. elidedText returns the text unchanged if it fits. The font is
    // the widget's own, so a change of face is measured too.
    QWidget* w = grid.Widget();
    const QFontMetrics fm(w->font());
    const int margin = w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    const QString text = QString::fromStdString(grid.Cell(col, row));
    return fm.elidedText(text, Qt::ElideRight, grid.ColWidth(col) - 1 - 2 * margin) == text;
}
} // namespace

TEST_F(EnterData, EveryStatisticAndItsValueIsShownWhole) {
    // Large amounts with six decimals make long texts, the pair of average and deviation above
    // all.
    Open({-123456.75, 98765.25, -4321.5, 250000.125, -99999.5});
    form->ShowForm();
    for (int r = 0; r < form->PerfGrid->RowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(ShownWhole(*form->PerfGrid, c, r)) << form->PerfGrid->Cell(c, r);
    ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "enter-data"));
    // Still so after the user resized the dialog.
    form->SetBounds(form->Left(), form->Top(), 700, 600);
    // After the resize only the labels in column 0 are checked, not the values.
    for (int r = 0; r < form->PerfGrid->RowCount(); ++r)
        EXPECT_TRUE(ShownWhole(*form->PerfGrid, 0, r)) << form->PerfGrid->Cell(0, r);
}

// The statistics of everyday trades and their values, "Average trade +/- Stdev" with its pair the
// widest, fit the grid side by side: too wide in the form's face, they are shown narrower. In a
// dialog wide enough for them, the grid shows the form's face.
TEST_F(EnterData, TheStatisticsAndTheirValuesFitInTheGrid) {
    Open({250, -125.5, 310, -80, 45.25, 0, -60, 180, 95.5, -210});
    form->ShowForm();
    TStringGrid& grid = *form->PerfGrid;
    // Both conditions are needed: each text could fit its column while the two columns together
    // run past the visible width.
    auto fitsWhole = [&](const char* where) {
        EXPECT_LE(grid.ColWidth(0) + grid.ColWidth(1), grid.ClientWidth()) << where;
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_TRUE(ShownWhole(grid, c, r)) << where << ": " << grid.Cell(c, r);
    };
    // Makes sure the widest text is really in the grid. For a missing label Stat returns "(no
    // row)", which has no slash.
    ASSERT_NE(Stat("Average trade +/- Stdev").find('/'), std::string::npos);
    fitsWhole("as opened");
    ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "enter-data-fits"));
    form->SetBounds(form->Left(), form->Top(), 800, 600);
    fitsWhole("widened");
    // With room enough, a narrower face chosen for the smaller dialog must be given up again.
    EXPECT_EQ(grid.Font().Name(), form->Font().Name());
    ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "enter-data-fits-wide"));
}

TEST_F(EnterData, AfterARefusedCellOnlyTheBadCellIsSelected) {
    Open({1, 2, 3});
    form->ShowForm();
    ClickRow(2);
    // Types through the keyboard, so the text passes through the grid's real editor, unlike the
    // tests that call CellEdited.
    ui::testing::TypeText(*form->PLGrid, "oops");
    Responder r;
    r.AnswerIf("oops is not a number", MsgResult::OK);
    ClickRow(3);
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].caption, "Exception");
    EXPECT_EQ(form->PLGrid->Row(), 2);
    // Column 0 and row 2 at both corners, so a single cell. A selection stretched to row 3 by the
    // refused click would fail here although Row() is right.
    EXPECT_EQ(form->PLGrid->Selection(), (TGridRect{0, 2, 0, 2})) << "one row looks selected";
    EXPECT_TRUE(form->PLGrid->EditorMode());
    ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "enter-data-refused-cell"));
}
