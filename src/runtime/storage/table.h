#pragma once
// Keyed table files, one per record type and runtime thread.
//
// A TableFile binds a record buffer to one table file and carries everything
// a runtime thread (a "station") has of that table: its own SQLite connection,
// its holds and whole-file lock on the sidecar lock file, the current record
// and the place where NEXT and PREVIOUS continue. Program code reaches the
// thread's table of a record type through tableFor<R>():
//
//   TableFile& adr = tableFor<Adressen>();
//   adr.open(0x42); adr.set(adr.record<Adressen>().KEYNAME); adr.next();
//
// Every operation returns its error code and leaves it (with its text) as the
// thread's error (errors.h).
//
// Invariants:
//  - No statement stays open between two operations.
//  - Inside LOGOUT the table's operations run on the transaction's connection
//    (the table file attached under an alias); otherwise on its own.
//  - The current record (POINTER, PUT, DELETE) and the reading place are
//    separate: PUT and DELETE leave the place where it was, so NEXT continues
//    after the record's former place. GET and REGET also set the place.
//  - A failed read leaves the record buffer unchanged and the file without a
//    current record: a PUT or DELETE after it answers 33 and writes nothing,
//    whichever record an earlier read left current (a read by key, position
//    or pointer, a step of NEXT or PREVIOUS, and a view's read alike).
//  - NEXT and PREVIOUS go on from the key values the file holds for the
//    record read last, never from the buffer's (cut to the field's width,
//    converted to its type), and every record they give lies strictly
//    beyond the one before: reading in an order always ends.
//  - Rows read ahead by a NEXT or PREVIOUS are served only while the file's
//    change counter is unchanged and nothing moved the place in between.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/threaddata.h"
#include "runtime/storage/database.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/lockfile.h"
#include "runtime/storage/navigation.h"
#include "runtime/storage/openmode.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

class TableFile;
class View;

// What a station (runtime thread) has of the storage layer: its open tables
// in the order they were opened and its active transaction, if any.
struct Station {
    std::vector<TableFile*> openTables;
    struct Transaction;
    std::unique_ptr<Transaction> transaction;
    Station();
    ~Station();
};

class TableFile {
public:
    explicit TableFile(Record& record);
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    Record& record() const { return record_; }
    template <class R>
    R& record() const { return static_cast<R&>(record_); }

    // 2 missing file, 32 denied by another station's share mode,
    // 46 keys to rebuild, 47 declared differently or not ours, 52 already
    // open (still usable), 90 with SQLite's code and text otherwise, or with
    // a refusal naming a planted file (tablefolder.h).
    int open(int mode = ReadWrite | DenyNone);
    int share(int mode = ReadWrite | DenyNone) { return open(mode); }
    int close();
    // CREATE: an empty table file. A missing one is made whole under a
    // temporary name in its folder and linked into place only while the name
    // is still free, so no station ever opens a file half made. An existing
    // one (also one another station made meanwhile) is emptied in one
    // transaction; a file that is not a database is refused (90), never
    // overwritten.
    int create();
    // CREATE for a file found missing, as the first user of a table does: a
    // file another station made meanwhile is left as it is (0), to be opened.
    int createIfMissing();
    // BUILD copies the rows into a fresh file with every key built anew and
    // puts it in place of the old one (damaged keys are never read); this
    // station's open views of the table go on on the new file. While other
    // stations have the file open it cannot be replaced: the keys are then
    // rebuilt in place, and a file whose keys cannot be (missing ones, another
    // collation, damage beyond their own pages) answers 32.
    int build();
    // "Recover=n": the next OPEN waits up to n seconds for another station's
    // whole-file lock to go; what ended stations left in the folder is
    // removed (removeLeftOverFiles, tablefolder.h).
    int send(std::string_view option);
    static int remove(const std::string& fileName);

