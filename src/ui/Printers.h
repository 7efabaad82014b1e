#pragma once
// The printer: one print job at a time, drawn page by page on a canvas at the printer's resolution.
// Output goes to the system's default printer when there is one; otherwise, and always when the
// environment variable KOVA_PRINT_TO names a file, to a PDF file (default: the job title + ".pdf"
// in the current folder, or the job title + " (2).pdf" and so on when that file exists already).
// A PDF has the paper of the user's locale.
#include <memory>
#include <string>
#include <string_view>

#include "ui/Canvas.h"

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    TPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation o) { orientation_ = o; }
    // The printable page in pixels at the printer's resolution.
    int PageWidth() const;
    int PageHeight() const;
    int PixelsPerInch() const { return resolution_; }
    // The page number being drawn (1 for the first).
    int PageNumber() const { return pageNumber_; }
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }
    // Starts a job; raises EErrort when the output cannot be opened.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    // Ends the job and discards it (a PDF being written is removed).
    void Abort();
    TCanvas& Canvas() { return canvas_; }
    // Where the last job went: a PDF path, or the printer's name.
    const std::string& OutputName() const { return outputName_; }
    // What the user was told after the last job that went to a PDF (empty before the first): the
    // job title, the file's full path and why it is a PDF.
    const std::string& PdfNotice() const { return notice_; }

private:
    void TellPdfWritten();
    struct Impl;
    std::unique_ptr<Impl> d_;
    TCanvas canvas_;
    std::string title_;
    std::string outputName_;
    std::string notice_;
    TPrinterOrientation orientation_ = poPortrait;
    int resolution_ = 600;
    int pageNumber_ = 0;
    bool printing_ = false;
    bool aborted_ = false;
};

enum class TPaperSize { A4, Letter };
// The paper of a locale name as the locale variables give it ("en_US.UTF-8"): Letter in the United
// States and Canada, A4 elsewhere and for a name without a territory ("C", "POSIX").
TPaperSize PaperSizeOfLocale(std::string_view name);
// The user's paper, by the first of LC_ALL, LC_PAPER and LANG that is set and not empty; A4 when
// none is.
TPaperSize UserPaperSize();

// The one printer object.
TPrinter* Printer();
