/*
 * Tests Picture, which turns a picture string such as @n-6 or @D6. into a kind, a width and a
 * layout, through format (value to shown text) and parse (typed text to a Value, or nothing).
 * Format cases also check that the shown text is exactly as many characters as the picture's
 * width; parse cases run under a fixed test clock, because dates without a year or with two digits
 * depend on today. One test shows values and reads them back; another repeats numbers under a
 * German locale to show that the separators come from the picture alone.
 */
#include "runtime/text/characters.h"
#include "runtime/text/clock.h"
#include "runtime/text/dates.h"
#include "runtime/text/pictures.h"

#include "../support/germanlocale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace runtime::text;
using runtime::Value;

namespace {

// The day number of 1 February 2026, the same value the day-number tests check.
const std::int32_t kFirstOfFebruary2026 = 82215;

struct FormatCase {
    const char* picture;
    Value value;
    const char* shown;
};

TEST(Pictures, Format)
{
    // A number that needs more room than the width fills it with #, as -12345 does in @n-6,
    // because -12,345 is seven wide. In @n10.v2 the point groups and v marks two implied decimals,
    // so 1234.56 shows as 1.234 followed by 56. A double keeps every whole number only up to 2^53,
    // which is why 1e15 shows in the eighteen-digit pattern and 1.2345678901234568e17 does not.
    // @D6 puts the day first, @D1 and @D2 the month.
    const FormatCase cases[] = {
        // Text: cut to the width in characters, never in the middle of an umlaut.
        {"@s10", Value(std::string("Herr")), "Herr      "},
        {"@s5", Value(std::string("Müller")), "Mülle"},
        {"s3", Value(std::string("äöüß")), "äöü"},
        {"@S4", Value(std::int64_t{12}), "12  "},
        // Numbers: right-aligned, grouped, a sign only where it fits.
        {"@n3", Value(std::int64_t{5}), "  5"},
        {"@n3", Value(std::int64_t{1234}), "###"},
        {"@N3", Value(std::int64_t{-5}), " -5"},
        {"@n-6", Value(std::int64_t{1234}), " 1,234"},
        {"@n-6", Value(std::int64_t{-1234}), "-1,234"},
        {"@n-6", Value(std::int64_t{-12345}), "######"},
        {"@n-6", Value(std::int64_t{0}), "     0"},
        {"n-13", Value(std::int64_t{1234567}), "    1,234,567"},
        {"@n-13", Value(std::string("42 Kunden")), "           42"},
        {"@n-14.", Value(std::int64_t{1234567}), "     1.234.567"},
        {"@n06", Value(std::int64_t{42}), "000042"},
        {"@n-06", Value(std::int64_t{-42}), "-00042"},
        {"@n_6", Value(std::int64_t{12345}), " 12345"},
        {"@n9.2", Value(1234.5), " 1,234.50"},
        {"@n9.2", Value(-0.001), "     0.00"},
        {"@n12..2", Value(1234.5), "    1.234,50"},
        {"@n6v2", Value(1234.56), "123456"},
        {"@n6B", Value(std::int64_t{0}), "      "},
        {"@n6-", Value(std::int64_t{-5}), "    5-"},
        {"@n6-", Value(std::int64_t{5}), "    5 "},
        {"@n3", Value(3.6), "  4"},
        {"@n*9.2-", Value(-5.0), "****5.00-"},
        {"@n10`2", Value(1234.5), "  1.234,50"},   // a decimal comma groups with points
        {"@n10.v2", Value(1234.56), "   1.23456"},
        // Digits a double does not hold exactly would show a wrong figure.
        {"@n_19", Value(std::int64_t{1111111111111111111}), "###################"},
        {"@n_21.2", Value(1e17), "#####################"},
        // Digit patterns.
        {"@P######P", Value(std::int64_t{42}), "000042"},
        {"@P######P", Value(std::int64_t{1234567}), "######"},
        {"@p###-##p", Value(std::int64_t{12345}), "123-45"},
        {"@P<<#P", Value(std::int64_t{5}), "  5"},
        {"@P<<#PB", Value(std::int64_t{0}), "   "},
        // Eighteen digits: a whole number shows digit for digit, a double
        // only as far as it holds every whole number.
        {"@P###-###-###-#########P", Value(std::int64_t{922323720368547758}), "922-323-720-368547758"},
        {"@P##################P", Value(std::int64_t{123456789012345678}), "123456789012345678"},
        {"@P##################P", Value(1e15), "001000000000000000"},
        {"@P##################P", Value(1.2345678901234568e17), "##################"},
        // Dates.
        {"@D6", Value(std::int64_t{kFirstOfFebruary2026}), "01/02/2026"},
        {"@D6.", Value(std::int64_t{kFirstOfFebruary2026}), "01.02.2026"},
        {"D6.", Value(std::int64_t{kFirstOfFebruary2026}), "01.02.2026"},
        {"@d6-", Value(std::int64_t{kFirstOfFebruary2026}), "01-02-2026"},
        {"@D6B", Value(std::int64_t{0}), "          "},
        {"@D6.B", Value(std::int64_t{0}), "          "},
        {"@D6", Value(std::int64_t{0}), "28/12/1800"},
        {"@D6", Value(std::int64_t{-3}), "##########"},
        {"@D1", Value(std::int64_t{kFirstOfFebruary2026}), "02/01/26"},
        {"@D2", Value(std::int64_t{kFirstOfFebruary2026}), "02/01/2026"},
        {"@D5", Value(std::int64_t{kFirstOfFebruary2026}), "01/02/26"},
        // Times: hundredths after midnight plus one.
        {"@T4", Value(std::int64_t{timeOf(13, 5, 9, 99)}), "13:05:09"},
        {"@T4", Value(std::int64_t{1}), "00:00:00"},
        {"T4B", Value(std::int64_t{0}), "        "},
        {"@t1", Value(std::int64_t{timeOf(7, 30, 0)}), "07:30"},
        {"@T2", Value(std::int64_t{timeOf(7, 30, 0)}), "0730"},
        {"@T4.", Value(std::int64_t{timeOf(23, 59, 59)}), "23.59.59"},
        // Not a picture: the plain text of the value.
        {"@x5", Value(std::int64_t{12}), "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(format(c.value, c.picture), c.shown);
        // @x5 is no picture, so format gives the plain text 12 and the width check is skipped for
        // it; widths count characters, so Mülle is five wide.
        if (const auto picture = Picture::read(c.picture)) {
            EXPECT_EQ(static_cast<int>(characterCount(c.shown)), picture->width());
        }
    }
}

struct ParseCase {
    const char* picture;
    const char* typed;
    std::optional<Value> read; // std::nullopt: rejected
};

// Shorthands for the expected results: a whole number, a double, a text.
std::optional<Value> number(std::int64_t n) { return Value(n); }
std::optional<Value> real(double n) { return Value(n); }
std::optional<Value> text(const char* s) { return Value(std::string(s)); }
const std::optional<Value> rejected = std::nullopt;

TEST(Pictures, Parse)
{
    // Today is 12 December 2026, so 1.2 fills in 2026, and the two-digit year 47 reads as 1947, 79
    // years back, not 2047.
    ScopedTestClock fixed(LocalDateTime{2026, 12, 12, 10, 0, 0, 0});
    // Parse is stricter than date(): 31.02.2026 is rejected instead of carried into March. @D6
    // accepts points as well as slashes, and @D6.B accepts 01022026 with no separators at all.
    // Numbers accept group separators or none, an empty field reads 0, and a sign is accepted only
    // where the picture has one. With v2, digits alone get two implied decimals (5 is 0.05), but a
    // typed point is taken as written (12.5). Times accept hh:mm:ss, hhmm or an hour alone, and
    // 00:00:00 reads as 1.
    const ParseCase cases[] = {
        {"@s5", "Hallo", text("Hallo")},
        {"@s5", "Hallo   ", text("Hallo")},
        {"@s5", "Mülle", text("Mülle")},
        {"@s5", "Hallo!", rejected},
        {"@n3", "42", number(42)},
        {"@n3", " 7 ", number(7)},
        {"@n3", "", number(0)},
        {"@n3", "1000", rejected},
        {"@n3", "-5", rejected},          // no sign in the picture
        {"@n3", "4a", rejected},
        {"@n3", "4.5", rejected},
        {"@n-6", "-1234", number(-1234)},
        {"@n-6", "-1,234", number(-1234)},
        {"@n-6", "12345", number(12345)},
        {"@n-6", "-12345", rejected},     // "-12,345" is seven wide
        {"@n-13", "-", rejected},
        {"@n6-", "5-", number(-5)},
        {"@n9.2", "1234.5", real(1234.5)},
        {"@n9.2", "1,234.56", real(1234.56)},
        {"@n9.2", "1.234", rejected},     // three decimals
        {"@n12..2", "1.234,5", real(1234.5)},
        {"@n6v2", "123456", real(1234.56)},
        {"@n6v2", "5", real(0.05)},
        {"@n6v2", "12.5", real(12.5)},
        {"@n*9.2-", "****5.00-", real(-5)},       // as a star-filled entry shows it
        {"@n-*9.2", "-***5.00", real(-5)},
        {"@n10`2", "1.234,5", real(1234.5)},
        {"@n10.v2", "1.23456", real(1234.56)},     // the point groups, so it is no decimal point
        {"@n-13", "99999999999999999999", rejected},
        {"@P######P", "123456", number(123456)},
        {"@P######P", "42", number(42)},
        {"@P######P", "1234567", rejected},
        {"@P######P", "12a", rejected},
        {"@P######P", "-12", rejected},
        {"@P###-##P", "123-45", number(12345)},
        {"@P###-##P", "12345", number(12345)},
        {"@P##################P", "922323720368547758", number(922323720368547758)},
        {"@D6", "01/02/2026", number(kFirstOfFebruary2026)},
        {"@D6.", "1.2.2026", number(kFirstOfFebruary2026)},
        {"@D6.B", "01022026", number(kFirstOfFebruary2026)},
        {"@D6", "1.2.26", number(kFirstOfFebruary2026)},
        {"@D6", "1.2.47", number(date(2, 1, 1947))},   // two-digit years: 80 years back at most
        {"@D6", "1.2", number(kFirstOfFebruary2026)},  // the current year
        {"@D6", "29.12.1800", number(1)},
        {"@D6", "31.02.2026", rejected},
        {"@D6", "1.1.1700", rejected},
        {"@D6", "12.2026", rejected},
        {"@D6", "heute", rejected},
        {"@D6B", "  ", number(0)},
        {"@D2", "02/01/2026", number(kFirstOfFebruary2026)},
        {"@T4", "13:05:09", number(timeOf(13, 5, 9))},
        {"@T4", "1305", number(timeOf(13, 5, 0))},
        {"@T4", "7", number(timeOf(7, 0, 0))},
        {"@T4", "00:00:00", number(1)},
        {"@T4B", "", number(0)},
        {"@T4", "24:00", rejected},
        {"@T4", "13:60", rejected},
        {"@T4", "13h", rejected},
        {"@x5", "anything", text("anything")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " <- \"" + c.typed + "\"");
        const auto read = parse(c.typed, c.picture);
        // ASSERT ends the whole test at the first case whose acceptance differs.
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (read) {
            EXPECT_EQ(*read, *c.read);
        }
    }
}

TEST(Pictures, WhatIsShownReadsBackAsTheSameValue)
{
    ScopedTestClock fixed(LocalDateTime{2026, 12, 12, 10, 0, 0, 0});
    const char* pictures[] = {"@n3", "@n-6", "@n-13", "@n-14.", "@n06", "@n*9.2-", "@n10`2", "@n10.v2",
                              "@P######P", "@P###-##P", "@D6", "@D6.B", "@D2", "@T4", "@T4B"};
    // As a date, 82215 is 1 February 2026; as a time, 360001 is 01:00:00.
    const std::int64_t values[] = {0, 1, 7, 99, 365, 4711, 82215, 360001, 999999};
    for (const char* picture : pictures) {
        const auto p = Picture::read(picture);
        ASSERT_TRUE(p) << picture;
        for (std::int64_t v : values) {
            const std::string shown = p->format(Value(v));
            if (shown.find('#') != std::string::npos)
                continue; // too wide for this picture
            // A time comes back only with zero hundredths within one day: 360001 gives (360001 -
            // 1) % 100 = 0 and is kept, while 7 gives 6 and is skipped.
            if (p->kind() == PictureKind::Time && (v == 0 || v > kHundredthsPerDay || (v - 1) % 100 != 0))
                continue; // hundredths are not shown; 0 shows as midnight without B
            if (p->kind() == PictureKind::Date && v == 0 && !p->blankWhenZero())
                continue; // day 0 shows as a date that cannot be typed back
            const auto read = p->parse(shown);
            ASSERT_TRUE(read) << picture << " \"" << shown << "\"";
            // Compared as numbers, so a parse that gives a double for a whole value still passes.
            EXPECT_EQ(runtime::valueToNumber(*read), static_cast<double>(v)) << picture << " \"" << shown << "\"";
        }
    }
}

// On a German desktop the C library writes "1234,50" and reads "2.5" as 2;
// a picture shows and reads only its own separators whatever the locale.
TEST(Pictures, NumbersKeepTheirSeparatorsUnderAGermanLocale)
{
    testsupport::GermanLocale german;
    ASSERT_TRUE(german.active());
    // Each row must format to the shown text and parse back to the very same value, so values
    // exact in binary such as -0.25 and 1234567.0625 are used; @n(10.1) shows a negative in
    // parentheses, and @n_10`2 has a decimal comma without grouping.
    const FormatCase bothWays[] = {
        {"@n10.2", Value(1234.5), "  1,234.50"},
        {"@n12..2", Value(1234.5), "    1.234,50"},
        {"@n_10`2", Value(1234.5), "   1234,50"},
        {"@n-9.2", Value(-0.25), "    -0.25"},
        {"@n15.4", Value(1234567.0625), " 1,234,567.0625"},
        {"@n6v2", Value(12.34), "  1234"},
        {"@n(10.1)", Value(-98.5), "    (98.5)"},
    };
    for (const auto& c : bothWays) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(format(c.value, c.picture), c.shown);
        EXPECT_EQ(parse(c.shown, c.picture), std::optional<Value>(c.value));
    }
    // A point is still the decimal point of @n10.2 under the German locale; -2.5 fails there
    // because the picture has no sign, and in 2,5.1 the group comma is dropped wherever it stands,
    // giving 25.1.
    const ParseCase typed[] = {
        {"@n10.2", "2.5", real(2.5)},
        {"@n10.2", "-2.5", rejected},
        {"@n-10.2", "-1,234.5", real(-1234.5)},
        {"@n12..2", "2,5", real(2.5)},
        {"@n6v2", "12.5", real(12.5)},
        {"@n10.2", "2,5.1", real(25.1)},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.picture) + " <- \"" + c.typed + "\"");
        EXPECT_EQ(parse(c.typed, c.picture), c.read);
    }
}

