// The dsw-demo tool's main form and its private Windows folder.
#include "DswDemo.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "DSWizard/DataSeriesWizardMain.h"
#include "Util/DebugStream.h"
#include "Util/Errors.h"
#include "Util/Settings.h"
#include "Util/Windows1252.h"
#include "factsheetdb/DbFact.h"
#include "platform/Files.h"

TDswDemoForm::TDswDemoForm(TComponent* owner, bool fromFactsheet, std::ostream& out, int& exitCode)
    : TMainFormCoreForm(owner), FromFactsheet(fromFactsheet), out_(out), exitCode_(exitCode) {
    exitCode_ = kDswFailed;
    SetName("DswDemoForm");
    SetCaption("Data Series Wizard demo");
    SetPosition(poDesktopCenter);
    SetClientSize(240, 41);
    StartupTimer = new TTimer(this);
    StartupTimer->SetName("StartupTimer");
    StartupTimer->SetInterval(100);
    StartupTimer->OnTimer = Bind(this, &TDswDemoForm::StartupTimerTimer);
    StartupTimer->SetEnabled(true);
}

TDswDemoForm::~TDswDemoForm() {
    StartupTimer->SetEnabled(false);
}

bool TDswDemoForm::Startup() {
    TGlobalServices::TAutoStartupFailedClass guard(Services);
    if (!TMainFormCoreForm::Startup()) return false;
    Application->SetHelpFile((GetTarnwickDirectory() + "newrq.hlp").str());
    const bool distributing = GlobalSettings->IsDistributing();
    guard.Release();
    if (distributing) {
        // kova ends without a word here; the tool says why it did nothing.
        out_ << "The suite is distributing database updates (archives/Distributing.lok): nothing was run.\n";
        return false;
    }
    CheckIfUpdatingTimer->SetEnabled(false);
    return true;
}

void TDswDemoForm::StartupTimerTimer(TObject*) {
    StartupTimer->SetEnabled(false);
    if (!DebugStream) new TDebugStream(); // registers itself and lives until the program ends
    exitCode_ = kDswFailed;
    try {
        if (Startup()) exitCode_ = RunWizard();
    } catch (const std::exception& e) {
        // An error that ends the run (one raised while a page was entered, say) is shown as the
        // program's handlers show it.
        exitCode_ = kDswFailed;
        Application->ShowException(e);
    }
    out_.flush();
    Close();
}

int TDswDemoForm::RunWizard() {
    // The driver lives for one run and is deleted on every way out; its pages stay with the main
    // form.
    auto wizard = std::make_unique<TDataSeriesWizardMainForm>(this);
    wizard->FromFactsheet = FromFactsheet;
    if (!wizard->Run()) {
        out_ << "Cancelled\n";
        return kDswCancelled;
    }
    std::vector<long> results;
    for (int i = 0; i < wizard->ResultList.GetCount(); ++i)
        results.push_back(wizard->ResultList[i]);
    out_ << DescribeOutcome(wizard->MarketType, wizard->IsStock, results);
    return kDswFinished;
}

std::string DescribeOutcome(int marketType, int isStock, const std::vector<long>& results) {
    std::string text = "Finished\nMarketType " + std::to_string(marketType) + "\nIsStock " +
                       std::to_string(isStock) + "\nResultList " + std::to_string(results.size()) + "\n";
    for (long number : results) {
        text += std::to_string(number);
        if (DbFact) {
            // The record the series search enumerated.
            const MarketIdType id(static_cast<int32_t>(number), isStock, 0);
            text += "\t" + Windows1252ToUtf8(DbFact->GetSymbol(id).str()) + "\t" +
                    Windows1252ToUtf8(DbFact->GetName(id).str());
        }
        text += "\n";
    }
    return text;
}

PrivateWindowsFolder::PrivateWindowsFolder(const std::string& suite, std::string& error) {
    error.clear();
    std::error_code ec;
    std::string dir = std::filesystem::absolute(suite, ec).string();
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        error = suite + " is not a folder";
        return;
    }
    if (dir.back() != '/') dir += '/';
    std::string folder = (std::filesystem::temp_directory_path(ec) / "dsw-demo-XXXXXX").string();
    if (ec || !mkdtemp(folder.data())) {
        error = "cannot make a temporary folder";
        return;
    }
    folder_ = folder;
    if (platform::ReplaceFileContent(folder_ + "/rq.ini", "[Program]\r\nDirectory=" + dir + "\r\n") != 0) {
        error = "cannot write " + folder_ + "/rq.ini";
        return;
    }
    if (const char* w = std::getenv("TARNWICK_WINDIR")) {
        hadWinDir_ = true;
        savedWinDir_ = w;
    }
    setenv("TARNWICK_WINDIR", folder_.c_str(), 1);
    envSet_ = true;
}

PrivateWindowsFolder::~PrivateWindowsFolder() {
    if (envSet_) {
        if (hadWinDir_)
            setenv("TARNWICK_WINDIR", savedWinDir_.c_str(), 1);
        else
            unsetenv("TARNWICK_WINDIR");
    }
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}
