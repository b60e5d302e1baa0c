// The first letter of a key as the keys' German order compares letters:
// whatever its case and accents, and where positioning finds its first key.
#include "runtime/storage/collation.h"

#include <gtest/gtest.h>

#include <string>

using runtime::storage::beginsWithKeyLetter;
using runtime::storage::compareKeyTexts;
using runtime::storage::keyLetterStart;

namespace {

TEST(KeyLetters, ATextBeginsWithALetterInAnyOfItsForms)
{
    struct Case {
        const char* text;
        char32_t letter;
        bool begins;
    };
    const Case cases[] = {
        {"Anwälte", U'a', true},  {"ärzte", U'a', true},     {"Äalin", U'A', true},    {"Anwälte", U'ä', true},
        {"ärzte", U'Ä', true},    {"Öztürk", U'o', true},    {"über", U'U', true},     {"A\u0308rzte", U'ä', true},
        {"Bäcker", U'a', false},  {"Ängel", U'b', false},    {" Anfang", U'a', false}, {"", U'a', false},
        {"12", U'1', true},       {"30", U'1', false},       {"ßler", U's', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(beginsWithKeyLetter(c.text, c.letter), c.begins)
            << c.text << " / U+" << std::hex << unsigned(c.letter);
}

TEST(KeyLetters, PositioningAtALettersStartFindsItsFirstKeyInEveryForm)
{
    struct Case {
        char32_t letter;
        const char* start;
    };
    const Case cases[] = {{U'ä', "a"}, {U'Ä', "A"}, {U'a', "a"}, {U'ü', "u"}, {U'é', "e"}, {U'5', "5"}, {U'ß', "ß"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(keyLetterStart(c.letter), c.start);
    }
    // No key beginning with the letter sorts before its start, not even the
    // bare letter itself or its umlaut alone.
    for (const char* key : {"A", "a", "Ä", "ä", "Äalin", "Aachen", "Anwälte", "ärzte"})
        EXPECT_GE(compareKeyTexts(key, keyLetterStart(U'ä')), 0) << key;
}

} // namespace
