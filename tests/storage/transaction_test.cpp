// LOGOUT, COMMIT and ROLLBACK over up to eleven table files, the waits of a
// transaction, the end of a thread, and commits interrupted by a crash.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "../support/lockingprocess.h"
#include "../support/tempdir.h"
#include "storage_fixtures.h"
#include "write_fault.h"

namespace {
using namespace storagetest;
using runtime::ScopedThreadData;
using runtime::ThreadData;

constexpr int kFiles = 11;

// One station with eleven table files T01..T11, each starting with one record.
struct ElevenTables {
    ThreadData data;
    std::array<People, kFiles> records;
    std::array<std::unique_ptr<TableFile>, kFiles> files;

    ElevenTables()
    {
        ScopedThreadData use(data);
        for (int i = 0; i < kFiles; ++i) {
            // Named so that path order differs from declaration order.
            records[i].setFileName("T" + std::to_string(kFiles - i) + ".TPS");
            files[i] = std::make_unique<TableFile>(records[i]);
        }
    }
    ~ElevenTables()
    {
        ScopedThreadData use(data);
        for (auto& f : files)
            f.reset();
    }
    std::vector<TableFile*> all()
    {
        std::vector<TableFile*> list;
        for (auto& f : files)
            list.push_back(f.get());
        return list;
    }
    void createAll()
    {
        ScopedThreadData use(data);
        for (int i = 0; i < kFiles; ++i) {
            createAndOpen(*files[i]);
            records[i].clear();
            records[i].NR = 1;
            records[i].NAME = "start";
            ASSERT_EQ(files[i]->add(), NoError);
        }
    }
    void openAll()
    {
        ScopedThreadData use(data);
        for (auto& f : files)
            ASSERT_EQ(f->open(), NoError) << FILEERROR();
    }
    void closeAll()
    {
        ScopedThreadData use(data);
        for (auto& f : files)
            f->close();
    }
    // The NAME of record 1 and the number of records, per file.
    std::vector<std::pair<std::string, int>> contents()
    {
        ScopedThreadData use(data);
        std::vector<std::pair<std::string, int>> result;
        for (int i = 0; i < kFiles; ++i) {
            EXPECT_EQ(files[i]->get(1), NoError);
            int count = 0;
            files[i]->set();
            while (files[i]->next() == NoError)
                ++count;
            EXPECT_EQ(files[i]->get(1), NoError);
            result.emplace_back(records[i].NAME.get(), count);
        }
        return result;
    }
    // Changes record 1 and adds a second record in every file.
    void writeAll(const std::string& name)
    {
        ScopedThreadData use(data);
        for (int i = 0; i < kFiles; ++i) {
            ASSERT_EQ(files[i]->get(1), NoError);
            records[i].NAME = name;
            ASSERT_EQ(files[i]->put(), NoError);
            records[i].NR = 2;
            ASSERT_EQ(files[i]->add(), NoError);
        }
    }
};

std::vector<std::pair<std::string, int>> expected(const std::string& name, int count)
{
    return std::vector<std::pair<std::string, int>>(kFiles, {name, count});
}

struct Transactions : ::testing::Test {
    testsupport::TempDir dir;
    ElevenTables mine;
    ElevenTables other;
    void SetUp() override
    {
        mine.createAll();
        other.openAll();
    }
};

TEST_F(Transactions, CommitKeepsAllAndRollbackUndoesAll)
{
    struct Case {
        bool commit;
        std::vector<std::pair<std::string, int>> after;
    } cases[] = {
        {false, expected("start", 1)},
        {true, expected("changed", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commit ? "COMMIT" : "ROLLBACK");
        {
            ScopedThreadData use(mine.data);
            ASSERT_EQ(LOGOUT(2, mine.all()), NoError) << FILEERROR();
            EXPECT_TRUE(transactionActive());
        }
        mine.writeAll("changed");
        // Inside the transaction the station reads its own changes, the other one does not.
        EXPECT_EQ(mine.contents(), expected("changed", 2));
        EXPECT_EQ(other.contents(), expected("start", 1));
        {
            ScopedThreadData use(mine.data);
            EXPECT_EQ(c.commit ? COMMIT() : ROLLBACK(), NoError);
            EXPECT_FALSE(transactionActive());
        }
        EXPECT_EQ(mine.contents(), c.after);
        EXPECT_EQ(other.contents(), c.after);
    }
}

TEST_F(Transactions, CommitAndRollbackWithoutTransactionAreHarmless)
{
    ScopedThreadData use(mine.data);
    EXPECT_EQ(COMMIT(), NoError);
    EXPECT_EQ(ROLLBACK(), NoError);
}

TEST_F(Transactions, RefusedTransactionsLeaveNothingActive)
{
    ScopedThreadData use(mine.data);
    People extra;
    extra.setFileName("T12.TPS");
    TableFile twelfth(extra);
    createAndOpen(twelfth);
    auto twelve = mine.all();
    twelve.push_back(&twelfth);
    EXPECT_EQ(LOGOUT(2, twelve), FileSystemError);
    EXPECT_FALSE(transactionActive());
    mine.files[0]->close();
    EXPECT_EQ(LOGOUT(2, mine.all()), FileSystemError);
    EXPECT_FALSE(transactionActive());
    ASSERT_EQ(mine.files[0]->open(), NoError);
    ASSERT_EQ(LOGOUT(2, {mine.files[0].get()}), NoError);
    EXPECT_EQ(LOGOUT(2, {mine.files[1].get()}), FileSystemError);
    EXPECT_TRUE(transactionActive());
    EXPECT_EQ(COMMIT(), NoError);
    // Another thread's table cannot join this thread's transaction.
    EXPECT_EQ(LOGOUT(2, {mine.files[1].get(), other.files[2].get()}), FileSystemError);
    EXPECT_EQ(FILEERROR(), "file of another thread");
    EXPECT_FALSE(transactionActive());
}

TEST_F(Transactions, AFailedLogoutWaitsThenLeavesNothingLocked)
{
    // Another station's transaction has one of the files.
    {
        ScopedThreadData use(other.data);
        ASSERT_EQ(LOGOUT(2, {other.files[0].get()}), NoError);
    }
    {
        ScopedThreadData use(mine.data);
        EXPECT_EQ(LOGOUT(0.2, mine.all()), FileIsAlreadyLocked);
        EXPECT_FALSE(transactionActive());
        // The files it had reached before giving up are free again.
        for (int i = 1; i < kFiles; ++i) {
            ASSERT_EQ(mine.files[i]->get(1), NoError);
            mine.records[i].NAME = "single";
            EXPECT_EQ(mine.files[i]->put(), NoError);
        }
        // A single write to the file in the other transaction waits and gives up.
        ASSERT_EQ(mine.files[0]->get(1), NoError);
        mine.records[0].NAME = "single";
        EXPECT_EQ(mine.files[0]->put(), FileIsAlreadyLocked);
    }
    {
        ScopedThreadData use(other.data);
        EXPECT_EQ(COMMIT(), NoError);
    }
    ScopedThreadData use(mine.data);
    ASSERT_EQ(LOGOUT(0.2, mine.all()), NoError);
    EXPECT_EQ(COMMIT(), NoError);
}

TEST_F(Transactions, ALogoutKeepsToItsSecondsOverAllItsFiles)
{
    // Another station's commits keep the ten files attached to the main one
    // busy one after the other, each for less than the seconds given.
    std::vector<std::string> paths;
    for (const auto& record : mine.records)
        paths.push_back(record.fileName());
    std::sort(paths.begin(), paths.end());
    std::vector<testsupport::LockingProcess::Lock> locks;
    for (std::size_t i = 1; i < paths.size(); ++i)
        locks.push_back(testsupport::LockingProcess::fileBusy(paths[i], int(300 * i)));
    testsupport::LockingProcess other(locks);
    ASSERT_TRUE(other.locked());

    ScopedThreadData use(mine.data);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LOGOUT(0.6, mine.all()), FileIsAlreadyLocked);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.55);
    EXPECT_LT(seconds, 1.3);
    EXPECT_FALSE(transactionActive());
}

