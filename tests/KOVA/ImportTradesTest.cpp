// The Import Trades page: its four ways in, each ending in the Enter Data dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "KOVA/EnterDataF.h"
#include "KOVA/ImportTradesF.h"
#include "KOVA/KOVACoreDoc.h"
#include "KOVA/ReportImportF.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"
#include "workbook/Workbook.h"

using ui::testing::Responder;

namespace {

// These files are inputs kept in the source tree. Files that a test writes go to the build folder
// through WriteFile.
std::string Fixture(const std::string& name) {
    return std::string(KOVA_SOURCE_DIR) + "/tests/data/" + name;
}

// Binary mode writes "\r\n" and "\n" just as given, which matters for the line ends under test.
// The stream is a temporary, closed at the end of its statement, so the file is complete when the
// path is returned.
std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string dir = std::string(KOVA_BINARY_DIR) + "/test-tmp/importtrades";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::vector<double> ListValues(const ScalingList<double>& list) {
    return {list.begin(), list.end()};
}

// Renders each message box that the responder answers from now on to the PNG of that name, as a
// user sees it; installed after the responder, whose end removes it.
void RenderMessageBoxesAs(const std::string& name) {
    // Keeps the hook in force, which is the responder's, and puts one in front of it that draws
    // the box and then passes the form on. Both values are captured by copy because the hook
    // outlives this call.
    const ui::ModalHook answer = ui::GetModalHook();
    ui::SetModalHook([answer, name](TForm& f) {
        if (ui::IsMessageBox(f))
            EXPECT_TRUE(ui::testing::RenderToPng(f, ui::testing::PngPath(KOVA_BINARY_DIR, name)));
        // Called for each modal form, not just message boxes; without it the responder's script
        // would not run and the dialogs would stay open.
        answer(f);
    });
}

// The grid of the Enter Data dialog on screen.
TEnterDataForm& EnterDataOf(TForm& form) {
    // The cast to a reference throws if another form is on screen, so the test fails there instead
    // of working on the wrong type.
    return dynamic_cast<TEnterDataForm&>(form);
}

// The page holds a pointer to the document. Declared first, the document is destroyed last and
// outlives the page.
struct ImportTrades : ::testing::Test {
    TKOVACoreDoc doc;
    std::unique_ptr<TImportTradesForm> page{new TImportTradesForm(nullptr)};
    ImportTrades() { page->Doc = &doc; }

    // Replaces the list: Reserve(0) empties it before the values are added. Tests that call this
    // in a loop start each round with the same three values.
    void SetList(std::initializer_list<double> values) {
        doc.PLList.Reserve(0);
        for (double v : values)
            doc.PLList.Add(v);
    }
    // Shows the page; the script presses one of its buttons.
    void ShowPagePressing(Responder& r, const std::string& button) {
        // Scripts the next modal form and fails if it is not the page. It must be called before
        // ShowModal, which returns only once the script has run.
        r.NextModal().Expect("ImportTradesForm").Press(button);
    }
};

} // namespace

TEST_F(ImportTrades, PageAsDesigned) {
    EXPECT_EQ(page->Caption(), "Import Trades");
    // Next starts disabled, as no trades have been entered or imported.
    EXPECT_FALSE(page->NextButton->Enabled());
    // Nine lines, so index 8 below is the last one.
    EXPECT_EQ(page->Memo1->Lines().Count(), 9);
    EXPECT_EQ(page->Memo1->Lines()[8], "4.  Import from a RINA(TM) System Report.");
    EXPECT_EQ(page->ImportAsciiOpenDialog->Title, "Find your systems Profit/Loss report.");
    page->ShowForm();
    EXPECT_TRUE(ui::testing::RenderToPng(*page, ui::testing::PngPath(KOVA_BINARY_DIR, "ImportTrades")));
}

