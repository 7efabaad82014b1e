#pragma once
// The one clock of the program. "Now" and "today" come from here, so tests can pin them.
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

using TimePoint = std::chrono::system_clock::time_point;

// Local calendar time, broken down.
struct LocalTime {
    int year = 0, month = 0, day = 0; // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int weekday = 0; // 0 Sunday .. 6 Saturday
    int32_t Ymd() const { return year * 10000 + month * 100 + day; }
};

// The current time (the pinned time while a clock is installed).
TimePoint Now();
// Now() in the local time zone.
LocalTime LocalNow();
// Today's local date as yyyymmdd.
int32_t TodayYmd();
// Breaks a time down in the local time zone.
LocalTime ToLocal(TimePoint t);

// Installs a clock (an empty function restores the system clock).
void SetClock(std::function<TimePoint()> clock);

// Pins the clock to a local date and time for its lifetime, then restores the previous clock.
class PinnedClock {
public:
    PinnedClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
    ~PinnedClock();
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

private:
    std::function<TimePoint()> previous_;
};

// Pauses the calling thread.
void SleepMilliseconds(int ms);

} // namespace platform
