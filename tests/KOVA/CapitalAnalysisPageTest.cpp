// The Show Capital Analysis page headless: the simulation driven by its timer, Stop / Continue,
// the Close question, the finish bound, errors, the read-out, printing and renderings to PNG.
#include "KOVA/ShowCapitalAnalysisF.h"

#include "KOVA/KOVACoreDoc.h"
#include "Util/Errors.h"
#include "ui/ImageMemory.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace capital;

namespace {

class CapitalAnalysisPage : public ::testing::Test {
protected:
    void SetUp() override {
        for (double v : {420.0, -310.0, 150.0, -95.0, 610.0, -480.0, 75.0, 240.0, -150.0, 35.0})
            doc.PLList.Add(v);
        doc.CorrectionFactor = 1.15;
        doc.WholePointValue = 2;
        doc.Commission = 12.5;
        doc.Slippage = 7.5;
        doc.ProfitTarget = 5000;
        doc.TimeTarget = 150;
        page = std::make_unique<TShowCapitalAnalysisForm>(nullptr);
        page->Doc = &doc;
    }
    void TearDown() override { page.reset(); }

    SimulationInputs Inputs() const {
        return SimulationInputs{
            std::span<const double>(&doc.PLList[0], static_cast<size_t>(doc.PLList.GetCount())),
            doc.CorrectionFactor,
            doc.WholePointValue,
            doc.Commission + doc.Slippage,
            doc.ProfitTarget,
            doc.TimeTarget};
    }

    // The tallies an analysis of `slices` whole slices gives for the document's inputs.
    struct Expected {
        uint32_t reach[kBinCount] = {}, preserve[kBinCount] = {}, avoid[kBinCount] = {};
        uint32_t runs = 0;
    };
    std::unique_ptr<Expected> ExpectedAfter(int slices) const {
        auto e = std::make_unique<Expected>();
        const Tallies t{e->reach, e->preserve, e->avoid, e->runs};
        CapitalAnalysisSimulation sim;
        sim.Start(t);
        for (int i = 0; i < slices; ++i)
            sim.RunSlice(Inputs(), t);
        return e;
    }
    void ExpectDocEquals(const Expected& e) const {
        ASSERT_EQ(doc.RunCount, e.runs);
        for (int k = 0; k < kBinCount; ++k) {
            ASSERT_EQ(doc.ReachGoal[k], e.reach[k]) << k;
            ASSERT_EQ(doc.PreserveCapital[k], e.preserve[k]) << k;
            ASSERT_EQ(doc.AvoidBankruptcy[k], e.avoid[k]) << k;
        }
    }

