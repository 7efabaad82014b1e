// The services object's start-up and shut-down sequences.
#include "GlobalServices.h"

#include <cstdio>

#include "Util/Dates.h"
#include "Util/DebugStream.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/UiHooks.h"
#include "cdbio/DataStreams.h"
#include "cdbio/LastDateScan.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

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

    UncompressedDB = new UncompressedDBInterface();
    char path[4096];
    std::snprintf(path, sizeof path, "%sarchives/svr/pellorin.ini", suite.c_str());
    platform::IniFile ini(path);
    UncompressedDB->UsePartition = ini.ReadInteger("Settings", "UsePartition", 0) != 0;
    int32_t partition = ini.ReadInteger("Settings", "Partition", 19200101);
    if (partition == 0) {
        // A partition of 0 asks for the first day of the month 34 weekdays back.
        NDateTime day = NDateTime::Today();
        NDateTime::SubtractWeekdays(day, 34);
        const int32_t ymd = day.GetYearMnDy();
        partition = ymd - ymd % 100 + 1;
        ini.WriteString("Settings", "Partition", std::to_string(partition));
    }
    UncompressedDB->PartitionDate = partition;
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
