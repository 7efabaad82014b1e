// The ini engine: case-insensitive sections and keys, writes that keep every other line and the
// line endings, ':' in keys, and reads that see an edit behind the reader's back at once.
#include "platform/IniFile.h"
#include "platform/Files.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/kova-ini-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl + "/";
        path = dir + "tarnwick.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Put(const std::string& content) { ASSERT_EQ(platform::ReplaceFileContent(path, content), 0); }
    // Writes in place (same inode), the way an editor or another program might.
    void PutInPlace(const std::string& content) {
        FILE* f = fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }
    std::string Content() {
        std::string s;
        platform::ReadWholeFile(path, s);
        return s;
    }
    std::string dir, path;
};

TEST_F(IniTest, ReadsMatchSectionsAndKeysWithoutRegardToCase) {
    Put("; comment\r\n"
        "[Ascii format]\r\n"
        "HasHeaderLine = 1 \r\n"
        "  Quoted=\"a b\"\r\n"
        "[Settings]\r\n"
        "UnitAdjust=0\r\n"
        "Path:With:Colons=c:\\x\r\n"
        "Hex=0x10\r\n"
        "Bad=12abc\r\n"
        "Big=4294967296\r\n"
        "unitadjust=5\r\n"
        "[settings]\r\n"
        "Later=1\r\n");
    platform::IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        int32_t number;
    } cases[] = {
        {"ASCII FORMAT", "hasheaderline", "1", 1},
        {"Ascii Format", "Quoted", "a b", -7},
        {"SETTINGS", "UNITADJUST", "0", 0}, // the first matching key counts
        {"Settings", "Path:With:Colons", "c:\\x", -7},
        {"Settings", "hex", "0x10", 16},
        {"Settings", "Bad", "12abc", -7},
        {"Settings", "Big", "4294967296", -7},
        {"Settings", "Later", "<def>", -7}, // only the first of two same-named sections counts
        {"Nowhere", "UnitAdjust", "<def>", -7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.text) << c.section << "/" << c.key;
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, -7), c.number) << c.section << "/" << c.key;
    }
    EXPECT_TRUE(ini.ReadBool("settings", "hex", false));
    EXPECT_FALSE(ini.ReadBool("settings", "UnitAdjust", true));
    EXPECT_TRUE(ini.ReadBool("settings", "missing", true));
    EXPECT_EQ(ini.ReadSection("settings"), (std::vector<std::string>{"UnitAdjust", "Path:With:Colons", "Hex",
                                                                     "Bad", "Big", "unitadjust"}));
}

// NUL bytes beside a line's text (a crash can leave a zero-filled block) count as blanks: they hide
// no section, key or value that stands whole beside them, and a value's trailing NULs are no part
// of it, as for a reader that takes a value as a C text. A NUL inside a value stays in its text (no
// whole number then). A write changes only its own line.
TEST_F(IniTest, NulBytesBesideALineHideNoSectionKeyOrValue) {
    const std::string nul(1, '\0'), zeros(64, '\0');
    const std::string file = "[Program]\r\nName=x\r\n" + zeros + "[Settings]\r\n" + nul + "UnitAdjust=5\r\n" +
                             "Path=c:\\suite" + std::string(3, '\0') + "\r\n" + zeros + "\r\nCount=7" + nul +
                             "\r\nInner=1" + nul + "2\r\n";
    Put(file);
    platform::IniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Program", "Settings"}));
    EXPECT_EQ(ini.ReadSection("Settings"),
              (std::vector<std::string>{"UnitAdjust", "Path", "Count", "Inner"}));
    EXPECT_EQ(ini.ReadString("Program", "Name", "<def>"), "x");
    EXPECT_EQ(ini.ReadInteger("Settings", "UnitAdjust", -7), 5);
    EXPECT_EQ(ini.ReadString("Settings", "Path", "<def>"), "c:\\suite");
    EXPECT_EQ(ini.ReadInteger("Settings", "Count", -7), 7);
    EXPECT_EQ(ini.ReadString("Settings", "Inner", "<def>"), "1" + nul + "2");
    EXPECT_EQ(ini.ReadInteger("Settings", "Inner", -7), -7);
    ASSERT_TRUE(ini.WriteInteger("Settings", "Count", 8));
    std::string expected = file;
    expected.replace(expected.find("Count=7"), 8, "Count=8");
    EXPECT_EQ(Content(), expected);
    EXPECT_EQ(ini.ReadInteger("Settings", "Count", -7), 8);
    EXPECT_EQ(ini.ReadInteger("Settings", "UnitAdjust", -7), 5);
}

