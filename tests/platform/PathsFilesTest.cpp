// Paths resolved without regard to case, atomic replacement, and the Windows-folder stand-in.
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the platform layer's path, file, lock, folder and process calls against the real file
// system, environment and child processes. The fixture gives a test its own temporary folder, and
// its Write and Read helpers go through the layer's own replacement and whole-file read, so tests
// that use them lean on those two calls as well. States the layer would not produce itself, such
// as two spellings of one name or a symbolic link, are made with the standard library or system
// calls. Some tests change state of the whole process (umask, environment variables, the injected
// replacement fault) and put it back, since later tests in the same process would inherit it.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's in place, so it needs a modifiable string;
        // dir is taken from tmpl only afterwards.
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/kova-platform-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl + "/";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Parent folders are made here with the spelling given, because ReplaceFileContent does not
    // create them. A failed ASSERT leaves only this helper, not the test that called it.
    void Write(const std::string& rel, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(dir + rel).parent_path());
        ASSERT_EQ(platform::ReplaceFileContent(dir + rel, content), 0);
    }
    // The error code is dropped: a file that cannot be read comes back as an empty string, so
    // callers compare with content that is not empty.
    std::string Read(const std::string& rel) {
        std::string s;
        platform::ReadWholeFile(dir + rel, s);
        return s;
    }
    // Ends with '/', so tests join names to it by plain concatenation.
    std::string dir;
};

TEST_F(TempDir, ResolvesExistingComponentsWithoutRegardToCaseAndKeepsNewOnesAsGiven) {
    Write("Archives/C/DataDate.TXT", "x");
    Write("archives2/exact.txt", "y");
    // Both paths are relative to dir. For archives/NewDir/Sub/f.txt only the first folder exists:
    // it takes the disk's spelling, Archives, and everything from NewDir on stays as given. A "."
    // component is kept too.
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"archives\\c\\datadate.txt", "Archives/C/DataDate.TXT"},
        {"ARCHIVES/c/DATADATE.txt", "Archives/C/DataDate.TXT"},
        {"archives/c/New.File", "Archives/C/New.File"},             // new file keeps its case
        {"archives/NewDir/Sub/f.txt", "Archives/NewDir/Sub/f.txt"}, // past the first missing one
        {"archives2/exact.txt", "archives2/exact.txt"},
        {"archives/./c/datadate.txt", "Archives/./C/DataDate.TXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ResolvePath(dir + c.given), dir + c.expected) << c.given;
    // Reading through any spelling reaches the one file.
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(dir + "ARCHIVES\\C\\datadate.txt", content), 0);
    EXPECT_EQ(content, "x");
}

// The whole-file read into uncleared memory: the file's bytes, whatever their size, the identity of
// the file that was read, and a clear error with empty bytes otherwise.
TEST_F(TempDir, WholeFileBytesAreTheFilesWithTheIdentityOfTheFileRead) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{200003}}) {
        std::string content(size, '\0');
        // Stepping by 7 runs through all 256 byte values, zero included, before repeating, and
        // adding size shifts the start: the 200003-byte file begins with 67, the 65536-byte one
        // with 0.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7 + size);
        Write("Data/table.dbx", content);
        platform::FileBytes bytes;
        platform::FileIdentity opened;
        ASSERT_EQ(platform::ReadWholeFile(dir + "DATA/TABLE.DBX", bytes, &opened), 0) << size;
        EXPECT_EQ(bytes.View(), content) << size;
        EXPECT_GE(bytes.Capacity(), bytes.size());
        EXPECT_EQ(opened, platform::FileIdentity::Of(dir + "Data/table.dbx")) << size;
    }
    // Both outputs start out filled, so the checks below prove that a failed read clears them
    // rather than leaving the old bytes and identity in place.
    platform::FileBytes bytes(std::string_view("left over"));
    platform::FileIdentity opened = platform::FileIdentity::Of(dir + "Data/table.dbx");
    EXPECT_EQ(platform::ReadWholeFile(dir + "missing.dbx", bytes, &opened), ENOENT);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(opened.exists);
    EXPECT_EQ(platform::ReadWholeFile(dir + "Data", bytes), EISDIR);
}

