// Suite files shared by several users and programs: the writers' lock locks no one out who may
// write the file, a write-protected file is not replaced, and the temporaries of killed writers do
// not pile up. The tests switch between two unprivileged users in child processes when they run as
// root (as CI does); otherwise they play the other user's files with modes this user cannot open.
#include "platform/Files.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kUserA = 65534, kUserB = 65533;
constexpr gid_t kGroupA = 65534, kGroupB = 65533;

bool Root() {
    return geteuid() == 0;
}

// Runs fn in a child process, as user uid of group gid (no other groups) when this process is
// root, as this user otherwise, with the umask given. fn's result is the child's exit status; -1
// when the child could not be run or did not exit.
int InChild(uid_t uid, gid_t gid, mode_t mask, const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (Root() &&
            (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0))
            _exit(120);
        umask(mask);
        _exit(fn());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process number that runs no process: a child's, after it ended.
pid_t EndedPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// A child that waits until it is killed.
class LiveProcess {
public:
    LiveProcess() : pid_(fork()) {
        if (pid_ == 0) {
            for (;;)
                pause();
        }
    }
    ~LiveProcess() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
};

// A folder every user may write, as a suite folder shared by several users is.
class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = "/tmp/kova-shared-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl + "/";
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes a file as this process, then gives it the mode (and the owner, as root).
    void Put(const std::string& name, const std::string& content, mode_t mode, uid_t uid = 0, gid_t gid = 0) {
        ASSERT_EQ(platform::ReplaceFileContent(dir + name, content), 0);
        if (Root()) ASSERT_EQ(chown((dir + name).c_str(), uid, gid), 0);
        ASSERT_EQ(chmod((dir + name).c_str(), mode), 0);
    }
    std::string Read(const std::string& name) {
        std::string s;
        platform::ReadWholeFile(dir + name, s);
        return s;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    struct stat Stat(const std::string& name) {
        struct stat st {};
        EXPECT_EQ(lstat((dir + name).c_str(), &st), 0) << name;
        return st;
    }

    std::string dir;
};

// A write of one key by a user, as the settings write tarnwick.ini: 0, or 100 + the error number.
int WriteKey(const std::string& ini, const char* key, const char* value) {
    platform::IniFile file(ini);
    return file.WriteString("Settings", key, value) ? 0 : 100 + file.LastError();
}

TEST_F(SharedFolder, TwoUsersWriteOneIniFileAfterTheFirstMadeItsLock) {
    Put("tarnwick.ini", "[Settings]\r\nA=0\r\n", 0666);
    const std::string ini = dir + "tarnwick.ini";
    // The first user's umask would give a new lock file 0644; it gets the ini file's mode instead.
    EXPECT_EQ(InChild(kUserA, kGroupA, 022, [&] { return WriteKey(ini, "A", "1"); }), 0);
    const struct stat lock = Stat("tarnwick.ini.lock");
    EXPECT_EQ(lock.st_mode & 0777, 0666u);
    if (Root()) EXPECT_EQ(lock.st_uid, kUserA);
    EXPECT_EQ(InChild(kUserB, kGroupB, 022, [&] { return WriteKey(ini, "B", "2"); }), 0);

    // A lock file that a first user made before with the umask's mode (or one this user cannot
    // open for writing) locks no one out: the lock is taken on a descriptor for reading.
    ASSERT_EQ(chmod((dir + "tarnwick.ini.lock").c_str(), Root() ? 0644 : 0444), 0);
    EXPECT_EQ(InChild(kUserB, kGroupB, 022, [&] { return WriteKey(ini, "C", "3"); }), 0);
    platform::FileLock held;
    EXPECT_EQ(InChild(kUserB, kGroupB, 022, [&] { return held.AcquireBeside(ini); }), 0);

    EXPECT_EQ(Read("tarnwick.ini"), "[Settings]\r\nA=1\r\nB=2\r\nC=3\r\n");
    EXPECT_EQ(Stat("tarnwick.ini").st_mode & 0777, 0666u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"tarnwick.ini", "tarnwick.ini.lock"}));
}

