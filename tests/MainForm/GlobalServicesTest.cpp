// The services object's start-up and shut-down sequences and the partitioned database's description.
#include "MainForm/GlobalServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "Util/DebugStream.h"
#include "cdbio/DataStreams.h"
#include "cdbio/UnCompDBFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

// The factsheet fixture's recorder leaves no hooks behind when it goes; this puts back the ones in
// force before it (the user-interface layer's), for the tests that follow.
struct KeepUiHooks {
    UiHooks* saved = &Ui();
    ~KeepUiHooks() { SetUiHooks(saved); }
};

std::vector<std::string> LinesOf(std::FILE* f) {
    std::vector<std::string> lines;
    std::rewind(f);
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class Services : public testing::Test {
protected:
    KeepUiHooks keepHooks;
    FactsheetSuite fs;
};

TEST_F(Services, StartupMakesEverythingAndShutdownUndoesItInOrder) {
    fs.suite.SetIni("Distribution", "HaveStockAdjustmentFilesBeenSliced", "1");
    auto services = std::make_unique<TGlobalServices>();
    EXPECT_EQ(GlobalServices, services.get());
    EXPECT_TRUE(services->StartupFailed);
    ASSERT_TRUE(services->Startup());
    EXPECT_FALSE(services->StartupFailed);

    EXPECT_EQ(GlobalSettings, &services->Settings);
    EXPECT_EQ(DbFact, &services->Fact);
    ASSERT_NE(TDBFile::Recycler, nullptr);
    EXPECT_EQ(TUncompressedDBFile::Recycler->Counter()->Name(), "TUnCompressedDBFile::Recycler");
    EXPECT_EQ(TCompressedDBFile::Recycler->Counter()->Name(), "TCompressedDBFile::Recycler");
    EXPECT_EQ(TDBFile::Recycler->Counter()->Name(), "TDBFile::Recycler");
    EXPECT_NE(services->CurrencyTable, nullptr);
    EXPECT_EQ(StockAdjustmentSliceDivisor, 4);
    EXPECT_EQ(services->Portfolio.GenericFilename, "");
    EXPECT_EQ(platform::CurrentDirectory(), platform::ResolvePath(fs.suite.SuiteDir()));
    EXPECT_TRUE(fs.ui.boxes.empty());

    // Shut-down writes exactly its two lines, in this order, and clears every global.
    auto* stream = new TDebugStream();
    std::FILE* log = std::tmpfile();
    stream->AttachLogFile(log);
    std::FILE* copy = fdopen(dup(fileno(log)), "r+");
    services.reset();
    EXPECT_EQ(LinesOf(copy),
              (std::vector<std::string>{"TGlobalServices destructor initiated", "Program Shutdown"}));
    std::fclose(copy);
    EXPECT_EQ(GlobalServices, nullptr);
    EXPECT_EQ(GlobalSettings, nullptr);
    EXPECT_EQ(DbFact, nullptr);
    EXPECT_EQ(TDBFile::Recycler, nullptr);
    EXPECT_EQ(TCompressedDBFile::Recycler, nullptr);
    EXPECT_EQ(TUncompressedDBFile::Recycler, nullptr);
    EXPECT_EQ(UncompressedDB, nullptr);
    delete DebugStream;
    DebugStream = nullptr;
}

TEST_F(Services, ConstructionReplacesAnOldDebugStream) {
    new TDebugStream();
    ASSERT_NE(DebugStream, nullptr);
    TGlobalServices services;
    EXPECT_EQ(DebugStream, nullptr);
}

TEST_F(Services, UnreadableCurrencyTableIsShownAndStartupGoesOn) {
    fs.suite.WriteFile("archives/currconv.adm", "Version 999\r\n");
    TGlobalServices services;
    EXPECT_TRUE(services.Startup());
    ASSERT_EQ(fs.ui.boxes.size(), 1u);
    EXPECT_EQ(fs.ui.boxes[0].caption, "Exception");
    EXPECT_NE(fs.ui.boxes[0].text.find("currconv.adm"), std::string::npos) << fs.ui.boxes[0].text;
    EXPECT_NE(DbFact, nullptr) << "the steps after the currency table still ran";
    EXPECT_EQ(StockAdjustmentSliceDivisor, 1);
}

TEST_F(Services, ASuiteFolderThatIsMissingOrHasNoArchivesIsNamedInOneBoxAndStartupGoesOn) {
    const std::string empty = fs.suite.Root() + "empty/";
    platform::CreateDirectories(empty);
    struct Case {
        std::string folder;
        const char* problem;
    } cases[] = {
        {fs.suite.Root() + "nowhere/", "does not exist"},
        {empty, "holds no archives folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs.ui.boxes.clear();
        fs.suite.SetRqIni("Program", "Directory", c.folder);
        TGlobalServices services;
        try {
            services.Startup();
        } catch (const std::exception&) {
            // The files the suite lacks raise their own errors after the box, as they would anyway.
        }
        ASSERT_FALSE(fs.ui.boxes.empty());
        EXPECT_EQ(fs.ui.boxes[0].caption, "Warning");
        EXPECT_EQ(fs.ui.boxes[0].text,
                  "The suite folder " + c.folder + " " + c.problem +
                      ".\n\nIt is named under [Program] Directory in " + fs.suite.WindowsDir() +
                      "rq.ini; that folder stands in for the Windows folder and was chosen from "
                      "$TARNWICK_WINDIR.\n\nThe suite's files cannot be read; KOVA goes on without them.");
        for (size_t i = 1; i < fs.ui.boxes.size(); ++i)
            EXPECT_EQ(fs.ui.boxes[i].text.find("The suite folder"), std::string::npos) << "one such box";
    }
}

// The partitioned database's description, on a suite whose settings are started.
class Partition : public testing::Test {
protected:
    void SetUp() override {
        suite.StartSettings();
        UncompressedDB = nullptr;
    }
    void TearDown() override {
        delete UncompressedDB;
        UncompressedDB = nullptr;
    }
    void InstallServer(const std::string& ini) {
        suite.WriteFile("archives/svr/pellorin.dll", "component");
        suite.WriteFile("archives/svr/pellorin.ini", ini);
    }
    bool Open() {
        // Only the description is made here; the rest of the services is not started.
        return services->OpenUncompressedDBInterface();
    }

    TempSuite suite;
    std::unique_ptr<TGlobalServices> services = std::make_unique<TGlobalServices>();
};

TEST_F(Partition, PartitionZeroBecomesTheMonth34WeekdaysBack) {
    InstallServer("[Settings]\r\nUsePartition=1\r\nPartition=0\r\n");
    platform::PinnedClock today(2026, 12, 14); // 34 weekdays back is 2026-10-27
    ASSERT_TRUE(Open());
    ASSERT_NE(UncompressedDB, nullptr);
    EXPECT_TRUE(UncompressedDB->UsePartition);
    EXPECT_EQ(UncompressedDB->PartitionDate, 20261001);
    const std::string written = suite.ReadFile("archives/svr/pellorin.ini");
    EXPECT_NE(written.find("Partition=20261001"), std::string::npos) << written;

    // The next start reads the written date back unchanged.
    delete UncompressedDB;
    UncompressedDB = nullptr;
    platform::PinnedClock later(2027, 3, 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(UncompressedDB->PartitionDate, 20261001);
    EXPECT_EQ(suite.ReadFile("archives/svr/pellorin.ini"), written);
}

TEST_F(Partition, MissingKeysGiveDefaultsAndWriteNothing) {
    const std::string ini = "[Settings]\r\nOther=5\r\n";
    InstallServer(ini);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(UncompressedDB->UsePartition);
    EXPECT_EQ(UncompressedDB->PartitionDate, 19200101);
    EXPECT_EQ(suite.ReadFile("archives/svr/pellorin.ini"), ini);
}

TEST_F(Partition, SecondCallRereadsNothing) {
    InstallServer("[Settings]\r\nUsePartition=1\r\nPartition=20200101\r\n");
    ASSERT_TRUE(Open());
    UncompressedDBInterface* first = UncompressedDB;
    suite.WriteFile("archives/svr/pellorin.ini", "[Settings]\r\nPartition=20250101\r\n");
    EXPECT_TRUE(Open());
    EXPECT_EQ(UncompressedDB, first);
    EXPECT_EQ(UncompressedDB->PartitionDate, 20200101);
}

TEST_F(Partition, ALongSuitePathGivesTheTablesTheDateStartupRead) {
    for (const size_t length : {135u, 141u, 200u}) {
        SCOPED_TRACE(length);
        std::string folder = suite.Root() + "suite-with-a-long-name-";
        folder += std::string(length - 1 - folder.size(), 'x') + "/";
        ASSERT_EQ(folder.size(), length);
        ASSERT_EQ(platform::CreateDirectories(folder + "archives/svr"), 0);
        ASSERT_EQ(platform::CreateDirectories(folder + "archives/C/N"), 0);
        ASSERT_EQ(platform::ReplaceFileContent(folder + "archives/svr/pellorin.dll", "component"), 0);
        ASSERT_EQ(platform::ReplaceFileContent(folder + "archives/svr/pellorin.ini",
                                               "[Settings]\r\nUsePartition=1\r\nPartition=20241202\r\n"),
                  0);
        suite.SetRqIni("Program", "Directory", folder);
        suite.StartSettings();
        delete UncompressedDB;
        UncompressedDB = nullptr;
        ASSERT_TRUE(Open());
        EXPECT_EQ(UncompressedDB->PartitionDate, 20241202);
        UncompressedDBObject tables;
        EXPECT_EQ(tables.PartitionDate, 20241202);
        EXPECT_TRUE(tables.OpenTable(0, 17));
        EXPECT_EQ(tables.PartitionDate, 20241202);
        EXPECT_EQ(tables.DataPath.rfind(folder + "archives", 0), 0u) << tables.DataPath;
    }
}

TEST_F(Partition, WithoutTheServerComponentNothingIsMade) {
    suite.WriteFile("archives/svr/pellorin.ini", "[Settings]\r\nUsePartition=1\r\n");
    EXPECT_FALSE(Open());
    EXPECT_EQ(UncompressedDB, nullptr);
}

} // namespace
