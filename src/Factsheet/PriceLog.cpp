#include "PriceLog.h"

#include <cstdio>

#include "platform/Files.h"

namespace factsheet_browser {

std::string PriceLogTime(const platform::LocalTime& t) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d", kDays[(t.weekday % 7 + 7) % 7],
                  kMonths[((t.month - 1) % 12 + 12) % 12], t.day, t.hour, t.minute, t.second, t.year);
    return text;
}

void AppendPriceLog(const CString& suiteFolder, const CString& text) {
    // One write of the whole line at the end of the file: lines of other writers are never cut.
    platform::AppendToFile((suiteFolder + "PriceChange.log").str(),
                           PriceLogTime(platform::LocalNow()) + " * " + text.str() + "\n");
}

} // namespace factsheet_browser
