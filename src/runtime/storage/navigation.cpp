#include "runtime/storage/navigation.h"

#include <sqlite3.h>

#include <charconv>

#include "runtime/storage/database.h"
#include "runtime/storage/errors.h"

namespace runtime::storage {

std::string positionText(const Place& place)
{
    std::string text;
    bool first = true;
    for (const auto& value : place.values) {
        if (!first)
            text += ',';
        first = false;
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            text += std::to_string(*i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            // The shortest text that reads back as the same double, with a
            // decimal point on every desktop (printf would write a German comma,
            // which separates values here).
            char buffer[40];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, *d);
            const std::string_view number(buffer, static_cast<std::size_t>(written.ptr - buffer));
            text += number;
            // Keep a real recognisable as such when it happens to be whole.
            if (number.find_first_of(".eEn") == std::string_view::npos)
                text += ".0";
        } else {
            text += '\'';
            for (char c : std::get<std::string>(value)) {
                if (c == '\'')
                    text += '\'';
                text += c;
            }
            text += '\'';
        }
    }
    text += '#';
    text += std::to_string(place.record);
    std::size_t characters = 0;
    for (char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters > kMaxPositionCharacters)
        return "#" + std::to_string(place.record);
    return text;
}

std::optional<Place> parsePosition(std::string_view text)
{
    Place place;
    std::size_t i = 0;
    auto parseRecord = [&]() -> bool {
        const char* begin = text.data() + i + 1;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(begin, end, place.record);
        return ec == std::errc() && ptr == end;
    };
    if (!text.empty() && text[0] == '#')
        return parseRecord() ? std::optional<Place>(place) : std::nullopt;
    while (i < text.size()) {
        if (text[i] == '\'') {
            std::string value;
            ++i;
            for (;;) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '\'') {
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            place.values.emplace_back(std::move(value));
        } else {
            const std::size_t end = text.find_first_of(",#", i);
            if (end == std::string_view::npos || end == i)
                return std::nullopt;
            const std::string_view number = text.substr(i, end - i);
            if (number.find_first_of(".eEn") != std::string_view::npos) {
                double d = 0;
                auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
                if (ec != std::errc() || ptr != number.data() + number.size())
                    return std::nullopt;
                place.values.emplace_back(d);
            } else {
                std::int64_t n = 0;
                auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
                if (ec != std::errc() || ptr != number.data() + number.size())
                    return std::nullopt;
                place.values.emplace_back(n);
            }
            i = end;
        }
        if (i >= text.size())
            return std::nullopt;
        if (text[i] == '#')
            return parseRecord() ? std::optional<Place>(place) : std::nullopt;
        if (text[i] != ',')
            return std::nullopt;
        ++i;
    }
    return std::nullopt;
}

NavigationSql navigationSql(const std::string& selectFrom, const std::vector<std::string>& keyColumns,
                            const std::string& recordColumn, const std::string& condition, bool forward)
{
    std::string order = " ORDER BY ";
    for (const auto& column : keyColumns)
        order += column + (forward ? ", " : " DESC, ");
    order += recordColumn + (forward ? "" : " DESC");
    order += " LIMIT ?"; // the last placeholder: how many rows to read at once

    NavigationSql sql;
    sql.first = selectFrom + (condition.empty() ? "" : " WHERE " + condition) + order;
    const std::size_t n = keyColumns.size();
    for (std::size_t s = 0; s <= n; ++s) {
        std::string where = condition.empty() ? "" : "(" + condition + ") AND ";
        for (std::size_t k = 0; k < s; ++k)
            where += keyColumns[k] + " = ? AND ";
        if (s == n)
            where += recordColumn + (forward ? " >= ?" : " <= ?");
        else
            where += keyColumns[s] + (forward ? " > ?" : " < ?");
        sql.steps.push_back(selectFrom + " WHERE " + where + order);
    }
    return sql;
}

int seekRows(Database& db, const NavigationSql& sql, const Cursor& cursor, bool forward,
             const std::vector<runtime::Value>& parameters, int limit, const std::function<int(Query&)>& found)
{
    auto bindCondition = [&](Query& query) {
        int index = 1;
        for (const auto& value : parameters)
            query.bind(index++, value);
        return index;
    };
    if (cursor.atStart) {
        Query query(db, sql.first);
        if (!query.prepared())
            return setDriverError(db.lastFailure());
        query.bind(bindCondition(query), std::int64_t(limit));
        const int rc = query.step();
        if (rc == SQLITE_ROW)
            return found(query);
        return rc == SQLITE_DONE ? setError(RecordNotAvailable) : setDriverError(db.lastFailure());
    }
    const std::size_t n = cursor.values.size();
    for (std::size_t s = n + 1; s-- > 0;) {
        Query query(db, sql.steps[s]);
        if (!query.prepared())
            return setDriverError(db.lastFailure());
        int index = bindCondition(query);
        for (std::size_t k = 0; k < s; ++k)
            query.bind(index++, cursor.values[k]);
        if (s == n)
            query.bind(index++, forward ? cursor.nextFrom : cursor.previousFrom);
        else
            query.bind(index++, cursor.values[s]);
        query.bind(index, std::int64_t(limit));
        const int rc = query.step();
        if (rc == SQLITE_ROW)
            return found(query);
        if (rc != SQLITE_DONE)
            return setDriverError(db.lastFailure());
    }
    return setError(RecordNotAvailable);
}

} // namespace runtime::storage
