// Rows a table file from the shared folder may hold although this program
// never writes them: values that do not survive the trip through a record
// buffer (a trailing blank, a text longer than its field, a value of another
// type), a version that is no number, record numbers and decimals at the
// ends of the 64-bit range. Reading must end, move strictly on, and never
// throw.

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "runtime/storage/collation.h"
#include "runtime/storage/view.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Runs SQL on the file as another program could, with every column of the
// records table untyped and unconstrained while it runs: whatever value of
// whatever type the statements insert is stored as it is. The declaration
// is put back afterwards, so the file still passes as ours.
// Reads the table's first record by GET of record 1 (way 0) or through a view (way 1).
int readFirst(TableFile& file, int way)
{
    if (way == 0)
        return file.get(1);
    View view(file);
    const int code = view.open();
    return code != NoError ? code : view.next();
}

void plant(const std::string& path, const std::vector<std::string>& statements)
{
    auto exec = [](sqlite3* db, const std::string& sql) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << message;
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_TRUE(registerKeyCollation(db));
    std::string declared, loose = "CREATE TABLE \"records\"(\"_rec\" INTEGER PRIMARY KEY AUTOINCREMENT";
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'records'", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        declared = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('records') WHERE name <> '_rec'", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            loose += std::string(", \"") + reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) + "\"";
        sqlite3_finalize(stmt);
        loose += ")";
    }
    auto setDeclaration = [&](const std::string& sql) {
        exec(db, "PRAGMA writable_schema = ON");
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = ? WHERE name = 'records'", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, sql.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        exec(db, "PRAGMA writable_schema = OFF");
        // The connection reads the schema anew.
        sqlite3_close(db);
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_TRUE(registerKeyCollation(db));
    };
    setDeclaration(loose);
    for (const auto& statement : statements)
        exec(db, statement);
    setDeclaration(declared);
    sqlite3_close(db);
}

struct Read {
    std::vector<std::int64_t> records;
    int ended = -1; // the code the last read gave
};

// Reads on with `step` until it fails; at most `limit` records, so that a
// read that would never end shows as a test failure.
template <class Step, class Pointer>
Read readAll(Step step, Pointer pointer, std::size_t limit)
{
    Read read;
    int code;
    while ((code = step()) == NoError && read.records.size() <= limit)
        read.records.push_back(pointer());
    read.ended = code;
    return read;
}

struct PlantedRows : ::testing::Test {
    testsupport::TempDir dir;
    People p;
    TableFile file{p};

    void SetUp() override
    {
        createAndOpen(file);
        file.close();
    }

    std::int64_t count()
    {
        file.set();
        return std::int64_t(readAll([&] { return file.next(); }, [&] { return file.pointer(); }, 1000).records.size());
    }

    // Every way of reading an order: through the table and through a view,
    // forward and backward, a page at a time and (inside a transaction,
    // which reads no rows ahead) one seek per record. Each must end with 33,
    // give no record twice, and give every record of the order (`expected`
    // of them), backward in the reverse order of forward.
    void readsEveryRecordOnce(const Key* key, std::size_t expected)
    {
        for (bool seekEach : {false, true}) {
            SCOPED_TRACE(seekEach ? "one seek per record" : "pages");
            if (seekEach)
                ASSERT_EQ(LOGOUT(1, {&file}), NoError);
            readsEveryRecordOnceNow(key, expected);
            if (seekEach)
                ROLLBACK();
        }
    }

