// The holidays, events and exchanges form and the grid printer it prints with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "Factsheet/ExchangeListF.h"
#include "Factsheet/GridPrinter.h"
#include "FactsheetFixture.h"
#include "Raised.h"
#include "factsheetdb/ExchangeList.h"
#include "platform/Files.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

// ---- the grid printer on stand-ins: what it asks of the grid and the printer, page by page ----

struct FakeCanvasPrinter {
    // The bitmap is there for its canvas, whose font gives the text heights; the page size comes
    // from the separate fields below, so a test can change the page without touching the canvas.
    TBitmap image{100, 100};
    // At this width the share test further down expects 1060 - 60 = 1000 pixels to be divided
    // among the columns.
    int pageWidth = 1060, pageHeight = 1000;
    int newPages = 0, begun = 0, ended = 0, aborted = 0;
    TPrinterOrientation orientation = poLandscape;
    std::string title;
    void SetOrientation(TPrinterOrientation o) { orientation = o; }
    void SetTitle(const std::string& t) { title = t; }
    void BeginDoc() { ++begun; }
    void NewPage() { ++newPages; }
    void EndDoc() { ++ended; }
    void Abort() { ++aborted; }
    int PageWidth() const { return pageWidth; }
    int PageHeight() const { return pageHeight; }
    TCanvas& Canvas() { return image.Canvas(); }
};

// Holds the grid state as plain fields, so a test can copy the whole struct before printing and
// compare it afterwards. The defaults make one fixed row and 100 data rows, with row 1 as the
// first row that scrolls.
struct FakeGrid {
    int cols = 3, rows = 101, fixed = 1;
    int defRowHeight = 20, defColWidth = 64, top = 1, width = 300, height = 200;
    TColor color = clBtnFace;
    bool visible = true;
    std::vector<int> widths{64, 100, 36};
    TFont font;
    std::vector<int> paintedTops;
    bool failOnPaint = false;
    int ColCount() const { return cols; }
    int RowCount() const { return rows; }
    int FixedRows() const { return fixed; }
    int DefaultRowHeight() const { return defRowHeight; }
    void SetDefaultRowHeight(int h) { defRowHeight = h; }
    int DefaultColWidth() const { return defColWidth; }
    // Setting the default overwrites the width of each column, so code that changes the default
    // and wants the old widths back must save them one by one first and put them back after the
    // default.
    void SetDefaultColWidth(int w) {
        defColWidth = w;
        for (int& x : widths)
            x = w;
    }
    int ColWidth(int c) const { return widths[size_t(c)]; }
    void SetColWidth(int c, int w) { widths[size_t(c)] = w; }
    int TopRow() const { return top; }
    void SetTopRow(int t) { top = t; }
    int GridLineWidth() const { return 1; }
    TFont& Font() { return font; }
    int Width() const { return width; }
    void SetWidth(int w) { width = w; }
    int Height() const { return height; }
    void SetHeight(int h) { height = h; }
    TColor Color() const { return color; }
    void SetColor(TColor c) { color = c; }
    bool Visible() const { return visible; }
    void SetVisible(bool v) { visible = v; }
    // Each successful paint adds the top row of that moment, so paintedTops reads as the list of
    // printed pages. The failure is raised before the entry is added, so a page that failed is not
    // in the list.
    void PaintTo(TCanvas&, int, int) {
        EXPECT_FALSE(visible) << "the grid is laid out for the page while hidden";
        if (failOnPaint) RaiseError("printer out of paper");
        paintedTops.push_back(top);
    }
};

// Page height giving exactly rowsPerPage data rows under a one-line header (no header texts).
int PageHeightFor(FakeCanvasPrinter& p, int rowsPerPage, int fixedRows) {
    // Measured with whatever font the canvas holds now, so the font must be set before this is
    // called.
    const int line = p.Canvas().TextHeight("W");
    // Turns the row count into a height that divides without remainder: one line for the empty
    // header, one more line, and line + 2 for each row. With a line of 16, 30 data rows and 1
    // fixed row this is 31 * 18 + 32 = 590, and (590 - 32) / 18 - 1 gives 30 again.
    return (rowsPerPage + fixedRows) * (line + 2) + 2 * line;
}

