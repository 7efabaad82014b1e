// The dsw-demo tool: start-up on the demo suite, a scripted wizard run, what it prints and how it
// ends; and the program's own argument handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/SymbolPages.h"
#include "DswDemo.h"
#include "Factsheet/FactsheetP.h"
#include "TempSuite.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/DbFact.h"
#include "platform/Process.h"
#include "ui/testing/Input.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"

namespace {

TDataSeriesWizardForm** const kPages[] = {
    &DataSeriesWizardForm1,  &DataSeriesWizardForm2,  &DataSeriesWizardForm15,
    &DataSeriesWizardForm29, &DataSeriesWizardForm30, &DataSeriesWizardForm33,
    &DataSeriesWizardForm34, &DataSeriesWizardForm35, &DataSeriesWizardForm36};

class DswDemo : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoSuite(suite.SuiteDir(), &error)) << error;
        for (TDataSeriesWizardForm** p : kPages)
            ASSERT_EQ(*p, nullptr) << "no page is left from an earlier test";
    }
    void TearDown() override {
        form.reset();
        // The pages outlive the wizard's runs; here they go with the test.
        for (TDataSeriesWizardForm** p : kPages) {
            delete *p;
            *p = nullptr;
        }
    }
    void Start(bool fromFactsheet) {
        form = std::make_unique<TDswDemoForm>(nullptr, fromFactsheet, out, code);
        form->StartupTimerTimer(nullptr);
    }
    TempSuite suite;
    ui::testing::Responder responder;
    std::ostringstream out;
    int code = -1;
    std::unique_ptr<TDswDemoForm> form;
};

// The line the tool prints for a futures market of the demo suite.
std::string FuturesLine(long number) {
    const MarketIdType id(static_cast<int32_t>(number), 0, 0);
    return std::to_string(number) + "\t" + DbFact->GetSymbol(id).str() + "\t" + DbFact->GetName(id).str() +
           "\n";
}

// Typed symbols end the wizard on the Choosing Markets page: the narrowing pages and the market
// selection skip themselves.
TEST_F(DswDemo, TypedSymbolsFinishTheWizardAndTheResultIsPrinted) {
    responder.NextModal().Expect("DataSeriesWizardForm1").SetChecked("FuturesRB", true).Press("NextButton");
    responder.NextModal().Expect("DataSeriesWizardForm2").SetText("MarketDD", "es, cl").Press("NextButton");
    Start(false);
    EXPECT_EQ(code, kDswFinished);
    EXPECT_EQ(responder.ModalForms(),
              (std::vector<std::string>{"DataSeriesWizardForm1", "DataSeriesWizardForm2"}));
    EXPECT_TRUE(responder.Unexpected().empty());
    // The resolved symbols come sorted: CL before ES.
    const int cl = DbFact->FindSymbol("CL", 0, DbFact->ExcludeInactiveFutures != 0);
    const int es = DbFact->FindSymbol("ES", 0, DbFact->ExcludeInactiveFutures != 0);
    ASSERT_GT(cl, 0);
    ASSERT_GT(es, 0);
    EXPECT_EQ(out.str(), "Finished\nMarketType 1\nIsStock 0\nResultList 2\n" + std::to_string(cl) +
                             "\tCL\tCrude Oil WTI\n" + std::to_string(es) + "\tES\tE-mini S&P 500\n");
}