    TKOVACoreDoc doc;
    std::unique_ptr<TShowCapitalAnalysisForm> page;
};

TEST_F(CapitalAnalysisPage, FormAsDesigned) {
    EXPECT_EQ(page->Caption(), "Show Capital Analysis");
    EXPECT_EQ(page->BorderStyle(), bsSizeable);
    EXPECT_EQ(page->Width(), 917);
    EXPECT_EQ(page->Height(), 611);
    EXPECT_FALSE(page->NextButton->Enabled());
    EXPECT_FALSE(page->NextButton->Default());
    EXPECT_EQ(page->CancelButton->Caption(), "Close");
    EXPECT_EQ(page->StopButton->Caption(), "Stop");
    EXPECT_TRUE(page->StopButton->Default());
    EXPECT_FALSE(page->Timer1->Enabled());
    EXPECT_EQ(page->Timer1->Interval(), 100);
    EXPECT_EQ(page->Zoom1->Caption(), "Zoom");
    EXPECT_EQ(page->Print1->Caption(), "Print");
    EXPECT_EQ(page->BankruptcyLabel->Font().Color(), clRed);
    EXPECT_EQ(page->PreserveCapitalLabel->Font().Color(), clMaroon);
    EXPECT_EQ(page->ReachGoalLabel->Font().Color(), clGreen);
    EXPECT_EQ(page->Layout(), ChartLayout{});
    // Not held at the wizard page size: the user's size stays.
    page->SetBounds(0, 0, 700, 500);
    EXPECT_EQ(page->Width(), 700);
    EXPECT_EQ(page->Height(), 500);
    // The legend labels centred at one sixth, one half and five sixths of the legend panel.
    const int w = page->Panel2->Width();
    EXPECT_EQ(page->BankruptcyLabel->Left(), w / 6 - page->BankruptcyLabel->Width() / 2);
    EXPECT_EQ(page->PreserveCapitalLabel->Left(), w * 3 / 6 - page->PreserveCapitalLabel->Width() / 2);
    EXPECT_EQ(page->ReachGoalLabel->Left(), w * 5 / 6 - page->ReachGoalLabel->Width() / 2);
}

// Slices on the timer give the tallies of the document's inputs (commission plus slippage as the
// costs); InitPage starts again from zero with the same generator.
TEST_F(CapitalAnalysisPage, TimerSlicesAndRestart) {
    page->InitPage();
    EXPECT_TRUE(page->Running());
    EXPECT_TRUE(page->Timer1->Enabled());
    EXPECT_FALSE(page->BackButton->Enabled());
    EXPECT_TRUE(page->CancelButton->Enabled());
    EXPECT_FALSE(page->ShowHint());
    EXPECT_EQ(doc.RunCount, 0u);

    page->Timer1Timer(page->Timer1);
    ExpectDocEquals(*ExpectedAfter(1));
    EXPECT_TRUE(page->Timer1->Enabled());
    EXPECT_EQ(page->Timer1->Interval(), 100);
    page->Timer1Timer(page->Timer1);
    page->Timer1Timer(page->Timer1);
    ExpectDocEquals(*ExpectedAfter(3));

    page->InitPage();
    EXPECT_EQ(doc.RunCount, 0u);
    EXPECT_EQ(doc.AvoidBankruptcy[1000], 0u);
    page->Timer1Timer(page->Timer1);
    ExpectDocEquals(*ExpectedAfter(1));
}

// A slice too long for one timer event goes on over several; Stop and Continue in the middle
// change nothing in the counts.
TEST_F(CapitalAnalysisPage, LongSliceSplitAcrossTimerEvents) {
    doc.TimeTarget = 4000;
    doc.ProfitTarget = 1e9;
    page->DrawsPerTimerEvent = 1000000; // 250 runs of 4000 trades per event
    page->InitPage();
    page->Timer1Timer(page->Timer1);
    EXPECT_EQ(doc.RunCount, 250u);
    EXPECT_TRUE(page->Timer1->Enabled());
    EXPECT_LT(page->Timer1->Interval(), 100) << "the rest of the slice goes on at once";

    page->StopButtonClick(page->StopButton);
    EXPECT_FALSE(page->Timer1->Enabled());
    EXPECT_FALSE(page->Running());
    page->StopButtonClick(page->StopButton);
    EXPECT_TRUE(page->Timer1->Enabled());
    for (int i = 0; i < 3; ++i)
        page->Timer1Timer(page->Timer1);
    ExpectDocEquals(*ExpectedAfter(1));
    EXPECT_EQ(page->Timer1->Interval(), 100);
}

TEST_F(CapitalAnalysisPage, StopAndContinueButtons) {
    page->InitPage();
    page->Timer1Timer(page->Timer1);

    page->StopButtonClick(page->StopButton);
    EXPECT_FALSE(page->Running());
    EXPECT_FALSE(page->Timer1->Enabled());
    EXPECT_EQ(page->StopButton->Caption(), "Continue");
    EXPECT_TRUE(page->BackButton->Enabled());
    EXPECT_TRUE(page->CancelButton->Enabled());
    EXPECT_TRUE(page->ShowHint());

    page->StopButtonClick(page->StopButton);
    EXPECT_TRUE(page->Running());
    EXPECT_TRUE(page->Timer1->Enabled());
    EXPECT_EQ(page->StopButton->Caption(), "Stop");
    EXPECT_FALSE(page->BackButton->Enabled());
    EXPECT_FALSE(page->CancelButton->Enabled()) << "Close is disabled while running after Continue";
    EXPECT_FALSE(page->ShowHint());

    // The counts go on from where they were.
    page->Timer1Timer(page->Timer1);
    ExpectDocEquals(*ExpectedAfter(2));
}

TEST_F(CapitalAnalysisPage, FinishBound) {
    page->InitPage();
    page->Timer1Timer(page->Timer1);
    doc.RunCount = kFinishRunCount - 2000;
    page->Timer1Timer(page->Timer1);
    EXPECT_TRUE(page->Running());
    EXPECT_TRUE(page->Timer1->Enabled());
    page->Timer1Timer(page->Timer1);
    EXPECT_EQ(doc.RunCount, kFinishRunCount);
    EXPECT_FALSE(page->Running());
    EXPECT_FALSE(page->Timer1->Enabled());
    EXPECT_FALSE(page->StopButton->Enabled());
    EXPECT_TRUE(page->BackButton->Enabled());
    EXPECT_TRUE(page->CancelButton->Enabled());
    EXPECT_TRUE(page->ShowHint());

    // A new analysis (Back, then Next on Choose Goal) can be stopped again.
    page->InitPage();
    EXPECT_TRUE(page->StopButton->Enabled());
    EXPECT_EQ(doc.RunCount, 0u);
}

TEST_F(CapitalAnalysisPage, ErrorDuringASliceEndsTheAnalysis) {
    page->InitPage();
    doc.PLList.SetSize(0, 0.0);
    EXPECT_THROW(page->Timer1Timer(page->Timer1), EErrort);
    EXPECT_FALSE(page->Timer1->Enabled());
    EXPECT_FALSE(page->StopButton->Enabled());
    EXPECT_TRUE(page->BackButton->Enabled());
    EXPECT_TRUE(page->CancelButton->Enabled());
}

TEST_F(CapitalAnalysisPage, CloseAsksBeforeQuitting) {
    page->InitPage();
    page->PreparePage();
    EXPECT_EQ(Application->HintHidePause(), 100000);
    ui::testing::Responder responder;
    responder.Answer(MsgResult::No).Answer(MsgResult::Yes);
    bool stillOpenAfterNo = false;
    uint32_t runsOnTimer = 0;
    responder.NextModal()
        .Expect("ShowCapitalAnalysisForm")
        .Do([&](TForm&) {
            // The timer runs slices of 1000 runs while the page shows (the time only bounds a
            // failing wait, for a fully loaded machine or an emulated processor).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
            while (doc.RunCount < 1000 && std::chrono::steady_clock::now() < until)
                Application->ProcessMessages();
            runsOnTimer = doc.RunCount;
        })
        .Press("CancelButton") // No: nothing happens
        .Do([&](TForm& form) { stillOpenAfterNo = form.Visible() && form.ModalResult() == mrNone; })
        .Press("CancelButton"); // Yes: the page closes
    page->ShowModal();
    EXPECT_TRUE(stillOpenAfterNo);
    EXPECT_GE(runsOnTimer, 1000u);
    EXPECT_EQ(runsOnTimer % 1000, 0u);
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].caption, "Warning");
    EXPECT_EQ(responder.Messages()[0].text, "Would you like to quit the program at this time?");
    EXPECT_EQ(responder.Messages()[0].answer, "No");
    EXPECT_TRUE(page->Cancel);
    EXPECT_FALSE(page->Next);
    EXPECT_FALSE(page->Timer1->Enabled()) << "closing the page stops the simulation";
}