// The tops are the expected first data row of each printed page, counted from 1 because row 0 is
// the fixed header. A first and last page of -1 stand for the whole grid.
struct PageCase {
    const char* name;
    int dataRows, rowsPerPage, firstPage, lastPage;
    std::vector<int> tops;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PageCase; failures then show the case name instead of a dump of bytes.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class GridPrinterPages : public testing::TestWithParam<PageCase> {};

TEST_P(GridPrinterPages, PrintsTheTopRowsOfThePagesAsked) {
    const PageCase& c = GetParam();
    FakeCanvasPrinter printer;
    // Must come before PageHeightFor, which measures a line in this font; a height taken in
    // another size would not give the rows per page the case asks for.
    printer.image.Canvas().Font().SetSize(11);
    FakeGrid grid;
    // One row more than the data, for the fixed header row.
    grid.rows = c.dataRows + 1;
    printer.pageHeight = PageHeightFor(printer, c.rowsPerPage, 1);
    TGridPrinter<FakeGrid, FakeCanvasPrinter> gp(&grid, printer);
    gp.FirstPage = c.firstPage;
    gp.LastPage = c.lastPage;
    gp.JobTitle = "Exchange List";
    gp.Print();
    EXPECT_EQ(grid.paintedTops, c.tops);
    // The first page is opened by BeginDoc, so four pages need three calls of NewPage. The cast
    // keeps the comparison between signed numbers.
    EXPECT_EQ(printer.newPages, int(c.tops.size()) - 1) << "no new page after the last one";
    EXPECT_EQ(printer.begun, 1);
    EXPECT_EQ(printer.ended, 1);
    EXPECT_EQ(printer.title, "Exchange List");
    EXPECT_EQ(printer.orientation, poPortrait);
}

// Page p starts at row 1 + (p - 1) * rowsPerPage: at 30 rows, pages 2 and 3 start at 31 and 61.
// Asking for pages 3 to 9 gives 61 and 91 only, because the next top, 121, lies past row 100. With
// 0 rows a page there is room for the header row alone, and the top must still move by one or the
// loop would not end. The case names become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ranges, GridPrinterPages,
    testing::Values(PageCase{"AllOnOnePage", 10, 30, -1, -1, {1}},
                    PageCase{"HundredRowsAt30", 100, 30, -1, -1, {1, 31, 61, 91}},
                    PageCase{"PagesTwoToThree", 100, 30, 2, 3, {31, 61}},
                    PageCase{"LastPagePastTheEndStopsAtTheLastRow", 100, 30, 3, 9, {61, 91}},
                    PageCase{"FirstPageBelowTwoMeansFromTheStart", 100, 30, 1, 1, {1}},
                    PageCase{"TinyPageStillAdvancesOneRowAPage", 3, 0, -1, -1, {1, 2, 3}}),
    [](const testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

TEST(GridPrinter, PutsTheGridBackAsItWasAndScalesWidthsToThePage) {
    FakeCanvasPrinter printer;
    FakeGrid grid;
    grid.font.SetHeight(-11);
    // A copy rather than a reference, because Print changes the grid in place while it works.
    const FakeGrid before = grid;
    std::vector<int> widthsWhilePrinting;
    TGridPrinter<FakeGrid, FakeCanvasPrinter> gp(&grid, printer);
    gp.Print();
    EXPECT_EQ(grid.widths, before.widths);
    EXPECT_EQ(grid.defRowHeight, before.defRowHeight);
    EXPECT_EQ(grid.defColWidth, before.defColWidth);
    EXPECT_EQ(grid.top, before.top);
    EXPECT_EQ(grid.width, before.width);
    EXPECT_EQ(grid.height, before.height);
    EXPECT_EQ(grid.color, before.color);
    EXPECT_EQ(grid.font.Height(), -11);
    EXPECT_EQ(grid.font.PixelsPerInch(), before.font.PixelsPerInch());
    EXPECT_TRUE(grid.visible);
}

// A grid whose columns have no width is printed at the default width instead of dividing by zero.
TEST(GridPrinter, ColumnsWithoutWidthKeepThePageShare) {
    // PaintTo is not virtual; this version hides the base one and is reached only because the
    // printer template is instantiated with Recording itself. Through a FakeGrid pointer the
    // widths would not be recorded.
    struct Recording : FakeGrid {
        std::vector<int> seen;
        void PaintTo(TCanvas& c, int x, int y) {
            // The widths have to be caught during the paint, as Print puts the old ones back
            // before it returns.
            seen = widths;
            FakeGrid::PaintTo(c, x, y);
        }
    };
    FakeCanvasPrinter printer;
    Recording grid;
    grid.widths = {0, 0, 0};
    TGridPrinter<Recording, FakeCanvasPrinter> gp(&grid, printer);
    gp.Print();
    // Integer division: (1060 - 60) / 3 is 333, and the remaining pixel goes to no column.
    const int share = (printer.pageWidth - 60) / 3;
    EXPECT_EQ(grid.seen, (std::vector<int>{share, share, share}));
    EXPECT_EQ(grid.widths, (std::vector<int>{0, 0, 0}));
}

TEST(GridPrinter, AFailureRestoresTheGridAbortsTheJobAndPassesOn) {
    FakeCanvasPrinter printer;
    FakeGrid grid;
    grid.failOnPaint = true;
    // Taken before printing, since the failure strikes in PaintTo, when the grid is already hidden
    // and laid out for the page.
    const auto widths = grid.widths;
    TGridPrinter<FakeGrid, FakeCanvasPrinter> gp(&grid, printer);
    EXPECT_THAT(RaisedMessage([&] { gp.Print(); }), testing::HasSubstr("printer out of paper"));
    EXPECT_EQ(printer.aborted, 1);
    // Abort and EndDoc exclude each other: a failed job must not also be ended as if it were
    // complete.
    EXPECT_EQ(printer.ended, 0);
    EXPECT_EQ(grid.widths, widths);
    EXPECT_EQ(grid.top, 1);
    EXPECT_TRUE(grid.visible);
}

TEST(GridPrinter, HeaderHeightAndTexts) {
    FakeCanvasPrinter printer;
    FakeGrid grid;
    TGridPrinter<FakeGrid, FakeCanvasPrinter> gp(&grid, printer);
    const int h = printer.Canvas().TextHeight("W");
    // Even without header texts one line is kept free, which PageHeightFor counts on. A text on
    // the right raises the header to three lines, and a second line adds one more.
    EXPECT_EQ(gp.HeaderHeight(), h);
    gp.HeaderRight = "page 1";
    EXPECT_EQ(gp.HeaderHeight(), 3 * h);
    gp.HeaderLine2 = "second";
    EXPECT_EQ(gp.HeaderHeight(), 4 * h);
}

// ---- the form ----

class ExchangeForm : public testing::Test {
protected:
    // The order matters: the exchange file has to exist before the list is read, and the list has
    // to be loaded before the form is built from it. Of the five exchanges four keep a long name,
    // which gives the grid its five rows with the header.
    void SetUp() override {
        fs.exchanges = {MakeExchange("CME", "USD", "Chicago Mercantile Exchange"), MakeExchange("XX", "EUR"),
                        MakeExchange("LIFFE", "GBP", "London International Financial Futures Exchange"),
                        MakeExchange("TSX", "CAD", "Toronto Stock Exchange"), MakeExchange("NYSE", "USD")};
        fs.exchanges[1].LongName[0] = '\0'; // an exchange without a long name is left out
        fs.WriteExchanges();
        list.ReadOrWrite(true);
        // A failed load is reported in a box, so its text is shown here. The fatal assertion also
        // leaves the form unbuilt, and GoogleTest then skips the test body.
        ASSERT_TRUE(list.IsLoaded()) << (fs.ui.boxes.empty() ? "" : fs.ui.boxes[0].text);
        form = std::make_unique<TExchangeListForm>(nullptr);
    }
    void TearDown() override {
        form.reset();
        // The fault is set through a free function and outlives the fixture, so it is cleared here
        // too in case a test ended before doing so itself.
        platform::SetReplaceFault({});
    }
    // Members are destroyed in reverse order, so the form goes first, then the list, and the suite
    // with its files last.
    FactsheetSuite fs;
    ExchangeListType list;
    std::unique_ptr<TExchangeListForm> form;
};

TEST_F(ExchangeForm, IsBuiltWithBothPagesAndTheirTitles) {
    EXPECT_EQ(form->Caption(), "Holidays, Events, and Exchanges");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->ExchangeTabSheet);
    EXPECT_EQ(form->HolidayGrid->RowTexts(0), (std::vector<std::string>{"Date", "Event", "Countries"}));
    EXPECT_EQ(form->ExchangeGrid->RowTexts(0), (std::vector<std::string>{"Symbol", "Name", "Currency"}));
    EXPECT_EQ(form->ExchangeGrid->RowCount(), 5);
    form->ExchangeGrid->SetCell(0, 1, "CME");
    form->ExchangeGrid->SetCell(1, 1, "Chicago Mercantile Exchange");
    form->ExchangeGrid->SetCell(2, 1, "USD");
    form->Show();
    // The condition is never true, so this simply handles events until the limit runs out, before
    // the page is drawn.
    ui::testing::RunUntil([] { return false; }, 50);
    form->FormResize(nullptr);
    ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "exchanges-exchange-page"));
    form->PageControl1->SetActivePage(form->EventTabSheet);
    form->FormResize(nullptr);
    ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "exchanges-event-page"));
}

