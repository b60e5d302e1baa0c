#pragma once
// The filter language of views.
//
// A filter is a text such as "ADR:Kategorie = CurrCategory" or
// "UPPER(ADR:NAME) >= 'M' AND NOT (ADR:ADRESSNR = 0)". It is parsed once into
// an immutable Expression and then either turned into an SQL condition with
// bound parameters (so SQLite can use an index) or evaluated in memory over
// values looked up by name. Both paths give the same answer for every row.
//
// Language:
//  - comparisons = <> < > <= >=, AND, OR, NOT, parentheses, UPPER(...),
//    CLIP(...) (which changes nothing: trailing blanks never count),
//    'text' literals ('' is a quote), number literals (a leading '-' allowed);
//  - names are letters, digits, '_' and ':' ("BRW2::Sort1:Reset:ADR:AdressNr");
//    keywords and names are matched without regard to case;
//  - a bare operand stands for "is not zero / not blank".
//
// Comparison rules:
//  - texts compare by their bytes (letter case counts), trailing blanks are
//    ignored;
//  - when either side is a number, both compare as numbers (a text by the
//    number it starts with);
//  - UPPER maps letter by letter as the runtime's UPPER does.
//
// The generated SQL expects columns without NULLs and texts stored without
// trailing blanks, as the tables keep them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/variable.h"

struct sqlite3;

namespace runtime::storage::filter {

struct Expression; // parsed, immutable

struct ParseResult {
    std::shared_ptr<const Expression> expression; // null when the text does not parse
    std::string error;                            // why not, with the character position
};

// A blank text parses to no expression and no error: no filter.
ParseResult parse(std::string_view text);

// A field of the view as SQL names it, e.g. "t0.\"KATEGORIE\"".
// `keyCollation`: the collation of an index that leads with this text column
// when that collation is declared on the index rather than on the column
// (e.g. "GERMAN_CI"); text equality then also compares under it, so SQLite
// can use that index. Empty: the column's own collation serves.
// `indexCondition`: the condition of a partial index (an optional key) that
// leads with this column; an equality with a value that is not blank or zero
// also states it, so SQLite may use that index (it cannot infer it).
struct Column {
    std::string sql;
    bool text;
    std::string keyCollation = {};
    std::string indexCondition = {};
};

// How names resolve: first as a column of the view, else as any other value.
struct Names {
    std::function<std::optional<Column>(std::string_view name)> column;
    std::function<std::optional<runtime::Value>(std::string_view name)> value;
};

struct Sql {
    std::string where;                       // a condition with "?" placeholders
    std::vector<runtime::Value> parameters;  // in placeholder order
};

// SQL for the whole expression with bound parameters, or nullopt with *error
// when a name is unknown. Non-column names become parameters holding their
// value at this moment.
std::optional<Sql> toSql(const Expression& expression, const Names& names, std::string* error);

// The expression over one row; a name the lookup does not know makes it false.
bool evaluate(const Expression& expression,
              const std::function<std::optional<runtime::Value>(std::string_view)>& lookup);
// The same, reporting an unknown name in *error (cleared when all names resolve).
bool evaluate(const Expression& expression,
              const std::function<std::optional<runtime::Value>(std::string_view)>& lookup,
              std::string* error);

// The comparison rule above: negative, zero or positive.
int compareValues(const runtime::Value& a, const runtime::Value& b);

// Every name the expression uses, in order of first use, as written.
std::vector<std::string> names(const Expression& expression);

// The SQL functions the generated SQL calls; register on every connection.
void registerFilterFunctions(sqlite3* db);

} // namespace runtime::storage::filter
