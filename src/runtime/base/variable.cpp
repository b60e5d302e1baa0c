#include "runtime/base/variable.h"

#include <charconv>
#include <cmath>

namespace runtime {

double valueToNumber(const Value& value)
{
    if (auto* i = std::get_if<std::int64_t>(&value))
        return double(*i);
    if (auto* d = std::get_if<double>(&value))
        return *d;
    const std::string& text = std::get<std::string>(value);
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return 0;
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    const double d = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(d))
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
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return std::string(buffer, result.ptr);
}

bool valueIsText(const Value& value)
{
    return std::holds_alternative<std::string>(value);
}

} // namespace runtime
