// The commodity factsheet: loading lines by number, field reads with their guards, field
// replacement, and saving changed lines back.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FactsheetFixture.h"
#include "Raised.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"
#include "platform/Files.h"

namespace {

class CommodityFacts : public ::testing::Test {
protected:
    void Load(const std::vector<std::string>& lines) {
        fs.commodityLines = lines;
        fs.WriteCommodities();
        loaded = db.Load();
    }
    FactsheetSuite fs;
    CDbFact db;
    bool loaded = false;
};

TEST_F(CommodityFacts, LinesLandAtTheirNumbersCleaned) {
    Load({"123,AB,CME,Name\twith tab,2", "5,OLD", "  7,X", "5,NEW,\x01\xE9\xFC\x80", "no number,Z", "",
          "25000,Far"});
    ASSERT_TRUE(loaded);
    CString line;
    ASSERT_TRUE(db.GetCommodityLine(123, line));
    EXPECT_EQ(line, "123,AB,CME,Name with tab,2");
    EXPECT_EQ(db.GetFact({5, 0, 0}, fact::Symbol), "NEW"); // a later line replaces an earlier one
    EXPECT_EQ(db.GetFact({5, 0, 0}, fact::Exchange),
              " \xE9\xFC");                              // 0xE9 and 0xFC kept, others blanked, then cut
    EXPECT_EQ(db.GetFact({7, 0, 0}, fact::Symbol), "X"); // atol skips leading blanks
    EXPECT_TRUE(db.GetCommodityLine(0, line));           // no leading number: entry 0
    EXPECT_EQ(line, "no number,Z");
    EXPECT_EQ(db.CommodityLineCount(), 28510); // 25000 x 114 / 100 + 10
    EXPECT_TRUE(db.IsEmpty({20001, 0, 0}));
    EXPECT_FALSE(db.IsEmpty({25000, 0, 0}));
    EXPECT_FALSE(db.GetCommodityLine(28510, line));
    EXPECT_FALSE(db.GetCommodityLine(-1, line));
}

// The highest number a line may have costs the factsheet what its line costs: the count is the one
// that number makes, every other number up to it reads as empty, and a save and reload keep both.
TEST_F(CommodityFacts, TheHighestNumberCostsWhatItsLineCosts) {
    Load({"17,ES,CME,E-mini", "3999999,FAR,,Far market"});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(db.CommodityLineCount(), 4560008); // 3,999,999 x 114 / 100 + 10
    EXPECT_EQ(db.GetFact({3999999, 0, 0}, fact::Symbol), "FAR");
    EXPECT_TRUE(db.IsEmpty({3999998, 0, 0}));
    EXPECT_LE(db.CommodityLines.TableCapacity(), size_t(CDbFact::kMinCommodityLines) + 1);
    db.StoreCommodityLine(3999998, "3999998,NEAR", false);
    db.SaveCommodityFacts();
    CString line;
    ASSERT_TRUE(db.GetCommodityLine(3999998, line));
    EXPECT_EQ(line, "3999998,NEAR");
    EXPECT_EQ(db.GetFact({3999999, 0, 0}, fact::Name), "Far market");
    EXPECT_LE(db.CommodityLines.TableCapacity(), size_t(CDbFact::kMinCommodityLines) + 2);
}

// A market number that is negative or too big is refused: the load fails with a clear message,
// and nothing is allocated for it.
TEST_F(CommodityFacts, OutOfRangeNumbersAreRefused) {
    for (const char* bad : {"-5,NEG", "99999999999,HUGE", "4000000,BIG"}) {
        SCOPED_TRACE(bad);
        fs.ui.boxes.clear();
        Load({"17,ES", bad});
        EXPECT_FALSE(loaded);
        EXPECT_EQ(db.CommodityLineCount(), 0);
        ASSERT_EQ(fs.ui.boxes.size(), 1u);
        EXPECT_EQ(
            fs.ui.boxes[0].text.rfind("Unable to read file cdbfacts.adm\nThe line for market number ", 0), 0u)
            << fs.ui.boxes[0].text;
    }
}

TEST_F(CommodityFacts, FieldGuards) {
    Load({"1,A,X,N,12,,,,HMUZ,,0.25",
          "2,A,X,N,-3,,,,FGHJKMNQUVXZ,,1,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,0.5",
          "3,A,X,N,,,,,,", "4,A,X,N,abc"});
    ASSERT_TRUE(loaded);
    struct Case {
        int market, field;
        const char* expected;
    } cases[] = {
        {1, 5, "0"},
        {2, 5, "-3"},
        {3, 5, ""},
        {4, 5, "abc"}, // cvf outside -9..8 reads 0
        {1, 9, "IIIIIIIIIIII"},
        {2, 9, "FGHJKMNQUVXZ"},
        {3, 9, "IIIIIIIIIIII"}, // active months need 12
        {1, 63, "0.25"},
        {2, 63, "0.5"},
        {3, 63, ""}, // empty 63 reads as 11
        {1, 0, ""},
        {1, 1, "1"},
        {1, 40, ""},
        {1, 89, ""}, // past the last comma: ""
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.GetFact({c.market, 0, 0}, c.field), c.expected) << c.market << "/" << c.field;
    EXPECT_EQ(db.GetFact({99, 0, 0}, fact::ActiveMonths), ""); // no such market
}

TEST(ReplaceCommodityField, Table) {
    struct Case {
        const char* line;
        int k;
        const char* text;
        const char* expected;
    } cases[] = {
        {"1,A,B", 7, "x,y", "1,A,B,,,,x y"},
        {"1,A,B", 2, "Z", "1,Z,B"},
        {"1,A,B,", 2, "Z", "1,Z,B"},
        {"1,A,B,", 0, "Z", "1,A,B"},
        {"1,A,B", 3, "", "1,A,"},
        {"1,,,", 4, "D", "1,,,D"},
        {"", 2, "ES", ",ES"},
    };
    for (const Case& c : cases) {
        CString line(c.line);
        CDbFact::ReplaceCommodityField(line, c.k, c.text);
        EXPECT_EQ(line, c.expected) << c.line << " k=" << c.k;
    }
}

TEST_F(CommodityFacts, SetFactRebuildsTheLineAndMarksItChanged) {
    Load({"17,ES,CME,E-mini S&P 500", "no number,Z"});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(db.CommodityFactsDirty, 0);
    db.SetFact({17, 0, 0}, fact::ContractSize, "a,b");
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::ContractSize), "a b");
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Cvf), "");
    EXPECT_EQ(db.CommodityFactsDirty, 1);
    db.CommodityFactsDirty = 0;
    db.SetFact({18, 0, 0}, fact::Symbol, "NQ"); // no such market
    db.SetFact({0, 0, 0}, fact::Symbol, "NQ");  // entry 0 holds a line, but it is no market
    EXPECT_EQ(db.CommodityFactsDirty, 0);
    CString zero;
    ASSERT_TRUE(db.GetCommodityLine(0, zero));
    EXPECT_EQ(zero, "no number,Z");
    EXPECT_TRUE(db.IsEmpty({18, 0, 0}));
    EXPECT_THROW(db.GetFact({17, 2, 0}, fact::Symbol), EErrort);
    EXPECT_THROW(db.SetFact({17, 2, 0}, fact::Symbol, "X"), EErrort);
}