TEST(StreamedTransaction, AFailingFlushFailsTheLogoutAndNothingIsTakenForStored)
{
    testsupport::TempDir dir;
    WriteFault fault; // the table's own connection writes through it
    ThreadData data;
    ScopedThreadData use(data);
    People p;
    TableFile file(p);
    createAndOpen(file);
    addPeople(file, {"Anna"});

    ASSERT_EQ(file.stream(), NoError);
    for (const char* name : {"Berta", "Clara", "Dora", "Emma"}) {
        p.clear();
        p.NAME = name;
        ASSERT_EQ(file.add(), NoError);
    }
    fault.failAfter(0);
    EXPECT_EQ(LOGOUT(2, {&file}), FileSystemError);
    EXPECT_TRUE(fault.struck());
    EXPECT_EQ(ERRORFILE(), "PEOPLE.TPS");
    EXPECT_FALSE(transactionActive());
    fault.failAfter(-1);
    file.set();
    EXPECT_EQ(readNames(file), std::vector<std::string>{"Anna"});
    // The table is usable again.
    ASSERT_EQ(LOGOUT(2, {&file}), NoError);
    p.clear();
    p.NAME = "Frieda";
    EXPECT_EQ(file.add(), NoError);
    EXPECT_EQ(COMMIT(), NoError);
    file.set();
    EXPECT_EQ(readNames(file), (std::vector<std::string>{"Anna", "Frieda"}));
}

