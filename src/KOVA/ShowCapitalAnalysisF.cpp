// The Show Capital Analysis page.
#include "ShowCapitalAnalysisF.h"

#include <exception>
#include <memory>
#include <span>

#include "KOVACoreDoc.h"
#include "Util/Errors.h"
#include "Util/RandomRound.h"

static_assert(KovaTallyCount == capital::kBinCount, "the document holds one tally per capital bin");

namespace {

constexpr int kSliceInterval = 100; // ms between slices
constexpr int kHelpContext = 84100;

// The chart's drawing operations on a canvas of the ui layer (screen or printer).
class TCanvasChart : public capital::ChartCanvas {
public:
    explicit TCanvasChart(TCanvas& canvas) : c_(canvas) {}
    void SetFontSize(int points) override { c_.Font().SetSize(points); }
    void SetBold(bool bold) override { c_.Font().SetBold(bold); }
    int TextWidth(const std::string& text) override { return c_.TextWidth(text); }
    int TextHeight(const std::string& text) override { return c_.TextHeight(text); }
    void TextOut(int x, int y, const std::string& text) override { c_.TextOut(x, y, text); }
    int PenWidth() override { return c_.Pen().Width; }
    void SetPenWidth(int width) override { c_.Pen().Width = width; }
    void SetPenColor(TColor color) override { c_.Pen().Color = color; }
    TColor BrushColor() override { return c_.Brush().Color; }
    void SetBrushColor(TColor color) override { c_.Brush().Color = color; }
    void FrameRect(int left, int top, int right, int bottom) override {
        c_.FrameRect({left, top, right, bottom});
    }
    void MoveTo(int x, int y) override { c_.MoveTo(x, y); }
    void LineTo(int x, int y) override { c_.LineTo(x, y); }
    void PolylineTo(std::span<const TPoint> points) override {
        c_.PolylineTo(points.data(), static_cast<int>(points.size()));
    }

private:
    TCanvas& c_;
};

} // namespace

TShowCapitalAnalysisForm::TShowCapitalAnalysisForm(TComponent* owner)
    : TWizardForm(owner), shownCurves_(std::make_unique<capital::ChartCurves>()),
      nextCurves_(std::make_unique<capital::ChartCurves>()) {
    SetName("ShowCapitalAnalysisForm");
    SetCaption("Show Capital Analysis");
    SetHelpContext(kHelpContext);
    SetBorderStyle(bsSizeable);
    SetBounds(Left(), Top(), 917, 611);
    SetShowHint(true);
    OnClose = Bind(this, &TShowCapitalAnalysisForm::FormClose);
    // The page keeps the size the user gives it.
    OnResize = Bind(this, &TShowCapitalAnalysisForm::FormResize);

    NextButton->SetDefault(false);
    NextButton->SetEnabled(false);
    CancelButton->SetCaption("Close");
    CancelButton->OnClick = Bind(this, &TShowCapitalAnalysisForm::CancelButtonClick);
    HelpButton->OnClick = Bind(this, &TShowCapitalAnalysisForm::HelpButtonClick);

    StopButton = new TButton(Panel1);
    StopButton->SetName("StopButton");
    StopButton->SetCaption("Stop");
    StopButton->SetBounds(16, 8, 75, 25);
    StopButton->SetDefault(true);
    StopButton->OnClick = Bind(this, &TShowCapitalAnalysisForm::StopButtonClick);

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(29);
    Panel2->SetBevelOuter(bvNone);
    auto legend = [this](const char* name, const char* caption, TColor color) {
        TLabel* l = new TLabel(Panel2);
        l->SetName(name);
        l->Font().SetName("MS Sans Serif");
        l->Font().SetHeight(-15);
        l->Font().SetBold(true);
        l->Font().SetColor(color);
        l->SetCaption(caption);
        l->SetTop(6);
        return l;
    };
    BankruptcyLabel = legend("BankruptcyLabel", "Avoid Bankruptcy", capital::kRed);
    PreserveCapitalLabel = legend("PreserveCapitalLabel", "Preserve Capital", capital::kMaroon);
    ReachGoalLabel = legend("ReachGoalLabel", "Reach Goal", capital::kGreen);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    Zoom1 = PopupMenu1->Items().Add("Zoom", Bind(this, &TShowCapitalAnalysisForm::Zoom1Click));
    Zoom1->SetName("Zoom1");
    Print1 = PopupMenu1->Items().Add("Print", Bind(this, &TShowCapitalAnalysisForm::Print1Click));
    Print1->SetName("Print1");

    PaintBox = new TPaintBox(this);
    PaintBox->SetName("PaintBox");
    PaintBox->SetAlign(alClient);
    PaintBox->SetColor(clWhite);
    PaintBox->SetPopupMenu(PopupMenu1);
    PaintBox->OnPaint = Bind(this, &TShowCapitalAnalysisForm::PaintBoxPaint);
    PaintBox->OnMouseMove = Bind(this, &TShowCapitalAnalysisForm::PaintBoxMouseMove);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(kSliceInterval);
    Timer1->OnTimer = Bind(this, &TShowCapitalAnalysisForm::Timer1Timer);

    FormResize(this);
}