// Back is possible only when stopped; it closes the page with the Back flag and stops the timer.
TEST_F(CapitalAnalysisPage, BackAfterStop) {
    page->InitPage();
    page->PreparePage();
    ui::testing::Responder responder;
    bool backDisabledWhileRunning = false;
    responder.NextModal()
        .Do([&](TForm&) { backDisabledWhileRunning = !page->BackButton->Enabled(); })
        .Press("StopButton")
        .Press("BackButton");
    page->ShowModal();
    EXPECT_TRUE(backDisabledWhileRunning);
    EXPECT_TRUE(page->Back);
    EXPECT_FALSE(page->Cancel);
    EXPECT_FALSE(page->Timer1->Enabled());
    EXPECT_TRUE(responder.Messages().empty());
}

// A time target of two billion trades: the timer events stay short, so Stop and Close work while
// the first slice is far from done.
TEST_F(CapitalAnalysisPage, HugeTimeTargetStaysResponsive) {
    doc.TimeTarget = 2000000000;
    doc.ProfitTarget = 1e12;
    page->InitPage();
    page->PreparePage();
    ui::testing::Responder responder;
    responder.Answer(MsgResult::Yes);
    bool midSlice = false, stopped = false;
    responder.NextModal()
        .Do([&](TForm&) {
            // Until the first timer event has returned in the middle of the slice (the time only
            // bounds a failing wait, for a fully loaded machine or an emulated processor).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
            auto inSlice = [&] {
                return page->Running() && page->Timer1->Enabled() && page->Timer1->Interval() < 100;
            };
            while (!inSlice() && std::chrono::steady_clock::now() < until)
                Application->ProcessMessages();
            midSlice = inSlice();
        })
        .Press("StopButton")
        .Do([&](TForm&) { stopped = !page->Running() && !page->Timer1->Enabled(); })
        .Press("CancelButton");
    // An event's work is bounded by a count (DrawsPerTimerEvent draws), not by a time: the first
    // event returned with no run of two billion trades done, and the page took Stop and Close. How
    // long the draws take is for the benchmarks (bench/capital.cpp).
    page->ShowModal();
    EXPECT_TRUE(midSlice);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(doc.RunCount, 0u) << "no run of two billion trades is done yet";
    EXPECT_TRUE(page->Cancel);
}