TEST_F(ImportTrades, ManualEntryConfirmedMovesOn) {
    Responder r;
    ShowPagePressing(r, "Manual");
    r.NextModal()
        .Expect("EnterDataForm")
        .Do([](TForm& f) {
            auto& enter = EnterDataOf(f);
            // Rows 1 to 3 follow the heading in row 0. The edits are read when OK is pressed.
            enter.PLGrid->CellEdited(0, 1, "100");
            enter.PLGrid->CellEdited(0, 2, "-40");
            enter.PLGrid->CellEdited(0, 3, "25.5");
        })
        .Press("OK");
    page->ShowModal();
    // No scripted form is left over, so the page did open the Enter Data dialog.
    EXPECT_EQ(r.Pending(), 0u);
    // The script presses nothing on the page after Manual. The page closes by itself once the
    // trades are confirmed, and Next tells the caller to move on.
    EXPECT_TRUE(page->Next);
    EXPECT_TRUE(page->NextButton->Enabled());
    EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{100, -40, 25.5}));
}

TEST_F(ImportTrades, CancellingEnterDataDisablesNextAndKeepsTheList) {
    SetList({1, 2, 3});
    // Enabled by hand, as if trades had been accepted before; otherwise the button would be
    // disabled from the start and the check below would prove nothing.
    page->NextButton->SetEnabled(true);
    Responder r;
    // The page stays after the dialog's Cancel; the user then cancels the page too.
    r.NextModal().Expect("ImportTradesForm").Press("Manual").Press("Cancel");
    // Scripts are used in the order in which the forms open. This one serves the dialog opened by
    // Manual, and the page's own script goes on with Cancel after it has closed.
    r.NextModal()
        .Expect("EnterDataForm")
        .Do([](TForm& f) {
            EnterDataOf(f).PLGrid->CellEdited(0, 2, "-5");
            EnterDataOf(f).UpdateStatistics();
        })
        .Press("Cancel");
    page->ShowModal();
    EXPECT_EQ(r.Pending(), 0u);
    EXPECT_FALSE(page->NextButton->Enabled());
    EXPECT_FALSE(page->Next);
    EXPECT_TRUE(page->Cancel);
    // UpdateStatistics had written -5 to the document's list, so these values show that Cancel
    // restored it.
    EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{1, 2, 3}));
}

TEST_F(ImportTrades, TextFileEndsInEnterData) {
    // The first field of each line is the trade, ended by a comma, a semicolon or the line's end,
    // with blanks in front ignored. The four lines give 12.5, -30, 7 and 25.
    const std::string path = WriteFile("trades.txt", "12.5\n-30,2004-01-05\n7;closed\n  25\n");
    // The 9 must be gone afterwards: an import replaces the list instead of adding to it.
    SetList({9});
    Responder r;
    ShowPagePressing(r, "ASCII");
    r.ChooseFile(path);
    // Filled while the dialog is on screen, to show that the values were there for the user to see
    // before OK was pressed.
    std::vector<double> shown;
    r.NextModal()
        .Expect("EnterDataForm")
        .Do([&](TForm& f) { shown = ListValues(*EnterDataOf(f).PLList); })
        .Press("OK");
    page->ShowModal();
    EXPECT_EQ(shown, (std::vector<double>{12.5, -30, 7, 25}));
    EXPECT_TRUE(page->Next);
    EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{12.5, -30, 7, 25}));
}

