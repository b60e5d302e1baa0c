/*
 * Picture::read turns a picture string into a Picture whose fields then drive both directions:
 * format dispatches on kind_ to formatNumber, formatPattern, formatDate or formatTime, and parse
 * dispatches to the matching parse method. The number fields set by read (fill, grouping, decimal
 * point, places, sign form) are shared by formatNumber and parseNumber. parseNumber checks its
 * result by formatting it again, so the two must agree on what fits the width. The free functions
 * format and parse read the picture again on every call and fall back to plain text when it is not
 * recognised.
 */
#include "runtime/text/pictures.h"

#include "runtime/text/characters.h"
#include "runtime/text/clock.h"
#include "runtime/text/dates.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace runtime::text {

namespace {

// Checked at the end of read: a picture whose width is above this is rejected.
constexpr int kMaxWidth = 255;
// More digits than this do not survive a double or an int64 exactly.
constexpr int kMaxDigits = 18;

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// tolower does not accept.
char lowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view text) { return clipLeft(clip(text)); }

// Reads the decimal number at text[pos], advancing pos; -1 when there is none.
int readCount(std::string_view text, std::size_t& pos)
{
    // A missing count gives -1, which each caller rejects: a width through the width_ <= 0 check,
    // places through the 0..9 check, a date or time style through the default of its switch.
    if (pos >= text.size() || !isDigitChar(text[pos]))
        return -1;
    int value = 0;
    while (pos < text.size() && isDigitChar(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        // The cap keeps the int from overflowing on a long run of digits; a count over 10000 reads
        // as -1, the same as no count at all.
        if (value > 10000)
            return -1;
        ++pos;
    }
    return value;
}

// Maps a separator indicator to the separator it stands for ('_' a blank, '`' a comma); 0 means
// the character is no indicator, which callers test for.
char separatorFor(char indicator)
{
    switch (indicator) {
    case '.': return '.';
    case '-': return '-';
    case '_': return ' ';
    case '`': return ',';
    default: return 0;
    }
}

std::string overflow(int width) { return std::string(static_cast<std::size_t>(width), '#'); }

// Numbers become text and back through <charconv> only: the C library's
// printf and strtod follow the desktop's locale and would write and read a
// decimal comma under a German one.

// value with at least `width` digits, zeros in front.
std::string zeroPadded(std::int64_t value, std::size_t width)
{
    // 24 bytes hold any int64 in decimal: at most 19 digits and a sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string digits(buffer, result.ptr);
    // For example, 7 at width 2 gives "07", while 2024 at width 2 stays "2024" because nothing is
    // ever cut.
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// Only the last two digits are kept: a year 2024 gives "24" and 5 gives "05".
std::string twoDigits(int value) { return zeroPadded(value % 100, 2); }

// Splits typed text into its runs of digits; false when anything but digits
// and separators appears.
bool digitGroups(std::string_view text, std::vector<std::string>& groups)
{
    // For example, "12.05.2024" gives {"12", "05", "2024"}. Two separators in a row add no empty
    // group, so "1--2" gives {"1", "2"}, and "12a" returns false.
    std::string current;
    for (char c : text) {
        if (isDigitChar(c)) {
            current.push_back(c);
        } else if (c == '.' || c == '/' || c == '-' || c == ' ' || c == ',' || c == ':') {
            if (!current.empty())
                groups.push_back(current);
            current.clear();
        } else {
            return false;
        }
    }
    if (!current.empty())
        groups.push_back(current);
    return true;
}

// The value of a run of at most 18 digits.
std::int64_t digitsValue(std::string_view digits)
{
    std::int64_t value = 0;
    // Callers pass at most 18 digits, so the int64 cannot overflow; on an empty run from_chars
    // writes nothing and the result stays 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// More than six digits give -1, which keeps the int conversion in range and falls outside every
// day, month, hour, minute and second range checked later.
int toInt(const std::string& digits) { return digits.size() > 6 ? -1 : static_cast<int>(digitsValue(digits)); }

double numberOf(const Value& value) { return valueToNumber(value); }

std::int64_t wholeOf(const Value& value)
{
    const double number = valueToNumber(value);
    // A value that is not finite, or beyond 9e15 in size, becomes 0, the value formatDate and
    // formatTime treat as no date or time. llround rounds halves away from zero, so 2.5 gives 3.
    if (!std::isfinite(number) || std::fabs(number) > 9e15)
        return 0;
    return static_cast<std::int64_t>(std::llround(number));
}

} // namespace

std::optional<Picture> Picture::read(std::string_view text)
{
    // Blanks around the picture and a leading "@" are optional, so "@n9.2" and "n9.2" read alike.
    std::string_view rest = trimBlanks(text);
    if (!rest.empty() && rest.front() == '@')
        rest.remove_prefix(1);
    if (rest.empty())
        return std::nullopt;
    Picture p;
    // The first letter, in either case, picks the kind; pos starts right after it and each case
    // below advances it over what it recognises.
    const char letter = lowerAscii(rest.front());
    std::size_t pos = 1;
    // Called only once, after the kind's own syntax, so a "B" is accepted only as the last
    // character of the picture.
    const auto takeBlank = [&] {
        if (pos < rest.size() && lowerAscii(rest[pos]) == 'b') {
            p.blankZero_ = true;
            ++pos;
        }
    };

    switch (letter) {
    case 's': {
        p.kind_ = PictureKind::Text;
        p.width_ = readCount(rest, pos);
        break;
    }
    case 'n': {
        p.kind_ = PictureKind::Number;
        // Only one sign form can follow the "n": a "-" for a leading sign or a "(" for
        // parentheses.
        if (pos < rest.size() && rest[pos] == '-') {
            p.leadingSign_ = true;
            ++pos;
        } else if (pos < rest.size() && rest[pos] == '(') {
            p.parentheses_ = true;
            ++pos;
        }
        bool explicitFill = false;
        // A "0" is a fill only when another digit follows: "@n06" is zero fill with width 6, while
        // "@n0" reads width 0 and is rejected later.
        if (pos + 1 < rest.size() && rest[pos] == '0' && isDigitChar(rest[pos + 1])) {
            p.fill_ = '0', explicitFill = true, ++pos;
        } else if (pos < rest.size() && (rest[pos] == '_' || rest[pos] == '*')) {
            // Star fill leaves explicitFill false, so "@n*9" still groups by ",". A "_" or "0"
            // fill turns grouping off, so "@n_9" does not group.
            p.fill_ = rest[pos] == '*' ? '*' : ' ';
            explicitFill = rest[pos] == '_';
            ++pos;
        }
        p.width_ = readCount(rest, pos);
        p.grouping_ = explicitFill ? 0 : ',';
        // A point, backquote or "v" marks decimal places only when a digit follows it: "@n9.2" has
        // two places, while "@n9." is a point used for grouping.
        const auto isPlaces = [&](std::size_t at) {
            return at + 1 < rest.size() && (rest[at] == '.' || rest[at] == '`' || lowerAscii(rest[at]) == 'v')
                   && isDigitChar(rest[at + 1]);
        };
        const auto takePlaces = [&] {
            // A backquote gives a decimal comma, and "v" implies the point, which is then neither
            // shown nor required when typing.
            const char indicator = lowerAscii(rest[pos++]);
            p.impliedDecimal_ = indicator == 'v';
            p.decimalPoint_ = indicator == '`' ? ',' : '.';
            p.places_ = readCount(rest, pos);
        };
        bool explicitGrouping = false;
        // A grouping character followed by a places indicator. For "@n12..2": the width is 12, the
        // first "." sets grouping to ".", and takePlaces reads ".2". The check below then turns
        // the decimal point into ",", so 1234.5 shows as "1.234,50".
        if (pos < rest.size() && (rest[pos] == '.' || rest[pos] == '-' || rest[pos] == '_') && isPlaces(pos + 1)) {
            p.grouping_ = separatorFor(rest[pos++]);
            explicitGrouping = true;
            takePlaces();
        } else if (isPlaces(pos)) {
            takePlaces();
        } else if (pos < rest.size() && (rest[pos] == '.' || rest[pos] == '_')) {
            p.grouping_ = separatorFor(rest[pos++]);
        } else if (pos < rest.size() && rest[pos] == '-') {
            const std::string_view after = rest.substr(pos + 1);
            if (!p.leadingSign_ && !p.parentheses_ && (after.empty() || lowerAscii(after[0]) == 'b'))
                p.trailingSign_ = true;
            else
                p.grouping_ = '-';
            ++pos;
        }
        // Implied decimals are for typing figures without separators: no default grouping either.
        if (p.impliedDecimal_ && p.grouping_ == ',' && !explicitGrouping)
            p.grouping_ = 0;
        // A point used for grouping makes the decimal point a comma. Implied-decimal pictures keep
        // theirs, since their point is never shown but may still be typed.
        if (p.grouping_ == '.' && !p.impliedDecimal_)
            p.decimalPoint_ = ',';
        // A decimal comma takes the point for grouping: "1,234,50" could not be read.
        if (p.decimalPoint_ == ',' && p.grouping_ == ',')
            p.grouping_ = '.';
        // An opening parenthesis must be closed after the width, grouping and places, or the
        // picture is rejected.
        if (p.parentheses_) {
            if (pos >= rest.size() || rest[pos] != ')')
                return std::nullopt;
            ++pos;
        } else if (!p.leadingSign_ && !p.trailingSign_ && pos < rest.size() && rest[pos] == '-') {
            p.trailingSign_ = true;
            ++pos;
        }
        // Places are limited to 0..9; a pattern without places keeps 0.
        if (p.places_ < 0 || p.places_ > 9)
            return std::nullopt;
        break;
    }
    case 'p': {
        p.kind_ = PictureKind::Pattern;
        // The pattern runs up to the next "p" in either case, so a template cannot hold that
        // letter itself; without a closing "p" the picture is rejected.
        const std::size_t close = [&] {
            for (std::size_t i = pos; i < rest.size(); ++i)
                if (lowerAscii(rest[i]) == 'p')
                    return i;
            return std::string_view::npos;
        }();
        if (close == std::string_view::npos)
            return std::nullopt;
        p.pattern_ = std::string(rest.substr(pos, close - pos));
        pos = close + 1;
        // The width is the template's length in characters, literals included.
        p.width_ = static_cast<int>(characterCount(p.pattern_));
        int slots = 0;
        for (char c : p.pattern_)
            slots += (c == '#' || c == '<') ? 1 : 0;
        // Between 1 and 18 digit slots, so every filled template fits an int64 exactly.
        if (slots == 0 || slots > kMaxDigits)
            return std::nullopt;
        break;
    }
    case 'd':
    case 't': {
        p.kind_ = letter == 'd' ? PictureKind::Date : PictureKind::Time;
        // The style number comes right after the letter, then an optional separator indicator; "/"
        // and ":" are the defaults.
        p.style_ = readCount(rest, pos);
        p.separator_ = letter == 'd' ? '/' : ':';
        if (pos < rest.size() && separatorFor(rest[pos]) != 0)
            p.separator_ = separatorFor(rest[pos++]);
        if (letter == 'd') {
            switch (p.style_) {
            // Widths follow the layouts formatDate builds: "mm/dd/yy" is 8 characters and
            // "mm/dd/yyyy" is 10.
            case 1: case 5: p.width_ = 8; break;
            case 2: case 6: p.width_ = 10; break;
            default: return std::nullopt;
            }
        } else {
            switch (p.style_) {
            // Time styles are "hh:mm" (5), "hhmm" (4) and "hh:mm:ss" (8); any other style rejects
            // the picture.
            case 1: p.width_ = 5; break;
            case 2: p.width_ = 4; break;
            case 4: p.width_ = 8; break;
            default: return std::nullopt;
            }
        }
        break;
    }
    default:
        return std::nullopt;
    }
    takeBlank();
    // Everything must be consumed, so "@n9x" or a "B" that is not last rejects the picture.
    if (pos != rest.size() || p.width_ <= 0 || p.width_ > kMaxWidth)
        return std::nullopt;
    return p;
}

std::string Picture::format(const Value& value) const
{
    switch (kind_) {
    case PictureKind::Text: {
        const std::string original = valueToText(value);
        const auto width = static_cast<std::size_t>(width_);
        const std::size_t count = characterCount(original);
        // Cut only when needed: decoding would turn stray bytes into U+FFFD.
        if (count <= width)
            return original + std::string(width - count, ' ');
        // Longer text is cut to its first width code points.
        return toUtf8(toCodePoints(original).substr(0, width));
    }
    case PictureKind::Number: return formatNumber(numberOf(value));
    case PictureKind::Pattern: return formatPattern(value);
    case PictureKind::Date: return formatDate(wholeOf(value));
    case PictureKind::Time: return formatTime(wholeOf(value));
    }
    return {};
}

std::string Picture::formatNumber(double number) const
{
    if (!std::isfinite(number))
        return overflow(width_);
    char buffer[64];
    // Fixed notation with places_ decimals rounds the magnitude; the sign is handled separately,
    // below.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number), std::chars_format::fixed, places_);
    if (written.ec != std::errc())
        return overflow(width_);
    std::string digits(buffer, written.ptr);
    std::string whole = digits, fraction;
    if (const auto dot = digits.find('.'); dot != std::string::npos) {
        whole = digits.substr(0, dot);
        fraction = digits.substr(dot + 1);
    }
    // Digits beyond these are noise of the double: a wrong figure, and one
    // that could not be typed back.
    if (whole.size() + fraction.size() > kMaxDigits)
        return overflow(width_);
    // Negative only when a nonzero digit survives rounding, so -0.004 at two places shows "0.00"
    // with no sign.
    const bool negative = number < 0 && digits.find_first_not_of("0.") != std::string::npos;
    // The blank-when-zero test uses the rounded digits, so 0.004 at two places also shows as
    // blanks.
    if (blankZero_ && digits.find_first_not_of("0.") == std::string::npos)
        return std::string(static_cast<std::size_t>(width_), ' ');

    std::string body;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit whose remaining count is a multiple of three: for
        // "1234567" it lands before index 1 and index 4, giving "1,234,567".
        if (i > 0 && grouping_ && (whole.size() - i) % 3 == 0)
            body.push_back(grouping_);
        body.push_back(whole[i]);
    }
    if (places_ > 0) {
        // With implied decimals the fraction follows without a point: 12.5 in "@n6v2" shows
        // "1250".
        if (!impliedDecimal_)
            body.push_back(decimalPoint_);
        body += fraction;
    }

    std::string prefix, suffix;
    if (parentheses_) {
        // Parentheses keep a blank on each side of a positive value, so its digits line up with
        // those of negative values.
        prefix = negative ? "(" : " ";
        suffix = negative ? ")" : " ";
    } else if (trailingSign_) {
        suffix = negative ? "-" : " ";
    } else if (negative) {
        // A picture without a sign still shows a negative value as one: hiding
        // the sign would show a wrong figure.
        prefix = "-";
    }
    const std::size_t used = prefix.size() + body.size() + suffix.size();
    // For "@n9.2", -1234.5 uses "-" and "1,234.50", which is 9 characters and fits; -12345.6 would
    // need 10, so it shows "#########".
    if (used > static_cast<std::size_t>(width_))
        return overflow(width_);
    const std::string padding(static_cast<std::size_t>(width_) - used, fill_);
    // Zero and star fill go between the sign and the digits.
    if (fill_ == ' ')
        return padding + prefix + body + suffix;
    return prefix + padding + body + suffix;
}

std::string Picture::formatPattern(const Value& value) const
{
    // A whole number is shown digit for digit: through a double, numbers of
    // more than 15 digits would show other digits than the stored ones.
    std::int64_t whole = 0;
    // A stored int64 is used as it stands; any other value goes through valueToNumber.
    if (const auto* stored = std::get_if<std::int64_t>(&value)) {
        whole = *stored;
    } else {
        // Past 2^53 a double no longer holds every whole number.
        const double number = numberOf(value);
        if (!std::isfinite(number) || std::fabs(number) > 9007199254740992.0)
            return overflow(width_);
        whole = std::llround(number);
    }
    if (blankZero_ && whole == 0)
        return std::string(static_cast<std::size_t>(width_), ' ');
    // A template has no place for a sign, so negative values overflow.
    if (whole < 0)
        return overflow(width_);
    std::string digits = std::to_string(whole);
    std::size_t slots = 0;
    for (char c : pattern_)
        slots += (c == '#' || c == '<') ? 1 : 0;
    if (digits.size() > slots)
        return overflow(width_);
    // Zeros fill the digits out to the slot count: 1234 in "###-##" becomes "01234", shown as
    // "012-34".
    digits.insert(0, slots - digits.size(), '0');
    std::string out;
    std::size_t next = 0;
    bool leading = true;
    for (char c : pattern_) {
        if (c != '#' && c != '<') {
            out.push_back(c);
            continue;
        }
        const char digit = digits[next++];
        // A "<" slot shows a blank while only leading zeros have been seen. A "#" slot or a
        // nonzero digit ends that, and the last slot always shows its digit: 5 in "<<<<" gives "
        // 5", and 0 gives "   0".
        if (digit != '0' || c == '#' || next == slots)
            leading = false;
        out.push_back(leading && c == '<' ? ' ' : digit);
    }
    return out;
}

std::string Picture::formatDate(std::int64_t dayNumber) const
{
    if (blankZero_ && dayNumber == 0)
        return std::string(static_cast<std::size_t>(width_), ' ');
    // Day 0 passes this check: without "B" it is formatted like any other day number.
    if (dayNumber < 0 || dayNumber > kLastDayNumber)
        return overflow(width_);
    const auto d = static_cast<std::int32_t>(dayNumber);
    const std::string dd = twoDigits(day(d)), mm = twoDigits(month(d));
    const std::string sep(1, separator_);
    // Styles 2 and 6 show the year with four digits; the others keep only its last two.
    const std::string yearText = style_ == 2 || style_ == 6 ? zeroPadded(year(d), 4) : twoDigits(year(d));
    // Styles 1 and 2 put the month first; 5 and 6 put the day first.
    if (style_ == 1 || style_ == 2)
        return mm + sep + dd + sep + yearText;
    return dd + sep + mm + sep + yearText;
}

std::string Picture::formatTime(std::int64_t time) const
{
    if (blankZero_ && time == 0)
        return std::string(static_cast<std::size_t>(width_), ' ');
    // The value is read as hundredths, up to kHundredthsPerDay; the default case serves style 4,
    // the only other style read accepts.
    if (time < 0 || time > kHundredthsPerDay)
        return overflow(width_);
    const TimeParts parts = timeParts(static_cast<std::int32_t>(time));
    const std::string sep(1, separator_);
    switch (style_) {
    case 1: return twoDigits(parts.hour) + sep + twoDigits(parts.minute);
    case 2: return twoDigits(parts.hour) + twoDigits(parts.minute);
    default: return twoDigits(parts.hour) + sep + twoDigits(parts.minute) + sep + twoDigits(parts.second);
    }
}

std::optional<Value> Picture::parse(std::string_view text) const
{
    switch (kind_) {
    case PictureKind::Text: {
        const std::string_view kept = clip(text);
        // Unlike format, text longer than the width is rejected, not cut.
        if (characterCount(kept) > static_cast<std::size_t>(width_))
            return std::nullopt;
        return Value(std::string(kept));
    }
    case PictureKind::Number: return parseNumber(text);
    case PictureKind::Pattern: return parsePattern(text);
    case PictureKind::Date: return parseDate(text);
    case PictureKind::Time: return parseTime(text);
    }
    return std::nullopt;
}

std::optional<Value> Picture::parseNumber(std::string_view text) const
{
    std::string_view rest = trimBlanks(text);
    // Blank input reads as 0, as a double when the picture has places and as an int64 otherwise,
    // so the stored type follows the picture.
    if (rest.empty())
        return places_ > 0 ? Value(0.0) : Value(std::int64_t{0});
    bool negative = false;
    // A leading "-" or "+", a trailing "-" or surrounding parentheses are each accepted, whichever
    // of them the picture shows: "(12)" reads as -12 under "@n-6". A "+" never counts as negative.
    if (rest.front() == '-' || rest.front() == '+') {
        negative = rest.front() == '-';
        rest = trimBlanks(rest.substr(1));
    } else if (rest.back() == '-') {
        negative = true;
        rest = trimBlanks(rest.substr(0, rest.size() - 1));
    } else if (rest.front() == '(' && rest.back() == ')' && rest.size() >= 2) {
        negative = true;
        rest = trimBlanks(rest.substr(1, rest.size() - 2));
    }
    if (negative && !leadingSign_ && !trailingSign_ && !parentheses_)
        return std::nullopt;
    // Star fill stands between the sign and the digits, as shown.
    if (fill_ == '*')
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of('*')));

    std::string whole, fraction;
    bool inFraction = false;
    const char point = decimalPoint_;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (isDigitChar(c)) {
            (inFraction ? fraction : whole).push_back(c);
        } else if (places_ > 0 && !inFraction && (impliedDecimal_ ? c == '.' && grouping_ != '.' : c == point)) {
            // Implied decimals may still be typed with a point, unless the point groups.
            inFraction = true;
        } else if (!inFraction && grouping_ && c == grouping_ && !whole.empty() && i + 1 < rest.size()) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    // Extra decimals are rejected, not rounded: "1.234" does not read under two places.
    if (static_cast<int>(fraction.size()) > places_)
        return std::nullopt;
    // Leading zeros are dropped before the digit count, so zero-filled input does not count
    // against the 18-digit limit.
    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string("0") : whole.substr(firstDigit);
    if (whole.size() + fraction.size() > kMaxDigits)
        return std::nullopt;

    // Typed without a point, an implied-decimal picture reads its last digits as the decimals.
    if (impliedDecimal_ && !inFraction) {
        // With "@n6v2", "1250" gives cut 2, whole "12" and fraction "50", so 12.50; "5" gives cut
        // 0, fraction "05" and whole "0", so 0.05.
        const std::size_t cut = whole.size() > static_cast<std::size_t>(places_) ? whole.size() - places_ : 0;
        fraction = std::string(static_cast<std::size_t>(places_) - (whole.size() - cut), '0') + whole.substr(cut);
        whole = cut == 0 ? std::string("0") : whole.substr(0, cut);
    }

    Value result;
    if (places_ == 0) {
        // No places give an int64; otherwise the digits are read as a double in fixed notation.
        const std::int64_t magnitude = digitsValue(whole);
        result = negative ? -magnitude : magnitude;
    } else {
        const std::string decimal = whole + "." + (fraction.empty() ? "0" : fraction);
        double magnitude = 0;
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), magnitude, std::chars_format::fixed);
        result = negative ? -magnitude : magnitude;
    }
    // Whatever does not fit the width when shown again does not fit at all.
    if (formatNumber(valueToNumber(result)) == overflow(width_))
        return std::nullopt;
    return result;
}

