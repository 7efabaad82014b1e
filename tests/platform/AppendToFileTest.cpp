// Appending to a log: a missing file is made, an existing one keeps what it held, a failure is
// reported with the system's error number.
#include "platform/Files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(AppendToFile, MakesTheFileThenAddsAtItsEnd) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/kova-append-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string log = dir + "/Price.log";
    EXPECT_EQ(platform::AppendToFile(log, "one\n"), 0);
    EXPECT_EQ(platform::AppendToFile(log, ""), 0);
    EXPECT_EQ(platform::AppendToFile(dir + "/PRICE.LOG", "two\n"), 0); // the existing file, any case
    std::string text;
    ASSERT_EQ(platform::ReadWholeFile(log, text), 0);
    EXPECT_EQ(text, "one\ntwo\n");
    EXPECT_EQ(platform::AppendToFile(dir + "/no-folder/x.log", "x"), ENOENT);
    EXPECT_EQ(platform::AppendToFile(dir, "x"), EISDIR);
    std::filesystem::remove_all(dir);
}

} // namespace