// Stopped after a few slices: the read-out under the mouse, empty while running and outside.
TEST_F(CapitalAnalysisPage, ReadoutUnderTheMouse) {
    page->SetBounds(0, 0, 917, 611);
    page->InitPage();
    for (int i = 0; i < 3; ++i)
        page->Timer1Timer(page->Timer1);
    page->PaintBoxPaint(page->PaintBox);
    const ChartLayout L = page->Layout();
    ASSERT_GT(L.W, 100);
    EXPECT_EQ(L.W, page->PaintBox->Width() - L.Left - L.Right);
    EXPECT_EQ(L.H, page->PaintBox->Height() - L.Top - L.Bottom);
    const int x = L.Left + L.W / 2, y = L.Top + L.H / 2;
    EXPECT_EQ(page->ReadoutAt(x, y), "") << "empty while running";
    page->StopButtonClick(page->StopButton);
    const std::string text = page->ReadoutAt(x, y);
    EXPECT_EQ(text.rfind("capital = $", 0), 0u) << text;
    EXPECT_NE(text.find("a goal of $5000 within 150 trades\n"), std::string::npos) << text;
    EXPECT_EQ(page->ReadoutAt(L.Left, y), "");
    EXPECT_EQ(page->ReadoutAt(x, L.Top + L.H + 5), "");
    page->PaintBoxMouseMove(page->PaintBox, 0, x, y);
    EXPECT_EQ(Application->HintText(), text);
    EXPECT_EQ(page->PaintBox->Hint(), text) << "the hint brought up when the mouse rests is the read-out";
    page->PaintBoxMouseMove(page->PaintBox, 0, L.Left, y);
    EXPECT_EQ(Application->HintText(), "");
}

TEST_F(CapitalAnalysisPage, PrintsLandscapePdf) {
    const std::string path = std::string(KOVA_BINARY_DIR) + "/capital-analysis-print.pdf";
    std::filesystem::remove(path);
    setenv("KOVA_PRINT_TO", path.c_str(), 1);
    page->SetBounds(0, 0, 917, 611);
    page->InitPage();
    page->Timer1Timer(page->Timer1);
    page->PaintBoxPaint(page->PaintBox);
    const ChartLayout before = page->Layout();
    ui::testing::Responder responder;
    page->Print1Click(page->Print1);
    unsetenv("KOVA_PRINT_TO");
    EXPECT_TRUE(responder.Messages().empty());
    EXPECT_EQ(page->Layout(), before) << "the screen layout is restored after printing";
    EXPECT_EQ(Printer()->Title(), "KOVA Capital Analysis");
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    EXPECT_EQ(Printer()->OutputName(), path);

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    // The page is wider than high.
    const size_t box = pdf.find("/MediaBox [");
    ASSERT_NE(box, std::string::npos);
    std::istringstream numbers(pdf.substr(box + 11, 64));
    double x0, y0, x1, y1;
    numbers >> x0 >> y0 >> x1 >> y1;
    EXPECT_GT(x1 - x0, y1 - y0);
    // The job title is the document's title, written as UTF-16 text.
    std::string utf16 = "\xFE\xFF";
    for (char c : std::string("KOVA Capital Analysis")) {
        utf16 += '\0';
        utf16 += c;
    }
    const bool titled = pdf.find("/Title (" + utf16 + ")") != std::string::npos;
    EXPECT_TRUE(titled);
}

