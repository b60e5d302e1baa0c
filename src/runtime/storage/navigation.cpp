#include "runtime/storage/navigation.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "runtime/storage/collation.h"
#include "runtime/storage/database.h"
#include "runtime/storage/errors.h"

namespace runtime::storage {
namespace {

int sign(int c)
{
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// An integer against a real, exactly (a double holds only 53 bits).
int compareNumbers(std::int64_t left, double right)
{
    if (std::isnan(right))
        return 1;
    if (right < -9223372036854775808.0)
        return 1;
    if (right >= 9223372036854775808.0)
        return -1;
    const double whole = std::floor(right);
    const auto wholeInteger = static_cast<std::int64_t>(whole);
    if (left != wholeInteger)
        return left < wholeInteger ? -1 : 1;
    return whole < right ? -1 : 0;
}

int compareBytes(const std::string& left, const std::string& right)
{
    const int c = std::memcmp(left.data(), right.data(), std::min(left.size(), right.size()));
    if (c != 0)
        return sign(c);
    return left.size() < right.size() ? -1 : left.size() > right.size() ? 1 : 0;
}

// NULL, numbers, texts, BLOBs: the order SQLite sorts storage classes in.
int storageRank(const StoredValue& value)
{
    switch (value.index()) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: return 3;
    }
}

// Whether a statement compares the value, bound, as the file holds it:
// SQLite converts a number bound against a text column into a text, and a
// text bound against a number column into a number when it looks like one.
bool bindsAsStored(const StoredValue& value, bool textColumn)
{
    switch (value.index()) {
    case 1:
    case 2: return !textColumn;
    case 3: return textColumn;
    default: return true;
    }
}

} // namespace

int compareStored(const StoredValue& left, const StoredValue& right, bool collated)
{
    const int leftRank = storageRank(left), rightRank = storageRank(right);
    if (leftRank != rightRank)
        return leftRank < rightRank ? -1 : 1;
    switch (leftRank) {
    case 0: return 0;
    case 1: {
        const auto* li = std::get_if<std::int64_t>(&left);
        const auto* ri = std::get_if<std::int64_t>(&right);
        if (li && ri)
            return *li < *ri ? -1 : *li > *ri ? 1 : 0;
        if (li)
            return compareNumbers(*li, std::get<double>(right));
        if (ri)
            return -compareNumbers(*ri, std::get<double>(left));
        const double l = std::get<double>(left), r = std::get<double>(right);
        return l < r ? -1 : l > r ? 1 : 0;
    }
    case 2: {
        const auto& l = std::get<std::string>(left);
        const auto& r = std::get<std::string>(right);
        return collated ? sign(compareKeyTexts(l, r)) : compareBytes(l, r);
    }
    default: return compareBytes(std::get<StoredBlob>(left).bytes, std::get<StoredBlob>(right).bytes);
    }
}

std::vector<StoredValue> Cursor::storedValues(const std::vector<runtime::Value>& values)
{
    std::vector<StoredValue> stored;
    stored.reserve(values.size());
    for (const auto& value : values)
        stored.push_back(toStored(value));
    return stored;
}

std::optional<std::int64_t> Cursor::runFrom(bool forward) const
{
    if (forward) {
        if (!beyond)
            return nextFrom;
        if (nextFrom == std::numeric_limits<std::int64_t>::max())
            return std::nullopt;
        return nextFrom + 1;
    }
    if (!beyond)
        return previousFrom;
    if (previousFrom == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return previousFrom - 1;
}

bool Cursor::admits(const StoredPlace& place, bool forward, const std::vector<bool>& collated) const
{
    if (atStart)
        return true;
    int c = 0;
    for (std::size_t i = 0; c == 0 && i < values.size() && i < place.values.size(); ++i)
        c = compareStored(place.values[i], values[i], i < collated.size() && collated[i]);
    if (c != 0)
        return forward ? c > 0 : c < 0;
    if (forward)
        return beyond ? place.record > nextFrom : place.record >= nextFrom;
    return beyond ? place.record < previousFrom : place.record <= previousFrom;
}

StoredPlace storedPlace(const Query& query, const RowLayout& layout)
{
    StoredPlace place;
    place.record = query.integer(layout.recordColumn);
    place.values.reserve(layout.keyColumns.size());
    for (int column : layout.keyColumns)
        place.values.push_back(query.stored(column));
    return place;
}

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
    // IS rather than =: equal to a NULL as well; an index serves both alike.
    auto equalUpTo = [&](std::size_t s) {
        std::string where = condition.empty() ? "" : "(" + condition + ") AND ";
        for (std::size_t k = 0; k < s; ++k)
            where += keyColumns[k] + " IS ? AND ";
        return where;
    };
    for (std::size_t s = 0; s <= n; ++s) {
        std::string where = equalUpTo(s);
        if (s == n)
            where += recordColumn + (forward ? " >= ?" : " <= ?");
        else
            where += keyColumns[s] + (forward ? " > ?" : " < ?");
        sql.steps.push_back(selectFrom + " WHERE " + where + order);
        if (s < n) {
            std::string wide = equalUpTo(s) + (forward ? keyColumns[s] + " IS NOT NULL" : "1");
            sql.wideSteps.push_back(selectFrom + " WHERE " + wide + order);
        }
    }
    return sql;
}

int seekRows(Database& db, const NavigationSql& sql, const Cursor& cursor, bool forward,
             const std::vector<runtime::Value>& parameters, int limit, const RowLayout& layout,
             const std::function<int(Query&)>& found, const std::function<void(Query&)>& ahead, bool quiet)
{
    auto failed = [&] { return quiet ? int(FileSystemError) : setDriverError(db.lastFailure()); };
    int handed = 0;  // rows handed on so far
    int result = -1; // found's result once a row was found
    // One statement, asked for the rows still wanted. Rows before the first
    // the cursor admits lie behind it; the ones after it are in order beyond
    // it. When every row it gave lay behind and it may have more, it is asked
    // again for all of them. True when it has no more rows and the next step
    // may go on where it ended; false when reading stops here.
    auto run = [&](const std::string& text, const std::function<int(Query&, int)>& bindSeek) -> bool {
        for (int rows = limit - handed;; rows = -1) {
            Query query(db, text);
            if (!query.prepared()) {
                if (handed == 0)
                    result = failed();
                return false;
            }
            int index = 1;
            for (const auto& value : parameters)
                query.bind(index++, value);
            query.bind(bindSeek(query, index), std::int64_t(rows));
            int seen = 0, rc;
            bool admitted = false;
            while ((rc = query.step()) == SQLITE_ROW) {
                ++seen;
                if (!admitted && !cursor.admits(storedPlace(query, layout), forward, layout.collated))
                    continue;
                admitted = true;
                if (++handed == 1) {
                    result = found(query);
                    if (result != NoError)
                        return false;
                } else if (ahead) {
                    ahead(query);
                }
                if (handed >= limit)
                    return false;
            }
            if (rc != SQLITE_DONE) {
                if (handed == 0)
                    result = failed();
                return false;
            }
            if (rows < 0 || seen < rows)
                return true;
            // It gave all it was asked for and may hold more: the next step
            // would leave those out.
            if (admitted)
                return false;
        }
    };
    // found's result, or 33 when no row was found.
    auto outcome = [&] {
        if (result >= 0)
            return result;
        return quiet ? int(RecordNotAvailable) : setError(RecordNotAvailable);
    };

    if (cursor.atStart) {
        run(sql.first, [](Query&, int index) { return index; });
        return outcome();
    }
    const std::size_t n = cursor.values.size();
    // The first key value that a statement would compare as something else
    // than the file holds: the steps below it cannot match, its own is widened.
    std::size_t exact = 0;
    while (exact < n && bindsAsStored(cursor.values[exact], exact < layout.textColumns.size() && layout.textColumns[exact]))
        ++exact;
    for (std::size_t s = n + 1; s-- > 0;) {
        if (s > exact)
            continue;
        std::optional<std::int64_t> from;
        if (s == n && !(from = cursor.runFrom(forward)))
            continue;
        // Nothing lies before a NULL, every value after it.
        const bool null = s < n && std::holds_alternative<std::monostate>(cursor.values[s]);
        if (null && !forward)
            continue;
        const bool wide = s < n && (s == exact || null);
        const bool goOn = run(wide ? sql.wideSteps[s] : sql.steps[s], [&](Query& query, int index) {
            for (std::size_t k = 0; k < s; ++k)
                query.bind(index++, cursor.values[k]);
            if (s == n)
                query.bind(index++, *from);
            else if (!wide)
                query.bind(index++, cursor.values[s]);
            return index;
        });
        if (!goOn)
            return outcome();
    }
    return outcome();
}

} // namespace runtime::storage
