// The texts of dates and times under number formats (BiffDates.h).
#include "BiffDates.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace workbook::biff {

namespace {

// The date in the proleptic Gregorian calendar of the day `days` after 1970-01-01.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// "00" to "99": the two digits of each number below 100, one pair after the other.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes `value` (0 to 99) as two digits at `out`; the position after them. One load of the pair
// instead of a division for each digit.
char* PutTwoDigits(char* out, int value) {
    std::memcpy(out, &kDigitPairs[2 * static_cast<size_t>(value)], 2);
    return out + 2;
}

constexpr size_t kDateBytes = 10, kTimeBytes = 8; // "YYYY-MM-DD", "HH:MM:SS"

// Writes the date "YYYY-MM-DD" of day `serial` (at least 1) at `out`; the position after it. A
// report's dates come in runs of the same day: the last day's text is kept.
char* PutDate(char* out, int64_t serial, bool date1904) {
    thread_local int64_t lastSerial = 0;
    thread_local bool lastDate1904 = false;
    thread_local char lastDate[kDateBytes];
    if (serial != lastSerial || date1904 != lastDate1904) {
        int year = 1900, month = 2, day = 29;
        // Days from 1970-01-01: 1900-01-01 is day 1 and 1900-02-29 (day 60), which the calendar
        // lacks, is counted; the 1904 system's day 1 is 1904-01-02.
        if (date1904)
            CivilFromDays(serial - 24107, year, month, day);
        else if (serial != 60)
            CivilFromDays(serial - (serial < 60 ? 25568 : 25569), year, month, day);
        // The year lies in 1900..9999: two pairs of digits.
        char* at = PutTwoDigits(PutTwoDigits(lastDate, year / 100), year % 100);
        *at++ = '-';
        at = PutTwoDigits(at, month);
        *at++ = '-';
        PutTwoDigits(at, day);
        lastSerial = serial;
        lastDate1904 = date1904;
    }
    std::memcpy(out, lastDate, kDateBytes);
    return out + kDateBytes;
}

// Writes the time "HH:MM:SS" of `seconds` (0 to 86400, the last the day's end "24:00:00") at
// `out`; the position after it.
char* PutTime(char* out, int seconds) {
    out = PutTwoDigits(out, seconds / 3600);
    *out++ = ':';
    out = PutTwoDigits(out, seconds / 60 % 60);
    *out++ = ':';
    return PutTwoDigits(out, seconds % 60);
}

} // namespace

DateForm BuiltInDateForm(uint16_t index) {
    if (index >= 14 && index <= 17) return DateForm::Date;
    if ((index >= 18 && index <= 21) || (index >= 45 && index <= 47)) return DateForm::Time;
    if (index == 22) return DateForm::DateTime;
    return DateForm::None;
}

DateForm CodeDateForm(std::string_view code) {
    // The field letters of the first section, lower-case, one for each run of a letter ("yyyy").
    std::string fields;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';') break; // the first section's end
        if (c == '"') {
            const size_t end = code.find('"', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // an escaped character, a blank of a character's width, a fill character
        } else if (c == '[') {
            const size_t end = code.find(']', i + 1);
            if (end == std::string_view::npos) break;
            const std::string_view inside = code.substr(i + 1, end - i - 1);
            // Elapsed hours, minutes or seconds ("[h]"); a colour or condition otherwise.
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                fields += static_cast<char>(inside[0] | 0x20);
            i = end;
        } else if (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm") {
            i += 4; // the half of the day beside 12-hour times
        } else if (code.substr(i, 3) == "A/P" || code.substr(i, 3) == "a/p") {
            i += 2;
        } else {
            const auto lower = [&](size_t at) {
                const char l = code[at];
                return static_cast<char>(l >= 'A' && l <= 'Z' ? l + ('a' - 'A') : l);
            };
            if (lower(i) != 0 && std::strchr("ymdhs", lower(i)) != nullptr &&
                (i == 0 || lower(i - 1) != lower(i)))
                fields += lower(i);
        }
    }
    bool date = false, time = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const char f = fields[i];
        if (f == 'm') {
            // Minutes after hours or before seconds, else the month.
            const bool minutes =
                (i > 0 && fields[i - 1] == 'h') || (i + 1 < fields.size() && fields[i + 1] == 's');
            (minutes ? time : date) = true;
        } else {
            (f == 'h' || f == 's' ? time : date) = true;
        }
    }
    if (date && time) return DateForm::DateTime;
    if (date) return DateForm::Date;
    if (time) return DateForm::Time;
    return DateForm::None;
}

bool DateText(double value, DateForm form, bool date1904, std::string& text) {
    // 2958466 is the day after 9999-12-31 in the 1900 system (1462 days fewer in the 1904 one).
    if (form == DateForm::None || !(value >= 0.0) || value >= (date1904 ? 2958466.0 - 1462.0 : 2958466.0))
        return false;
    // Not negative: the whole days and the nearest second are the truncations below.
    const auto whole = static_cast<int64_t>(value);
    const bool date = form == DateForm::Date || form == DateForm::DateTime;
    const bool time = form == DateForm::Time || form == DateForm::DateTime;
    // Written over the text in place, its length known before: the reused cell's storage holds
    // a date and time.
    text.resize((date ? kDateBytes : 0) + (time ? kTimeBytes : 0) + (date && time ? 1 : 0));
    char* end = text.data();
    if (date) end = PutDate(end, std::max<int64_t>(whole, 1), date1904);
    if (time) {
        if (date) *end++ = ' ';
        PutTime(end, static_cast<int>((value - static_cast<double>(whole)) * 86400.0 + 0.5));
    }
    return true;
}

} // namespace workbook::biff