TEST_F(CapitalAnalysisPage, FailingPrintIsReported) {
    setenv("KOVA_PRINT_TO", "/nonexistent-folder/sub/chart.pdf", 1);
    page->SetBounds(0, 0, 917, 611);
    page->InitPage();
    page->Timer1Timer(page->Timer1);
    page->PaintBoxPaint(page->PaintBox);
    const ChartLayout before = page->Layout();
    ui::testing::Responder responder;
    page->Print1Click(page->Print1);
    unsetenv("KOVA_PRINT_TO");
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].caption, "Error");
    EXPECT_EQ(responder.Messages()[0].text.rfind("The chart was not printed.", 0), 0u)
        << responder.Messages()[0].text;
    EXPECT_EQ(page->Layout(), before);
    EXPECT_FALSE(Printer()->Printing());
}

// The running page as a user sees it, at its design size and at a small size, and stopped in zoom.
TEST_F(CapitalAnalysisPage, RenderingsToPng) {
    struct Shot {
        int width, height;
        bool zoom;
        const char* name;
        double goal = 5000;
    } shots[] = {{917, 611, false, "capital-analysis-917x611"},
                 {640, 440, false, "capital-analysis-640x440"},
                 {917, 611, true, "capital-analysis-zoom"},
                 // A goal whose bold one-line title is wider than the page: two lines.
                 {917, 611, false, "capital-analysis-long-goal", 123456789012345.0}};
    for (const Shot& shot : shots) {
        doc.ProfitTarget = shot.goal;
        page = std::make_unique<TShowCapitalAnalysisForm>(nullptr);
        page->Doc = &doc;
        page->SetBounds(0, 0, shot.width, shot.height);
        page->InitPage();
        page->PreparePage();
        page->ShowForm();
        for (int i = 0; i < 5; ++i)
            page->Timer1Timer(page->Timer1);
        if (shot.zoom) {
            page->StopButtonClick(page->StopButton);
            page->Zoom1Click(page->Zoom1);
        }
        Application->ProcessMessages();
        const std::string path = ui::testing::PngPath(KOVA_BINARY_DIR, shot.name);
        ASSERT_TRUE(ui::testing::RenderToPng(*page, path)) << path;
        EXPECT_EQ(page->Zoom1->Checked(), shot.zoom);
        page->HideForm();
    }
}

} // namespace

namespace {

// The paint box as the user sees it now: its pending repaints done.
struct Picture {
    int width = 0, height = 0;
    std::vector<TColor> pixels;
    explicit Picture(TControl& box) {
        const auto shot = ui::testing::Snapshot(box);
        width = shot->Width();
        height = shot->Height();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(shot->Canvas().Pixel(x, y));
    }
    TColor At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The number of pixels that differ from other's.
    int Differences(const Picture& other) const {
        int n = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            n += pixels[i] != other.pixels[i];
        return n;
    }
};

} // namespace

// After each slice the page repaints only where the curves changed; what the user sees is then
// exactly the chart drawn whole, slice after slice, plain and in zoom.
TEST_F(CapitalAnalysisPage, ChartAfterEachSliceIsTheWholeChartDrawnAfresh) {
    page->SetBounds(0, 0, 917, 611);
    page->InitPage();
    page->PreparePage();
    page->ShowForm();
    for (bool zoom : {false, true}) {
        if (zoom) {
            page->StopButtonClick(page->StopButton);
            page->Zoom1Click(page->Zoom1);
            page->StopButtonClick(page->StopButton);
        }
        for (int slice = 0; slice < 12; ++slice) {
            page->Timer1Timer(page->Timer1);
            const Picture shown(*page->PaintBox);
            page->PaintBox->Repaint();
            const Picture whole(*page->PaintBox);
            ASSERT_EQ(shown.Differences(whole), 0) << (zoom ? "zoom, " : "") << "after slice " << slice + 1;
        }
    }
    page->HideForm();
}

