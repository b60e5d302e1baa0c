/*
 * Builds the salutation line of a letter from salutation, title and surname, and writes it into
 * the running thread's address.
 */
#include "addresses/briefanrede.h"

#include "core/tables.h"
#include "runtime/text/characters.h"

namespace addresses {

namespace text = runtime::text;

namespace {

constexpr std::string_view Neutral = "Sehr geehrte Damen und Herren,";
constexpr int BriefanredeWidth = 50;

// The first `width` characters (not bytes) of a UTF-8 text.
std::string firstCharacters(const std::string& line, int width)
{
    const std::u32string points = text::toCodePoints(line);
    if (points.size() <= std::size_t(width))
        return line;
    return text::toUtf8(std::u32string_view(points).substr(0, std::size_t(width)));
}

bool isBlank(std::string_view value)
{
    return text::clip(value).empty();
}

} // namespace

std::string Briefanrede(std::string_view anrede, std::string_view titel, std::string_view name)
{
    const std::string salutation = text::upper(text::clip(anrede));
    const std::string clippedName(text::clip(name));
    std::string line;
    // "frau ", "Dr.", "Meier" gives "Sehr geehrte Frau Dr. Meier,". The same with a blank name
    // gives the neutral line.
    if (salutation == "FRAU" || salutation == "HERR") {
        if (isBlank(name)) {
            line = Neutral;
        } else {
            line = salutation == "FRAU" ? "Sehr geehrte Frau " : "Sehr geehrter Herr ";
            const std::string title(text::clip(titel));
            if (!title.empty() && text::upper(title) != "(KEIN)")
                line += title + " ";
            line += clippedName + ",";
        }
    } else if (salutation == "FAMILIE" && !isBlank(name)) {
        line = "Sehr geehrte Familie " + clippedName + ",";
    } else {
        line = Neutral;
    }
    return firstCharacters(line, BriefanredeWidth);
}

void GeneriereBriefanrede()
{
    core::Adressen& adr = core::tables().ADR;
    adr.BRIEFANREDE = Briefanrede(adr.ANREDE.get(), adr.TITEL.get(), adr.NAME.get());
}

} // namespace addresses
