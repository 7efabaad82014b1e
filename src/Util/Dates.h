#pragma once
// Dates as yyyymmdd integers and NDateTime, a day number on the proleptic Gregorian calendar
// (0 for 0001-01-01; day number modulo 7: 0 Monday .. 6 Sunday).
#include <cstdint>

class NDateTime {
public:
    NDateTime() = default;
    NDateTime(const NDateTime&) = default;
    NDateTime& operator=(const NDateTime&) = default;

    // Sets the day from yyyymmdd; an invalid value gives today, a day past the month's end its last day.
    void SetByYearMnDy(int32_t yyyymmdd);
    int32_t GetYearMnDy() const;
    int32_t GetJulian() const { return day_; }
    void SetJulian(int32_t dayNumber) { day_ = dayNumber; }

    // The day number; a year below 400 or an invalid month raises; the day is cut into the month.
    static int32_t calc_julian(short year, short month, short day);
    static void calc_ymd(int32_t dayNumber, short& year, short& month, short& day);
    static NDateTime Today();
    // 365 or 366; a value below 4000101 raises.
    static short DaysInYear(int32_t yyyymmdd);

    static void SubtractWeekdays(NDateTime& date, int n);
    static void AddWeekdays(NDateTime& date, int n);

    friend bool operator==(const NDateTime& a, const NDateTime& b) { return a.day_ == b.day_; }

private:
    int32_t day_ = 0;
};

// Splits yyyymmdd. Valid when 400 <= year <= 32767, month 1..12 and day 1..31; otherwise the three
// outputs are today's date.
void SplitYearMnDy(int32_t yyyymmdd, short& year, short& month, short& day);
bool IsLeapYear(int year);
