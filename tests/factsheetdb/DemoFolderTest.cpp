// The demo folder of make-demo-suite: written when missing, then kept with everything the user did
// in it; the hand-over file alone on later runs; a fresh suite only when a rebuild is asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/DemoFolder.h"
#include "support/TempSuite.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class DemoFolder : public testing::Test {
protected:
    bool Make(bool handover, bool rebuild, DemoSuiteAction* action = nullptr) {
        DemoFolderResult result;
        error.clear();
        const bool ok = MakeDemoFolder({dir.string(), handover, rebuild}, &result, &error);
        if (action) *action = result.action;
        return ok;
    }
    TempSuite temp;
    const fs::path dir = fs::path(temp.Root()) / "demo";
    const fs::path suite = dir / "suite";
    std::string error;
};

// What a user leaves in the suite between runs: a print, a factsheet edit, a setting.
struct UserWork {
    std::string print, facts, settings;
};

UserWork LeaveUserWork(const fs::path& suite) {
    UserWork w;
    w.print = "%PDF-1.4 the user's print";
    Write(suite / "KOVA Capital Analysis.pdf", w.print);
    w.facts = Read(suite / "archives/cdbfacts.adm") + "99,ZZ,CME,An edited market\r\n";
    Write(suite / "archives/cdbfacts.adm", w.facts);
    w.settings = Read(suite / "tarnwick.ini") + "[MarketSpecColumns]\r\nColumnCount:1:0=34\r\n";
    Write(suite / "tarnwick.ini", w.settings);
    return w;
}

TEST_F(DemoFolder, AFreshFolderGetsTheWholeSuiteAndTheHandOverFile) {
    DemoSuiteAction action;
    ASSERT_TRUE(Make(true, false, &action)) << error;
    EXPECT_EQ(action, DemoSuiteAction::Written);
    for (const char* file :
         {"tarnwick.ini", "archives/cdbfacts.adm", "archives/sdbfact2.adm", "PRICES.txt", "Zuviridi.txt"})
        EXPECT_TRUE(fs::is_regular_file(suite / file)) << file;
    EXPECT_EQ(Read(dir / "windows/rq.ini"), "[Program]\r\nDirectory=" + suite.string() + "/\r\n");
    EXPECT_FALSE(fs::exists(dir / "suite.new"));
}

// Later runs, by their flags: what becomes of the user's work and of the hand-over file.
TEST_F(DemoFolder, LaterRunsKeepTheUsersWorkUnlessARebuildIsAsked) {
    struct Case {
        const char* name;
        bool handover, rebuild;
        DemoSuiteAction action;
        bool workKept, handoverWritten;
    } cases[] = {
        {"--handover (scripts/run)", true, false, DemoSuiteAction::Kept, true, true},
        {"no flags", false, false, DemoSuiteAction::Kept, true, false},
        {"--rebuild", false, true, DemoSuiteAction::Rebuilt, false, false},
        {"--rebuild --handover", true, true, DemoSuiteAction::Rebuilt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        ASSERT_TRUE(Make(false, false)) << error;
        const std::string demoFacts = Read(suite / "archives/cdbfacts.adm");
        const std::string demoSettings = Read(suite / "tarnwick.ini");
        const UserWork work = LeaveUserWork(suite);
        // KOVA read the first hand-over file and deleted it.
        fs::remove(suite / "Zuviridi.txt");
        DemoSuiteAction action;
        ASSERT_TRUE(Make(c.handover, c.rebuild, &action)) << error;
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(fs::exists(suite / "Zuviridi.txt"), c.handoverWritten);
        if (c.workKept) {
            EXPECT_EQ(Read(suite / "KOVA Capital Analysis.pdf"), work.print);
            EXPECT_EQ(Read(suite / "archives/cdbfacts.adm"), work.facts);
            EXPECT_EQ(Read(suite / "tarnwick.ini"), work.settings);
        } else {
            EXPECT_FALSE(fs::exists(suite / "KOVA Capital Analysis.pdf"));
            EXPECT_EQ(Read(suite / "archives/cdbfacts.adm"), demoFacts);
            EXPECT_EQ(Read(suite / "tarnwick.ini"), demoSettings);
        }
        EXPECT_TRUE(fs::is_regular_file(suite / "PRICES.txt"));
        EXPECT_EQ(Read(dir / "windows/rq.ini"), "[Program]\r\nDirectory=" + suite.string() + "/\r\n");
    }
}

// The suite is written whole or not at all: an interrupted earlier write (its scratch folder left)
// does not count as a suite, and a missing rq.ini is written again beside a kept suite.
TEST_F(DemoFolder, AnInterruptedWriteAndAMissingRqIniAreMadeGood) {
    Write(dir / kDemoFolderMarker, "made by make-demo-suite\n");
    Write(dir / "suite.new/tarnwick.ini", "half");
    DemoSuiteAction action;
    ASSERT_TRUE(Make(true, false, &action)) << error;
    EXPECT_EQ(action, DemoSuiteAction::Written);
    EXPECT_TRUE(fs::is_regular_file(suite / "archives/cdbfacts.adm"));
    EXPECT_NE(Read(suite / "tarnwick.ini"), "half");
    EXPECT_FALSE(fs::exists(dir / "suite.new"));

    const UserWork work = LeaveUserWork(suite);
    fs::remove_all(dir / "windows");
    ASSERT_TRUE(Make(false, false, &action)) << error;
    EXPECT_EQ(action, DemoSuiteAction::Kept);
    EXPECT_EQ(Read(suite / "tarnwick.ini"), work.settings);
    EXPECT_EQ(Read(dir / "windows/rq.ini"), "[Program]\r\nDirectory=" + suite.string() + "/\r\n");
}

TEST_F(DemoFolder, AFolderNotItsOwnIsLeftAlone) {
    Write(dir / "notes.txt", "mine");
    for (bool rebuild : {false, true}) {
        EXPECT_FALSE(Make(true, rebuild));
        EXPECT_NE(error.find("was not made by make-demo-suite"), std::string::npos) << error;
        EXPECT_EQ(Read(dir / "notes.txt"), "mine");
        EXPECT_FALSE(fs::exists(suite));
        EXPECT_FALSE(fs::exists(dir / kDemoFolderMarker));
    }
}

} // namespace
