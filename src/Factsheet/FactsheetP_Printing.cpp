// The market browser panel: table printing.
#include "FactsheetP.h"

#include <algorithm>

#include "Util/Dates.h"

using namespace factsheet_browser;

// --- table printing ------------------------------------------------------------------------

bool TFactsheetPanel::IsRightJustified(CDbFact::FieldNumber) const {
    return false;
}

int TFactsheetPanel::PrintPagesFor(int rows, int linesPerPage) {
    if (linesPerPage <= 0) return 1;
    return std::max(1, (rows + 2 + linesPerPage - 1) / linesPerPage);
}

void TFactsheetPanel::RefigureLinesPerPage() {
    TPrinter& printer = *Printer();
    printer.SetOrientation(TPrinterOrientation::poLandscape);
    const int lh = std::max(1, printer.Canvas().TextHeight("W"));
    PrintLinesPerPage = (printer.PageHeight() - (8 * lh + 14)) / lh;
    // The table's lines are the rows and two empty ruled lines after them; a page that holds them
    // exactly is the last one.
    PrintPageCount = PrintPagesFor(List.ShownCount(), PrintLinesPerPage);
}

void TFactsheetPanel::PrintFactsheet() {
    TPrinter& printer = *Printer();
    try {
        printer.SetOrientation(TPrinterOrientation::poLandscape);
        printer.SetTitle("Market Fact Sheet");
        // One job for all pages, so every page reaches the printer or the PDF. The lines per page
        // are measured inside the job, where the canvas has the printer's resolution.
        printer.BeginDoc();
        RefigureLinesPerPage();
        for (PrintPage = 0; PrintPage < PrintPageCount; ++PrintPage) {
            if (PrintPage > 0) printer.NewPage();
            PaintToPrinterCanvas(&printer.Canvas(), printer.PageWidth(), printer.PageHeight());
        }
        printer.EndDoc();
    } catch (...) {
        if (printer.Printing()) printer.Abort();
        throw;
    }
}

void TFactsheetPanel::PaintToPrinterCanvas(TCanvas* canvas, int pageWidth, int) {
    TCanvas& c = *canvas;
    const int fontSize = c.Font().Size();
    const int lh = std::max(1, c.TextHeight("W"));
    std::vector<int> edges{40};
    double total = 40;
    for (int k = 1; k < Layout.ColumnCount; ++k)
        total += Layout.ColumnWidths[k];
    const double scale = (pageWidth - 20) / total;
    for (int k = 1; k < Layout.ColumnCount; ++k)
        edges.push_back(edges.back() + static_cast<int>(Layout.ColumnWidths[k] * scale));
    const int right = edges.back();
    int y = 10;
    const std::string title = "Market Fact Sheet " + std::to_string(NDateTime::Today().GetYearMnDy() / 10000);
    c.TextOut(right - c.TextWidth(title), y, title);
    y += 3 * lh + 20;
    c.Brush().Color = 0xC0C0C0;
    c.Rectangle(40, y, right + 1, y + lh + 2);
    const int rows = List.ShownCount();
    const int n = std::min(rows + 3, PrintLinesPerPage);
    const int bottom = y + lh + n * lh + 21;
    for (int x : edges) {
        c.MoveTo(x, y);
        c.LineTo(x, bottom);
    }
    c.MoveTo(40, bottom);
    c.LineTo(right, bottom);
    c.Font().SetBold(true);
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int field = Layout.ColumnFields[k + 1];
        c.TextRect(TRect{edges[k] + 2, y, edges[k + 1] - 2, y + lh + 1}, edges[k] + 2, y + 1,
                   CDbFact::FieldTitle(field));
    }
    y += lh + 2;
    c.Font().SetSize(fontSize);
    c.Brush().Color = 0xFFFFFF;
    c.Font().SetStyle(0);
    // The footer goes below the table's closing rule, never over its rows.
    const std::string footer =
        "Page " + std::to_string(PrintPage + 1) + " of " + std::to_string(PrintPageCount);
    c.TextOut((pageWidth - 20 - c.TextWidth(footer)) / 2 + 20, bottom + lh, footer);
    const int first = PrintPage * PrintLinesPerPage;
    for (int j = 0; j < PrintLinesPerPage && first + j < rows + 2; ++j) {
        for (size_t k = 0; k + 1 < edges.size(); ++k) {
            AnsiString text;
            DrawGridGetEditText(DrawGrid, int(k + 1), first + j + 1, text);
            c.TextRect(TRect{edges[k] + 2, y, edges[k + 1] - 2, y + lh}, edges[k] + 2, y, text);
        }
        y += lh;
        if (y > bottom) break;
    }
}
