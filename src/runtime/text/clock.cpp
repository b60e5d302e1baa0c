/*
 * Gives the runtime's local date and time, returning a stored test moment instead when one is set.
 * The moment and its mutex are function-local statics, so both exist on first use. Every reader
 * and writer takes that mutex, and advanceTestClock does its whole read-modify-write under it.
 */
#include "runtime/text/clock.h"

#include "runtime/text/dates.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace runtime::text {

namespace {

std::mutex& clockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<LocalDateTime>& testMoment()
{
    static std::optional<LocalDateTime> moment;
    return moment;
}

LocalDateTime systemNow()
{
    const auto point = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(point);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = point.time_since_epoch();
    // Hundredths come from the milliseconds within the current second. For example, 12345 ms since
    // the epoch gives 345 ms and 34 hundredths.
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000 / 10;
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min,         local.tm_sec,     static_cast<int>(hundredths)};
}

} // namespace

LocalDateTime now()
{
    {
        // The lock is released before the system clock is read, so only access to the test moment
        // is serialised.
        std::lock_guard lock(clockMutex());
        if (testMoment())
            return *testMoment();
    }
    return systemNow();
}

void setTestClock(std::optional<LocalDateTime> moment)
{
    std::lock_guard lock(clockMutex());
    testMoment() = moment;
}

void advanceTestClock(long long hundredths)
{
    std::lock_guard lock(clockMutex());
    auto& moment = testMoment();
    // Without a test moment the call does nothing; it never starts one.
    if (!moment)
        return;
    long long dayNumber = date(moment->month, moment->day, moment->year);
    long long within = ((moment->hour * 60LL + moment->minute) * 60 + moment->second) * 100
                       + moment->hundredths + hundredths;
    // The advance is split into whole days and a remainder. C++ division truncates toward zero, so
    // a negative remainder is folded into the previous day: 00:00:00.00 moved by -1 gives within
    // -1, then 8639999 on the day before, which is 23:59:59.99.
    dayNumber += within / kHundredthsPerDay;
    within %= kHundredthsPerDay;
    if (within < 0) {
        within += kHundredthsPerDay;
        --dayNumber;
    }
    const auto d = static_cast<std::int32_t>(dayNumber);
    moment->year = year(d);
    moment->month = month(d);
    moment->day = day(d);
    moment->hundredths = static_cast<int>(within % 100);
    moment->second = static_cast<int>(within / 100 % 60);
    moment->minute = static_cast<int>(within / 6000 % 60);
    moment->hour = static_cast<int>(within / 360000);
}

ScopedTestClock::ScopedTestClock(const LocalDateTime& moment)
{
    std::lock_guard lock(clockMutex());
    // The old state is read and replaced under one lock, so no change can come between the two;
    // the destructor restores it through setTestClock.
    previous_ = testMoment();
    testMoment() = moment;
}

ScopedTestClock::~ScopedTestClock() { setTestClock(previous_); }

} // namespace runtime::text
