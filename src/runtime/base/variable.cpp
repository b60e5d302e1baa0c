/*
 * Converts runtime values between numbers and text.
 */
#include "runtime/base/variable.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace runtime {

double valueToNumber(const Value& value)
{
    if (auto* i = std::get_if<std::int64_t>(&value))
        return double(*i);
    if (auto* d = std::get_if<double>(&value))
        return *d;
    // Read with a decimal point whatever the desktop's locale: the C library's
    // strtod would take "2.5" for 2 under a German one.
    std::string_view text = std::get<std::string>(value);
    // Blank or empty text counts as 0.
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos)
        return 0;
    text.remove_prefix(start);
    // from_chars rejects a leading '+', so it is dropped here; "+-2" is refused rather than read
    // as -2.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return 0;
    }
    double d = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), d);
    // Trailing text is ignored, so "2.5kg" gives 2.5. No number at all, or an infinite or NaN
    // result such as "inf", gives 0.
    if (result.ec != std::errc() || !std::isfinite(d))
        return 0;
    return d;
}

std::string valueToText(const Value& value)
{
    if (auto* s = std::get_if<std::string>(&value))
        return *s;
    if (auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    char buffer[64];
    // to_chars without a format writes the shortest text that reads back to the same double; for
    // example, 0.1 becomes "0.1".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return std::string(buffer, result.ptr);
}

bool valueIsText(const Value& value)
{
    return std::holds_alternative<std::string>(value);
}

} // namespace runtime
