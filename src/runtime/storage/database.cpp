#include "runtime/storage/database.h"

#include <sqlite3.h>

#include <thread>

#include "runtime/storage/collation.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/filter.h"
#include "runtime/storage/tablefolder.h"

namespace runtime::storage {
namespace {

// The longest text or BLOB a connection reads or writes.
constexpr int kMaxValueBytes = 16 * 1024 * 1024;

} // namespace

int setDriverError(const DriverFailure& failure)
{
    const int primary = failure.code & 0xff;
    if (failure.code == SQLITE_CONSTRAINT_UNIQUE || failure.code == SQLITE_CONSTRAINT_PRIMARYKEY)
        return setError(CreatesDuplicateKey);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return setError(FileIsAlreadyLocked);
    if (primary == SQLITE_CORRUPT)
        return setError(KeyFileMustBeRebuilt);
    return setError(FileSystemError, std::to_string(failure.code), failure.text);
}

std::uint32_t fileChangeCounter(sqlite3* db, const std::string& schema)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return 0;
    unsigned char bytes[4] = {};
    if (file->pMethods->xRead(file, bytes, 4, 24) != SQLITE_OK)
        return 0;
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
}

std::string quoteName(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::unique_ptr<Database> Database::open(const std::string& path, Access access, int busyMilliseconds,
                                         DriverFailure* failure)
{
    confineTableFiles();
    takeFileRefusal();
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    switch (access) {
    case Access::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Access::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Access::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (failure) {
            failure->code = db ? sqlite3_extended_errcode(db) : rc;
            failure->text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            if (std::string refusal = takeFileRefusal(); !refusal.empty())
                failure->text = std::move(refusal);
        }
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<Database> database(new Database(db, path, access));
    // A table file comes from a shared folder: it is data, never code.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // LOGOUT attaches at most ten files besides the main one.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 10);
    // No record of ours comes near this; a planted giant value is refused
    // when read instead of being copied around.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    database->setBusyTimeout(busyMilliseconds);
    if (!registerKeyCollation(db)) {
        if (failure) {
            failure->code = SQLITE_ERROR;
            failure->text = "collation unavailable";
        }
        return nullptr;
    }
    filter::registerFilterFunctions(db);
    if (access != Access::ReadOnly) {
        rc = database->configureSchema("main");
        if (rc != SQLITE_OK) {
            if (failure)
                *failure = database->lastFailure();
            return nullptr;
        }
    }
    return database;
}

Database::~Database()
{
    forgetStatements();
    sqlite3_close_v2(db_);
}

int Database::configureSchema(std::string_view schema)
{
    // Only the rollback journal makes a transaction over several files atomic.
    const std::string prefix = "PRAGMA " + quoteName(schema) + ".";
    int rc = exec(prefix + "journal_mode=DELETE");
    if (rc != SQLITE_OK)
        return rc;
    rc = exec(prefix + "synchronous=FULL");
    if (rc != SQLITE_OK || access_ == Access::Create)
        return rc;
    // A writer whose cache outgrows its size writes pages to the file before
    // COMMIT, and that takes the EXCLUSIVE lock which keeps every other
    // station from reading until COMMIT. Spilling only beyond the bound (in
    // KiB: SQLite counts it in pages of the file's own size) keeps readers
    // going for all but the largest transactions; clean pages are still
    // dropped at the cache's usual size. A file being made (created, or
    // rebuilt under a name of its own) has no readers to wait and spills.
    return exec(prefix + "cache_spill=-" + std::to_string(kChangedPagesInMemory / 1024));
}

void Database::setBusyTimeout(int milliseconds)
{
    busyMilliseconds_ = milliseconds;
    sqlite3_busy_timeout(db_, milliseconds);
}

void Database::setBusyDeadline(std::chrono::steady_clock::time_point deadline)
{
    deadline_ = deadline;
    sqlite3_busy_handler(
        db_,
        [](void* self, int) -> int {
            if (std::chrono::steady_clock::now() >= static_cast<Database*>(self)->deadline_)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 1;
        },
        this);
}

void Database::forgetStatements()
{
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
}

sqlite3_stmt* Database::statement(const std::string& sql)
{
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

int Database::exec(const std::string& sql)
{
    // Rows of a pragma are read and dropped; sqlite3_exec would do the same.
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

DriverFailure Database::lastFailure() const
{
    std::string refusal = takeFileRefusal();
    return DriverFailure{sqlite3_extended_errcode(db_), refusal.empty() ? sqlite3_errmsg(db_) : std::move(refusal)};
}

Query::Query(Database& db, const std::string& sql) : stmt_(db.statement(sql)) {}

Query::~Query()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

void Query::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(stmt_, index, value);
}

void Query::bind(int index, double value)
{
    sqlite3_bind_double(stmt_, index, value);
}

void Query::bind(int index, std::string_view value)
{
    sqlite3_bind_text(stmt_, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

void Query::bind(int index, const runtime::Value& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        bind(index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        bind(index, *d);
    else
        bind(index, std::string_view(std::get<std::string>(value)));
}

void Query::bind(int index, const StoredValue& value)
{
    switch (value.index()) {
    case 0: sqlite3_bind_null(stmt_, index); break;
    case 1: bind(index, std::get<std::int64_t>(value)); break;
    case 2: bind(index, std::get<double>(value)); break;
    case 3: bind(index, std::string_view(std::get<std::string>(value))); break;
    default: {
        const std::string& bytes = std::get<StoredBlob>(value).bytes;
        sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    }
}

void Query::reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

int Query::step()
{
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR;
}

std::int64_t Query::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Query::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

std::string Query::text(int column) const
{
    return std::string(textView(column));
}

std::string_view Query::textView(int column) const
{
    // Text first, then its length: the order in which the length is that of
    // the UTF-8 text (numbers and other encodings converted, NULL empty).
    // Both asked of the column's value: each column call costs as much again
    // (a statement's columns are read on the one thread that runs it).
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return data ? std::string_view(data, std::size_t(sqlite3_value_bytes(value))) : std::string_view();
}

runtime::Value Query::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_FLOAT: return real(column);
    case SQLITE_TEXT:
    case SQLITE_BLOB: return text(column);
    default: return integer(column);
    }
}

StoredValue Query::stored(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return integer(column);
    case SQLITE_FLOAT: return real(column);
    case SQLITE_TEXT: return text(column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return StoredBlob{data ? std::string(data, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string()};
    }
    default: return std::monostate{};
    }
}

StoredValue toStored(const runtime::Value& value)
{
    return std::visit([](const auto& v) { return StoredValue(v); }, value);
}

runtime::Value toValue(const StoredValue& value)
{
    switch (value.index()) {
    case 1: return std::get<std::int64_t>(value);
    case 2: return std::get<double>(value);
    case 3: return std::get<std::string>(value);
    case 4: return std::get<StoredBlob>(value).bytes;
    default: return std::int64_t{0};
    }
}

bool Query::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

} // namespace runtime::storage