TEST_F(ExchangeForm, ResizeSharesTheWidthOutAndGivesTheCurrencyItsText) {
    form->Show();
    for (int width : {400, 528, 800}) {
        form->SetClientSize(width, 364);
        form->FormResize(nullptr);
        TStringGrid* ex = form->ExchangeGrid;
        // What is left beside the symbol column. The currency takes the width of its text and the
        // name the rest: with 400 left and a text of 40, the name gets 360. The holiday grid is
        // expected to halve this same number, taken from the exchange grid.
        const int a = ex->ClientWidth() - ex->ColWidth(0);
        const int w = ex->Canvas().TextWidth(" USD ");
        SCOPED_TRACE(width);
        EXPECT_EQ(ex->ColWidth(2), w);
        EXPECT_EQ(ex->ColWidth(1), a - w);
        EXPECT_EQ(form->HolidayGrid->ColWidth(1), a / 2);
        EXPECT_EQ(form->HolidayGrid->ColWidth(2), a / 2);
        EXPECT_EQ(ex->DefaultRowHeight(), ex->Canvas().TextHeight("WWW") + 3);
        EXPECT_EQ(form->ActiveControl(), ex);
    }
}

TEST_F(ExchangeForm, CopyOfTheExchangePageWritesTheFileAndTheClipboard) {
    fs.suite.WriteFile("archives/exchanges.adm", "old content that must go\r\n");
    form->Copy1->Click();
    // The lines keep the order of the list, and XX is missing because its long name is empty. The
    // heading goes to the clipboard only, not into the file.
    const std::string lines = "CME,Chicago Mercantile Exchange,USD\r\n"
                              "LIFFE,London International Financial Futures Exchange,GBP\r\n"
                              "TSX,Toronto Stock Exchange,CAD\r\n"
                              "NYSE,NYSE,USD\r\n";
    EXPECT_EQ(fs.suite.ReadFile("archives/exchanges.adm"), lines);
    EXPECT_EQ(Clipboard::GetText(), "Exchange Coverage\r\n" + lines);
}

