// The pages that set the values every trade is adjusted by (Contract Size with the factsheet's
// proposal, Choose Commission, Correct For Sample Size) refuse a value that would take a trade
// beyond the single precision of the capital analysis: the error names the field, the field is
// selected for mending, the page stays open and the document keeps its values. Before, such values
// were taken and the analysis added infinite trades (a point value of 1e37 gave a coin flip, a
// commission of 1e39 bankruptcy at every capital).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "KOVA/KOVACoreDoc.h"
#include "KOVA/KOVAMainF.h"
#include "KOVA/WizardPages.h"
#include "TempSuite.h"
#include "Util/Errors.h"
#include "factsheetdb/DbFact.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "support/KeepUiHooks.h"

namespace {

const std::string kRange = " must keep every trade between -3.4E38 and 3.4E38: ";

// What a page's Next made of the values typed: the error it raised (empty when none).
std::string NextError(TWizardForm& page, const std::function<void()>& next) {
    page.Next = false; // as showing the page sets it
    try {
        next();
    } catch (const EErrort& e) {
        EXPECT_FALSE(page.Next) << "a refused page stays open";
        return e.text1.str();
    }
    EXPECT_TRUE(page.Next);
    return "";
}

class AdjustedTradePages : public testing::Test {
protected:
    void SetUp() override {
        // Futures whose factsheet point values are out of all proportion, beside the fixture's SP.
        fs.WriteOutsizedPointValueMarkets();
        ASSERT_TRUE(fact.Load());
        CreateWizardPages(doc, nullptr);
    }
    void TearDown() override { DeleteWizardPages(doc); }

    void Trades(const std::vector<double>& values) {
        doc.PLList = ScalingList<double>();
        for (double v : values)
            doc.PLList.Add(v);
    }

