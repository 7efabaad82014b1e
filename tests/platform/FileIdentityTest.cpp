// FileIdentity: which changes of a file its identity shows, and when a read of the file may stand
// for it without reading it again.
#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

// A file read at readAt, whose status was `before` then and is `now` at the next look.
struct Case {
    const char* what;
    std::function<void(platform::FileIdentity&)> change; // from before to now
    bool wholeSeconds;                                   // timestamps without a nanosecond part
    int64_t readAfterChange;                             // readAt minus the later of the two times
    bool trusted;
};

TEST(FileIdentity, ATrustedReadIsOneOfAnUnchangedFileWellAfterItsLastChange) {
    const auto same = [](platform::FileIdentity&) {};
    const Case cases[] = {
        {"unchanged, read long after its last change", same, false, 60 * kSecond, true},
        {"unchanged, read one window after its last change", same, false, 100 * kMs, true},
        {"read within a tick of its last change: a same-size rewrite would not show", same, false, 99 * kMs,
         false},
        {"read in the second of the change on whole-second timestamps: rewritten in the same second", same,
         true, 600 * kMs, false},
        {"read two seconds after on whole-second timestamps: the second may still stand", same, true,
         2 * kSecond, false},
        {"read well after on whole-second timestamps", same, true, 3 * kSecond, true},
        {"read before its last change (the file system's clock ahead)", same, false, -5 * kMs, false},
        {"change time moved only (chmod)", [](platform::FileIdentity& id) { id.ctimeNs += kSecond; }, false,
         60 * kSecond, false},
        {"modification time moved, size kept", [](platform::FileIdentity& id) { id.mtimeNs += kMs; }, false,
         60 * kSecond, false},
        {"size changed", [](platform::FileIdentity& id) { id.size += 1; }, false, 60 * kSecond, false},
        {"replaced by another file", [](platform::FileIdentity& id) { id.inode += 1; }, false, 60 * kSecond,
         false},
        {"another device", [](platform::FileIdentity& id) { id.device += 1; }, false, 60 * kSecond, false},
        {"gone", [](platform::FileIdentity& id) { id = platform::FileIdentity{}; }, false, 60 * kSecond,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FileIdentity before;
        before.exists = true;
        before.device = 2049;
        before.inode = 1234;
        before.size = 300;
        before.mtimeNs = 1700000000 * kSecond + (c.wholeSeconds ? 0 : 250 * kMs);
        before.ctimeNs = before.mtimeNs + (c.wholeSeconds ? kSecond : 40 * kMs);
        platform::FileIdentity now = before;
        c.change(now);
        const platform::FileRead read{before, before.ctimeNs + c.readAfterChange};
        EXPECT_EQ(read.Trusts(now), c.trusted);
    }
}

TEST(FileIdentity, TheLaterOfTheTwoTimesCounts) {
    // A file written long ago whose mode changed just now: a write in that tick would not show.
    platform::FileIdentity id;
    id.exists = true;
    id.mtimeNs = 1600000000 * kSecond + 1;
    id.ctimeNs = 1700000000 * kSecond + 1;
    EXPECT_FALSE((platform::FileRead{id, id.ctimeNs + 10 * kMs}.Trusts(id)));
    EXPECT_TRUE((platform::FileRead{id, id.ctimeNs + 100 * kMs}.Trusts(id)));
    std::swap(id.mtimeNs, id.ctimeNs);
    EXPECT_FALSE((platform::FileRead{id, id.mtimeNs + 10 * kMs}.Trusts(id)));
}

class FileIdentityOfAFile : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/kova-identity-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/t.dat";
        ASSERT_EQ(platform::ReplaceFileContent(path_, "AAAA"), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Waits until the file system's coarse clock has surely moved on (it ticks at least every 10 ms).
    static void NextTick() { platform::SleepMilliseconds(25); }

    std::string dir_;
    std::string path_;
};

TEST_F(FileIdentityOfAFile, ShowsEachKindOfChange) {
    const platform::FileIdentity first = platform::FileIdentity::Of(path_);
    ASSERT_TRUE(first.exists);
    EXPECT_EQ(platform::FileIdentity::Of(path_), first) << "unchanged";
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(platform::FileIdentity::FromStat(st), first);
    EXPECT_EQ(first.size, 4);
    // Trusted once the read is well past the last change, as long as nothing changes.
    EXPECT_TRUE(
        (platform::FileRead{first, first.ctimeNs + kSecond}.Trusts(platform::FileIdentity::Of(path_))));

    NextTick();
    ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
    const platform::FileIdentity chmodded = platform::FileIdentity::Of(path_);
    EXPECT_EQ(chmodded.mtimeNs, first.mtimeNs);
    EXPECT_NE(chmodded.ctimeNs, first.ctimeNs) << "chmod moves the change time only";
    EXPECT_FALSE((platform::FileRead{first, first.ctimeNs + kSecond}.Trusts(chmodded)));

    // Rewritten in place with the same size, its modification time set back: the change time tells.
    NextTick();
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "BBBB", 4, 0), 4);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    const platform::FileIdentity rewritten = platform::FileIdentity::Of(path_);
    EXPECT_EQ(rewritten.size, chmodded.size);
    EXPECT_EQ(rewritten.mtimeNs, chmodded.mtimeNs);
    EXPECT_FALSE((platform::FileRead{chmodded, chmodded.ctimeNs + kSecond}.Trusts(rewritten)));

    // Replaced by a new file of the same bytes: another inode.
    ASSERT_EQ(platform::ReplaceFileContent(path_, "BBBB"), 0);
    const platform::FileIdentity replaced = platform::FileIdentity::Of(path_);
    EXPECT_NE(replaced.inode, rewritten.inode);

    std::filesystem::remove(path_);
    EXPECT_FALSE(platform::FileIdentity::Of(path_).exists);
    EXPECT_FALSE(
        (platform::FileRead{replaced, replaced.ctimeNs + kSecond}.Trusts(platform::FileIdentity::Of(path_))));
}

} // namespace
