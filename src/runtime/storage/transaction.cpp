#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

#include "runtime/storage/table.h"
#include "runtime/storage/transaction_state.h"

namespace runtime::storage {
namespace {

constexpr std::size_t kMostFilesInTransaction = 11;

Station& currentStation()
{
    return ThreadData::current().slot<Station>();
}

// Ends the transaction with `sql` ("COMMIT" or "ROLLBACK"); a COMMIT that
// fails is rolled back, so nothing stays locked or half-done.
int finish(const char* sql)
{
    Station& station = currentStation();
    if (!station.transaction)
        return setError(NoError);
    std::unique_ptr<Station::Transaction> transaction = std::move(station.transaction);
    // A failed commit is reported with the file whose connection ran it.
    const std::string fileName = transaction->tables.front()->record().fileName();
    ErrorFileScope errorFile(fileName);
    DriverFailure failure;
    bool ok = transaction->db->exec(sql) == SQLITE_OK;
    if (!ok) {
        failure = transaction->db->lastFailure();
        transaction->db->exec("ROLLBACK");
    }
    const bool committed = ok && std::string_view(sql) == "COMMIT";
    for (TableFile* table : transaction->tables)
        table->leaveTransaction(committed);
    transaction.reset();
    return ok ? setError(NoError) : setDriverError(failure);
}

} // namespace

Station::~Station() = default;

int LOGOUT(double seconds, std::vector<TableFile*> tables)
{
    Station& station = currentStation();
    if (station.transaction)
        return setError(FileSystemError, "0", "a transaction is already active");
    tables.erase(std::remove(tables.begin(), tables.end(), nullptr), tables.end());
    if (tables.empty() || tables.size() > kMostFilesInTransaction)
        return setError(FileSystemError, "0", "a transaction takes 1 to 11 files");
    for (TableFile* table : tables) {
        ErrorFileScope errorFile(table->record().fileName());
        if (!table->isOpen())
            return setError(FileSystemError, "0", "file is not open");
        if (table->station() != &station)
            return setError(FileSystemError, "0", "file of another thread");
    }
    std::sort(tables.begin(), tables.end(), [](TableFile* a, TableFile* b) { return a->path() < b->path(); });
    for (std::size_t i = 1; i < tables.size(); ++i)
        if (tables[i]->path() == tables[i - 1]->path())
            return setError(FileSystemError, "0", "a file is named twice");
    // Streamed writes are committed before the transaction begins; one that
    // fails was rolled back, and a transaction that answered 0 would let the
    // caller take those records for stored.
    // The others are flushed all the same (their writes stand or fall on
    // their own); the first failure is the answer.
    struct {
        int code = NoError;
        std::string driverCode, driverText;
        const TableFile* table = nullptr;
    } flushFailure;
    for (TableFile* table : tables)
        if (table->flush() != NoError && flushFailure.code == NoError)
            flushFailure = {ERRORCODE(), FILEERRORCODE(), FILEERROR(), table};
    if (flushFailure.code != NoError) {
        ErrorFileScope errorFile(flushFailure.table->record().fileName());
        return setError(flushFailure.code, flushFailure.driverCode, flushFailure.driverText);
    }

    seconds = std::max(0.0, seconds);
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    auto remaining = [&] {
        return std::max(0.0, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
    };
    // Another station's whole-file lock keeps us out as it keeps out single writes.
    for (TableFile* table : tables) {
        ErrorFileScope errorFile(table->record().fileName());
        if (!table->lockFile().waitUntilFree(LockFile::kWholeFile, false, remaining()))
            return setError(FileIsAlreadyLocked);
    }

    ErrorFileScope mainFile(tables.front()->record().fileName());
    DriverFailure failure;
    auto db = Database::open(tables.front()->path(), Database::Access::ReadWrite,
                             int(std::ceil(remaining() * 1000)), &failure);
    if (!db)
        return setDriverError(failure);
    // Every ATTACH waits for its file's lock too: one deadline for all of
    // them, or the seconds would count once per file.
    db->setBusyDeadline(deadline);
    for (std::size_t i = 1; i < tables.size(); ++i) {
        const std::string alias = "f" + std::to_string(i);
        ErrorFileScope errorFile(tables[i]->record().fileName());
        {
            Query attach(*db, "ATTACH DATABASE ? AS ?");
            attach.bind(1, std::string_view(tables[i]->path()));
            attach.bind(2, std::string_view(alias));
            if (attach.step() != SQLITE_DONE)
                return setDriverError(db->lastFailure());
        }
        if (db->configureSchema(alias) != SQLITE_OK)
            return setDriverError(db->lastFailure());
    }
    if (db->exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return setDriverError(db->lastFailure()); // closing the connection releases every lock taken so far
    // COMMIT waits for readers of other stations as long as single writes do.
    db->setBusyTimeout(std::max(1000, int(std::ceil(seconds * 1000))));
    auto transaction = std::make_unique<Station::Transaction>();
    for (std::size_t i = 0; i < tables.size(); ++i)
        tables[i]->enterTransaction(db.get(), i == 0 ? "main" : "f" + std::to_string(i));
    transaction->db = std::move(db);
    transaction->tables = std::move(tables);
    station.transaction = std::move(transaction);
    return setError(NoError);
}

int COMMIT()
{
    return finish("COMMIT");
}

int ROLLBACK()
{
    return finish("ROLLBACK");
}

bool transactionActive()
{
    return currentStation().transaction != nullptr;
}

void closeAllForThread(ThreadData& thread)
{
    ScopedThreadData use(thread);
    Station* station = thread.find<Station>();
    if (!station)
        return;
    if (station->transaction)
        COMMIT();
    while (!station->openTables.empty())
        station->openTables.back()->close();
}

} // namespace runtime::storage
