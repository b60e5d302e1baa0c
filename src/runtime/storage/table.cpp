/*
 * Maps record-oriented file operations (open, SET, NEXT/PREVIOUS, GET, PUT, ADD, DEL, HOLD, WATCH,
 * LOCK, STREAM, BUILD) onto one SQLite table file per Record. OPEN takes share-mode marks in a
 * LockFile, opens a Database, verifies its schema and registers the table with the thread's
 * Station. db_ points at the table's own connection, or at a transaction's connection between
 * enterTransaction and leaveTransaction, and schema_ names the database within it. Every statement
 * is built from schema_, which is why orderSql_ is cleared whenever db_ or schema_ changes. Reads
 * go through cursor_ and seekRows, filling the record buffer's fields, and consecutive reads fetch
 * a page into ahead_. Holds, watches and locks are state that later reads and writes consult.
 */
#include "runtime/storage/table.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "runtime/storage/collation.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/fieldio.h"
#include "runtime/storage/schema.h"
#include "runtime/storage/tablefolder.h"
#include "runtime/storage/transaction_state.h"
#include "runtime/storage/view.h"

namespace fs = std::filesystem;

namespace runtime::storage {
namespace {

// A single write outside a transaction waits this long for another process's commit.
constexpr int kBusyMilliseconds = 1000;
// Rows one NEXT or PREVIOUS reads when the one before it was one too: a page.
constexpr int kReadAhead = 32;

// Each thread has its own Station. A TableFile registers in its openTables and consults its
// transaction.
Station& currentStation()
{
    return ThreadData::current().slot<Station>();
}

// Values one statement of getEach reads at most: enough that starting and
// ending the statement costs little beside its rows.
constexpr int kGetBatch = 32;

// Only LONG, SHORT and BYTE keys can be read in batches, because their values come in as 32-bit
// integers.
bool isWholeNumber(const FieldBase& field)
{
    return field.type() == FieldType::Long || field.type() == FieldType::Short || field.type() == FieldType::Byte;
}

// A whole number as a field of the key's kind holds it: cut to its range.
std::int64_t asFieldHolds(const FieldBase& field, std::int32_t value)
{
    // Example: a SHORT key asked for 40000 searches for 32767, and a BYTE key asked for -5
    // searches for 0. Such searches can only find a value the field could hold.
    switch (field.type()) {
    case FieldType::Short: return std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX);
    case FieldType::Byte: return std::clamp<std::int64_t>(value, 0, UINT8_MAX);
    default: return value;
    }
}

int notOpen()
{
    return setError(FileSystemError, "0", "file is not open");
}

// Bytes of the fixed fields only; memos are not counted. A DECIMAL of size 9 counts 9/2+1 = 5
// bytes, every other field its size. bytes_ takes this value after each read.
std::int64_t recordSize(const Record& record)
{
    std::int64_t size = 0;
    for (const FieldBase* field : record.fields())
        size += field->type() == FieldType::Decimal ? field->size() / 2 + 1 : field->size();
    return size;
}

std::int64_t fileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // 0 when the size cannot be read, for example for a file that vanished.
    return ec ? 0 : std::int64_t(size);
}

bool belongsTo(const Key& key, const Record& record)
{
    // Compares by identity, so a key of another Record with the same layout is refused.
    return &key.record() == &record;
}

// Converting a double outside the int64 range is undefined in C++, so values are clamped first.
// 2^63 itself is not representable as int64, which is why the test includes it. Example: 1e19
// gives INT64_MAX, and NaN gives 0.
std::int64_t saturatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

int refused(const std::string& refusal)
{
    // The refusal is reported as a file system error with SQLITE_CANTOPEN as its detail code.
    return setError(FileSystemError, std::to_string(SQLITE_CANTOPEN), refusal);
}

