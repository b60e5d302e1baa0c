/*
 * Tests the list thumb scale. KeyTable spreads 100 entries between a low and a high key, either as
 * text codes or as numbers, and maps a key to a thumb position from 0 to 101. A text build leaves
 * its state in textScale(), which CodeTableNext steps through one entry at a time, and that state
 * is shared across runtime threads. StepValueStart and StepValueNext give a floating-point
 * sequence that ends exactly on the high end. ThumbDragged and thumbWithoutTable turn a thumb
 * position or a scroll event into a list action, with or without a table.
 */
#include "core/lists/thumbscale.h"

#include "runtime/base/threaddata.h"
#include "runtime/text/characters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace core::lists;

namespace {

// The 26 letters A to Z only: a small alphabet whose scales can be worked out by hand.
bool asciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool asciiUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool asciiLower(char32_t c) { return c >= U'a' && c <= U'z'; }
// With these classes a build reads a 26-letter alphabet, a base-27 code in which each letter is
// its index plus one and any other character is 0.
const CharacterClasses AtoZ{&asciiLetter, &asciiUpper, &asciiLower};

// The build also leaves its scale in textScale(), which the tests read right after the call.
KeyTable textTable(int width, const char* low, const char* high, const CharacterClasses& classes = AtoZ)
{
    KeyTable table = KeyTable::text(width);
    table.build(low, high, classes);
    return table;
}

KeyTable numericTable(std::int32_t low, std::int32_t high)
{
    KeyTable table = KeyTable::numeric();
    table.build(low, high);
    return table;
}

// Expected scale state and selected entries for one low/high pair; codes are base-27 numbers of up
// to four characters after the common prefix.
struct WorkedExample {
    const char* low;
    const char* high;
    int width;
    const char* prefix;
    std::int64_t codeBase;
    std::int64_t codeTop;
    std::int64_t codeStep;
    std::vector<std::pair<int, const char*>> entries;
};

TEST(TextScale, WorkedExamplesEntryByEntry)
{
    // ABEL is 1·19683+2·729+5·27+12 = 21288 and ZAND is 26·19683+729+14·27+4 = 512869, so the step
    // is 491581/99 = 4965.46, cut to 4965. Entry 2 is 26253, digits 1,9,0,9, written AIAI because
    // digit 0 is shown as A. Entry 100 is the high code itself, not 21288+99·4965 = 512823. In the
    // second example the common prefix HERR leaves an empty low code, 0, and MANN is 257000, a
    // step of 2595.
    const WorkedExample examples[] = {
        {"ABEL", "ZANDER", 20, "", 21288, 512869, 4965,
         {{1, "ABEL"}, {2, "AIAI"}, {3, "AOVF"}, {50, "MKYA"}, {99, "YUQO"}, {100, "ZAND"}}},
        {"HERR", "HERRMANN", 20, "HERR", 0, 257000, 2595,
         {{1, "HERR"}, {2, "HERRACOC"}, {50, "HERRFLKL"}, {100, "HERRMANN"}}},
    };
    for (const auto& example : examples) {
        SCOPED_TRACE(std::string(example.low) + " / " + example.high);
        const KeyTable table = textTable(example.width, example.low, example.high);
        // The scale state is that of the build just made.
        const TextScale& scale = textScale();
        // The alphabet comes from AtoZ, not from the runtime character set.
        EXPECT_EQ(scale.AlphabetLength, 26);
        EXPECT_EQ(runtime::text::toUtf8(scale.CommonPrefix), example.prefix);
        EXPECT_EQ(scale.CodeBase, example.codeBase);
        EXPECT_EQ(scale.CodeTop, example.codeTop);
        EXPECT_EQ(scale.CodeStep, example.codeStep);
        for (const auto& [n, expected] : example.entries)
            EXPECT_EQ(table.textEntry(n), expected) << "entry " << n;
    }
}

TEST(TextScale, OneRecordTables)
{
    // A key that fills the width: every entry is the key itself.
    const KeyTable full = textTable(10, "KLEINSCHMI", "KLEINSCHMI");
    for (int n = 1; n <= KeyTableEntries; ++n)
        ASSERT_EQ(full.textEntry(n), "KLEINSCHMI") << "entry " << n;

    // A shorter key reaches up to its highest continuation.
    const KeyTable shorter = textTable(20, "HERR", "HERR");
    EXPECT_EQ(shorter.textEntry(1), "HERR");
    // The code is filled with Z, the last letter of the alphabet, up to four code characters.
    EXPECT_EQ(shorter.textEntry(100), "HERRZZZZ");
    for (int n = 2; n <= 99; ++n) {
        const std::string& entry = shorter.textEntry(n);
        ASSERT_EQ(entry.substr(0, 4), "HERR") << "entry " << n;
        ASSERT_EQ(entry.size(), 8u) << "entry " << n;
        // Not strictly ascending: digit 0 is written like digit 1.
        EXPECT_LT(compareUpperCased("HERR", entry), 0) << "entry " << n;
        EXPECT_LE(compareUpperCased(entry, "HERRZZZZ"), 0) << "entry " << n;
    }
}

TEST(TextScale, EqualCodesRepeatOneEntry)
{
    // The keys differ only in letter case of the code and beyond its fourth
    // character: no common prefix, equal upper-cased codes, CodeStep 0.
    const KeyTable table = textTable(20, "abcdX", "ABCDZ");
    EXPECT_EQ(textScale().CodeStep, 0);
    // With step 0 every entry is the base code, upper-cased and cut to four characters.
    for (int n = 1; n <= KeyTableEntries; ++n)
        ASSERT_EQ(table.textEntry(n), "ABCD") << "entry " << n;
}

TEST(TextScale, CharactersOutsideTheAlphabetCountAsDigitZero)
{
    struct Case {
        const char* low;
        std::int64_t codeBase;
    };
    // Base 27: A=1 ... Z=26; digits, punctuation and inner blanks are 0.
    const Case cases[] = {
        {"A1B", 1 * 19683 + 0 * 729 + 2 * 27},
        {"O'NEIL", 15 * 19683 + 0 * 729 + 14 * 27 + 5},
        {"A B", 1 * 19683 + 0 * 729 + 2 * 27},
        {"abel", 21288}, // upper-cased before it is read
        {"AB", 1 * 19683 + 2 * 729},
    };
    for (const auto& c : cases) {
        // CodeTableBuild takes the high key before the low one. "AB" leaves its last two digits 0,
        // as an inner blank gives 0 in "A B".
        CodeTableBuild(20, CodeTableLetters, 0, "ZZZZ", c.low, AtoZ);
        EXPECT_EQ(textScale().CodeBase, c.codeBase) << c.low;
    }
    // A generated digit 0 is written as the first letter.
    const KeyTable table = textTable(20, "A1", "Z");
    // Entry 1 keeps the low key as typed; from entry 2 on, a generated zero digit is written as A.
    EXPECT_EQ(table.textEntry(1), "A1");
    EXPECT_EQ(table.textEntry(2).substr(0, 1), "A");
}

TEST(TextScale, CommonPrefixKeepsTheLowKeysSpellingAndCodesAreUpperCased)
{
    // The prefix "Ma" keeps the low key's spelling. The rest of the low key, "IER", is padded with
    // a blank, a 0 digit, while the high code is filled up with Z. The first entry is prefix plus
    // low code.
    CodeTableBuild(20, CodeTableLetters, 0, "Mayr", "Maier", AtoZ);
    const TextScale& scale = textScale();
    EXPECT_EQ(runtime::text::toUtf8(scale.CommonPrefix), "Ma");
    EXPECT_EQ(runtime::text::toUtf8(scale.LowCode), "IER ");
    EXPECT_EQ(runtime::text::toUtf8(scale.HighCode), "YRZZ");
    EXPECT_EQ(CodeTableNext(), "MaIER ");
}

TEST(TextScale, AlphabetByClassFlags)
{
    struct Case {
        std::int32_t flags;
        std::uint8_t force;
        std::u32string alphabet;
    };
    const Case cases[] = {
        {CodeTableLetters, 0, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {CodeTableLetters | CodeTableLowerCase, 0, U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {CodeTableLowerCase, 0, U""}, // lower case counts only together with letters
        {CodeTableDigits, 0, U"0123456789"},
        {CodeTablePunctuation, 0, U" !\"#$%&'()*+,-./:;=?@[\\]^_`|~\u00A3"},
        {CodeTableDigits | CodeTableLetters, 0, U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {CodeTableDigits, 1, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, // force means letters
    };
    for (const auto& c : cases) {
        // High "Z" and low "A" stay fixed, so only the alphabet changes with flags and force.
        // Combined sets list digits, then upper case, then lower case.
        CodeTableBuild(20, c.flags, c.force, "Z", "A", AtoZ);
        EXPECT_EQ(textScale().Alphabet, c.alphabet) << "flags " << c.flags << " force " << int(c.force);
        EXPECT_EQ(textScale().AlphabetLength, static_cast<std::int32_t>(c.alphabet.size()));
    }
}

TEST(TextScale, RuntimeAlphabetIsTheUpperCaseLettersOfTheCharacterSet)
{
    CodeTableBuild(30, CodeTableLetters, 0, "ZANDER", "ABEL");
    const TextScale& scale = textScale();
    EXPECT_EQ(scale.Alphabet, runtime::text::upperCaseAlphabet());
    EXPECT_EQ(scale.Alphabet.substr(0, 26), U"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (char32_t umlaut : {U'Ä', U'Ö', U'Ü'})
        EXPECT_NE(scale.Alphabet.find(umlaut), std::u32string::npos);
    // Code order: the letters of codes 80..9F come before À.
    EXPECT_LT(scale.Alphabet.find(U'Š'), scale.Alphabet.find(U'À'));

    // An umlaut is one character of the key and one digit of the code.
    const KeyTable table = textTable(30, "ÄRGER", "ÖLMANN", runtimeCharacterClasses());
    EXPECT_EQ(table.textEntry(1), "ÄRGE");
    EXPECT_EQ(table.textEntry(100), "ÖLMA");
    // The base is the alphabet length plus one because digit 0 is reserved for characters outside
    // the alphabet.
    const std::int64_t base = textScale().AlphabetLength + 1;
    const auto digit = [&](char32_t c) { return static_cast<std::int64_t>(textScale().Alphabet.find(c)) + 1; };
    EXPECT_EQ(textScale().CodeBase, ((digit(U'Ä') * base + digit(U'R')) * base + digit(U'G')) * base + digit(U'E'));
    for (int n = 2; n <= 99; ++n) {
        ASSERT_LT(compareUpperCased("ÄRGE", table.textEntry(n)), 0) << "entry " << n;
        ASSERT_LT(compareUpperCased(table.textEntry(n), "ÖLMA"), 0) << "entry " << n;
    }

    // A short single key is extended with the last letter of the alphabet.
    const KeyTable single = textTable(20, "HERR", "HERR", runtimeCharacterClasses());
    EXPECT_EQ(single.textEntry(100), "HERR" + runtime::text::toUtf8(std::u32string(4, scale.Alphabet.back())));
}

TEST(TextScale, EntriesAreCutToTheKeyWidth)
{
    // Width 6: the prefix and the code would be 8 characters.
    const KeyTable table = textTable(6, "HERR", "HERRMANN");
    EXPECT_EQ(table.textEntry(1), "HERR");
    // Entry 2 is "HERRACOC" from the worked example, cut to six characters; entry 1 is shorter
    // than the width and stays whole.
    EXPECT_EQ(table.textEntry(2), "HERRAC");
    EXPECT_EQ(table.textEntry(100), "HERRMA");
}

// The entry taken under first moves the counter to 1, and the next call under second gives entry
// 2. The text scale does not belong to a ThreadData, unlike the table buffers.
TEST(TextScale, StateIsSharedByAllRuntimeThreads)
{
    runtime::ThreadData first;
    runtime::ThreadData second;
    {
        runtime::ScopedThreadData scope(first);
        CodeTableBuild(20, CodeTableLetters, 0, "ZANDER", "ABEL", AtoZ);
        EXPECT_EQ(CodeTableNext(), "ABEL");
    }
    runtime::ScopedThreadData scope(second);
    EXPECT_EQ(textScale().CodeCounter, 1);
    EXPECT_EQ(CodeTableNext(), "AIAI");
}

TEST(NumericScale, SpreadsLinearlyAndTruncates)
{
    struct Case {
        std::int32_t low;
        std::int32_t high;
        std::vector<std::pair<int, std::int32_t>> entries;
    };
    // For 1..1000 the step is 999/99 = 10.09, so entry 2 is 11.09, cut to 11, and entry 50 is
    // 1+49·10.09 = 495.45, cut to 495.
    const Case cases[] = {
        {1, 1000, {{1, 1}, {2, 11}, {50, 495}, {99, 989}, {100, 1000}}},
        {42, 42, {{1, 42}, {2, 42}, {50, 42}, {99, 42}, {100, 42}}},
        // Truncation toward zero, not down: -50 + 100/99 is -48.99.
        {-50, 50, {{1, -50}, {2, -48}, {99, 48}, {100, 50}}},
    };
    for (const auto& c : cases) {
        const KeyTable table = numericTable(c.low, c.high);
        for (const auto& [n, expected] : c.entries)
            EXPECT_EQ(table.numericEntry(n), expected) << c.low << ".." << c.high << " entry " << n;
    }
    // For 1..100 the step is exactly 1, so entry n is n.
    const KeyTable hundred = numericTable(1, 100);
    for (int n = 1; n <= KeyTableEntries; ++n)
        ASSERT_EQ(hundred.numericEntry(n), n);
    const KeyTable single = numericTable(7, 7);
    for (int n = 1; n <= KeyTableEntries; ++n)
        ASSERT_EQ(single.numericEntry(n), 7);
}

TEST(NumericScale, LastValueIsTheHighEndExactly)
{
    // The first call gives low, and after 99 more calls the sequence lands on high exactly, even
    // for 0.1..0.7 and for a high below low; ScaleCounter counts all 100 calls.
    const std::pair<double, double> ends[] = {{0.1, 0.7}, {1, 1000}, {-3.3, 1e9 + 0.3}, {5, -5}};
    for (const auto& [low, high] : ends) {
        StepValueStart(low, high);
        EXPECT_EQ(StepValueNext(), low);
        double last = 0;
        for (int n = 2; n <= KeyTableEntries; ++n)
            last = StepValueNext();
        EXPECT_EQ(last, high) << low << ".." << high;
        EXPECT_EQ(numericScale().ScaleCounter, 100);
    }
}

TEST(ThumbPosition, TextKeyAgainstTheTable)
{
    const KeyTable table = textTable(20, "ABEL", "ZANDER");
    struct Case {
        const char* key;
        int position;
    };
    // The position is the first entry at or above the key, except that a key at or below entry 1
    // gives 0 and one above entry 100 gives 101. Thus ABELA lies above ABEL and under AIAI, giving
    // 2, and MKXZZ gives 50.
    const Case cases[] = {
        {"ABEL", 0},   // the first record
        {"abel", 0},   // the key is upper-cased
        {"AAA", 0},    // below the first entry
        {"ABELA", 2},  // just above entry 1: position 1 never occurs
        {"AIAI", 2},
        {"MKYA", 50},
        {"MKXZZ", 50},
        {"MKYAB", 51},
        {"YUQO", 99},
        {"ZAND", 100},
        {"ZANDER", 101}, // longer than prefix and code beyond the last entry
        {"ZZ", 101},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.thumbPosition(c.key), std::optional<std::uint8_t>(c.position)) << c.key;
}

TEST(ThumbPosition, UsesTheCollationItIsGiven)
{
    const KeyTable table = textTable(20, "ABEL", "ZANDER");
    // By character code an umlaut sorts after Z ...
    EXPECT_EQ(table.thumbPosition("ÄRGER"), std::optional<std::uint8_t>(101));
    // ... while a German collation puts it beside its base letter.
    const KeyCompare german = [](std::string_view left, std::string_view right) {
        auto fold = [](std::string_view text) {
            std::u32string characters = runtime::text::toCodePoints(runtime::text::upper(text));
            for (char32_t& c : characters)
                c = c == U'Ä' ? U'A' : c == U'Ö' ? U'O' : c == U'Ü' ? U'U' : c;
            return runtime::text::toUtf8(characters);
        };
        return compareUpperCased(fold(left), fold(right));
    };
    // With umlauts folded, ÄRGER falls among the A keys near the start, exactly where ARGER falls.
    const auto position = table.thumbPosition("ÄRGER", german);
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(*position, table.thumbPosition("ARGER").value());
    EXPECT_LT(*position, 10);
}

TEST(ThumbPosition, NumericKeyAndOrdersWithoutTable)
{
    const KeyTable table = numericTable(1, 1000);
    // Same rule as for text: 1 equals entry 1 and gives 0, 11 equals entry 2, 12 goes to entry 3
    // (21), 496 to entry 51, and 990 to entry 100.
    const std::pair<std::int32_t, int> cases[] = {{0, 0}, {1, 0}, {2, 2}, {11, 2}, {12, 3}, {495, 50},
                                                  {496, 51}, {989, 99}, {990, 100}, {1000, 100}, {1001, 101}};
    for (const auto& [key, position] : cases)
        EXPECT_EQ(table.thumbPosition(key), std::optional<std::uint8_t>(position)) << key;

    // An empty KeyTable, or a text key against a numeric table, gives no position at all.
    EXPECT_FALSE(KeyTable().thumbPosition("ABEL").has_value());
    EXPECT_FALSE(KeyTable().thumbPosition(5).has_value());
    EXPECT_FALSE(table.thumbPosition("ABEL").has_value());

    // Before its first build a text table is blank: any key is above it.
    const KeyTable blank = KeyTable::text(20);
    // A blank table holds only blank entries: any non-empty key lies above it, while an empty key
    // gives 0.
    EXPECT_EQ(blank.thumbPosition("A"), std::optional<std::uint8_t>(101));
    EXPECT_EQ(blank.thumbPosition(""), std::optional<std::uint8_t>(0));
}

TEST(ThumbDrag, Decisions)
{
    struct Case {
        int thumb;
        bool hasTable;
        ThumbDragAction action;
        int entry;
    };
    // With a table, a thumb of 1 or less scrolls to the top, 100 or more to the bottom, and 2..99
    // locates that entry. Without a table, the middle positions do nothing. entry is 0 whenever no
    // entry is located.
    const Case cases[] = {
        {-2, true, ThumbDragAction::ScrollTop, 0},
        {0, true, ThumbDragAction::ScrollTop, 0},
        {1, true, ThumbDragAction::ScrollTop, 0},
        {2, true, ThumbDragAction::LocateEntry, 2},
        {50, true, ThumbDragAction::LocateEntry, 50},
        {99, true, ThumbDragAction::LocateEntry, 99},
        {100, true, ThumbDragAction::ScrollBottom, 0},
        {101, true, ThumbDragAction::ScrollBottom, 0}, // never reads past entry 100
        {0, false, ThumbDragAction::ScrollTop, 0},
        {1, false, ThumbDragAction::ScrollTop, 0},
        {50, false, ThumbDragAction::Nothing, 0},
        {100, false, ThumbDragAction::ScrollBottom, 0},
    };
    for (const auto& c : cases) {
        const ThumbDrag drag = ThumbDragged(c.thumb, c.hasTable);
        EXPECT_EQ(drag.action, c.action) << c.thumb << (c.hasTable ? " with table" : " without table");
        EXPECT_EQ(drag.entry, c.entry) << c.thumb;
    }
}

TEST(ThumbDrag, LocatesTheEntryOfTheTable)
{
    // The locate value of a drag to 50 is entry 50, the first key of the page.
    const KeyTable table = textTable(20, "ABEL", "ZANDER");
    // hasTable is true once the text table has been built.
    const ThumbDrag drag = ThumbDragged(50, table.hasTable());
    ASSERT_EQ(drag.action, ThumbDragAction::LocateEntry);
    EXPECT_EQ(table.textEntry(drag.entry), "MKYA");
}

TEST(ThumbWithoutTable, AfterScrollEvents)
{
    struct Case {
        bool pageFull;
        long unread;
        int event;
        int thumb;
    };
    // In these cases a page that is not full gives 0, and a full page with nothing unread gives
    // 50. With records unread, an upward event gives 0 and a downward one gives 100.
    const Case cases[] = {
        {false, 0, ScrollPageDown, 0}, {false, 3, ScrollToBottom, 0},
        {true, 0, ScrollRowDown, 50},  {true, 0, ScrollToTop, 50},
        {true, 1, ScrollRowUp, 0},     {true, 4, ScrollPageUp, 0}, // reached the first record
        {true, 1, ScrollRowDown, 100}, {true, 3, ScrollPageDown, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thumbWithoutTable(c.pageFull, c.unread, c.event), c.thumb)
            << c.pageFull << " " << c.unread << " " << c.event;
}

} // namespace
