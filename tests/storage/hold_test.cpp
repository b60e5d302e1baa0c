// Stations against each other: HOLD, WATCH, LOCK and the share modes of
// OPEN, between two runtime threads of one process and between processes.

#include <unistd.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "../support/asleep.h"
#include "../support/lockingprocess.h"
#include "../support/tempdir.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;

struct Stations : ::testing::Test {
    testsupport::TempDir dir;
    Workstation a, b;
    void SetUp() override
    {
        a([](TableFile& f, People&) {
            createAndOpen(f);
            addPeople(f, {"Anna", "Berta", "Clara"});
        });
        b([](TableFile& f, People&) { ASSERT_EQ(f.open(), NoError); });
    }
    // Before fork(): no connection may be open across it.
    void closeBoth()
    {
        a([](TableFile& f, People&) { f.close(); });
        b([](TableFile& f, People&) { f.close(); });
    }
};

TEST_F(Stations, HeldRecordGives43ToTheOtherStationUntilReleased)
{
    ASSERT_EQ(a([](TableFile& f, People&) { f.hold(1); return f.get(2); }), NoError);
    EXPECT_EQ(a([](TableFile& f, People&) { return f.heldRecord(); }), 2);
    b([](TableFile& f, People& p) {
        ASSERT_EQ(f.get(1), NoError);
        f.hold(0.2);
        EXPECT_EQ(f.get(2), RecordIsAlreadyHeld);
        EXPECT_EQ(ERROR(), "Record Is Already Held");
        EXPECT_EQ(p.NAME.get(), "Anna"); // the buffer keeps what it had
        // Nor may it write the held record.
        ASSERT_EQ(f.get(2), NoError);
        p.NAME = "Bertha";
        EXPECT_EQ(f.put(), RecordIsAlreadyHeld);
        EXPECT_EQ(f.del(), RecordIsAlreadyHeld);
        // Another record is free.
        f.hold(0);
        EXPECT_EQ(f.get(3), NoError);
        f.release();
    });
    // Holding another record ends the first hold.
    a([](TableFile& f, People&) {
        f.hold(1);
        ASSERT_EQ(f.get(3), NoError);
    });
    b([](TableFile& f, People&) {
        f.hold(0);
        EXPECT_EQ(f.get(2), NoError);
        f.release();
    });
    a([](TableFile& f, People&) { f.release(); });
    b([](TableFile& f, People& p) {
        f.hold(0);
        ASSERT_EQ(f.get(3), NoError);
        p.NAME = "Claire";
        EXPECT_EQ(f.put(), NoError);
    });
}

TEST_F(Stations, HoldOfAnotherProcessGives43AndVanishesWhenItIsKilled)
{
    closeBoth();
    ChildProcess child([](const std::function<void()>& ready) {
        People p;
        TableFile f(p);
        if (f.open() != NoError || f.hold(1) != NoError || f.get(2) != NoError)
            ::_exit(1);
        ready();
        ::pause();
    });
    ASSERT_TRUE(child.waitReady());
    a([](TableFile& f, People&) {
        ASSERT_EQ(f.open(), NoError);
        f.hold(1);
        EXPECT_EQ(f.get(2), RecordIsAlreadyHeld);
        f.hold(0);
        EXPECT_EQ(f.get(1), NoError);
    });
    child.kill();
    a([](TableFile& f, People& p) {
        f.hold(1);
        EXPECT_EQ(f.get(2), NoError);
        EXPECT_EQ(p.NAME.get(), "Berta");
    });
}

// The other station writes and lets go only once this one waits for its
// hold, told through a pipe.
TEST_F(Stations, HoldWaitsForTheOtherStationToRelease)
{
    closeBoth();
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    ChildProcess child([&go](const std::function<void()>& ready) {
        People p;
        TableFile f(p);
        if (f.open() != NoError || f.hold(1) != NoError || f.get(2) != NoError)
            ::_exit(1);
        ready();
        char start = 0;
        if (::read(go[0], &start, 1) != 1)
            ::_exit(1);
        p.NAME = "Bea";
        f.put();
        f.release();
        ::pause();
    });
    ASSERT_TRUE(child.waitReady());
    a([](TableFile& f, People&) { ASSERT_EQ(f.open(), NoError); });
    testsupport::WhenAsleep letGo(testsupport::currentThreadId(), [&go] { (void)!::write(go[1], "g", 1); });
    a([](TableFile& f, People& p) {
        f.hold(10);
        ASSERT_EQ(f.get(2), NoError);
        // Read after the hold was won: the other station's write is there.
        EXPECT_EQ(p.NAME.get(), "Bea");
    });
    EXPECT_TRUE(letGo.happened()) << "the hold waited for the other station";
    ::close(go[0]);
    ::close(go[1]);
}

