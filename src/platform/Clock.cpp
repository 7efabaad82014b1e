/*
 * Serves the time from one replaceable, mutex-guarded source: an installed function, or else the
 * system clock. LocalNow and TodayYmd go through Now, so a pin reaches them too; SleepMilliseconds
 * waits in real time regardless.
 */
#include "Clock.h"

#include <ctime>
#include <mutex>
#include <thread>

namespace platform {

namespace {
std::mutex clockMutex;
std::function<TimePoint()>& Installed() {
    static std::function<TimePoint()> clock;
    return clock;
}
} // namespace

TimePoint Now() {
    std::function<TimePoint()> c;
    {
        std::lock_guard lock(clockMutex);
        c = Installed();
    }
    // Called outside the lock, so a clock function may itself call SetClock without deadlock.
    return c ? c() : std::chrono::system_clock::now();
}

LocalTime ToLocal(TimePoint t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    time_t secs = time_t(ms / 1000);
    int rest = int(ms % 1000);
    // Division truncates toward zero, so times before 1970 leave a negative rest: -1 ms gives 0 s
    // and -1, corrected to -1 s and 999 ms.
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    struct tm tm {};
    localtime_r(&secs, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.millisecond = rest;
    lt.weekday = tm.tm_wday;
    return lt;
}

LocalTime LocalNow() {
    return ToLocal(Now());
}

int32_t TodayYmd() {
    return LocalNow().Ymd();
}

void SetClock(std::function<TimePoint()> clock) {
    std::lock_guard lock(clockMutex);
    Installed() = std::move(clock);
}

PinnedClock::PinnedClock(int year, int month, int day, int hour, int minute, int second) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    TimePoint t = std::chrono::system_clock::from_time_t(mktime(&tm));
    {
        // Scoped to unlock before SetClock, which takes the same non-recursive mutex.
        std::lock_guard lock(clockMutex);
        previous_ = Installed();
    }
    SetClock([t] { return t; });
}

PinnedClock::~PinnedClock() {
    // Nested pins must end in reverse order, or an ended pin's time returns.
    SetClock(previous_);
}

void SleepMilliseconds(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace platform
