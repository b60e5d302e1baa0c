#include "core/lists/locator.h"

#include "runtime/base/variable.h"
#include "runtime/storage/collation.h"
#include "runtime/ui/keycodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace core::lists;
namespace Keys = runtime::ui::KeyCodes;

namespace {

// A list reduced to what the locators touch: keys in view order (the keys'
// German order) and the selected one. Locating selects the first key equal
// or greater, or the last when the value lies beyond every key, as
// positioning the page does.
class FakeList {
public:
    FakeList(std::vector<std::string> keys, std::size_t selected, bool numeric = false)
        : keys_(std::move(keys)), selected_(selected), numeric_(numeric)
    {
    }

    const std::string& selected() const { return keys_[selected_]; }
    int steps() const { return steps_; }

    void type(char32_t c)
    {
        const FirstLetterOutcome outcome = firstLetterLocator(c, selected(), [this]() -> std::optional<std::string> {
            ++steps_;
            if (selected_ + 1 == keys_.size())
                return std::nullopt;
            return keys_[++selected_];
        });
        if (outcome.action == FirstLetterAction::Locate)
            locate(outcome.locateValue);
    }

    void locate(const std::string& value)
    {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (!below(keys_[i], value)) {
                selected_ = i;
                return;
            }
        }
        selected_ = keys_.size() - 1;
    }

private:
    bool below(const std::string& key, const std::string& value) const
    {
        if (numeric_)
            return runtime::valueToNumber(key) < runtime::valueToNumber(value);
        return runtime::storage::compareKeyTexts(key, value) < 0;
    }

    std::vector<std::string> keys_;
    std::size_t selected_;
    bool numeric_;
    int steps_ = 0;
};

struct Typing {
    char32_t typed;
    const char* selected; // the key selected afterwards
};

void expectSequence(FakeList& list, const std::vector<Typing>& typing)
{
    for (const auto& t : typing) {
        list.type(t.typed);
        EXPECT_EQ(list.selected(), t.selected) << "after typing U+" << std::hex << static_cast<unsigned>(t.typed);
    }
}

TEST(FirstLetterLocator, StepsThroughTheRecordsOfALetterAndStartsAgain)
{
    FakeList list({"HAHN", "HERR", "HUBER", "IMHOF"}, 3);
    expectSequence(list, {{U'H', "HAHN"}, {U'H', "HERR"}, {U'h', "HUBER"}, {U'H', "HAHN"}, {U'I', "IMHOF"},
                          {U'A', "HAHN"}, {U'X', "IMHOF"}});
}

TEST(FirstLetterLocator, StartsAgainAfterTheLastRecordOfTheTable)
{
    // The last record begins with the letter: the step finds nothing below.
    FakeList list({"ABEL", "HAHN", "HERR"}, 2);
    expectSequence(list, {{U'H', "HAHN"}, {U'H', "HERR"}, {U'H', "HAHN"}});
}

TEST(FirstLetterLocator, IgnoresBlanksAndControlCharactersWithoutStepping)
{
    FakeList list({"HAHN", "HERR"}, 0);
    for (char32_t c : {U'\0', U' ', U'\t', U'\x1b'}) {
        list.type(c);
        EXPECT_EQ(list.selected(), "HAHN");
    }
    EXPECT_EQ(list.steps(), 0);

    const FirstLetterOutcome outcome = firstLetterLocator(U'X', "HAHN", [] {
        ADD_FAILURE() << "no step when the selected key begins with another character";
        return std::optional<std::string>();
    });
    EXPECT_EQ(outcome.action, FirstLetterAction::Locate);
    EXPECT_EQ(outcome.locateValue, "X");
}

TEST(FirstLetterLocator, UmlautsAndCaseAreOneCharacter)
{
    FakeList list({"ÖLMANN", "ÖSTER", "PAUL"}, 0);
    expectSequence(list, {{U'ö', "ÖSTER"}, {U'Ö', "ÖLMANN"}});
    // Located without its accents: a key "U" sorts before "ü".
    const FirstLetterOutcome outcome = firstLetterLocator(U'ü', "PAUL", [] { return std::optional<std::string>(); });
    EXPECT_EQ(outcome.locateValue, "u");
}

