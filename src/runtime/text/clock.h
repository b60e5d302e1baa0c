#pragma once
// The wall clock of the runtime, with a process-wide override for tests.
//
// TODAY() and CLOCK() read local time through here so that stamps, the status
// bar and the date windows can be tested at a fixed moment. The override is
// process-wide (all runtime threads and workers see it) and guarded by a mutex.

#include <optional>

namespace runtime::text {

struct LocalDateTime {
    int year = 1801;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Local date and time: the test clock when one is set, else the system's.
LocalDateTime now();

// Freezes the clock at `moment`; std::nullopt returns to the system clock.
void setTestClock(std::optional<LocalDateTime> moment);
// Moves a set test clock on by `hundredths` (across midnight too).
void advanceTestClock(long long hundredths);

// Sets the test clock for a scope and restores the previous state after it.
class ScopedTestClock {
public:
    explicit ScopedTestClock(const LocalDateTime& moment);
    ~ScopedTestClock();
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

private:
    std::optional<LocalDateTime> previous_;
};

} // namespace runtime::text