// A bad text file (a number in a form KOVA does not read, one written with a decimal comma, or
// one the conversion reads only in part) reaches the user as an error naming the line and the
// file; nothing of it is taken, and the list and the page stay as they were. A line of a megabyte
// is quoted in part, so the message box stays on screen.
TEST_F(ImportTrades, ABadTextFileLeavesTheListAndThePage) {
    struct Case {
        const char* name;
        std::string content;
        std::string error;
    } cases[] = {
        {"bad.txt", "10\n1e3\n", "unknown digit character in 1e3 on line 2"},
        {"decimal-comma.txt", "250\r\n-125,50;ES\r\n",
         "KOVA reads numbers with a point as the decimal separator and no thousands separators: "
         "\"-125,50\" on line 2"},
        {"date-first.txt", "2004-01-05,250.00\n", "badly formed number in 2004-01-05 on line 1"},
        {"time-first.txt", "09:30:00,250.00\n",
         "KOVA reads a profit or loss as a number, not a time: \"09:30:00\" on line 1"},
        {"long-line.txt", "12.5" + std::string(1000000, 'x') + "\n",
         "unknown digit character in 12.5" + std::string(36, 'x') + "... on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.content);
        SetList({1, 2, 3});
        // Enabled beforehand to show that a failed import leaves the button alone, unlike a
        // cancelled Enter Data dialog, which disables it.
        page->NextButton->SetEnabled(true);
        Responder r;
        // The page stays open after the error, so the script has to close it for ShowModal to
        // return.
        r.NextModal().Expect("ImportTradesForm").Press("ASCII").Close(mrCancel);
        r.ChooseFile(path);
        page->ShowModal();
        ASSERT_EQ(r.Messages().size(), 1u);
        EXPECT_EQ(r.Messages()[0].text.rfind(c.error + " of " + path, 0), 0u) << r.Messages()[0].text;
        // Leaves 100 characters for what follows the file's name; a message quoting the whole
        // megabyte would be far beyond that.
        EXPECT_LT(r.Messages()[0].text.size(), c.error.size() + path.size() + 100);
        EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{1, 2, 3}));
        EXPECT_TRUE(page->NextButton->Enabled());
        EXPECT_EQ(r.ModalForms(), (std::vector<std::string>{"ImportTradesForm"})); // no Enter Data
    }
}

// A list that pandas wrote with its row index (",PL" / "0,250.0" / "1,-125.5" ...) is refused with
// the remedy, rather than read as the trades 0 to 9; the list written again so reads its trades.
TEST_F(ImportTrades, APandasListWithItsRowIndexIsRefusedAndItsRemedyReads) {
    const std::string indexed = Fixture("pltext/pandas-index.csv");
    SetList({1, 2, 3});
    {
        Responder r;
        // Must come after the responder is made, since it wraps the hook the responder installed.
        RenderMessageBoxesAs("PandasIndexBox");
        r.NextModal().Expect("ImportTradesForm").Press("ASCII").Close(mrCancel);
        r.ChooseFile(indexed);
        page->ShowModal();
        ASSERT_EQ(r.Messages().size(), 1u);
        EXPECT_EQ(
            r.Messages()[0].text,
            "KOVA reads a profit or loss as the first field of a line, and the first fields number the lines "
            "(\"0\" on line 2 to \"9\" on line 11 of " +
                indexed +
                "), as pandas writes its row index before the values: write the list again without the index "
                "and the header (pandas: to_csv(index=False, header=False))\n ");
        EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{1, 2, 3}));
    }

    // The same page is shown a second time, so this also checks that a refused file does not
    // prevent a later import.
    Responder again;
    again.NextModal().Expect("ImportTradesForm").Press("ASCII");
    again.ChooseFile(Fixture("pltext/pandas-index-remedy.csv"));
    again.NextModal().Expect("EnterDataForm").Press("OK");
    page->ShowModal();
    EXPECT_TRUE(again.Messages().empty());
    const std::vector<double> trades = ListValues(doc.PLList);
    EXPECT_EQ(trades,
              (std::vector<double>{250, -125.5, 1312.5, 4810.25, -980, 3275.68, 2100, -450.75, 1271, 1500}));
    double total = 0;
    for (double t : trades)
        total += t;
    // Compared with a tolerance because 3275.68 has no exact binary form and the additions round.
    EXPECT_NEAR(total, 12963.18, 1e-9);
}

TEST_F(ImportTrades, CancellingTheFileDialogChangesNothing) {
    SetList({1, 2, 3});
    Responder r;
    r.NextModal().Expect("ImportTradesForm").Press("ASCII").Close(mrCancel);
    // An empty name stands for a cancelled file dialog. No error and no Enter Data dialog may
    // follow.
    r.ChooseFile("");
    page->ShowModal();
    EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(page->NextButton->Enabled());
    EXPECT_TRUE(r.Messages().empty());
}