// As the factsheet dialog runs it: no Choosing Markets page, and the wizard ends with the markets
// ticked on the market selection.
TEST_F(DswDemo, FromFactsheetEndsWithTheMarketsTickedOnTheSelectionPage) {
    std::vector<std::string> shown;
    std::vector<long> ticked;
    std::function<void()> nextPage = [&] {
        responder.NextModal()
            .Do([&](TForm& page) {
                shown.push_back(page.Name());
                if (page.Name() != "DataSeriesWizardForm30") {
                    nextPage();
                    return;
                }
                TFactsheetPanel& panel = *static_cast<TDataSeriesWizardForm30&>(page).FactsheetPanel;
                ASSERT_TRUE(ui::testing::RunUntil(
                    [&] { return !panel.TabTimer->Enabled() && panel.List.ShownCount() > 3; }));
                // The candidates come ticked; the user unticks them all and ticks two.
                for (int i = 0; i < panel.List.ShownCount(); ++i)
                    panel.List.Shown(i)->Checked = 0;
                panel.DrawGrid->PaintBox->Invalidate();
                for (int row : {3, 1}) {
                    TRect cell;
                    panel.DrawGrid->GridtoXY(row, 0, cell);
                    ui::testing::MouseClick(*panel.DrawGrid->PaintBox, (cell.Left + cell.Right) / 2,
                                            (cell.Top + cell.Bottom) / 2);
                    ticked.push_back(panel.List.Shown(row - 1)->Id.number);
                }
                EXPECT_TRUE(ui::testing::RenderToPng(
                    page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-demo-selection")));
            })
            .Press("NextButton");
    };
    responder.NextModal()
        .Expect("DataSeriesWizardForm1")
        .Do([&](TForm& page) {
            EXPECT_TRUE(DataSeriesWizardMainForm && DataSeriesWizardMainForm->FromFactsheet);
            EXPECT_TRUE(
                ui::testing::RenderToPng(page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-demo-first-page")));
            nextPage();
        })
        .SetChecked("FuturesRB", true)
        .Press("NextButton");
    Start(true);
    EXPECT_EQ(code, kDswFinished);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "DataSeriesWizardForm30") << "the run ends on the market selection";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "DataSeriesWizardForm2"), 0)
        << "skipped from the factsheet";
    ASSERT_EQ(ticked.size(), 2u);
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(out.str(), "Finished\nMarketType 1\nIsStock 0\nResultList 2\n" + FuturesLine(ticked[0]) +
                             FuturesLine(ticked[1]));
}

TEST_F(DswDemo, CancelPrintsThatNothingWasChosen) {
    responder.NextModal().Expect("DataSeriesWizardForm1").Press("CancelButton");
    Start(false);
    EXPECT_EQ(code, kDswCancelled);
    EXPECT_EQ(out.str(), "Cancelled\n");
    EXPECT_EQ(DataSeriesWizardMainForm, nullptr) << "the driver lives for one run";
    EXPECT_FALSE(form->Visible()) << "the tool's window closes after the run";
}

TEST_F(DswDemo, ASuiteThatIsDistributingUpdatesRunsNoWizard) {
    suite.WriteFile("archives/Distributing.lok", "");
    Start(false);
    EXPECT_EQ(code, kDswFailed);
    EXPECT_TRUE(responder.ModalForms().empty());
    EXPECT_EQ(out.str(),
              "The suite is distributing database updates (archives/Distributing.lok): nothing was run.\n");
}

TEST(DswDemoWindowsFolder, NamesTheSuiteWhileItLivesAndPutsEverythingBack) {
    const char* before = std::getenv("TARNWICK_WINDIR");
    const std::string saved = before ? before : "";
    setenv("TARNWICK_WINDIR", "/nowhere/windows", 1);
    const std::string suite = std::filesystem::temp_directory_path().string();
    std::string folder;
    {
        std::string error;
        PrivateWindowsFolder windows(suite, error);
        ASSERT_EQ(error, "");
        folder = windows.Folder();
        EXPECT_EQ(std::getenv("TARNWICK_WINDIR"), folder);
        std::ifstream rq(folder + "/rq.ini", std::ios::binary);
        std::stringstream text;
        text << rq.rdbuf();
        EXPECT_EQ(text.str(), "[Program]\r\nDirectory=" + suite + (suite.back() == '/' ? "" : "/") + "\r\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_STREQ(std::getenv("TARNWICK_WINDIR"), "/nowhere/windows");
    {
        std::string error;
        PrivateWindowsFolder windows("/no/such/suite", error);
        EXPECT_EQ(error, "/no/such/suite is not a folder");
        EXPECT_STREQ(std::getenv("TARNWICK_WINDIR"), "/nowhere/windows");
    }
    if (before)
        setenv("TARNWICK_WINDIR", saved.c_str(), 1);
    else
        unsetenv("TARNWICK_WINDIR");
}

// The program itself, for what it does before any window: its arguments.
TEST(DswDemoProgram, RefusesBadArgumentsWithItsExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    const Case cases[] = {{{}, kDswUsage},
                          {{"--from-factsheet"}, kDswUsage},
                          {{"/tmp", "/tmp"}, kDswUsage},
                          {{"/tmp", "--verbose"}, kDswUsage},
                          {{"/no/such/suite"}, kDswFailed},
                          {{"/no/such/suite", "--from-factsheet"}, kDswFailed}};
    for (const Case& c : cases) {
        std::vector<std::string> argv{DSW_DEMO_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_t pid = 0;
        ASSERT_EQ(platform::SpawnWithOutput(argv, devNull, &pid), 0);
        close(devNull);
        EXPECT_EQ(platform::WaitForProcess(pid), c.exit) << testing::PrintToString(c.args);
    }
}

} // namespace
