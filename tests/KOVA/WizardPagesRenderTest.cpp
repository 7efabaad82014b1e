// Pictures of the wizard pages as a user sees them, written under the build folder's png/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "KOVA/KOVACoreDoc.h"
#include "KOVA/KOVAMainF.h"
#include "KOVA/WizardPages.h"
#include "TempSuite.h"
#include "platform/Process.h"
#include "ui/testing/Render.h"

namespace {

class PagePictures : public testing::Test {
protected:
    void SetUp() override {
        suite.StartSettings();
        CreateWizardPages(doc, nullptr);
        // 60 trades of a futures system in points, a point worth $50.
        const double trades[] = {-3.25, 12.5,  -2.75, -4,    21.25, -1.5,  6.75,  -3.5, -2.25, 15,
                                 -4.25, -1.75, 8.5,   -3,    31.75, -2.5,  -5,    4.25, -1.25, 9.75,
                                 -3.75, 18.25, -2,    -4.5,  -1,    11.5,  -3.25, 7.25, -2.75, 26.5,
                                 -4.75, -1.5,  5.5,   -3,    13.75, -2.25, -3.5,  2.75, -1.75, 17,
                                 -5.25, 8.25,  -2.5,  -1.25, 22.75, -3.75, 4.5,   -2,   -4,    10.25,
                                 -1.5,  6,     -3.25, 14.5,  -2.75, -4.25, 3.25,  -1,   19.5,  -3.5};
        for (double t : trades)
            doc.PLList.Add(t);
        doc.Market = MarketIdType(17, 0, 0);
        doc.WholePointValue = 50;
        doc.Commission = 25;
        doc.Slippage = 10;
        doc.CorrectionFactor = 1.1;
    }
    void TearDown() override { DeleteWizardPages(doc); }

    void Render(TControl& page, const std::string& name) {
        const std::string path = ui::testing::PngPath(KOVA_BINARY_DIR, name);
        EXPECT_TRUE(ui::testing::RenderToPng(page, path)) << path;
    }

