/*
 * Checks the text helpers against the Windows-1252 code page: case mapping of UTF-8 strings, the
 * character classes of single code points, the upper-case alphabet, and clipping of spaces.
 * Mapping keeps every character storable in that code page, and broken UTF-8 passes through byte
 * for byte.
 */
#include "runtime/text/characters.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using namespace runtime::text;

namespace {

struct CaseMapping {
    const char* input;
    const char* upper;
    const char* lower;
};

TEST(Characters, UpperAndLowerOfGermanTexts)
{
    // Each row is the input, its upper form and its lower form; lowering leaves an input that is
    // already lower case as it is.
    const CaseMapping cases[] = {
        {"müller", "MÜLLER", "müller"},
        {"Äpfel Öl Übel", "ÄPFEL ÖL ÜBEL", "äpfel öl übel"},
        // ß has no one-character capital: the width of a fixed text must not change.
        {"Straße", "STRAßE", "straße"},
        {"  (keine) 12 ", "  (KEINE) 12 ", "  (keine) 12 "},
        {"éàçñø", "ÉÀÇÑØ", "éàçñø"},
        {"šœžÿ", "ŠŒŽŸ", "šœžÿ"},
        // µ and ƒ would leave the stored character set: they stay.
        {"µƒ", "µƒ", "µƒ"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upper(c.input), c.upper) << c.input;
        EXPECT_EQ(lower(c.input), c.lower) << c.input;
    }
}

TEST(Characters, InvalidUtf8PassesThroughUnchanged)
{
    // Only a and b are whole characters; each of the other four bytes counts as one character,
    // giving 6, and upper-casing changes a and b alone.
    const std::string broken = std::string("a\xC3") + "b\xFF" + "\xE2\x82";
    EXPECT_EQ(upper(broken), std::string("A\xC3") + "B\xFF" + "\xE2\x82");
    EXPECT_EQ(characterCount(broken), 6u);
    EXPECT_EQ(toCodePoints("\xC0\x80"), std::u32string(U"\uFFFD\uFFFD")) << "overlong form";
}

TEST(Characters, ClassesAgreeWithCaseMappingOverTheWholeCodePage)
{
    for (int code = 1; code <= 255; ++code) {
        const char32_t c = fromWindows1252(static_cast<unsigned char>(code));
        if (c == 0)
            continue;
        SCOPED_TRACE(code);
        // The classes are tied to the mappings: upper case means a letter that upper-casing leaves
        // alone, so a letter whose capital is not storable counts as both upper and lower.
        EXPECT_EQ(isUpper(c), isAlpha(c) && toUpper(c) == c);
        EXPECT_EQ(isLower(c), isAlpha(c) && toLower(c) == c);
        // Upper-casing a stored character keeps it storable, and is stable.
        EXPECT_GE(toWindows1252(toUpper(c)), 0);
        EXPECT_EQ(toUpper(toUpper(c)), toUpper(c));
        if (isAlpha(c)) {
            EXPECT_TRUE(isUpper(toUpper(c)));
        }
        // Every code that is used reads back as itself, so no two codes share a character.
        EXPECT_EQ(toWindows1252(c), code);
    }
}

TEST(Characters, ClassesOfSingleCharacters)
{
    struct Row {
        char32_t c;
        bool alpha, up, low;
    };
    // ß counts as both cases, since neither mapping changes it; ×, ÷ and € are not letters.
    const Row rows[] = {
        {U'A', true, true, false},  {U'z', true, false, true},   {U'Ä', true, true, false},
        {U'ö', true, false, true},  {U'ß', true, true, true},    {U'5', false, false, false},
        {U' ', false, false, false}, {U'-', false, false, false}, {U'×', false, false, false},
        {U'÷', false, false, false}, {U'Ÿ', true, true, false},  {U'€', false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<std::uint32_t>(r.c));
        EXPECT_EQ(isAlpha(r.c), r.alpha);
        EXPECT_EQ(isUpper(r.c), r.up);
        EXPECT_EQ(isLower(r.c), r.low);
    }
}

TEST(Characters, UpperCaseAlphabetInCodeOrder)
{
    // The order check compares Windows-1252 codes, not Unicode values, so Š and Ÿ come before À.
    const std::u32string alphabet = upperCaseAlphabet();
    // Plain letters first, in order, then the code page's own upper-case letters.
    ASSERT_GE(alphabet.size(), 26u);
    EXPECT_EQ(alphabet.substr(0, 26), U"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (char32_t c : std::u32string_view(U"ÄÖÜßŠŽŸÀÞ"))
        EXPECT_NE(alphabet.find(c), std::u32string::npos) << static_cast<std::uint32_t>(c);
    for (char32_t c : std::u32string_view(U"äöüaz0-€"))
        EXPECT_EQ(alphabet.find(c), std::u32string::npos) << static_cast<std::uint32_t>(c);
    // In ascending code order.
    for (std::size_t i = 1; i < alphabet.size(); ++i)
        EXPECT_LT(toWindows1252(alphabet[i - 1]), toWindows1252(alphabet[i]));
    EXPECT_NE(lowerCaseAlphabet().find(U'ä'), std::u32string::npos);
}

TEST(Characters, Clip)
{
    // clip removes trailing spaces only and clipLeft leading ones; a string of spaces clips to
    // empty.
    EXPECT_EQ(clip("Müller   "), "Müller");
    EXPECT_EQ(clip("  a b  "), "  a b");
    EXPECT_EQ(clip("    "), "");
    EXPECT_EQ(clipLeft("  a b  "), "a b  ");
    // A temporary gives a string of its own, never a view into freed memory.
    const auto clipped = clip(std::string("Meier") + "     ");
    // With auto, the declared type is exactly what clip returns for a temporary: a std::string.
    static_assert(std::is_same_v<decltype(clipped), const std::string>);
    EXPECT_EQ(clipped, "Meier");
    EXPECT_EQ(clipLeft(std::string("   x ")), "x ");
}

} // namespace