TEST_F(TempDir, ExactSpellingWinsOverAnotherCase) {
    // Two spellings made outside the platform layer (the layer itself would reuse the first).
    std::ofstream(dir + "Data.txt") << "upper";
    // The temporary stream closes at the end of its statement, so the content is on disk before
    // the reads below.
    std::ofstream(dir + "data.txt") << "lower";
    EXPECT_EQ(Read("data.txt"), "lower");
    EXPECT_EQ(Read("Data.txt"), "upper");
    // Both words have five letters, so the size accepts either file but fails on the empty string
    // of a read that found none.
    EXPECT_EQ(Read("DATA.TXT").size(), 5u); // one of the two
}

TEST_F(TempDir, LongPathsAreNotCut) {
    std::string rel;
    // Twelve folders of 31 characters with their slash make 372, and file.txt brings it to 380.
    // Under /tmp, dir adds 26, giving 406, just past the 400 asserted below.
    for (int i = 0; i < 12; ++i)
        rel += std::string(30, char('a' + i)) + "/";
    rel += "file.txt";
    ASSERT_GT((dir + rel).size(), 400u);
    Write(rel, "deep");
    std::string upper = rel;
    for (char& c : upper)
        c = char(toupper(c));
    EXPECT_EQ(Read(upper), "deep");
}

TEST_F(TempDir, RenameReplacesTheTargetAtomically) {
    Write("target.adm", "old");
    Write("target.tmp", "new");
    struct stat before;
    ASSERT_EQ(stat((dir + "target.adm").c_str(), &before), 0);
    // The target is never missing: rename(2) swaps the name in one step.
    EXPECT_EQ(platform::Rename(dir + "TARGET.TMP", dir + "Target.ADM"), 0);
    // Had the rename made a new Target.ADM beside the old file, this exact spelling would still
    // read "old".
    EXPECT_EQ(Read("target.adm"), "new");
    EXPECT_FALSE(platform::Exists(dir + "target.tmp"));
    EXPECT_EQ(platform::Rename(dir + "missing", dir + "target.adm"), ENOENT);
}