    int set();                            // file order
    int set(const Key& key);              // key order from its start
    int setFrom(const Key& key);          // key order from the buffer's key values
    int reset(std::string_view position); // file order
    int reset(const Key& key, std::string_view position);
    int next();
    int previous();
    int get(std::int64_t pointer);
    int get(const Key& key);
    // GET by `key` for each of `values` in turn: the key's field takes the
    // value, the record is read as GET reads it, and `each` is handed the
    // value and the read's code (0, 33 when there is no such record, or the
    // error) with the buffer as GET leaves it. `each` returns false to stop;
    // meanwhile a statement of this table may be open, so it must not use
    // this table nor wait. For a unique key of one whole-number field and
    // rising values one statement reads a batch of them; otherwise, and
    // while a HOLD is armed, each is a GET of its own. The code of the read
    // handed on last; the thread's error as `each` left it.
    int getEach(const Key& key, std::span<const std::int32_t> values,
                const std::function<bool(std::int32_t value, int code)>& each);
    // A column read into a field of another record: `from` is a field of
    // this file's record, `into` one of the same kind elsewhere (a text for
    // a text, a number for a number).
    struct ReadInto {
        const FieldBase* from;
        FieldBase* into;
    };
    // The same by batches, each record's columns going straight into the
    // fields `into` names instead of the buffer: the buffer, the current
    // record, a HOLD and where NEXT goes on stay as they were (a reader of
    // many records for another file's buffer copies each text once). The key
    // must suit batches (unique, one whole-number field): for any other
    // each value gets 47.
    int getEach(const Key& key, std::span<const std::int32_t> values,
                const std::function<bool(std::int32_t value, int code)>& each, std::span<const ReadInto> into);
    int reget(std::string_view position);
    int reget(const Key& key, std::string_view position);
    int put();
    int add();
    int del();

    // The next read holds its record, waiting up to `seconds` for another
    // station's hold (43; 32 while another station locks the file); the hold lasts until RELEASE, the next held read,
    // DELETE of the record or CLOSE. Others cannot PUT or DELETE it (43).
    // The read's waits for the file (32) count against the same seconds, and
    // the read spends the HOLD whether it succeeds or not. A station that may
    // not write the file (a read-only folder) gets 90 with the system's
    // reason at once, never 43.
    int hold(double seconds = 0);
    int release();
    int watch();
    // Whole-file lock: other stations get 32 on LOCK, HOLD, LOGOUT and
    // writes; they still open the file and read it.
    int lock(double seconds = 0);
    int unlock();
    int stream();
    int flush();

    std::string position() const;
    std::string position(const Key& key) const;
    std::int64_t pointer() const { return current_; }
    // True when another record than the current one has the buffer's value
    // in this unique key (false for keys with duplicates and blank optional values).
    bool duplicate(const Key& key);
    bool eof();
    std::string name() const;
    std::int64_t bytes() const { return bytes_; }
    // RECORDS: how many records the file holds now, counted by the storage
    // engine without reading them into the buffer; 0 with the error set when
    // the file is not open or the count fails.
    std::int64_t records();
    bool isOpen() const { return own_ != nullptr; }
    // The record number and whether a record is held (for diagnostics and tests).
    std::int64_t heldRecord() const { return held_; }

    // The table's absolute path while open; "" otherwise.
    const std::string& path() const { return path_; }

    // Called by LOGOUT, COMMIT and ROLLBACK.
    void enterTransaction(Database* db, std::string schema);
    void leaveTransaction(bool committed);
    bool inTransaction() const { return db_ != own_.get(); }
    const Station* station() const { return station_; }
    Database* ownDatabase() const { return own_.get(); }
    LockFile& lockFile() { return locks_; }

private:
    friend class View;
    class HeldRead;
    struct OrderSql {
        NavigationSql forward, backward;
        RowLayout layout; // of the rows the statements give
        std::string getByKey, duplicate;
        // What follows the FROM of getByKey for a batch of values at once (a
        // unique key of one field); blank for other keys.
        std::string getBatchWhere;
        bool built = false;
    };

