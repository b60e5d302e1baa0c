#pragma once
// Day numbers and clock times of the runtime.
//
// A date is a day number: 28 December 1800 is day 0, 1 January 1801 day 4,
// so day % 7 is 0 for Sunday. Day 0 also stands for "no date". A time is the
// number of hundredths of a second after midnight plus one; 0 means "no time".

#include <cstdint>

namespace runtime::text {

constexpr std::int32_t kHundredthsPerDay = 8'640'000;
// The last day the pictures and the calendar can show: 31 December 9999.
constexpr std::int32_t kLastDayNumber = 2'994'626;

// DATE(month, day, year): months outside 1..12 carry into the year and days
// outside the month carry into the neighbouring months, as the runtime does.
// Dates before day 1 or after 9999 give 0.
std::int32_t date(int month, int day, int year);

// DAY, MONTH, YEAR of a day number (day 0 is 28.12.1800).
int day(std::int32_t dayNumber);
int month(std::int32_t dayNumber);
int year(std::int32_t dayNumber);
// 0 Sunday .. 6 Saturday.
int dayOfWeek(std::int32_t dayNumber);

bool isValidDate(int day, int month, int year);
int daysInMonth(int month, int year);

// TODAY() and CLOCK() (clockTime) from the (settable) clock of clock.h.
std::int32_t today();
std::int32_t clockTime(); // CLOCK()

// A time value from its parts, and the parts of a time value (0 reads as midnight).
std::int32_t timeOf(int hour, int minute, int second, int hundredths = 0);
struct TimeParts {
    int hour;
    int minute;
    int second;
    int hundredths;
};
TimeParts timeParts(std::int32_t time);

} // namespace runtime::text
