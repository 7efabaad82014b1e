// Whether another program is writing a file: the system's answer on the file's open writers (a
// read lease it grants only while no one has the file open for writing), and the settling window
// that stands in for it where the system gives no answer.
#include "platform/Files.h"

#include "FileAppender.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Another program holding the file open for writing: an appender that has made its one (empty)
// write and waits, until it goes.
class ProcessWritingFile {
public:
    explicit ProcessWritingFile(const std::string& path) : appender_(path, {""}, true) {
        holds_ = appender_.AwaitWrite();
    }
    ~ProcessWritingFile() { appender_.Proceed(); }
    bool Holds() const { return holds_; }

private:
    FileAppender appender_;
    bool holds_ = false;
};

class WatchedFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = "/tmp/kova-writers-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl + "/";
        path = dir + "cdbfacts.adm";
        std::ofstream(path, std::ios::binary) << "17,ES\r\n";
    }
    void TearDown() override {
        platform::SetLeaseRefusal(0);
        std::filesystem::remove_all(dir);
    }
    platform::File Reader() const {
        platform::File f;
        EXPECT_TRUE(f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting));
        return f;
    }
    // Sets the file's modification time seconds before now.
    void ModifiedAgo(int seconds) const {
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    std::string dir, path;
};

TEST_F(WatchedFile, ItsWritersAreTheDescriptorsOpenForWritingAnywhere) {
    const platform::File reader = Reader();
    EXPECT_EQ(platform::WritersOf(reader), platform::OpenWriters::None);
    {
        const ProcessWritingFile writer(path);
        ASSERT_TRUE(writer.Holds());
        EXPECT_EQ(platform::WritersOf(reader), platform::OpenWriters::Some);
    }
    EXPECT_EQ(platform::WritersOf(reader), platform::OpenWriters::None);
    const int inThisProcess = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(inThisProcess, 0);
    EXPECT_EQ(platform::WritersOf(reader), platform::OpenWriters::Some);
    ::close(inThisProcess);
    // A reader is no writer, nor is this one's own descriptor.
    const platform::File another = Reader();
    EXPECT_EQ(platform::WritersOf(reader), platform::OpenWriters::None);
    EXPECT_EQ(platform::WritersOf(another), platform::OpenWriters::None);

    platform::SetLeaseRefusal(EINVAL);
    EXPECT_EQ(platform::WritersOf(reader), platform::OpenWriters::Unknown);
}

// The system grants a lease on a file to its owner only: another user reading it gets no answer.
// Played with two users where the tests run as root; as another user, this user's own file is
// the only one to try.
TEST_F(WatchedFile, AnotherUsersFileGivesNoAnswer) {
    if (geteuid() != 0) {
        EXPECT_EQ(platform::WritersOf(Reader()), platform::OpenWriters::None);
        return;
    }
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0)
            _exit(120);
        platform::File f;
        if (!f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting)) _exit(121);
        _exit(platform::WritersOf(f) == platform::OpenWriters::Unknown ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WatchedFile, IsAtRestWhileNoOneWritesItAndItStaysAsItWasRead) {
    const platform::File reader = Reader();
    const platform::FileIdentity before = reader.IdentityAtOpen();
    EXPECT_TRUE(platform::IsAtRest(reader, before));
    {
        const ProcessWritingFile writer(path);
        ASSERT_TRUE(writer.Holds());
        EXPECT_FALSE(platform::IsAtRest(reader, before));
    }
    EXPECT_TRUE(platform::IsAtRest(reader, before));
    // Bytes appended and the writer gone again: the file is no longer the one read.
    ASSERT_EQ(platform::AppendToFile(path, "48"), 0);
    EXPECT_FALSE(platform::IsAtRest(reader, before));
    EXPECT_TRUE(platform::IsAtRest(reader, platform::FileIdentity::Of(path)));
}

// Without the system's answer, a file stays at rest once it is unchanged for the settling window
// after its last modification: at once for a file modified long ago, after the rest of the window
// for one modified just now.
TEST_F(WatchedFile, WithoutAnAnswerOnWritersTheFileMustStayUnchangedForTheSettlingWindow) {
    platform::SetLeaseRefusal(EACCES);
    ModifiedAgo(3600);
    {
        const platform::File reader = Reader();
        EXPECT_TRUE(platform::IsAtRest(reader, reader.IdentityAtOpen()));
    }
    ModifiedAgo(0);
    {
        const platform::File reader = Reader();
        EXPECT_TRUE(platform::IsAtRest(reader, reader.IdentityAtOpen()));
    }
    const platform::File reader = Reader();
    const platform::FileIdentity before = reader.IdentityAtOpen();
    ASSERT_EQ(platform::AppendToFile(path, "48"), 0);
    EXPECT_FALSE(platform::IsAtRest(reader, before));
}

} // namespace
