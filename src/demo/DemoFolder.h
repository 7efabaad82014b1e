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

// Makes or updates the demo folder. Refuses a DIR that holds anything but its own earlier output.
// Returns false with the reason in *error; *action tells what became of the suite.
bool MakeDemoFolder(const DemoFolderRequest& request, DemoSuiteAction* action, std::string* error);

// The marker file make-demo-suite keeps in DIR.
constexpr const char* kDemoFolderMarker = ".make-demo-suite";