// Syncs a file or a folder to disk; 0 or the system's error number.
int syncFile(const std::string& path, bool folder)
{
    // O_NOFOLLOW refuses a symbolic link as the last path component. For a folder, O_DIRECTORY
    // makes the fsync cover the folder's entries, including a newly linked name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

// A field's value as the table file stores it (DECIMAL as whole units).
runtime::Value storedValue(const FieldBase& field)
{
    // Reading back in loadField turns these whole units into a DECIMAL again through setUnits.
    if (field.type() == FieldType::Decimal)
        return static_cast<const DecimalField&>(field).units();
    return field.value();
}

runtime::Value columnAsField(const FieldBase& field, const Query& query, int column)
{
    // DECIMAL is read as an integer because the file stores whole units. Reading a column as
    // another type than it holds makes SQLite convert it.
    switch (field.type()) {
    case FieldType::Long:
    case FieldType::Short:
    case FieldType::Byte:
    case FieldType::Decimal: return query.integer(column);
    case FieldType::Real: return query.real(column);
    default: return query.text(column);
    }
}

void loadField(FieldBase& field, const Query& query, int column)
{
    // Texts straight from the statement's bytes into the field's own.
    switch (field.type()) {
    case FieldType::String:
    case FieldType::CString: static_cast<StringField&>(field) = query.textView(column); break;
    case FieldType::Memo: static_cast<MemoField&>(field) = query.textView(column); break;
    // Numbers go through the Value path below.
    default: loadField(field, columnAsField(field, query, column));
    }
}

void loadField(FieldBase& field, const runtime::Value& value)
{
    switch (field.type()) {
    case FieldType::Decimal:
        // Integer units are taken as stored. Any other value, such as a REAL left in the column,
        // is converted to a number and saturated into the int64 range.
        if (const auto* units = std::get_if<std::int64_t>(&value))
            static_cast<DecimalField&>(field).setUnits(*units);
        else
            static_cast<DecimalField&>(field).setUnits(saturatedInteger(runtime::valueToNumber(value)));
        break;
    case FieldType::String:
    case FieldType::CString:
        // A string is assigned straight to the text field. Any other kind of value goes through
        // setValue to be converted.
        if (const auto* text = std::get_if<std::string>(&value))
            static_cast<StringField&>(field) = *text;
        else
            field.setValue(value);
        break;
    default: field.setValue(value);
    }
}

Station::Station() = default;

// Takes the Station of the thread that constructs the table. Later calls update that station's
// lists.
TableFile::TableFile(Record& record) : record_(record), station_(&currentStation()) {}

TableFile::~TableFile()
{
    closeQuietly();
}

std::string TableFile::table() const
{
    // Gives "main"."records" outside a transaction. Inside one it uses the schema name the
    // transaction passed in.
    return quoteName(schema_) + "." + quoteName(kRecordsTable);
}

std::string TableFile::selectColumns() const
{
    // The column order is record number (0), version (1), fields from 2, then memos. readRow, the
    // read-ahead rows and the key column positions in orderSql all count on it.
    std::string columns = std::string(kRecordNumber) + ", " + kVersion;
    for (const FieldBase* field : record_.fields())
        columns += ", " + quoteName(field->name());
    for (const FieldBase* memo : record_.memos())
        columns += ", " + quoteName(memo->name());
    return columns;
}

int TableFile::failed(const DriverFailure& failure)
{
    return setDriverError(failure);
}

std::vector<std::string> TableFile::keyColumns(const Key* key) const
{
    // A null key means record-number order, which has no key columns.
    std::vector<std::string> columns;
    if (key)
        for (const FieldBase* field : key->fields())
            columns.push_back(keyColumn(*key, *field));
    return columns;
}

std::vector<runtime::Value> TableFile::keyValues(const Key* key) const
{
    std::vector<runtime::Value> values;
    if (key)
        for (const FieldBase* field : key->fields())
            values.push_back(storedValue(*field));
    return values;
}

// Reads one record's key fields from the file itself. It is false when the record is gone or the
// statement fails, and values is left untouched in that case.
bool TableFile::storedKeyValues(const Key& key, std::int64_t record, std::vector<runtime::Value>& values)
{
    std::string columns;
    for (const FieldBase* field : key.fields())
        columns += (columns.empty() ? "" : ", ") + quoteName(field->name());
    Query query(*db_, "SELECT " + columns + " FROM " + table() + " WHERE " + kRecordNumber + " = ?");
    if (!query.prepared())
        return false;
    query.bind(1, record);
    if (query.step() != SQLITE_ROW)
        return false;
    values.clear();
    for (int c = 0; c < int(key.fields().size()); ++c)
        values.push_back(query.value(c));
    return true;
}

Place TableFile::placeOf(const Key* key) const
{
    return Place{keyValues(key), current_};
}

const TableFile::OrderSql& TableFile::orderSql(const Key* key)
{
    // There is one cached slot per key and a last slot for record-number order. Example: with 3
    // keys, a null key uses slot 3. The cache is reset whenever the number of keys differs from
    // its size.
    const auto& keys = record_.keys();
    std::size_t index = keys.size();
    if (key)
        index = std::size_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
    if (orderSql_.size() != keys.size() + 1)
        orderSql_.assign(keys.size() + 1, OrderSql{});
    OrderSql& sql = orderSql_[index];
    if (sql.built)
        return sql;
    const std::string selectFrom = "SELECT " + selectColumns() + " FROM " + table();
    const std::vector<std::string> columns = keyColumns(key);
    const std::string condition = key ? optionalCondition(*key) : std::string();
    // Both directions are prepared as text for seekRows, with the record number as the final
    // tiebreak, just as SQLite ends each index with it.
    sql.forward = navigationSql(selectFrom, columns, kRecordNumber, condition, true);
    sql.backward = navigationSql(selectFrom, columns, kRecordNumber, condition, false);
    sql.layout = RowLayout{};
    if (key) {
        // The statements select the record number, the version, the fields, then the memos.
        const auto& fields = record_.fields();
        const auto& memos = record_.memos();
        for (const FieldBase* field : key->fields()) {
            const auto f = std::find(fields.begin(), fields.end(), field);
            const auto m = std::find(memos.begin(), memos.end(), field);
            sql.layout.keyColumns.push_back(
                2 + int(f != fields.end() ? f - fields.begin() : long(fields.size()) + (m - memos.begin())));
            sql.layout.collated.push_back(field->isText() && key->ignoresCase());
            sql.layout.textColumns.push_back(field->isText());
        }
    }
    if (key) {
        std::string equal;
        for (const auto& column : columns)
            equal += (equal.empty() ? "" : " AND ") + column + " = ?";
        if (!condition.empty())
            equal += " AND " + condition;
        // Among records with equal key values, GET reads the one with the lowest record number.
        sql.getByKey = selectFrom + " WHERE " + equal + " ORDER BY " + kRecordNumber + " LIMIT 1";
        // Tests for equal key values in another record. The current record number is bound last,
        // after the key values.
        sql.duplicate = "SELECT 1 FROM " + table() + " WHERE " + equal + " AND " + kRecordNumber + " <> ? LIMIT 1";
        // Only single-field unique keys get a batch statement. Its kGetBatch placeholders are
        // ordered by key, then record number, so readBatches can walk the rows in rising key
        // order.
        if (key->unique() && columns.size() == 1) {
            std::string in;
            for (int i = 0; i < kGetBatch; ++i)
                in += i == 0 ? "?" : ", ?";
            sql.getBatchWhere = " WHERE " + columns[0] + " IN (" + in + ")"
                + (condition.empty() ? std::string() : " AND " + condition) + " ORDER BY " + columns[0] + ", "
                + kRecordNumber;
        }
    }
    sql.built = true;
    return sql;
}

// One read that holds its record. Everything it waits for - SQLite's locks
// before and after the hold, and the hold itself - shares the hold's seconds,
// and the HOLD is spent by this read whatever its outcome (a read that failed
// must not leave a hold armed for whatever reads next).
class TableFile::HeldRead {
public:
    explicit HeldRead(TableFile& table) : table_(table)
    {
        // With no HOLD armed, or no open file, the read is plain.
        if (table_.holdSeconds_ < 0 || !table_.db_)
            return;
        // HOLD's seconds become one absolute deadline. The lock wait in readRow measures what is
        // left of it.
        table_.holdDeadline_ = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(table_.holdSeconds_));
        limit_.emplace(*table_.db_, table_.holdDeadline_);
    }
    // Runs on every exit path of the read, so a hold never outlives the read it was armed for.
    ~HeldRead() { table_.holdSeconds_ = -1; }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

private:
    TableFile& table_;
    std::optional<BusyDeadline> limit_;
};

// ---------------------------------------------------------------- opening