// A writer that changes many more pages than a connection's cache held
// before (2 MB, after which SQLite wrote them to the file early and kept
// every reader out until COMMIT): another station reads on all the while,
// sees the records as they were, and the changed ones once committed. Also
// for a file attached to the transaction's connection, and for streamed writes.
TEST(LongWrite, OtherStationsReadOnUntilTheCommit)
{
    constexpr int kRecords = 40000;
    enum class Way { Transaction, AttachedToTransaction, Streamed };
    for (const Way way : {Way::Transaction, Way::AttachedToTransaction, Way::Streamed}) {
        SCOPED_TRACE(int(way));
        testsupport::TempDir dir;
        Workstation writer, reader;
        People first; // sorts before PEOPLE.TPS: the main file of the transaction
        first.setFileName("A.TPS");
        std::unique_ptr<TableFile> other;
        writer([&](TableFile& f, People& p) {
            createAndOpen(f);
            f.stream();
            for (int i = 1; i <= kRecords; ++i) {
                p.clear();
                p.NR = i;
                p.NAME = "Alt " + std::to_string(i);
                p.FIRMA = "Firma " + std::to_string(i % 977);
                p.NOTIZEN = std::string(40, 'n');
                ASSERT_EQ(f.add(), NoError);
            }
            ASSERT_EQ(f.flush(), NoError);
        });
        ASSERT_GT(std::filesystem::file_size("PEOPLE.TPS"), std::uintmax_t(4) << 20) << "twice the old cache";
        reader([](TableFile& f, People&) { ASSERT_EQ(f.open(), NoError); });

        writer([&](TableFile& f, People& p) {
            other = std::make_unique<TableFile>(first);
            if (way == Way::AttachedToTransaction)
                createAndOpen(*other);
            if (way == Way::Streamed)
                ASSERT_EQ(f.stream(), NoError);
            else if (way == Way::AttachedToTransaction)
                ASSERT_EQ(LOGOUT(1, {&f, other.get()}), NoError);
            else
                ASSERT_EQ(LOGOUT(1, {&f}), NoError);
            // Every record rewritten, its name key moved: every page of the file changes.
            ASSERT_EQ(f.set(p.KEYNR), NoError);
            while (f.next() == NoError) {
                p.NAME = "Neu " + std::to_string(p.NR.get());
                ASSERT_EQ(f.put(), NoError);
            }
            ASSERT_EQ(ERRORCODE(), RecordNotAvailable);
        });
        reader([&](TableFile& f, People& p) {
            for (const int nr : {1, kRecords / 2, kRecords}) {
                ASSERT_EQ(f.get(nr), NoError) << ERROR();
                EXPECT_EQ(p.NAME.get(), "Alt " + std::to_string(nr));
            }
            ASSERT_EQ(f.set(p.KEYNAME), NoError);
            ASSERT_EQ(f.previous(), NoError) << ERROR();
            EXPECT_EQ(p.NAME.get(), "Alt 9999");
        });
        writer([&](TableFile& f, People&) {
            if (way == Way::Streamed)
                ASSERT_EQ(f.flush(), NoError);
            else
                ASSERT_EQ(COMMIT(), NoError);
            other.reset();
        });
        reader([&](TableFile& f, People& p) {
            ASSERT_EQ(f.get(kRecords), NoError);
            EXPECT_EQ(p.NAME.get(), "Neu " + std::to_string(kRecords));
        });
    }
}

// A read that meets another station's commit waits for it within its second.
TEST(LongWrite, AReadMeetingACommitWaitsForIt)
{
    testsupport::TempDir dir;
    ThreadData data;
    ScopedThreadData use(data);
    People p;
    TableFile file(p);
    createAndOpen(file);
    addPeople(file, {"Anna", "Berta"});
    testsupport::LockingProcess committing({testsupport::LockingProcess::fileBusy("PEOPLE.TPS", 300)});
    ASSERT_TRUE(committing.locked());
    EXPECT_EQ(file.get(2), NoError) << ERROR();
    EXPECT_EQ(p.NAME.get(), "Berta");
}

