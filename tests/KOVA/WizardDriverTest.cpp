// The page driver, as scripted runs: which pages show in which order for what the user presses.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KOVA/KOVACoreDoc.h"
#include "KOVA/KOVAMainF.h"
#include "KOVA/WizardPages.h"
#include "TempSuite.h"
#include "ui/testing/Responder.h"

namespace {

using ui::testing::ModalScript;
using ui::testing::Responder;

// Short page names of the scripts and the forms' names.
struct PageName {
    char code;
    const char* form;
};
const PageName Pages[] = {{'W', "WelcomeForm"},       {'I', "ImportTradesForm"},
                          {'S', "ContractSizeForm"},  {'C', "ChooseCommissionForm"},
                          {'K', "CorrectSampleForm"}, {'H', "ViewPLHistForm"},
                          {'G', "ChooseGoalForm"},    {'A', "ShowCapitalAnalysisForm"}};

std::string FormOf(char code) {
    for (const PageName& p : Pages)
        if (p.code == code) return p.form;
    return "?";
}

class WizardRun : public testing::Test {
protected:
    void SetUp() override {
        suite.StartSettings();
        doc = std::make_unique<TKOVACoreDoc>();
        CreateWizardPages(*doc, nullptr);
    }
    void TearDown() override {
        DeleteWizardPages(*doc);
        doc.reset();
    }

    void WriteHandOver() {
        suite.WriteFile("Zuviridi.txt", "103 Version Number\n\"SP\" CommoditySymbol\n17 qrxnum\n0 IsStock\n"
                                        "0 IsOption\n25.0 Commission\n7.5 Slippage\n50.0 WholePointValue\n"
                                        "4 Num Trades\n10 PL\n-5 PL\n20 PL\n-2.5 PL\n");
    }

    // One step of a script: "W>" Next, "W<" Back, "Wx" Cancel button, "Wc" close box, "We" Esc; on
    // Import Trades "I3" and "I2" leave it by Next with that many values in the list.
    void Script(const std::string& steps) { Queue(steps, *scripted); }
    void Run(const std::string& steps, Responder& r) {
        Queue(steps, r);
        doc->RunWizard();
    }
    void Queue(const std::string& steps, Responder& r) {
        std::istringstream in(steps);
        std::string step;
        while (in >> step) {
            const char page = step[0], action = step[1];
            ModalScript& s = r.NextModal().Expect(FormOf(page));
            TKOVACoreDoc* d = doc.get();
            switch (action) {
            case '>':
                if (page == 'A')
                    s.Do([](TForm& f) { static_cast<TWizardForm&>(f).NextButtonClick(nullptr); });
                else
                    s.Press("NextButton");
                break;
            case '2':
            case '3': {
                const int n = action - '0';
                s.Do([d, n](TForm& f) {
                    d->PLList = ScalingList<double>();
                    for (int i = 0; i < n; ++i)
                        d->PLList.Add(i % 2 ? -40.0 * i : 100.0 + i);
                    static_cast<TWizardForm&>(f).NextButtonClick(nullptr);
                });
                break;
            }
            case '<':
                // The capital analysis disables Back while it runs; its handler is what Back does.
                if (page == 'A')
                    s.Do([](TForm& f) { static_cast<TWizardForm&>(f).BackButtonClick(nullptr); });
                else
                    s.Press("BackButton");
                break;
            case 'x':
                s.Press("CancelButton");
                break;
            case 'c':
                s.Do([](TForm& f) { f.WindowCloseRequested(); });
                break;
            case 'e':
                s.Do([](TForm& f) { f.DialogKey(vk::Escape, TShiftState{}); });
                break;
            default:
                ADD_FAILURE() << "bad step " << step;
            }
        }
    }

    std::vector<std::string> Shown(const std::string& codes) {
        std::vector<std::string> names;
        for (char c : codes)
            names.push_back(FormOf(c));
        return names;
    }