TShowCapitalAnalysisForm::~TShowCapitalAnalysisForm() {
    if (Timer1) Timer1->SetEnabled(false);
}

capital::SimulationInputs TShowCapitalAnalysisForm::Inputs() const {
    const int n = Doc->PLList.GetCount();
    std::span<const double> pl;
    if (n > 0) pl = std::span<const double>(&Doc->PLList[0], static_cast<size_t>(n));
    return capital::SimulationInputs{pl,
                                     Doc->CorrectionFactor,
                                     Doc->WholePointValue,
                                     Doc->Commission + Doc->Slippage,
                                     Doc->ProfitTarget,
                                     Doc->TimeTarget};
}

capital::Tallies TShowCapitalAnalysisForm::DocTallies() const {
    return capital::Tallies{Doc->ReachGoal, Doc->PreserveCapital, Doc->AvoidBankruptcy, Doc->RunCount};
}

capital::ChartData TShowCapitalAnalysisForm::Data(const TKOVACoreDoc* doc) const {
    return capital::ChartData{doc->ProfitTarget,    doc->TimeTarget,      doc->ReachGoal,
                              doc->PreserveCapital, doc->AvoidBankruptcy, doc->RunCount};
}

void TShowCapitalAnalysisForm::ArmTimer() {
    Timer1->SetInterval(simulation_.SliceInProgress() ? 1 : kSliceInterval);
    Timer1->SetEnabled(true);
}

void TShowCapitalAnalysisForm::InitPage() {
    simulation_.Start(DocTallies()); // run count and tallies 0; generator not yet seeded
    running_ = true;
    StopButton->SetCaption("Stop");
    // A page that finished or failed before has its Stop button back for the new analysis.
    StopButton->SetEnabled(true);
    SetShowHint(false);
    BackButton->SetEnabled(false);
    layout_ = capital::ChartLayout{};
    PaintBox->Invalidate();
    ArmTimer();
}

void TShowCapitalAnalysisForm::PreparePage() {
    Application->SetHintHidePause(100000);
    SetActiveControl(StopButton);
}

void TShowCapitalAnalysisForm::Timer1Timer(TObject*) {
    Timer1->SetEnabled(false);
    bool sliceDone = false;
    try {
        sliceDone = simulation_.Step(Inputs(), DocTallies(), DrawsPerTimerEvent);
    } catch (...) {
        // The analysis ends here; the error is shown by the handler's error box.
        StopButton->SetEnabled(false);
        SetShowHint(true);
        BackButton->SetEnabled(true);
        CancelButton->SetEnabled(true);
        PaintBox->Invalidate();
        throw;
    }
    RedrawChangedCurves();
    if (sliceDone && capital::AnalysisFinished(Doc->RunCount)) {
        running_ = false;
        StopButton->SetEnabled(false);
        SetShowHint(true);
        BackButton->SetEnabled(true);
        CancelButton->SetEnabled(true);
        return;
    }
    ArmTimer();
}

void TShowCapitalAnalysisForm::StopButtonClick(TObject*) {
    if (running_) {
        Timer1->SetEnabled(false);
        SetShowHint(true);
        BackButton->SetEnabled(true);
        CancelButton->SetEnabled(true);
        StopButton->SetCaption("Continue");
        running_ = false;
    } else {
        BackButton->SetEnabled(false);
        SetShowHint(false);
        CancelButton->SetEnabled(false);
        StopButton->SetCaption("Stop");
        running_ = true;
        ArmTimer();
    }
}

void TShowCapitalAnalysisForm::FormClose(TObject*, TCloseAction&) {
    Timer1->SetEnabled(false);
}

void TShowCapitalAnalysisForm::CancelButtonClick(TObject*) {
    if (MessageBox("Warning", "Would you like to quit the program at this time?", MsgButtons::YesNo,
                   MsgIcon::Warning) == MsgResult::Yes)
        Close();
}

void TShowCapitalAnalysisForm::HelpButtonClick(TObject*) {
    Application->HelpContext(kHelpContext);
}

void TShowCapitalAnalysisForm::DrawChart(TCanvas& canvas, int height, int width, bool forPrinter,
                                         TKOVACoreDoc* doc, bool zoom) {
    TCanvasChart chart(canvas);
    capital::DrawChart(chart, height, width, forPrinter, Data(doc), zoom, layout_);
}

