/*
 * Tests parsing, lookup, change and writing back of INI text through IniDocument, with no files
 * involved. Each test walks a table of cases and uses SCOPED_TRACE so that a failure names its
 * case. Lookups go through parse then value, where an absent entry comes back as std::nullopt.
 * Changes go through parse, setValue and text, and the result is compared byte for byte and then
 * parsed again to check the round trip.
 */
#include "runtime/settings/inidocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using runtime::settings::IniDocument;

namespace {

// One lookup case: a trace name, the text to parse, the section and key to ask for, and the
// expected value, where std::nullopt means the entry must be absent.
struct LookupCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(IniDocument, Lookup)
{
    // Uses CR LF line ends and a blank line between sections, so lookups are checked across line
    // ends the file itself uses.
    const char* placement = "[Main]\r\nMaximize=No\r\nXPosit=12\r\n\r\n[Adressen]\r\nXPosit=300\r\n";
    // Together the cases pin down these rules: names match without regard to case, umlauts
    // included; blanks around names and values are trimmed, but quoted values keep theirs; a value
    // runs from the first '=' on; comment lines and keys before any section are not keys; and of
    // duplicate sections or keys the first one wins.
    const LookupCase cases[] = {
        {"plain", placement, "Main", "XPosit", "12"},
        {"second section", placement, "Adressen", "XPosit", "300"},
        {"missing section", placement, "Download", "XPosit", std::nullopt},
        {"missing key", placement, "Adressen", "Width", std::nullopt},
        {"odd case", placement, "mAIN", "xposit", "12"},
        {"umlauts in either case", "[Übersicht]\nSchlüssel=3\n", "übersicht", "SCHLÜSSEL", "3"},
        {"blanks around", "  [ Main ]  \n  XPosit =  12  \n", "Main", "XPosit", "12"},
        {"quoted value keeps its blanks", "[Main]\nTitle=\"  a b \"\n", "Main", "Title", "  a b "},
        {"equals sign in value", "[Main]\nFilter=a=b\n", "Main", "Filter", "a=b"},
        {"empty value", "[Main]\nWidth=\n", "Main", "Width", ""},
        {"comment is no key", "[Main]\n;XPosit=5\n#YPosit=6\n", "Main", "XPosit", std::nullopt},
        {"key before any section", "XPosit=5\n[Main]\n", "Main", "XPosit", std::nullopt},
        {"first of two sections wins", "[Main]\nA=1\n[MAIN]\nA=2\nB=3\n", "Main", "A", "1"},
        {"first of two keys wins", "[Main]\nA=1\na=2\n", "Main", "A", "1"},
        {"garbage lines are skipped", "[Main\nnonsense\n=7\n[Main]\n]]][\nA=1", "Main", "A", "1"},
        {"no line end at all", "[Main]\nA=1", "Main", "A", "1"},
        {"byte-order mark", "\xEF\xBB\xBF[Main]\nA=1\n", "Main", "A", "1"},
        {"empty file", "", "Main", "A", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IniDocument::parse(c.content).value(c.section, c.key), c.expected);
    }
}

// One change case: the text before, the section, key and value given to setValue, and the exact
// text expected afterwards.
struct ChangeCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(IniDocument, ChangesTouchOnlyTheKey)
{
    // The expected texts show how a change is made: a replaced value keeps the key's spelling and
    // whatever comes before the '=', so "xposit = 1" becomes "xposit =10". A new key goes after
    // the section's last key but before its blank lines. A file with no line end at all gets CR
    // LF, while any other file keeps its own line ends. A value with outer blanks is written in
    // quotes.
    const ChangeCase cases[] = {
        {"new file", "", "Main", "XPosit", "10", "[Main]\r\nXPosit=10\r\n"},
        {"replace keeps spelling, comments and order",
         "; placement\n[main]\nxposit = 1\nYPosit=2\n\n[Other]\nA=1\n", "Main", "XPosit", "10",
         "; placement\n[main]\nxposit =10\nYPosit=2\n\n[Other]\nA=1\n"},
        {"new key goes before the blank lines of its section", "[Main]\nA=1\n\n\n[Other]\nB=2\n", "Main", "C",
         "3", "[Main]\nA=1\nC=3\n\n\n[Other]\nB=2\n"},
        {"new key in the last section", "[Main]\nA=1\n", "main", "B", "2", "[Main]\nA=1\nB=2\n"},
        {"new section after a last line without line end", "[A]\nx=1", "Main", "k", "v",
         "[A]\nx=1\n[Main]\nk=v\n"},
        {"new key after a header without line end", "[Main]", "Main", "k", "v", "[Main]\r\nk=v\r\n"},
        {"line ends of the file are kept", "[Main]\r\nA=1\r\n", "Main", "B", "2", "[Main]\r\nA=1\r\nB=2\r\n"},
        {"byte-order mark is kept", "\xEF\xBB\xBF[Main]\nA=1\n", "Main", "A", "2", "\xEF\xBB\xBF[Main]\nA=2\n"},
        {"value with outer blanks is quoted", "[Main]\nA=1\n", "Main", "A", " x ", "[Main]\nA=\" x \"\n"},
        {"only the first of two keys changes", "[Main]\nA=1\nA=2\n", "Main", "A", "9", "[Main]\nA=9\nA=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument document = IniDocument::parse(c.before);
        document.setValue(c.section, c.key, c.value);
        EXPECT_EQ(document.text(), c.after);
        // Parsing the written text again must give back exactly the value that was set, so " x "
        // comes back without its quotes and with its blanks.
        EXPECT_EQ(IniDocument::parse(document.text()).value(c.section, c.key), c.value);
    }
}

TEST(IniDocument, ALastLineEndingInALoneCarriageReturnKeepsItsValue)
{
    // The carriage return ends the line (or is what is left of a cut CR LF),
    // whatever the file's own line ends are and whatever is written after it.
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    };
    // In each case the trailing lone CR after "B=2" is turned into a full CR LF before anything is
    // appended. The appended line then uses the file's own line end: LF in the first case, CR LF
    // in the second. This keeps B's value "2" rather than "2\r".
    const Case cases[] = {
        {"[Main]\nA=1\nB=2\r", "Main", "C", "[Main]\nA=1\nB=2\r\nC=3\n"},
        {"[Main]\r\nA=1\r\nB=2\r", "Main", "C", "[Main]\r\nA=1\r\nB=2\r\nC=3\r\n"},
        {"[Main]\nB=2\r", "Other", "C", "[Main]\nB=2\r\n[Other]\nC=3\n"},
        {"[Main]\nB=2\r", "Main", "A", "[Main]\nB=2\r\nA=3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        IniDocument document = IniDocument::parse(c.before);
        // B must read as "2" even before any change, so the lone CR is never counted as part of
        // the value.
        EXPECT_EQ(document.value("Main", "B"), "2");
        document.setValue(c.section, c.key, "3");
        EXPECT_EQ(document.text(), c.after);
        EXPECT_EQ(IniDocument::parse(document.text()).value("Main", "B"), "2");
        EXPECT_EQ(IniDocument::parse(document.text()).value(c.section, c.key), "3");
    }
}

TEST(IniDocument, UnchangedDocumentGivesBackItsBytes)
{
    // These texts cover an empty file, no line ends at all, blank lines only, mixed line ends with
    // junk, a byte-order mark and a trailing lone CR. For each one, an unchanged document must
    // give back exactly the bytes it was parsed from.
    const char* texts[] = {"", "[A]", "\n\n", "[A]\r\nx=1\n; mixed\r\n  junk  ", "\xEF\xBB\xBF;only a comment",
                           "[A]\nx=1\r"};
    for (const char* text : texts)
        EXPECT_EQ(IniDocument::parse(text).text(), text);
}

} // namespace