    void readsEveryRecordOnceNow(const Key* key, std::size_t expected)
    {
        const std::size_t limit = 4 * expected + 8;
        std::vector<Read> reads;
        for (bool forward : {true, false}) {
            key ? file.set(*key) : file.set();
            reads.push_back(readAll([&] { return forward ? file.next() : file.previous(); },
                                    [&] { return file.pointer(); }, limit));
            key ? file.set(*key) : file.set();
            View view(file);
            EXPECT_EQ(view.open(), NoError) << FILEERROR();
            reads.push_back(readAll([&] { return forward ? view.next() : view.previous(); },
                                    [&] { return file.pointer(); }, limit));
        }
        const char* names[] = {"table forward", "view forward", "table backward", "view backward"};
        for (std::size_t i = 0; i < reads.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(reads[i].ended, RecordNotAvailable) << FILEERROR();
            EXPECT_EQ(std::set<std::int64_t>(reads[i].records.begin(), reads[i].records.end()).size(),
                      reads[i].records.size());
            EXPECT_EQ(reads[i].records.size(), expected);
        }
        std::vector<std::int64_t> backward(reads[2].records.rbegin(), reads[2].records.rend());
        EXPECT_EQ(backward, reads[0].records);
        EXPECT_EQ(reads[1].records, reads[0].records);
    }
};

