#pragma once
// Pictures: how a value is shown and how typed text is read back.
//
// A picture is written with or without its "@", its letter in either case:
//   @s20        text of 20 characters (blank-padded; longer input rejects)
//   @n3 @n-6    numbers right-aligned in the width; "-" in front (or behind)
//   @n-13       allows a sign. The width counts every character shown.
//   @n9.2       two decimals; grouping by "," unless the width is zero-filled
//   @n06 @n_6   (0: leading zeros, _: blanks, both without grouping) or a
//   @n-14.      grouping character follows the width ("." "-" "_" = blank;
//               then "," is the decimal point of "@n12..2").
//   @n6v2       implied decimals: shown and typed without a point, no grouping.
//   @P###-##P   digit pattern: "#" a digit, "<" a digit blank while leading
//               zeros last, anything else shown as it stands.
//   @D6         day/month/four-digit year (@D1 m/d/yy, @D2 m/d/yyyy, @D5
//               d/m/yy); a separator "." "-" "_" (blank) or "`" (comma) may
//               follow the number.
//   @T4         hours:minutes:seconds (@T1 hh:mm, @T2 hhmm), separators as
//               for dates.
// A trailing B shows zero (no date, no time, the number 0) as blanks.
//
// A number too wide for its picture shows as "#" characters in the whole
// width, never cut, so a wrong figure is never displayed.
//
// Parsing reads what a user types into an entry with that picture and
// rejects what does not fit: too many characters, a sign the picture does
// not allow, more digits than the width holds, a date or time that does not
// exist. Blank input reads as 0 (for numbers, dates and times).

#include "runtime/base/variable.h"

#include <optional>
#include <string>
#include <string_view>

namespace runtime::text {

enum class PictureKind { Text, Number, Pattern, Date, Time };

class Picture {
public:
    // std::nullopt for a text that is not a picture we know.
    static std::optional<Picture> read(std::string_view picture);

    PictureKind kind() const { return kind_; }
    // Characters of every formatted text (entries limit typing to it).
    int width() const { return width_; }
    bool blankWhenZero() const { return blankZero_; }

    std::string format(const Value& value) const;
    std::optional<Value> parse(std::string_view text) const;

private:
    std::string formatNumber(double number) const;
    std::string formatPattern(const Value& value) const;
    std::string formatDate(std::int64_t dayNumber) const;
    std::string formatTime(std::int64_t time) const;
    std::optional<Value> parseNumber(std::string_view text) const;
    std::optional<Value> parsePattern(std::string_view text) const;
    std::optional<Value> parseDate(std::string_view text) const;
    std::optional<Value> parseTime(std::string_view text) const;

    PictureKind kind_ = PictureKind::Text;
    int width_ = 0;
    bool blankZero_ = false;
    // Numbers.
    bool leadingSign_ = false;
    bool trailingSign_ = false;
    bool parentheses_ = false;
    char fill_ = ' ';
    char grouping_ = 0; // 0: none
    char decimalPoint_ = '.';
    bool impliedDecimal_ = false;
    int places_ = 0;
    // Patterns: the template between the two P.
    std::string pattern_;
    // Dates and times.
    int style_ = 0;
    char separator_ = '/';
};

// FORMAT(value, picture): a picture we do not know shows the value's plain text.
std::string format(const Value& value, std::string_view picture);
// Reads typed input; std::nullopt rejects it. A picture
// we do not know takes the text as it stands.
std::optional<Value> parse(std::string_view text, std::string_view picture);

} // namespace runtime::text
