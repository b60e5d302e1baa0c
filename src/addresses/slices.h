#pragma once
// Fixed-width texts by characters: a dragged row joins its fields at their
// full widths and a drop target takes them apart again by position. Widths
// count characters, never bytes, so an umlaut never splits or shifts a field.

#include <string>
#include <string_view>

namespace addresses {

// The text blank-padded or cut to `width` characters.
std::string PadTo(std::string_view text, int width);

// Characters `first` to `first + width - 1` of the text (counted from 1),
// without trailing blanks; what lies beyond the text is blank.
std::string Slice(std::string_view text, int first, int width);

} // namespace addresses