TEST_F(IniTest, MissingFileGivesDefaults) {
    platform::IniFile ini(dir + "none.ini");
    EXPECT_EQ(ini.ReadString("a", "b", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("a", "b", 9), 9);
    EXPECT_FALSE(ini.SectionExists("a"));
}

TEST_F(IniTest, WritesChangeOnlyTheirLineAndKeepLineEndings) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"replace keeps the key's spelling and CRLF",
         "; top\r\n[Settings]\r\nIncludeSundays=1\r\nOther=2\r\n", "SETTINGS", "includesundays", "0",
         "; top\r\n[Settings]\r\nIncludeSundays=0\r\nOther=2\r\n"},
        {"LF file stays LF", "[Settings]\nA=1\n\n[Other]\nB=2\n", "settings", "C", "3",
         "[Settings]\nA=1\nC=3\n\n[Other]\nB=2\n"},
        {"new key goes after the section's last line", "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", "T", "C", "x",
         "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\nC=x\r\n"},
        {"new section at the end", "[S]\nA=1", "COLLECT", "DATE", "20240105",
         "[S]\nA=1\n[COLLECT]\nDATE=20240105\n"},
        {"new file is CRLF", "", "Program", "Directory", "/suite/", "[Program]\r\nDirectory=/suite/\r\n"},
        {"colon in key", "[S]\r\nx:y=1\r\n", "s", "X:Y", "2", "[S]\r\nx:y=2\r\n"},
        {"comment and blank lines kept", "[S]\r\n;c=1\r\n\r\nA = 1 \r\n", "S", "a", "7",
         "[S]\r\n;c=1\r\n\r\nA=7\r\n"},
        {"empty section header at end of file", "[S]", "S", "A", "1", "[S]\r\nA=1\r\n"},
        {"the first of two same-named sections", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n[s]\r\nC=3\r\n", "S", "C", "9",
         "[S]\r\nA=1\r\nC=9\r\n[T]\r\nB=2\r\n[s]\r\nC=3\r\n"},
        {"the first of two same-named keys", "[S]\r\nA=1\r\na = 2\r\n", "S", "A", "5",
         "[S]\r\nA=5\r\na = 2\r\n"},
        {"lines before the first section are no keys", "A=1\r\n[S]\r\nB=2\r\n", "S", "A", "3",
         "A=1\r\n[S]\r\nB=2\r\nA=3\r\n"},
        {"a header without its bracket", "[S\r\nA=1\r\n", "s", "A", "2", "[S\r\nA=2\r\n"},
        {"last line without a break", "[S]\r\nA=1\r\n[T]\r\nB=2", "T", "C", "3",
         "[S]\r\nA=1\r\n[T]\r\nB=2\r\nC=3\r\n"},
        {"a line of its own ending kept", "[S]\nA=1\r\nB=2\n", "S", "A", "7", "[S]\nA=7\r\nB=2\n"},
    };
    for (const Case& c : cases) {
        Put(c.before);
        platform::IniFile ini(path);
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(Content(), c.after) << c.name;
        EXPECT_EQ(ini.ReadString(c.section, c.key, "?"), c.value) << c.name;
    }
}

TEST_F(IniTest, WritesThatWouldBreakTheFileAreRefused) {
    Put("[S]\r\nA=1\r\n");
    platform::IniFile ini(path);
    EXPECT_FALSE(ini.WriteString("S", "A", "1\r\n[Program]\r\nDirectory=/evil"));
    EXPECT_FALSE(ini.WriteString("S\n", "A", "1"));
    EXPECT_FALSE(ini.WriteString("S", "A=B", "1"));
    EXPECT_EQ(Content(), "[S]\r\nA=1\r\n");
    platform::IniFile nowhere(dir + "no/such/dir/x.ini");
    EXPECT_FALSE(nowhere.WriteString("S", "A", "1"));
    EXPECT_NE(nowhere.LastError(), 0);
}

