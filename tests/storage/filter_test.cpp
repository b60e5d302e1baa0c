/*
 * Checks the filter module by parsing filter texts and judging each against five fixed rows in two
 * ways: evaluating it in memory with a per-row name lookup, and turning it into an SQL WHERE
 * clause run against an in-memory SQLite table that holds the same rows. Names resolve through a
 * map of column expressions and a map of variables; both lookups upper-case the name first, so the
 * case written in a filter does not matter. The fixture builds the table in SetUp, so selectWhere
 * and plan work only inside its tests. Further tests cover index use in query plans, bound
 * parameters, unknown names, malformed texts, error positions and name listing.
 */
#include "runtime/storage/filter.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "runtime/text/characters.h"
#include "../support/germanlocale.h"

namespace {
using namespace runtime::storage;
using runtime::Value;

// Fields follow the table's columns NR, NAME, KAT, BETRAG and CODE, in the order SetUp binds them.
struct Row {
    std::int64_t nr;
    std::string name, category;
    double amount;
    std::string code;
};

// Expected sets in the tests follow from these values: "ADR:CODE = 7" selects rows 2 and 4 because
// " 7" and "007" both read as 7, and "ADR:CODE = 0" selects rows 3 and 5, whose "x" and "" read as
// zero.
const Row rows[] = {
    {1, "Meier", "Kunde", 10.5, "12"},
    {2, "MEIER", "kunde", 0, " 7"},
    {3, "Müller", "Lieferant", -3, "x"},
    {4, "O'Brien", "", 100, "007"},
    {5, "meier", "Kunde", 2.25, ""},
};

// Names of the view: its columns, and program variables bound for the filter.
// NAME's case-insensitive collation is on its index only, KAT's on the column
// itself; NOCASE stands in for the tables' German key collation.
const std::map<std::string, filter::Column> columns = {
    {"ADR:NR", {"t0.\"NR\"", false}},
    {"ADR:NAME", {"t0.\"NAME\"", true, "NOCASE"}},
    {"ADR:KATEGORIE", {"t0.\"KAT\"", true, "", "t0.\"KAT\" <> ''"}},
    {"ADR:BETRAG", {"t0.\"BETRAG\"", false}},
    {"ADR:CODE", {"t0.\"CODE\"", true, "", "t0.\"CODE\" <> ''"}},
};

// Rebuilt on each call. With the padded CURRCATEGORY, "ADR:Kategorie = CurrCategory" selects rows
// 1 and 5 ("Kunde") but not row 2 ("kunde"): blanks are clipped, case is not ignored.
std::map<std::string, Value> variables()
{
    return {
        {"CURRCATEGORY", Value(std::string("Kunde   "))}, // fixed-width: blank-padded
        {"ZAHL", Value(std::int64_t(3))},
        {"BRW2::SORT1:RESET:ADR:ADRESSNR", Value(std::int64_t(2))},
        {"EVIL", Value(std::string("x' OR 1=1 --"))},
    };
}

// Lets "adr:kategorie" find the entry stored as "ADR:KATEGORIE".
std::string key(std::string_view name)
{
    return runtime::text::upper(name);
}

// Returns nothing for any other name, so callers can go on to the variables.
std::optional<Value> fieldOf(const Row& row, std::string_view name)
{
    const std::string k = key(name);
    if (k == "ADR:NR")
        return Value(row.nr);
    if (k == "ADR:NAME")
        return Value(row.name);
    if (k == "ADR:KATEGORIE")
        return Value(row.category);
    if (k == "ADR:BETRAG")
        return Value(row.amount);
    if (k == "ADR:CODE")
        return Value(row.code);
    return std::nullopt;
}

class FilterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh in-memory database per test; the filter functions are registered on this
        // connection before any filter SQL is prepared against it.
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        filter::registerFilterFunctions(db_);
        // KAT carries NOCASE on the column itself, so a plain comparison would match "kunde" too;
        // the cases expecting only rows 1 and 5 show that the generated SQL still compares
        // exactly.
        exec("CREATE TABLE t (NR INTEGER NOT NULL, NAME TEXT NOT NULL, KAT TEXT NOT NULL COLLATE NOCASE,"
             " BETRAG REAL NOT NULL, CODE TEXT NOT NULL)");
        // SQLite can use this index for an equality only when the comparison uses the index's
        // collation, which is why the NAME entry in the column map names NOCASE.
        exec("CREATE INDEX t_name ON t (NAME COLLATE NOCASE, NR)");
        // Partial indexes, as optional keys have: usable only when the
        // condition says the row is one of theirs.
        exec("CREATE INDEX t_kat ON t (KAT) WHERE KAT <> ''");
        exec("CREATE INDEX t_code ON t (CODE) WHERE CODE <> ''");
        // The plan test expects "ADR:NR = Zahl AND UPPER(ADR:Kategorie) = 'KUNDE'" to search this
        // index, because the UPPER call keeps t_kat out of use.
        exec("CREATE INDEX t_nr ON t (NR)");
        sqlite3_stmt* insert = nullptr;
        // One prepared statement serves every row; resetting it after each step lets the next row
        // rebind all five parameters.
        ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
        for (const Row& r : rows) {
            sqlite3_bind_int64(insert, 1, r.nr);
            sqlite3_bind_text(insert, 2, r.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, r.category.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 4, r.amount);
            sqlite3_bind_text(insert, 5, r.code.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    void TearDown() override { sqlite3_close(db_); }

    // The failing SQL is printed with the assertion message.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // toSql fails with "unknown name" when a name is in neither map.
    static filter::Names names()
    {
        filter::Names n;
        n.column = [](std::string_view name) -> std::optional<filter::Column> {
            auto it = columns.find(key(name));
            if (it == columns.end())
                return std::nullopt;
            return it->second;
        };
        n.value = [](std::string_view name) -> std::optional<Value> {
            const auto vars = variables();
            auto it = vars.find(key(name));
            if (it == vars.end())
                return std::nullopt;
            return it->second;
        };
        return n;
    }

    // SQLite parameters are numbered from 1, so entry i goes to position i + 1.
    static void bind(sqlite3_stmt* statement, const std::vector<Value>& parameters)
    {
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const int index = int(i) + 1;
            if (auto* whole = std::get_if<std::int64_t>(&parameters[i]))
                sqlite3_bind_int64(statement, index, *whole);
            else if (auto* real = std::get_if<double>(&parameters[i]))
                sqlite3_bind_double(statement, index, *real);
            else
                sqlite3_bind_text(statement, index, std::get<std::string>(parameters[i]).c_str(), -1, SQLITE_TRANSIENT);
        }
    }

    // The alias t0 matches the "t0." prefix of every column expression. If preparing fails, an
    // empty set is returned and the caller's comparison fails with the SQL text shown.
    std::set<std::int64_t> selectWhere(const filter::Sql& sql)
    {
        std::set<std::int64_t> found;
        const std::string text = "SELECT t0.NR FROM t AS t0 WHERE " + sql.where;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, text.c_str(), -1, &statement, nullptr), SQLITE_OK) << text << ": " << sqlite3_errmsg(db_);
        if (!statement)
            return found;
        // Every value the filter produced must be bound as a parameter: no more and no fewer
        // placeholders than values.
        EXPECT_EQ(sqlite3_bind_parameter_count(statement), int(sql.parameters.size())) << text;
        bind(statement, sql.parameters);
        while (sqlite3_step(statement) == SQLITE_ROW)
            found.insert(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
        return found;
    }

    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, such as "SEARCH t0 USING INDEX
    // t_name (NAME=?)"; the details of all rows are joined into one string.
    std::string plan(const filter::Sql& sql)
    {
        const std::string text = "EXPLAIN QUERY PLAN SELECT t0.NR FROM t AS t0 WHERE " + sql.where;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, text.c_str(), -1, &statement, nullptr), SQLITE_OK);
        bind(statement, sql.parameters);
        std::string result;
        while (sqlite3_step(statement) == SQLITE_ROW)
            result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
        sqlite3_finalize(statement);
        return result;
    }

    // For each row, the lookup tries the row's fields before the variables, so a column name takes
    // precedence over a variable of the same name. Yields the NR of each row the expression
    // accepts.
    static std::set<std::int64_t> evaluateRows(const filter::Expression& expression)
    {
        const auto vars = variables();
        std::set<std::int64_t> found;
        for (const Row& r : rows) {
            auto lookup = [&](std::string_view name) -> std::optional<Value> {
                if (auto v = fieldOf(r, name))
                    return v;
                auto it = vars.find(key(name));
                return it == vars.end() ? std::nullopt : std::optional<Value>(it->second);
            };
            if (filter::evaluate(expression, lookup))
                found.insert(r.nr);
        }
        return found;
    }

    // The filter selects `expected` both in memory and through SQL.
    void expectSelected(const std::string& text, const std::set<std::int64_t>& expected)
    {
        SCOPED_TRACE(text);
        // A parse error fails the case at once and shows the parser's message.
        filter::ParseResult parsed = filter::parse(text);
        ASSERT_TRUE(parsed.expression) << parsed.error;
        EXPECT_EQ(evaluateRows(*parsed.expression), expected);
        std::string error;
        std::optional<filter::Sql> sql = filter::toSql(*parsed.expression, names(), &error);
        ASSERT_TRUE(sql) << error;
        EXPECT_EQ(selectWhere(*sql), expected) << sql->where;
    }

    sqlite3* db_ = nullptr;
};