TEST_F(CommodityFacts, SaveWritesOnlyWhenChangedAndOnlyTheChangedLine) {
    Load({"300,C", "17,ES", "", "2,US", "17,ES2"});
    ASSERT_TRUE(loaded);
    const std::string before = fs.suite.ReadFile("archives/cdbfacts.adm");
    db.SaveCommodityFacts(); // nothing changed: nothing written
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), before);

    db.SetFact({2, 0, 0}, fact::Name, "Bond");
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), "300,C\r\n17,ES\r\n\r\n2,US,,Bond\r\n17,ES2\r\n");
    EXPECT_FALSE(fs.suite.FileExists("archives/cdbfacts.tmp"));
    EXPECT_EQ(db.GetFact({2, 0, 0}, fact::Name), "Bond"); // reloaded
}

TEST_F(CommodityFacts, FailedWriteLeavesTheFileAsItWas) {
    Load({"17,ES"});
    ASSERT_TRUE(loaded);
    const std::string before = fs.suite.ReadFile("archives/cdbfacts.adm");
    db.SetFact({17, 0, 0}, fact::Name, "Changed");
    // A full disk part way through the write.
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 3});
    const std::string message = RaisedMessage([&] { db.SaveCommodityFacts(); });
    platform::SetReplaceFault({});
    EXPECT_NE(message.find("Can't write file "), std::string::npos) << message;
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), before);
    // The change is still held and a later save writes it.
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), "17,ES,,Changed\r\n");
}

