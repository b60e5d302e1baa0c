#pragma once
// Locators of the paged lists: typed characters move the list to a record.
//
// Both locators are pure: they decide what the list does with a typed
// character and leave the doing (a step one row down, positioning the page at
// a key value) to the list page engine.
//
// First-letter locator (one text or number key, a character at a time):
// typing a letter jumps to the first record whose key begins with it, or the
// first after it when none does; typing it again steps through the records
// that begin with it and, after the last of them, starts again at the first.
// A letter is one whatever its case and accents, as the keys' German order
// has it: "a", "A" and "ä" all step through "Aachen", "Äalin", "Anwälte".
//
// Incremental locator (one per sort order of the address lists): the typed
// characters build a search text of at most 30 characters; each key positions
// the page at the first record whose key is equal or greater. The length
// keeps counting characters typed beyond the 30th, so Backspace takes those
// back before the text itself shrinks.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core::lists {

// ---- First-letter locator ------------------------------------------------

enum class FirstLetterAction {
    Nothing,          // no character, a blank or a control character
    SelectCurrentRow, // the step landed on a record beginning with the character
    Locate,           // key field := locateValue; position the page by key value
};

struct FirstLetterOutcome {
    FirstLetterAction action = FirstLetterAction::Nothing;
    // The typed character alone, without its accents (a key "A" sorts before
    // "ä"). A numeric key takes it as the runtime assigns a text to a number
    // (its leading number, 0 when it has none).
    std::string locateValue;
};

// Steps the selection one row down (StepOneRow, then the row into the record
// buffer) and returns the key of the row now selected, as text (a number as
// its decimal text), or std::nullopt when the data ended and nothing moved.
using StepOneRowDown = std::function<std::optional<std::string>()>;

// `typed` is the character of the key event (0 when the key typed none),
// `selectedKey` the key field of the selected record as text. The step is
// taken only when the selected key begins with the character.
FirstLetterOutcome firstLetterLocator(char32_t typed, std::string_view selectedKey, const StepOneRowDown& stepDown);

// ---- Incremental locator -------------------------------------------------

class IncrementalLocator {
public:
    static constexpr int TextCapacity = 30; // LocatorText is STRING(30)

    struct Outcome {
        bool locate = false;  // false: nothing happens for this key
        std::string keyValue; // the order's key field := this; position by key value
    };

    // One EVENT:AlertKey that reached the locator: Backspace and Space by key
    // code, anything else by its typed character (0 when it typed none).
    // `fieldWidth` is the width of the order's key field.
    Outcome keyPressed(int keyCode, char32_t typed, int fieldWidth);

    // Emptied when the sort order changes and after every scroll event.
    void clear();
    // The entry locator puts the key field's value in; the length is that of
    // the value without trailing blanks.
    void setText(std::string_view text);

    // LocatorText as typed (a trailing blank typed with Space is kept).
    std::string text() const;
    // LocatorLength: characters typed, counting those beyond the 30th.
    int length() const { return length_; }

private:
    // The first `count` characters of the blank-padded 30-character text.
    std::u32string firstCharacters(int count) const;
    void append(char32_t character);

    std::u32string text_;
    int length_ = 0; // a BYTE: kept at 255 once it gets there, never wrapped
};

} // namespace core::lists