// Every case runs both in SQL and in memory: the two paths must agree.
TEST_F(FilterTable, SqlAndEvaluationSelectTheSameRows)
{
    const std::set<std::int64_t> all = {1, 2, 3, 4, 5}, none = {};
    // Byte order decides text comparisons: "ADR:NAME < 'Meier'" picks only "MEIER", since 'E'
    // (0x45) is below 'e' (0x65), while "Müller" sorts above "Mz" because the UTF-8 lead byte of
    // 'ü' (0xC3) is above 'z'.
    struct Case {
        std::string filter;
        std::set<std::int64_t> expected;
    } cases[] = {
        // Text equality: exact case, trailing blanks ignored on both sides.
        {"ADR:Kategorie = CurrCategory", {1, 5}},
        {"adr:kategorie = currcategory", {1, 5}},
        {"CurrCategory = ADR:Kategorie", {1, 5}},
        {"ADR:NAME = 'Meier'", {1}},
        {"ADR:NAME = 'Meier   '", {1}},
        {"ADR:NAME = 'müller'", none},
        {"ADR:NAME = 'O''Brien'", {4}},
        {"ADR:Kategorie = ''", {4}},
        {"ADR:NAME <> 'Meier'", {2, 3, 4, 5}},
        // Text order is by bytes: upper case before lower case, umlauts after z.
        {"ADR:NAME < 'Meier'", {2}},
        {"ADR:NAME >= 'Meier'", {1, 3, 4, 5}},
        {"ADR:NAME > 'Mz'", {3, 4, 5}},
        {"'Meier' > ADR:NAME", {2}},
        {"UPPER(ADR:NAME) = 'MEIER'", {1, 2, 5}},
        {"UPPER(ADR:NAME) = 'MÜLLER'", {3}},
        {"UPPER(CurrCategory) = UPPER(ADR:Kategorie)", {1, 2, 5}},
        {"UPPER(ADR:NAME) <> ADR:NAME", {1, 3, 4, 5}},
        // CLIP changes nothing: trailing blanks never count.
        {"UPPER(CLIP(ADR:NAME)) = 'MEIER'", {1, 2, 5}},
        {"CLIP(ADR:Kategorie) = CLIP(CurrCategory)", {1, 5}},
        // Numbers, and texts compared with numbers.
        {"ADR:NR = BRW2::Sort1:Reset:ADR:AdressNr", {2}},
        {"ADR:NR > 2 AND ADR:NR <= 4", {3, 4}},
        {"ADR:NR >= Zahl", {3, 4, 5}},
        {"ADR:BETRAG < 0", {3}},
        {"ADR:BETRAG = 10.5", {1}},
        {"ADR:BETRAG >= -3", all},
        {"ADR:CODE = 7", {2, 4}},
        {"ADR:CODE > 5", {1, 2, 4}},
        {"ADR:NR = '3'", {3}},
        // Blank or zero values are compared also where an optional key leaves them out.
        {"ADR:Kategorie = ''", {4}},
        {"ADR:CODE = ''", {5}},
        {"ADR:CODE = 0", {3, 5}},
        {"UPPER(ADR:NR) = 3", {3}},
        // Logic and precedence.
        {"ADR:NR = 1 OR ADR:NR = 5", {1, 5}},
        {"NOT (ADR:NR = 1 OR ADR:NR = 5)", {2, 3, 4}},
        {"NOT ADR:NR = 1", {2, 3, 4, 5}},
        {"not not ADR:NR = 1", {1}},
        {"ADR:NR = 1 OR ADR:NR = 2 AND ADR:NAME = 'x'", {1}},
        {"(ADR:NR = 1 OR ADR:NR = 2) AND ADR:NAME = 'MEIER'", {2}},
        {"((ADR:NR = 4))", {4}},
        // A bare operand means "not blank" or "not zero".
        {"ADR:Kategorie", {1, 2, 3, 5}},
        {"NOT ADR:Kategorie", {4}},
        {"ADR:BETRAG", {1, 3, 4, 5}},
        // Parts that do not depend on the row.
        {"Zahl = 3", all},
        {"Zahl = 4", none},
        {"Zahl = 3 AND ADR:NR = 1", {1}},
        {"Zahl = 4 OR ADR:NR = 1", {1}},
        {"Zahl = 4 AND ADR:NR = 1", none},
        {"Zahl = 3 OR ADR:NR = 1", all},
        {"NOT Zahl", none},
        // A bound value is data, never SQL.
        {"ADR:NAME = Evil", none},
    };
    for (const Case& c : cases)
        expectSelected(c.filter, c.expected);
}

