/*
 * Checks the shared store of date names and what fills it. SetDateNameDefaults writes built-in
 * month, weekday, season, zodiac and day-part names and a paschal full-moon table. SetFirstWeekday
 * and SetDateOption set two options, and takeDateNameRecord applies one DATETIME record. A record
 * changes a name only when its language equals the store's. The fixture swaps in an empty store
 * before each test and restores the saved one after.
 */
#include "core/datenames.h"

#include <gtest/gtest.h>

#include "core/tables.h"

namespace {
using namespace core;

struct DateNames : ::testing::Test {
    void SetUp() override
    {
        saved = dateNames();
        dateNames() = DateNameStore{};
    }
    // Restoring in TearDown keeps each test's changes from reaching the next.
    void TearDown() override { dateNames() = saved; }

    struct Row {
        const char* language;
        int subject;
        int number;
        const char* name;
        const char* abbreviation = "";
    };
    bool take(const Row& row)
    {
        DATETIME r;
        r.LANGUAGE = row.language;
        r.SUBJECT = std::uint8_t(row.subject);
        r.NUMBER = std::uint8_t(row.number);
        r.TRANSLATION = row.name;
        r.ABBREVIATION = row.abbreviation;
        // The result says whether the caller should keep reading records: false when the record's
        // language differs.
        return takeDateNameRecord(dateNames(), r);
    }

