// The printer: a system printer when one exists, else a PDF file.
#include "ui/Printers.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>

#include "Util/Errors.h"
#include "ui/Forms.h"
#include "ui/Hints.h"
#include "ui/Internal.h"

struct TPrinter::Impl {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    bool toPdf = false;
    bool pdfAsked = false; // KOVA_PRINT_TO named the file
    QString pdfPath;
};

TPrinter::TPrinter() : d_(std::make_unique<Impl>()) {}
TPrinter::~TPrinter() {
    if (printing_) Abort();
}

TPaperSize PaperSizeOfLocale(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    const size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return TPaperSize::A4;
    std::string_view territory = name.substr(underscore + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
    return territory == "US" || territory == "CA" ? TPaperSize::Letter : TPaperSize::A4;
}

TPaperSize UserPaperSize() {
    // The C library's order for one category: LC_ALL, then the category's own variable, then LANG.
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return PaperSizeOfLocale(value);
    }
    return TPaperSize::A4;
}

namespace {

QPageSize UserPageSize() {
    return QPageSize(UserPaperSize() == TPaperSize::Letter ? QPageSize::Letter : QPageSize::A4);
}

// "<base>.pdf", else "<base> (2).pdf", "<base> (3).pdf" and so on: the first name that no file holds,
// taken by creating the file only when it is missing, so that neither an earlier print nor one that
// another program starts at the same moment is overwritten. A name that cannot be created for
// another reason is returned as it is; opening it for the pages then reports the error.
QString FreePdfName(const QString& base) {
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? base + QStringLiteral(".pdf") : base + QStringLiteral(" (%1).pdf").arg(n);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) return name;
    }
}

// Where output goes: the PDF named by KOVA_PRINT_TO, else the default printer, else a PDF named
// after the job, on the paper of the user's locale.
std::unique_ptr<QPrinter> MakePrinter(const std::string& title, bool& toPdf, bool& pdfAsked,
                                      QString& pdfPath) {
    const char* target = std::getenv("KOVA_PRINT_TO");
    pdfAsked = target && *target;
    if (!(target && *target)) {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) {
            toPdf = false;
            return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        }
    }
    toPdf = true;
    if (target && *target) {
        pdfPath = QString::fromUtf8(target);
    } else {
        // The job title names a file in the current folder; separators in it must not lead elsewhere.
        std::string name = title.empty() ? "print" : title;
        for (char& c : name)
            if (c == '/' || c == '\\') c = '-';
        pdfPath = FreePdfName(ui::ToQ(name));
    }
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdfPath);
    p->setPageSize(UserPageSize());
    return p;
}
} // namespace

int TPrinter::PageWidth() const {
    if (d_->printer) return d_->printer->pageLayout().paintRectPixels(resolution_).width();
    QPageLayout l(UserPageSize(),
                  orientation_ == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                  QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    return l.paintRectPixels(resolution_).width();
}

int TPrinter::PageHeight() const {
    if (d_->printer) return d_->printer->pageLayout().paintRectPixels(resolution_).height();
    QPageLayout l(UserPageSize(),
                  orientation_ == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                  QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    return l.paintRectPixels(resolution_).height();
}

void TPrinter::BeginDoc() {
    if (printing_) throw EErrort("Printing in progress");
    aborted_ = false;
    d_->printer = MakePrinter(title_, d_->toPdf, d_->pdfAsked, d_->pdfPath);
    QPrinter& p = *d_->printer;
    p.setResolution(resolution_);
    p.setDocName(ui::ToQ(title_));
    p.setCreator(QStringLiteral("KOVA"));
    p.setPageOrientation(orientation_ == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    p.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    outputName_ = d_->toPdf ? d_->pdfPath.toStdString() : p.printerName().toStdString();
    d_->painter = std::make_unique<QPainter>();
    if (!d_->painter->begin(&p)) {
        d_->painter.reset();
        d_->printer.reset();
        // The name taken for this job is given back.
        if (d_->toPdf && !d_->pdfAsked) QFile::remove(d_->pdfPath);
        throw EErrort("Printer selected is not valid: cannot write \"" + outputName_ + "\"");
    }
    resolution_ = p.resolution();
    canvas_.BindPainter(d_->painter.get(), &p, resolution_);
    canvas_.Font().SetName("Arial");
    canvas_.Font().SetSize(10);
    canvas_.Font().SetColor(clBlack);
    canvas_.Pen() = TPen{};
    canvas_.Brush() = TBrush{};
    canvas_.MoveTo(0, 0);
    printing_ = true;
    pageNumber_ = 1;
}

void TPrinter::NewPage() {
    if (!printing_) throw EErrort("Printer is not currently printing");
    d_->printer->newPage();
    ++pageNumber_;
    canvas_.MoveTo(0, 0);
}

void TPrinter::EndDoc() {
    if (!printing_) throw EErrort("Printer is not currently printing");
    d_->painter->end();
    canvas_.Unbind();
    d_->painter.reset();
    d_->printer.reset();
    printing_ = false;
    if (d_->toPdf) TellPdfWritten();
}

void TPrinter::TellPdfWritten() {
    // Nothing came out of a printer: the user is told where the pages went, in the debug stream
    // and in a hint at the mouse that does not stop the program.
    const std::string path = ui::FromQ(QFileInfo(d_->pdfPath).absoluteFilePath());
    notice_ = "\"" + title_ + "\" was printed to the PDF file " + path +
              (d_->pdfAsked ? " (named by KOVA_PRINT_TO)." : " (no printer is set up).");
    ui::LogLine(notice_);
    const QPoint at = QCursor::pos();
    ui::ShowHintAt(nullptr, notice_, at.x(), at.y());
}

void TPrinter::Abort() {
    if (!printing_) return;
    if (d_->printer) d_->printer->abort();
    if (d_->painter && d_->painter->isActive()) d_->painter->end();
    canvas_.Unbind();
    d_->painter.reset();
    d_->printer.reset();
    if (d_->toPdf) QFile::remove(d_->pdfPath);
    printing_ = false;
    aborted_ = true;
}

TPrinter* Printer() {
    static TPrinter printer;
    return &printer;
}