TEST_F(ExchangeForm, ALoadedListWithoutLongNamesEmptiesTheFileAFailedLoadLeavesIt) {
    fs.suite.WriteFile("archives/exchanges.adm", "kept\r\n");
    for (ExchangeListElement& e : fs.exchanges)
        e.LongName[0] = '\0';
    // A list that loaded but has nothing to show is a valid result, so the copy replaces the old
    // file with an empty one. In the second half no list is loaded, and the file must stay as it
    // is.
    fs.WriteExchanges();
    list.ReadOrWrite(true);
    form->Copy1Click(nullptr);
    EXPECT_EQ(fs.suite.ReadFile("archives/exchanges.adm"), "");
    EXPECT_EQ(Clipboard::GetText(), "Exchange Coverage\r\n");

    fs.suite.WriteFile("archives/exchanges.adm", "kept\r\n");
    fs.suite.RemoveFile("archives/ExchList.adm");
    list.ReadOrWrite(true); // reported in a box, the list stays unloaded
    ASSERT_EQ(LoadedExchangeList(), nullptr);
    form->Copy1Click(nullptr);
    EXPECT_EQ(fs.suite.ReadFile("archives/exchanges.adm"), "kept\r\n");
    EXPECT_EQ(Clipboard::GetText(), "Exchange Coverage\r\n");
}