int TableFile::open(int mode)
{
    ErrorFileScope errorFile(record_.fileName());
    moved();
    // Opening an already open table is refused, not reopened.
    if (own_)
        return setError(FileAlreadyOpen);
    if (record_.fileName().empty())
        return setError(FileNotFound);
    std::error_code ec;
    const std::string path = fs::absolute(record_.fileName(), ec).string();
    // Left-over files in the table's folder are cleared before the file is opened.
    removeLeftOverFiles(fs::path(path).parent_path().string());
    if (const std::string refusal = plainFileRefusal(path); !refusal.empty())
        return refused(refusal);
    if (!fs::exists(path, ec))
        return setError(FileNotFound);

    // A Recover wait covers only this one OPEN, whatever its outcome.
    const double wait = recoverSeconds_;
    recoverSeconds_ = 0;
    const auto recoverDeadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wait));
    // The low nibble of mode chooses write access and the high nibble the share mode. Example:
    // 0x12 asks for write access with deny 0x10.
    const bool write = (mode & 0x0f) != 0;
    const int deny = mode & 0xf0;
    // When no lock file can be used and there is no refusal, the file is opened without share-mode
    // marks.
    const bool lockable = locks_.open(path);
    if (!lockable && !locks_.refusal().empty())
        return refused(locks_.refusal());
    if (lockable) {
        // Another station's whole-file LOCK does not keep us from opening and
        // reading: it stops our writes, holds, locks and transactions. Only
        // a share mode that denies us the file does. Take our marks first,
        // then look for conflicting ones.
        locks_.tryLock(LockFile::kOpened, false);
        if (write)
            locks_.tryLock(LockFile::kOpenedForWrite, false);
        if (deny == DenyWrite || deny == DenyAll)
            locks_.tryLock(LockFile::kDeniesWrite, false);
        if (deny == DenyAll)
            locks_.tryLock(LockFile::kDeniesAll, false);
        // Conflicts: another station denies everyone, or denies writers while we write, or has the
        // file open while we deny all, or writes while we deny writers.
        const auto free = [&] {
            return !(locks_.lockedByOther(LockFile::kDeniesAll, true)
                     || (write && locks_.lockedByOther(LockFile::kDeniesWrite, true))
                     || (deny == DenyAll && locks_.lockedByOther(LockFile::kOpened, true))
                     || ((deny == DenyWrite || deny == DenyAll)
                         && locks_.lockedByOther(LockFile::kOpenedForWrite, true)));
        };
        // Waits only when Recover gave seconds. Otherwise a conflict fails at once, and our own
        // marks go with locks_.close().
        if (!free() && !(wait > 0 && locks_.waitUntil(free, wait))) {
            locks_.close();
            return setError(FileIsAlreadyLocked);
        }
    }

    // The same seconds cover another station's commit that keeps the file
    // busy: a long one would otherwise fail the open, and with it the
    // program, the moment a list or form is opened.
    const double left = std::chrono::duration<double>(recoverDeadline - std::chrono::steady_clock::now()).count();
    // Example: Recover=5 with 2 s spent waiting for the marks leaves a 3000 ms busy wait. A wait
    // that is used up, or never given, still gets kBusyMilliseconds.
    const int openBusyMilliseconds = std::max(kBusyMilliseconds, int(std::ceil(left * 1000)));
    DriverFailure failure;
    auto db = Database::open(path, write ? Database::Access::ReadWrite : Database::Access::ReadOnly,
                             openBusyMilliseconds, &failure);
    if (!db) {
        locks_.close();
        // A file removed between the checks and the open answers as not found, not as a driver
        // failure.
        if (!fs::exists(path, ec))
            return setError(FileNotFound);
        return failed(failure);
    }
    const int verified = verifySchema(*db, "main", record_, &failure);
    if (verified != NoError) {
        locks_.close();
        return verified == FileSystemError ? failed(failure) : setError(verified);
    }
    // Once open, single writes go back to the normal busy wait.
    db->setBusyTimeout(kBusyMilliseconds);
    own_ = std::move(db);
    db_ = own_.get();
    schema_ = "main";
    // Statements cached for an earlier file would name its schema, so they are dropped.
    orderSql_.clear();
    path_ = path;
    mode_ = mode;
    order_ = nullptr;
    cursor_ = Cursor::start();
    current_ = 0;
    bytes_ = fileSize(path);
    // The station's list is what closeQuietly later removes this table from.
    station_->openTables.push_back(this);
    return setError(NoError);
}

// Closes without reporting anything, which is why the destructor uses it. Stream commit failures
// and lock errors are ignored here.
void TableFile::closeQuietly()
{
    moved();
    if (!own_)
        return;
    if (streaming_)
        own_->exec("COMMIT");
    streaming_ = false;
    if (station_->transaction) {
        auto& tables = station_->transaction->tables;
        tables.erase(std::remove(tables.begin(), tables.end(), this), tables.end());
    }
    // Holds and the whole-file lock live in locks_, so closing it releases them. The fields below
    // only forget them.
    locks_.close(); // drops every hold and lock of this table at once
    held_ = 0;
    locked_ = false;
    holdSeconds_ = -1;
    watchArmed_ = false;
    watchedRecord_ = 0;
    orderSql_.clear();
    own_.reset();
    db_ = nullptr;
    schema_ = "main";
    path_.clear();
    current_ = 0;
    auto& open = station_->openTables;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

int TableFile::close()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!own_)
        return setError(NoError);
    int code = NoError;
    if (streaming_) {
        streaming_ = false;
        // A commit that fails is rolled back, and its failure becomes close's answer after the
        // table is closed anyway.
        if (own_->exec("COMMIT") != SQLITE_OK) {
            const DriverFailure failure = own_->lastFailure();
            own_->exec("ROLLBACK");
            code = failed(failure);
        }
    }
    closeQuietly();
    return code == NoError ? setError(NoError) : code;
}

int TableFile::create()
{
    return create(false);
}

int TableFile::createIfMissing()
{
    return create(true);
}

int TableFile::create(bool keepExisting)
{
    ErrorFileScope errorFile(record_.fileName());
    // A table that is open is closed first, because the file may be emptied underneath it.
    closeQuietly();
    if (record_.fileName().empty())
        return setError(FileNotFound);
    std::error_code ec;
    const std::string path = fs::absolute(record_.fileName(), ec).string();
    if (const std::string refusal = plainFileRefusal(path); !refusal.empty())
        return refused(refusal);
    // A missing file is built complete under another name and then linked in place.
    if (!fs::exists(path, ec)) {
        switch (makeWhole(path)) {
        case Made::Made: return setError(NoError);
        case Made::Failed: return ERRORCODE();
        // Once another station has made the file, it exists: createIfMissing returns NoError, and
        // create goes on to empty it.
        case Made::Taken: break; // another station made it meanwhile
        }
    }
    if (keepExisting)
        return setError(NoError);
    {
        LockFile probe;
        const bool lockable = probe.open(path);
        if (!lockable && !probe.refusal().empty())
            return refused(probe.refusal());
        // Another station's whole-file lock, or any station that has the file open, refuses the
        // emptying.
        if (lockable && (probe.lockedByOther(LockFile::kWholeFile, false)
                         || probe.lockedByOther(LockFile::kOpened, true)))
            return setError(FileIsAlreadyLocked);
    }
    DriverFailure failure;
    auto db = Database::open(path, Database::Access::ReadWrite, kBusyMilliseconds, &failure);
    if (!db)
        return failed(failure);
    if (db->exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return failed(db->lastFailure());
    // An existing file is emptied in one transaction: all of it goes, or nothing.
    std::vector<std::pair<std::string, std::string>> objects;
    int rc;
    {
        // Only user objects are listed; SQLite's own sqlite_ objects are left alone. ORDER BY type
        // = 'table' sorts false before true, so views and triggers are dropped before the tables
        // they name.
        Query query(*db, "SELECT type, name FROM main.sqlite_schema WHERE type IN ('view', 'trigger', 'table')"
                         " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type = 'table'");
        if (!query.prepared()) {
            const DriverFailure f = db->lastFailure();
            db->exec("ROLLBACK");
            return failed(f);
        }
        while ((rc = query.step()) == SQLITE_ROW)
            objects.emplace_back(query.text(0), query.text(1));
    }
    // An unfinished listing keeps its error code, which stops the loop of drops below.
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    for (const auto& [type, name] : objects) {
        if (rc != SQLITE_OK)
            break;
        std::string upper = type;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Example: a trigger t gives DROP TRIGGER IF EXISTS main."t".
        rc = db->exec("DROP " + upper + " IF EXISTS main." + quoteName(name));
    }
    if (rc == SQLITE_OK)
        rc = createSchema(*db, record_);
    if (rc == SQLITE_OK)
        rc = db->exec("COMMIT");
    if (rc != SQLITE_OK) {
        const DriverFailure f = db->lastFailure();
        db->exec("ROLLBACK");
        return failed(f);
    }
    return setError(NoError);
}

// Other stations see either no file or a complete one, because the file is built and synced under
// a fresh name before it appears under path.
TableFile::Made TableFile::makeWhole(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    // A station stopped for longer than a made file may lie about loses its
    // file to the clean-up; it then makes it once more.
    for (int attempt = 0;; ++attempt) {
        const std::string made = newTableFileName(path);
        DriverFailure failure;
        {
            auto db = Database::open(made, Database::Access::Create, kBusyMilliseconds, &failure);
            int rc = db ? SQLITE_OK : SQLITE_CANTOPEN;
            // Nobody else knows the file yet: no journal to leave behind.
            if (rc == SQLITE_OK)
                rc = db->exec("PRAGMA main.journal_mode=OFF");
            if (rc == SQLITE_OK)
                rc = db->exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK)
                rc = createSchema(*db, record_);
            if (rc == SQLITE_OK)
                rc = db->exec("COMMIT");
            if (rc != SQLITE_OK) {
                if (db)
                    failure = db->lastFailure();
                db.reset();
                ::unlink(made.c_str());
                failed(failure);
                return Made::Failed;
            }
        }
        // On disk whole before its name can be seen.
        int error = syncFile(made, false);
        if (error == 0) {
            // link refuses an existing path with EEXIST, so a file another station made first is
            // never replaced.
            error = ::link(made.c_str(), path.c_str()) == 0 ? 0 : errno;
            // Folders that know no hard links may still rename without replacing.
            if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK)
                error = ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        }
        ::unlink(made.c_str());
        if (error == 0) {
            // Syncing the folder makes the new name itself durable.
            syncFile(folder, true);
            return Made::Made;
        }
        if (error == EEXIST)
            return Made::Taken;
        // The temporary file vanished before it could be linked. It is made again, for three
        // attempts in all.
        if (error == ENOENT && attempt < 2)
            continue;
        setError(FileSystemError, std::to_string(error), systemErrorText(error));
        return Made::Failed;
    }
}