TEST_F(SharedFolder, ALockReadOnlyForThisUserStillMakesTheOtherHolderWait) {
    Put("cdbfacts.adm", "x", 0666);
    platform::FileLock first;
    ASSERT_EQ(first.AcquireBeside(dir + "cdbfacts.adm"), 0);
    ASSERT_EQ(platform::FileLock::LockPathFor(dir + "CDBFACTS.ADM"), dir + "cdbfacts.adm.lock");
    ASSERT_EQ(chmod((dir + "cdbfacts.adm.lock").c_str(), 0444), 0);
    // The other user's lock, on a descriptor for reading, waits while the first holds it.
    const int waited = InChild(kUserB, kGroupB, 022, [&] {
        const int fd = open((dir + "cdbfacts.adm.lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 1;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 2;
        return errno == EWOULDBLOCK ? 0 : 3;
    });
    EXPECT_EQ(waited, 0);
    first.Release();
    EXPECT_EQ(InChild(kUserB, kGroupB, 022,
                      [&] {
                          platform::FileLock lock;
                          return lock.AcquireBeside(dir + "cdbfacts.adm");
                      }),
              0);
}

TEST_F(SharedFolder, AFileTheCallerMayNotWriteIsNotReplaced) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t uid;
        gid_t gid;
        int expected; // what the user's replacement returns
        bool needsRoot;
    } cases[] = {
        {"write-protected, the user's own", 0444, kUserA, kGroupA, EACCES, false},
        {"another user's, others may read", 0644, 0, 0, EACCES, true},
        {"the user's group may write", 0664, 0, kGroupA, 0, true},
        {"everyone may write", 0666, 0, 0, 0, true},
        {"the user's own", 0644, kUserA, kGroupA, 0, false},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !Root()) continue;
        SCOPED_TRACE(c.what);
        Put("cdbfacts.adm", "old", c.mode, c.uid, c.gid);
        const int got = InChild(kUserA, kGroupA, 022,
                                [&] { return platform::ReplaceFileContent(dir + "cdbfacts.adm", "new"); });
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(Read("cdbfacts.adm"), c.expected ? "old" : "new");
        if (c.expected) EXPECT_EQ(Stat("cdbfacts.adm").st_mode & 0777, c.mode);
        EXPECT_EQ(Names(), std::vector<std::string>{"cdbfacts.adm"}) << "no temporary left";
        std::filesystem::remove(dir + "cdbfacts.adm");
    }

    // The settings file: the write fails with the reason, and the file stays as it was.
    Put("tarnwick.ini", "[Settings]\r\nA=0\r\n", 0444, kUserA, kGroupA);
    EXPECT_EQ(InChild(kUserA, kGroupA, 022, [&] { return WriteKey(dir + "tarnwick.ini", "A", "1"); }),
              100 + EACCES);
    EXPECT_EQ(Read("tarnwick.ini"), "[Settings]\r\nA=0\r\n");

    // Root may write every file, in place or by replacement; the file keeps its mode and owner.
    if (Root()) {
        Put("root.adm", "old", 0444, kUserA, kGroupA);
        EXPECT_EQ(platform::ReplaceFileContent(dir + "root.adm", "new"), 0);
        EXPECT_EQ(Read("root.adm"), "new");
        const struct stat st = Stat("root.adm");
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        EXPECT_EQ(st.st_uid, kUserA);
        EXPECT_EQ(st.st_gid, kGroupA);
    }
}

// The temporaries in the folder ("<file>.<pid>.<n>.<hex>.tmp").
std::vector<std::string> Temporaries(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) out.push_back(n);
    return out;
}

TEST_F(SharedFolder, KilledWritersTemporariesGoAtTheNextReplacement) {
    Put("export.csv", "old", 0644);
    for (int i = 0; i < 3; ++i) {
        // A writer killed between writing its temporary and the rename.
        const int status = InChild(getuid(), getgid(), 022, [&] {
            platform::SetReplaceFault({platform::ReplaceStage::Rename, EIO, 0, true});
            platform::ReplaceFileContent(dir + "export.csv", std::string(100000, 'x'));
            return 0;
        });
        EXPECT_EQ(status, 137);
    }
    // Each writer removed the one its killed predecessor left: only the last one is there.
    EXPECT_EQ(Temporaries(Names()).size(), 1u);
    EXPECT_EQ(Read("export.csv"), "old");
    ASSERT_EQ(platform::ReplaceFileContent(dir + "export.csv", "new"), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"export.csv"});
    EXPECT_EQ(Read("export.csv"), "new");
}

TEST_F(SharedFolder, AKilledFirstWriteIsClearedAtTheFilesFirstReplacement) {
    // The first write of a file is killed before its rename: the file does not exist yet.
    const int status = InChild(getuid(), getgid(), 022, [&] {
        platform::SetReplaceFault({platform::ReplaceStage::Rename, EIO, 0, true});
        platform::ReplaceFileContent(dir + "new.csv", "lost");
        return 0;
    });
    EXPECT_EQ(status, 137);
    ASSERT_EQ(Temporaries(Names()).size(), 1u);
    // Writing a file for the first time does not scan the folder; its next replacement clears it.
    ASSERT_EQ(platform::ReplaceFileContent(dir + "new.csv", "first"), 0);
    EXPECT_EQ(Temporaries(Names()).size(), 1u);
    ASSERT_EQ(platform::ReplaceFileContent(dir + "new.csv", "second"), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"new.csv"});
    EXPECT_EQ(Read("new.csv"), "second");
}

