/*
 * Builds the 100-entry thumb tables of the paged lists and maps thumb drags and scroll results to
 * thumb actions. Two process-wide scales, numeric and text, are each started once and then
 * advanced by one "next" call per entry: the first call gives the low end, the hundredth the high
 * end, and the calls between give evenly stepped values. KeyTable::build runs one start and one
 * next per array slot, and thumbPosition scans the stored entries for the first one not below a
 * key.
 */
#include "core/lists/thumbscale.h"

#include "runtime/base/threaddata.h"
#include "runtime/storage/record.h"
#include "runtime/text/characters.h"
#include "runtime/ui/events.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace core::lists {

namespace text = runtime::text;

// The list hands its scroll events over by number.
static_assert(ScrollRowUp == runtime::ui::EVENT::ScrollUp && ScrollRowDown == runtime::ui::EVENT::ScrollDown);
static_assert(ScrollPageUp == runtime::ui::EVENT::PageUp && ScrollPageDown == runtime::ui::EVENT::PageDown);
static_assert(ScrollToTop == runtime::ui::EVENT::ScrollTop && ScrollToBottom == runtime::ui::EVENT::ScrollBottom);

namespace {

// Each call returns the same per-process object, so the values a start call writes are the ones
// the following next calls read and advance.
NumericScale& numericState() { return runtime::ProcessData::instance().slot<NumericScale>(); }
TextScale& textState() { return runtime::ProcessData::instance().slot<TextScale>(); }

constexpr int MaximumAlphabetLength = 255;
constexpr int MaximumWorkLength = 255;
// Codes are read as four-digit numbers. With a base of up to 256, a code can reach 256^4, which is
// beyond a 32-bit value.
constexpr int CodeLength = 4;

// The punctuation class: 30 characters, the pound sign being code A3.
constexpr std::u32string_view Punctuation = U"`!\"\u00A3$%^&*()'-=_+][#;~@:/.,?\\| ";
static_assert(Punctuation.size() == 30);

// Blank-padded work copy of the first `width` characters of a key.
std::u32string workCopy(std::string_view key, int width, std::size_t length)
{
    std::u32string copy = text::toCodePoints(key);
    if (copy.size() > static_cast<std::size_t>(width))
        copy.resize(static_cast<std::size_t>(width));
    // Pads with blanks and never shortens. For example, key "AB" at width 3 with length 259
    // becomes "AB" followed by 257 blanks.
    copy.resize(std::max(length, copy.size()), U' ');
    return copy;
}

// The length without trailing blanks; an all-blank or empty text gives 0.
std::size_t clippedLength(std::u32string_view characters)
{
    std::size_t length = characters.size();
    while (length > 0 && characters[length - 1] == U' ')
        --length;
    return length;
}

// 1-based place of a character in the alphabet, 0 when it is not there.
std::int64_t digitOf(const std::u32string& alphabet, char32_t character)
{
    const auto found = alphabet.find(character);
    return found == std::u32string::npos ? 0 : static_cast<std::int64_t>(found) + 1;
}

// Reads the code as a base-`base` number. Characters outside the alphabet and places past the
// clipped length count as digit 0. Example: with alphabet "AB", base 3 and code "BA  ", the value
// is ((2*3+1)*3)*3 = 63.
std::int64_t codeValue(const std::u32string& code, const std::u32string& alphabet, std::int64_t base)
{
    const std::size_t used = clippedLength(code);
    std::int64_t value = 0;
    for (std::size_t j = 0; j < CodeLength; ++j) {
        value *= base;
        if (j < used)
            value += digitOf(alphabet, code[j]);
    }
    return value;
}

// A character without a Windows-1252 code weighs 256 plus its code point, so it sorts after every
// character that has one.
int characterWeight(char32_t character)
{
    const int code = text::toWindows1252(character);
    return code >= 0 ? code : 256 + static_cast<int>(character);
}

} // namespace

// ---- Numeric scale -------------------------------------------------------

void StepValueStart(double low, double high)
{
    NumericScale& scale = numericState();
    scale.ScaleLow = low;
    scale.ScaleHigh = high;
    // 100 values have 99 gaps. Example: low 0 and high 198 give a step of 2, so value n is 2(n-1).
    // If high is below low, the step is negative.
    scale.ScaleStep = (high - low) / 99;
    scale.ScaleCounter = 0;
}

double StepValueNext()
{
    NumericScale& scale = numericState();
    ++scale.ScaleCounter;
    if (scale.ScaleCounter == 1)
        return scale.ScaleLow;
    // Exactly the high end, whatever the rounding of the step.
    if (scale.ScaleCounter == KeyTableEntries)
        return scale.ScaleHigh;
    return scale.ScaleLow + scale.ScaleStep * (scale.ScaleCounter - 1);
}

const NumericScale& numericScale() { return numericState(); }

// ---- Text scale ----------------------------------------------------------

