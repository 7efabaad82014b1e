// The View Profit/Loss Distribution Chart page.
#include "ViewPLHistF.h"

#include <algorithm>
#include <span>

#include "KOVACoreDoc.h"

namespace {

const int BinItemCounts[10] = {3, 5, 7, 9, 11, 13, 15, 19, 21, 31};
const char* const BinItemNames[10] = {"N31",  "N51",  "N71",  "N91",  "N111",
                                      "N131", "N151", "N191", "N211", "N311"};

const TColor CurveColors[PLHistogram::CurveCount] = {clBlack, static_cast<TColor>(0x00FF00FF), clRed};
const char* const CurveNames[PLHistogram::CurveCount] = {" Profit/Loss in Dollars", " Corrected Profit/Loss",
                                                         " Corr P/L after slippage"};

} // namespace

TViewPLHistForm::TViewPLHistForm(TComponent* owner) : TWizardForm(owner) {
    SetName("ViewPLHistForm");
    SetCaption("View Profit/Loss Distribution Chart");
    SetHelpContext(82900);
    BackButton->SetHelpContext(82800);
    NextButton->SetHelpContext(83100);
    // The chart needs its designed size: the page keeps it instead of the wizard's fixed size.
    OnResize = nullptr;
    SetClientSize(656, 519);
    const int shift = 656 - 427;
    for (TButton* b : {BackButton, NextButton, CancelButton, HelpButton})
        b->SetBounds(b->Left() + shift, b->Top(), b->Width(), b->Height());

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    NumberOfBins1 = PopupMenu1->Items().Add("Number of Bins");
    for (int i = 0; i < 10; ++i) {
        TMenuItem* item = NumberOfBins1->Add(std::to_string(BinItemCounts[i]),
                                             Bind(this, &TViewPLHistForm::N31Click), BinItemCounts[i]);
        item->SetName(BinItemNames[i]);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        BinItems[i] = item;
    }
    Print1 = PopupMenu1->Items().Add("Print", Bind(this, &TViewPLHistForm::PrintButtonClick));
    ScaleByPercent1 =
        PopupMenu1->Items().Add("Scale By Percent", Bind(this, &TViewPLHistForm::ScaleByPercent1Click));
    ScaleByPercent1->SetChecked(true);

    PaintBox = new TPaintBox(this);
    PaintBox->SetName("PaintBox");
    PaintBox->SetBounds(8, 8, 641, 457);
    PaintBox->SetColor(clWhite);
    PaintBox->SetPopupMenu(PopupMenu1);
    PaintBox->OnPaint = Bind(this, &TViewPLHistForm::PaintBoxPaint);

    // Below the chart, on the button row.
    PrintButton = new TButton(Panel1);
    PrintButton->SetName("PrintButton");
    PrintButton->SetCaption("Print");
    PrintButton->SetBounds(8, 8, 75, 25);
    PrintButton->OnClick = Bind(this, &TViewPLHistForm::PrintButtonClick);
    SetActiveControl(NextButton);
}

bool TViewPLHistForm::ScaleByPercent() const {
    return ScaleByPercent1->Checked();
}

void TViewPLHistForm::CheckBinItem(int binCount) {
    const int item = MenuItemForBinCount(binCount);
    for (int i = 0; i < 10; ++i)
        BinItems[i]->SetChecked(BinItemCounts[i] == item);
}

void TViewPLHistForm::InitPage() {
    Histogram.Clear();
}

void TViewPLHistForm::PreparePage() {
    Histogram.BinCount = InitialBinCount(Doc->PLList.GetCount());
    CheckBinItem(Histogram.BinCount);
    ComputeHistogram();
}

void TViewPLHistForm::ComputeHistogram() {
    TCanvas& canvas = PaintBox->Canvas();
    Histogram.Compute(
        std::span<const double>(Doc->PLList.begin(), static_cast<size_t>(Doc->PLList.GetCount())),
        Doc->WholePointValue, Doc->CorrectionFactor, Doc->Commission + Doc->Slippage, PaintBox->Width(),
        PaintBox->Height(), [&canvas](const std::string& text) { return canvas.TextWidth(text); },
        canvas.TextHeight("W"));
    CheckBinItem(Histogram.BinCount);
    PaintBox->Invalidate();
}

void TViewPLHistForm::N31Click(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    const int wanted = item->Tag();
    for (int i = 0; i < 10; ++i)
        BinItems[i]->SetChecked(BinItems[i] == item);
    if (wanted != Histogram.BinCount) {
        Histogram.BinCount = wanted;
        ComputeHistogram();
    }
}

void TViewPLHistForm::ScaleByPercent1Click(TObject*) {
    ScaleByPercent1->SetChecked(!ScaleByPercent1->Checked());
    PaintBox->Invalidate();
}

void TViewPLHistForm::PaintBoxPaint(TObject*) {
    TCanvas& c = PaintBox->Canvas();
    const TColor brush = c.Brush().Color, pen = c.Pen().Color;
    c.Brush().Color = clWhite;
    c.Brush().Style = bsSolid;
    c.Pen().Color = clBlack;
    c.Rectangle(0, 0, PaintBox->Width(), PaintBox->Height());
    c.Brush().Color = brush;
    c.Pen().Color = pen;
    DrawChart(c, PaintBox->Width(), PaintBox->Height());
}

void TViewPLHistForm::PrintButtonClick(TObject*) {
    TPrinter& printer = *Printer();
    printer.SetTitle("Histogram Print");
    printer.SetOrientation(poLandscape);
    printer.BeginDoc();
    try {
        DrawChart(printer.Canvas(), printer.PageWidth(), printer.PageHeight());
        printer.EndDoc();
    } catch (...) {
        printer.Abort();
        throw;
    }
}

