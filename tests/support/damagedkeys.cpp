/*
 * Damages SQLite table files directly, outside the storage layer. Raw opens a plain connection
 * with the key collation registered so that indexes using it still work, and it reports failures
 * as non-fatal test expectations. overwriteKeyRoot looks up the page layout through Raw, closes
 * it, then writes raw bytes over the index's root page. dropKeyEntries builds a one-entry partial
 * copy of the index, then edits the schema table so the key's index uses the copy's b-tree.
 */
#include "damagedkeys.h"

#include <sqlite3.h>

#include <fstream>

#include <gtest/gtest.h>

#include "runtime/storage/collation.h"

namespace testsupport {
namespace {

// A plain connection, the key collation registered for the indexes.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const std::string& file)
    {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK) << file;
        runtime::storage::registerKeyCollation(db);
    }
    ~Raw() { sqlite3_close(db); }
    void exec(const std::string& sql)
    {
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
    }
    std::string text(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        // If preparing fails, stmt stays null and the first step does not return a row, so the
        // result is empty.
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        std::string value;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            if (const unsigned char* column = sqlite3_column_text(stmt, 0))
                value += reinterpret_cast<const char*>(column);
        sqlite3_finalize(stmt);
        return value;
    }
    // The leading "0" makes an empty result read as 0; "5" reads as "05", which is 5.
    std::int64_t number(const std::string& sql) { return std::stoll("0" + text(sql)); }
};

} // namespace

void overwriteKeyRoot(const std::string& file, const std::string& key)
{
    std::int64_t root = 0, pageSize = 0;
    {
        Raw raw(file);
        root = raw.number("SELECT rootpage FROM sqlite_schema WHERE name = 'key_" + key + "'");
        pageSize = raw.number("PRAGMA page_size");
    }
    // Page 1 holds the schema, and a result of 0 means no such index.
    ASSERT_GT(root, 1) << key;
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are numbered from 1: root 3 with 4096-byte pages starts at byte 8192.
    out.seekp((root - 1) * pageSize);
    const std::string garbage(std::size_t(pageSize), '\x7f');
    out.write(garbage.data(), std::streamsize(garbage.size()));
    // Bytes 24 to 27 of the header are SQLite's file change counter; changing it makes open
    // connections drop what they have cached.
    out.seekp(24);
    out.write("\x7f\x7f\x7f\x7f", 4);
}

void dropKeyEntries(const std::string& file, const std::string& key)
{
    Raw raw(file);
    const std::string index = "key_" + key;
    std::string sql = raw.text("SELECT sql FROM sqlite_schema WHERE name = '" + index + "'");
    const auto name = sql.find("\"" + index + "\"");
    ASSERT_NE(name, std::string::npos) << key;
    // An index of the same key over record 1 alone takes the place of the key's.
    sql.replace(name, index.size() + 2, "\"frozen\"");
    // If the index is already partial, record 1 is added with AND to its existing condition.
    sql += sql.find(" WHERE ") == std::string::npos ? " WHERE \"_rec\" = 1" : " AND \"_rec\" = 1";
    raw.exec(sql);
    const std::int64_t root = raw.number("SELECT rootpage FROM sqlite_schema WHERE name = 'frozen'");
    raw.exec("PRAGMA writable_schema = ON");
    // The key's index now reads the copy's b-tree, which holds only record 1's entry.
    raw.exec("UPDATE sqlite_schema SET rootpage = " + std::to_string(root) + " WHERE name = '" + index + "'");
    // Removing the copy's schema row leaves its b-tree used only by the key's index.
    raw.exec("DELETE FROM sqlite_schema WHERE name = 'frozen'");
    // Raising the schema version makes other connections read the changed schema.
    raw.exec("PRAGMA schema_version = " + std::to_string(raw.number("PRAGMA schema_version") + 1));
    raw.exec("PRAGMA writable_schema = OFF");
}

std::string integrityOf(const std::string& file)
{
    return Raw(file).text("PRAGMA integrity_check");
}

} // namespace testsupport
