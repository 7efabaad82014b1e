#pragma once
// What the factsheet needs of its surroundings, in one place: the suite folder, a few settings,
// the "Exception" box, and the start of the suite's locator program.
#include <string>

#include "Util/CString.h"

namespace factsheet_env {

// The suite folder with its trailing separator.
CString SuiteFolder();
// The resolved file-system path of a path relative to the suite folder ("archives\x.adm").
std::string SuitePath(const CString& suiteFolder, const char* relative);
// A boolean or number of section Settings of tarnwick.ini.
bool SettingsFlag(const char* key, bool defaultValue);
// Shows text in a message box captioned "Exception" with an OK button.
void ShowExceptionBox(const CString& text);
// Starts the suite's locator program (suite folder + "Melbrith.exe") without waiting for it.
void StartLocatorProgram(const CString& suiteFolder);

} // namespace factsheet_env
