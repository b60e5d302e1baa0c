/*
 * Cuts and pads texts by code points. Both functions turn the UTF-8 into UTF-32, work on it there
 * and turn the result back, so widths count characters.
 */
#include "addresses/slices.h"

#include "runtime/text/characters.h"

namespace addresses {

namespace text = runtime::text;

std::string PadTo(std::string_view value, int width)
{
    std::u32string points = text::toCodePoints(value);
    // A negative width gives an empty string.
    points.resize(std::size_t(width < 0 ? 0 : width), U' ');
    return text::toUtf8(points);
}

std::string Slice(std::string_view value, int first, int width)
{
    const std::u32string points = text::toCodePoints(value);
    // first counts from 1, and 0 or less starts at the first character. For example, Slice("Straße
    // 1", 5, 3) takes "ße ", which clip makes "ße".
    const std::size_t start = std::size_t(first < 1 ? 0 : first - 1);
    // A start past the end gives the same empty result that trailing blanks would trim to.
    if (start >= points.size() || width <= 0)
        return {};
    return std::string(text::clip(text::toUtf8(std::u32string_view(points).substr(start, std::size_t(width)))));
}

} // namespace addresses
