// The factsheet's links to the settings, the user interface and the suite's other programs.
#include "FactsheetEnv.h"

#include "Util/FileUtil.h"
#include "Util/Settings.h"
#include "Util/UiHooks.h"
#include "platform/Paths.h"

namespace factsheet_env {

// Thin wrappers over the suite's shared services; the folder is passed in and joined to names by
// plain concatenation, so it must already end in a separator.
CString SuiteFolder() {
    return GetTarnwickDirectory();
}

std::string SuitePath(const CString& suiteFolder, const char* relative) {
    return platform::ResolvePath(suiteFolder.str() + relative);
}

bool SettingsFlag(const char* key, bool defaultValue) {
    // Without loaded settings the default is the answer; otherwise any nonzero number, such as 2,
    // counts as true.
    if (!GlobalSettings || !GlobalSettings->IniFile) return defaultValue;
    return GlobalSettings->IniFile->ReadInteger("Settings", key, defaultValue ? 1 : 0) != 0;
}

void ShowExceptionBox(const CString& text) {
    Ui().MessageBox("Exception", text.str(), MsgButtons::OK, MsgIcon::Error);
}

void StartLocatorProgram(const CString& suiteFolder) {
    RunExternalProgram(suiteFolder + "Melbrith.exe", 5);
}

} // namespace factsheet_env