std::optional<Value> Picture::parsePattern(std::string_view text) const
{
    const std::string_view trimmed = trimBlanks(text);
    // Blank input reads as 0.
    if (trimmed.empty())
        return Value(std::int64_t{0});
    std::string digits;
    // Text exactly as long as the template, compared byte by byte: slot positions take digits or
    // blanks, and literals must match. "012-34" in "###-##" gives the digits "01234", so 1234.
    if (text.size() == pattern_.size()) {
        // Typed over the template: literals must stand where the pattern has them.
        bool matches = true;
        for (std::size_t i = 0; i < pattern_.size() && matches; ++i) {
            const char want = pattern_[i], got = text[i];
            if (want == '#' || want == '<') {
                if (isDigitChar(got))
                    digits.push_back(got);
                else if (got != ' ')
                    matches = false;
            } else if (got != want) {
                matches = false;
            }
        }
        // A template whose literals do not match, or which holds no digit, falls through to the
        // bare-digits reading, which rejects any non-digit.
        if (matches && !digits.empty())
            return Value(digitsValue(digits));
        digits.clear();
    }
    std::size_t slots = 0;
    for (char c : pattern_)
        slots += (c == '#' || c == '<') ? 1 : 0;
    for (char c : trimmed) {
        if (!isDigitChar(c))
            return std::nullopt;
        digits.push_back(c);
    }
    // Bare digits are accepted up to the slot count: "1234" reads as 1234 under "###-##".
    if (digits.size() > slots)
        return std::nullopt;
    return Value(digitsValue(digits));
}