    TempSuite suite;
    std::unique_ptr<TKOVACoreDoc> doc;
    std::unique_ptr<Responder> scripted = std::make_unique<Responder>();
    Responder& responder = *scripted;
};

struct RunCase {
    const char* name;
    bool handOver;
    const char* script;
    const char* shown;
};

// Test listings show the case by its name (not its bytes, which hold pointers).
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class WizardRuns : public WizardRun, public testing::WithParamInterface<RunCase> {};

TEST_P(WizardRuns, ShowsThePagesInOrder) {
    const RunCase& c = GetParam();
    if (c.handOver) WriteHandOver();
    Script(c.script);
    doc->RunWizard();
    EXPECT_EQ(responder.ModalForms(), Shown(c.shown));
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_TRUE(responder.Unexpected().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Driver, WizardRuns,
    testing::Values(RunCase{"HandOverStartsAtChooseCommission", true, "Cx", "C"},
                    RunCase{"WholeRunToTheEnd", false, "W> I3 S> C> K> H> G> A>", "WISCKHGA"},
                    RunCase{"BackChainFromTheLastPage", false, "W> I3 S> C> K> H> G> A< G< H< K< C< S< I< Wx",
                            "WISCKHGAGHKCSIW"},
                    RunCase{"BackChainAfterHandOver", true, "C< S< I< W< Wx", "CSIWW"},
                    RunCase{"CapitalAnalysisAgainAfterBack", false, "W> I3 S> C> K> H> G> A< G> A>",
                            "WISCKHGAGA"}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(WizardRun, FewerThanThreeValuesRepeatImportTrades) {
    Script("W> I2 I3 Sx");
    doc->RunWizard();
    EXPECT_EQ(responder.ModalForms(), Shown("WIIS"));
    ASSERT_EQ(responder.Messages().size(), 1u);
    EXPECT_EQ(responder.Messages()[0].caption, "Error");
    EXPECT_EQ(responder.Messages()[0].text,
              "You have fewer than three profit/losses!\nRepeatable results are not possible.");
}

// Cancel, the close box and Esc end the wizard on every page.
TEST_F(WizardRun, EveryWayOutEndsTheWizardOnEveryPage) {
    const std::string reach[] = {"",
                                 "W>",
                                 "W> I3",
                                 "W> I3 S>",
                                 "W> I3 S> C>",
                                 "W> I3 S> C> K>",
                                 "W> I3 S> C> K> H>",
                                 "W> I3 S> C> K> H> G>"};
    const std::string codes = "WISCKHGA";
    for (int page = 0; page < 8; ++page) {
        for (char way : std::string("xce")) {
            DeleteWizardPages(*doc);
            doc = std::make_unique<TKOVACoreDoc>();
            CreateWizardPages(*doc, nullptr);
            scripted.reset();
            scripted = std::make_unique<Responder>();
            Responder& r = *scripted;
            Run(reach[page] + " " + codes[page] + way, r);
            EXPECT_EQ(r.ModalForms(), Shown(codes.substr(0, page + 1)))
                << "page " << codes[page] << " way " << way;
            EXPECT_EQ(r.Pending(), 0u);
        }
    }
}

TEST_F(WizardRun, InitPageRunsOnlyOnEntryFromThePageBefore) {
    TChooseGoalForm* goal = doc->ChooseGoalForm;
    TContractSizeForm* size = doc->ContractSizeForm;
    Script("W> I3");
    // Contract Size: the user's value survives a Back from Choose Commission...
    responder.NextModal().Expect("ContractSizeForm").SetText("MultiplierEdit", "12.5").Press("NextButton");
    Script("C<");
    responder.NextModal()
        .Expect("ContractSizeForm")
        .Do([size](TForm&) { EXPECT_EQ(size->MultiplierEdit->Text(), "12.5"); })
        .Press("BackButton");
    // ...and entering it again from Import Trades proposes the market's value again.
    Script("I3");
    responder.NextModal()
        .Expect("ContractSizeForm")
        .Do([size](TForm&) { EXPECT_EQ(size->MultiplierEdit->Text(), "1"); })
        .Press("NextButton");
    Script("C> K> H>");
    // Choose Goal keeps the user's edits when the capital analysis goes back to it.
    responder.NextModal().Expect("ChooseGoalForm").SetText("ProfitTargetEdit", "4242").Press("NextButton");
    Script("A<");
    responder.NextModal()
        .Expect("ChooseGoalForm")
        .Do([goal](TForm&) { EXPECT_EQ(goal->ProfitTargetEdit->Text(), "4242"); })
        .Press("BackButton");
    Script("H>");
    responder.NextModal()
        .Expect("ChooseGoalForm")
        .Do([goal](TForm&) { EXPECT_NE(goal->ProfitTargetEdit->Text(), "4242"); })
        .Press("CancelButton");
    doc->RunWizard();
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_DOUBLE_EQ(doc->ProfitTarget, 4242);
}

TEST_F(WizardRun, HandOverSkipsTheEarlierPagesInitialisation) {
    WriteHandOver();
    TContractSizeForm* size = doc->ContractSizeForm;
    Script("C<");
    // Contract Size shows the hand-over's multiplier and its explanation, though its InitPage never
    // ran; Next derives the slippage.
    responder.NextModal()
        .Expect("ContractSizeForm")
        .Do([size](TForm&) {
            EXPECT_EQ(size->MultiplierEdit->Text(), "50");
            ASSERT_EQ(size->Memo1->Lines().Count(), 3);
            EXPECT_EQ(size->Memo1->Lines()[0].rfind("Some trade system analysis products", 0), 0u);
            EXPECT_EQ(size->Memo1->Lines()[1], "");
            EXPECT_EQ(size->Memo1->Lines()[2],
                      "If you do not know the correct value, press the \"find\" button.");
        })
        .Press("NextButton");
    responder.NextModal().Expect("ChooseCommissionForm").Press("CancelButton");
    doc->RunWizard();
    EXPECT_EQ(doc->Commission, 25);
    EXPECT_DOUBLE_EQ(doc->Slippage, 10) << "50 x 0.2 after Contract Size's Next";
    EXPECT_NE(doc->WelcomeForm->Caption().find("(KOVA)"), std::string::npos);
    EXPECT_EQ(doc->WelcomeForm->Caption(), "QRX's Brevanta(KOVA)") << "Welcome's InitPage never ran";
    EXPECT_FALSE(suite.FileExists("Zuviridi.txt"));
}

} // namespace