// Number literals and texts read as numbers keep their decimal point on a
// German desktop, in SQL and in memory alike.
TEST_F(FilterTable, DecimalsUnderAGermanLocale)
{
    // The test is meaningless unless the locale really took effect, hence the assertion; the cases
    // check that "10.5" and ".5" still read with a decimal point.
    testsupport::GermanLocale german;
    ASSERT_TRUE(german.active());
    // "ADR:NR < 99999999999999999999" uses a literal beyond the 64-bit range, and it must still
    // compare above every NR.
    const std::set<std::int64_t> all = {1, 2, 3, 4, 5};
    const struct {
        std::string filter;
        std::set<std::int64_t> expected;
    } cases[] = {
        {"ADR:BETRAG = 10.5", {1}},
        {"ADR:BETRAG = 2.25", {5}},
        {"ADR:BETRAG > 2.5", {1, 4}},
        {"ADR:BETRAG < .5 AND ADR:BETRAG > -.5", {2}},
        {"ADR:BETRAG >= -3.0", all},
        {"ADR:BETRAG = '2.25'", {5}},
        {"ADR:CODE < 7.5", {2, 3, 4, 5}},
        {"ADR:NR < 99999999999999999999", all},
    };
    for (const auto& c : cases)
        expectSelected(c.filter, c.expected);
}

