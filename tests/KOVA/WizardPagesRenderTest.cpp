// Pictures of the wizard pages as a user sees them, written under the build folder's png/.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "KOVA/KOVACoreDoc.h"
#include "KOVA/KOVAMainF.h"
#include "KOVA/WizardPages.h"
#include "TempSuite.h"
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

    void Render(TControl& page, const char* name) {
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