    TempSuite suite;
    TKOVACoreDoc doc;
};

TEST_F(PagePictures, EveryPage) {
    doc.WelcomeForm->InitPage();
    Render(*doc.WelcomeForm, "wizard-welcome");

    doc.ContractSizeForm->InitPage();
    doc.WholePointValue = 50;
    doc.ContractSizeForm->PreparePage();
    Render(*doc.ContractSizeForm, "wizard-contract-size");

    doc.ChooseCommissionForm->PreparePage();
    EXPECT_EQ(doc.ChooseCommissionForm->CommissionEdit->Text(), "25.00");
    EXPECT_EQ(doc.ChooseCommissionForm->SlippageEdit->Text(), "10.00");
    Render(*doc.ChooseCommissionForm, "wizard-choose-commission");

    doc.CorrectSampleForm->InitPage();
    doc.CorrectSampleForm->PreparePage();
    EXPECT_EQ(doc.CorrectSampleForm->SampleSizeEdit->Text(), "60");
    EXPECT_EQ(doc.CorrectSampleForm->CorrectionCB->ItemIndex(), 2) << "Moderate the first time";
    Render(*doc.CorrectSampleForm, "wizard-correct-sample");

    doc.ViewPLHistForm->InitPage();
    doc.ViewPLHistForm->PreparePage();
    Render(*doc.ViewPLHistForm, "wizard-histogram");
    doc.ViewPLHistForm->ScaleByPercent1Click(nullptr);
    Render(*doc.ViewPLHistForm, "wizard-histogram-counts");

    doc.ChooseGoalForm->InitPage();
    doc.ChooseGoalForm->PreparePage();
    Render(*doc.ChooseGoalForm, "wizard-choose-goal");
}

TEST_F(PagePictures, HistogramKeepsItsWholeChartAndPrintButton) {
    TViewPLHistForm& page = *doc.ViewPLHistForm;
    page.InitPage();
    page.PreparePage();
    EXPECT_GE(page.ClientWidth(), page.PaintBox->Left() + page.PaintBox->Width());
    EXPECT_GE(page.ClientHeight(), page.PaintBox->Top() + page.PaintBox->Height() + page.Panel1->Height());
    EXPECT_TRUE(page.PrintButton->Visible());
    // 60 trades start with 6 bins wanted; the chosen step gives the bins drawn.
    EXPECT_EQ(page.Histogram.Below + page.Histogram.Above + 1, page.Histogram.BinCount);
}

// The histogram's legend keeps its names off its frame: the pixel columns just inside the frame's
// right line, between the plot's top line and the legend's bottom line, are all background.
TEST_F(PagePictures, HistogramLegendNamesKeepOffTheFrame) {
    TViewPLHistForm& page = *doc.ViewPLHistForm;
    page.InitPage();
    page.PreparePage();
    for (bool percent : {true, false}) {
        SCOPED_TRACE(percent ? "percent" : "counts");
        if (!percent) page.ScaleByPercent1Click(nullptr);
        page.PaintBox->Invalidate();
        const auto shot = ui::testing::Snapshot(*page.PaintBox);
        TCanvas& c = shot->Canvas();
        const int w = shot->Width(), h = shot->Height();
        // The plot's right line: the rightmost column that is black at half height.
        int frame = w - 1;
        while (frame > 0 && c.Pixel(frame, h / 2) != clBlack)
            --frame;
        ASSERT_GT(frame, w / 2);
        // The plot's top line, which is the legend's top line too, and the legend's bottom line:
        // black rows across the legend's right end (the title stands further left).
        auto blackRow = [&](int y) {
            for (int i = 2; i <= 20; ++i)
                if (c.Pixel(frame - i, y) != clBlack) return false;
            return true;
        };
        int top = 1;
        while (top < h / 2 && !blackRow(top))
            ++top;
        int bottom = top + 2;
        while (bottom < h / 2 && !blackRow(bottom))
            ++bottom;
        ASSERT_LT(bottom, h / 2) << "a legend box below the plot's top line";
        // The first column inside the legend's right line (the box's line may lie beside the plot's).
        int x = frame;
        while (x > frame - 5 && c.Pixel(x, top + 2) == clBlack)
            --x;
        // The two columns next to the line hold the legend's background alone: a name's last letter
        // keeps a pixel of room (its own side bearing) before the frame.
        for (int column : {x, x - 1}) {
            std::map<TColor, int> colours;
            for (int y = top + 1; y < bottom; ++y)
                ++colours[c.Pixel(column, y)];
            EXPECT_EQ(colours.size(), 1u) << "a name reaches the frame at " << frame - column;
        }
    }
    Render(page, "wizard-histogram-legend");
}

// Each bin's point on the curves stands over the centre of its own label, on the screen and on the
// printed page alike, and every curve starts and ends on the plot's bottom line at the frame: for
// the demo's 60 trades (6 bins) and for the two trades +1 and -1, whose +1 share must stand over
// the label "1.0".
void ExpectPointsOverTheirLabels(const TViewPLHistForm& page, const HistogramChartLayout& drawn) {
    const PLHistogram& h = page.Histogram;
    const size_t bins = static_cast<size_t>(h.BinCount);
    ASSERT_GT(bins, 0u);
    ASSERT_EQ(drawn.PointX.size(), bins);
    const int bottom = drawn.Top + drawn.PlotHeight;
    for (size_t b = 0; b < bins; ++b) {
        SCOPED_TRACE("bin " + std::to_string(b) + " labelled " +
                     h.BinLabel(h.BinCentre(static_cast<int>(b))));
        // The label's centre, to the half pixel: the point is within half a pixel of it.
        const int labelCentreTwice = 2 * drawn.LabelLeft[b] + drawn.LabelWidth[b];
        EXPECT_LE(std::abs(2 * drawn.PointX[b] - labelCentreTwice), 1)
            << "point at " << drawn.PointX[b] << ", label from " << drawn.LabelLeft[b] << " wide "
            << drawn.LabelWidth[b];
        EXPECT_GE(drawn.PointX[b], drawn.CellLeft[b]);
        EXPECT_LT(drawn.PointX[b], drawn.CellRight[b]);
    }
    for (int curve = 0; curve < PLHistogram::CurveCount; ++curve) {
        const std::vector<TPoint>& points = drawn.Curves[curve];
        ASSERT_EQ(points.size(), bins + 2);
        EXPECT_EQ(points.front().X, drawn.Left);
        EXPECT_EQ(points.front().Y, bottom);
        EXPECT_EQ(points.back().X, drawn.Left + drawn.PlotWidth);
        EXPECT_EQ(points.back().Y, bottom);
        for (size_t b = 0; b < bins; ++b) {
            EXPECT_EQ(points[b + 1].X, drawn.PointX[b]) << "curve " << curve << " bin " << b;
            // The height is the bin's share of all trades.
            const double share = static_cast<double>(h.Counts[curve][b]) / h.TradeCount;
            EXPECT_EQ(points[b + 1].Y, static_cast<int>(bottom - share * drawn.PlotHeight));
        }
    }
}

TEST_F(PagePictures, HistogramPointsStandOverTheirLabels) {
    TViewPLHistForm& page = *doc.ViewPLHistForm;
    const std::string pdf = std::string(KOVA_BINARY_DIR) + "/histogram-points.pdf";
    struct List {
        const char* name;
        std::vector<double> trades; // empty: the demo's
        double pointValue;
    };
    const List lists[] = {{"demo", {}, 50}, {"plus-minus-one", {1, -1}, 1}};
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        if (!list.trades.empty()) {
            doc.PLList = ScalingList<double>();
            for (double t : list.trades)
                doc.PLList.Add(t);
            doc.Commission = doc.Slippage = 0;
            doc.CorrectionFactor = 1;
        }
        doc.WholePointValue = list.pointValue;
        page.InitPage();
        page.PreparePage();
        page.PaintBox->Invalidate();
        ui::testing::Snapshot(*page.PaintBox);
        const HistogramChartLayout screen = page.LastDrawn;
        EXPECT_EQ(screen.PlotWidth, page.PaintBox->Width() - screen.Left - 1);
        {
            SCOPED_TRACE("screen");
            ExpectPointsOverTheirLabels(page, screen);
        }
        Render(page, std::string("wizard-histogram-points-") + list.name);

        setenv("KOVA_PRINT_TO", pdf.c_str(), 1);
        page.PrintButtonClick(nullptr);
        unsetenv("KOVA_PRINT_TO");
        const HistogramChartLayout printed = page.LastDrawn;
        EXPECT_EQ(printed.PlotWidth, Printer()->PageWidth() - printed.Left - 1);
        EXPECT_GT(printed.PlotWidth, screen.PlotWidth) << "the printer's page is larger than the paint box";
        {
            SCOPED_TRACE("printed");
            ExpectPointsOverTheirLabels(page, printed);
        }

        if (!list.trades.empty()) {
            // Bins -1.0, 0.0 and 1.0: half the trades stand over "-1.0" and half over "1.0".
            const PLHistogram& h = page.Histogram;
            ASSERT_EQ(h.BinCount, 3);
            for (const HistogramChartLayout* drawn : {&screen, &printed}) {
                const std::vector<TPoint>& dollars = drawn->Curves[PLHistogram::DollarPL];
                const int half = drawn->Top + drawn->PlotHeight / 2;
                for (int b = 0; b < 3; ++b) {
                    const std::string label = h.BinLabel(h.BinCentre(b));
                    EXPECT_EQ(dollars[static_cast<size_t>(b) + 1].Y == half, label != "0.0") << label;
                }
            }
        }
    }
}