int TableFile::build()
{
    ErrorFileScope errorFile(record_.fileName());
    moved();
    if (record_.fileName().empty())
        return setError(FileNotFound);
    // An open table inside a transaction cannot be rebuilt, because its connection is the
    // transaction's.
    if (inTransaction() && own_)
        return setError(FileSystemError, "0", "BUILD inside a transaction");
    std::error_code ec;
    // An open table rebuilds the file it actually opened.
    const std::string path = own_ ? path_ : fs::absolute(record_.fileName(), ec).string();
    if (const std::string refusal = plainFileRefusal(path); !refusal.empty())
        return refused(refusal);
    if (!fs::exists(path, ec))
        return setError(FileNotFound);
    const bool wasOpen = own_ != nullptr;
    LockFile probe;
    // An open table uses its own locks; otherwise a probe is opened for the duration of BUILD.
    LockFile& locks = wasOpen ? locks_ : probe;
    if (!wasOpen && !locks.open(path) && !locks.refusal().empty())
        return refused(locks.refusal());
    // Nobody writes while the keys are rebuilt. Others may go on reading.
    const bool openElsewhere = locks.isOpen() && locks.lockedByOther(LockFile::kOpened, true);
    if (locks.isOpen() && !locks.tryLock(LockFile::kWholeFile, true))
        return setError(FileIsAlreadyLocked);

    // The whole-file lock taken for BUILD is released again, unless the table holds a LOCK of its
    // own (locked_).
    auto finish = [&](int code) {
        if (!locked_)
            locks.unlock(LockFile::kWholeFile);
        return code;
    };

    DriverFailure failure;
    {
        auto db = Database::open(path, Database::Access::ReadWrite, kBusyMilliseconds, &failure);
        if (!db)
            return finish(failed(failure));
        const int verified = verifySchema(*db, "main", record_, &failure);
        if (verified == InvalidRecordDeclaration)
            return finish(setError(verified));
        if (verified == FileSystemError)
            return finish(failed(failure));
        // A file that others have open cannot be replaced: their connections
        // would go on with the old one. Keys whose pages still hold together
        // are rebuilt where they are, in one transaction; keys that are
        // missing, or sorted by another collation (which others may still
        // write by), or too damaged to be cleared need the file to itself.
        if (openElsewhere) {
            // In-place REINDEX only rebuilds indexes that already exist under the current
            // collator. Any other state needs the file to itself, so it is reported as locked.
            if (verified != NoError)
                return finish(setError(FileIsAlreadyLocked));
            int rc = db->exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK)
                rc = db->exec("REINDEX main." + quoteName(kRecordsTable));
            if (rc == SQLITE_OK)
                rc = db->exec("COMMIT");
            if (rc == SQLITE_OK)
                return finish(setError(NoError));
            failure = db->lastFailure();
            db->exec("ROLLBACK");
            // A corrupt index that REINDEX cannot clear needs the copy path, which others' open
            // connections rule out here.
            return finish((failure.code & 0xff) == SQLITE_CORRUPT ? setError(FileIsAlreadyLocked) : failed(failure));
        }
    }

    // The rows are copied into a fresh file and its keys built anew from
    // them: the damaged keys are never read. The copy then replaces the file.
    const std::string copy = path + ".build";
    // A copy left behind by an earlier BUILD is removed first.
    fs::remove(copy, ec);
    {
        auto db = Database::open(copy, Database::Access::Create, kBusyMilliseconds, &failure);
        int rc = db ? SQLITE_OK : SQLITE_ERROR;
        if (db) {
            Query attach(*db, "ATTACH DATABASE ? AS old");
            attach.bind(1, std::string_view(path));
            rc = attach.step() == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        }
        const TableSchema schema = schemaFor(record_);
        const std::string records = quoteName(kRecordsTable);
        if (rc == SQLITE_OK)
            rc = db->exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK)
            rc = db->exec(schema.table);
        if (rc == SQLITE_OK)
            rc = db->exec("INSERT INTO main." + records + " SELECT * FROM old." + records);
        // Record numbers of deleted records stay used.
        if (rc == SQLITE_OK)
            rc = db->exec("UPDATE main.sqlite_sequence SET seq = max(seq, coalesce("
                          "(SELECT seq FROM old.sqlite_sequence WHERE name = 'records'), 0))");
        // Indexes are created after the rows are in, so each is built in one pass from the copied
        // data.
        for (std::size_t i = 0; rc == SQLITE_OK && i < schema.indexes.size(); ++i)
            rc = db->exec(schema.indexes[i].sql);
        if (rc == SQLITE_OK)
            rc = db->exec("PRAGMA main.user_version=" + std::to_string(keyCollationVersion()));
        if (rc == SQLITE_OK)
            rc = db->exec("COMMIT");
        // The copy is rolled back and the old database detached before the copy file and its
        // journal are deleted.
        if (rc != SQLITE_OK && db) {
            failure = db->lastFailure();
            db->exec("ROLLBACK");
        }
        if (db)
            db->exec("DETACH DATABASE old");
        if (rc != SQLITE_OK) {
            db.reset();
            fs::remove(copy, ec);
            fs::remove(copy + "-journal", ec);
            return finish(failed(failure));
        }
    }
    // Our connection to the old file is closed before the rename and reopened afterwards on the
    // new file.
    if (wasOpen) {
        orderSql_.clear();
        own_.reset();
        db_ = nullptr;
    }
    // rename replaces the old file in one step. On failure the copy is removed, and the table is
    // reopened on the old file with the error kept.
    if (std::rename(copy.c_str(), path.c_str()) != 0) {
        const int error = errno;
        fs::remove(copy, ec);
        failure = {error, systemErrorText(error)};
    } else {
        const int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        failure = {};
    }
    // The file is reopened with the access chosen at OPEN.
    if (wasOpen) {
        DriverFailure reopenFailure;
        own_ = Database::open(path, (mode_ & 0x0f) ? Database::Access::ReadWrite : Database::Access::ReadOnly,
                              kBusyMilliseconds, &reopenFailure);
        db_ = own_.get();
        if (!own_) {
            closeQuietly();
            return finish(failed(reopenFailure));
        }
        bytes_ = fileSize(path);
        // The open views of this station read the file that was replaced.
        for (View* view : std::vector<View*>(views_))
            view->reconnect();
    }
    if (failure.code != 0)
        return finish(setError(FileSystemError, std::to_string(failure.code), failure.text));
    return finish(setError(NoError));
}