// A literal or variable must reach SQL only as a parameter, never inside the WHERE text, and an
// equality on an indexed column must be answered by a search of that index.
TEST_F(FilterTable, ValuesBecomeParametersAndEqualityUsesTheIndex)
{
    struct Case {
        std::string filter, index;
    } cases[] = {
        {"ADR:NAME = CurrCategory", "t_name"},
        {"'Meier' = ADR:NAME", "t_name"},
        {"ADR:Kategorie = CurrCategory", "t_kat"},
        {"ADR:NR = Zahl AND UPPER(ADR:Kategorie) = 'KUNDE'", "t_nr"},
        {"ADR:CODE = '12'", "t_code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        auto parsed = filter::parse(c.filter);
        ASSERT_TRUE(parsed.expression);
        auto sql = filter::toSql(*parsed.expression, names(), nullptr);
        ASSERT_TRUE(sql);
        EXPECT_EQ(sql->where.find("Kunde"), std::string::npos) << sql->where;
        EXPECT_EQ(sql->where.find("Meier"), std::string::npos) << sql->where;
        // A search through the index, not a scan of it.
        const std::string how = plan(*sql);
        // The plan must begin with SEARCH; a plan that begins with SCAN reads every row.
        EXPECT_EQ(how.rfind("SEARCH", 0), 0u) << how;
        EXPECT_NE(how.find("INDEX " + c.index + " ("), std::string::npos) << how;
    }
    // The bound text is clipped, as the tables store texts.
    auto parsed = filter::parse("ADR:Kategorie = CurrCategory");
    auto sql = filter::toSql(*parsed.expression, names(), nullptr);
    ASSERT_TRUE(sql);
    ASSERT_FALSE(sql->parameters.empty());
    for (const Value& v : sql->parameters)
        EXPECT_EQ(v, Value(std::string("Kunde")));
}

// In "Zahl = 4 AND Nobody", the SQL translation reports the unknown name even though the first
// part is already false. The in-memory lookup here knows only the row's fields.
TEST_F(FilterTable, UnknownNameIsAnErrorInBothPaths)
{
    for (const char* text : {"ADR:NOSUCH = 1", "ADR:NR = 1 OR Nobody", "UPPER(Nobody) = 'X'", "Zahl = 4 AND Nobody"}) {
        SCOPED_TRACE(text);
        auto parsed = filter::parse(text);
        ASSERT_TRUE(parsed.expression) << parsed.error;
        std::string error;
        EXPECT_FALSE(filter::toSql(*parsed.expression, names(), &error));
        EXPECT_NE(error.find("unknown name"), std::string::npos) << error;
        error.clear();
        const Row& r = rows[0];
        auto lookup = [&](std::string_view name) { return fieldOf(r, name); };
        EXPECT_FALSE(filter::evaluate(*parsed.expression, lookup, &error));
        EXPECT_FALSE(error.empty());
    }
    // Without any source of names nothing resolves, and nothing crashes.
    auto parsed = filter::parse("A = 1");
    std::string error;
    EXPECT_FALSE(filter::toSql(*parsed.expression, filter::Names{}, &error));
    EXPECT_FALSE(filter::evaluate(*parsed.expression, nullptr, &error));
}

// Blank text means no filter: no expression, and an empty error tells it apart from a malformed
// text.
TEST(Filter, BlankTextIsNoFilter)
{
    for (const char* text : {"", "   ", "\t"}) {
        auto parsed = filter::parse(text);
        EXPECT_FALSE(parsed.expression);
        EXPECT_EQ(parsed.error, "");
    }
}

TEST(Filter, MalformedTextsGiveAnErrorNotAnExpression)
{
    // Three 5000-deep nestings (parentheses, NOTs, UPPER calls); the test expects each to be
    // rejected with an error rather than parsed into an expression.
    const std::string deepParentheses = std::string(5000, '(') + "A = 1" + std::string(5000, ')');
    std::string manyNots;
    for (int i = 0; i < 5000; ++i)
        manyNots += "NOT ";
    manyNots += "A";
    std::string deepUpper;
    for (int i = 0; i < 5000; ++i)
        deepUpper += "UPPER(";
    deepUpper += "A" + std::string(5000, ')');
    const std::string cases[] = {
        "ADR:NR =",
        "= 1",
        "(ADR:NR = 1",
        "ADR:NR = 1)",
        "ADR:NAME = 'abc",
        "ADR:NR = 1 2",
        "ADR:NR == 1",
        "ADR:NR = 1 AND",
        "OR ADR:NR = 1",
        "UPPER(ADR:NAME",
        "UPPER()",
        "CLIP(ADR:NAME",
        "UPPER(CLIP(ADR:NAME)",
        "ADR:NR # 1",
        "ADR:NR != 1",
        "NOT",
        "A = B = C",
        "12abc = 1",
        "- A",
        "ADR:NR = 1; DROP TABLE t",
        deepParentheses,
        manyNots,
        deepUpper,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        auto parsed = filter::parse(text);
        EXPECT_FALSE(parsed.expression);
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(Filter, ErrorsSayWhere)
{
    // Positions count from 1: the stray ")" is the 11th character of "ADR:NR = 1)", and the
    // opening quote is the 10th character of "ADR:NR = 'x".
    EXPECT_EQ(filter::parse("ADR:NR = 1)").error, "Filter: unexpected \")\" at position 11");
    EXPECT_EQ(filter::parse("ADR:NR = 'x").error, "Filter: text starting at position 10 has no closing quote");
}

TEST(Filter, NamesListsEachNameOnceAsWritten)
{
    // ADR:NR and Zahl each occur twice; the list keeps the first occurrence of each name, in order
    // and with its case as written ("ADR:Name").
    auto parsed = filter::parse("ADR:NR = Zahl AND (UPPER(ADR:Name) > 'A' OR ADR:NR < Zahl)");
    ASSERT_TRUE(parsed.expression);
    EXPECT_EQ(filter::names(*parsed.expression), (std::vector<std::string>{"ADR:NR", "Zahl", "ADR:Name"}));
}

TEST(Filter, UpperAgreesWithTheRuntime)
{
    // The lookup gives T the raw text and U its upper-case form from runtime::text::upper, so the
    // filter's UPPER must agree with that function for each text, umlauts and ß included.
    auto parsed = filter::parse("UPPER(T) = U");
    ASSERT_TRUE(parsed.expression);
    for (const char* text : {"straße", "äöü éà", "Ärger"}) {
        SCOPED_TRACE(text);
        const std::string upper = runtime::text::upper(text);
        auto lookup = [&](std::string_view name) -> std::optional<Value> {
            return Value(std::string(name == "T" ? text : upper.c_str()));
        };
        EXPECT_TRUE(filter::evaluate(*parsed.expression, lookup));
    }
}

} // namespace
