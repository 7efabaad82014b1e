// The services object's start-up and shut-down sequences.
#include "GlobalServices.h"

#include <cstdlib>
#include <string>

#include "Util/DebugStream.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/UiHooks.h"
#include "cdbio/DataStreams.h"
#include "cdbio/LastDateScan.h"
#include "cdbio/PriceTables.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"

TGlobalServices* GlobalServices = nullptr;
std::function<void()> TGlobalServices::TerminateApplication;

namespace {

// An error that start-up shows and goes on from: a box captioned "Exception" with its text.
void ShowException(const EErrort& e) {
    Ui().MessageBox("Exception", e.Message().str(), MsgButtons::OK, MsgIcon::Error);
}

void WriteDebugLine(const char* text) {
    if (DebugStream) DebugStream->WriteLine(text);
}

// How the Windows folder stand-in (where rq.ini lives) was chosen, for a user whose rq.ini names
// the wrong folder.
std::string WindowsFolderOrigin() {
    if (const char* w = std::getenv("TARNWICK_WINDIR"); w && *w) return "$TARNWICK_WINDIR";
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return "$XDG_CONFIG_HOME/tarnwick, since $TARNWICK_WINDIR is not set";
    return "$HOME/.config/tarnwick, since neither $TARNWICK_WINDIR nor $XDG_CONFIG_HOME is set";
}

// Every suite file lies under archives/ of the suite folder. When rq.ini names a folder that is
// missing or holds no archives folder, the boxes about the files that follow would name no folder:
// one box first says which folder was tried and where rq.ini was read. Start-up goes on.
void WarnAboutSuiteFolder(const std::string& suite) {
    const std::string resolved = platform::ResolvePath(suite);
    std::string problem;
    if (!platform::IsDirectory(resolved))
        problem = "does not exist";
    else if (!platform::IsDirectory(platform::ResolvePath(suite + "archives")))
        problem = "holds no archives folder";
    else
        return;
    const std::string windows = platform::WindowsDirectory();
    Ui().MessageBox(
        "Warning",
        "The suite folder " + suite + " " + problem + ".\n\nIt is named under [Program] Directory in " +
            windows + "/rq.ini; that folder stands in for the Windows folder and was chosen from " +
            WindowsFolderOrigin() + ".\n\nThe suite's files cannot be read; KOVA goes on without them.",
        MsgButtons::OK, MsgIcon::Warning);
}

} // namespace

TGlobalServices::TGlobalServices() {
    StartupFailed = true;
    UncompressedDB = nullptr;
    delete DebugStream;
    DebugStream = nullptr;
    GlobalServices = this;
}

bool TGlobalServices::Startup() {
    TAutoStartupFailedClass guard(*this);
    StartupFailed = false;
    InitializeCom();
    Settings.Initialize();
    ChangeToTarnwickDirectory();
    try {
        (void)GetTarnwickDirectory();
    } catch (const EErrort& e) {
        ShowException(e);
        TerminateRequested = true;
        if (TerminateApplication) TerminateApplication();
        return false;
    }
    WarnAboutSuiteFolder(GetTarnwickDirectory().str());

    delete TUncompressedDBFile::Recycler;
    TUncompressedDBFile::Recycler = nullptr;
    TUncompressedDBFile::Recycler = new TRecycler<TUncompressedDBFile>("TUnCompressedDBFile::Recycler");
    delete TCompressedDBFile::Recycler;
    TCompressedDBFile::Recycler = nullptr;
    delete TDBFile::Recycler;
    TDBFile::Recycler = nullptr;
    TCompressedDBFile::Recycler = new TRecycler<TCompressedDBFile>("TCompressedDBFile::Recycler");
    TDBFile::Recycler = new TRecycler<TDBFile>("TDBFile::Recycler");
    InstallLastDateScan();

    Fact.Load();

    CurrencyTable = std::make_unique<TCurrencyConverter>();
    try {
        CurrencyTable->ReadOrWrite(true);
    } catch (const EErrort& e) {
        ShowException(e);
    }

    ExchangeList.ReadOrWrite(true);

    StockAdjustmentSliceDivisor = Settings.GetHaveStockAdjustmentFilesBeenSliced() != 0 ? 4 : 1;

    LoadPortfolioDefaults(Portfolio, true);
    Portfolio.GenericFilename = "";

    guard.Release();
    return true;
}

bool TGlobalServices::OpenUncompressedDBInterface() {
    if (UncompressedDB) return true;
    const CString suite = GetTarnwickDirectory();
    if (!DoesFileExist(suite + "archives\\svr\\pellorin.dll")) return false;

    // Read once, here: the price tables take the partition date from the description.
    const pricetables::PartitionSettings server = pricetables::ReadPartitionSettings(suite.str());
    UncompressedDB = new UncompressedDBInterface();
    UncompressedDB->UsePartition = server.usePartition;
    UncompressedDB->PartitionDate = server.partition;
    return true;
}

void TGlobalServices::ReleaseAutomationServer() {
    AutomationServer = nullptr;
}

TGlobalServices::~TGlobalServices() {
    WriteDebugLine("TGlobalServices destructor initiated");
    StartupFailed = true;
    UninstallLastDateScan();
    delete TUncompressedDBFile::Recycler;
    TUncompressedDBFile::Recycler = nullptr;
    delete TCompressedDBFile::Recycler;
    TCompressedDBFile::Recycler = nullptr;
    delete TDBFile::Recycler;
    TDBFile::Recycler = nullptr;
    ReleaseAutomationServer();
    delete UncompressedDB;
    UncompressedDB = nullptr;
    GlobalSettings = nullptr;
    DbFact = nullptr;
    WriteDebugLine("Program Shutdown");
    GlobalServices = nullptr;
    // The members go in reverse order: portfolio, factsheet, currency table, exchange list, settings.
}