// A reload that fails after a save leaves the line list empty; no later save may write that.
TEST_F(CommodityFacts, SaveAfterFailedReloadNeverWritesAnEmptyFile) {
    Load({"17,ES", "2,US"});
    ASSERT_TRUE(loaded);
    db.SetFact({17, 0, 0}, fact::Name, "E-mini");
    fs.suite.RemoveFile("archives/Sectors.adm"); // the reload after the save fails on it
    EXPECT_THROW(db.SaveCommodityFacts(), EErrort);
    const std::string saved = fs.suite.ReadFile("archives/cdbfacts.adm");
    EXPECT_EQ(saved, "17,ES,,E-mini\r\n2,US\r\n");
    db.StoreCommodityLine(5, "5,W", false);
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), saved);
}

TEST_F(CommodityFacts, FailedLoadIsNeverWrittenBack) {
    fs.suite.RemoveFile("archives/ETFSectors.adm");
    Load({"17,ES"});
    EXPECT_FALSE(loaded);
    db.StoreCommodityLine(17, "17,CHANGED", false);
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), "17,ES\r\n");
}

// A save writes back every line it read: lines that share a market number (the last is the one
// read) and lines without a number keep their place and their order.
TEST_F(CommodityFacts, SaveKeepsSharedNumberAndUnnumberedLines) {
    Load(
        {"; notes line one", "; notes line two", "17,SP,CME,First copy,2", "17,SP,CME,Second copy,2", "5,W"});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Name), "Second copy");
    db.StoreCommodityLine(33, "33,C,CBOT,Corn", false);
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"),
              "; notes line one\r\n; notes line two\r\n17,SP,CME,First copy,2\r\n17,SP,CME,Second copy,2\r\n"
              "5,W\r\n33,C,CBOT,Corn\r\n");
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Name), "Second copy");
    CString line;
    ASSERT_TRUE(db.GetCommodityLine(0, line));
    EXPECT_EQ(line, "; notes line two");
    // A second save writes the same lines again, none twice.
    db.SetFact({5, 0, 0}, fact::Name, "Wheat");
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"),
              "; notes line one\r\n; notes line two\r\n17,SP,CME,First copy,2\r\n17,SP,CME,Second copy,2\r\n"
              "5,W,,Wheat\r\n33,C,CBOT,Corn\r\n");
}

// A control byte at a line's end becomes a blank that is cut with the other trailing blanks; a save
// of another line keeps the line's bytes, and it reads back as it was held.
TEST_F(CommodityFacts, TrailingControlBytesAreCutLikeBlanks) {
    struct Case {
        std::string raw;
        const char* held; // entry 17 ("" for no line)
    } cases[] = {
        {"17,ES,CME\x7f", "17,ES,CME"},
        {"17,ES,CME \x01 \xff", "17,ES,CME"},
        {"17,ES\x01"
         "CME",
         "17,ES CME"},
        {"17,ES,\xe9\x02", "17,ES,\xe9"},
        {"\xff", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        fs.suite.WriteFile("archives/cdbfacts.adm", "2,US\r\n" + c.raw + "\r\n");
        ASSERT_TRUE(db.Load());
        CString line;
        EXPECT_EQ(db.GetCommodityLine(17, line) ? line.str() : std::string(), c.held);
        EXPECT_FALSE(db.GetCommodityLine(0, line)); // nothing landed in entry 0
        db.StoreCommodityLine(2, "2,US,,Bond", false);
        db.SaveCommodityFacts();
        EXPECT_EQ(db.GetCommodityLine(17, line) ? line.str() : std::string(), c.held);
        EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), "2,US,,Bond\r\n" + c.raw + "\r\n");
    }
}

// Two programs that loaded the same factsheet each save their own change: the file keeps both,
// and each program reads the other's after its save.
TEST_F(CommodityFacts, ASaveKeepsWhatAnotherProgramSavedMeanwhile) {
    Load({"2,US,CBOT", "17,ES,CME", "33,C,CBOT"});
    ASSERT_TRUE(loaded);
    CDbFact other;
    ASSERT_TRUE(other.Load());
    other.SetFact({17, 0, 0}, fact::Name, "E-mini");
    other.StoreCommodityLine(40, "40,NEW", false);
    other.SaveCommodityFacts();
    db.SetFact({33, 0, 0}, fact::Name, "Corn");
    db.StoreCommodityLine(2, "", false); // this program removes a market
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), "17,ES,CME,E-mini\r\n33,C,CBOT,Corn\r\n40,NEW\r\n");
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Name), "E-mini");
    EXPECT_TRUE(db.IsEmpty({2, 0, 0}));
}

