// Fuzzes the look-up of the suite folder: the bytes are the locator rq.ini in the Windows folder.
// Whatever it holds, the look-up either gives a folder ('/' separators, ending in '/')
// or raises the "not installed" error; and it only reads a locator that exists.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "Util/Errors.h"
#include "Util/Settings.h"
#include "platform/IniFile.h"

namespace {

const char* const kNotInstalled = "Tarnwick is not installed.\n(%WINDOWSDIR%\\rq.ini missing)\n"
                                  "Please reinstall RQ or use Melbrith.exe to correct this.";

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// The Windows folder of this target, apart from the suite's own (whose rq.ini the other lookups use).
const std::string& WindowsFolder() {
    static const std::string folder = [] {
        const std::string f = fuzz::Suite::Get().Scratch() + "windows";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    const char* windir = std::getenv("TARNWICK_WINDIR");
    sink.AddFile("suite-rq", std::string(windir ? windir : "") + "/rq.ini");
    // Written by the settings' first start: the running program's folder.
    const std::string first = suite.Scratch() + "first-windows";
    std::filesystem::create_directories(first);
    setenv("TARNWICK_WINDIR", first.c_str(), 1);
    CString found;
    FindTarnwickDirectory(found);
    setenv("TARNWICK_WINDIR", windir ? windir : "", 1);
    sink.AddFile("first-start", first + "/rq.ini");
    sink.Add("windows-path", "[Program]\r\nDirectory=C:\\RQ\\Data\r\n[Other]\r\nDirectory=x\r\n");
    sink.Add("empty-directory", "[program]\ndirectory=\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string locator = WindowsFolder() + "/rq.ini";
    const std::string_view bytes = fuzz::Bytes(data, size);
    fuzz::WriteFile(locator, bytes);
    platform::ClearIniCache();
    const std::string saved = std::getenv("TARNWICK_WINDIR");
    setenv("TARNWICK_WINDIR", WindowsFolder().c_str(), 1);
    CString found;
    std::string raised;
    try {
        FindTarnwickDirectory(found);
    } catch (const EErrort& e) {
        raised = e.Message().str();
    }
    setenv("TARNWICK_WINDIR", saved.c_str(), 1);

    if (!raised.empty()) {
        if (raised != kNotInstalled) Fail("unexpected error", raised);
        if (!found.IsEmpty()) Fail("a folder besides the error", found.str());
    } else {
        const std::string dir = found.str();
        if (dir.empty() || dir.back() != '/') Fail("the folder does not end in '/'", dir);
        if (dir.find('\\') != std::string::npos) Fail("a backslash left in the folder", dir);
    }
    if (fuzz::ReadFile(locator) != bytes) Fail("the look-up changed an existing locator", locator);
    return 0;
}
