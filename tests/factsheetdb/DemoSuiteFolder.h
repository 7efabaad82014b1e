#pragma once
// A temporary suite folder holding the demo suite, with the settings started on it and message
// boxes recorded.
#include <string>

#include "FactsheetFixture.h"
#include "demo/DemoSuite.h"
#include "support/TempSuite.h"

struct DemoSuiteFolder {
    DemoSuiteFolder() {
        written = WriteDemoSuite(suite.SuiteDir(), &error);
        if (written) suite.StartSettings();
    }
    TempSuite suite;
    FactsheetUiRecorder ui;
    std::string error; // why the demo suite could not be written
    bool written = false;
};