// In German order an umlaut stands among its base letter: typing the letter
// in any case or with its accents steps through all of them in the order
// shown, and starts again at the first after the last.
TEST(FirstLetterLocator, ALetterReachesItsUmlautsInTheOrderTheListShows)
{
    struct Case {
        const char* what;
        std::vector<std::string> keys; // in the list's order
        std::size_t selected;
        std::vector<Typing> typing;
    };
    const Case cases[] = {
        {"a, ä and A step alike",
         {"Anwälte", "Architekten", "ärzte", "Bäcker"},
         3,
         {{U'ä', "Anwälte"}, {U'a', "Architekten"}, {U'a', "ärzte"}, {U'a', "Anwälte"}, {U'Ä', "Architekten"},
          {U'A', "ärzte"}, {U'ä', "Anwälte"}}},
        {"an umlaut between two of the letter is stepped onto",
         {"Aachen", "Äalin", "Abel", "Adler", "Bach"},
         4,
         {{U'a', "Aachen"}, {U'a', "Äalin"}, {U'a', "Abel"}, {U'a', "Adler"}, {U'a', "Aachen"}, {U'b', "Bach"},
          {U'b', "Bach"}}},
        {"the bare letter sorts first and is reached from its umlaut",
         {"A", "Ä", "B"},
         2,
         {{U'ä', "A"}, {U'ä', "Ä"}, {U'ä', "A"}, {U'Ä', "Ä"}}},
        {"the last row begins with the letter",
         {"Bach", "Öl", "ödland"},
         0,
         {{U'o', "Öl"}, {U'O', "ödland"}, {U'ö', "Öl"}}},
        {"a blank is no letter",
         {" Anfang", "Abel", "Bach"},
         2,
         {{U'a', "Abel"}, {U'a', "Abel"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeList list(c.keys, c.selected);
        expectSequence(list, c.typing);
    }
}

TEST(FirstLetterLocator, NumericKeysCompareTheirDecimalText)
{
    // A child list by address number: the first digit steps, the value locates.
    FakeList list({"1", "3", "12", "15", "30"}, 2, true);
    // The records of a digit need not follow each other: from 1 the step
    // lands on 3, which sends the list back to 1.
    expectSequence(list, {{U'1', "15"}, {U'1', "1"}, {U'1', "1"}, {U'3', "3"}, {U'3', "3"}, {U'2', "3"},
                          {U'9', "12"}, {U'A', "1"}});
}

struct Keystroke {
    int code;
    char32_t typed;
    bool locate;
    const char* keyValue; // searched value when locate
    int length;
};

void expectKeystrokes(IncrementalLocator& locator, int width, const std::vector<Keystroke>& strokes)
{
    int i = 0;
    for (const auto& k : strokes) {
        const IncrementalLocator::Outcome outcome = locator.keyPressed(k.code, k.typed, width);
        EXPECT_EQ(outcome.locate, k.locate) << "keystroke " << i;
        if (k.locate) {
            EXPECT_EQ(outcome.keyValue, k.keyValue) << "keystroke " << i;
        }
        EXPECT_EQ(locator.length(), k.length) << "keystroke " << i;
        ++i;
    }
}

TEST(IncrementalLocator, TypingBackspaceAndSpace)
{
    IncrementalLocator locator;
    expectKeystrokes(locator, 30,
                     {
                         {Keys::Backspace, 0, false, "", 0}, // nothing to take back
                         {Keys::KeyA + 12, U'M', true, "M", 1},
                         {Keys::KeyA + 4, U'E', true, "ME", 2},
                         {Keys::KeyA + 8, U'I', true, "MEI", 3},
                         {Keys::Backspace, 0, true, "ME", 2},
                         {Keys::Space, U' ', true, "ME", 3}, // the blank is kept in the text
                         {Keys::KeyA + 23, U'x', true, "ME x", 4},
                         {Keys::F1, 0, false, "", 4},        // a key that types nothing
                         {Keys::Shift | Keys::Space, U' ', false, "", 4},
                         {Keys::Backspace, 0, true, "ME", 3},
                         {Keys::Backspace, 0, true, "ME", 2},
                         {Keys::Backspace, 0, true, "M", 1},
                         {Keys::Backspace, 0, true, "", 0}, // the empty text locates the first record
                     });
}

TEST(IncrementalLocator, PositionsAtTheFirstKeyEqualOrGreater)
{
    FakeList list({"MAYER", "MEHL", "MEIER", "MOSER"}, 0);
    IncrementalLocator locator;
    const std::vector<std::pair<int, char32_t>> keys = {
        {Keys::KeyA + 12, U'M'}, {Keys::KeyA + 4, U'E'}, {Keys::KeyA + 8, U'I'}, {Keys::Backspace, 0}};
    const char* selected[] = {"MAYER", "MEHL", "MEIER", "MEHL"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto outcome = locator.keyPressed(keys[i].first, keys[i].second, 30);
        ASSERT_TRUE(outcome.locate);
        list.locate(outcome.keyValue);
        EXPECT_EQ(list.selected(), selected[i]) << "keystroke " << i;
    }
}

TEST(IncrementalLocator, KeepsThirtyCharactersAndCountsTheRest)
{
    IncrementalLocator locator;
    for (int i = 0; i < 32; ++i)
        locator.keyPressed(Keys::KeyA, U'A', 40);
    const std::string thirty(30, 'A');
    EXPECT_EQ(locator.text(), thirty);
    EXPECT_EQ(locator.length(), 32);
    // Backspace takes back the two uncounted characters first.
    expectKeystrokes(locator, 40,
                     {
                         {Keys::Backspace, 0, true, thirty.c_str(), 31},
                         {Keys::Backspace, 0, true, thirty.c_str(), 30},
                         {Keys::Backspace, 0, true, std::string(29, 'A').c_str(), 29},
                         {Keys::KeyA + 1, U'B', true, (std::string(29, 'A') + "B").c_str(), 30},
                         {Keys::KeyA + 2, U'C', true, (std::string(29, 'A') + "B").c_str(), 31},
                     });
}

TEST(IncrementalLocator, KeyValueIsCutToTheFieldWidth)
{
    IncrementalLocator locator;
    for (char32_t c : std::u32string(U"MÜLLERSCHÖN"))
        locator.keyPressed(Keys::KeyA, c, 8);
    EXPECT_EQ(locator.keyPressed(Keys::KeyA, U'X', 8).keyValue, "MÜLLERSC");
    EXPECT_EQ(locator.text(), "MÜLLERSCHÖNX");
}

TEST(IncrementalLocator, LengthNeverWrapsAround)
{
    IncrementalLocator locator;
    for (int i = 0; i < 300; ++i)
        locator.keyPressed(Keys::KeyA, U'A', 30);
    EXPECT_EQ(locator.length(), 255);
    // A wrapped counter would start a new text with this character.
    EXPECT_EQ(locator.keyPressed(Keys::KeyA + 1, U'B', 30).keyValue, std::string(30, 'A'));
}

TEST(IncrementalLocator, EntryTextAndClearing)
{
    IncrementalLocator locator;
    locator.setText("MEIER   ");
    EXPECT_EQ(locator.length(), 5);
    EXPECT_EQ(locator.keyPressed(Keys::KeyA + 18, U'S', 30).keyValue, "MEIERS");

    const std::string longer(35, 'Z');
    locator.setText(longer);
    EXPECT_EQ(locator.length(), 35);
    EXPECT_EQ(locator.text(), std::string(30, 'Z'));

    locator.clear();
    EXPECT_EQ(locator.length(), 0);
    EXPECT_EQ(locator.text(), "");
    EXPECT_EQ(locator.keyPressed(Keys::KeyA, U'a', 30).keyValue, "a");
}

} // namespace