TEST_F(ImportTrades, ReportsEndInEnterData) {
    struct Case {
        const char* button;
        const char* file;
        const char* symbol;
        std::vector<double> trades;
    } cases[] = {
        {"Tradestation", "ts_layout1.xls", "ESM", {100, -125.5, 25}},
        {"Rina", "rina_layout5.xls", "", {970, -205}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Set anew for each case, so that a symbol left from before is noticed. The second report
        // yields an empty symbol: the import must overwrite the old one even then.
        doc.Symbol = "OLD";
        Responder r;
        ShowPagePressing(r, c.button);
        // Three dialogs follow the page's button: the report dialog, the file dialog opened by its
        // OK, and Enter Data. The report dialog closes by itself after a successful import, so OK
        // is its only step.
        r.NextModal().Expect("ImportTradeStationForm").Press("OK");
        r.ChooseFile(Fixture(c.file));
        r.NextModal().Expect("EnterDataForm").Press("OK");
        page->ShowModal();
        EXPECT_EQ(r.Pending(), 0u);
        EXPECT_TRUE(r.Messages().empty());
        EXPECT_TRUE(page->Next);
        EXPECT_EQ(doc.Symbol.str(), c.symbol);
        EXPECT_EQ(ListValues(doc.PLList), c.trades);
    }
}

TEST_F(ImportTrades, AFailedReportKeepsTheListAndTheDialogUsable) {
    SetList({1, 2, 3});
    doc.Symbol = "OLD";
    Responder r;
    r.NextModal().Expect("ImportTradesForm").Press("Tradestation").Close(mrCancel);
    // Starts false and is set inside the script, so the test also fails if that step is not
    // reached.
    bool buttonsUsable = false;
    r.NextModal()
        .Expect("ImportTradeStationForm")
        .Press("OK") // the failing import; its error box is answered in between
        .Do([&](TForm& f) {
            // Looked at after the error and before Cancel, while the dialog is still open: the
            // failed import must leave both buttons enabled, or the user could neither try again
            // nor leave.
            auto& dialog = dynamic_cast<TImportTradeStationForm&>(f);
            buttonsUsable = dialog.OKButton->Enabled() && dialog.CancelButton->Enabled();
        })
        .Press("Cancel");
    r.ChooseFile(Fixture("err_unknown_format.xls"));
    page->ShowModal();
    ASSERT_EQ(r.Messages().size(), 1u);
    EXPECT_EQ(r.Messages()[0].text.rfind("Format not recognized", 0), 0u) << r.Messages()[0].text;
    EXPECT_TRUE(buttonsUsable);
    // The import must not touch the document until the report has been read: list and symbol are
    // both as before.
    EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(doc.Symbol.str(), "OLD");
    EXPECT_FALSE(page->NextButton->Enabled());
    EXPECT_FALSE(page->Next);
}

TEST_F(ImportTrades, ReportErrorsReachTheUser) {
    const std::pair<const char*, const char*> cases[] = {
        {"err_unknown_format.xls", "Format not recognized"},
        {"err_no_settings.xls", "unable to find the \"Settings\" worksheet"},
        {"err_no_trades.xls", "no trades found!"},
        {"err_no_trades_sheet.xls", "unable to find the Trades page"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        // The dialog is run on its own, without the page, so it needs its document set before
        // Execute.
        TImportTradeStationForm dialog(nullptr);
        dialog.Document = &doc;
        Responder r;
        // The failing import leaves the dialog open; Cancel is what ends it, and Cancelled records
        // that below.
        r.NextModal().Expect("ImportTradeStationForm").Press("OK").Press("Cancel");
        r.ChooseFile(Fixture(file));
        dialog.Execute();
        ASSERT_EQ(r.Messages().size(), 1u);
        // The box names the report's file after the text (an assertion's text ends in a line feed
        // and a blank).
        EXPECT_EQ(r.Messages()[0].text, std::string(message) + " in " + Fixture(file) + "\n ");
        EXPECT_EQ(dialog.Cancelled, 1);
    }
}

TEST_F(ImportTrades, AnErrorValueInAResultCellNamesTheCellAndTheFile) {
    TImportTradeStationForm dialog(nullptr);
    dialog.Document = &doc;
    Responder r;
    RenderMessageBoxesAs("ReportErrorValueBox");
    r.NextModal().Expect("ImportTradeStationForm").Press("OK").Press("Cancel");
    r.ChooseFile(Fixture("lo_err_div0.xls"));
    dialog.Execute();
    ASSERT_EQ(r.Messages().size(), 1u);
    // Unlike the errors in the test above, this text already names the file within its sentence,
    // and no line feed and blank follow it.
    EXPECT_EQ(r.Messages()[0].text, "cell G7 of the worksheet \"trades\" in " + Fixture("lo_err_div0.xls") +
                                        " holds the error value #DIV/0!, which is not a number");
    EXPECT_EQ(dialog.Cancelled, 1);
}

TEST_F(ImportTrades, ReportDialogInstructionsAndPicture) {
    for (bool rina : {false, true}) {
        TImportTradeStationForm dialog(nullptr);
        dialog.Document = &doc;
        // Set before Execute, since the instructions shown depend on it.
        dialog.IsRina = rina;
        Responder r;
        r.NextModal()
            .Expect("ImportTradeStationForm")
            .Do([&](TForm& f) {
                // Drawn from within the script, while the dialog is on screen.
                EXPECT_TRUE(ui::testing::RenderToPng(
                    f, ui::testing::PngPath(KOVA_BINARY_DIR, rina ? "ReportImportRina" : "ReportImport")));
            })
            .Press("Cancel");
        dialog.Execute();
        EXPECT_EQ(dialog.Cancelled, 1);
        const TStrings& lines = dialog.Memo1->Lines();
        // An assertion, because the lines below are read by index and a shorter memo must not be
        // read past its end.
        ASSERT_EQ(lines.Count(), rina ? 6 : 8);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], rina ? "Run your system." : "Now run your system in TradeStation.");
        EXPECT_EQ(lines[lines.Count() - 1], "And choose c:\\sysrep.xls.");
        // Caption and file dialog title are the same for both kinds of report; only the
        // instructions differ.
        EXPECT_EQ(dialog.Caption(), "Import TradeStation System Report");
        EXPECT_EQ(dialog.OpenDialog1->Title, "Load TradeStation System Report");
    }
}

