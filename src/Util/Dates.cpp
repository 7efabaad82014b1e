// Date conversion between yyyymmdd values and day numbers, and weekday arithmetic.
#include "Dates.h"

#include "CString.h"
#include "Errors.h"
#include "platform/Clock.h"

namespace {

// Turns yyyymmdd integers into day numbers and back, so that stepping through days is plain
// integer arithmetic. SetByYearMnDy splits the value and passes the parts to calc_julian;
// GetYearMnDy goes the other way through calc_ymd. Both directions share these two tables, indexed
// first by leap year (1) or not (0), then by month from 1, with slot 0 as padding.
constexpr short kDaysInMonth[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                       {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
constexpr short kDaysBeforeMonth[2][13] = {{0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                           {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

// calc_julian refuses years below 400, and a short holds years up to 32767.
constexpr int kFirstYear = 400;
constexpr int kLastYear = 32767;

bool IsWeekday(int32_t dayNumber) {
    int32_t w = dayNumber % 7;
    // A C++ remainder takes the sign of the dividend, so day numbers below 0 need this shift: -1
    // becomes 6, a Sunday.
    if (w < 0) w += 7;
    return w < 5;
}

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void SplitYearMnDy(int32_t yyyymmdd, short& year, short& month, short& day) {
    const int32_t d = yyyymmdd % 100;
    const int32_t m = (yyyymmdd / 100) % 100;
    const int32_t y = yyyymmdd / 10000;
    // The year range is the one calc_julian accepts, so a value that passes here never raises there.
    if (y >= kFirstYear && y <= kLastYear && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
        year = static_cast<short>(y);
        month = static_cast<short>(m);
        day = static_cast<short>(d);
        return;
    }
    const int32_t today = platform::TodayYmd();
    year = static_cast<short>(today / 10000);
    month = static_cast<short>((today / 100) % 100);
    day = static_cast<short>(today % 100);
}

int32_t NDateTime::calc_julian(short year, short month, short day) {
    if (year < kFirstYear) RaiseAssertion(__FILE__, __LINE__, "year must not be before year 400");
    if (month < 1 || month > 12)
        RaiseAssertion(__FILE__, __LINE__,
                       "Invalid month in NDateTime::calc_julian: " + LongToCString(month));
    const int leap = IsLeapYear(year) ? 1 : 0;
    // SplitYearMnDy lets day 31 through for every month, so the cut happens here: 20230231 becomes
    // 28 February 2023.
    if (day < 1) day = 1;
    if (day > kDaysInMonth[leap][month]) day = kDaysInMonth[leap][month];
    const int32_t y = year - 1;
    // Days of the full years before this one with their leap days, then the zero-based day of the
    // year: 2000-03-01 gives 729635 + 499 - 19 + 4 + 60 + 0 = 730179.
    return y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[leap][month] + day - 1;
}

void NDateTime::calc_ymd(int32_t n, short& year, short& month, short& day) {
    if (n < 0) n = 0;
    const int32_t q400 = n / 146097;
    int32_t r = n % 146097;
    int32_t q100 = r / 36524;
    r %= 36524;
    // The last day of a 400-year cycle overshoots into a fifth century: n = 146096 gives q100 = 4,
    // r = 0. Without this step it would come out as 1 January 401 instead of 31 December 400.
    if (q100 == 4) {
        q100 = 3;
        r += 36524;
    }
    const int32_t q4 = r / 1461;
    r %= 1461;
    int32_t q1 = r / 365;
    r %= 365;
    if (q1 == 4) {
        q1 = 3;
        r += 365;
    }
    const int32_t y = q400 * 400 + q100 * 100 + q4 * 4 + q1 + 1;
    const int leap = IsLeapYear(y) ? 1 : 0;
    int m = 12;
    // r counts from 0, so 59 is 1 March in a common year but 29 February in a leap year.
    while (m > 1 && kDaysBeforeMonth[leap][m] > r)
        --m;
    year = static_cast<short>(y);
    month = static_cast<short>(m);
    day = static_cast<short>(r - kDaysBeforeMonth[leap][m] + 1);
}

void NDateTime::SetByYearMnDy(int32_t yyyymmdd) {
    short y, m, d;
    SplitYearMnDy(yyyymmdd, y, m, d);
    day_ = calc_julian(y, m, d);
}

int32_t NDateTime::GetYearMnDy() const {
    short y, m, d;
    calc_ymd(day_, y, m, d);
    return y * 10000 + m * 100 + d;
}

NDateTime NDateTime::Today() {
    NDateTime today;
    today.SetByYearMnDy(platform::TodayYmd());
    return today;
}

short NDateTime::DaysInYear(int32_t yyyymmdd) {
    if (yyyymmdd < 4000101)
        RaiseAssertion(__FILE__, __LINE__, "SetByYearMnDy not a date: " + LongToCString(yyyymmdd));
    short y, m, d;
    SplitYearMnDy(yyyymmdd, y, m, d);
    return IsLeapYear(y) ? 366 : 365;
}

void NDateTime::SubtractWeekdays(NDateTime& date, int n) {
    while (n > 0) {
        --date.day_;
        if (IsWeekday(date.day_)) --n;
    }
}

void NDateTime::AddWeekdays(NDateTime& date, int n) {
    while (n > 0) {
        ++date.day_;
        // Only Monday to Friday use up n, so Friday plus 1 is Monday; with n at 0 or below the
        // date stays put, even on a weekend.
        if (IsWeekday(date.day_)) --n;
    }
}