TEST_F(Stations, WatchedRecordWrittenByAnotherStationGives89)
{
    a([](TableFile& f, People&) {
        f.watch();
        ASSERT_EQ(f.get(2), NoError);
    });
    b([](TableFile& f, People& p) {
        ASSERT_EQ(f.get(2), NoError);
        p.NAME = "Other";
        ASSERT_EQ(f.put(), NoError);
    });
    a([](TableFile& f, People& p) {
        p.NAME = "Mine";
        EXPECT_EQ(f.put(), RecordChangedByAnotherStation);
        EXPECT_EQ(ERROR(), "Record Changed By Another Station");
        // The stored version is the other station's; reading it again and
        // watching anew lets the write through.
        f.watch();
        ASSERT_EQ(f.get(2), NoError);
        EXPECT_EQ(p.NAME.get(), "Other");
        p.NAME = "Mine";
        EXPECT_EQ(f.put(), NoError);
    });
    // Without WATCH the last write wins.
    a([](TableFile& f, People&) { ASSERT_EQ(f.get(1), NoError); });
    b([](TableFile& f, People& p) {
        ASSERT_EQ(f.get(1), NoError);
        p.NAME = "B";
        ASSERT_EQ(f.put(), NoError);
    });
    a([](TableFile& f, People& p) {
        p.NAME = "A";
        EXPECT_EQ(f.put(), NoError);
    });
}