TEST_F(IniTest, RemovingFromAFileThatIsNotThereSucceeds) {
    for (const std::string& missing : {path, dir + "no-folder/tarnwick.ini"}) {
        SCOPED_TRACE(missing);
        platform::IniFile ini(missing);
        EXPECT_TRUE(ini.DeleteKey("S", "K"));
        EXPECT_TRUE(ini.EraseSection("S"));
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

TEST_F(IniTest, DeleteKeyAndEraseSection) {
    Put("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    platform::IniFile ini(path);
    EXPECT_TRUE(ini.DeleteKey("a", "X"));
    EXPECT_EQ(Content(), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(ini.EraseSection("a"));
    EXPECT_EQ(Content(), "[B]\r\nz=3\r\n");
    // Only the first of same-named keys and sections goes.
    Put("[A]\r\nx=1\r\nX=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
    EXPECT_TRUE(ini.DeleteKey("A", "x"));
    EXPECT_EQ(Content(), "[A]\r\nX=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
    EXPECT_TRUE(ini.EraseSection("A"));
    EXPECT_EQ(Content(), "[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
}

TEST_F(IniTest, AnEditBehindTheReadersBackIsSeenAtOnce) {
    Put("[Settings]\r\nP2D=1\r\n");
    platform::IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Settings", "P2D", -1), 1);
    // Same size, same inode, same second: only the bytes differ.
    PutInPlace("[Settings]\r\nP2D=2\r\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "P2D", -1), 2);
    // A whole-file replacement by another program.
    Put("[Settings]\r\nP2D=3\r\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "P2D", -1), 3);
    // Another IniFile on the same file writes; the first sees it.
    platform::IniFile other(path);
    ASSERT_TRUE(other.WriteInteger("settings", "p2d", 4));
    EXPECT_EQ(ini.ReadInteger("Settings", "P2D", -1), 4);
    // The file goes away: defaults again.
    std::filesystem::remove(path);
    EXPECT_EQ(ini.ReadInteger("Settings", "P2D", -1), -1);
}

TEST_F(IniTest, AnInPlaceEditWithTheOldTimestampIsSeenOnceTheFileIsOld) {
    // A file last changed long ago is answered from the cache; an in-place edit moves its timestamp,
    // so the cache sees the change even when size and inode stay.
    Put("[S]\r\nK=1\r\n");
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
    platform::IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1); // cached
    PutInPlace("[S]\r\nK=2\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 2);
}

TEST_F(IniTest, AFileReachedThroughAnotherCaseIsTheSameFile) {
    Put("[S]\r\nK=1\r\n");
    platform::IniFile ini(dir + "TARNWICK.INI");
    EXPECT_EQ(ini.ReadInteger("s", "k", 0), 1);
    ASSERT_TRUE(ini.WriteInteger("s", "k", 5));
    EXPECT_EQ(Content(), "[S]\r\nK=5\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "TARNWICK.INI") &&
                 !std::filesystem::equivalent(dir + "TARNWICK.INI", path));
}

// The cache's view of the file, pinned: timestamps that stand still (whole seconds, as on a file
// system that keeps no more) and a clock the test moves.
struct PinnedFileTime {
    static inline int64_t now = 0;
    static inline time_t stamp = 0;
    static int Stat(const char* path, struct stat* st) {
        if (::stat(path, st) != 0) return -1;
        st->st_mtim = {stamp, 0};
        st->st_ctim = {stamp, 0};
        return 0;
    }
    static int64_t Now() { return now; }
};

TEST_F(IniTest, ARewriteOfTheSameSizeWithinOneTickIsSeenLater) {
    // The file is read in the second it changed, then rewritten in place within that second: size,
    // inode and timestamps all stay. Seconds later the cache must not answer with the first bytes.
    Put("[S]\r\nK=1\r\n");
    PinnedFileTime::stamp = 2000000000;
    PinnedFileTime::now = int64_t(PinnedFileTime::stamp) * 1000000000 + 300000000;
    platform::SetIniCacheHooks(&PinnedFileTime::Stat, &PinnedFileTime::Now);
    platform::IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
    PutInPlace("[S]\r\nK=2\r\n");
    PinnedFileTime::now += int64_t(10) * 1000000000;
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 2);
    // Bytes read well after the change are trusted from then on: a change that leaves the identity
    // as it was (impossible on a real file system) is then not looked for.
    PutInPlace("[S]\r\nK=3\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 2);
    platform::SetIniCacheHooks(nullptr, nullptr);
    platform::ClearIniCache();
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 3);
}

TEST_F(IniTest, WritersInTwoProgramsLoseNoKey) {
    // Each write reads, changes and replaces the whole file; without the lock one program's
    // replacement drops the keys the other wrote meanwhile.
    Put("[Start]\r\nx=1\r\n");
    constexpr int kKeys = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            platform::IniFile ini(path);
            bool ok = true;
            for (int i = 0; i < kKeys; ++i)
                ok = ini.WriteInteger("Keys", "w" + std::to_string(c) + "_" + std::to_string(i), i) && ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    platform::IniFile ini(path);
    int missing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kKeys; ++i)
            if (ini.ReadInteger("Keys", "w" + std::to_string(c) + "_" + std::to_string(i), -1) != i)
                ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(ini.ReadInteger("Start", "x", 0), 1);
    EXPECT_TRUE(std::filesystem::exists(path + ".lock"));
}

TEST_F(IniTest, AFailedWriteLeavesTheFileAndSaysWhy) {
    Put("[S]\r\nK=1\r\n");
    platform::IniFile ini(path);
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 4});
    EXPECT_FALSE(ini.WriteInteger("S", "K", 2));
    platform::SetReplaceFault({});
    EXPECT_EQ(ini.LastError(), ENOSPC);
    EXPECT_EQ(Content(), "[S]\r\nK=1\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
}

} // namespace

// ---- batches of writes ----------------------------------------------------------------------------

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(IniTest, ABatchWritesTheBytesTheWritesOneByOneWouldWrite) {
    const std::string start =
        "; top\r\n[Settings]\r\nIncludeSundays=1\r\nOther = 2\r\n\r\n[Columns]\r\nA=1\r\n"
        "[Old]\r\nx=1\r\n";
    // Every kind of write, a key written twice and in another case, a removal of what a write in
    // the batch added, a section erased and made again.
    auto edit = [](platform::IniFile& ini) {
        EXPECT_TRUE(ini.WriteString("SETTINGS", "includesundays", "0"));
        EXPECT_TRUE(ini.WriteInteger("Columns", "B", 2));
        EXPECT_TRUE(ini.WriteInteger("columns", "b", 3));
        EXPECT_TRUE(ini.WriteString("New section", "K", "v"));
        EXPECT_TRUE(ini.WriteString("Columns", "Gone", "soon"));
        EXPECT_TRUE(ini.DeleteKey("Columns", "gone"));
        EXPECT_TRUE(ini.DeleteKey("Settings", "NotThere"));
        EXPECT_TRUE(ini.EraseSection("old"));
        EXPECT_TRUE(ini.WriteBool("Old", "y", true));
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(ini.WriteInteger("Columns", "Column" + std::to_string(i) + "Size", 10 * i));
    };
    const std::string single = dir + "single.ini";
    ASSERT_EQ(platform::ReplaceFileContent(single, start), 0);
    platform::IniFile one(single);
    edit(one);
    std::string expected;
    ASSERT_EQ(platform::ReadWholeFile(single, expected), 0);

    Put(start);
    const ino_t before = InodeOf(path);
    platform::IniFile ini(path);
    platform::IniFile reader(dir + "TARNWICK.INI");
    {
        platform::IniWriteBatch batch(ini);
        edit(ini);
        // Nothing reached the file yet; reads in this thread see the writes, through any object.
        EXPECT_EQ(Content(), start);
        EXPECT_EQ(InodeOf(path), before);
        EXPECT_EQ(reader.ReadInteger("Columns", "b", -1), 3);
        EXPECT_EQ(reader.ReadInteger("Columns", "Column39Size", -1), 390);
        EXPECT_FALSE(reader.ValueExists("Columns", "Gone"));
        EXPECT_EQ(reader.ReadSection("old"), std::vector<std::string>{"y"});
        EXPECT_EQ(batch.Commit(), 0);
    }
    EXPECT_EQ(Content(), expected);
    EXPECT_NE(InodeOf(path), before);
    // The batch is over: a write goes to the file at once again.
    ASSERT_TRUE(ini.WriteInteger("Columns", "A", 9));
    EXPECT_NE(Content().find("\r\nA=9\r\n"), std::string::npos);
}

TEST_F(IniTest, ABatchKeepsWhatOthersWroteMeanwhileAndLosesNoKey) {
    Put("[S]\r\nK=1\r\n");
    platform::IniFile ini(path);
    {
        platform::IniWriteBatch batch(ini);
        ASSERT_TRUE(ini.WriteInteger("S", "Mine", 1));
        // Another program replaces the file while the batch is open.
        Put("[S]\r\nK=1\r\nTheirs=2\r\n");
        EXPECT_EQ(ini.ReadInteger("S", "Theirs", 0), 2); // reads see the file as it is now
        EXPECT_EQ(ini.ReadInteger("S", "Mine", 0), 1);
    } // the end of the scope commits
    EXPECT_EQ(Content(), "[S]\r\nK=1\r\nTheirs=2\r\nMine=1\r\n");

    // Two programs writing batches of keys at once.
    constexpr int kBatches = 6, kKeys = 10;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            platform::IniFile mine(path);
            bool ok = true;
            for (int b = 0; b < kBatches; ++b) {
                platform::IniWriteBatch batch(mine);
                for (int i = 0; i < kKeys; ++i)
                    ok = mine.WriteInteger(
                             "Keys", "w" + std::to_string(c) + "_" + std::to_string(b * kKeys + i), i) &&
                         ok;
                ok = batch.Commit() == 0 && ok;
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kBatches * kKeys; ++k)
            if (ini.ReadInteger("Keys", "w" + std::to_string(c) + "_" + std::to_string(k), -1) != k % kKeys)
                ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(ini.ReadInteger("S", "Theirs", 0), 2);
}

TEST_F(IniTest, AFailedBatchLeavesTheFileAndSaysWhy) {
    Put("[S]\r\nK=1\r\n");
    platform::IniFile ini(path);
    platform::IniWriteBatch batch(ini);
    ASSERT_TRUE(ini.WriteInteger("S", "K", 2));
    ASSERT_TRUE(ini.WriteInteger("S", "L", 3));
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 4});
    EXPECT_EQ(batch.Commit(), ENOSPC);
    platform::SetReplaceFault({});
    EXPECT_EQ(Content(), "[S]\r\nK=1\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
    EXPECT_FALSE(ini.ValueExists("S", "L"));
    EXPECT_EQ(batch.Commit(), 0); // the batch is over; nothing is written twice
}

TEST_F(IniTest, BatchesJoinRefuseBadWritesAtOnceAndSkipWritesThatChangeNothing) {
    Put("[S]\r\nK=1\r\n");
    platform::IniFile ini(path);
    {
        platform::IniWriteBatch outer(ini);
        ASSERT_TRUE(ini.WriteInteger("S", "A", 1));
        {
            // The same file by another spelling: the inner batch joins the outer one.
            platform::IniFile other(dir + "Tarnwick.INI");
            platform::IniWriteBatch inner(other);
            ASSERT_TRUE(other.WriteInteger("s", "B", 2));
            EXPECT_EQ(inner.Commit(), 0);
        }
        EXPECT_EQ(Content(), "[S]\r\nK=1\r\n");
        EXPECT_FALSE(ini.WriteString("S", "C", "1\r\n[Program]\r\nDirectory=/evil"));
        EXPECT_EQ(ini.LastError(), EINVAL);
        EXPECT_EQ(outer.Commit(), 0);
    }
    EXPECT_EQ(Content(), "[S]\r\nK=1\r\nA=1\r\nB=2\r\n");

    // Writes that leave every byte as it was do not replace the file.
    const ino_t before = InodeOf(path);
    {
        platform::IniWriteBatch batch(ini);
        ASSERT_TRUE(ini.WriteInteger("S", "A", 1));
        ASSERT_TRUE(ini.WriteInteger("S", "B", 5));
        ASSERT_TRUE(ini.WriteInteger("S", "B", 2));
        EXPECT_EQ(batch.Commit(), 0);
    }
    EXPECT_EQ(InodeOf(path), before);

    // A file in a folder that is not there: removals succeed, a write fails at the commit.
    platform::IniFile nowhere(dir + "no/such/dir/x.ini");
    {
        platform::IniWriteBatch batch(nowhere);
        EXPECT_TRUE(nowhere.DeleteKey("S", "K"));
        EXPECT_TRUE(nowhere.EraseSection("S"));
        EXPECT_EQ(batch.Commit(), 0);
    }
    platform::IniWriteBatch batch(nowhere);
    EXPECT_TRUE(nowhere.WriteString("S", "K", "1"));
    EXPECT_EQ(batch.Commit(), ENOENT);
}