// A file that another program removed after the load is written again with every line held, so
// nothing this program holds is lost.
TEST_F(CommodityFacts, ASaveThatFindsNoFileWritesEveryLineHeld) {
    Load({"33,C,CBOT", "17,ES,CME", "17,ES,CME,Second"});
    ASSERT_TRUE(loaded);
    fs.suite.RemoveFile("archives/cdbfacts.adm");
    db.SetFact({33, 0, 0}, fact::Name, "Corn");
    db.SaveCommodityFacts();
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), "17,ES,CME,Second\r\n33,C,CBOT,Corn\r\n");
}

// Runs body in a child process that starts when the start pipe's write end is closed; its exit
// status is 0 when body returned true.
pid_t InChild(const int (&start)[2], const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(start[1]);
    char c;
    while (::read(start[0], &c, 1) > 0) {
    }
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1); // never back into the test runner
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Two programs at once, each changing its own market and adding 20 markets, saving after each
// change: every change of both is in the file.
TEST_F(CommodityFacts, TwoProgramsSavingAtOnceLoseNothing) {
    Load({"17,ES,CME", "33,C,CBOT"});
    ASSERT_TRUE(loaded);
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    auto program = [](int market, const char* name, int first) {
        return [=] {
            CDbFact db;
            if (!db.Load()) return false;
            db.SetFact({market, 0, 0}, fact::Name, name);
            db.SaveCommodityFacts();
            for (int n = first; n < first + 20; ++n) {
                db.StoreCommodityLine(n, std::to_string(n) + ",M" + std::to_string(n), false);
                db.SaveCommodityFacts();
            }
            return true;
        };
    };
    const pid_t a = InChild(start, program(17, "E-mini", 1000));
    const pid_t b = InChild(start, program(33, "Corn", 2000));
    ::close(start[0]);
    ::close(start[1]); // both start now
    EXPECT_EQ(ExitStatus(a), 0);
    EXPECT_EQ(ExitStatus(b), 0);
    CDbFact after;
    ASSERT_TRUE(after.Load());
    int present = 0;
    for (int first : {1000, 2000})
        for (int n = first; n < first + 20; ++n)
            present += after.GetFact({n, 0, 0}, fact::Symbol) == "M" + std::to_string(n);
    EXPECT_EQ(present, 40);
    EXPECT_EQ(after.GetFact({17, 0, 0}, fact::Name), "E-mini");
    EXPECT_EQ(after.GetFact({33, 0, 0}, fact::Name), "Corn");
}

// Whether some process waits for the lock on the file with this inode (/proc/locks marks a waiting
// request with "->").
bool SomeoneWaitsForLockOn(ino_t inode) {
    std::ifstream locks("/proc/locks");
    const std::string needle = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(needle) != std::string::npos) return true;
    return false;
}

// A save takes the writers' lock beside the file and holds off while another writer has it.
TEST_F(CommodityFacts, ASaveWaitsForTheWritersLock) {
    Load({"17,ES,CME"});
    ASSERT_TRUE(loaded);
    const std::string file = fs.Path("archives/cdbfacts.adm");
    const std::string before = fs.suite.ReadFile("archives/cdbfacts.adm");
    platform::FileLock held;
    ASSERT_EQ(held.AcquireBeside(file), 0);
    struct stat st {};
    ASSERT_EQ(::stat(platform::FileLock::LockPathFor(file).c_str(), &st), 0);
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    const pid_t child = InChild(start, [] {
        CDbFact db;
        if (!db.Load()) return false;
        db.SetFact({17, 0, 0}, fact::Name, "E-mini");
        db.SaveCommodityFacts();
        return true;
    });
    ::close(start[0]);
    ::close(start[1]);
    bool waits = false;
    for (int i = 0; i < 6000 && !(waits = SomeoneWaitsForLockOn(st.st_ino)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(waits) << "the save never asked for the lock";
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), before);
    held.Release();
    EXPECT_EQ(ExitStatus(child), 0);
    EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), "17,ES,CME,E-mini\r\n");
}

} // namespace
