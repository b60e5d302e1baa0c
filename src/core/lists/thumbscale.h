#pragma once
// Thumb position tables of the paged lists.
//
// A list holds one page and never counts its records, so its scroll thumb
// stands for a key value, not a record number: a table of 100 key values
// spread evenly from the first to the last key of the sort order, computed
// from those two keys alone. Numbers are spread linearly. Texts are spread as
// four-character codes after the prefix the two keys share, each code read as
// a four-digit number whose digits are the characters of an alphabet (digit 0
// is any character outside it, a blank among them).
//
// The two scales keep their state once per process (runtime::ProcessData) and
// are used in strict sequence: one start, then exactly 100 "next" calls, each
// result stored at once. Only one runtime thread runs program code at a time
// and a table is built without yielding, so the shared state is never
// interleaved.
//
// Key texts are UTF-8 (an umlaut is one character); widths count characters.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core::lists {

inline constexpr int KeyTableEntries = 100;

// ---- Numeric scale -------------------------------------------------------

struct NumericScale {
    double ScaleLow = 0;
    double ScaleHigh = 0;
    double ScaleStep = 0;
    std::int32_t ScaleCounter = 0;
};

void StepValueStart(double low, double high);
// Value 1 is the low end, value 100 exactly the high end.
double StepValueNext();
const NumericScale& numericScale();

// ---- Text scale ----------------------------------------------------------

// Class flags of CodeTableBuild.
enum CodeTableClass : std::int32_t {
    CodeTableLetters = 1,     // upper-case letters (with CodeTableLowerCase: lower-case ones too)
    CodeTablePunctuation = 2, // the 30 punctuation characters, blank among them
    CodeTableDigits = 4,      // 0 to 9
    CodeTableLowerCase = 8,   // only together with CodeTableLetters
};

// How CodeTableBuild classifies the characters of codes 1 to 255. The program
// uses the runtime's character classes; another table serves to reproduce a
// scale over a smaller alphabet.
struct CharacterClasses {
    bool (*isLetter)(char32_t);
    bool (*isUpper)(char32_t);
    bool (*isLower)(char32_t);
};
const CharacterClasses& runtimeCharacterClasses();

struct TextScale {
    std::u32string Alphabet;      // at most 255 characters, in ascending character code
    std::int32_t AlphabetLength = 0;
    std::u32string CommonPrefix;  // as the low key has it, not upper-cased
    std::int32_t PrefixLength = 0;
    std::u32string LowCode;       // four characters, blank where the key ended
    std::u32string HighCode;
    // Wider than the runtime's LONG so that a large alphabet (all classes,
    // base above 215) cannot overflow; the values are the same otherwise.
    std::int64_t CodeBase = 0;
    std::int64_t CodeTop = 0;
    std::int64_t CodeStep = 0;
    std::int32_t CodeCounter = 0;
};

// Starts the text scale. A non-zero `force` replaces the class flags by 1.
void CodeTableBuild(std::int32_t keyWidth, std::int32_t classFlags, std::uint8_t force, std::string_view highKey,
                    std::string_view lowKey, const CharacterClasses& classes = runtimeCharacterClasses());
// Appends one character to the scale's alphabet (a step of CodeTableBuild).
void CodeTableAppend(char32_t character);
// The next generated key: the common prefix and a four-character code. The
// caller cuts it to the key width.
std::string CodeTableNext();
const TextScale& textScale();

// ---- Key tables of a list ------------------------------------------------

// Compares two key texts: negative, zero or positive. The list passes the
// storage layer's collation so that the thumb agrees with the view's order.
using KeyCompare = std::function<int(std::string_view, std::string_view)>;

// Upper-cases both texts and compares them by character code (Windows-1252
// order where the character set has the character), the shorter one read as
// blank-padded.
int compareUpperCased(std::string_view left, std::string_view right);

// The 100 key values of one sort order. Entries start blank (0) and stay so
// until the first build; a build over an empty view never happens (the
// table keeps what it had).
class KeyTable {
public:
    enum class Kind { None, Text, Numeric };

    // An order without a table: dragging between the ends does nothing.
    KeyTable() = default;
    static KeyTable text(int keyWidth);
    static KeyTable numeric();

    Kind kind() const { return kind_; }
    bool hasTable() const { return kind_ != Kind::None; }
    int keyWidth() const { return keyWidth_; }

    // Entry n, 1 to 100. Text entries are cut to the key width and carry no
    // trailing blanks, as a text field holds them.
    const std::string& textEntry(int n) const;
    std::int32_t numericEntry(int n) const;

    // Fills the table from the first and the last key of the order through
    // the process-wide scales (text: class flags 1, force 0).
    void build(std::string_view lowKey, std::string_view highKey,
               const CharacterClasses& classes = runtimeCharacterClasses());
    void build(std::int32_t lowKey, std::int32_t highKey);

    // Thumb position (0 to 101) of the selected row's key: 0 when the first
    // entry is not below it, 100 when the hundredth is the first that is not,
    // n for entry n between, 101 when every entry is below it. Text keys are
    // upper-cased, then compared with `compare`. Orders without a table have
    // no position (std::nullopt).
    std::optional<std::uint8_t> thumbPosition(std::string_view key, const KeyCompare& compare = compareUpperCased) const;
    std::optional<std::uint8_t> thumbPosition(std::int32_t key) const;

private:
    Kind kind_ = Kind::None;
    int keyWidth_ = 0;
    std::array<std::string, KeyTableEntries> texts_{};
    std::array<std::int32_t, KeyTableEntries> numbers_{};
};

// ---- Dragging the thumb --------------------------------------------------

enum class ThumbDragAction {
    Nothing,      // an order without a table, thumb between the ends
    ScrollTop,    // post EVENT:ScrollTop to the list
    ScrollBottom, // post EVENT:ScrollBottom to the list
    LocateEntry,  // key field := entry `entry`, then locate by key value
};

struct ThumbDrag {
    ThumbDragAction action = ThumbDragAction::Nothing;
    int entry = 0; // 2 to 99 with LocateEntry, else 0
};

// What a drag of the thumb to `thumb` does. A thumb beyond 100 (the control's
// range is 0 to 100) counts as the bottom rather than reading past the table.
ThumbDrag ThumbDragged(int thumb, bool orderHasTable);

// ---- Lists without a table -----------------------------------------------

// Scroll events of the list control (EVENT:ScrollUp to EVENT:ScrollBottom).
enum ScrollEvent : int {
    ScrollRowUp = 3,
    ScrollRowDown = 4,
    ScrollPageUp = 5,
    ScrollPageDown = 6,
    ScrollToTop = 7,
    ScrollToBottom = 8,
};

// Thumb of a list without a table after a scroll event: 0 while the page is
// not full; 50 when the last fill read every record it asked for; when the
// data ended, 0 after a scroll towards the top and 100 after one towards the
// bottom, so that a page up that reaches the first record does not put the
// thumb at the bottom.
std::uint8_t thumbWithoutTable(bool pageFull, long itemsLeftUnread, int scrollEvent);

} // namespace core::lists