int TableFile::send(std::string_view option)
{
    ErrorFileScope errorFile(record_.fileName());
    // "Recover=n": the next OPEN waits up to n seconds for another station
    // that denies it the file to go, and left-over super-journals of crashed commits
    // in the table's folder are removed first (journals still named by one
    // are rolled back by the next read). Locks themselves never go stale:
    // the kernel drops them with their process.
    constexpr std::string_view recover = "recover=";
    // The option is matched without regard to case: "Recover=2.5" sets 2.5 seconds. A number that
    // does not parse leaves 0, and a negative number becomes 0. Any other option is accepted and
    // has no effect.
    std::string lower(option);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind(recover, 0) == 0) {
        double seconds = 0;
        const char* begin = lower.data() + recover.size();
        std::from_chars(begin, lower.data() + lower.size(), seconds);
        recoverSeconds_ = std::max(0.0, seconds);
        std::error_code ec;
        removeLeftOverFiles(fs::absolute(record_.fileName(), ec).parent_path().string());
    }
    return setError(NoError);
}

int TableFile::remove(const std::string& fileName)
{
    Record named("", "", fileName);
    ErrorFileScope errorFile(named.fileName());
    std::error_code ec;
    const std::string path = fs::absolute(named.fileName(), ec).string();
    if (const std::string refusal = plainFileRefusal(path); !refusal.empty())
        return refused(refusal);
    if (!fs::exists(path, ec))
        return setError(FileNotFound);
    {
        LockFile probe;
        const bool lockable = probe.open(path);
        if (!lockable && !probe.refusal().empty())
            return refused(probe.refusal());
        // Any other station that has the file open refuses its removal.
        if (lockable && probe.lockedByOther(LockFile::kOpened, true))
            return setError(FileIsAlreadyLocked);
    }
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        return setError(FileSystemError, std::to_string(error), systemErrorText(error));
    }
    // The journal and lock file go after the table; failing to remove them is ignored.
    fs::remove(path + "-journal", ec);
    fs::remove(path + ".lock", ec);
    return setError(NoError);
}

// ---------------------------------------------------------------- reading

int TableFile::set()
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int e = checkOrder(nullptr))
        return e;
    order_ = nullptr;
    cursor_ = Cursor::start();
    sequential_ = true; // a SET is followed by a run of NEXTs
    return setError(NoError);
}

int TableFile::checkOrder(const Key* key)
{
    moved();
    if (!own_)
        return notOpen();
    if (key && !belongsTo(*key, record_))
        return setError(InvalidRecordDeclaration);
    return NoError;
}

int TableFile::set(const Key& key)
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int e = checkOrder(&key))
        return e;
    order_ = &key;
    cursor_ = Cursor::start();
    sequential_ = true;
    return setError(NoError);
}

int TableFile::setFrom(const Key& key)
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int e = checkOrder(&key))
        return e;
    order_ = &key;
    // The cursor starts at the key values now in the buffer. sequential_ is left as it is.
    cursor_ = Cursor::at(keyValues(&key));
    return setError(NoError);
}

int TableFile::reset(std::string_view position)
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int e = checkOrder(nullptr))
        return e;
    const auto place = parsePosition(position);
    // A position that carries key values belongs to a key order, so it is refused in record-number
    // order.
    if (!place || !place->values.empty())
        return setError(RecordNotAvailable);
    order_ = nullptr;
    cursor_ = Cursor::on(*place);
    sequential_ = true; // a page is read from a reset position
    return setError(NoError);
}

int TableFile::reset(const Key& key, std::string_view position)
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int e = checkOrder(&key))
        return e;
    auto place = parsePosition(position);
    // A position that holds only a record number takes the key values stored for that record.
    // Example: the position of record 17 reads record 17's key fields from the file.
    if (place && place->values.empty() && !storedKeyValues(key, place->record, place->values))
        return setError(RecordNotAvailable);
    // The position must carry exactly one value per key field.
    if (!place || place->values.size() != key.fields().size())
        return setError(RecordNotAvailable);
    order_ = &key;
    cursor_ = Cursor::on(*place);
    sequential_ = true;
    return setError(NoError);
}

int TableFile::readRow(Query& query)
{
    const std::int64_t record = query.integer(0);
    // An armed HOLD is consumed here. Since holdSeconds_ is then -1, the readRecord at the end
    // reads the row on the plain path.
    if (holdSeconds_ >= 0) {
        // The hold may wait; the read statement must not stay open meanwhile.
        holdSeconds_ = -1;
        const double seconds = std::max(
            0.0, std::chrono::duration<double>(holdDeadline_ - std::chrono::steady_clock::now()).count());
        query.reset();
        // Another station's whole-file lock keeps us from holding, not from reading.
        if (!locked_ && locks_.lockedByOther(LockFile::kWholeFile, false))
            return setError(FileIsAlreadyLocked);
        // Only one record is held at a time. Holding another releases the one before.
        if (held_ && held_ != record) {
            locks_.unlock(held_);
            held_ = 0;
        }
        if (held_ != record) {
            // A station that may not write the file holds nothing; waiting
            // would not help, and nobody else holds the record.
            if (!locks_.writable())
                return setError(FileSystemError, std::to_string(locks_.writeRefusal()),
                                systemErrorText(locks_.writeRefusal()));
            // Waits for the record lock only for what is left of HOLD's seconds.
            if (!locks_.lockWaiting(record, true, seconds))
                return setError(RecordIsAlreadyHeld);
            held_ = record;
        }
        return readRecord(record); // read again: it may have changed while we waited
    }
    // Reading goes on from what the file holds, which the buffer may hold
    // otherwise (cut to the field's width, another type). Taken before the
    // fields are read: reading a column as another type converts it.
    StoredPlace place = storedPlace(query, orderSql(order_).layout);
    int column = 2;
    // Column 2 onward: the fields first, then the memos, matching selectColumns.
    for (const auto* fields : {&record_.fields(), &record_.memos()})
        for (FieldBase* field : *fields)
            loadField(*field, query, column++);
    current_ = record;
    // An armed WATCH takes the version of this read, which PUT later compares against.
    if (watchArmed_) {
        watchArmed_ = false;
        watchedRecord_ = record;
        watchedVersion_ = query.integer(1);
    }
    cursor_ = Cursor::after(std::move(place));
    // After a read, bytes_ reports the record's size, not the file's.
    bytes_ = recordSize(record_);
    return setError(NoError);
}

