#pragma once
// TGridPrinter: prints a string grid page by page. It lays the grid out for the printer's page for
// the time of the job (row height from the printer font, column widths scaled to the page width,
// height for one page of rows), scrolls it to the first row of each page, has the grid paint
// itself below an optional page header, and puts every dimension back afterwards.
//
// Grid is the layer's TStringGrid or anything with its members; Printer is TPrinter or anything
// with its members (tests use stand-ins for both).
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "Util/Errors.h"
#include "ui/Printers.h"

template <class Grid, class PrinterT = TPrinter> class TGridPrinter {
public:
    TGridPrinter(Grid* grid, PrinterT& printer) : PrintedGrid(grid), printer_(printer) {}
    explicit TGridPrinter(Grid* grid) requires std::is_same_v<PrinterT, TPrinter> : PrintedGrid(grid),
                                                                                    printer_(*::Printer()) {}
    virtual ~TGridPrinter() = default;

    Grid* PrintedGrid;
    int LandscapeFlag = 0;
    std::string JobTitle;
    std::string HeaderLeft;
    std::string HeaderLine2;
    std::string HeaderRight;
    // First page to print, from 1 (below 2: from the first page); last page (below 1: to the end).
    int FirstPage = -1;
    int LastPage = -1;
    int PrintFontSize = 11;

    // The height kept free at the top of each page, in printer pixels: one line when there is no
    // header, else a top margin line, the header lines and a blank line under them.
    virtual int HeaderHeight() {
        const int h = LineHeight();
        const int lines =
            ((!HeaderLeft.empty() || !HeaderRight.empty()) ? 1 : 0) + (!HeaderLine2.empty() ? 1 : 0);
        return lines == 0 ? h : h * (lines + 2);
    }

    // Writes the header texts at the top of the current page.
    virtual void PrintPageHeader() {
        TCanvas& canvas = printer_.Canvas();
        const int h = LineHeight();
        int y = h;
        if (!HeaderLeft.empty() || !HeaderRight.empty()) {
            int x = PrintedGrid->Width();
            if (!HeaderRight.empty()) {
                x -= canvas.TextWidth(HeaderRight);
                canvas.TextOut(x, y, HeaderRight);
            }
            if (!HeaderLeft.empty()) canvas.TextOut(10, y, HeaderLeft);
            y += h;
        }
        if (!HeaderLine2.empty()) canvas.TextOut(10, y, HeaderLine2);
    }

    // Prints the grid. On any failure the grid gets its dimensions back, the job is discarded,
    // the grid is shown again and the error goes on to the caller.
    void Print() {
        if (!PrintedGrid)
            RaiseAssertion(__FILE__, __LINE__, "only know how to print DrawGrid and AdvStringGrid");
        Grid& grid = *PrintedGrid;
        printer_.SetOrientation(LandscapeFlag ? poLandscape : poPortrait);
        printer_.SetTitle(JobTitle);
        printer_.BeginDoc();
        const bool wasVisible = grid.Visible();
        grid.SetVisible(false);
        Saved saved;
        bool savedAll = false;
        try {
            printer_.Canvas().Font().SetSize(PrintFontSize);
            const int line = LineHeight();
            const int pageWidth = printer_.PageWidth() - 60;
            saved = Save(grid);
            savedAll = true;
            const int header = HeaderHeight();
            const int usable = printer_.PageHeight() - header - line;

            const int rowHeight = line + 2;
            const int cols = std::max(1, grid.ColCount());
            grid.SetDefaultRowHeight(rowHeight);
            grid.SetDefaultColWidth(pageWidth / cols);
            grid.SetWidth(pageWidth + 5);
            grid.Font().SetPixelsPerInch(printer_.Canvas().PixelsPerInch());
            grid.SetColor(0xFFFFFF);
            long long sum = 0;
            for (int w : saved.colWidths)
                sum += w;
            // Widths that sum to nothing cannot be scaled; they keep the default width just set.
            if (sum > 0) {
                const double scale = double(pageWidth) / double(sum);
                for (int c = 0; c < int(saved.colWidths.size()); ++c)
                    grid.SetColWidth(c, int(saved.colWidths[size_t(c)] * scale));
            }
            const int fixed = grid.FixedRows();
            // At least one row per page, however small the page or large the font: the page
            // loop must advance.
            const int rowsPerPage = std::max(1, usable / rowHeight - fixed);
            grid.SetHeight(rowHeight * (rowsPerPage + fixed) +
                           5 * grid.GridLineWidth() * printer_.Canvas().Pen().Width);

            int firstTop = fixed;
            if (FirstPage > 1) firstTop = (FirstPage - 1) * rowsPerPage + fixed;
            // A last page past the end stops at the last row.
            int lastTop = grid.RowCount() - 1;
            if (LastPage > 0) lastTop = std::min(lastTop, (LastPage - 1) * rowsPerPage + fixed);

            for (int top = firstTop; top <= lastTop; top += rowsPerPage) {
                grid.SetTopRow(top);
                PrintPageHeader();
                grid.PaintTo(printer_.Canvas(), 20, header);
                if (top + rowsPerPage <= lastTop) printer_.NewPage();
            }
            Restore(grid, saved);
        } catch (...) {
            if (savedAll) Restore(grid, saved);
            printer_.Abort();
            grid.SetVisible(wasVisible);
            throw;
        }
        printer_.EndDoc();
        grid.SetVisible(wasVisible);
    }

private:
    struct Saved {
        int topRow = 0, defRowHeight = 0, defColWidth = 0, ppi = 96, fontHeight = 0, height = 0, width = 0;
        TColor color = 0;
        std::vector<int> colWidths;
    };

    int LineHeight() { return printer_.Canvas().TextHeight("W"); }

    static Saved Save(Grid& grid) {
        Saved s;
        s.topRow = grid.TopRow();
        s.defRowHeight = grid.DefaultRowHeight();
        s.defColWidth = grid.DefaultColWidth();
        s.ppi = grid.Font().PixelsPerInch();
        s.fontHeight = grid.Font().Height();
        s.color = grid.Color();
        for (int c = 0; c < grid.ColCount(); ++c)
            s.colWidths.push_back(grid.ColWidth(c));
        s.height = grid.Height();
        s.width = grid.Width();
        return s;
    }

    static void Restore(Grid& grid, const Saved& s) {
        grid.SetDefaultRowHeight(s.defRowHeight);
        grid.SetDefaultColWidth(s.defColWidth);
        grid.SetHeight(s.height);
        grid.SetWidth(s.width);
        grid.Font().SetPixelsPerInch(s.ppi);
        grid.Font().SetHeight(s.fontHeight);
        grid.SetColor(s.color);
        for (int c = 0; c < int(s.colWidths.size()) && c < grid.ColCount(); ++c)
            grid.SetColWidth(c, s.colWidths[size_t(c)]);
        grid.SetTopRow(s.topRow);
    }

    PrinterT& printer_;
};
