// Writing a user-edit file: the one durable replacement, under the temporary name the suite knows
// ("<file>t"), keeping the file's mode and a link to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "FactsheetFixture.h"
#include "Raised.h"
#include "cdbio/UserEditList.h"
#include "platform/Files.h"

namespace {

const char* const kEdits = "Version 103\r\n"
                           "1,0,0,20040105,200403,0,100,110,90,105,0,0,7,8,0,1\r\n"
                           "4217,1,0,20040105,17,0,10,11,9,10,0,0,5,6,1,0\r\n";

class UserEditSave : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return fs_.suite.Path("archives/" + name); }
    void Load() { list_.Load(1, false); }

    FactsheetSuite fs_;
    MCDDUserEditList list_;
};

TEST_F(UserEditSave, ReplacesTheFileKeepingItsModeAndALinkToIt) {
    fs_.suite.WriteFile("archives/edit.adm", kEdits);
    ASSERT_EQ(chmod(Path("edit.adm").c_str(), 0640), 0);
    Load();
    ASSERT_EQ(list_.GetCount(), 2);
    list_.Save();
    EXPECT_EQ(fs_.suite.ReadFile("archives/edit.adm"), kEdits);
    struct stat st;
    ASSERT_EQ(stat(Path("edit.adm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(fs_.suite.FileExists("archives/edit.admt"));

    // The file kept elsewhere, reached through a link: the file is written, the link stays.
    const std::string real = fs_.suite.WriteFile("shared/edit.adm", kEdits);
    std::filesystem::remove(Path("edit.adm"));
    std::filesystem::create_symlink(real, Path("edit.adm"));
    list_.Entries[0]->stored.close = 106;
    list_.Save();
    EXPECT_TRUE(std::filesystem::is_symlink(Path("edit.adm")));
    EXPECT_EQ(fs_.suite.ReadFile("shared/edit.adm"), "Version 103\r\n"
                                                     "1,0,0,20040105,200403,0,100,110,90,106,0,0,7,8,0,1\r\n"
                                                     "4217,1,0,20040105,17,0,10,11,9,10,0,0,5,6,1,0\r\n");
}

TEST_F(UserEditSave, WritesUnderTheKnownTemporaryNameAndLeavesAWriterAtWorkAlone) {
    fs_.suite.WriteFile("archives/edit.adm", kEdits);
    Load();
    // A writer killed before its rename leaves the temporary under the suite's name.
    const pid_t pid = fork();
    if (pid == 0) {
        platform::SetReplaceFault({platform::ReplaceStage::Rename, EIO, 0, true});
        list_.Save();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 137);
    EXPECT_EQ(fs_.suite.ReadFile("archives/edit.admt"), kEdits);

    // Another writer at work on the temporary (holding its lock): the save fails and says why.
    const int fd = open(Path("edit.admt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    list_.Entries[0]->stored.close = 106;
    EXPECT_EQ(RaisedMessage([&] { list_.Save(); }),
              "Can't write " + Path("edit.admt") + ": " + platform::ErrorText(EBUSY));
    EXPECT_EQ(fs_.suite.ReadFile("archives/edit.adm"), kEdits);
    close(fd);

    // A temporary left behind is written over.
    list_.Save();
    EXPECT_NE(fs_.suite.ReadFile("archives/edit.adm").find(",106,0,0,7,8,0,1\r\n"), std::string::npos);
    EXPECT_FALSE(fs_.suite.FileExists("archives/edit.admt"));
}

} // namespace
