#include "core/lists/locator.h"

#include "runtime/storage/collation.h"
#include "runtime/storage/record.h"
#include "runtime/text/characters.h"
#include "runtime/ui/keycodes.h"

#include <algorithm>

namespace core::lists {

namespace text = runtime::text;

namespace {

// A blank, a control character or none: nothing to search for.
bool searchable(char32_t c) { return c > U' ' && c != 0x7F; }

// The list shows its keys in German order, where "Ä" stands among the "A":
// the letter is compared as that order compares letters, so that the step
// and its start again follow the rows as they stand.
bool beginsWith(std::string_view key, char32_t typed)
{
    return runtime::storage::beginsWithKeyLetter(key, typed);
}

constexpr int MaximumLength = 255;

} // namespace

FirstLetterOutcome firstLetterLocator(char32_t typed, std::string_view selectedKey, const StepOneRowDown& stepDown)
{
    if (!searchable(typed))
        return {};
    // The first key beginning with the letter in any of its forms.
    const FirstLetterOutcome locate{FirstLetterAction::Locate, runtime::storage::keyLetterStart(typed)};
    if (!beginsWith(selectedKey, typed))
        return locate;
    const std::optional<std::string> next = stepDown();
    // On the last record there is nothing below: start again at the first
    // record with the character instead of staying where we are.
    if (!next)
        return locate;
    if (beginsWith(*next, typed))
        return {FirstLetterAction::SelectCurrentRow, {}};
    return locate;
}

std::u32string IncrementalLocator::firstCharacters(int count) const
{
    std::u32string kept = text_;
    kept.resize(static_cast<std::size_t>(TextCapacity), U' ');
    kept.resize(static_cast<std::size_t>(std::clamp(count, 0, TextCapacity)));
    return kept;
}

void IncrementalLocator::append(char32_t character)
{
    text_ = firstCharacters(length_);
    if (text_.size() < static_cast<std::size_t>(TextCapacity))
        text_.push_back(character);
    length_ = std::min(length_ + 1, MaximumLength);
}

IncrementalLocator::Outcome IncrementalLocator::keyPressed(int keyCode, char32_t typed, int fieldWidth)
{
    namespace Keys = runtime::ui::KeyCodes;
    if (keyCode == Keys::Backspace) {
        if (length_ == 0)
            return {};
        --length_;
        text_ = firstCharacters(length_);
    } else if (keyCode == Keys::Space) {
        append(U' ');
    } else {
        if (!searchable(typed))
            return {};
        append(typed);
    }
    return {true, runtime::storage::fitText(text::toUtf8(text_), fieldWidth)};
}

void IncrementalLocator::clear()
{
    text_.clear();
    length_ = 0;
}

void IncrementalLocator::setText(std::string_view value)
{
    std::u32string characters = text::toCodePoints(text::clip(value));
    length_ = static_cast<int>(std::min<std::size_t>(characters.size(), MaximumLength));
    if (characters.size() > static_cast<std::size_t>(TextCapacity))
        characters.resize(static_cast<std::size_t>(TextCapacity));
    text_ = std::move(characters);
}

std::string IncrementalLocator::text() const { return text::toUtf8(text_); }

} // namespace core::lists