    enum class Made { Made, Taken, Failed };
    int create(bool keepExisting);
    // Makes the missing file `path` whole (see CREATE). Taken: another
    // station's file has the name now. Failed leaves the error set.
    Made makeWhole(const std::string& path);
    int failed(const DriverFailure& failure);
    int failed() { return failed(db_->lastFailure()); }
    std::string table() const;
    std::string selectColumns() const;
    void closeQuietly();
    const OrderSql& orderSql(const Key* key);
    // SET and RESET: the file must be open and the key one of its record's
    // (nullptr: file order); forgets where reading was. 0 or the error.
    int checkOrder(const Key* key);
    std::vector<std::string> keyColumns(const Key* key) const;
    std::vector<runtime::Value> keyValues(const Key* key) const;
    Place placeOf(const Key* key) const;
    // The key values record `record` has in the file; false when it is gone.
    bool storedKeyValues(const Key& key, std::int64_t record, std::vector<runtime::Value>& values);
    // The answer of a read, passed on; a failed one leaves no current record.
    int readAnswer(int code)
    {
        if (code != NoError)
            current_ = 0;
        return code;
    }
    // Reads one row into the buffer (after hold and watch); 0 or an error.
    int readRow(Query& query);
    // Whether getEach may read `key`'s values by batches.
    bool batchable(const Key& key);
    // getEach's batches: `sql` selects by the key's getBatchWhere; `found`
    // reads a row of it, `missing` answers a value without one (given the
    // read's code), and `each` is handed every value with that answer.
    int readBatches(const Key& key, std::span<const std::int32_t> values, const std::string& sql,
                    const std::function<int(Query& row)>& found,
                    const std::function<int(std::int64_t value, int code)>& missing,
                    const std::function<bool(std::int32_t value, int code)>& each);
    int readRecord(std::int64_t record);
    int seek(bool forward);
    bool serveReadAhead(bool forward);
    void dropReadAhead() { ahead_.rows.clear(); ahead_.next = 0; }
    // Anything but a NEXT or PREVIOUS: rows read ahead are no longer the ones that follow.
    void moved()
    {
        dropReadAhead();
        sequential_ = false;
    }
    std::uint32_t changeCounter() const;
    // Whether PUT or DELETE (`existing`) or ADD may write now: the file open,
    // a current record for the first two, no other station's lock or hold.
    int checkWrite(bool existing);
    void bindFields(Query& query, int first) const;

    Record& record_;
    Station* station_;
    std::unique_ptr<Database> own_;
    Database* db_ = nullptr;
    std::string schema_ = "main";
    std::string path_;
    LockFile locks_;
    int mode_ = 0;
    std::vector<OrderSql> orderSql_; // per key, then file order
    const Key* order_ = nullptr;
    Cursor cursor_;
    std::int64_t current_ = 0;
    std::int64_t bytes_ = 0;
    double holdSeconds_ = -1; // < 0: the next read does not hold
    std::chrono::steady_clock::time_point holdDeadline_; // of the held read under way
    std::int64_t held_ = 0;
    bool watchArmed_ = false;
    // The watched read a PUT is measured against. A PUT that fails keeps it;
    // one inside a transaction gets it back when the transaction is rolled
    // back, so a retry can never write over another station's change.
    std::int64_t watchedRecord_ = 0;
    std::int64_t watchedVersion_ = 0;
    std::int64_t watchSpentRecord_ = 0;
    std::int64_t watchSpentVersion_ = 0;
    bool locked_ = false;
    bool streaming_ = false;
    bool lastReadAtEnd_ = false;
    double recoverSeconds_ = 0;
    // Rows read beyond the one a NEXT or PREVIOUS asked for, served by the
    // following reads in the same direction while nobody has written the
    // file (its change counter is unchanged) and the place was not moved.
    struct AheadRow {
        std::int64_t record = 0;
        std::int64_t version = 0;
        std::vector<runtime::Value> fields; // fields, then memos, as read for the buffer
        StoredPlace place;
    };
    struct ReadAhead {
        std::vector<AheadRow> rows;
        std::size_t next = 0;
        bool forward = true;
        const Key* order = nullptr;
        std::uint32_t counter = 0;
    } ahead_;
    bool sequential_ = false; // the last read was a NEXT or PREVIOUS: read ahead on the next one
    std::vector<View*> views_; // open views that read this table, as primary or joined
};

// The calling thread's table file for record type R, with R's buffer.
template <class R>
struct TableSlot {
    R record;
    TableFile file{record};
};

template <class R>
TableFile& tableFor()
{
    return ThreadData::current().slot<TableSlot<R>>().file;
}

template <class R>
R& recordFor()
{
    return ThreadData::current().slot<TableSlot<R>>().record;
}

// Transactions over up to 11 open tables of the calling thread.
int LOGOUT(double seconds, std::vector<TableFile*> tables);
int COMMIT();
int ROLLBACK();
bool transactionActive();

// End of a runtime thread (or the program): commits its active transaction,
// then closes every table it still has open, the most recently opened first.
void closeAllForThread(ThreadData& thread);


} // namespace runtime::storage