TEST_F(ImportTrades, CancellingTheReportFileDialogClosesTheReportDialog) {
    SetList({4, 5, 6});
    Responder r;
    r.NextModal().Expect("ImportTradesForm").Press("Tradestation").Close(mrCancel);
    // OK is the last step of this script. With the file dialog cancelled, the report dialog must
    // close by itself, whereas after a failed import it stays open until Cancel.
    r.NextModal().Expect("ImportTradeStationForm").Press("OK");
    r.ChooseFile("");
    page->ShowModal();
    EXPECT_EQ(r.Pending(), 0u);
    EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{4, 5, 6}));
    EXPECT_FALSE(page->NextButton->Enabled());
}

TEST_F(ImportTrades, DamagedReportsGiveAnErrorBoxNotACrash) {
    // FreeXL crashed on the first and asked for gigabytes on the other; the reader's child process
    // refuses them and the user gets one box naming the file.
    for (const char* file : {"workbook-freexl-segv.xls", "workbook-freexl-oom.xls"}) {
        SCOPED_TRACE(file);
        SetList({1, 2, 3});
        TImportTradeStationForm dialog(nullptr);
        dialog.Document = &doc;
        Responder r;
        // One picture is enough, as both files lead to the same kind of box; a second one under
        // the same name would replace the first.
        if (std::string(file) == "workbook-freexl-segv.xls") RenderMessageBoxesAs("DamagedReportBox");
        r.NextModal().Expect("ImportTradeStationForm").Press("OK").Press("Cancel");
        r.ChooseFile(Fixture(file));
        dialog.Execute();
        ASSERT_EQ(r.Messages().size(), 1u);
        // The expected text comes from the workbook reader itself, so a change of its wording
        // needs no change here. What is tested is that this text reaches the user unaltered, and
        // in one box.
        EXPECT_EQ(r.Messages()[0].text, workbook::Workbook::ReaderFailure(Fixture(file)));
        EXPECT_EQ(dialog.Cancelled, 1);
        EXPECT_EQ(ListValues(doc.PLList), (std::vector<double>{1, 2, 3}));
    }
}