    KeepUiHooks keepHooks;
    FactsheetSuite fs;
    CDbFact fact;
    TKOVACoreDoc doc;
};

struct MultiplierCase {
    const char* name;
    MarketIdType market;
    double commission;
    std::vector<double> trades;
    const char* typed;
    std::string error; // after "The multiplier"; empty: taken
};

TEST_F(AdjustedTradePages, ContractSizeRefusesAMultiplierThatTakesATradeOutOfRange) {
    const MultiplierCase cases[] = {
        {"TimesATrade",
         MarketIdType(),
         35,
         {1, -2, 100},
         "1e37",
         "with 1E37, trade 3 (100) comes to 9.98E38."},
        // Next derives the slippage from the multiplier: a fifth of it, which the loss takes on too.
        {"WithTheSlippageItGives",
         MarketIdType(),
         35,
         {-1},
         "3e38",
         "with 3E38, trade 1 (-1) comes to -3.6E38."},
        {"OnlyTheSlippageOfTradesOfZero",
         MarketIdType(),
         0,
         {0, 0, 0},
         "1e300",
         "with 1E300, trade 1 (0) comes to -2E299."},
        // A stock-side market's slippage is a tenth.
        {"StockSideSlippage", MarketIdType(1000, 1, 0), 0, {-1}, "3e38", ""},
        {"Taken", MarketIdType(), 35, {100, -100}, "1e36", ""},
        // The commission is the next page's to refuse.
        {"CommissionLeftToItsPage", MarketIdType(), 1e39, {1, 2, 3}, "50", ""},
    };
    TContractSizeForm& page = *doc.ContractSizeForm;
    for (const MultiplierCase& c : cases) {
        SCOPED_TRACE(c.name);
        Trades(c.trades);
        doc.Market = c.market;
        doc.Commission = c.commission;
        doc.WholePointValue = 7;
        page.SetActiveControl(page.FindButton);
        page.MultiplierEdit->SetText(c.typed);
        const std::string error = NextError(page, [&] { page.NextButtonClick(nullptr); });
        EXPECT_EQ(error, c.error.empty() ? "" : "The multiplier" + kRange + c.error);
        if (c.error.empty()) {
            EXPECT_EQ(doc.WholePointValue, StrToFloat(c.typed));
            page.StorePage();
        } else {
            EXPECT_EQ(doc.WholePointValue, 7) << "the document keeps its value";
            EXPECT_EQ(page.ActiveControl(), page.MultiplierEdit) << "the field is selected for mending";
        }
    }
}

struct ProposalCase {
    const char* name;
    int market;
    std::vector<double> trades;
    const char* shown;
    std::string error;
};

// The page proposes the factsheet's whole point value of the document's market; Next refuses it
// like a typed one when it takes a trade out of range.
TEST_F(AdjustedTradePages, TheFactsheetsProposalIsRefusedLikeATypedValue) {
    const ProposalCase cases[] = {
        {"Ordinary", 17, {12.5, -7.25, 100}, "250", ""},
        {"TimesATrade", 40, {1, 100}, "1E37", "with 1E37, trade 2 (100) comes to 9.98E38."},
        {"WithItsSlippage", 41, {1, -1}, "3E38", "with 3E38, trade 2 (-1) comes to -3.6E38."},
        {"WithItsSlippageOnAProfit", 41, {1}, "3E38", ""},
    };
    TContractSizeForm& page = *doc.ContractSizeForm;
    for (const ProposalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Trades(c.trades);
        doc.Market = MarketIdType(c.market, 0, 0);
        page.InitPage();
        page.PreparePage();
        EXPECT_EQ(page.MultiplierEdit->Text(), c.shown);
        const std::string error = NextError(page, [&] { page.NextButtonClick(nullptr); });
        EXPECT_EQ(error, c.error.empty() ? "" : "The multiplier" + kRange + c.error);
    }
}

struct CostsCase {
    const char* name;
    const char* commission;
    const char* slippage;
    std::string error; // empty: taken
    bool slippageSelected = false;
};

TEST_F(AdjustedTradePages, ChooseCommissionRefusesCostsThatTakeATradeOutOfRange) {
    const CostsCase cases[] = {
        {"Commission", "1e39", "0", "The commission" + kRange + "with 1E39, trade 1 (12.5) comes to -1E39."},
        {"NegativeSlippage", "0", "-1e39",
         "The slippage" + kRange + "with -1E39, trade 1 (12.5) comes to 1E39.", true},
        {"TogetherOnly", "2e38", "2e38",
         "The commission and slippage" + kRange + "with 2E38 and 2E38, trade 1 (12.5) comes to -4E38."},
        {"Taken", "1e38", "1e38", ""},
    };
    TChooseCommissionForm& page = *doc.ChooseCommissionForm;
    Trades({12.5, -7.25, 100});
    doc.WholePointValue = 50;
    for (const CostsCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Commission = 14;
        doc.Slippage = 10;
        page.CommissionEdit->SetText(c.commission);
        page.SlippageEdit->SetText(c.slippage);
        EXPECT_EQ(NextError(page, [&] { page.NextButtonClick(nullptr); }), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(doc.Commission, 1e38);
            EXPECT_EQ(doc.Slippage, 1e38);
        } else {
            EXPECT_EQ(doc.Commission, 14) << "the document keeps its values";
            EXPECT_EQ(doc.Slippage, 10);
            EXPECT_EQ(page.ActiveControl(), c.slippageSelected ? page.SlippageEdit : page.CommissionEdit);
        }
    }
}

// A loss the correction multiplies can leave the range where the earlier pages kept it: the page
// refuses every entry but those that keep it, and "None" always does.
TEST_F(AdjustedTradePages, CorrectSampleRefusesACorrectionThatTakesALossOutOfRange) {
    TCorrectSampleForm& page = *doc.CorrectSampleForm;
    Trades({-2e38, 10, 20});
    doc.WholePointValue = 1;
    doc.Commission = 0;
    doc.Slippage = 0;
    doc.CorrectionFactor = 1.5;
    page.InitPage();
    page.PreparePage();
    const char* const refused[] = {"Conservative (3)",
                                   "Normal (1.97612848300245)",
                                   "Moderate (4.48168907033806)",
                                   "Generous (2.71828182845905)",
                                   nullptr,
                                   nullptr};
    const char* const comesTo[] = {"-6E38", "-3.95225696600491E38", "-8.96337814067613E38",
                                   "-5.43656365691809E38"};
    for (int entry = 0; entry < 6; ++entry) {
        SCOPED_TRACE(entry);
        page.CorrectionCB->SetItemIndex(entry);
        const std::string error = NextError(page, [&] { page.NextButtonClick(nullptr); });
        if (refused[entry]) {
            EXPECT_EQ(page.CorrectionCB->Items()[entry], refused[entry]);
            EXPECT_EQ(error, "The correction" + kRange + "with " + refused[entry] +
                                 ", trade 1 (-2E38) comes to " + comesTo[entry] + ".");
            EXPECT_EQ(doc.CorrectionFactor, 1.5) << "the document keeps its value";
            EXPECT_EQ(page.ActiveControl(), page.CorrectionCB);
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(doc.CorrectionFactor, page.Factors[entry]);
        }
    }
}

// The wizard as a user runs it. The refusals leave the page open for mending; a value kept from an
// earlier pass is checked again against the trades it now meets. Every refusal is drawn, page and
// error box together, under the build folder's png/.
class AdjustedTradeWizard : public testing::Test {
protected:
    void SetUp() override {
        suite.StartSettings();
        CreateWizardPages(doc, nullptr);
        // While the responder lives, each error box is drawn over the page it refuses for.
        const ui::ModalHook respond = ui::GetModalHook();
        ui::SetModalHook([this, respond](TForm& form) {
            if (!ui::IsMessageBox(form))
                shown = &form;
            else if (shown)
                DrawRefusal(*shown, form);
            respond(form);
        });
    }
    void TearDown() override { DeleteWizardPages(doc); }