int TableFile::readRecord(std::int64_t record)
{
    Query query(*db_, "SELECT " + selectColumns() + " FROM " + table() + " WHERE " + kRecordNumber + " = ?");
    if (!query.prepared())
        return failed();
    query.bind(1, record);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        return readRow(query);
    if (rc == SQLITE_DONE)
        return setError(RecordNotAvailable);
    return failed();
}

std::uint32_t TableFile::changeCounter() const
{
    // Read from the database that schema_ names, so it follows a transaction's connection.
    return fileChangeCounter(db_->handle(), schema_);
}

bool TableFile::serveReadAhead(bool forward)
{
    // Buffered rows are served only when they were read in the same direction and order, with no
    // hold armed and no transaction open.
    if (ahead_.next >= ahead_.rows.size() || ahead_.forward != forward || ahead_.order != order_
        || holdSeconds_ >= 0 || inTransaction())
        return false;
    const AheadRow& row = ahead_.rows[ahead_.next];
    // A commit since the page was read, or a cursor moved elsewhere (such as a SET in between)
    // that would not reach this row next, discards the whole page.
    if (changeCounter() != ahead_.counter || !cursor_.admits(row.place, forward, orderSql(order_).layout.collated)) {
        dropReadAhead();
        return false;
    }
    ++ahead_.next;
    std::size_t column = 0;
    for (FieldBase* field : record_.fields())
        loadField(*field, row.fields[column++]);
    for (FieldBase* memo : record_.memos())
        loadField(*memo, row.fields[column++]);
    current_ = row.record;
    if (watchArmed_) {
        watchArmed_ = false;
        watchedRecord_ = current_;
        watchedVersion_ = row.version;
    }
    cursor_ = Cursor::after(row.place);
    bytes_ = recordSize(record_);
    setError(NoError);
    return true;
}

int TableFile::seek(bool forward)
{
    if (!own_)
        return notOpen();
    const HeldRead held(*this);
    // HeldRead is armed first. serveReadAhead refuses while a hold is armed, so a holding read
    // always reaches the file.
    if (serveReadAhead(forward))
        return NoError;
    dropReadAhead();
    // A single read (a locator, the first of a page) asks for one row; the
    // reads that follow it in the same direction ask for a page at once.
    const bool readAhead = sequential_ && holdSeconds_ < 0 && !inTransaction();
    const int limit = readAhead ? kReadAhead : 1;
    sequential_ = true;
    const OrderSql& sql = orderSql(order_);
    const NavigationSql& navigation = forward ? sql.forward : sql.backward;
    // The first row becomes the current record. The page is marked with the order, the direction
    // and the change counter only when that read succeeded.
    auto found = [&](Query& query) -> int {
        const int code = readRow(query);
        if (code == NoError && readAhead) {
            ahead_.forward = forward;
            ahead_.order = order_;
            // Taken while the first statement reads: a commit before a later
            // one changes it, and then none of these rows is served.
            ahead_.counter = changeCounter();
        }
        return code;
    };
    // Further rows are kept as values together with their stored places, ready for serveReadAhead.
    auto ahead = [&](Query& query) {
        AheadRow row;
        row.place = storedPlace(query, sql.layout); // before any column is converted
        row.record = query.integer(0);
        row.version = query.integer(1);
        row.fields.reserve(record_.fields().size() + record_.memos().size());
        int column = 2;
        for (const FieldBase* field : record_.fields())
            row.fields.push_back(columnAsField(*field, query, column++));
        for (const FieldBase* memo : record_.memos())
            row.fields.push_back(columnAsField(*memo, query, column++));
        ahead_.rows.push_back(std::move(row));
    };
    return seekRows(*db_, navigation, cursor_, forward, {}, limit, sql.layout, found, ahead);
}

int TableFile::next()
{
    ErrorFileScope errorFile(record_.fileName());
    return readAnswer(seek(true));
}

int TableFile::previous()
{
    ErrorFileScope errorFile(record_.fileName());
    return readAnswer(seek(false));
}

bool TableFile::eof()
{
    if (!own_)
        return true;
    // Looks ahead without reading: the buffer, the place and the error stay as they are.
    const OrderSql& sql = orderSql(order_);
    // Errors count as end of file, just like finding no next row.
    return seekRows(*db_, sql.forward, cursor_, true, {}, 1, sql.layout,
                    [](Query&) { return int(NoError); }, {}, true)
        != NoError;
}

int TableFile::get(std::int64_t pointer)
{
    ErrorFileScope errorFile(record_.fileName());
    moved();
    if (!own_)
        return notOpen();
    // GET 0 forgets the current record and puts the cursor back at the start.
    if (pointer == 0) {
        current_ = 0;
        cursor_ = Cursor::start();
        return setError(NoError);
    }
    const HeldRead held(*this);
    return readAnswer(readRecord(pointer));
}

int TableFile::get(const Key& key)
{
    ErrorFileScope errorFile(record_.fileName());
    moved();
    if (!own_)
        return notOpen();
    if (!belongsTo(key, record_))
        return readAnswer(setError(InvalidRecordDeclaration));
    const HeldRead held(*this);
    // The key values come from the buffer, bound in the key's field order.
    Query query(*db_, orderSql(&key).getByKey);
    if (!query.prepared())
        return readAnswer(failed());
    int index = 1;
    for (const auto& value : keyValues(&key))
        query.bind(index++, value);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        return readAnswer(readRow(query));
    return readAnswer(rc == SQLITE_DONE ? setError(RecordNotAvailable) : failed());
}

bool TableFile::batchable(const Key& key)
{
    const FieldBase& field = *key.fields().front();
    // Needs an open file, one of this Record's keys, unique, with a single whole-number field, and
    // a batch statement in the cache.
    return own_ && belongsTo(key, record_) && key.unique() && key.fields().size() == 1 && isWholeNumber(field)
        && !orderSql(&key).getBatchWhere.empty();
}

