// What the wizard pages store in the document and show from it.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>

#include <memory>
#include <string>

#include "KOVA/KOVACoreDoc.h"
#include "KOVA/KOVAMainF.h"
#include "KOVA/WizardPages.h"
#include "TempSuite.h"
#include "ui/testing/Responder.h"

namespace {

class Pages : public testing::Test {
protected:
    void SetUp() override { CreateWizardPages(doc, nullptr); }
    void TearDown() override { DeleteWizardPages(doc); }
    void Trades(int n) {
        doc.PLList = ScalingList<double>();
        for (int i = 0; i < n; ++i)
            doc.PLList.Add(i % 3 ? 50.0 : -30.0);
    }
    TKOVACoreDoc doc;
};

struct ContractCase {
    const char* name;
    MarketIdType market;
    const char* shown;
    double slippage;
};

// Test listings show the case by its name (not its bytes, which hold pointers).
void PrintTo(const ContractCase& c, std::ostream* os) {
    *os << c.name;
}

class ContractSizeDefaults : public Pages, public testing::WithParamInterface<ContractCase> {};

TEST_P(ContractSizeDefaults, ProposalAndSlippage) {
    const ContractCase& c = GetParam();
    doc.Market = c.market;
    TContractSizeForm& page = *doc.ContractSizeForm;
    page.InitPage();
    page.PreparePage();
    EXPECT_EQ(page.MultiplierEdit->Text(), c.shown);
    page.NextButtonClick(nullptr);
    page.StorePage();
    EXPECT_DOUBLE_EQ(doc.Slippage, c.slippage);
    EXPECT_TRUE(page.FindButton->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Markets, ContractSizeDefaults,
    testing::Values(ContractCase{"NoMarket", MarketIdType(), "1", 0.2},
                    ContractCase{"StockSide", MarketIdType(5110, 1, 0), "100", 10},
                    // Without a factsheet a futures market falls back to 1.
                    ContractCase{"FuturesWithoutFactsheet", MarketIdType(17, 0, 0), "1", 0.2}),
    [](const testing::TestParamInfo<ContractCase>& info) { return std::string(info.param.name); });

TEST_F(Pages, ContractSizeEmptyFieldStoresOneAndBadTextKeepsTheValue) {
    TContractSizeForm& page = *doc.ContractSizeForm;
    doc.WholePointValue = 12.5;
    page.PreparePage();
    EXPECT_EQ(page.MultiplierEdit->Text(), "12.5");
    page.MultiplierEdit->SetText("");
    page.NextButtonClick(nullptr);
    EXPECT_EQ(page.MultiplierEdit->Text(), "1");
    EXPECT_DOUBLE_EQ(doc.WholePointValue, 1);
    page.MultiplierEdit->SetText("fifty");
    EXPECT_THROW(page.NextButtonClick(nullptr), Exception);
    EXPECT_DOUBLE_EQ(doc.WholePointValue, 1);
}

TEST_F(Pages, CommissionShowsTwoDecimalsAndStoresBoth) {
    TChooseCommissionForm& page = *doc.ChooseCommissionForm;
    doc.Commission = 14;
    doc.Slippage = 10;
    page.PreparePage();
    EXPECT_EQ(page.CommissionEdit->Text(), "14.00");
    EXPECT_EQ(page.SlippageEdit->Text(), "10.00");
    page.CommissionEdit->SetText("19.5");
    page.SlippageEdit->SetText("x");
    try {
        page.NextButtonClick(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid floating point value");
    }
    EXPECT_DOUBLE_EQ(doc.Commission, 14) << "nothing is stored when either text is bad";
    page.SlippageEdit->SetText("2.25");
    page.NextButtonClick(nullptr);
    EXPECT_DOUBLE_EQ(doc.Commission, 19.5);
    EXPECT_DOUBLE_EQ(doc.Slippage, 2.25);
    EXPECT_TRUE(page.Next);
}

TEST_F(Pages, GoalProposedAndStored) {
    TChooseGoalForm& page = *doc.ChooseGoalForm;
    doc.PLList = ScalingList<double>();
    for (int i = 0; i < 50; ++i)
        doc.PLList.Add(200);
    page.InitPage();
    EXPECT_EQ(page.ProfitTargetEdit->Text(), "5000");
    EXPECT_EQ(page.TimeGoalEdit->Text(), "25");
    page.PreparePage();
    EXPECT_EQ(page.Memo1->Lines().Count(), 3);
    page.TimeGoalEdit->SetText("12.5");
    EXPECT_THROW(page.NextButtonClick(nullptr), Exception) << "the time target is a whole number of trades";
    page.TimeGoalEdit->SetText("40");
    page.NextButtonClick(nullptr);
    EXPECT_DOUBLE_EQ(doc.ProfitTarget, 5000);
    EXPECT_EQ(doc.TimeTarget, 40);
}

TEST_F(Pages, CorrectSampleKeepsTheChosenEntryAndChecksItsInput) {
    TCorrectSampleForm& page = *doc.CorrectSampleForm;
    Trades(1);
    EXPECT_THROW(page.PreparePage(), EErrort);
    EXPECT_THROW(page.InitPage(), EErrort);
    Trades(100);
    page.InitPage();
    page.PreparePage();
    EXPECT_EQ(page.SampleSizeEdit->Text(), "100");
    EXPECT_EQ(page.CorrectionCB->ItemIndex(), 2);
    EXPECT_EQ(page.CorrectionCB->Items().Count(), 6);
    page.CorrectionCB->SetItemIndex(3); // Generous
    page.NumParametersEdit->SetText("4");
    EXPECT_EQ(page.CorrectionCB->ItemIndex(), 3) << "a new count keeps the chosen entry";
    EXPECT_EQ(page.CorrectionCB->Items()[3].rfind("Generous (", 0), 0u);
    page.NumParametersEdit->SetText("");
    EXPECT_DOUBLE_EQ(page.Factors[2], page.Factors[4]) << "no parameters: Moderate equals Aggressive";
    // Errors of the edit's handler are shown by the default error box.
    ui::testing::Responder responder;
    page.NumParametersEdit->SetText("-1");
    page.NumParametersEdit->SetText("two");
    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text, "The fewest possible parameters is zero.\n ");
    EXPECT_EQ(responder.Messages()[1].text, "'two' is not a valid integer value");
    EXPECT_EQ(page.CorrectionCB->Items().Count(), 6) << "the list keeps its entries";
    EXPECT_EQ(page.CorrectionCB->ItemIndex(), 3);
    page.NumParametersEdit->SetText("1");
    page.NextButtonClick(nullptr);
    EXPECT_DOUBLE_EQ(doc.CorrectionFactor, page.Factors[3]);
    EXPECT_NEAR(doc.CorrectionFactor, 1.0204, 5e-5);
}

TEST_F(Pages, HistogramBinMenu) {
    TViewPLHistForm& page = *doc.ViewPLHistForm;
    Trades(400);
    doc.WholePointValue = 1;
    page.InitPage();
    page.PreparePage();
    EXPECT_LE(page.Histogram.BinCount, 31);
    Trades(25);
    page.PreparePage();
    EXPECT_TRUE(page.BinItems[0]->Checked()) << "25 trades start with 3 bins";
    // Choosing 19 bins: the chart gets the bin count of the round step nearest it, and the menu
    // checks the item that stands for the count drawn.
    page.N31Click(page.BinItems[7]);
    const int drawn = page.Histogram.BinCount;
    EXPECT_LE(drawn, 25);
    int checked = -1;
    for (int i = 0; i < 10; ++i)
        if (page.BinItems[i]->Checked()) checked = page.BinItems[i]->Tag();
    EXPECT_EQ(checked, MenuItemForBinCount(drawn));
    const bool percent = page.ScaleByPercent();
    page.ScaleByPercent1Click(nullptr);
    EXPECT_NE(page.ScaleByPercent(), percent);
}

TEST_F(Pages, HistogramPrintsToAFile) {
    const std::string pdf = std::string(KOVA_BINARY_DIR) + "/histogram-print.pdf";
    std::remove(pdf.c_str());
    setenv("KOVA_PRINT_TO", pdf.c_str(), 1);
    TViewPLHistForm& page = *doc.ViewPLHistForm;
    Trades(60);
    page.InitPage();
    page.PreparePage();
    page.PrintButtonClick(nullptr);
    unsetenv("KOVA_PRINT_TO");
    EXPECT_EQ(Printer()->Title(), "Histogram Print");
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    std::FILE* f = std::fopen(pdf.c_str(), "rb");
    ASSERT_NE(f, nullptr) << pdf;
    std::fclose(f);
}

TEST_F(Pages, WelcomeCaptionHasTheVersion) {
    EXPECT_EQ(doc.WelcomeForm->Caption(), "QRX's Brevanta(KOVA)");
    EXPECT_FALSE(doc.WelcomeForm->BackButton->Visible());
    doc.WelcomeForm->InitPage();
    EXPECT_EQ(doc.WelcomeForm->Caption(), "QRX's Brevanta(KOVA) 2.10.8");
}

} // namespace

TEST_F(Pages, WelcomeTextAndTheImportButtonsFitAtOurFonts) {
    // The memo's text with a line to spare: a screen whose hinting widens the text a little must
    // not need a scroll bar for it.
    doc.WelcomeForm->ShowForm();
    auto* memo = qobject_cast<QPlainTextEdit*>(doc.WelcomeForm->Memo1->Widget());
    ASSERT_NE(memo, nullptr);
    int lines = 0;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout()->lineCount();
    const int spacing = QFontMetrics(memo->font()).lineSpacing();
    const int margins = 2 * static_cast<int>(memo->document()->documentMargin());
    EXPECT_LE((lines + 1) * spacing + margins, memo->viewport()->height()) << lines << " lines";
    doc.WelcomeForm->HideForm();

    // Each caption with the button's own margins on both sides.
    for (TButton* b : {doc.ImportTradesForm->ManualEntryButton, doc.ImportTradesForm->AsciiButton,
                       doc.ImportTradesForm->TradeStationButton, doc.ImportTradesForm->RinaButton}) {
        QWidget* w = b->Widget();
        const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
        EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(b->Caption())) +
                      2 * margin,
                  b->Width())
            << b->Caption();
    }
}
