#pragma once
// One SQLite connection with the settings every table file needs, and a
// statement use that cannot outlive one operation.
//
// Invariants:
//  - Every connection runs with the defensive settings (no extension loading,
//    untrusted schema, no triggers or views executed), a rollback journal and
//    synchronous FULL, and has the key collation and the filter functions.
//  - A Query resets its statement when it goes out of scope, so no statement
//    stays open between two operations (an open read would block other
//    stations' commits).
//  - A writer keeps the pages it changed in memory until COMMIT, up to
//    kChangedPagesInMemory per table file of its transaction (or of its
//    streamed writes; not in a file it is making, which nobody reads yet).
//    Until then it holds only SQLite's RESERVED lock, and other stations go
//    on reading the file as it was; they are kept out only while the COMMIT
//    writes the pages, and a read that meets it waits up to its busy timeout
//    (a second for a table's own connection). A transaction that changes
//    more pages than the bound is still written whole or not at all: SQLite
//    writes the surplus to the file before COMMIT, and from then until
//    COMMIT other stations' reads wait and answer 32 after their timeout.
//    Renaming a category held by 300,000 of 1,000,000 addresses changes
//    about 440 MB of pages (bench/longwrite_bench.cpp); the whole address
//    file of a million addresses is about 620 MB.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "runtime/base/variable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace runtime::storage {

// What SQLite said when something failed.
struct DriverFailure {
    int code = 0;      // extended result code
    std::string text;  // SQLite's message, or the file layer's refusal naming a file
};

// A value exactly as the file holds it. A file from the shared folder may
// hold NULL or a BLOB in any column, or a text where a number belongs:
// reading on from a row binds what the row holds, not what a record buffer
// makes of it.
struct StoredBlob {
    std::string bytes;
    bool operator==(const StoredBlob&) const = default;
};
using StoredValue = std::variant<std::monostate, std::int64_t, double, std::string, StoredBlob>;
StoredValue toStored(const runtime::Value& value);
// As the runtime reads it: NULL as 0, a BLOB as the text of its bytes.
runtime::Value toValue(const StoredValue& value);

// The changed pages a writer keeps in memory per table file (see above).
inline constexpr std::int64_t kChangedPagesInMemory = std::int64_t(1) << 30;

class Database {
public:
    enum class Access { ReadWrite, ReadOnly, Create };

    // nullptr with *failure filled when the file cannot be opened.
    static std::unique_ptr<Database> open(const std::string& path, Access access, int busyMilliseconds,
                                          DriverFailure* failure);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    // A cached prepared statement; nullptr when it does not prepare.
    sqlite3_stmt* statement(const std::string& sql);
    // Runs SQL without results; returns the SQLite result code.
    int exec(const std::string& sql);
    // Applies journal mode, synchronous and the bound of changed pages kept
    // in memory to one schema ("main" or an alias).
    int configureSchema(std::string_view schema);
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return busyMilliseconds_; }
    // Waits for other connections' locks until `deadline` at the latest, over
    // all the locks one statement takes (a timeout would count per lock).
    void setBusyDeadline(std::chrono::steady_clock::time_point deadline);
    void forgetStatements();

    DriverFailure lastFailure() const;

private:
    Database(sqlite3* db, std::string path, Access access) : db_(db), path_(std::move(path)), access_(access) {}
    sqlite3* db_;
    std::string path_;
    Access access_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::chrono::steady_clock::time_point deadline_;
    int busyMilliseconds_ = 0;
};

// While it lives, no wait of the connection for another one's lock goes
// past `deadline`; then the connection's own timeout applies again.
class BusyDeadline {
public:
    BusyDeadline(Database& db, std::chrono::steady_clock::time_point deadline)
        : db_(db), timeout_(db.busyTimeout())
    {
        db_.setBusyDeadline(deadline);
    }
    ~BusyDeadline() { db_.setBusyTimeout(timeout_); }
    BusyDeadline(const BusyDeadline&) = delete;
    BusyDeadline& operator=(const BusyDeadline&) = delete;

private:
    Database& db_;
    int timeout_;
};

// Sets the thread's error for a driver failure: a unique key conflict is 40,
// a busy or locked file 32, a damaged file 46, anything else 90 with
// SQLite's own code and text. Returns the code.
int setDriverError(const DriverFailure& failure);

// The file change counter in the header of database `schema` of a
// connection, which every commit of any connection raises; read through
// SQLite's own descriptor (a second descriptor on the file would drop
// SQLite's locks when closed). 0 when it cannot be read.
std::uint32_t fileChangeCounter(sqlite3* db, const std::string& schema);

// Quotes an SQL identifier.
std::string quoteName(std::string_view name);

// One use of a prepared statement, reset on destruction.
class Query {
public:
    Query(Database& db, const std::string& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool prepared() const { return stmt_ != nullptr; }
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view value);
    void bind(int index, const runtime::Value& value);
    void bind(int index, const StoredValue& value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Ends this use early (before waiting for anything).
    void reset();

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    // The same as UTF-8 bytes kept by the statement: valid until the next
    // step, reset or read of the column as another type.
    std::string_view textView(int column) const;
    bool isNull(int column) const;
    // The column as a runtime value (integer, real or text; NULL as 0).
    runtime::Value value(int column) const;
    // The column exactly as stored.
    StoredValue stored(int column) const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace runtime::storage
