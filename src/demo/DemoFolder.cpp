// The demo folder: written once, then kept.
#include "DemoFolder.h"

#include <filesystem>
#include <system_error>

#include "DemoPrices.h"
#include "DemoSuite.h"
#include "HandoverFile.h"
#include "factsheetdb/FactsheetWriters.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

// A folder we may write into: missing, empty, or marked as ours.
bool IsOurs(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return true;
    if (!fs::is_directory(dir, ec)) return false;
    if (fs::exists(dir / kDemoFolderMarker, ec)) return true;
    return fs::is_empty(dir, ec) && !ec;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Writes the whole demo suite into a scratch folder beside the suite and then puts it in the
// suite's place in one rename, so an interrupted run never leaves a half-written suite that a later
// run would take for the user's.
bool WriteSuiteInPlace(const fs::path& suite, bool replace, std::string* error) {
    std::error_code ec;
    const fs::path scratch = suite.string() + ".new";
    fs::remove_all(scratch, ec);
    std::string why;
    if (!WriteDemoSuite(scratch.string() + "/", &why) || !WriteDemoPrices(scratch.string() + "/", &why))
        return Fail(error, why.empty() ? "cannot write the demo suite" : why);
    if (replace) {
        fs::remove_all(suite, ec);
        if (ec) return Fail(error, "cannot remove " + suite.string() + ": " + ec.message());
    }
    if (const int e = platform::RenameNoReplace(scratch.string(), suite.string()); e != 0)
        return Fail(error, "cannot rename " + scratch.string() + ": " +
                               std::error_code(e, std::generic_category()).message());
    return true;
}

} // namespace

bool MakeDemoFolder(const DemoFolderRequest& request, DemoFolderResult* result, std::string* error) {
    std::error_code ec;
    const fs::path dir = fs::absolute(request.dir, ec);
    if (ec) return Fail(error, request.dir + ": " + ec.message());
    if (!IsOurs(dir))
        return Fail(error, dir.string() + " exists and was not made by make-demo-suite; not touching it");
    fs::create_directories(dir, ec);
    std::string why;
    if (!fs::exists(dir / kDemoFolderMarker, ec) &&
        !WriteBytes((dir / kDemoFolderMarker).string(), "made by make-demo-suite\n", &why))
        return Fail(error, why);

    const fs::path suite = dir / "suite", windows = dir / "windows";
    const bool present = fs::is_directory(suite, ec);
    DemoSuiteAction done = DemoSuiteAction::Kept;
    if (!present || request.rebuild) {
        if (present) {
            // A rebuild starts the Windows-folder stand-in afresh too.
            fs::remove_all(windows, ec);
        }
        if (!WriteSuiteInPlace(suite, present, error)) return false;
        done = present ? DemoSuiteAction::Rebuilt : DemoSuiteAction::Written;
    }
    // rq.ini names the suite where it now lies (the folder may have moved since it was written).
    const std::string suiteDir = suite.string() + "/", windowsDir = windows.string() + "/";
    if (platform::CreateDirectories(windowsDir) != 0) return Fail(error, "cannot make " + windows.string());
    if (!WriteBytes(windowsDir + "rq.ini", "[Program]\r\nDirectory=" + suiteDir + "\r\n", &why))
        return Fail(error, why);
    if (request.handover && !WriteDemoHandoverFile(suiteDir, &why))
        return Fail(error, "cannot write the hand-over file: " + why);
    if (result) *result = {done, suiteDir, windowsDir};
    return true;
}
