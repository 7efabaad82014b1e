#pragma once
// The Show Capital Analysis page: runs the Monte Carlo capital analysis on a timer, slice by slice,
// charts the probabilities of avoiding bankruptcy, preserving capital and reaching the goal against
// the starting capital, shows a read-out under the mouse and prints the chart.
#include <cstdint>
#include <memory>

#include "KOVA/model/CapitalAnalysisChart.h"
#include "KOVA/model/CapitalAnalysisSimulation.h"
#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

class TShowCapitalAnalysisForm : public TWizardForm {
public:
    explicit TShowCapitalAnalysisForm(TComponent* owner);
    ~TShowCapitalAnalysisForm() override;

    TKOVACoreDoc* Doc = nullptr;

    TPaintBox* PaintBox = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Zoom1 = nullptr;
    TMenuItem* Print1 = nullptr;
    TButton* StopButton = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* BankruptcyLabel = nullptr;
    TLabel* PreserveCapitalLabel = nullptr;
    TLabel* ReachGoalLabel = nullptr;
    TTimer* Timer1 = nullptr;

    // Starts a new analysis from zero with a fresh generator.
    void InitPage();
    // Long hint pause for the read-out; the Stop button gets the focus.
    void PreparePage();
    void StorePage() {}

    void Timer1Timer(TObject* sender);
    void StopButtonClick(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    // The "Close" button: asks whether to quit the program.
    void CancelButtonClick(TObject* sender);
    void HelpButtonClick(TObject* sender);

    // Draws the chart of the document's tallies on a canvas of the given size; keeps its layout.
    void DrawChart(TCanvas& canvas, int height, int width, bool forPrinter, TKOVACoreDoc* doc, bool zoom);
    void PaintBoxPaint(TObject* sender);
    // After a slice: draws the chart again where the curves now differ from those shown (the whole
    // chart is repainted when there is nothing to go by).
    void RedrawChangedCurves();
    void Zoom1Click(TObject* sender);
    void Print1Click(TObject* sender);
    void PaintBoxMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FormResize(TObject* sender);

    bool Running() const { return running_; }
    const capital::ChartLayout& Layout() const { return layout_; }
    // The read-out text at a point of the paint box (what PaintBoxMouseMove shows).
    std::string ReadoutAt(int x, int y) const;

    // Draws done at most per timer event: a slice whose 1000 runs take more (a large time target)
    // goes on over several timer events, so Stop and Close stay responsive.
    uint64_t DrawsPerTimerEvent = 8000000;

private:
    capital::SimulationInputs Inputs() const;
    capital::Tallies DocTallies() const;
    capital::ChartData Data(const TKOVACoreDoc* doc) const;
    // Arms the timer: at once when a slice is half done, else after the 100 ms pause between slices.
    void ArmTimer();

    bool running_ = false;
    capital::ChartLayout layout_;
    // The curves the paint box shows and the curves of the tallies now.
    std::unique_ptr<capital::ChartCurves> shownCurves_, nextCurves_;
    // The chart without its curves as the last whole paint drew it (none when the last paint was
    // of a part).
    std::unique_ptr<TBitmap> background_;
    capital::CapitalAnalysisSimulation simulation_;
};