TEST(Pictures, ReadingPictures)
{
    struct Row {
        const char* picture;
        bool known;
        PictureKind kind;
        int width;
    };
    // Widths count the whole shown text: @D6.B is 10 for dd.mm.yyyy and @T4B is 8 for hh:mm:ss. A
    // missing or zero width, a pattern without its closing P, an unknown date form, trailing
    // characters and a width too large all fail to read.
    const Row rows[] = {
        {"@s20", true, PictureKind::Text, 20},     {"S20", true, PictureKind::Text, 20},
        {"@n-13", true, PictureKind::Number, 13},  {"@P######P", true, PictureKind::Pattern, 6},
        {"@D6.B", true, PictureKind::Date, 10},    {"@T4B", true, PictureKind::Time, 8},
        {"@s", false, PictureKind::Text, 0},       {"@s0", false, PictureKind::Text, 0},
        {"@n", false, PictureKind::Number, 0},     {"@P######", false, PictureKind::Pattern, 0},
        {"@D9", false, PictureKind::Date, 0},      {"@s20x", false, PictureKind::Text, 0},
        {"", false, PictureKind::Text, 0},         {"@", false, PictureKind::Text, 0},
        {"@n99999999999", false, PictureKind::Number, 0},
    };
    for (const auto& r : rows) {
        const auto p = Picture::read(r.picture);
        ASSERT_EQ(p.has_value(), r.known) << r.picture;
        if (p) {
            EXPECT_EQ(p->kind(), r.kind) << r.picture;
            EXPECT_EQ(p->width(), r.width) << r.picture;
        }
    }
}

} // namespace