TEST_F(ExchangeForm, AFailedWriteKeepsTheOldFileAndTheClipboard) {
    fs.suite.WriteFile("archives/exchanges.adm", "the old list\r\n");
    Clipboard::SetText("before");
    // Makes the replacement of the file fail while writing, with the error of a full disk, whose
    // system text must appear in the message after the path.
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 10});
    const std::string path = fs.suite.Path("archives/exchanges.adm");
    EXPECT_THAT(RaisedMessage([&] { form->Copy1Click(nullptr); }),
                testing::HasSubstr("unable to open file " + path + " for writing: No space left on device"));
    platform::SetReplaceFault({});
    EXPECT_EQ(fs.suite.ReadFile("archives/exchanges.adm"), "the old list\r\n");
    // The clipboard must not change when the file could not be written, so a copy never half
    // succeeds.
    EXPECT_EQ(Clipboard::GetText(), "before");
}

TEST_F(ExchangeForm, CopyOfTheEventPageTakesTheCalendarLines) {
    struct Case {
        const char* name;
        std::string file;
        bool present;
        std::string clipboard;
    };
    // Lines may end in CR LF or a bare LF and come out with CR LF, including a last line without a
    // break. Trailing blanks and tabs are cut, a tab inside a line stays, and lines with nothing
    // but blanks or the final Ctrl-Z vanish. A missing file is no error and gives the heading
    // alone.
    const Case cases[] = {
        {"missing file", "", false, "Holiday/Event List\r\n"},
        {"CR LF, blanks, trailing blanks and Ctrl-Z",
         "2024-12-25,Christmas,US UK  \r\n\r\n   \r\n2025-01-01\tNew Year\t\r\n\x1a", true,
         "Holiday/Event List\r\n2024-12-25,Christmas,US UK\r\n2025-01-01\tNew Year\r\n"},
        {"last line without a break", "one\ntwo", true, "Holiday/Event List\r\none\r\ntwo\r\n"},
    };
    form->PageControl1->SetActivePage(form->EventTabSheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one folder, so each must write or remove the file itself instead of
        // relying on the round before.
        if (c.present)
            fs.suite.WriteFile("archives/events.adm", c.file);
        else
            fs.suite.RemoveFile("archives/events.adm");
        form->Copy1Click(nullptr);
        EXPECT_EQ(Clipboard::GetText(), c.clipboard);
    }
    EXPECT_FALSE(fs.suite.FileExists("archives/exchanges.adm")) << "the event page writes no exchange file";
}

// A calendar line that holds a NUL byte (a damaged file: a crash can leave a zero-filled block) refuses
// the copy with an error naming the line; the clipboard keeps what it held rather than a calendar cut
// short there.
TEST_F(ExchangeForm, CopyOfTheEventPageRefusesACalendarWithANulByte) {
    // Built by count and character, because a literal "\0" converted to a string would stop at the
    // NUL and be empty.
    const std::string nul(1, '\0'), a = "2024-12-25,Christmas,US UK\r\n", b = "2025-01-01,New Year,US\r\n";
    struct Case {
        const char* what;
        std::string file;
        int line;
    };
    const Case cases[] = {
        {"a NUL-led first line", nul + a + b, 1},
        {"a NUL-led middle line", a + nul + b + a, 2},
        {"a NUL-led last line without a line feed", a + b + nul, 3},
        {"a zero-filled block", a + std::string(5000, '\0'), 2},
        {"a NUL inside a line", a + "2025-01-01,New" + nul + " Year,US\r\n", 2},
    };
    form->PageControl1->SetActivePage(form->EventTabSheet);
    const std::string path = fs.suite.Path("archives/events.adm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs.suite.WriteFile("archives/events.adm", c.file);
        Clipboard::SetText("before");
        EXPECT_EQ(RaisedText([&] { form->Copy1Click(nullptr); }),
                  path + ": line " + std::to_string(c.line) + " holds a NUL byte");
        EXPECT_EQ(Clipboard::GetText(), "before");
    }
}