const CharacterClasses& runtimeCharacterClasses()
{
    static const CharacterClasses classes{&text::isAlpha, &text::isUpper, &text::isLower};
    return classes;
}

void CodeTableAppend(char32_t character)
{
    TextScale& scale = textState();
    // Past 255 characters, further characters are dropped without notice.
    if (scale.AlphabetLength >= MaximumAlphabetLength)
        return;
    // The first character replaces whatever Alphabet still holds, which keeps the string in step
    // with AlphabetLength.
    if (scale.AlphabetLength == 0)
        scale.Alphabet.assign(1, character);
    else
        scale.Alphabet.push_back(character);
    ++scale.AlphabetLength;
}

void CodeTableBuild(std::int32_t keyWidth, std::int32_t classFlags, std::uint8_t force, std::string_view highKey,
                    std::string_view lowKey, const CharacterClasses& classes)
{
    if (force != 0)
        classFlags = CodeTableLetters;
    const bool letters = classFlags & CodeTableLetters;
    const bool lowerCase = letters && (classFlags & CodeTableLowerCase);

    TextScale& scale = textState();
    // The state is reset before any append. Codes 1 to 255 are visited in order, so the alphabet
    // ascends by Windows-1252 code. Codes that map to 0 are skipped.
    scale = TextScale{};
    for (int code = 1; code <= 255; ++code) {
        const char32_t c = text::fromWindows1252(static_cast<unsigned char>(code));
        if (c == 0)
            continue;
        // The classes add up; a character joins at most once.
        if ((classFlags & CodeTableDigits) && text::isDigit(c))
            CodeTableAppend(c);
        else if ((classFlags & CodeTablePunctuation) && Punctuation.find(c) != std::u32string_view::npos)
            CodeTableAppend(c);
        else if (letters && classes.isLetter(c) && (classes.isUpper(c) || (lowerCase && classes.isLower(c))))
            CodeTableAppend(c);
    }

    const int width = std::clamp<int>(keyWidth, 0, MaximumWorkLength);
    // Room for the high key's extension to width + 1 and a code read after it.
    const std::size_t workLength = static_cast<std::size_t>(std::max(MaximumWorkLength, width + 1) + CodeLength);
    std::u32string low = workCopy(lowKey, width, workLength);
    std::u32string high = workCopy(highKey, width, workLength);

    // A high key shorter than the width stands for everything that starts
    // with it, so the scale reaches up to its highest continuation.
    const std::size_t highLength = clippedLength(std::u32string_view(high).substr(0, static_cast<std::size_t>(width)));
    // Example: width 5, high key "AB" and last alphabet character 'Z' give "ABZZZZ", that is,
    // indices 2 to 5 are filled, one past the width.
    if (highLength < static_cast<std::size_t>(width) && !scale.Alphabet.empty())
        std::fill(high.begin() + static_cast<std::ptrdiff_t>(highLength), high.begin() + width + 1, scale.Alphabet.back());

    std::size_t i = 0;
    // The shared prefix is compared as stored (not upper-cased) and never exceeds the width.
    while (i < static_cast<std::size_t>(width) && low[i] == high[i])
        ++i;
    scale.PrefixLength = static_cast<std::int32_t>(i);
    scale.CommonPrefix = low.substr(0, i);

    scale.LowCode = low.substr(i, CodeLength);
    scale.HighCode = high.substr(i, CodeLength);
    // Without lower-case letters in the alphabet, lower-case key characters would read as digit 0.
    // Upper-casing the codes gives them their letters' digits, while the prefix keeps its case.
    if (letters && !lowerCase) {
        for (char32_t& c : scale.LowCode)
            c = text::toUpper(c);
        for (char32_t& c : scale.HighCode)
            c = text::toUpper(c);
    }

    const std::int64_t base = scale.AlphabetLength + 1;
    scale.CodeBase = codeValue(scale.LowCode, scale.Alphabet, base);
    scale.CodeTop = codeValue(scale.HighCode, scale.Alphabet, base);
    // Example: CodeBase 0 and CodeTop 150 give a step of 1, so entries 2 to 99 are 1 to 98. Entry
    // 100 is the high code itself, not a stepped value.
    scale.CodeStep = (scale.CodeTop - scale.CodeBase) / 99; // truncates toward zero
    scale.CodeCounter = 0;
}

std::string CodeTableNext()
{
    TextScale& scale = textState();
    ++scale.CodeCounter;
    std::u32string code;
    if (scale.CodeCounter == 1) {
        code = scale.LowCode;
    } else if (scale.CodeCounter == KeyTableEntries) {
        code = scale.HighCode;
    } else {
        const std::int64_t base = scale.AlphabetLength + 1;
        std::int64_t v = scale.CodeBase + scale.CodeStep * (scale.CodeCounter - 1);
        code.assign(CodeLength, U' ');
        // Digits are taken from the lowest place up. The d < 0 correction keeps a negative value's
        // digits in 0..base-1.
        for (int place = CodeLength - 1; place >= 0; --place) {
            std::int64_t d = v % base;
            if (d < 0)
                d += base;
            v = (v - d) / base;
            // Digit 0 is written as the first character, like digit 1.
            const std::size_t index = d == 0 ? 0 : static_cast<std::size_t>(d - 1);
            code[static_cast<std::size_t>(place)] = index < scale.Alphabet.size() ? scale.Alphabet[index] : U' ';
        }
    }
    // The result can be longer than the key width; KeyTable::build cuts it with fitText.
    return text::toUtf8(scale.CommonPrefix + code);
}