std::optional<Value> Picture::parseDate(std::string_view text) const
{
    const std::string_view trimmed = trimBlanks(text);
    if (trimmed.empty())
        return Value(std::int64_t{0});
    std::vector<std::string> groups;
    if (!digitGroups(trimmed, groups) || groups.empty())
        return std::nullopt;
    // Styles 1 and 2 read the month first; every other style reads the day first.
    const bool monthFirst = style_ == 1 || style_ == 2;
    std::string first, second, third;
    if (groups.size() == 1) {
        // Typed without separators: ddmmyy or ddmmyyyy (mmdd... for month-first pictures).
        const std::string& all = groups[0];
        if (all.size() != 6 && all.size() != 8)
            return std::nullopt;
        // Without separators the first two digits, the next two, then the rest as a two- or
        // four-digit year.
        first = all.substr(0, 2), second = all.substr(2, 2), third = all.substr(4);
    } else if (groups.size() == 2 || groups.size() == 3) {
        first = groups[0], second = groups[1];
        // Day and month alone take the current year.
        third = groups.size() == 3 ? groups[2] : zeroPadded(now().year, 4);
    } else {
        return std::nullopt;
    }
    if (first.size() > 2 || second.size() > 2 || (third.size() != 2 && third.size() != 4))
        return std::nullopt;
    int d = toInt(first), m = toInt(second), y = toInt(third);
    // Groups are read as day then month; month-first pictures swap the two.
    if (monthFirst)
        std::swap(d, m);
    if (third.size() == 2) {
        // A two-digit year is the one nearest ahead of 80 years ago.
        const int currentYear = now().year;
        const int base = currentYear - 80;
        // With a current year of 2030, base is 1950 and its century 1900: "49" gives 1949, which
        // is below base, so 2049, while "60" gives 1960.
        y = base - base % 100 + y;
        if (y < base)
            y += 100;
    }
    if (!isValidDate(d, m, y))
        return std::nullopt;
    // date takes month, day and year in that order; a result of zero or less is rejected.
    const std::int32_t number = date(m, d, y);
    if (number <= 0)
        return std::nullopt;
    return Value(static_cast<std::int64_t>(number));
}