TEST_F(ExchangeForm, EscapeClosesAndHintsShowTheName) {
    // Cells are addressed by column first, then row: this is the name column of the second data
    // row.
    form->ExchangeGrid->SetCell(1, 2, "Chicago Board of Trade");
    form->Show();
    ui::testing::RunUntil([] { return false; }, 50);
    // Skips the header row and row 1 and lands a few pixels into row 2.
    const int y = form->ExchangeGrid->DefaultRowHeight() * 2 + 3;
    // Pointing at the symbol column must give the name as well, not the symbol under the pointer.
    EXPECT_EQ(form->ExchangeGrid->CellHint(5, y), "Chicago Board of Trade");
    EXPECT_EQ(form->ExchangeGrid->CellHint(form->ExchangeGrid->ColWidth(0) + 5, y), "Chicago Board of Trade");
    ui::testing::PressKey(*form->ExchangeGrid, vk::Escape);
    EXPECT_FALSE(form->Visible());
}

// A real print of 100 rows to a PDF: four pages, and the grid on screen as it was.
TEST_F(ExchangeForm, PrintsAHundredRowsToFourPagesAndPutsTheGridBack) {
    const std::string pdf = fs.suite.Root() + "exchanges.pdf";
    // Sends the print to this file; it is unset right after printing so that later tests in the
    // same process are not redirected.
    setenv("KOVA_PRINT_TO", pdf.c_str(), 1);
    TStringGrid* g = form->ExchangeGrid;
    g->SetRowCount(101);
    for (int r = 1; r <= 100; ++r) {
        g->SetCell(0, r, "EX" + std::to_string(r));
        g->SetCell(1, r, "Exchange number " + std::to_string(r));
        g->SetCell(2, r, "USD");
    }
    form->Show();
    form->FormResize(nullptr);
    // Moved away from the first data row, so that a top row merely reset to 1 would be noticed.
    g->SetTopRow(20);
    // Recorded after FormResize, which sets the column widths itself.
    std::vector<int> widths;
    for (int c = 0; c < 3; ++c)
        widths.push_back(g->ColWidth(c));
    const int top = g->TopRow(), rowHeight = g->DefaultRowHeight(), w = g->Width(), h = g->Height();
    const int fontHeight = g->Font().Height();

    form->Print1->Click();
    unsetenv("KOVA_PRINT_TO");

    std::ifstream in(pdf, std::ios::binary);
    ASSERT_TRUE(in) << pdf;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string s = bytes.str();
    // A PDF also holds page tree nodes of type /Pages; asking for a character other than s after
    // /Page counts the single pages only.
    const std::regex page("/Type\\s*/Page[^s]");
    const auto pages = std::distance(std::sregex_iterator(s.begin(), s.end(), page), std::sregex_iterator());
    // The rows a page holds follow from the printer's line height at 11 points.
    Printer()->Canvas().Font().SetSize(11);
    const int line = Printer()->Canvas().TextHeight("W");
    // The reverse of PageHeightFor, with 1 taken off for the header row and at least one row a
    // page. A page height of 590 and a line of 16 give 30 rows, and (100 + 29) / 30 rounds up to 4
    // pages.
    const int perPage = std::max(1, (Printer()->PageHeight() - 2 * line) / (line + 2) - 1);
    EXPECT_EQ(pages, (100 + perPage - 1) / perPage) << perPage << " rows a page";
    // Only makes a picture of the first page to look at; the result is not checked, so the test
    // does not depend on pdftoppm being installed.
    std::system(("pdftoppm -r 50 -png -f 1 -l 1 " + pdf + " " +
                 ui::testing::PngPath(KOVA_BINARY_DIR, "exchanges-printed") + " 2>/dev/null")
                    .c_str());

    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g->ColWidth(c), widths[size_t(c)]);
    EXPECT_EQ(g->TopRow(), top);
    EXPECT_EQ(g->DefaultRowHeight(), rowHeight);
    EXPECT_EQ(g->Width(), w);
    EXPECT_EQ(g->Height(), h);
    EXPECT_EQ(g->Font().Height(), fontHeight);
    EXPECT_EQ(g->Color(), clWhite);
    EXPECT_TRUE(g->Visible());
}

} // namespace
