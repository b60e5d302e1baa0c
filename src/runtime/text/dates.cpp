/*
 * Converts between the runtime's day numbers and calendar dates through a proleptic Gregorian day
 * count, offset by kDayZero so that 28 December 1800 is 0. It also packs clock times as hundredths
 * after midnight plus one. date() carries months and days over before converting, and the day,
 * month and year getters all go through civilFromDays.
 */
#include "runtime/text/dates.h"

#include "runtime/text/clock.h"

namespace runtime::text {

namespace {

// Days from 1 March of year 0 (proleptic Gregorian) - the usual era-based
// conversion, exact for every year we can show.
long long daysFromCivil(long long y, int m, int d)
{
    // January and February count as months 10 and 11 of the previous year, so a leap day falls at
    // the end of the counted year. (153 * m + 2) / 5 then gives the days before shifted month m;
    // for example, m = 1 (April) gives 31.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const int shiftedMonth = m > 2 ? m - 3 : m + 9;
    const long long dayOfYear = (153 * shiftedMonth + 2) / 5 + d - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

struct Civil {
    int year;
    int month;
    int day;
};

Civil civilFromDays(long long z)
{
    // An era is 146097 days; the subtraction makes the division round down for negative counts.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int d = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int m = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February belong to the next civil year, which undoes the shift made in
    // daysFromCivil.
    const long long y = yearOfEra + era * 400 + (m <= 2);
    return Civil{static_cast<int>(y), m, d};
}

const long long kDayZero = daysFromCivil(1800, 12, 28);

Civil civilOf(std::int32_t dayNumber) { return civilFromDays(kDayZero + dayNumber); }

} // namespace

bool isValidDate(int d, int m, int y)
{
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(m, y);
}

int daysInMonth(int m, int y)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::int32_t date(int m, int d, int y)
{
    // Carry the month into the year first, then let the day run over.
    long long totalMonths = static_cast<long long>(y) * 12 + (m - 1);
    // Floor division moves a month before January back a year: date(0, 1, 2020) gives December
    // 2019, and date(13, 1, 2020) gives January 2021.
    long long carriedYear = totalMonths >= 0 ? totalMonths / 12 : (totalMonths - 11) / 12;
    const int carriedMonth = static_cast<int>(totalMonths - carriedYear * 12) + 1;
    if (carriedYear < 1 || carriedYear > 9999)
        return 0;
    // The day is added to the first of the month, so day 0 gives the last day of the month before,
    // and date(1, 32, 2020) gives 1 February 2020.
    const long long number = daysFromCivil(carriedYear, carriedMonth, 1) + (static_cast<long long>(d) - 1) - kDayZero;
    if (number < 1 || number > kLastDayNumber)
        return 0;
    return static_cast<std::int32_t>(number);
}

int day(std::int32_t dayNumber) { return civilOf(dayNumber).day; }
int month(std::int32_t dayNumber) { return civilOf(dayNumber).month; }
int year(std::int32_t dayNumber) { return civilOf(dayNumber).year; }

int dayOfWeek(std::int32_t dayNumber)
{
    const int r = dayNumber % 7;
    // A negative day number leaves a negative remainder; adding 7 keeps the result in 0..6.
    return r < 0 ? r + 7 : r;
}

std::int32_t today()
{
    const LocalDateTime moment = now();
    return date(moment.month, moment.day, moment.year);
}

std::int32_t clockTime()
{
    const LocalDateTime moment = now();
    return timeOf(moment.hour, moment.minute, moment.second, moment.hundredths);
}

std::int32_t timeOf(int hour, int minute, int second, int hundredths)
{
    // For example, 12:30 gives (12 * 60 + 30) * 60 * 100 + 1 = 4500001; the added one keeps
    // midnight apart from 0.
    return ((hour * 60 + minute) * 60 + second) * 100 + hundredths + 1;
}

TimeParts timeParts(std::int32_t time)
{
    // Values past one day wrap around. For example, 4500001 gives within 4500000, so hour 12 and
    // minute 750 % 60 = 30.
    long long within = time > 0 ? (static_cast<long long>(time) - 1) % kHundredthsPerDay : 0;
    TimeParts parts{};
    parts.hundredths = static_cast<int>(within % 100);
    parts.second = static_cast<int>(within / 100 % 60);
    parts.minute = static_cast<int>(within / 6000 % 60);
    parts.hour = static_cast<int>(within / 360000);
    return parts;
}

} // namespace runtime::text
