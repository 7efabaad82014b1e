#pragma once
// The folder make-demo-suite writes: DIR/suite/ (the demo suite folder: settings, factsheet, price
// histories) and DIR/windows/ (the Windows-folder stand-in, whose rq.ini names DIR/suite/), with a
// marker file in DIR. A suite once written is the user's: its prints, factsheet edits and settings
// stay, and later runs write only what is asked for (the hand-over file); the suite is written
// again only when it is missing or when a rebuild is asked for.
#include <string>

struct DemoFolderRequest {
    std::string dir;       // DIR
    bool handover = false; // write the hand-over file of sample trades
    bool rebuild = false;  // replace an existing suite (and everything the user did in it)
};

enum class DemoSuiteAction { Written, Kept, Rebuilt };

// What became of the suite, and where the folder's two folders lie (absolute, ending in '/').
struct DemoFolderResult {
    DemoSuiteAction action = DemoSuiteAction::Kept;
    std::string suiteDir;   // DIR/suite/
    std::string windowsDir; // DIR/windows/
};

// Makes or updates the demo folder. Refuses a DIR that holds anything but its own earlier output.
// Returns false with the reason in *error; *result tells what became of the suite.
bool MakeDemoFolder(const DemoFolderRequest& request, DemoFolderResult* result, std::string* error);

// The marker file make-demo-suite keeps in DIR.
constexpr const char* kDemoFolderMarker = ".make-demo-suite";
