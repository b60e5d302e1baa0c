/*
 * wrapLine joins words greedily while the caller's fits accepts the joined line, and starts a new
 * line when it does not. A word that does not fit even on a fresh line is split by fittingPart,
 * which only breaks where startsCharacter marks a UTF-8 character boundary. Continuation lines
 * begin with an indent worked out once from the first line's leading blanks or list marker.
 */
#include "runtime/text/wrap.h"

#include <algorithm>

namespace runtime::text {

namespace {

bool startsCharacter(char byte)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character; every other byte starts one.
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The longest start of `word` that fits behind `prefix`, whole characters
// only; at least one character, so that every step makes progress.
std::size_t fittingPart(const std::string& prefix, std::string_view word, const LineFits& fits)
{
    std::size_t best = 0;
    // Each whole-character prefix is tried in order of length, and the search stops at the first
    // that fails, so longer prefixes are never tried.
    for (std::size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && !startsCharacter(word[end]))
            continue;
        if (!fits(prefix + std::string(word.substr(0, end))))
            break;
        best = end;
    }
    // When not even one character fits, one whole character is still taken, so the loop in
    // wrapLine always advances.
    if (best == 0) {
        best = 1;
        while (best < word.size() && !startsCharacter(word[best]))
            ++best;
    }
    return best;
}

} // namespace

std::vector<std::string> wrapLine(std::string_view line, const LineFits& fits)
{
    if (fits(line) || line.find_first_not_of(' ') == std::string_view::npos)
        return {std::string(line)};
    const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
    std::size_t hanging = lead;
    // For "  - item", lead is 2 and hanging is 4, so continuation lines line up with "item".
    if (line.substr(lead, 2) == "- " || line.substr(lead, 2) == "* ")
        hanging = std::min(line.find_first_not_of(' ', lead + 2), line.size());
    std::string indent(hanging, ' ');
    // An indent that leaves no room for a character is no indent.
    if (!fits(indent + "M"))
        indent.clear();

    std::vector<std::string> lines;
    std::string current(line.substr(0, lead));
    bool currentHasWord = false;
    std::size_t pos = lead;
    while (pos < line.size()) {
        const std::size_t wordStart = line.find_first_not_of(' ', pos);
        if (wordStart == std::string_view::npos)
            break;
        const std::string_view gap = line.substr(pos, wordStart - pos);
        const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
        std::string_view word = line.substr(wordStart, wordEnd - wordStart);
        pos = wordEnd;
        // The gap before a word is kept only after a word on the same line, so a new line starts
        // with its indent and no blanks from the break.
        const std::string joined = current + std::string(currentHasWord ? gap : std::string_view()) + std::string(word);
        if (fits(joined)) {
            current = joined;
            currentHasWord = true;
            continue;
        }
        if (currentHasWord) {
            lines.push_back(current);
            current = indent;
            currentHasWord = false;
        }
        // The word alone, broken where it must be.
        while (!word.empty() && !fits(current + std::string(word))) {
            const std::size_t part = fittingPart(current, word, fits);
            lines.push_back(current + std::string(word.substr(0, part)));
            current = indent;
            word.remove_prefix(part);
        }
        if (!word.empty()) {
            current += std::string(word);
            currentHasWord = true;
        }
    }
    // A line holding only the indent is dropped, unless no line has been produced at all.
    if (currentHasWord || lines.empty())
        lines.push_back(current);
    return lines;
}

} // namespace runtime::text
