// Number text keeps '.' after the application is made, whatever the user's locale says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/Process.h"

namespace fs = std::filesystem;

TEST(Locale, GermanEnvironmentStillFormatsNumbersWithAPoint) {
    // The machine may not have the German locale compiled: build it into a private folder.
    fs::path dir = fs::temp_directory_path() / ("kova-ui-locale-" + std::to_string(getpid()));
    fs::create_directories(dir);
    pid_t pid = 0;
    if (platform::SpawnProcess({"localedef", "-i", "de_DE", "-f", "UTF-8", (dir / "de_DE.UTF-8").string()},
                               &pid) != 0 ||
        platform::WaitForProcess(pid) > 1 || !fs::exists(dir / "de_DE.UTF-8")) {
        fs::remove_all(dir);
        GTEST_SKIP() << "the German locale cannot be made here";
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    // The child inherits this environment.
    std::string oldAll = getenv("LC_ALL") ? getenv("LC_ALL") : "";
    setenv("LOCPATH", dir.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    ASSERT_EQ(platform::SpawnProcess({self, "--locale-probe"}, &pid), 0);
    int status = platform::WaitForProcess(pid);
    unsetenv("LOCPATH");
    unsetenv("LANG");
    if (oldAll.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", oldAll.c_str(), 1);
    fs::remove_all(dir);
    if (status == 2) GTEST_SKIP() << "the German locale did not take effect";
    EXPECT_EQ(status, 0) << "number text used ',' after the application was made";
}