TEST_F(SharedFolder, OnlyTemporariesOfThisFileLeftByEndedWritersAreRemoved) {
    Put("tarnwick.ini", "[A]\r\n", 0666);
    const std::string ended = std::to_string(EndedPid());
    LiveProcess live;
    const std::string running = std::to_string(live.Pid());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"tarnwick.ini." + ended + ".0.00ab12.tmp", true},
        {"tarnwick.ini." + ended + ".4294967295.ffffff.tmp", true},
        {"tarnwick.ini." + running + ".0.00ab12.tmp", false},                  // its writer runs
        {"tarnwick.ini." + std::to_string(getpid()) + ".9.00ab12.tmp", false}, // this process's
        {"tarnwick.ini." + ended + ".1.00ab12.tmp", false},                    // locked, below
        {"tarnwick.ini." + ended + ".0.00AB12.tmp", false},                    // not the pattern's hex
        {"tarnwick.ini." + ended + ".0.0ab12.tmp", false},
        {"tarnwick.ini." + ended + ".0.00ab12.tmp.old", false},
        {"tarnwick.ini." + ended + ".x.00ab12.tmp", false},
        {"tarnwick.ini." + ended + ".00ab12.tmp", false},
        {"tarnwick.ini.bak." + ended + ".0.00ab12.tmp", false},
        {"Tarnwick.ini." + ended + ".0.00ab12.tmp", false}, // another file's
        {"other.ini." + ended + ".0.00ab12.tmp", false},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(std::ofstream(dir + c.name) << "t") << c.name;
    // A writer of another machine sharing the folder: its process number means nothing here, but it
    // holds its temporary's lock.
    const int lockFd = open((dir + "tarnwick.ini." + ended + ".1.00ab12.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
    // Not files: a folder and a link with the pattern's names.
    std::filesystem::create_directory(dir + "tarnwick.ini." + ended + ".2.00ab12.tmp");
    std::filesystem::create_symlink("tarnwick.ini", dir + "tarnwick.ini." + ended + ".3.00ab12.tmp");

    ASSERT_EQ(platform::ReplaceFileContent(dir + "tarnwick.ini", "[B]\r\n"), 0);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir + c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "tarnwick.ini." + ended + ".2.00ab12.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "tarnwick.ini." + ended + ".3.00ab12.tmp"));
    EXPECT_EQ(Read("tarnwick.ini"), "[B]\r\n");
    close(lockFd);
}

TEST_F(SharedFolder, AFixedTemporaryNameIsWrittenAndRenamed) {
    Put("edit.adm", "old", 0640);
    platform::ReplaceOptions fixed;
    fixed.temporarySuffix = "t";
    // Left behind by a writer that ended: replaced.
    Put("edit.admt", "stale", 0600);
    ASSERT_EQ(platform::ReplaceFileContent(dir + "edit.adm", "new", fixed), 0);
    EXPECT_EQ(Read("edit.adm"), "new");
    EXPECT_EQ(Stat("edit.adm").st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"edit.adm"});

    // The name as the kill of a writer leaves it.
    EXPECT_EQ(InChild(getuid(), getgid(), 022,
                      [&] {
                          platform::SetReplaceFault({platform::ReplaceStage::Rename, EIO, 0, true});
                          platform::ReplaceFileContent(dir + "edit.adm", "killed", fixed);
                          return 0;
                      }),
              137);
    EXPECT_EQ(Names(), (std::vector<std::string>{"edit.adm", "edit.admt"}));
    EXPECT_EQ(Read("edit.admt"), "killed");

    // A writer at work on it (holding its lock): the replacement waits for no one and fails.
    const int fd = open((dir + "edit.admt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(platform::ReplaceFileContent(dir + "edit.adm", "second", fixed), EBUSY);
    EXPECT_EQ(Read("edit.adm"), "new");
    EXPECT_EQ(Read("edit.admt"), "killed");
    close(fd);

    // A link under the name is removed, not followed.
    std::filesystem::remove(dir + "edit.admt");
    Put("elsewhere", "keep", 0644);
    std::filesystem::create_symlink("elsewhere", dir + "edit.admt");
    ASSERT_EQ(platform::ReplaceFileContent(dir + "edit.adm", "third", fixed), 0);
    EXPECT_EQ(Read("edit.adm"), "third");
    EXPECT_EQ(Read("elsewhere"), "keep");
    EXPECT_EQ(Names(), (std::vector<std::string>{"edit.adm", "elsewhere"}));
}

} // namespace