// The printed legend is framed on all four sides, as on the screen, also where the page is looked
// at with coarser pixels than the printer's: the page is rendered as a PDF viewer shows it at 100 %
// (96 pixels an inch), and along each side of the box some pixel next to where the frame lies is
// dark.
TEST_F(PagePictures, ThePrintedLegendIsFramedOnEverySide) {
    ASSERT_EQ(access("/usr/bin/pdftoppm", X_OK), 0) << "pdftoppm (poppler-utils, scripts/setup) is needed";
    TViewPLHistForm& page = *doc.ViewPLHistForm;
    page.InitPage();
    page.PreparePage();
    const std::string pdf = std::string(KOVA_BINARY_DIR) + "/histogram-legend.pdf";
    setenv("KOVA_PRINT_TO", pdf.c_str(), 1);
    page.PrintButtonClick(nullptr);
    unsetenv("KOVA_PRINT_TO");
    const TRect legend = page.LastDrawn.Legend;
    ASSERT_GT(legend.Right - legend.Left, 100);
    const std::string prefix = std::string(KOVA_BINARY_DIR) + "/histogram-legend";
    pid_t pid = 0;
    ASSERT_EQ(platform::SpawnProcess({"pdftoppm", "-png", "-r", "96", "-singlefile", pdf, prefix}, &pid), 0);
    ASSERT_EQ(platform::WaitForProcess(pid), 0);
    TBitmap shot;
    ASSERT_TRUE(shot.LoadFromFile(prefix + ".png"));
    shot.SaveToPng(ui::testing::PngPath(KOVA_BINARY_DIR, "wizard-histogram-printed"));

    // Canvas units to the picture's pixels: the page's margins are equal on both sides.
    const double scale = 96.0 / Printer()->PixelsPerInch();
    const double offsetX = (shot.Width() - Printer()->PageWidth() * scale) / 2;
    const double offsetY = (shot.Height() - Printer()->PageHeight() * scale) / 2;
    auto px = [&](int x) { return static_cast<int>(offsetX + x * scale); };
    auto py = [&](int y) { return static_cast<int>(offsetY + y * scale); };
    auto darkNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const TColor c = shot.Canvas().Pixel(x + dx, y + dy);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160) return true;
            }
        return false;
    };
    struct Side {
        const char* name;
        bool vertical;
        int at; // the side's x (vertical) or y, in canvas units
    };
    const Side sides[] = {{"left", true, legend.Left},
                          {"right", true, legend.Right - 1},
                          {"top", false, legend.Top},
                          {"bottom", false, legend.Bottom - 1}};
    for (const Side& s : sides) {
        // The side's pixels, leaving out its two ends (the corners belong to the other sides too).
        const int from = s.vertical ? py(legend.Top) + 2 : px(legend.Left) + 2;
        const int to = s.vertical ? py(legend.Bottom) - 2 : px(legend.Right) - 2;
        int unframed = 0;
        for (int k = from; k < to; ++k)
            if (!(s.vertical ? darkNear(px(s.at), k) : darkNear(k, py(s.at)))) ++unframed;
        EXPECT_EQ(unframed, 0) << s.name << " side, " << to - from << " pixels long";
    }
}

TEST_F(PagePictures, OtherPagesKeepTheWizardSize) {
    TContractSizeForm& page = *doc.ContractSizeForm;
    page.FormResize(nullptr);
    EXPECT_EQ(page.Width(), TWizardForm::PageWidth(page.PixelsPerInch()));
    EXPECT_EQ(page.Height(), TWizardForm::PageHeight(page.PixelsPerInch()));
    EXPECT_EQ(TWizardForm::PageWidth(96), 439);
    EXPECT_EQ(TWizardForm::PageHeight(96), 301);
    EXPECT_EQ(TWizardForm::PageWidth(120), 549);
    EXPECT_EQ(TWizardForm::PageHeight(120), 376);
}

} // namespace