    // The page with the box below it, framed, as one picture named after the page.
    void DrawRefusal(TForm& page, TForm& box) {
        const std::unique_ptr<TBitmap> p = ui::testing::Snapshot(page), b = ui::testing::Snapshot(box);
        const int gap = 6, top = p->Height() + gap;
        TBitmap picture(std::max(p->Width(), b->Width() + 2), top + b->Height() + 2);
        picture.Canvas().Draw(0, 0, *p);
        picture.Canvas().Draw(1, top + 1, *b);
        picture.Canvas().Brush().Color = clBlack;
        picture.Canvas().FrameRect(TRect{0, top, b->Width() + 2, top + b->Height() + 2});
        const std::string path = ui::testing::PngPath(KOVA_BINARY_DIR, "refused-" + page.Name());
        EXPECT_TRUE(picture.SaveToPng(path)) << path;
    }

    // A script step: the list becomes these trades and Import Trades is left by Next.
    std::function<void(TForm&)> Import(std::vector<double> trades) {
        return [this, trades](TForm& f) {
            doc.PLList = ScalingList<double>();
            for (double t : trades)
                doc.PLList.Add(t);
            static_cast<TWizardForm&>(f).NextButtonClick(nullptr);
        };
    }

    TempSuite suite;
    TKOVACoreDoc doc;
    ui::testing::Responder responder;
    TForm* shown = nullptr;
};

// A commission taken with one list meets another after Back and a new import: Choose Commission
// refuses it there, with the trade it takes out of range, until the user mends it.
TEST_F(AdjustedTradeWizard, AKeptCommissionIsRefusedForTheTradesOfANewImport) {
    responder.NextModal().Expect("WelcomeForm").Press("NextButton");
    responder.NextModal().Expect("ImportTradesForm").Do(Import({10, -5, 20}));
    responder.NextModal().Expect("ContractSizeForm").Press("NextButton");
    responder.NextModal()
        .Expect("ChooseCommissionForm")
        .SetText("CommissionEdit", "3e38")
        .Press("NextButton");
    for (const char* page : {"CorrectSampleForm", "ChooseCommissionForm", "ContractSizeForm"})
        responder.NextModal().Expect(page).Press("BackButton");
    responder.NextModal().Expect("ImportTradesForm").Do(Import({10, -1e38, 20}));
    responder.NextModal().Expect("ContractSizeForm").Press("NextButton");
    responder.NextModal()
        .Expect("ChooseCommissionForm")
        .Press("NextButton")
        .Do([this](TForm&) {
            ASSERT_EQ(responder.Messages().size(), 1u);
            EXPECT_EQ(doc.ChooseCommissionForm->ActiveControl(), doc.ChooseCommissionForm->CommissionEdit);
        })
        .SetText("CommissionEdit", "35")
        .Press("NextButton");
    responder.NextModal().Expect("CorrectSampleForm").Press("CancelButton");
    doc.RunWizard();

    EXPECT_EQ(responder.ModalForms(),
              (std::vector<std::string>{"WelcomeForm", "ImportTradesForm", "ContractSizeForm",
                                        "ChooseCommissionForm", "CorrectSampleForm", "ChooseCommissionForm",
                                        "ContractSizeForm", "ImportTradesForm", "ContractSizeForm",
                                        "ChooseCommissionForm", "CorrectSampleForm"}));
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].text,
              "The commission" + kRange + "with 3E38, trade 2 (-1E38) comes to -4E38.\n ");
    EXPECT_EQ(doc.Commission, 35);
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_TRUE(responder.Unexpected().empty());
}

