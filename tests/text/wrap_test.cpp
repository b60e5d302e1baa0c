// Breaking a line into lines that fit: at blanks, a word too wide for any
// line between its characters, an item of a list going on under its text.
#include "runtime/text/wrap.h"

#include <gtest/gtest.h>

#include <algorithm>

using runtime::text::wrapLine;
using Lines = std::vector<std::string>;

namespace {

// Every character one unit wide; `width` units fit.
runtime::text::LineFits upTo(int width)
{
    return [width](std::string_view line) {
        const auto characters = std::count_if(line.begin(), line.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
        return characters <= width;
    };
}

TEST(WrapLine, BreaksAtBlanksAndIndentsWhatFollows)
{
    struct Case {
        const char* line;
        int width;
        Lines lines;
    };
    const Case cases[] = {
        {"kurz", 10, {"kurz"}},
        {"", 10, {""}},
        {"genau zehn", 10, {"genau zehn"}},
        {"eins zwei drei vier", 10, {"eins zwei", "drei vier"}},
        {"eins  zwei drei", 10, {"eins  zwei", "drei"}},     // blanks inside a line stay
        {"eins zwei     drei", 10, {"eins zwei", "drei"}},   // the blanks at a break go
        {"  eingerückt und weiter", 12, {"  eingerückt", "  und weiter"}},
        {"  - Punkt mit Text", 12, {"  - Punkt", "    mit Text"}},
        {"* Punkt mit Text", 9, {"* Punkt", "  mit", "  Text"}},
        {"Übersicht über Ämter", 10, {"Übersicht", "über Ämter"}}, // characters, not bytes
        {"abcdefghijklmno", 6, {"abcdef", "ghijkl", "mno"}},
        {"ab äöüäöüäöü cd", 5, {"ab", "äöüäö", "üäöü", "cd"}},
        {"       ", 3, {"       "}}, // blanks alone show nothing to break
        {"x", 0, {"x"}},        // no room at all: still progress, one character a line
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapLine(c.line, upTo(c.width)), c.lines) << '"' << c.line << "\" in " << c.width;
}

} // namespace