// Splits the values into runs of at most kGetBatch that rise strictly after clamping; a value not
// above the one before starts a new run. Example: 5, 9, 9, 3 reads {5, 9}, then {9}, then {3}.
int TableFile::readBatches(const Key& key, std::span<const std::int32_t> values, const std::string& sql,
                           const std::function<int(Query& row)>& found,
                           const std::function<int(std::int64_t value, int code)>& missing,
                           const std::function<bool(std::int32_t value, int code)>& each)
{
    const FieldBase& field = *key.fields().front();
    const int keyColumn = orderSql(&key).layout.keyColumns.front();
    int code = NoError;
    std::size_t at = 0;
    while (at < values.size()) {
        // The values as the field holds them (cut to its range), rising.
        std::int64_t wanted[kGetBatch];
        std::size_t count = 0;
        while (at + count < values.size() && count < std::size_t(kGetBatch)) {
            wanted[count] = asFieldHolds(field, values[at + count]);
            if (count > 0 && wanted[count] <= wanted[count - 1])
                break;
            ++count;
        }
        ErrorFileScope errorFile(record_.fileName());
        moved();
        Query query(*db_, sql);
        int rc = SQLITE_ERROR;
        if (query.prepared()) {
            for (int i = 0; i < kGetBatch; ++i) {
                if (std::size_t(i) < count)
                    query.bind(i + 1, wanted[i]);
                else
                    query.bind(i + 1, StoredValue{}); // NULL equals nothing
            }
            rc = query.step();
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Rows below the value are further rows of an earlier one (a
            // damaged key): GET reads the first by record number only.
            while (rc == SQLITE_ROW && query.integer(keyColumn) < wanted[i])
                rc = query.step();
            if (rc == SQLITE_ROW && query.integer(keyColumn) == wanted[i]) {
                code = found(query);
                rc = query.step();
            } else {
                // A value with no row answers RecordNotAvailable. A failed step answers with the
                // driver's error.
                code = missing(wanted[i], rc == SQLITE_ROW || rc == SQLITE_DONE ? setError(RecordNotAvailable) : failed());
            }
            // The callback returning false stops all reading, and the code of that value is
            // returned.
            if (!each(values[at + i], code))
                return code;
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                // The statement failed: the next values start one of their own.
                at += i + 1;
                count = 0;
                break;
            }
        }
        at += count;
    }
    return code;
}

int TableFile::getEach(const Key& key, std::span<const std::int32_t> values,
                       const std::function<bool(std::int32_t value, int code)>& each)
{
    FieldBase& field = *key.fields().front();
    // With no batch statement, or a HOLD armed, each value is read by an ordinary GET after being
    // put into the key field.
    if (!batchable(key) || holdSeconds_ >= 0) {
        int code = NoError;
        for (const std::int32_t value : values) {
            if (belongsTo(key, record_))
                field.setValue(std::int64_t(value));
            code = get(key);
            if (!each(value, code))
                break;
        }
        return code;
    }
    return readBatches(
        key, values, "SELECT " + selectColumns() + " FROM " + table() + orderSql(&key).getBatchWhere,
        [this](Query& row) { return readAnswer(readRow(row)); },
        [this, &field](std::int64_t value, int code) {
            // The missing value, clamped, is left in the key field just as the fallback path
            // leaves it.
            field.setValue(value);
            return readAnswer(code);
        },
        each);
}

int TableFile::getEach(const Key& key, std::span<const std::int32_t> values,
                       const std::function<bool(std::int32_t value, int code)>& each, std::span<const ReadInto> into)
{
    // Without batches this form reads nothing. Each value is answered with an error.
    if (!batchable(key)) {
        int code = NoError;
        for (const std::int32_t value : values) {
            code = own_ ? setError(InvalidRecordDeclaration) : notOpen();
            if (!each(value, code))
                break;
        }
        return code;
    }
    // The columns of `into` and the key's; NULL in place of the others
    // keeps the columns where the statements of the key's order have them.
    std::vector<std::pair<int, FieldBase*>> columns;
    std::string select = std::string(kRecordNumber) + ", " + kVersion;
    int column = 2;
    for (const auto* all : {&record_.fields(), &record_.memos()})
        for (const FieldBase* f : *all) {
            // The key field is always selected, because readBatches compares its column against
            // the wanted values.
            bool read = f == key.fields().front();
            for (const ReadInto& target : into)
                if (target.from == f) {
                    // Column numbers follow the full select list, so the key's column position
                    // from orderSql still applies.
                    columns.emplace_back(column, target.into);
                    read = true;
                }
            select += ", " + (read ? quoteName(f->name()) : std::string("NULL"));
            ++column;
        }
    return readBatches(
        key, values, "SELECT " + select + " FROM " + table() + orderSql(&key).getBatchWhere,
        [&columns](Query& row) {
            for (const auto& [at, target] : columns)
                loadField(*target, row, at);
            return setError(NoError);
        },
        [](std::int64_t, int code) { return code; }, each);
}

int TableFile::reget(std::string_view position)
{
    ErrorFileScope errorFile(record_.fileName());
    moved();
    if (!own_)
        return notOpen();
    // Only the record number of the position is used. Key values in it are ignored.
    const auto place = parsePosition(position);
    if (!place)
        return readAnswer(setError(RecordNotAvailable));
    const HeldRead held(*this);
    return readAnswer(readRecord(place->record));
}

int TableFile::reget(const Key& key, std::string_view position)
{
    ErrorFileScope errorFile(record_.fileName());
    if (!belongsTo(key, record_))
        return readAnswer(setError(InvalidRecordDeclaration));
    return reget(position);
}

std::string TableFile::position() const
{
    // A position with no key values, which only reset without a key accepts.
    return positionText(Place{{}, current_});
}

std::string TableFile::position(const Key& key) const
{
    return positionText(placeOf(&key));
}

bool TableFile::duplicate(const Key& key)
{
    if (!own_ || !belongsTo(key, record_) || !key.unique())
        return false;
    const auto values = keyValues(&key);
    if (key.optional()) {
        // An optional key whose fields are all blank or zero is not in its partial index, so it
        // never counts as a duplicate.
        const bool blank = std::all_of(values.begin(), values.end(), [](const runtime::Value& v) {
            if (const auto* s = std::get_if<std::string>(&v))
                return s->empty();
            return runtime::valueToNumber(v) == 0;
        });
        if (blank)
            return false;
    }
    Query query(*db_, orderSql(&key).duplicate);
    int index = 1;
    for (const auto& value : values)
        query.bind(index++, value);
    // The current record is excluded. With current_ at 0, any match counts, because record numbers
    // are not 0.
    query.bind(index, current_);
    return query.step() == SQLITE_ROW;
}

std::int64_t TableFile::records()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!isOpen()) {
        setError(FileSystemError, "0", "file is not open");
        return 0;
    }
    Query query(*db_, "SELECT count(*) FROM " + table());
    if (!query.prepared()) {
        failed();
        return 0;
    }
    if (query.step() != SQLITE_ROW) {
        failed();
        return 0;
    }
    // count(*) yields an integer, which is taken as int64.
    const std::int64_t count = std::get<std::int64_t>(query.value(0));
    setError(NoError);
    return count;
}

std::string TableFile::name() const
{
    return record_.fileName();
}

// ---------------------------------------------------------------- writing

int TableFile::checkWrite(bool existing)
{
    moved();
    if (!own_)
        return notOpen();
    // PUT and DEL need a current record.
    if (existing && current_ == 0)
        return setError(RecordNotAvailable);
    // Another station's whole-file lock refuses writes, unless we hold a LOCK ourselves.
    if (!locked_ && locks_.lockedByOther(LockFile::kWholeFile, false))
        return setError(FileIsAlreadyLocked);
    if (existing && locks_.lockedByOther(current_, false))
        return setError(RecordIsAlreadyHeld);
    return NoError;
}