std::optional<Value> Picture::parseTime(std::string_view text) const
{
    const std::string_view trimmed = trimBlanks(text);
    if (trimmed.empty())
        return Value(std::int64_t{0});
    std::vector<std::string> groups;
    if (!digitGroups(trimmed, groups) || groups.empty() || groups.size() > 3)
        return std::nullopt;
    int h = 0, m = 0, s = 0;
    if (groups.size() == 1) {
        const std::string& all = groups[0];
        // One or two digits give the hour alone: "9" reads as 09:00:00. Runs of three or five
        // digits are rejected.
        if (all.size() <= 2) {
            h = toInt(all);
        } else if (all.size() == 4 || all.size() == 6) {
            h = toInt(all.substr(0, 2));
            m = toInt(all.substr(2, 2));
            if (all.size() == 6)
                s = toInt(all.substr(4, 2));
        } else {
            return std::nullopt;
        }
    } else {
        for (const auto& g : groups)
            if (g.size() > 2)
                return std::nullopt;
        h = toInt(groups[0]);
        m = toInt(groups[1]);
        if (groups.size() == 3)
            s = toInt(groups[2]);
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return Value(static_cast<std::int64_t>(timeOf(h, m, s)));
}

std::string format(const Value& value, std::string_view picture)
{
    // The picture is read again on every call; an unknown picture shows the value's plain text.
    if (const auto p = Picture::read(picture))
        return p->format(value);
    return valueToText(value);
}

std::optional<Value> parse(std::string_view text, std::string_view picture)
{
    if (const auto p = Picture::read(picture))
        return p->parse(text);
    return Value(std::string(text));
}

} // namespace runtime::text
