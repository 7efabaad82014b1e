// make-demo-suite [--handover] [--rebuild] DIR: writes a demo suite folder to DIR/suite/ and the
// Windows-folder stand-in to DIR/windows/ (rq.ini naming DIR/suite/), so that
// TARNWICK_WINDIR=DIR/windows runs the program on it. A suite already there is kept as it is, with
// everything done in it since (prints, factsheet edits, settings); --handover then writes only the
// hand-over file. --rebuild replaces the suite with a fresh one. It refuses a DIR that holds
// anything but its own earlier output (it keeps a marker file there).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "demo/DemoFolder.h"
#include "platform/Paths.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: make-demo-suite [--handover] [--rebuild] DIR\n"
        "  --handover  write the hand-over file of sample trades into the suite\n"
        "  --rebuild   replace an existing demo suite with a fresh one (what was done in it is lost)\n");
    return 2;
}

// The kova program built beside this tool (the build folder's kova), else the bare name.
std::string KovaProgram() {
    const std::filesystem::path self = platform::ExecutablePath();
    if (self.empty()) return "kova";
    std::error_code ec;
    for (const std::filesystem::path& candidate :
         {self.parent_path() / "kova", self.parent_path().parent_path() / "kova"})
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    return "kova";
}

} // namespace

int main(int argc, char** argv) {
    DemoFolderRequest request;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--handover") == 0)
            request.handover = true;
        else if (std::strcmp(argv[i], "--rebuild") == 0)
            request.rebuild = true;
        else if (argv[i][0] == '-' || !request.dir.empty())
            return Usage();
        else
            request.dir = argv[i];
    }
    if (request.dir.empty()) return Usage();

    DemoFolderResult result;
    std::string error;
    if (!MakeDemoFolder(request, &result, &error)) {
        std::fprintf(stderr, "make-demo-suite: %s\n", error.c_str());
        return 1;
    }
    const std::string& suite = result.suiteDir;
    switch (result.action) {
    case DemoSuiteAction::Written:
        std::printf("Demo suite written to %s\n", suite.c_str());
        break;
    case DemoSuiteAction::Rebuilt:
        std::printf("Demo suite rebuilt in %s\n", suite.c_str());
        break;
    case DemoSuiteAction::Kept:
        std::printf("Demo suite kept as it is in %s (make-demo-suite --rebuild %s writes a fresh one)\n",
                    suite.c_str(), request.dir.c_str());
        break;
    }
    if (request.handover) std::printf("Hand-over file written: %sZuviridi.txt\n", suite.c_str());
    std::printf("Run: TARNWICK_WINDIR=%s %s\n", result.windowsDir.c_str(), KovaProgram().c_str());
    return 0;
}