void TShowCapitalAnalysisForm::RedrawChangedCurves() {
    // Only the curves change from one slice to the next: where they now differ from those on the
    // screen, the chart is put together again from its picture without curves and the curves.
    capital::ComputeCurves(layout_, Data(Doc), Zoom1->Checked(), shownCurves_->PenWidth, *nextCurves_);
    const auto areas = capital::ChangedAreas(*shownCurves_, *nextCurves_);
    TCanvas& canvas = PaintBox->Canvas();
    if (!areas || !background_ || !canvas.Bound() || background_->Width() != canvas.SurfaceWidth() ||
        background_->Height() != canvas.SurfaceHeight()) {
        PaintBox->Invalidate();
        return;
    }
    TCanvas::Batch batch(canvas);
    TCanvasChart chart(canvas);
    const TCopyMode mode = canvas.CopyMode();
    canvas.SetCopyMode(cmSrcCopy);
    for (const TRect& area : *areas) {
        canvas.SetClipRect(area);
        canvas.CopyRect(area, background_->Canvas(), area);
        capital::DrawCurves(chart, *nextCurves_, &area);
    }
    canvas.ClearClip();
    canvas.SetCopyMode(mode);
    std::swap(shownCurves_, nextCurves_);
}

void TShowCapitalAnalysisForm::PaintBoxPaint(TObject*) {
    TCanvas& canvas = PaintBox->Canvas();
    // Some three thousand lines after every slice: one painter for all of them.
    TCanvas::Batch batch(canvas);
    const TColor brush = canvas.Brush().Color, pen = canvas.Pen().Color;
    canvas.Brush().Color = clWhite;
    canvas.Pen().Color = clBlack;
    canvas.Rectangle(0, 0, PaintBox->Width(), PaintBox->Height());
    canvas.Brush().Color = brush;
    canvas.Pen().Color = pen;
    if (!Doc) return;
    TCanvasChart chart(canvas);
    const bool zoom = Zoom1->Checked();
    const int penWidth = capital::DrawChartBackground(chart, PaintBox->Height(), PaintBox->Width(), false,
                                                      Data(Doc), zoom, layout_);
    // The picture without curves, kept for the redraws after each slice; only a paint of the whole
    // box leaves the box and the kept curves as the whole chart of now.
    const TRect painted = PaintBox->PaintRect();
    const int w = canvas.SurfaceWidth(), h = canvas.SurfaceHeight();
    const bool whole = painted.Left <= 0 && painted.Top <= 0 && painted.Right >= w && painted.Bottom >= h;
    if (whole) {
        if (!background_) background_ = std::make_unique<TBitmap>();
        if (background_->Width() != w || background_->Height() != h) background_->SetSize(w, h);
        background_->Canvas().CopyRect({0, 0, w, h}, canvas, {0, 0, w, h});
    } else {
        background_.reset();
    }
    capital::ComputeCurves(layout_, Data(Doc), zoom, penWidth, *shownCurves_);
    capital::DrawCurves(chart, *shownCurves_);
}

void TShowCapitalAnalysisForm::Zoom1Click(TObject*) {
    Zoom1->SetChecked(!Zoom1->Checked());
    PaintBox->Invalidate();
}

void TShowCapitalAnalysisForm::Print1Click(TObject*) {
    TPrinter* printer = Printer();
    printer->SetTitle("KOVA Capital Analysis");
    printer->SetOrientation(poLandscape);
    const capital::ChartLayout saved = layout_;
    bool failed = false;
    std::string failure;
    try {
        printer->BeginDoc();
        DrawChart(printer->Canvas(), printer->PageHeight(), printer->PageWidth(), true, Doc,
                  Zoom1->Checked());
        printer->EndDoc();
    } catch (const Exception& e) {
        failed = true;
        failure = e.Message().str();
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    }
    if (failed && printer->Printing()) printer->Abort();
    layout_ = saved;
    PaintBox->Invalidate();
    // The user learns that nothing was printed, and why.
    if (failed) GenMessageBox(CString("The chart was not printed.\n" + failure));
}

std::string TShowCapitalAnalysisForm::ReadoutAt(int x, int y) const {
    if (!Doc) return "";
    return capital::ReadoutText(layout_, x, y, running_, Zoom1->Checked(), Data(Doc));
}

void TShowCapitalAnalysisForm::PaintBoxMouseMove(TObject*, TShiftState, int x, int y) {
    const std::string text = ReadoutAt(x, y);
    // The paint box holds the read-out as its own hint too, so the hint the mouse brings up when it
    // rests is the same read-out.
    PaintBox->SetHint(text);
    ShowControlHint(static_cast<TControl*>(PaintBox), CString(text), static_cast<short>(x),
                    static_cast<short>(y));
}

void TShowCapitalAnalysisForm::FormResize(TObject*) {
    const int width = Panel2->Width();
    BankruptcyLabel->SetLeft(width * 1 / 6 - BankruptcyLabel->Width() / 2);
    PreserveCapitalLabel->SetLeft(width * 3 / 6 - PreserveCapitalLabel->Width() / 2);
    ReachGoalLabel->SetLeft(width * 5 / 6 - ReachGoalLabel->Width() / 2);
}