TEST_F(PlantedRows, KeyOrderReadsEndAndMoveOnWhateverTheKeysHold)
{
    struct Case {
        const char* what;
        const char* column; // of the key read: NAME (text) or NR (number)
        std::string value;  // SQL of the stored value
    };
    const std::string megabyte = "'M' || replace(hex(zeroblob(524288)), '00', 'ab')";
    const Case cases[] = {
        {"a trailing blank", "NAME", "'Meier '"},
        {"a text longer than its field", "NAME", "'Meieraaaaaaaaaaaaaaaaaaaaa'"},
        {"a text of a megabyte", "NAME", megabyte},
        {"an integer in a text key", "NAME", "5"},
        {"a real in a text key", "NAME", "2.5"},
        {"a BLOB in a text key", "NAME", "x'4d65696572'"},
        {"NULL in a text key", "NAME", "NULL"},
        {"a text like a number in a number key", "NR", "'3'"},
        {"a text in a number key", "NR", "'abc'"},
        {"a real in a number key", "NR", "2.5"},
        {"a BLOB in a number key", "NR", "x'00'"},
        {"NULL in a number key", "NR", "NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TableFile::remove("PEOPLE.TPS"), NoError);
        createAndOpen(file);
        // Runs of equal names, so that reading goes on inside runs as well.
        addPeople(file, {"Meier", "Anton", "Meier", "Zander", "Meier"});
        file.close();
        // Two such names make a run of them; NR is a unique key and takes one.
        const bool name = std::string(c.column) == "NAME";
        std::vector<std::string> rows = {"INSERT INTO records(_version, NAME, NR) VALUES (0, " + (name ? c.value : "'Meier'")
                                         + ", " + (name ? "6" : c.value) + ")"};
        if (name)
            rows.push_back("INSERT INTO records(_version, NAME, NR) VALUES (0, " + c.value + ", 7)");
        plant(file.name(), rows);
        ASSERT_EQ(file.open(), NoError) << FILEERROR();
        const std::size_t all = 5 + rows.size();
        readsEveryRecordOnce(&p.KEYNAME, all);
        // NR is an optional key, which leaves out what is not <> 0: a NULL as well.
        readsEveryRecordOnce(&p.KEYNR, !name && c.value == "NULL" ? all - 1 : all);
        file.close();
    }
}

TEST_F(PlantedRows, AVersionThatIsNoNumberIsReadAsOneAndWritesGoOn)
{
    ASSERT_EQ(file.open(), NoError);
    addPeople(file, {"A", "B", "C", "D"});
    file.close();
    plant(file.name(), {"UPDATE records SET _version = 'abc' WHERE NR = 2", "UPDATE records SET _version = x'01' WHERE NR = 3",
                        "UPDATE records SET _version = 2.5 WHERE NR = 4"});
    ASSERT_EQ(file.open(), NoError) << FILEERROR();
    // Watched reads of a page: the first reads ahead, the others are served from it.
    std::vector<std::string> names;
    file.set(p.KEYNAME);
    EXPECT_NO_THROW({
        while (file.watch() == NoError && file.next() == NoError)
            names.push_back(p.NAME.get());
    });
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
    // A PUT after a watched read is no other station's change.
    for (std::int64_t record = 1; record <= 4; ++record) {
        SCOPED_TRACE(record);
        file.watch();
        ASSERT_EQ(file.get(record), NoError);
        p.FIRMA = "seen";
        EXPECT_EQ(file.put(), NoError) << FILEERROR();
    }
    View view(file);
    ASSERT_EQ(view.open(), NoError);
    EXPECT_NO_THROW({
        while (view.watch() == NoError && view.next() == NoError)
            EXPECT_EQ(p.FIRMA.get(), "seen");
    });
    EXPECT_EQ(ERRORCODE(), RecordNotAvailable);
}

TEST_F(PlantedRows, RecordNumbersAtTheEndsOfTheRangeAreReadOnce)
{
    ASSERT_EQ(file.open(), NoError);
    addPeople(file, {"Meier", "Meier"});
    file.close();
    // A run of equal names across both ends of the record numbers.
    plant(file.name(), {"INSERT INTO records(_rec, _version, NR, NAME) VALUES (" + std::to_string(kMax) + ", 0, 8, 'Meier')",
                        "INSERT INTO records(_rec, _version, NR, NAME) VALUES (" + std::to_string(kMin) + ", 0, 9, 'Meier')",
                        "INSERT INTO records(_rec, _version, NR, NAME) VALUES (-1, 0, 10, 'Meier')"});
    ASSERT_EQ(file.open(), NoError) << FILEERROR();
    readsEveryRecordOnce(nullptr, 5);
    readsEveryRecordOnce(&p.KEYNAME, 5);
    readsEveryRecordOnce(&p.KEYNR, 5);
    // Positions of the extreme records lead back to them and on from them.
    for (std::int64_t record : {kMax, kMin}) {
        SCOPED_TRACE(record);
        ASSERT_EQ(file.get(record), NoError);
        const std::string position = file.position(p.KEYNAME);
        ASSERT_EQ(file.reset(p.KEYNAME, position), NoError);
        ASSERT_EQ(file.next(), NoError);
        EXPECT_EQ(file.pointer(), record);
        EXPECT_EQ(file.eof(), record == kMax);
        EXPECT_EQ(file.next() == NoError, record != kMax);
        ASSERT_EQ(file.reset(p.KEYNAME, position), NoError);
        ASSERT_EQ(file.previous(), NoError);
        EXPECT_EQ(file.pointer(), record);
        EXPECT_EQ(file.previous() == NoError, record != kMin);
    }
}

TEST_F(PlantedRows, NumbersBeyondTheirFieldsAreClampedWhenRead)
{
    ASSERT_EQ(file.open(), NoError);
    addPeople(file, {"A"});
    file.close();
    struct Case {
        const char* value; // SQL, stored in every number field
        std::int64_t rateUnits, count, flag, nr;
    };
    const Case cases[] = {
        {"9223372036854775807", 9999999, 32767, 255, 2147483647},
        {"-9223372036854775808", -9999999, -32768, 0, -2147483647 - 1},
        {"1e300", 9999999, 32767, 255, 2147483647},
        {"-1e300", -9999999, -32768, 0, -2147483647 - 1},
        {"9223372036854775808.0", 9999999, 32767, 255, 2147483647},
        {"'9e999'", 9, 9, 9, 9}, // a text by the number it starts with
        {"'abc'", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = c.value;
        plant(file.name(), {"UPDATE records SET RATE = " + v + ", COUNT = " + v + ", FLAG = " + v + ", NR = " + v});
        ASSERT_EQ(file.open(), NoError) << FILEERROR();
        for (int way = 0; way < 2; ++way) {
            p.clear();
            ASSERT_EQ(readFirst(file, way), NoError);
            EXPECT_EQ(p.RATE.units(), c.rateUnits);
            EXPECT_EQ(p.COUNT.get(), c.count);
            EXPECT_EQ(p.FLAG.get(), c.flag);
            EXPECT_EQ(p.NR.get(), c.nr);
        }
        file.close();
    }
}

TEST_F(PlantedRows, ReadingManyByKeyFindsWhatGetFindsWhateverTheKeysHold)
{
    ASSERT_EQ(file.open(), NoError);
    addPeople(file, {"A", "B"});
    file.close();
    plant(file.name(), {"INSERT INTO records(_version, NAME, NR) VALUES (0, 'real', 3.0)",
                        "INSERT INTO records(_version, NAME, NR) VALUES (0, 'text', '4')",
                        "INSERT INTO records(_version, NAME, NR) VALUES (0, 'half', 5.5)",
                        "INSERT INTO records(_version, NAME, NR) VALUES (0, 'blob', x'06')",
                        "INSERT INTO records(_version, NAME, NR) VALUES (0, 'null', NULL)",
                        "INSERT INTO records(_version, NAME, NR) VALUES (0, 'big', 9223372036854775807)"});
    ASSERT_EQ(file.open(), NoError) << FILEERROR();
    const std::vector<std::int32_t> values = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 2147483647};
    std::vector<std::string> byGet, byEach;
    const auto seen = [&](int code) { return std::to_string(code) + " " + std::to_string(file.pointer()) + " " + p.NAME.get(); };
    p.clear();
    for (std::int32_t value : values) {
        p.NR = value;
        byGet.push_back(seen(file.get(p.KEYNR)));
    }
    p.clear();
    file.getEach(p.KEYNR, values, [&](std::int32_t, int code) {
        byEach.push_back(seen(code));
        return true;
    });
    EXPECT_EQ(byEach, byGet);
    EXPECT_EQ(byGet[4], "0 3 real");
}

TEST_F(PlantedRows, TextFieldsReadWhateverIsStoredAsText)
{
    ASSERT_EQ(file.open(), NoError);
    addPeople(file, {"A"});
    file.close();
    struct Case {
        std::string value; // SQL, stored in NAME (20), CODE (CSTRING 6) and the memo
        std::string name, code, memo;
    };
    const std::string umlauts = "ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöü"; // 24 letters of two bytes each
    const Case cases[] = {
        {"5", "5", "5", "5"},
        {"-2.5", "-2.5", "-2.5", "-2.5"},
        {"NULL", "", "", ""},
        {"x'4d65696572'", "Meier", "Meier", "Meier"},
        {"'Meier  '", "Meier", "Meier", "Meier  "},
        {"'Meieraaaaaaaaaaaaaaaaaaaaa'", "Meieraaaaaaaaaaaaaaa", "Meiera", "Meieraaaaaaaaaaaaaaaaaaaaa"},
        {"'" + umlauts + "'", umlauts.substr(0, 40), umlauts.substr(0, 12), umlauts},
        {"''", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string& v = c.value;
        plant(file.name(), {"UPDATE records SET NAME = " + v + ", CODE = " + v + ", NOTIZEN = " + v});
        ASSERT_EQ(file.open(), NoError) << FILEERROR();
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(way == 0 ? "get" : "view");
            p.clear();
            p.NAME = "stale";
            ASSERT_EQ(readFirst(file, way), NoError);
            EXPECT_EQ(p.NAME.get(), c.name);
            EXPECT_EQ(p.CODE.get(), c.code);
            EXPECT_EQ(p.NOTIZEN.get(), c.memo);
        }
        file.close();
    }
}

TEST(FieldClamps, ValuesBeyondAFieldAreClampedNotWrapped)
{
    People p;
    struct Case {
        double value;
        std::int64_t rateUnits; // DECIMAL(7,2)
        std::int32_t nr;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {92233720368547758.08, 9999999, 2147483647}, // two places make it 2^63
        {-92233720368547758.08, -9999999, -2147483647 - 1},
        {9223372036854775808.0, 9999999, 2147483647},
        {-9223372036854775808.0, -9999999, -2147483647 - 1},
        {1e300, 9999999, 2147483647},
        {inf, 0, 0},
        {std::nan(""), 0, 0},
        {12345.678, 1234568, 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        p.RATE = c.value;
        EXPECT_EQ(p.RATE.units(), c.rateUnits);
        p.NR.setValue(c.value);
        EXPECT_EQ(p.NR.get(), c.nr);
    }
}

} // namespace
