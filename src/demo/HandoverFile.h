#pragma once
// Writes the demo hand-over file (Zuviridi.txt) of sample trades into a suite folder, as the
// suite's main program would leave it for KOVA.
#include <string>

// suiteDir ends in '/'. Returns false with the reason in *error when the file could not be written.
bool WriteDemoHandoverFile(const std::string& suiteDir, std::string* error);
