#pragma once
// The View Profit/Loss Distribution Chart page: three frequency curves over round-dollar bins (the
// dollar P/L, the corrected P/L and the corrected P/L after costs), with a choice of the number of
// bins, percent or count labels, and printing.
#include <vector>

#include "KOVA/model/PLHistogram.h"
#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

// Where a drawing of the chart put its pieces, in the canvas's pixels: the plot, for every bin its
// label's cell (x0 to x1), the label's left end and width and the x of the bin's point on the curves
// (the middle of the cell, so that each share stands over its own label), and every curve's
// vertices as drawn, from its start on the frame over the bins' points to its end on the frame.
struct HistogramChartLayout {
    int Left = 0, Top = 0, PlotWidth = 0, PlotHeight = 0;
    std::vector<int> CellLeft, CellRight, LabelLeft, LabelWidth, PointX;
    std::vector<TPoint> Curves[PLHistogram::CurveCount];
    TRect Legend{}; // the legend's box, its frame included (Right and Bottom excluded)
};

class TViewPLHistForm : public TWizardForm {
public:
    explicit TViewPLHistForm(TComponent* owner);

    TKOVACoreDoc* Doc = nullptr;
    TPaintBox* PaintBox = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* NumberOfBins1 = nullptr;
    TMenuItem* BinItems[10] = {}; // N31 ... N311: 3, 5, 7, 9, 11, 13, 15, 19, 21, 31 bins
    TMenuItem* Print1 = nullptr;
    TMenuItem* ScaleByPercent1 = nullptr;
    TButton* PrintButton = nullptr;

    PLHistogram Histogram;

    // Empties the counts.
    void InitPage();
    // Starts from a tenth of the trades as bins (3 to 31) and computes the histogram.
    void PreparePage();
    void StorePage() {}

    void N31Click(TObject* sender);
    void ScaleByPercent1Click(TObject* sender);
    void PaintBoxPaint(TObject* sender);
    void PrintButtonClick(TObject* sender);

    // Computes the histogram for the paint box and repaints it.
    void ComputeHistogram();
    // Draws the chart on a canvas of the given size, and keeps where it drew in LastDrawn.
    void DrawChart(TCanvas& canvas, int width, int height);
    // The layout of the last drawing, on the screen or the printer.
    HistogramChartLayout LastDrawn;
    bool ScaleByPercent() const;

private:
    void CheckBinItem(int binCount);
};