    DateNameStore saved;
};

TEST_F(DateNames, DefaultsAsBuiltIn)
{
    DateNameStore& s = dateNames();
    s.language = "German";
    s.firstWeekday = 3;
    s.dateOption = 9;
    // Fills the names and the paschal table but leaves language, firstWeekday and dateOption as
    // they were set just above.
    SetDateNameDefaults();

    EXPECT_EQ(s.monthNames[0], "Januari");
    EXPECT_EQ(s.monthNames[1], "Februari");
    EXPECT_EQ(s.monthNames[6], "Juli");
    EXPECT_EQ(s.monthNames[11], "December");
    EXPECT_EQ(s.monthAbbreviations[4], "May");
    EXPECT_EQ(s.dayNames[0], "Sunday");
    EXPECT_EQ(s.dayNames[6], "Saturday");
    EXPECT_EQ(s.dayAbbreviations[3], "We");
    EXPECT_EQ(s.seasonNames[3], "autumn");
    EXPECT_EQ(s.zodiacNames[2], "Twins");
    EXPECT_EQ(s.zodiacNames[11], "Fish");
    EXPECT_EQ(s.dayPartNames[2], "afternoon");
    // Entry 0 belongs to golden number 1.
    EXPECT_EQ(s.paschalFullMoon[0].day, 14);
    EXPECT_EQ(s.paschalFullMoon[0].month, 4);
    EXPECT_EQ(s.paschalFullMoon[13].day, 22);
    EXPECT_EQ(s.paschalFullMoon[13].month, 3);
    EXPECT_EQ(s.paschalFullMoon[18].day, 27);
    EXPECT_EQ(s.paschalFullMoon[18].month, 3);
    // Left as they were.
    EXPECT_EQ(s.language, "German");
    EXPECT_EQ(s.firstWeekday, 3);
    EXPECT_EQ(s.dateOption, 9);
}

TEST_F(DateNames, PaschalTableGivesTheKnownEasterFullMoons)
{
    // The full moon of a year's golden number must lie between 21 March and
    // 18 April; for 2024 (golden number 11) it is 25 March, for 2025 (12) 13 April.
    SetDateNameDefaults();
    for (const DayAndMonth& d : dateNames().paschalFullMoon) {
        // March days count as they are and April days count after 31, so 21 March is 21 and 18
        // April is 49.
        const int dayOfSpring = d.month == 3 ? d.day : 31 + d.day;
        EXPECT_GE(dayOfSpring, 21);
        EXPECT_LE(dayOfSpring, 31 + 18);
    }
    // 2024 % 19 is 10, giving golden number 11 and entry 10; 2025 gives entry 11.
    auto golden = [](int year) { return year % 19 + 1; };
    EXPECT_EQ(dateNames().paschalFullMoon[golden(2024) - 1].day, 25);
    EXPECT_EQ(dateNames().paschalFullMoon[golden(2025) - 1].day, 13);
}

TEST_F(DateNames, FirstWeekdayTakesOnlyZeroToSix)
{
    SetFirstWeekday(6);
    EXPECT_EQ(dateNames().firstWeekday, 6);
    // 7 and 255 are refused, and the last accepted value, 6, stays.
    SetFirstWeekday(7);
    EXPECT_EQ(dateNames().firstWeekday, 6);
    SetFirstWeekday(255);
    EXPECT_EQ(dateNames().firstWeekday, 6);
    SetFirstWeekday(0);
    EXPECT_EQ(dateNames().firstWeekday, 0);
    SetDateOption(7);
    EXPECT_EQ(dateNames().dateOption, 7);
}

TEST_F(DateNames, RecordsOfTheLanguageReplaceNamesByKind)
{
    SetDateNameDefaults();
    dateNames().language = "German";

    // SUBJECT picks the kind (1 months, 2 weekdays, 3 seasons, 4 zodiac signs, 5 parts of the day)
    // and NUMBER picks the slot, counted from 1, so month 3 goes to index 2.
    EXPECT_TRUE(take(Row{"German", 1, 3, "März", "Mär"}));
    EXPECT_TRUE(take(Row{"German", 2, 1, "Sonntag", "So"}));
    EXPECT_TRUE(take(Row{"German", 3, 2, "Frühling"}));
    EXPECT_TRUE(take(Row{"German", 4, 5, "Löwe"}));
    EXPECT_TRUE(take(Row{"German", 5, 4, "Abend", "xyz"}));

    const DateNameStore& s = dateNames();
    EXPECT_EQ(s.monthNames[2], "März");
    EXPECT_EQ(s.monthAbbreviations[2], "Mär");
    EXPECT_EQ(s.dayNames[0], "Sonntag");
    EXPECT_EQ(s.dayAbbreviations[0], "So");
    EXPECT_EQ(s.seasonNames[1], "Frühling");
    EXPECT_EQ(s.zodiacNames[4], "Löwe");
    EXPECT_EQ(s.dayPartNames[3], "Abend");
    // Everything else keeps its default.
    EXPECT_EQ(s.monthNames[0], "Januari");
    EXPECT_EQ(s.dayNames[1], "Monday");
    EXPECT_EQ(s.dayAbbreviations[1], "Mo");
}

TEST_F(DateNames, UnknownKindsAndNumbersOutsideTheirKindChangeNothing)
{
    SetDateNameDefaults();
    dateNames().language = "German";
    const DateNameStore before = dateNames();

    // Unknown subjects 6, 0 and 255, month numbers 0 and 13, weekday 8, and number 5 for seasons
    // and day parts all change nothing, yet each still lets the reading go on.
    const Row rows[] = {{"German", 6, 1, "Sechs"},          {"German", 0, 1, "Null"},
                        {"German", 255, 1, "X"},            {"German", 1, 0, "Null", "Nul"},
                        {"German", 1, 13, "Dreizehn", "Dre"}, {"German", 2, 8, "Achttag", "At"},
                        {"German", 3, 5, "Fünf"},           {"German", 5, 5, "Fünf"}};
    for (const Row& r : rows)
        EXPECT_TRUE(take(r)) << r.subject << "/" << r.number;
    const DateNameStore& s = dateNames();
    EXPECT_EQ(s.monthNames, before.monthNames);
    EXPECT_EQ(s.monthAbbreviations, before.monthAbbreviations);
    EXPECT_EQ(s.dayNames, before.dayNames);
    EXPECT_EQ(s.seasonNames, before.seasonNames);
    EXPECT_EQ(s.dayPartNames, before.dayPartNames);
}

TEST_F(DateNames, AnotherLanguageEndsTheReading)
{
    SetDateNameDefaults();
    dateNames().language = "German";
    // The language must match exactly, case included; an empty language ends the reading too.
    for (const char* other : {"English", "GERMAN", "German2", ""}) {
        EXPECT_FALSE(take(Row{other, 1, 1, "Other", "Oth"})) << other;
    }
    EXPECT_EQ(dateNames().monthNames[0], "Januari");
}

} // namespace
