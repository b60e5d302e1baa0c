// The filter language: any text parses to an expression or to an error, and
// an expression selects the same rows through SQL as in memory.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "runtime/storage/filter.h"
#include "runtime/text/characters.h"

namespace {
using namespace runtime::storage;
using fuzzsupport::expect;
using runtime::Value;

// The in-memory copy of table t: amount is BETRAG and code is CODE.
struct Row {
    std::int64_t nr;
    std::string name;
    double amount;
    std::string code;
};

// Texts stored clipped, as the tables keep them; codes that read as numbers
// in several ways.
const Row rows[] = {
    {1, "Meier", 10.5, "12"},       {2, "MEIER", 0, " 7"},   {3, "Müller", -3, "x"},
    {4, "O'Brien", 100, "007"},     {5, "", 2.25, ""},      {-7, "ä", 1e10, "-1.5e3"},
    {2147483647, "zz", -0.001, "1e999"},
};

// Maps upper-case filter names to the SQL that toSql puts in, all on alias t0. NAME carries
// "NOCASE" like the t_name index, and CODE carries the condition of the partial index t_code.
const std::map<std::string, filter::Column> columns = {
    {"A:NR", {"t0.\"NR\"", false}},
    {"A:NAME", {"t0.\"NAME\"", true, "NOCASE"}},
    {"A:BETRAG", {"t0.\"BETRAG\"", false}},
    {"A:CODE", {"t0.\"CODE\"", true, "", "t0.\"CODE\" <> ''"}},
};

// Holds a whole number, a text with trailing blanks, a real and an empty text, so that comparisons
// meet each kind of value.
const std::map<std::string, Value> variables = {
    {"N", Value(std::int64_t{3})},
    {"T", Value(std::string("Kunde   "))},
    {"R", Value(2.5)},
    {"B", Value(std::string())},
};

// Every lookup goes through upper(), so "a:nr" and "A:NR" find the same column.
std::string key(std::string_view name) { return runtime::text::upper(name); }

// Returns the same four names and values as the table rows, so evaluation sees what SQL sees.
std::optional<Value> fieldOf(const Row& row, const std::string& name)
{
    if (name == "A:NR")
        return Value(row.nr);
    if (name == "A:NAME")
        return Value(row.name);
    if (name == "A:BETRAG")
        return Value(row.amount);
    if (name == "A:CODE")
        return Value(row.code);
    return std::nullopt;
}

sqlite3* database()
{
    // Built once on first use and kept for the whole run, so every input queries the same seven
    // rows.
    static sqlite3* db = [] {
        sqlite3* made = nullptr;
        expect(sqlite3_open(":memory:", &made) == SQLITE_OK, "open the database");
        // The filter functions are registered before any statement, so the generated SQL can call
        // them.
        filter::registerFilterFunctions(made);
        // The indexes repeat the column entries (NAME under NOCASE, non-empty CODE), so that a
        // plan using an index must still agree with evaluation.
        expect(sqlite3_exec(made,
                            "CREATE TABLE t (NR INTEGER NOT NULL, NAME TEXT NOT NULL, BETRAG REAL NOT NULL,"
                            " CODE TEXT NOT NULL);"
                            "CREATE INDEX t_name ON t (NAME COLLATE NOCASE, NR);"
                            "CREATE INDEX t_code ON t (CODE) WHERE CODE <> '';",
                            nullptr, nullptr, nullptr)
                   == SQLITE_OK,
               "create the table");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(made, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
        for (const Row& r : rows) {
            sqlite3_bind_int64(insert, 1, r.nr);
            // SQLITE_TRANSIENT has SQLite copy the bytes before the call returns.
            sqlite3_bind_text(insert, 2, r.name.data(), int(r.name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, r.amount);
            sqlite3_bind_text(insert, 4, r.code.data(), int(r.code.size()), SQLITE_TRANSIENT);
            expect(sqlite3_step(insert) == SQLITE_DONE, "insert a row");
            // Resetting lets the one prepared insert run for each row, and the next row's bindings
            // replace these.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        return made;
    }();
    return db;
}

// Runs the generated WHERE on alias t0, the name the column SQL uses, and returns the NR of each
// row found.
std::set<std::int64_t> selectWhere(const filter::Sql& sql)
{
    const std::string text = "SELECT t0.NR FROM t AS t0 WHERE " + sql.where;
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(database(), text.c_str(), int(text.size()), &statement, nullptr);
    expect(prepared == SQLITE_OK, "the generated SQL prepares: " + text + ": " + sqlite3_errmsg(database()));
    // The check requires exactly one parameter per placeholder; they are bound in order from index
    // 1.
    expect(sqlite3_bind_parameter_count(statement) == int(sql.parameters.size()), "one parameter per placeholder");
    for (std::size_t i = 0; i < sql.parameters.size(); ++i) {
        const int index = int(i) + 1;
        const Value& v = sql.parameters[i];
        // Each parameter is bound by the type it holds. A value that is neither whole nor real
        // must be a text, or std::get throws.
        if (auto* whole = std::get_if<std::int64_t>(&v))
            sqlite3_bind_int64(statement, index, *whole);
        else if (auto* real = std::get_if<double>(&v))
            sqlite3_bind_double(statement, index, *real);
        else
            sqlite3_bind_text(statement, index, std::get<std::string>(v).data(), int(std::get<std::string>(v).size()),
                              SQLITE_TRANSIENT);
    }
    std::set<std::int64_t> found;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        found.insert(sqlite3_column_int64(statement, 0));
    expect(rc == SQLITE_DONE, "the generated SQL runs: " + text);
    sqlite3_finalize(statement);
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzzsupport::bytes(data, size);
    const filter::ParseResult parsed = filter::parse(text);
    // Having no expression and no error is allowed only for a text made of blanks, tabs and line
    // ends.
    if (!parsed.expression) {
        expect(!parsed.error.empty() || text.find_first_not_of(" \t\r\n") == std::string_view::npos,
               "a text that does not parse says why");
        return 0;
    }
    // allKnown is true when every name is a column or a variable. toSql and evaluate must then
    // both succeed, and must fail exactly when it is false.
    bool allKnown = true;
    for (const std::string& name : filter::names(*parsed.expression))
        allKnown = allKnown && (columns.count(key(name)) || variables.count(key(name)));

    filter::Names names;
    names.column = [](std::string_view name) -> std::optional<filter::Column> {
        const auto it = columns.find(key(name));
        return it == columns.end() ? std::nullopt : std::optional<filter::Column>(it->second);
    };
    names.value = [](std::string_view name) -> std::optional<Value> {
        const auto it = variables.find(key(name));
        return it == variables.end() ? std::nullopt : std::optional<Value>(it->second);
    };
    std::string error;
    const std::optional<filter::Sql> sql = filter::toSql(*parsed.expression, names, &error);
    expect(sql.has_value() == allKnown, "SQL is made exactly when every name is known");

    std::set<std::int64_t> inMemory;
    // Field names are looked up first, so a column hides a variable of the same name.
    for (const Row& row : rows) {
        const auto lookup = [&](std::string_view name) -> std::optional<Value> {
            const std::string k = key(name);
            if (auto v = fieldOf(row, k))
                return v;
            const auto it = variables.find(k);
            return it == variables.end() ? std::nullopt : std::optional<Value>(it->second);
        };
        std::string evaluationError;
        if (filter::evaluate(*parsed.expression, lookup, &evaluationError))
            inMemory.insert(row.nr);
        expect(evaluationError.empty() == allKnown, "evaluation reports exactly the unknown names");
    }
    // Compared only when SQL was made. For example, A:NR above N (3) must select 4, 5 and
    // 2147483647 both ways.
    if (sql)
        expect(selectWhere(*sql) == inMemory, "SQL and evaluation select the same rows: " + std::string(text));
    return 0;
}