// A PUT that did not write is still measured against the watched read: a
// retry after a refusal or a rolled-back transaction must not overwrite what
// another station wrote meanwhile.
TEST_F(Stations, AWatchOutlivesEveryPutThatDidNotWrite)
{
    const auto otherStationWrites = [&](const char* name) {
        b([&](TableFile& f, People& p) {
            f.release();
            ASSERT_EQ(f.get(2), NoError);
            p.NAME = name;
            ASSERT_EQ(f.put(), NoError);
        });
    };
    const struct {
        const char* what;
        std::function<void()> firstTry; // a's first PUT after its watched read, which stores nothing
    } cases[] = {
        {"refused with 89",
         [&] {
             otherStationWrites("Other");
             a([](TableFile& f, People& p) {
                 p.NAME = "Mine";
                 EXPECT_EQ(f.put(), RecordChangedByAnotherStation);
             });
         }},
        {"refused with 43",
         [&] {
             b([](TableFile& f, People&) {
                 f.hold(0);
                 ASSERT_EQ(f.get(2), NoError);
             });
             a([](TableFile& f, People& p) {
                 p.NAME = "Mine";
                 EXPECT_EQ(f.put(), RecordIsAlreadyHeld);
             });
         }},
        {"written in a transaction rolled back",
         [&] {
             a([](TableFile& f, People& p) {
                 ASSERT_EQ(LOGOUT(1, {&f}), NoError);
                 p.NAME = "Mine";
                 EXPECT_EQ(f.put(), NoError);
                 EXPECT_EQ(ROLLBACK(), NoError);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a([](TableFile& f, People&) {
            f.watch();
            ASSERT_EQ(f.get(2), NoError);
        });
        c.firstTry();
        otherStationWrites("Later");
        a([](TableFile& f, People& p) {
            p.NAME = "Mine";
            EXPECT_EQ(f.put(), RecordChangedByAnotherStation);
            ASSERT_EQ(LOGOUT(1, {&f}), NoError);
            EXPECT_EQ(f.put(), RecordChangedByAnotherStation);
            EXPECT_EQ(COMMIT(), NoError);
        });
        b([](TableFile& f, People& p) {
            ASSERT_EQ(f.get(2), NoError);
            EXPECT_EQ(p.NAME.get(), "Later");
        });
    }
}

// A held read waits for the file and for the hold within the one set of
// seconds it was given, and spends the HOLD whatever its outcome. The other
// station's locks end far from the read's deadline and the bounds leave room
// for a machine too busy to wake anyone on time, yet each bound still tells
// the right wait from the wrong one (a fresh second wait for the hold after
// the file's, or the file's own busy wait instead of the read's seconds).
TEST_F(Stations, AHeldReadKeepsWithinItsSecondsAndIsSpentByItsRead)
{
    using Clock = std::chrono::steady_clock;
    const auto heldRead = [&](double budget, std::int64_t record, int& code) {
        const auto start = Clock::now();
        code = a([&](TableFile& f, People&) {
            f.hold(budget);
            return f.get(record);
        });
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    {
        // Another station commits for 1 of the read's 2 seconds and holds
        // record 2 beyond them: waiting afresh for the hold would take 3.
        testsupport::LockingProcess other({testsupport::LockingProcess::fileBusy("PEOPLE.TPS", 1000),
                                           testsupport::LockingProcess::recordHold("PEOPLE.TPS", 2)});
        ASSERT_TRUE(other.locked());
        int code = -1;
        const double seconds = heldRead(2, 2, code);
        EXPECT_EQ(code, RecordIsAlreadyHeld);
        EXPECT_GE(seconds, 1.9);
        EXPECT_LT(seconds, 2.7);
    }
    {
        // The file stays busy: the read fails without ever taking the hold,
        // after its own 1.5 seconds (the file's own wait is 1).
        testsupport::LockingProcess other({testsupport::LockingProcess::fileBusy("PEOPLE.TPS")});
        ASSERT_TRUE(other.locked());
        int code = -1;
        const double seconds = heldRead(1.5, 2, code);
        EXPECT_EQ(code, FileIsAlreadyLocked);
        EXPECT_GE(seconds, 1.4);
        EXPECT_LT(seconds, 2.3);
    }
    // Nothing holds now, and the next read is an ordinary one.
    a([](TableFile& f, People&) {
        EXPECT_EQ(f.heldRecord(), 0);
        ASSERT_EQ(f.get(3), NoError);
        EXPECT_EQ(f.heldRecord(), 0);
    });
    b([](TableFile& f, People&) {
        f.hold(0);
        EXPECT_EQ(f.get(3), NoError);
        f.release();
    });
}

TEST_F(Stations, LockGives32AndBlocksTheOtherStationsWritesHoldsAndTransactions)
{
    ASSERT_EQ(a([](TableFile& f, People&) { return f.lock(1); }), NoError);
    b([](TableFile& f, People& p) {
        EXPECT_EQ(f.lock(0.1), FileIsAlreadyLocked);
        EXPECT_EQ(ERROR(), "File Is Already Locked");
        // Reading goes on; writing and holding do not.
        ASSERT_EQ(f.get(1), NoError);
        p.NAME = "Changed";
        EXPECT_EQ(f.put(), FileIsAlreadyLocked);
        EXPECT_EQ(f.del(), FileIsAlreadyLocked);
        p.NR = 9;
        EXPECT_EQ(f.add(), FileIsAlreadyLocked);
        EXPECT_EQ(LOGOUT(0.1, {&f}), FileIsAlreadyLocked);
        f.hold(0.1);
        EXPECT_EQ(f.get(1), FileIsAlreadyLocked);
        EXPECT_EQ(f.heldRecord(), 0);
    });
    // A station that opens the file meanwhile opens it and reads it, and
    // is refused only what the lock keeps from every other station.
    Workstation c;
    EXPECT_EQ(c([](TableFile& f, People&) { return f.open(); }), NoError);
    c([](TableFile& f, People& p) {
        f.set(p.KEYNAME);
        ASSERT_EQ(f.next(), NoError);
        EXPECT_EQ(p.NAME.get(), "Anna");
        EXPECT_EQ(f.put(), FileIsAlreadyLocked);
    });
    // The locking station itself writes.
    a([](TableFile& f, People& p) {
        ASSERT_EQ(f.get(1), NoError);
        p.NAME = "Locked";
        EXPECT_EQ(f.put(), NoError);
        f.unlock();
    });
    b([](TableFile& f, People& p) {
        ASSERT_EQ(f.get(1), NoError);
        EXPECT_EQ(p.NAME.get(), "Locked");
        p.NAME = "Free";
        EXPECT_EQ(f.put(), NoError);
    });
}

// The other station closes the file only once this one's open waits for it.
TEST_F(Stations, RecoverLetsTheNextOpenWaitForAStationThatDeniesTheFileToGo)
{
    closeBoth();
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    ChildProcess child([&go](const std::function<void()>& ready) {
        People p;
        TableFile f(p);
        if (f.open(ReadWrite | DenyAll) != NoError)
            ::_exit(1);
        ready();
        char start = 0;
        if (::read(go[0], &start, 1) != 1)
            ::_exit(1);
        f.close();
        ::pause();
    });
    ASSERT_TRUE(child.waitReady());
    a([](TableFile& f, People&) {
        EXPECT_EQ(f.open(), FileIsAlreadyLocked);
        EXPECT_EQ(f.send("Recover=10"), NoError);
    });
    testsupport::WhenAsleep letGo(testsupport::currentThreadId(), [&go] { (void)!::write(go[1], "g", 1); });
    a([](TableFile& f, People&) { EXPECT_EQ(f.open(), NoError); });
    EXPECT_TRUE(letGo.happened()) << "the open waited for the other station";
    ::close(go[0]);
    ::close(go[1]);
}

// Another station's commit keeps the file busy for longer than an open may
// wait: the open fails, and after "Recover" it waits the commit out within
// those seconds. Reads after it wait no longer than before.
TEST_F(Stations, RecoverLetsTheNextOpenWaitForALongCommit)
{
    closeBoth();
    testsupport::LockingProcess other({testsupport::LockingProcess::fileBusy("PEOPLE.TPS", 2600)});
    ASSERT_TRUE(other.locked());
    a([](TableFile& f, People&) {
        EXPECT_EQ(f.open(), FileIsAlreadyLocked);
        EXPECT_EQ(f.send("Recover=3"), NoError);
        EXPECT_EQ(f.open(), NoError);
    });
    testsupport::LockingProcess again({testsupport::LockingProcess::fileBusy("PEOPLE.TPS", 1600)});
    ASSERT_TRUE(again.locked());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(a([](TableFile& f, People&) { return f.get(1); }), FileIsAlreadyLocked);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.4);
}

TEST_F(Stations, ReadingOnSeesWhatAnotherStationWroteMeanwhile)
{
    a([](TableFile& f, People& p) {
        int nr = 4;
        for (const char* name : {"Dora", "Emil", "Frieda"}) {
            p.clear();
            p.NR = nr++;
            p.NAME = name;
            ASSERT_EQ(f.add(), NoError);
        }
        f.set(p.KEYNAME);
        ASSERT_EQ(f.next(), NoError);
        ASSERT_EQ(f.next(), NoError);
        EXPECT_EQ(p.NAME.get(), "Berta");
    });
    // Between two NEXTs of the first station: one record ahead goes, one is renamed.
    b([](TableFile& f, People& p) {
        ASSERT_EQ(f.get(3), NoError); // Clara
        ASSERT_EQ(f.del(), NoError);
        ASSERT_EQ(f.get(5), NoError); // Emil
        p.NAME = "Bruno";
        ASSERT_EQ(f.put(), NoError);
    });
    a([](TableFile& f, People&) {
        std::vector<std::string> rest = readNames(f);
        EXPECT_EQ(rest, (std::vector<std::string>{"Bruno", "Dora", "Frieda"}));
    });
}

TEST_F(Stations, ShareModesOfOpen)
{
    closeBoth();
    struct Case {
        int first, second, expected;
    } cases[] = {
        {0x42, 0x42, NoError},
        {0x22, 0x42, FileIsAlreadyLocked},
        {0x22, 0x40, NoError},
        {0x42, 0x22, FileIsAlreadyLocked},
        {0x40, 0x22, NoError},
        {0x12, 0x40, FileIsAlreadyLocked},
        {0x40, 0x10, FileIsAlreadyLocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.first << " then " << c.second);
        ASSERT_EQ(a([&](TableFile& f, People&) { return f.open(c.first); }), NoError);
        EXPECT_EQ(b([&](TableFile& f, People&) { return f.open(c.second); }), c.expected);
        a([](TableFile& f, People&) { f.close(); });
        b([](TableFile& f, People&) { f.close(); });
    }
    // Opened read-only, a write fails and changes nothing.
    a([](TableFile& f, People& p) {
        ASSERT_EQ(f.open(0x40), NoError);
        ASSERT_EQ(f.get(1), NoError);
        p.NAME = "Nope";
        EXPECT_EQ(f.put(), FileSystemError);
        ASSERT_EQ(f.get(1), NoError);
        EXPECT_EQ(p.NAME.get(), "Anna");
    });
}

} // namespace
