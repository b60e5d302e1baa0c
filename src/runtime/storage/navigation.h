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
#include "runtime/storage/database.h"

namespace runtime::storage {

struct Place {
    std::vector<runtime::Value> values;
    std::int64_t record = 0;
};

inline constexpr std::size_t kMaxPositionCharacters = 512;

std::string positionText(const Place& place);
std::optional<Place> parsePosition(std::string_view text);

// A row's place in an order exactly as the file stores it: its key values
// (which a record buffer may hold otherwise: cut to the field's width,
// without trailing blanks, converted to the field's type) and its number.
struct StoredPlace {
    std::vector<StoredValue> values;
    std::int64_t record = 0;
};

// Compares two stored key values as the key's index orders them: NULL, then
// numbers, then texts (by the key collation when `collated`, else by bytes),
// then BLOBs.
int compareStored(const StoredValue& left, const StoredValue& right, bool collated);

// Where reading continues. Before the first read of an order it is at the
// start: NEXT gives the first record, PREVIOUS the last. Otherwise NEXT gives
// the first record at or after (values, nextFrom) and PREVIOUS the last at or
// before (values, previousFrom); after a read, strictly after or before it.
struct Cursor {
    bool atStart = true;
    std::vector<StoredValue> values;
    std::int64_t nextFrom = 0;
    std::int64_t previousFrom = 0;
    bool beyond = false; // the bounds themselves are excluded

    static Cursor start() { return {}; }
    // Just after a record that was read, by what the file holds.
    static Cursor after(StoredPlace place)
    {
        return {false, std::move(place.values), place.record, place.record, true};
    }
    // On a place: NEXT and PREVIOUS both give that record when it still exists.
    static Cursor on(const Place& place)
    {
        return {false, storedValues(place.values), place.record, place.record, false};
    }
    // At key values, any record number (SET key, key).
    static Cursor at(const std::vector<runtime::Value>& values)
    {
        return {false, storedValues(values), std::numeric_limits<std::int64_t>::min(),
                std::numeric_limits<std::int64_t>::max(), false};
    }
    // The record number from which the run of equal key values goes on, in
    // that direction; none when the run cannot go on (an excluded bound at
    // the end of the record numbers).
    std::optional<std::int64_t> runFrom(bool forward) const;
    // Whether a row at `place` lies where reading goes on in that direction.
    bool admits(const StoredPlace& place, bool forward, const std::vector<bool>& collated) const;

private:
    static std::vector<StoredValue> storedValues(const std::vector<runtime::Value>& values);
};

// Where the statements of an order have a row's record number and key values,
// which key values compare by the key collation and which key columns hold
// texts (SQLite converts a number compared with such a column into a text,
// and a text compared with a number column into a number when it can).
struct RowLayout {
    int recordColumn = 0;
    std::vector<int> keyColumns;
    std::vector<bool> collated;
    std::vector<bool> textColumns;
};

StoredPlace storedPlace(const Query& query, const RowLayout& layout);

// The statements that read one step in one direction.
struct NavigationSql {
    std::string first;              // from the start
    std::vector<std::string> steps; // steps[s]: s key fields equal, then the next one (or the record number) beyond
    // wideSteps[s]: s key fields equal, and forward the next one not NULL:
    // every row a step from there could give, and more. For a key value the
    // statements cannot compare as the file holds it, which a planted file
    // may have: NULL (no value compares with it), a number in a text column
    // or a text in a number column (comparing converts what is bound).
    std::vector<std::string> wideSteps;
};

// `selectFrom` is "SELECT ... FROM ..."; `condition` (may be empty) comes
// first in WHERE so its "?" placeholders are numbered before the seek's. The
// last placeholder of every statement is the number of rows to read.
NavigationSql navigationSql(const std::string& selectFrom, const std::vector<std::string>& keyColumns,
                            const std::string& recordColumn, const std::string& condition, bool forward);

// Reads on from `cursor` with `sql` (of the direction wanted): from the
// start, or step by step from the run of equal keys outwards, binding the
// condition's `parameters` first, and hands on up to `limit` rows: the first
// row the cursor admits to `found` (the statement standing on it), whose
// result is returned, and the rows after it to `ahead`, from the same
// statement and, once that has no more, from the steps beyond it, each
// asked for only the rows still wanted. 33 when no step gives a row, the
// driver's error (as the thread's error) when a statement fails before one
// was found; a failure after that only ends the rows handed to `ahead`.
// Quiet: the same results without touching the thread's error.
//
// Every row handed on lies strictly beyond the cursor by what the file
// holds, in order, so reading always moves on and ends. Where the cursor
// holds a value the statements cannot compare as stored, a wide step reads
// the rows around it and those that lie behind are passed over here, so
// none is read twice and none is left out.
int seekRows(Database& db, const NavigationSql& sql, const Cursor& cursor, bool forward,
             const std::vector<runtime::Value>& parameters, int limit, const RowLayout& layout,
             const std::function<int(Query&)>& found, const std::function<void(Query&)>& ahead = {},
             bool quiet = false);

} // namespace runtime::storage