const TextScale& textScale() { return textState(); }

// ---- Key tables ----------------------------------------------------------

int compareUpperCased(std::string_view left, std::string_view right)
{
    // Both texts are upper-cased before conversion, so case never decides the order. The shorter
    // text compares as if it were padded with blanks.
    const std::u32string a = text::toCodePoints(text::upper(left));
    const std::u32string b = text::toCodePoints(text::upper(right));
    const std::size_t length = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        const int x = characterWeight(i < a.size() ? a[i] : U' ');
        const int y = characterWeight(i < b.size() ? b[i] : U' ');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

KeyTable KeyTable::text(int keyWidth)
{
    KeyTable table;
    table.kind_ = Kind::Text;
    table.keyWidth_ = keyWidth;
    return table;
}

KeyTable KeyTable::numeric()
{
    KeyTable table;
    table.kind_ = Kind::Numeric;
    return table;
}

const std::string& KeyTable::textEntry(int n) const
{
    assert(n >= 1 && n <= KeyTableEntries);
    return texts_[static_cast<std::size_t>(n - 1)];
}

std::int32_t KeyTable::numericEntry(int n) const
{
    assert(n >= 1 && n <= KeyTableEntries);
    return numbers_[static_cast<std::size_t>(n - 1)];
}

void KeyTable::build(std::string_view lowKey, std::string_view highKey, const CharacterClasses& classes)
{
    assert(kind_ == Kind::Text);
    CodeTableBuild(keyWidth_, CodeTableLetters, 0, highKey, lowKey, classes);
    // The array holds exactly KeyTableEntries slots, so the counter runs from 1 to 100 and the
    // last slot receives HighCode. Only upper-case letters form the alphabet here.
    for (auto& entry : texts_)
        entry = runtime::storage::fitText(CodeTableNext(), keyWidth_);
}

void KeyTable::build(std::int32_t lowKey, std::int32_t highKey)
{
    assert(kind_ == Kind::Numeric);
    StepValueStart(lowKey, highKey);
    for (auto& entry : numbers_)
        entry = static_cast<std::int32_t>(std::trunc(StepValueNext()));
}

namespace {

template <class IsBelow>
std::uint8_t positionOf(IsBelow isBelow)
{
    int n = 1;
    // n stops at the first entry that is not below, or at 101 when every entry is below. Example:
    // if entries 1 and 2 are below the key, the result is 3.
    while (n <= KeyTableEntries && isBelow(n))
        ++n;
    // A first entry that is not below gives 0, not 1, which marks the top.
    return static_cast<std::uint8_t>(n == 1 ? 0 : n);
}

} // namespace

std::optional<std::uint8_t> KeyTable::thumbPosition(std::string_view key, const KeyCompare& compare) const
{
    if (kind_ != Kind::Text)
        return std::nullopt;
    // Only the key is upper-cased here; the entries are compared as stored.
    const std::string upperKey = text::upper(key);
    return positionOf([&](int n) { return compare(textEntry(n), upperKey) < 0; });
}

std::optional<std::uint8_t> KeyTable::thumbPosition(std::int32_t key) const
{
    if (kind_ != Kind::Numeric)
        return std::nullopt;
    return positionOf([&](int n) { return numericEntry(n) < key; });
}

// ---- Dragging the thumb --------------------------------------------------

ThumbDrag ThumbDragged(int thumb, bool orderHasTable)
{
    // Thumbs at either end scroll, even in an order without a table. Only the thumbs from 2 to 99
    // locate an entry.
    if (thumb <= 1)
        return {ThumbDragAction::ScrollTop, 0};
    if (thumb >= KeyTableEntries)
        return {ThumbDragAction::ScrollBottom, 0};
    if (!orderHasTable)
        return {};
    return {ThumbDragAction::LocateEntry, thumb};
}

std::uint8_t thumbWithoutTable(bool pageFull, long itemsLeftUnread, int scrollEvent)
{
    if (!pageFull)
        return 0;
    // The last fill read every record it asked for, so more data lies beyond the page on that
    // side, and the thumb rests in the middle.
    if (itemsLeftUnread == 0)
        return 50;
    const bool towardsTop = scrollEvent == ScrollRowUp || scrollEvent == ScrollPageUp || scrollEvent == ScrollToTop;
    return towardsTop ? 0 : 100;
}

} // namespace core::lists
