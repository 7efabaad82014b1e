// Dates: the day-number conversions against the standard library's civil calendar, the fallbacks of
// invalid values, and weekday arithmetic.
#include "Util/Dates.h"

#include <gtest/gtest.h>

#include "support/Raised.h"

#include <chrono>
#include <string>

#include "RecordingUiHooks.h"
#include "Util/Errors.h"
#include "platform/Clock.h"

namespace {

using namespace std::chrono;

constexpr int32_t kDay1970 = 719162; // day number of 1970-01-01

int32_t DayNumberOf(year_month_day ymd) {
    return sys_days(ymd).time_since_epoch().count() + kDay1970;
}

int32_t Ymd(int32_t dayNumber) {
    NDateTime d;
    d.SetJulian(dayNumber);
    return d.GetYearMnDy();
}

TEST(Dates, EveryDayFromYear400ToYear9999RoundTripsAgainstTheCivilCalendar) {
    const year_month_day first{year{400}, month{1}, day{1}};
    const year_month_day last{year{9999}, month{12}, day{31}};
    int32_t expected = DayNumberOf(first);
    ASSERT_EQ(expected, 145731);
    for (sys_days d = sys_days(first); d <= sys_days(last); d += days{1}, ++expected) {
        const year_month_day ymd(d);
        const short y = static_cast<short>(int(ymd.year()));
        const short m = static_cast<short>(unsigned(ymd.month()));
        const short dd = static_cast<short>(unsigned(ymd.day()));
        const int32_t n = NDateTime::calc_julian(y, m, dd);
        ASSERT_EQ(n, expected) << y << "-" << m << "-" << dd;
        short ry, rm, rd;
        NDateTime::calc_ymd(n, ry, rm, rd);
        ASSERT_TRUE(ry == y && rm == m && rd == dd) << "day " << n;
        NDateTime date;
        date.SetByYearMnDy(y * 10000 + m * 100 + dd);
        ASSERT_EQ(date.GetJulian(), n);
        // Day 0 is a Monday: the day number modulo 7 is 0 on Mondays.
        ASSERT_EQ(n % 7, (weekday(d).iso_encoding() - 1)) << "day " << n;
    }
}

TEST(Dates, KnownDayNumbers) {
    const struct {
        short y, m, d;
        int32_t n;
    } cases[] = {
        {1, 1, 1, 0}, {400, 1, 1, 145731}, {1970, 1, 1, 719162}, {2000, 1, 1, 730119}, {2026, 12, 14, 739963},
    };
    RecordingUiHooks ui;
    for (const auto& c : cases) {
        if (c.y >= 400) EXPECT_EQ(NDateTime::calc_julian(c.y, c.m, c.d), c.n);
        short y, m, d;
        NDateTime::calc_ymd(c.n, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    EXPECT_EQ(719162 % 7, 3) << "1970-01-01 is a Thursday";
    EXPECT_EQ(730119 % 7, 5) << "2000-01-01 is a Saturday";
    EXPECT_EQ(739963 % 7, 0) << "2026-12-14 is a Monday";
    EXPECT_EQ(Ymd(146096), 4001231) << "the last day of a 400-year cycle";
    EXPECT_EQ(Ymd(146097), 4010101);
    EXPECT_EQ(NDateTime().GetJulian(), 0);
}

TEST(Dates, InvalidValuesFallBackToTodayAndLongDaysAreCut) {
    platform::PinnedClock pinned(2026, 12, 15);
    RecordingUiHooks ui;
    const struct {
        int32_t value, expected;
    } cases[] = {
        {20040231, 20040229},
        {20030230, 20030228},
        {20041300, 20261215},
        {0, 20261215},
        {20041200, 20261215},
        {3991231, 20261215},
        {4000101, 4000101},
        {-20040101, 20261215},
        {327671231, 327671231},
        // Years that do not fit the 16-bit year of the conversions are invalid, not wrapped: the
        // year 40000 would otherwise pass the check and then raise (or land in another year).
        {400000101, 20261215},
        {700000101, 20261215},
        {2147483647, 20261215},
    };
    for (const auto& c : cases) {
        NDateTime d;
        d.SetByYearMnDy(c.value);
        EXPECT_EQ(d.GetYearMnDy(), c.expected) << c.value;
    }
    EXPECT_EQ(NDateTime::Today().GetYearMnDy(), 20261215);
    short y, m, dd;
    SplitYearMnDy(20041299, y, m, dd);
    EXPECT_EQ(y * 10000 + m * 100 + dd, 20261215);
    SplitYearMnDy(20040231, y, m, dd);
    EXPECT_EQ(dd, 31) << "the day is not checked against the month here";
}

TEST(Dates, ConversionErrors) {
    RecordingUiHooks ui;
    EXPECT_EQ(RaisedText([] { NDateTime::calc_julian(399, 12, 31); }), "year must not be before year 400");
    EXPECT_EQ(RaisedText([] { NDateTime::calc_julian(2000, 13, 1); }),
              "Invalid month in NDateTime::calc_julian: 13");
    EXPECT_EQ(RaisedText([] { NDateTime::calc_julian(2000, 0, 1); }),
              "Invalid month in NDateTime::calc_julian: 0");
    EXPECT_EQ(NDateTime::calc_julian(2000, 1, 0), NDateTime::calc_julian(2000, 1, 1))
        << "day below 1 becomes 1";
}

TEST(Dates, DaysInYear) {
    platform::PinnedClock pinned(2026, 6, 1);
    RecordingUiHooks ui;
    EXPECT_EQ(NDateTime::DaysInYear(20000101), 366);
    EXPECT_EQ(NDateTime::DaysInYear(19000101), 365);
    EXPECT_EQ(NDateTime::DaysInYear(20041231), 366);
    EXPECT_EQ(NDateTime::DaysInYear(20041399), 365) << "an invalid month makes it today's year";
    EXPECT_EQ(RaisedText([] { NDateTime::DaysInYear(3991231); }), "SetByYearMnDy not a date: 3991231");
}

TEST(Dates, WeekdayArithmetic) {
    const struct {
        int32_t from;
        int n;
        bool forward;
        int32_t expected;
    } cases[] = {
        {20261214, 1, false, 20261211}, {20261214, 34, false, 20261027}, {20261213, 1, false, 20261211},
        {20261218, 1, true, 20261221},  {20261212, 1, true, 20261214},   {20261214, 0, true, 20261214},
        {20261214, 0, false, 20261214}, {20261214, -3, true, 20261214},  {20261214, 5, true, 20261221},
        {20261219, 1, false, 20261218}, {20261231, 1, true, 20270101},   {20270101, 1, false, 20261231},
    };
    for (const auto& c : cases) {
        NDateTime d;
        d.SetByYearMnDy(c.from);
        if (c.forward)
            NDateTime::AddWeekdays(d, c.n);
        else
            NDateTime::SubtractWeekdays(d, c.n);
        EXPECT_EQ(d.GetYearMnDy(), c.expected) << c.from << (c.forward ? " + " : " - ") << c.n;
    }
}

} // namespace