// Resizes of the page within the size it had take no new images (neither the paint box's nor the
// kept picture of the chart without curves), and after each, and after a slice at the new size,
// the user sees the chart drawn whole at that size.
TEST_F(CapitalAnalysisPage, ResizesWithinTheSizeHadTakeNoNewImages) {
    page->SetBounds(0, 0, 917, 611);
    page->InitPage();
    page->ShowForm();
    page->Timer1Timer(page->Timer1);
    (void)Picture(*page->PaintBox); // shown and painted
    const int width = page->PaintBox->Width(), height = page->PaintBox->Height();
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{900, 600}, {917, 611}, {640, 480}, {917, 400}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const uint64_t before = ui::detail::PixelMemoriesMade();
        page->SetBounds(0, 0, w, h);
        page->PaintBox->Repaint();
        page->Timer1Timer(page->Timer1);
        EXPECT_EQ(ui::detail::PixelMemoriesMade(), before);
        ASSERT_LE(page->PaintBox->Width(), width);
        ASSERT_LE(page->PaintBox->Height(), height);
        const Picture shown(*page->PaintBox);
        page->PaintBox->Repaint();
        const Picture whole(*page->PaintBox);
        ASSERT_EQ(shown.width, page->PaintBox->Width());
        EXPECT_EQ(shown.Differences(whole), 0);
    }
    page->HideForm();
}

// What lies outside the changed curves is not drawn again after a slice: a mark put on the paint
// box's picture outside the plot stays until the whole chart is drawn.
TEST_F(CapitalAnalysisPage, SliceRepaintsOnlyWhereTheCurvesChanged) {
    page->SetBounds(0, 0, 917, 611);
    page->InitPage();
    page->ShowForm();
    for (int slice = 0; slice < 3; ++slice)
        page->Timer1Timer(page->Timer1);
    (void)Picture(*page->PaintBox);
    page->PaintBox->Canvas().SetPixel(5, 5, clLime);
    page->Timer1Timer(page->Timer1);
    EXPECT_EQ(Picture(*page->PaintBox).At(5, 5), clLime);
    page->PaintBox->Invalidate();
    EXPECT_EQ(Picture(*page->PaintBox).At(5, 5), clWhite);
    page->HideForm();
}

// The curves' pixels on the screen are those of the reference line rasteriser: every pixel of a
// line from its start up to, not including, its end, at the positions along the major axis rounded;
// each curve drawn over the one before (red, maroon, then green), in zoom without the lines to
// points at or below one half.
TEST_F(CapitalAnalysisPage, CurvePixelsAreThoseOfTheReferenceRasteriser) {
    page->SetBounds(0, 0, 917, 611);
    page->InitPage();
    page->ShowForm();
    for (int slice = 0; slice < 5; ++slice)
        page->Timer1Timer(page->Timer1);
    page->StopButtonClick(page->StopButton);
    for (bool zoom : {false, true}) {
        if (zoom) page->Zoom1Click(page->Zoom1);
        const Picture shown(*page->PaintBox);
        const ChartLayout L = page->Layout();
        auto curves = std::make_unique<ChartCurves>();
        ComputeCurves(L,
                      ChartData{doc.ProfitTarget, doc.TimeTarget, doc.ReachGoal, doc.PreserveCapital,
                                doc.AvoidBankruptcy, doc.RunCount},
                      zoom, 1, *curves);
        ASSERT_TRUE(curves->Shown);
        std::vector<TColor> expected(shown.pixels.size(), clNone);
        const TColor colours[3] = {clRed, clMaroon, clGreen};
        int drawn = 0;
        for (int c = 0; c < 3; ++c) {
            TPoint from{L.Left, L.Top + L.H};
            for (const CurvePoint& to : curves->Points[c]) {
                if (to.Drawn) {
                    const int dx = to.X - from.X, dy = to.Y - from.Y;
                    const int steps = std::max(std::abs(dx), std::abs(dy));
                    for (int i = 0; i < steps; ++i) {
                        const int x = from.X + static_cast<int>(std::lround(double(dx) * i / steps));
                        const int y = from.Y + static_cast<int>(std::lround(double(dy) * i / steps));
                        expected[static_cast<size_t>(y) * shown.width + x] = colours[c];
                        ++drawn;
                    }
                }
                from = {to.X, to.Y};
            }
        }
        ASSERT_GT(drawn, 1000);
        int wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const TColor is = shown.pixels[i];
            const bool curveColour = is == clRed || is == clMaroon || is == clGreen;
            if (expected[i] != clNone ? is != expected[i] : curveColour) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << (zoom ? "zoom" : "plain");
    }
    page->HideForm();
}