// After a hand-over the wizard starts at Choose Commission with the file's values. A correction
// that takes a loss out of range is refused until "None"; a multiplier typed after going back is
// refused at Contract Size.
TEST_F(AdjustedTradeWizard, CorrectionAndMultiplierAreRefusedOnTheirPages) {
    suite.WriteFile("Zuviridi.txt", "103 Version Number\n\"HUGE\" CommoditySymbol\n40 qrxnum\n0 IsStock\n"
                                    "0 IsOption\n2e38 Commission\n1e37 Slippage\n5e37 WholePointValue\n"
                                    "3 Num Trades\n1 PL\n-1 PL\n2 PL\n");
    TCorrectSampleForm* correct = doc.CorrectSampleForm;
    responder.NextModal().Expect("ChooseCommissionForm").Press("NextButton");
    responder.NextModal()
        .Expect("CorrectSampleForm")
        .Press("NextButton")
        .Do([correct](TForm&) {
            EXPECT_EQ(correct->ActiveControl(), correct->CorrectionCB);
            correct->CorrectionCB->SetItemIndex(5);
        })
        .Press("NextButton");
    for (const char* page : {"ViewPLHistForm", "CorrectSampleForm", "ChooseCommissionForm"})
        responder.NextModal().Expect(page).Press("BackButton");
    responder.NextModal()
        .Expect("ContractSizeForm")
        .SetText("MultiplierEdit", "2e38")
        .Press("NextButton")
        .SetText("MultiplierEdit", "50")
        .Press("NextButton");
    responder.NextModal().Expect("ChooseCommissionForm").Press("CancelButton");
    doc.RunWizard();

    ASSERT_EQ(responder.Messages().size(), 2u);
    EXPECT_EQ(responder.Messages()[0].text, "The correction" + kRange +
                                                "with Moderate (4.48168907033806), trade 2 (-1) comes to "
                                                "-4.34084453516903E38.\n ");
    EXPECT_EQ(responder.Messages()[1].text,
              "The multiplier" + kRange + "with 2E38, trade 3 (2) comes to 3.6E38.\n ");
    EXPECT_EQ(doc.CorrectionFactor, 1);
    EXPECT_EQ(doc.WholePointValue, 50);
    EXPECT_EQ(doc.Slippage, 10) << "50 x 0.2 after Contract Size's Next";
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_TRUE(responder.Unexpected().empty());
}

} // namespace
