#pragma once
// Breaking a line of text into lines that fit a width, as a text shown in a
// list of fixed width is broken to be read whole.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::text {

// Whether a line fits: the caller measures it in its font.
using LineFits = std::function<bool(std::string_view line)>;

// `line` (UTF-8) as lines that each fit: broken at blanks, the blanks at a
// break dropped; a word that fits no line alone is broken between two
// characters. The first line keeps its leading blanks; the lines after it
// start as far in as the text of the first does, or, after a leading "- "
// or "* ", as far in as the text of that item. A line that fits, and one
// of blanks only, stays as it is.
std::vector<std::string> wrapLine(std::string_view line, const LineFits& fits);

} // namespace runtime::text