void TViewPLHistForm::DrawChart(TCanvas& c, int width, int height) {
    const PLHistogram& h = Histogram;
    const int B = h.BinCount;
    const int n = h.TradeCount;
    LastDrawn = HistogramChartLayout{};
    if (B < 1 || n < 1 || static_cast<int>(h.Counts[0].size()) < B) return;
    const bool percent = ScaleByPercent();
    const int step = std::max(h.VerticalStep, 1);
    const int hW = c.TextHeight("W");

    // Margins.
    int widest = 0;
    if (percent) {
        widest = c.TextWidth("100%-");
    } else {
        for (int64_t v = 0; v <= n; v += step)
            widest = std::max(widest, c.TextWidth(std::to_string(v) + "-"));
    }
    const int left = 3 + widest;
    const int savedSize = c.Font().Size();
    c.Font().SetSize(12);
    const int top = c.TextHeight("W");
    const std::string title = "Frequency of Profits and Losses";
    c.TextOut((width - c.TextWidth(title)) / 2, 1, title);
    c.Font().SetSize(savedSize);
    const int bottom = hW + 3;
    const int PW = width - left - 1;
    const int PH = height - top - bottom;

    // Frame around the plot.
    c.Pen().Color = clBlack;
    c.MoveTo(left - 1, top - 1);
    c.LineTo(left + PW, top - 1);
    c.LineTo(left + PW, top + PH + 2);
    c.LineTo(left - 1, top + PH + 2);
    c.LineTo(left - 1, top - 1);

    // Bin labels in their cells; each bin's point stands over the middle of its cell, where its
    // label is centred.
    HistogramChartLayout& layout = LastDrawn;
    layout.Left = left;
    layout.Top = top;
    layout.PlotWidth = PW;
    layout.PlotHeight = PH;
    for (int b = 0; b < B; ++b) {
        const int x0 = left + b * PW / B;
        const int x1 = left + (b + 1) * PW / B;
        const std::string label = h.BinLabel(h.BinCentre(b));
        const int labelWidth = c.TextWidth(label);
        const int labelLeft = (x0 + x1 - labelWidth) / 2;
        c.TextOut(labelLeft, height - bottom + 1, label);
        const int cx0 = b == 0 ? x0 - 1 : x0;
        c.MoveTo(cx0, top + PH + 1);
        c.LineTo(x1, top + PH + 1);
        c.LineTo(x1, height - 1);
        c.LineTo(cx0, height - 1);
        c.LineTo(cx0, top + PH + 1);
        layout.CellLeft.push_back(x0);
        layout.CellRight.push_back(x1);
        layout.LabelLeft.push_back(labelLeft);
        layout.LabelWidth.push_back(labelWidth);
        layout.PointX.push_back((x0 + x1) / 2);
    }

    // Vertical labels.
    if (percent) {
        for (int i = 0; i <= 10; ++i) {
            const std::string text = std::to_string(i * 10) + "%";
            const int level = top + (10 - i) * PH / 10;
            c.TextOut(left - 2 - c.TextWidth(text), level - hW / 2, text);
        }
    } else if (h.VerticalSteps > 0) {
        for (int k = 0; k <= h.VerticalSteps; ++k) {
            const std::string text = std::to_string(static_cast<int64_t>(k) * step);
            const int level = top + (h.VerticalSteps - k) * PH / h.VerticalSteps;
            c.TextOut(left - 2 - c.TextWidth(text), level - hW / 2, text);
        }
    }

    // The three curves: the share of all trades in each bin, from the frame's bottom left corner
    // over the bins' points to its bottom right corner.
    for (int curve = 0; curve < PLHistogram::CurveCount; ++curve) {
        std::vector<TPoint>& points = layout.Curves[curve];
        points.push_back({left, top + PH});
        for (int b = 0; b < B; ++b) {
            const int y = static_cast<int>(top + PH - static_cast<double>(h.Counts[curve][b]) / n * PH);
            points.push_back({layout.PointX[static_cast<size_t>(b)], y});
        }
        points.push_back({left + PW, top + PH});
        c.Pen().Color = CurveColors[curve];
        c.MoveTo(points[0].X, points[0].Y);
        c.PolylineTo(points.data() + 1, static_cast<int>(points.size()) - 1);
    }
    c.Pen().Color = clBlack;

    // Legend.
    int nameWidth = 0;
    // The names lead with a blank; one measured after them keeps their last letter off the frame.
    for (const char* name : CurveNames)
        nameWidth = std::max(nameWidth, c.TextWidth(std::string(name) + " "));
    const int lh = c.TextHeight(CurveNames[0]);
    const TRect box{left + PW - nameWidth - 3, top - 1, left + PW, top + 3 * lh + 4};
    c.Rectangle(box);
    layout.Legend = box;
    // The names lie on the box's fill, so they are written without a background of their own:
    // the first name's would start next to the left frame line, and on a printed page, whose
    // pixels are finer than the screen's, it hides that line wherever the page is shown or printed
    // at a coarser resolution.
    const TColor fontColor = c.Font().Color();
    const TBrushStyle brushStyle = c.Brush().Style;
    c.Brush().Style = TBrushStyle::bsClear;
    for (int k = 0; k < PLHistogram::CurveCount; ++k) {
        c.Font().SetColor(CurveColors[k]);
        c.TextOut(box.Left + 1, box.Top + 2 + k * lh, CurveNames[k]);
    }
    c.Brush().Style = brushStyle;
    c.Font().SetColor(fontColor);
}