void TableFile::bindFields(Query& query, int first) const
{
    int index = first;
    for (const FieldBase* field : record_.fields())
        query.bind(index++, storedValue(*field));
    for (const FieldBase* memo : record_.memos())
        query.bind(index++, storedValue(*memo));
}

int TableFile::put()
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int code = checkWrite(true))
        return code;
    // The version is compared only when WATCH captured this very record.
    const bool watched = watchedRecord_ == current_;
    std::string sql = "UPDATE " + table() + " SET " + kVersion + " = " + kVersion + " + 1";
    for (const FieldBase* field : record_.fields())
        sql += ", " + quoteName(field->name()) + " = ?";
    for (const FieldBase* memo : record_.memos())
        sql += ", " + quoteName(memo->name()) + " = ?";
    sql += std::string(" WHERE ") + kRecordNumber + " = ?";
    // Compared as the watched read took it: a planted version that is no
    // integer must not make every later PUT look like another station's.
    if (watched)
        sql += std::string(" AND CAST(") + kVersion + " AS INTEGER) = ?";
    Query query(*db_, sql);
    if (!query.prepared())
        return failed();
    bindFields(query, 1);
    // Example: 3 fields and 1 memo bind the record number at 5 and the watched version at 6.
    const int index = 1 + int(record_.fields().size() + record_.memos().size());
    query.bind(index, current_);
    if (watched)
        query.bind(index + 1, watchedVersion_);
    if (query.step() != SQLITE_DONE)
        return failed();
    query.reset();
    // An update that changed nothing means either that the record is gone, or, when watched, that
    // its version moved since the watched read.
    if (sqlite3_changes(db_->handle()) == 0) {
        Query exists(*db_, "SELECT 1 FROM " + table() + " WHERE " + kRecordNumber + " = ?");
        exists.bind(1, current_);
        const bool present = exists.step() == SQLITE_ROW;
        return setError(present && watched ? RecordChangedByAnotherStation : RecordNotAvailable);
    }
    // Inside a transaction, the spent watch is kept so a rollback can restore it in
    // leaveTransaction.
    if (watched && inTransaction()) {
        watchSpentRecord_ = watchedRecord_;
        watchSpentVersion_ = watchedVersion_;
    }
    // A successful PUT spends the watch. The next PUT compares nothing unless WATCH is called
    // again.
    watchedRecord_ = 0;
    return setError(NoError);
}

int TableFile::add()
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int code = checkWrite(false))
        return code;
    std::string columns, values;
    for (const FieldBase* field : record_.fields()) {
        columns += (columns.empty() ? "" : ", ") + quoteName(field->name());
        values += values.empty() ? "?" : ", ?";
    }
    for (const FieldBase* memo : record_.memos()) {
        columns += (columns.empty() ? "" : ", ") + quoteName(memo->name());
        values += values.empty() ? "?" : ", ?";
    }
    Query query(*db_, "INSERT INTO " + table() + "(" + columns + ") VALUES (" + values + ")");
    if (!query.prepared())
        return failed();
    bindFields(query, 1);
    if (query.step() != SQLITE_DONE)
        return failed();
    // The new record becomes the current one, so a following PUT updates it.
    current_ = sqlite3_last_insert_rowid(db_->handle());
    return setError(NoError);
}

int TableFile::del()
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int code = checkWrite(true))
        return code;
    Query query(*db_, "DELETE FROM " + table() + " WHERE " + kRecordNumber + " = ?");
    if (!query.prepared())
        return failed();
    query.bind(1, current_);
    if (query.step() != SQLITE_DONE)
        return failed();
    // A hold on the deleted record is released with it.
    if (held_ == current_) {
        locks_.unlock(held_);
        held_ = 0;
    }
    current_ = 0;
    return setError(NoError);
}

// ---------------------------------------------------------------- holds, locks, streams

int TableFile::hold(double seconds)
{
    ErrorFileScope errorFile(record_.fileName());
    if (!own_)
        return notOpen();
    // Arms a hold for the next read only. Negative seconds become 0, which means no wait.
    holdSeconds_ = std::max(0.0, seconds);
    return setError(NoError);
}

int TableFile::release()
{
    ErrorFileScope errorFile(record_.fileName());
    if (held_)
        locks_.unlock(held_);
    held_ = 0;
    holdSeconds_ = -1;
    return setError(NoError);
}

int TableFile::watch()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!own_)
        return notOpen();
    watchArmed_ = true;
    return setError(NoError);
}

int TableFile::lock(double seconds)
{
    ErrorFileScope errorFile(record_.fileName());
    if (!own_)
        return notOpen();
    // Waits up to the given seconds for the whole-file lock; negative seconds become 0.
    if (!locks_.lockWaiting(LockFile::kWholeFile, true, std::max(0.0, seconds)))
        return setError(FileIsAlreadyLocked);
    locked_ = true;
    return setError(NoError);
}

int TableFile::unlock()
{
    ErrorFileScope errorFile(record_.fileName());
    if (locked_)
        locks_.unlock(LockFile::kWholeFile);
    locked_ = false;
    return setError(NoError);
}

int TableFile::stream()
{
    ErrorFileScope errorFile(record_.fileName());
    moved();
    if (!own_)
        return notOpen();
    // Inside a transaction, or while already streaming, writes are batched anyway, so STREAM does
    // nothing.
    if (inTransaction() || streaming_)
        return setError(NoError);
    // Writes until FLUSH share one transaction: one sync instead of one per record.
    if (own_->exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return failed(own_->lastFailure());
    streaming_ = true;
    return setError(NoError);
}

int TableFile::flush()
{
    ErrorFileScope errorFile(record_.fileName());
    moved();
    if (!own_)
        return notOpen();
    if (!streaming_)
        return setError(NoError);
    // Cleared before the commit, so a failed commit that is rolled back does not leave a stream
    // open.
    streaming_ = false;
    if (own_->exec("COMMIT") != SQLITE_OK) {
        const DriverFailure failure = own_->lastFailure();
        own_->exec("ROLLBACK");
        return failed(failure);
    }
    return setError(NoError);
}

void TableFile::enterTransaction(Database* db, std::string schema)
{
    moved();
    // From here on, statements run on the transaction's connection under its schema name. Cached
    // statements name the old schema and are dropped.
    db_ = db;
    schema_ = std::move(schema);
    orderSql_.clear();
}

void TableFile::leaveTransaction(bool committed)
{
    // A write undone by the rollback is measured against the same read again.
    if (!committed && watchSpentRecord_ != 0 && watchedRecord_ == 0) {
        watchedRecord_ = watchSpentRecord_;
        watchedVersion_ = watchSpentVersion_;
    }
    watchSpentRecord_ = 0;
    moved();
    // Back to the table's own connection and "main". Statements built for the transaction's schema
    // are dropped again.
    db_ = own_.get();
    schema_ = "main";
    orderSql_.clear();
}

} // namespace runtime::storage
