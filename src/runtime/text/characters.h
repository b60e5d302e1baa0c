#pragma once
// Character classes, case mapping and the blank-padded text helpers.
//
// Texts are UTF-8. The classes are defined so that they can never disagree
// with the case mapping:
//   isUpper(c) == isAlpha(c) && toUpper(c) == c
//   isLower(c) == isAlpha(c) && toLower(c) == c
// A letter without case (ß, ª, º) is therefore both upper and lower case: it
// stays what it is when a key is upper-cased, so it must belong to the
// upper-case alphabet too. Case mapping is one code point to one code point
// (ß stays ß), so fixed-width texts keep their width. A character that the
// stored character set (Windows-1252) can hold is never mapped to one it
// cannot hold (µ and ƒ stay as they are).
//
// Bytes that are not valid UTF-8 pass through every function unchanged.

#include <string>
#include <string_view>
#include <utility>

namespace runtime::text {

bool isAlpha(char32_t c);
bool isUpper(char32_t c);
bool isLower(char32_t c);
bool isDigit(char32_t c); // 0-9 only
bool isAlphaNumeric(char32_t c);

char32_t toUpper(char32_t c);
char32_t toLower(char32_t c);

// UPPER and LOWER of a whole text.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// CLIP: the text without its trailing blanks.
std::string_view clip(std::string_view text);
// The text without its leading blanks (LEFT of the runtime).
std::string_view clipLeft(std::string_view text);
// Both return a view into their argument; for a temporary string they return
// a string of their own, so that the result never dangles.
inline std::string_view clip(const std::string& text) { return clip(std::string_view(text)); }
inline std::string_view clip(const char* text) { return clip(std::string_view(text)); }
inline std::string clip(std::string&& text)
{
    text.resize(clip(std::string_view(text)).size());
    return std::move(text);
}
inline std::string_view clipLeft(const std::string& text) { return clipLeft(std::string_view(text)); }
inline std::string_view clipLeft(const char* text) { return clipLeft(std::string_view(text)); }
inline std::string clipLeft(std::string&& text)
{
    text.erase(0, text.size() - clipLeft(std::string_view(text)).size());
    return std::move(text);
}

// Character code 0..255 of Windows-1252 as a code point; codes 1252 leaves
// undefined (81, 8D, 8F, 90, 9D) give 0.
char32_t fromWindows1252(unsigned char code);
// The Windows-1252 code of a code point, or -1 when the set has none.
int toWindows1252(char32_t c);

// The letters among character codes 1 to 255 (read as Windows-1252), in
// code order: the upper-case ones, or the lower-case ones.
std::u32string upperCaseAlphabet();
std::u32string lowerCaseAlphabet();

// UTF-8 <-> code points. Invalid bytes decode as U+FFFD.
std::u32string toCodePoints(std::string_view text);
std::string toUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t c);
// Number of code points of the text (invalid bytes count one each).
std::size_t characterCount(std::string_view text);

} // namespace runtime::text
