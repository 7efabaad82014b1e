#pragma once
// The price-change log: "PriceChange.log" in the suite folder, one line per entry made of the local
// time in the fixed 24-character form ("Wed Jan  7 09:05:03 2026"), " * " and the entry's text.
#include <string>

#include "Util/CString.h"
#include "platform/Clock.h"

namespace factsheet_browser {

// The time as the log writes it: weekday and month in three English letters, the day right-aligned
// in two places, hh:mm:ss and the four-digit year.
std::string PriceLogTime(const platform::LocalTime& t);

// Appends one entry, stamped with the program clock's local time, to the log in suiteFolder (which
// ends in a separator); a log that cannot be opened gets nothing, and nothing is reported.
void AppendPriceLog(const CString& suiteFolder, const CString& text);

} // namespace factsheet_browser