TEST_F(Transactions, AWriteFailingInsideCommitLeavesAllOrNothingAndNothingLocked)
{
    WriteFault fault; // the transaction's connection writes through it
    std::string before = "start";
    // The commit's writes, failed one at a time: the super-journal, the
    // journals naming it, the files themselves; spread over all of them.
    int rolledBack = 0;
    for (int n = 0;; n += 1 + n / 4) {
        SCOPED_TRACE(::testing::Message() << "failing write " << n);
        const std::string name = "try" + std::to_string(n);
        int code;
        {
            ScopedThreadData use(mine.data);
            ASSERT_EQ(LOGOUT(2, mine.all()), NoError) << FILEERROR();
            for (int i = 0; i < kFiles; ++i) {
                ASSERT_EQ(mine.files[i]->get(1), NoError);
                mine.records[i].NAME = name;
                ASSERT_EQ(mine.files[i]->put(), NoError);
            }
            fault.failAfter(n);
            code = COMMIT();
            EXPECT_FALSE(transactionActive());
        }
        const bool struck = fault.struck();
        fault.failAfter(-1);
        const auto contents = other.contents();
        const std::string after = contents.front().first;
        for (const auto& entry : contents)
            ASSERT_EQ(entry.first, after);
        EXPECT_TRUE(after == before || after == name) << after;
        // A failure is never reported as success.
        if (after != name) {
            EXPECT_EQ(code, FileSystemError);
        }
        if (!struck) {
            EXPECT_EQ(code, NoError);
            EXPECT_EQ(after, name);
            RecordProperty("writes", n);
            break;
        }
        if (after == before)
            ++rolledBack;
        before = after;
    }
    EXPECT_GT(rolledBack, 0);
    RecordProperty("rolledBack", rolledBack);
}

TEST_F(Transactions, EndOfThreadCommitsAndClosesNewestFirst)
{
    {
        ScopedThreadData use(mine.data);
        ASSERT_EQ(LOGOUT(2, mine.all()), NoError);
    }
    mine.writeAll("kept");
    closeAllForThread(mine.data);
    for (auto& f : mine.files)
        EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(other.contents(), expected("kept", 2));
    ScopedThreadData use(mine.data);
    EXPECT_FALSE(transactionActive());
}

int hotJournals(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find("-journal") == std::string::npos)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        char first = 0;
        if (in.read(&first, 1) && first != 0)
            ++count;
    }
    return count;
}

TEST(TransactionCrash, KillsInsideCommitsLeaveEveryFileAllOrNothing)
{
    testsupport::TempDir dir;
    {
        ElevenTables setup;
        setup.createAll();
    }
    // No connection is open across fork(): each check opens and closes its own.
    // The child reports after opening and after every commit; the parent lets
    // one commit pass, measures it, and kills the child somewhere inside the
    // next ones.
    std::mt19937 random(20261212);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int rounds = 0;
    int interrupted = 0; // rounds killed after a commit had begun writing
    long lastValue = 0;
    while (rounds < 60 && std::chrono::steady_clock::now() < until) {
        ++rounds;
        ChildProcess child([](const std::function<void()>& ready) {
            ElevenTables tables;
            tables.openAll();
            ScopedThreadData use(tables.data);
            ready();
            for (;;) {
                if (LOGOUT(5, tables.all()) != NoError)
                    ::_exit(2);
                for (int i = 0; i < kFiles; ++i) {
                    tables.files[i]->get(1);
                    const long previous = std::atol(tables.records[i].NAME.get().c_str());
                    tables.records[i].NAME = std::to_string(previous + 1);
                    tables.files[i]->put();
                }
                if (COMMIT() != NoError)
                    ::_exit(3);
                ready();
            }
        });
        ASSERT_TRUE(child.waitReady());
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(child.waitReady());
        const auto commit = std::chrono::steady_clock::now() - started;
        std::uniform_int_distribution<long> pause(0, long(std::chrono::duration_cast<std::chrono::microseconds>(commit).count() * 3 / 2));
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        child.kill();
        if (hotJournals(dir.path()) > 0)
            ++interrupted;

        ElevenTables check;
        check.openAll();
        const auto contents = check.contents();
        for (const auto& [name, count] : contents) {
            ASSERT_EQ(name, contents.front().first) << "round " << rounds;
            ASSERT_EQ(count, 1);
        }
        const long value = std::atol(contents.front().first.c_str());
        EXPECT_GT(value, lastValue); // at least the commit we waited for is there
        lastValue = value;
        check.closeAll();
    }
    // What a crash leaves is rolled back by the checks; a journal that stays
    // was never hot (its header not yet written), so SQLite ignores it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.find("-journal") != std::string::npos) {
            std::ifstream in(entry.path(), std::ios::binary);
            char first = 0;
            in.read(&first, 1);
            EXPECT_EQ(first, 0) << name;
        }
    }
    RecordProperty("rounds", rounds);
    RecordProperty("interrupted", interrupted);
}

} // namespace
