/*
 * Tests the day numbering, where day 1 is 29 December 1800 and 0 means no date, and the clock,
 * whose times count hundredths after midnight plus one. ScopedTestClock fixes today() and
 * clockTime() for a scope, and advanceTestClock moves that fixed moment.
 */
#include "runtime/text/clock.h"
#include "runtime/text/dates.h"

#include <gtest/gtest.h>

using namespace runtime::text;

namespace {

TEST(DayNumbers, KnownDays)
{
    struct Row {
        int dayOfMonth, monthOfYear, yearNumber;
        std::int32_t number;
        int weekday;
    };
    const Row rows[] = {
        {29, 12, 1800, 1, 1},        // the first day DATE can give; day 0 itself is "no date"
        {1, 1, 1801, 4, 4},          // Thursday
        {1, 3, 1900, 36222, 4},      // 1900 was no leap year
        {1, 1, 2000, 72687, 6},      // Saturday
        {29, 2, 2024, 81512, 4},
        {1, 2, 2026, 82215, 0},      // February 2026 starts on a Sunday
        {12, 12, 2026, 82529, 6},
        {31, 12, 9999, kLastDayNumber, 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        // date takes month, day, year in that order, while isValidDate takes day, month, year.
        EXPECT_EQ(date(r.monthOfYear, r.dayOfMonth, r.yearNumber), r.number);
        EXPECT_EQ(day(r.number), r.dayOfMonth);
        EXPECT_EQ(month(r.number), r.monthOfYear);
        EXPECT_EQ(year(r.number), r.yearNumber);
        EXPECT_EQ(dayOfWeek(r.number), r.weekday);
    }
    // Day 0 is 28 December 1800, a Sunday.
    EXPECT_EQ(day(0), 28);
    EXPECT_EQ(month(0), 12);
    EXPECT_EQ(year(0), 1800);
    EXPECT_EQ(dayOfWeek(0), 0);
    // The weekday stays within 0 to 6 for negative numbers: day -1 is the Saturday before day 0.
    EXPECT_EQ(dayOfWeek(-1), 6);
}

TEST(DayNumbers, RoundTripOverTheWholeRange)
{
    // Steps of 997 sample the whole range without visiting every day.
    for (std::int32_t n = 1; n <= kLastDayNumber; n += 997) {
        ASSERT_EQ(date(month(n), day(n), year(n)), n);
        ASSERT_EQ(dayOfWeek(n + 1), (dayOfWeek(n) + 1) % 7);
    }
}

TEST(DayNumbers, OutOfRangePartsCarry)
{
    // Out-of-range parts carry: month 13 is January of the next year, month 0 December of the
    // previous one, and day 0 the last day of the month before, here 29 February 2024. A result
    // before day 1 or after 9999 gives 0.
    EXPECT_EQ(date(13, 1, 2020), date(1, 1, 2021));
    EXPECT_EQ(date(0, 15, 2021), date(12, 15, 2020));
    EXPECT_EQ(date(3, 0, 2024), date(2, 29, 2024));
    EXPECT_EQ(date(2, 30, 2023), date(3, 2, 2023));
    EXPECT_EQ(date(1, 1, 10000), 0);
    EXPECT_EQ(date(1, 1, 1700), 0);
    EXPECT_EQ(date(12, 28, 1800), 0);
}

TEST(DayNumbers, ValidDates)
{
    // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400.
    EXPECT_TRUE(isValidDate(29, 2, 2000));
    EXPECT_FALSE(isValidDate(29, 2, 1900));
    EXPECT_FALSE(isValidDate(31, 4, 2026));
    EXPECT_FALSE(isValidDate(0, 1, 2026));
    EXPECT_FALSE(isValidDate(1, 13, 2026));
}

TEST(Clock, TodayAndClockFollowTheTestClock)
{
    ScopedTestClock fixed(LocalDateTime{2026, 2, 1, 13, 45, 30, 25});
    EXPECT_EQ(today(), 82215);
    // 13:45:30.25 is 4953025 hundredths; the plus one gives 4953026.
    EXPECT_EQ(clockTime(), ((13 * 60 + 45) * 60 + 30) * 100 + 25 + 1);

    // 4953025 + 3686975 = 8640000, a full day, so the date rolls over and the time is 1; one
    // hundredth back is 23:59:59.99, shown as kHundredthsPerDay.
    advanceTestClock((10 * 3600 + 14 * 60 + 29) * 100 + 75); // to midnight exactly
    EXPECT_EQ(today(), 82216);
    EXPECT_EQ(clockTime(), 1);
    advanceTestClock(-1);
    EXPECT_EQ(today(), 82215);
    EXPECT_EQ(clockTime(), kHundredthsPerDay);
}

TEST(Clock, ScopedClockRestoresTheSystemClock)
{
    {
        ScopedTestClock fixed(LocalDateTime{1999, 12, 31, 23, 59, 59, 99});
        EXPECT_EQ(year(today()), 1999);
    }
    EXPECT_GE(year(today()), 2024);
}

TEST(Clock, TimeParts)
{
    struct Row {
        std::int32_t time;
        int h, m, s, hundredths;
    };
    const Row rows[] = {
        {1, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {timeOf(23, 59, 59, 99), 23, 59, 59, 99},
        {timeOf(8, 5, 3), 8, 5, 3, 0},
    };
    for (const auto& r : rows) {
        const TimeParts p = timeParts(r.time);
        EXPECT_EQ(p.hour, r.h) << r.time;
        EXPECT_EQ(p.minute, r.m) << r.time;
        EXPECT_EQ(p.second, r.s) << r.time;
        EXPECT_EQ(p.hundredths, r.hundredths) << r.time;
    }
    // So valid times run from 1 up to kHundredthsPerDay.
    EXPECT_EQ(timeOf(23, 59, 59, 99), kHundredthsPerDay);
}

} // namespace
