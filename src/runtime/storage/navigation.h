#pragma once
// Reading in an order: places, position texts and the SQL that seeks them.
//
// A place is a record's key values in the order being read plus its record
// number; record numbers break ties, so a place names exactly one record even
// in a key with duplicates. Reading on from a place seeks in steps, each one
// an index search: first the rest of the run of equal key values by record
// number, then the keys above (for a key of n fields, widening one field at a
// time). A page therefore costs the same inside a long run of equal names.
//
// The position text of a place is its values, texts quoted with '' doubled,
// separated by ',', followed by '#' and the record number: "'Meier'#17",
// "'German',1,3#5", or "#5" in file order. A text longer than 512
// characters (keys of very long texts) is written as the record number alone;
// RESET then takes the key values from that record, so only a record deleted
// meanwhile cannot be found again by such a position.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/variable.h"

namespace runtime::storage {

struct Place {
    std::vector<runtime::Value> values;
    std::int64_t record = 0;
};

inline constexpr std::size_t kMaxPositionCharacters = 512;

std::string positionText(const Place& place);
std::optional<Place> parsePosition(std::string_view text);

// Where reading continues. Before the first read of an order it is at the
// start: NEXT gives the first record, PREVIOUS the last. Otherwise NEXT gives
// the first record at or after (values, nextFrom) and PREVIOUS the last at or
// before (values, previousFrom).
struct Cursor {
    bool atStart = true;
    std::vector<runtime::Value> values;
    std::int64_t nextFrom = 0;
    std::int64_t previousFrom = 0;

    static Cursor start() { return {}; }
    // Just after a record that was read.
    static Cursor after(const Place& place)
    {
        return {false, place.values, place.record + 1, place.record - 1};
    }
    // On a place: NEXT and PREVIOUS both give that record when it still exists.
    static Cursor on(const Place& place) { return {false, place.values, place.record, place.record}; }
    // At key values, any record number (SET key, key).
    static Cursor at(std::vector<runtime::Value> values)
    {
        return {false, std::move(values), std::numeric_limits<std::int64_t>::min(),
                std::numeric_limits<std::int64_t>::max()};
    }
};

// The statements that read one step in one direction.
struct NavigationSql {
    std::string first;              // from the start
    std::vector<std::string> steps; // steps[s]: s key fields equal, then the next one (or the record number) beyond
};

// `selectFrom` is "SELECT ... FROM ..."; `condition` (may be empty) comes
// first in WHERE so its "?" placeholders are numbered before the seek's. The
// last placeholder of every statement is the number of rows to read.
NavigationSql navigationSql(const std::string& selectFrom, const std::vector<std::string>& keyColumns,
                            const std::string& recordColumn, const std::string& condition, bool forward);

class Database;
class Query;

// Reads on from `cursor` with `sql` (of the direction wanted): from the
// start, or step by step from the run of equal keys outwards, binding the
// condition's `parameters` first and asking for `limit` rows. The first
// statement that gives a row is handed to `found`, standing on that row, and
// its result returned; 33 when no step gives one, the driver's error (as the
// thread's error) when a statement fails.
int seekRows(Database& db, const NavigationSql& sql, const Cursor& cursor, bool forward,
             const std::vector<runtime::Value>& parameters, int limit, const std::function<int(Query&)>& found);

} // namespace runtime::storage
