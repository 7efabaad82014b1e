#pragma once
// What the parts of the market browser panel (FactsheetP*.cpp) share: the settings file, the
// message pump, the search-by buttons' columns and hints, the colour of a matched text.
#include "Util/Settings.h"
#include "ui/ui.h"

namespace factsheet_panel {

inline constexpr TColor kMatchGreen = 0x78D838;

inline const char* const kSearchByNames[5] = {"Name", "Symbol", "Exchange", "QRXNum", "Sector"};
inline const char* const kSearchHints[5] = {"Multiple Terms ( + or Space or \" )",
                                            "Symbol ( Add a Space to Match )", "Exchange Search",
                                            "QRX # Search", "Sector Search"};

inline TIniFile& Ini() {
    return *GlobalSettings->IniFile;
}

inline void ProcessMessages() {
    if (Application) Application->ProcessMessages();
}

} // namespace factsheet_panel