TEST_F(TempDir, ReplaceFileContentKeepsPermissionsAndLeavesNoTemporaryFile) {
    Write("f.ini", "a");
    chmod((dir + "f.ini").c_str(), 0640);
    ASSERT_EQ(platform::ReplaceFileContent(dir + "F.INI", "b"), 0);
    struct stat st;
    ASSERT_EQ(stat((dir + "f.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Read("f.ini"), "b");
    // One entry rules out both a leftover temporary and a second file spelled F.INI.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        (void)e, ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_NE(platform::ReplaceFileContent(dir + "no/such/folder/f.ini", "x"), 0);
}

TEST_F(TempDir, AFailedReplacementLeavesTheOldFileByteForByte) {
    // The length is given because the text holds a zero byte: 3 + 1 + 7 + 2 = 13. Without it the
    // string would end after "old".
    const std::string old("old\0content\r\n", 13);
    Write("cdbfacts.adm", old);
    chmod((dir + "cdbfacts.adm").c_str(), 0604);
    // Each case makes one stage of the replacement fail with its error. With afterBytes 3, the
    // write stops after 3 of the 11 bytes of "new content".
    struct Case {
        platform::ReplaceStage stage;
        int error;
        size_t afterBytes;
    } cases[] = {
        {platform::ReplaceStage::Write, ENOSPC, 0},
        {platform::ReplaceStage::Write, ENOSPC, 3}, // the disk fills midway
        {platform::ReplaceStage::Sync, EIO, 0},
        {platform::ReplaceStage::Rename, EXDEV, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        platform::SetReplaceFault({c.stage, c.error, c.afterBytes});
        EXPECT_EQ(platform::ReplaceFileContent(dir + "cdbfacts.adm", "new content"), c.error);
        // Cleared before anything else is written, so the fault cannot carry over. The check above
        // is an EXPECT, not an ASSERT, so this line runs even when the wrong error came back.
        platform::SetReplaceFault({});
        EXPECT_EQ(Read("cdbfacts.adm"), old);
        int entries = 0;
        for (auto& e : std::filesystem::directory_iterator(dir))
            (void)e, ++entries;
        EXPECT_EQ(entries, 1); // no temporary file left behind
    }
    struct stat st;
    ASSERT_EQ(stat((dir + "cdbfacts.adm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_FALSE(platform::ErrorText(ENOSPC).empty());
}

TEST_F(TempDir, ReplacingThroughASymbolicLinkReplacesItsTarget) {
    std::filesystem::create_directories(dir + "real");
    Write("real/tarnwick.ini", "a");
    // The link's target is relative and is resolved from the link's own folder, so it means dir +
    // "real/tarnwick.ini" whatever the working directory is.
    std::filesystem::create_symlink("real/tarnwick.ini", dir + "link.ini");
    ASSERT_EQ(platform::ReplaceFileContent(dir + "link.ini", "b"), 0);
    // is_symlink looks at the link itself: renaming the temporary over link.ini would have turned
    // it into a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "link.ini"));
    EXPECT_EQ(Read("real/tarnwick.ini"), "b");
    // A link to a file that does not exist yet creates that file and keeps the link.
    std::filesystem::create_symlink("real/new.ini", dir + "dangling.ini");
    ASSERT_EQ(platform::ReplaceFileContent(dir + "dangling.ini", "c"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "dangling.ini"));
    EXPECT_EQ(Read("real/new.ini"), "c");
}

TEST_F(TempDir, ANewFileGetsTheUmasksModeAndTheUmaskStays) {
    const mode_t before = umask(027);
    ASSERT_EQ(platform::ReplaceFileContent(dir + "new.adm", "x"), 0);
    // The umask can only be read by setting it, so this one call restores the old value and
    // returns the one the replacement left in force.
    const mode_t during = umask(before);
    EXPECT_EQ(during, 027u);
    struct stat st;
    ASSERT_EQ(stat((dir + "new.adm").c_str(), &st), 0);
    // A new file's 0666 without the bits of 027 is 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TempDir, AFileLockMakesASecondHolderWait) {
    platform::FileLock first;
    ASSERT_EQ(first.Acquire(dir + "x.lock"), 0);
    // flock belongs to the open file description, not to the process, so a second open in the same
    // process competes with the first holder as another program would.
    int fd = open((dir + "x.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the attempt fail at once; without it the test would wait forever for a lock it
    // holds itself.
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    first.Release();
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
}

TEST_F(TempDir, FileReadWriteSeekSizeAndMap) {
    platform::File f;
    EXPECT_FALSE(f.Open(dir + "none.bin", platform::Access::Read, platform::Disposition::OpenExisting));
    EXPECT_EQ(f.LastError(), ENOENT);
    ASSERT_TRUE(f.Open(dir + "a.bin", platform::Access::ReadWrite, platform::Disposition::CreateAlways));
    EXPECT_EQ(f.Write("hello world", 11), 11);
    EXPECT_EQ(f.Size(), 11);
    // The second argument is the origin: 0 counts from the start, 2 from the end. So (6, 0) lands
    // on "world", and (-5, 2) below gives 11 - 5 = 6 as well.
    EXPECT_EQ(f.Seek(6, 0), 6);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5);
    // The buffer was zeroed, which is what ends the string after the five bytes read.
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, 4), 0);
    EXPECT_EQ(f.Seek(-5, 2), 6);
    EXPECT_TRUE(f.Close());
    platform::MappedFile m;
    ASSERT_TRUE(m.Map(dir + "A.BIN"));
    EXPECT_EQ(std::string(m.Data(), m.Size()), "hello world");
    Write("empty", "");
    // mmap refuses a length of zero, so an empty file needs its own handling: Map must succeed and
    // give size 0, also on an object that held another mapping.
    ASSERT_TRUE(m.Map(dir + "empty"));
    EXPECT_EQ(m.Size(), 0u);
}

// An open reaches the file spelled as on disk at once and any other spelling through the
// resolution; an open that may create never makes a second file beside one of another case.
TEST_F(TempDir, OpenFindsTheFileUnderEverySpellingAndCreatesNoCaseTwin) {
    Write("Archives/Cdbfacts.ADM", "12345");
    struct Case {
        const char* given;
        platform::Access access;
        platform::Disposition disposition;
    } cases[] = {
        {"Archives/Cdbfacts.ADM", platform::Access::Read, platform::Disposition::OpenExisting},
        {"archives\\cdbfacts.adm", platform::Access::Read, platform::Disposition::OpenExisting},
        {"ARCHIVES/CDBFACTS.ADM", platform::Access::ReadWrite, platform::Disposition::OpenExisting},
        {"archives/cdbfacts.adm", platform::Access::ReadWrite, platform::Disposition::OpenAlways},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        platform::File f;
        ASSERT_TRUE(f.Open(dir + c.given, c.access, c.disposition));
        EXPECT_EQ(f.SizeAtOpen(), 5);
        char buf[8] = {};
        EXPECT_EQ(f.Read(buf, sizeof buf), 5);
        EXPECT_STREQ(buf, "12345");
    }
    // The OpenAlways case above was allowed to create a file; a single entry with the original
    // spelling shows it found the existing one instead.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir + "Archives")) {
        EXPECT_EQ(e.path().filename(), "Cdbfacts.ADM");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    platform::File missing;
    EXPECT_FALSE(
        missing.Open(dir + "archives/none.adm", platform::Access::Read, platform::Disposition::OpenExisting));
    EXPECT_EQ(missing.LastError(), ENOENT);
    // On Linux a plain open of a folder for reading succeeds, so the layer has to detect the
    // folder itself to report EISDIR.
    EXPECT_FALSE(missing.Open(dir + "archives", platform::Access::Read, platform::Disposition::OpenExisting));
    EXPECT_EQ(missing.LastError(), EISDIR);
}

// A whole read gives every byte whatever the file's size, around the size of its reads too.
TEST_F(TempDir, ReadWholeFileReadsEveryByte) {
    for (size_t size :
         {size_t(0), size_t(1), size_t(17), size_t(65535), size_t(65536), size_t(65537), size_t(300001)}) {
        std::string content(size, '\0');
        // With i * 7 alone, bytes 65536 apart would be equal. The i / 251 term makes them differ
        // by 5 or 6, so a block read twice or out of place shows.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7 + i / 251);
        Write("whole.bin", content);
        // Starts filled, so the read must replace the string rather than append to it, for the
        // empty file too.
        std::string read = "old";
        EXPECT_EQ(platform::ReadWholeFile(dir + "WHOLE.bin", read), 0);
        EXPECT_EQ(read, content) << size;
    }
    std::string read = "old";
    EXPECT_EQ(platform::ReadWholeFile(dir + "none.bin", read), ENOENT);
    EXPECT_EQ(read, "");
}

TEST_F(TempDir, MakeWritableAndRemove) {
    Write("ro.txt", "x");
    chmod((dir + "ro.txt").c_str(), 0444);
    EXPECT_EQ(platform::MakeWritable(dir + "RO.TXT"), 0);
    struct stat st;
    stat((dir + "ro.txt").c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(platform::Remove(dir + "ro.txt"), 0);
    EXPECT_EQ(platform::Remove(dir + "ro.txt"), ENOENT);
    EXPECT_EQ(platform::MakeWritable(dir + "ro.txt"), ENOENT);
}

TEST(WindowsDirectory, FollowsTheEnvironmentInOrder) {
    // An unset variable (nullopt) is kept apart from one set to an empty string. The value is
    // copied because setenv may invalidate the pointer getenv returned.
    auto save = [](const char* n) {
        const char* v = getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* n, const std::optional<std::string>& v) {
        if (v)
            setenv(n, v->c_str(), 1);
        else
            unsetenv(n);
    };
    auto w = save("TARNWICK_WINDIR"), x = save("XDG_CONFIG_HOME"), h = save("HOME");
    setenv("HOME", "/home/u", 1);
    setenv("XDG_CONFIG_HOME", "/cfg/", 1);
    setenv("TARNWICK_WINDIR", "/win/", 1);
    EXPECT_EQ(platform::WindowsDirectory(), "/win");
    // An empty value counts as unset, so the lookup moves on to XDG_CONFIG_HOME. Its trailing
    // slash is not doubled: "/cfg/" gives "/cfg/tarnwick".
    setenv("TARNWICK_WINDIR", "", 1);
    EXPECT_EQ(platform::WindowsDirectory(), "/cfg/tarnwick");
    unsetenv("TARNWICK_WINDIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::WindowsDirectory(), "/home/u/.config/tarnwick");
    restore("TARNWICK_WINDIR", w);
    restore("XDG_CONFIG_HOME", x);
    restore("HOME", h);
}

TEST(ExecutableDirectory, IsTheFolderOfThisTestProgram) {
    std::string d = platform::ExecutableDirectory();
    ASSERT_FALSE(d.empty());
    // The folder ends with '/', unlike the result of WindowsDirectory, so a file name can be
    // appended directly.
    EXPECT_EQ(d.back(), '/');
    EXPECT_TRUE(platform::IsRegularFile(platform::ExecutablePath()));
    EXPECT_EQ(platform::ExecutablePath().substr(0, d.size()), d);
}

TEST(Process, SpawnsWithAnArgumentArrayAndReportsAMissingProgram) {
    pid_t pid = 0;
    ASSERT_EQ(platform::SpawnProcess({"sh", "-c", "exit 7"}, &pid), 0);
    EXPECT_EQ(platform::WaitForProcess(pid), 7);
    // Shell syntax in an argument is only text: `true` gets it as its argument.
    ASSERT_EQ(platform::SpawnProcess({"true", "; exit 3"}, &pid), 0);
    EXPECT_EQ(platform::WaitForProcess(pid), 0);
    EXPECT_EQ(platform::SpawnProcess({"/no/such/program-kova"}), ENOENT);
    EXPECT_EQ(platform::SpawnProcess({}), EINVAL);
}

// A program that cannot be started is the caller's error, as exec would give it, also where the
// system's spawn cannot report a failed exec (qemu-user's spawn is a plain fork, whose child only
// ends with status 127). A name without a '/' is looked for on PATH as exec looks: a file that
// may not be run is passed over for a later folder's.
TEST_F(TempDir, ProgramsThatCannotBeStartedAreTheCallersError) {
    Write("text.txt", "not a program\n");
    // Written without any execute bit, so not even root can run it. The two scripts end with 4 and
    // 5, so the exit status tells which one ran.
    Write("first/kova-probe", "#!/bin/sh\nexit 4\n");
    Write("second/kova-probe", "#!/bin/sh\nexit 5\n");
    ASSERT_EQ(chmod((dir + "second/kova-probe").c_str(), 0755), 0);
    // Restores PATH in its destructor, so a failed ASSERT that leaves the test early puts it back
    // too.
    struct RestoredPath {
        std::optional<std::string> old =
            std::getenv("PATH") ? std::optional<std::string>(std::getenv("PATH")) : std::nullopt;
        ~RestoredPath() { old ? setenv("PATH", old->c_str(), 1) : unsetenv("PATH"); }
    } restored;
    const std::string system = "/usr/bin:/bin";
    // With only "first" on PATH the script is found but may not be run, hence EACCES and not
    // ENOENT. With "first:second" the search goes on past it and the second script ends with 5.
    const struct {
        std::string path; // PATH while the program is started
        std::string program;
        int error; // of SpawnProcess; 0: it runs and ends with status 5
    } cases[] = {
        {system, "no-such-program-kova", ENOENT},
        {system, dir + "text.txt", EACCES},
        {system, dir + "first", EACCES},
        {system, dir + "missing/kova-probe", ENOENT},
        {"", "kova-probe", ENOENT},
        {dir + "first", "kova-probe", EACCES},
        {dir + "first:" + dir + "second", "kova-probe", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "PATH=" << c.path << ", " << c.program);
        ASSERT_EQ(setenv("PATH", c.path.c_str(), 1), 0);
        pid_t pid = 0;
        const int spawned = platform::SpawnProcess({c.program}, &pid);
        EXPECT_EQ(spawned, c.error);
        if (spawned == 0) EXPECT_EQ(platform::WaitForProcess(pid), 5);
    }
    // The helper with only an output is started by its path alone.
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    pid_t pid = 0;
    EXPECT_EQ(platform::SpawnWithOutput({dir + "no-such-helper"}, devNull, &pid), ENOENT);
    EXPECT_EQ(platform::SpawnWithOutput({dir + "text.txt"}, devNull, &pid), EACCES);
    ASSERT_EQ(platform::SpawnWithOutput({dir + "second/kova-probe"}, devNull, &pid), 0);
    EXPECT_EQ(platform::WaitForProcess(pid), 5);
    close(devNull);
}

} // namespace
