#pragma once
// The reader settings of a test's read that must end by itself: in an answer, a refusal, a crash
// or the reader's own CPU-time limit, never at the wall-clock time-out. A slow or loaded machine (an
// emulator, a sanitised build, tests run side by side) can make a read take many times its usual
// milliseconds; a time-out close to them would turn the test's outcome into another one.
#include <chrono>

#include "workbook/Workbook.h"

namespace workbooktests {

// Far beyond a read of any test file (milliseconds, a few seconds for the 3.5 MB report under the
// sanitizers) and beyond the reader's CPU-time limit (10 s for a small file, ReaderLimits.h), which
// ends a read that runs away first.
inline constexpr std::chrono::minutes kPatientTimeOut{5};

// `settings` (by default the reader beside the tests) with the patient time-out.
inline workbook::ReaderSettings
PatientReader(workbook::ReaderSettings settings = workbook::ReaderSettings::Default()) {
    settings.timeout = kPatientTimeOut;
    return settings;
}

} // namespace workbooktests
