/*
 * Works on UTF-8 text through decodeOne, which reads one code point or flags a single invalid
 * byte; mapText, toCodePoints and characterCount walk a text with it and always move on by the
 * length it reports. mapCase maps ASCII letters itself and asks ICU for the other code points. It
 * then refuses any result that would leave Windows-1252 when the input was inside it. The class
 * tests are built on those mappings, and the two alphabets come from running every Windows-1252
 * code through fromWindows1252 and those tests.
 */
#include "runtime/text/characters.h"

#include <unicode/uchar.h>

#include <array>

namespace runtime::text {

namespace {

// Windows-1252 codes 80..9F; 0 where the code page defines no character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at text[pos]; on success sets length and
// returns the code point, otherwise returns -1 with length 1.
long decodeOne(std::string_view text, std::size_t pos, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t need;
    char32_t cp;
    char32_t minimum;
    // The lead byte's high bits give the number of continuation bytes and the smallest code point
    // that length may encode. For example, C3 A9 gives need 1 and cp 3, then (3 << 6) | 0x29 =
    // 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        need = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte, or a lead byte of F8 or above, is invalid on its own.
        return -1;
    }
    // pos + need is the index of the last continuation byte, so it must lie inside the text; a
    // sequence cut off at the end counts as one invalid byte.
    if (pos + need >= text.size())
        return -1;
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past U+10FFFF
    // and UTF-16 surrogates, so each code point has a single accepted encoding.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    length = need + 1;
    return static_cast<long>(cp);
}

template <class Map>
std::string mapText(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length;
        const long cp = decodeOne(text, pos, length);
        // An invalid byte is copied alone and reading resumes at the next byte, because decodeOne
        // reported length 1 for it.
        if (cp < 0)
            out.push_back(text[pos]);
        else if (cp < 0x80)
            out.push_back(static_cast<char>(map(static_cast<char32_t>(cp))));
        else
            appendUtf8(out, map(static_cast<char32_t>(cp)));
        pos += length;
    }
    return out;
}

char32_t mapCase(char32_t c, bool toUpperCase)
{
    if (c < 0x80) {
        if (toUpperCase && c >= 'a' && c <= 'z')
            return c - 0x20;
        if (!toUpperCase && c >= 'A' && c <= 'Z')
            return c + 0x20;
        return c;
    }
    // u_toupper and u_tolower are ICU's simple one-to-one mappings, so a text keeps its number of
    // code points.
    const auto mapped = static_cast<char32_t>(toUpperCase ? u_toupper(static_cast<UChar32>(c))
                                                          : u_tolower(static_cast<UChar32>(c)));
    // Keep what the stored character set can hold inside it.
    if (mapped != c && toWindows1252(c) >= 0 && toWindows1252(mapped) < 0)
        return c;
    return mapped;
}

} // namespace

bool isAlpha(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return u_isalpha(static_cast<UChar32>(c));
}

bool isUpper(char32_t c) { return isAlpha(c) && toUpper(c) == c; }
bool isLower(char32_t c) { return isAlpha(c) && toLower(c) == c; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAlphaNumeric(char32_t c) { return isDigit(c) || isAlpha(c); }

char32_t toUpper(char32_t c) { return mapCase(c, true); }
char32_t toLower(char32_t c) { return mapCase(c, false); }

std::string upper(std::string_view text) { return mapText(text, toUpper); }
std::string lower(std::string_view text) { return mapText(text, toLower); }

std::string_view clip(std::string_view text)
{
    std::size_t end = text.size();
    // Only the space character counts as a blank; tabs and other white space stay.
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return text.substr(0, end);
}

std::string_view clipLeft(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ')
        ++begin;
    return text.substr(begin);
}

char32_t fromWindows1252(unsigned char code)
{
    // Only codes 80..9F differ from Latin-1; every other code equals its code point.
    if (code >= 0x80 && code < 0xA0)
        return kHighControls[code - 0x80];
    return code;
}

int toWindows1252(char32_t c)
{
    // Code points shared with Latin-1 map to themselves; anything else is searched for in the
    // 80..9F table, so only its defined slots have an inverse.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c && c != 0)
            return static_cast<int>(0x80 + i);
    return -1;
}

std::u32string upperCaseAlphabet()
{
    std::u32string out;
    // Code 0 and the table's undefined slots (which give 0) are skipped, so only defined letters
    // are listed, in code order.
    for (int code = 1; code <= 255; ++code) {
        const char32_t c = fromWindows1252(static_cast<unsigned char>(code));
        if (c != 0 && isUpper(c))
            out.push_back(c);
    }
    return out;
}

std::u32string lowerCaseAlphabet()
{
    std::u32string out;
    for (int code = 1; code <= 255; ++code) {
        const char32_t c = fromWindows1252(static_cast<unsigned char>(code));
        if (c != 0 && isLower(c))
            out.push_back(c);
    }
    return out;
}

std::u32string toCodePoints(std::string_view text)
{
    std::u32string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length;
        const long cp = decodeOne(text, pos, length);
        // An invalid byte becomes U+FFFD and counts as one code point, as in characterCount.
        out.push_back(cp < 0 ? char32_t(0xFFFD) : static_cast<char32_t>(cp));
        pos += length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c)
{
    // The output length follows the code point's range: 1 byte below 0x80, 2 below 0x800, 3 below
    // 0x10000, else 4. For example, U+00E9 gives C3 A9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string toUtf8(std::u32string_view text)
{
    std::string out;
    // The reserve is a lower bound, since every code point takes at least one byte.
    out.reserve(text.size());
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length;
        // The decoded value is not needed here, only the length, which is 1 for an invalid byte.
        decodeOne(text, pos, length);
        pos += length;
        ++count;
    }
    return count;
}

} // namespace runtime::text
