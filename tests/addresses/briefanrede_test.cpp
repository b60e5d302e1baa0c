// The letter salutation as a pure rule, and its step on the thread's address.
#include "addresses/briefanrede.h"

#include <gtest/gtest.h>

#include <string>

#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/text/characters.h"

namespace {

struct SalutationCase {
    const char* anrede;
    const char* titel;
    const char* name;
    const char* expected;
};

const std::string Title20 = "Prof. Dr. Dr. h.c. X";           // 20 characters
const std::string Name30 = "Müller-Lüdenscheidt-Übermaßen"; // 29 characters
const std::string Name30Full = Name30 + "ö";               // 30, umlauts included

const SalutationCase kCases[] = {
    // The eight worked examples.
    {"Frau", "(KEIN)", "Weber", "Sehr geehrte Frau Weber,"},
    {"herr", "Dr.", "Schmidt", "Sehr geehrter Herr Dr. Schmidt,"},
    {"Herr", "(kein)", "Schmidt", "Sehr geehrter Herr Schmidt,"},
    {"Familie", "Dr.", "Weber", "Sehr geehrte Familie Weber,"},
    {"Frau", "Dr.", "", "Sehr geehrte Damen und Herren,"},
    {"Firma", "(KEIN)", "Weber", "Sehr geehrte Damen und Herren,"},
    {"Dr.", "(KEIN)", "Weber", "Sehr geehrte Damen und Herren,"},
    {"", "(KEIN)", "Weber", "Sehr geehrte Damen und Herren,"},
    // Case variants of the salutation and of "(KEIN)"; the title keeps its case.
    {"FRAU", "(Kein)", "Weber", "Sehr geehrte Frau Weber,"},
    {"frau", "dr.", "Weber", "Sehr geehrte Frau dr. Weber,"},
    {"HERR", "Prof.", "Meier", "Sehr geehrter Herr Prof. Meier,"},
    {"familie", "(KEIN)", "Weber", "Sehr geehrte Familie Weber,"},
    {"(keine)", "Dr.", "Weber", "Sehr geehrte Damen und Herren,"},
    // Blank-padded values as the fields hold them.
    {"Frau      ", "Dr.                 ", "Weber     ", "Sehr geehrte Frau Dr. Weber,"},
    // A blank title is no title: one blank before the name, never two.
    {"Frau", "", "Weber", "Sehr geehrte Frau Weber,"},
    {"Herr", "    ", "Schmidt", "Sehr geehrter Herr Schmidt,"},
    // Names of blanks only give the neutral line whatever else is set.
    {"Familie", "", "   ", "Sehr geehrte Damen und Herren,"},
    {"Herr", "Dr.", "   ", "Sehr geehrte Damen und Herren,"},
    // Leading blanks of the name stay.
    {"Frau", "(KEIN)", "  Weber", "Sehr geehrte Frau   Weber,"},
};

class Salutations : public ::testing::TestWithParam<SalutationCase> {};

TEST_P(Salutations, LineForSalutationTitleAndName)
{
    const SalutationCase& c = GetParam();
    EXPECT_EQ(addresses::Briefanrede(c.anrede, c.titel, c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, Salutations, ::testing::ValuesIn(kCases));

TEST(Salutation, SeventyOneCharactersAreCutToFiftyWithoutTheComma)
{
    // "Sehr geehrter Herr " (19) + 20-character title + blank + 30-character
    // name + comma: 71 characters; umlauts count as one character each.
    const std::string line = addresses::Briefanrede("Herr", Title20, Name30Full);
    const std::string full = "Sehr geehrter Herr " + Title20 + " " + Name30Full + ",";
    ASSERT_EQ(runtime::text::characterCount(full), 71u);
    EXPECT_EQ(runtime::text::characterCount(line), 50u);
    EXPECT_EQ(line, "Sehr geehrter Herr Prof. Dr. Dr. h.c. X Müller-Lüd");
    EXPECT_EQ(line.back(), 'd');
}

TEST(Salutation, GeneratesIntoTheThreadsAddressAndOverwritesATypedLine)
{
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    core::Adressen& adr = core::tables().ADR;
    adr.ANREDE = "Frau";
    adr.TITEL = "Dr.";
    adr.NAME = "Weber";
    adr.BRIEFANREDE = "Liebe Frau Weber,";
    addresses::GeneriereBriefanrede();
    EXPECT_EQ(adr.BRIEFANREDE.get(), "Sehr geehrte Frau Dr. Weber,");
    addresses::GeneriereBriefanrede();
    EXPECT_EQ(adr.BRIEFANREDE.get(), "Sehr geehrte Frau Dr. Weber,");
    EXPECT_EQ(adr.ANREDE.get(), "Frau");
    EXPECT_EQ(adr.NAME.get(), "Weber");
}

} // namespace
