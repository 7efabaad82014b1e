// make-demo-suite [--handover] DIR: writes a demo suite folder to DIR/suite/ and the Windows-folder
// stand-in to DIR/windows/ (rq.ini naming DIR/suite/), so that TARNWICK_WINDIR=DIR/windows runs the
// program on it. It refuses a DIR that holds anything but its own earlier output (it keeps a marker
// file there) and rewrites its own.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "demo/DemoPrices.h"
#include "demo/DemoSuite.h"
#include "demo/HandoverFile.h"
#include "factsheetdb/FactsheetWriters.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

const char* const kMarker = ".make-demo-suite";

int Usage() {
    std::fprintf(stderr, "usage: make-demo-suite [--handover] DIR\n");
    return 2;
}

// A folder we may write into: missing, empty, or marked as ours.
bool IsOurs(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return true;
    if (!std::filesystem::is_directory(dir, ec)) return false;
    if (std::filesystem::exists(dir / kMarker, ec)) return true;
    return std::filesystem::is_empty(dir, ec) && !ec;
}

// The kova program built beside this tool (the build folder's kova), else the bare name.
std::string KovaProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "kova";
    for (const std::filesystem::path& candidate :
         {self.parent_path() / "kova", self.parent_path().parent_path() / "kova"})
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    return "kova";
}

} // namespace

int main(int argc, char** argv) {
    bool handover = false;
    std::string dirArg;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--handover") == 0)
            handover = true;
        else if (argv[i][0] == '-' || !dirArg.empty())
            return Usage();
        else
            dirArg = argv[i];
    }
    if (dirArg.empty()) return Usage();

    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::absolute(dirArg, ec);
    if (ec) {
        std::fprintf(stderr, "make-demo-suite: %s: %s\n", dirArg.c_str(), ec.message().c_str());
        return 1;
    }
    if (!IsOurs(dir)) {
        std::fprintf(stderr,
                     "make-demo-suite: %s exists and was not made by make-demo-suite; not touching it\n",
                     dir.c_str());
        return 1;
    }
    // Our own earlier output is replaced whole, so nothing of an older demo lingers.
    std::filesystem::remove_all(dir / "suite", ec);
    std::filesystem::remove_all(dir / "windows", ec);
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (!WriteBytes((dir / kMarker).string(), "made by make-demo-suite\n", &error)) {
        std::fprintf(stderr, "make-demo-suite: %s\n", error.c_str());
        return 1;
    }
    const std::string suite = (dir / "suite").string() + "/";
    const std::string windows = (dir / "windows").string() + "/";
    if (platform::CreateDirectories(windows) != 0 || !WriteDemoSuite(suite, &error) ||
        !WriteDemoPrices(suite, &error) ||
        !WriteBytes(windows + "rq.ini", "[Program]\r\nDirectory=" + suite + "\r\n", &error)) {
        std::fprintf(stderr, "make-demo-suite: %s\n",
                     error.empty() ? "cannot write the demo suite" : error.c_str());
        return 1;
    }
    if (handover && !WriteDemoHandoverFile(suite, &error)) {
        std::fprintf(stderr, "make-demo-suite: cannot write the hand-over file: %s\n", error.c_str());
        return 1;
    }
    std::printf("Demo suite written to %s\nRun: TARNWICK_WINDIR=%s %s\n", suite.c_str(), windows.c_str(),
                KovaProgram().c_str());
    return 0;
}
