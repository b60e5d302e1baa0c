/*
 * Tests the guarded opening of tables: AcquireTable and ReleaseTable keep a per-thread use counter
 * and open or close the file on the first and last use, while OpenChecked creates missing files
 * and turns failures into message boxes. Creation, layout, key and lock failures each show an
 * error box and then a Halt box, throw ProgramHalted and end with exit code 0; a damaged key first
 * asks whether to rebuild it. The table files are SQLite databases, so the tests damage them
 * directly through sqlite3. SetBeforeReopeningForTesting installs a hook run with the file name
 * just before a created or rebuilt file is reopened; each test resets it to empty before its
 * assertions. LockingProcess holds locks on a file from outside this process.
 */
#include <sys/prctl.h>
#include "../support/lockingprocess.h"
#include "core/openchecked.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"
#include "scriptedprogram.h"
#include "../support/tempdir.h"

namespace {
using namespace core;
namespace st = runtime::storage;
namespace ui = runtime::ui;

// A station of its own per test: fresh buffers, counters and table files,
// all closed again before the folder goes.
struct GuardedOpening : ::testing::Test {
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    runtime::ThreadData station;
    // Installed for the whole test, so use counters and table files start fresh and are all closed
    // again before `dir` goes.
    runtime::ScopedThreadData current{station};

    // Runs `step`, which may end the program; true when it did.
    template <class F>
    bool endsProgram(F step)
    {
        // Only ProgramHalted is caught; any other exception still fails the test.
        try {
            step();
        } catch (const ui::ProgramHalted&) {
            return true;
        }
        return false;
    }

    // Creates ANREDE.TPS with the given salutations from another station.
    void makeAnrede(std::initializer_list<const char*> values)
    {
        // Another station, so the fixture's counters stay at zero and its file stays closed.
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<Anrede>();
        ASSERT_EQ(file.create(), 0);
        // Opened in the same mode the program uses for shared access.
        ASSERT_EQ(file.open(SharedOpenMode), 0);
        for (const char* value : values) {
            file.record<Anrede>().ANREDE = value;
            ASSERT_EQ(file.add(), 0);
        }
        ASSERT_EQ(file.close(), 0);
    }

    // Runs SQL on a table file behind the storage layer's back.
    static void tamper(const std::string& file, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
        // sqlite3_free accepts null, so this runs whether or not an error text was set.
        sqlite3_free(message);
        sqlite3_close(db);
    }

    std::string anredeKeyIndex()
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open("ANREDE.TPS", &db), SQLITE_OK);
        sqlite3_stmt* query = nullptr;
        // Indexes built by a UNIQUE constraint have no SQL text, so this finds only indexes
        // created explicitly; the name is empty when there is none.
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL", -1, &query,
                           nullptr);
        std::string name;
        if (sqlite3_step(query) == SQLITE_ROW)
            name = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        sqlite3_finalize(query);
        sqlite3_close(db);
        return name;
    }
};

using testsupport::LockingProcess;

TEST_F(GuardedOpening, FreshFolderCreatesEveryTableEmptyWithoutAMessage)
{
    // Every counted table is created on first acquire, opened, found empty and closed again by its
    // single release.
    for (int i = 0; i < CountedTableCount; ++i) {
        const auto id = TableId(i);
        SCOPED_TRACE(tables().record(id).label());
        AcquireTable(id);
        st::TableFile& file = tables().file(id);
        EXPECT_TRUE(file.isOpen());
        EXPECT_TRUE(std::filesystem::exists(tables().record(id).fileName()));
        file.set();
        // A set followed by a next that finds nothing shows the new file holds no records.
        EXPECT_EQ(file.next(), st::RecordNotAvailable);
        ReleaseTable(id);
        EXPECT_FALSE(file.isOpen());
    }
    EXPECT_TRUE(program.shown().empty());
    // DATETIME.TPS is not among the counted tables, so acquiring them all never makes it.
    EXPECT_FALSE(std::filesystem::exists("DATETIME.TPS"));
    // Names without extension get ".TPS".
    EXPECT_TRUE(std::filesystem::exists("AdrTel.TPS"));
    EXPECT_TRUE(std::filesystem::exists("ADRESSAD.TPS"));
}

TEST_F(GuardedOpening, UseCountsOpenOnceAndCloseWithTheLastUser)
{
    AcquireTable(TableId::Adressen); // the list
    AcquireTable(TableId::Adressen); // the form it calls
    // The second acquire only raises the counter; the file is opened once.
    EXPECT_EQ(tables().useCounter(TableId::Adressen), 2);
    EXPECT_TRUE(tables().file(TableId::Adressen).isOpen());

    ReleaseTable(TableId::Adressen); // the form closes
    EXPECT_TRUE(tables().file(TableId::Adressen).isOpen());
    ReleaseTable(TableId::Adressen); // the list closes
    EXPECT_FALSE(tables().file(TableId::Adressen).isOpen());
    EXPECT_EQ(tables().useCounter(TableId::Adressen), 0);

    // Counters live per thread: another thread opens the table for itself.
    AcquireTable(TableId::Adressen);
    {
        runtime::ThreadData second;
        runtime::ScopedThreadData use(second);
        EXPECT_EQ(tables().useCounter(TableId::Adressen), 0);
        EXPECT_FALSE(tables().file(TableId::Adressen).isOpen());
        // TableUse acquires both tables for this block and releases them when it ends, without
        // touching the first station's counter.
        TableUse scope{TableId::Adressen, TableId::Anrede};
        EXPECT_TRUE(tables().file(TableId::Adressen).isOpen());
        EXPECT_EQ(tables().useCounter(TableId::Anrede), 1);
    }
    // The first station's counter and open file survive the second station's whole lifetime.
    EXPECT_EQ(tables().useCounter(TableId::Adressen), 1);
    EXPECT_TRUE(tables().file(TableId::Adressen).isOpen());
    ReleaseTable(TableId::Adressen);
    EXPECT_TRUE(program.shown().empty());
}

TEST_F(GuardedOpening, AlreadyOpenIsSuccess)
{
    st::TableFile& file = tables().file(TableId::Anrede);
    OpenChecked(file);
    OpenChecked(file); // 52
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(program.shown().empty());
}

TEST_F(GuardedOpening, CreationThatFailsEndsTheProgram)
{
    Anrede record;
    record.setFileName("missing-folder/ANREDE.TPS");
    st::TableFile file(record);
    EXPECT_TRUE(endsProgram([&] { OpenChecked(file); }));
    ASSERT_EQ(program.shown().size(), 2u);
    EXPECT_EQ(program.shown()[0].caption, "File Creation Error");
    // rfind with position 0 checks that the text starts with "Error: (".
    EXPECT_EQ(program.shown()[0].text.rfind("Error: (", 0), 0u);
    EXPECT_NE(program.shown()[0].text.find(") creating missing-folder/ANREDE.TPS.  Press OK to end this application."),
              std::string::npos)
        << program.shown()[0].text;
    EXPECT_EQ(program.boxes()[1], "Halt: File Creation Error!");
    EXPECT_EQ(program.exitCode, 0);
}

TEST_F(GuardedOpening, CreatedFileThatCannotBeOpenedEndsTheProgram)
{
    // Another station takes the new file away before it is opened.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> takeAway;
        std::string error;
    } cases[] = {
        {"file removed", [](const std::string& name) { std::filesystem::remove(name); }, "File Not Found (2)"},
        {"folder in its place",
         [](const std::string& name) {
             std::filesystem::remove(name);
             std::filesystem::create_directory(name);
         },
         (std::filesystem::current_path() / "ANREDE.TPS").string() + ": refused, not a regular file (ANREDE.TPS)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        coretest::ScriptedProgram script;
        // remove_all also clears a folder left behind by the previous case.
        std::filesystem::remove_all("ANREDE.TPS");
        std::string createdName;
        // The hook runs once the file is created and before it is reopened, so each case can take
        // the file away in between.
        SetBeforeReopeningForTesting([&](const std::string& name) {
            createdName = name;
            c.takeAway(name);
        });
        const bool ended = endsProgram([&] { AcquireTable(TableId::Anrede); });
        // Reset before any assertion, so a failing check never leaves the hook set for later
        // tests.
        SetBeforeReopeningForTesting({});
        EXPECT_TRUE(ended);
        EXPECT_EQ(createdName, "ANREDE.TPS");
        EXPECT_EQ(script.boxes(), (std::vector<std::string>{"File Creation Error: Error: (" + c.error +
                                                                ") opening created file:ANREDE.TPS.  Press OK to end "
                                                                "this application.",
                                                            "Halt: File Creation Error!"}));
        EXPECT_EQ(script.exitCode, 0);
        EXPECT_FALSE(tables().file(TableId::Anrede).isOpen());
        // After the failure the table is closed and its counter is back at zero.
        EXPECT_EQ(tables().useCounter(TableId::Anrede), 0);
    }
}

TEST_F(GuardedOpening, FileOfAnotherLayoutEndsTheProgram)
{
    // Same file name, another declaration.
    struct OtherLayout : st::Record {
        OtherLayout() : Record("Anrede", "ANR", "ANREDE.TPS") {}
        st::StringField ANREDE{this, "ANREDE", 10};
        st::StringField KURZFORM{this, "KURZFORM", 4};
        // Adds KURZFORM to the record, so the file on disk no longer matches the Anrede
        // declaration used by the tables.
        st::Key KEYANREDE{this, "KEYANREDE", {&ANREDE}, st::Key::Primary | st::Key::Unique | st::Key::Optional};
    };
    {
        OtherLayout other;
        st::TableFile file(other);
        ASSERT_EQ(file.create(), 0);
    }
    EXPECT_TRUE(endsProgram([&] { AcquireTable(TableId::Anrede); }));
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{
                                   "Invalid File: Error: (Invalid Record Declaration (47)) accessing ANREDE.TPS.  "
                                   "Press OK to end this application.",
                                   "Halt: Invalid File!"}));
    EXPECT_EQ(tables().useCounter(TableId::Anrede), 0);
}

TEST_F(GuardedOpening, DamagedKeysRebuiltWhenTheUserAgrees)
{
    makeAnrede({"Herr", "Frau"});
    const std::string index = anredeKeyIndex();
    ASSERT_FALSE(index.empty());
    // Dropping the key's index makes the open report an invalid key.
    tamper("ANREDE.TPS", "DROP INDEX \"" + index + "\"");

    program.answer({ui::BUTTON::YES});
    AcquireTable(TableId::Anrede);
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{"Invalid Key: ANREDE.TPS key file is invalid.  Do you want "
                                                         "to rebuild the key?"}));
    EXPECT_EQ(program.shown()[0].icon, ui::MessageIcon::Question);
    // The question defaults to Yes, and the scripted Yes asks for the rebuild.
    EXPECT_EQ(program.shown()[0].defaultButton, ui::BUTTON::YES);
    EXPECT_FALSE(program.halted);

    st::TableFile& file = tables().file(TableId::Anrede);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.set(tables().ANR.KEYANREDE), 0);
    ASSERT_EQ(file.next(), 0);
    // In key order "Frau" precedes "Herr", so the first next proves the rebuilt key is in use.
    EXPECT_EQ(tables().ANR.ANREDE.get(), "Frau");
    ReleaseTable(TableId::Anrede);
    // The rebuild makes an index under the same name again.
    EXPECT_EQ(anredeKeyIndex(), index); // the key is back
}

TEST_F(GuardedOpening, RebuiltFileThatCannotBeOpenedEndsTheProgramWithDiskError)
{
    makeAnrede({"Herr"});
    tamper("ANREDE.TPS", "DROP INDEX \"" + anredeKeyIndex() + "\"");

    // Removing the rebuilt file before it is reopened turns the failure into a disk error rather
    // than a key error.
    SetBeforeReopeningForTesting([](const std::string& name) { std::filesystem::remove(name); });
    program.answer({ui::BUTTON::YES});
    const bool ended = endsProgram([&] { AcquireTable(TableId::Anrede); });
    SetBeforeReopeningForTesting({});
    EXPECT_TRUE(ended);
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{
                                   "Invalid Key: ANREDE.TPS key file is invalid.  Do you want to rebuild the key?",
                                   "File Access Error: File (ANREDE.TPS) could not be opened.  Error: File Not "
                                   "Found (2).",
                                   "Halt: Disk Error"}));
    EXPECT_EQ(tables().useCounter(TableId::Anrede), 0);
}

TEST_F(GuardedOpening, DamagedKeysNotRebuiltEndTheProgram)
{
    makeAnrede({"Herr"});
    tamper("ANREDE.TPS", "DROP INDEX \"" + anredeKeyIndex() + "\"");

    // Refusing the rebuild ends the program with "Halt: Invalid Key!".
    program.answer({ui::BUTTON::NO});
    EXPECT_TRUE(endsProgram([&] { AcquireTable(TableId::Anrede); }));
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{
                                   "Invalid Key: ANREDE.TPS key file is invalid.  Do you want to rebuild the key?",
                                   "Halt: Invalid Key!"}));
}

TEST_F(GuardedOpening, RebuildThatFailsEndsTheProgram)
{
    // Without its unique key the file took two equal salutations; the key cannot be built again.
    makeAnrede({"Herr"});
    tamper("ANREDE.TPS", "DROP INDEX \"" + anredeKeyIndex() + "\"");
    // Copies each row with a new row id, giving two "Herr" records that the unique key cannot
    // take; the rebuild fails with error 40.
    tamper("ANREDE.TPS", "INSERT INTO records SELECT NULL, _version, ANREDE FROM records");

    program.answer({ui::BUTTON::YES});
    EXPECT_TRUE(endsProgram([&] { AcquireTable(TableId::Anrede); }));
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{
                                   "Invalid Key: ANREDE.TPS key file is invalid.  Do you want to rebuild the key?",
                                   "Key Rebuild Error: Error: (Creates Duplicate Key (40)) repairing key for "
                                   "ANREDE.TPS.  Press OK to end this application.",
                                   "Halt: Error Rebuilding Key!"}));
}

TEST_F(GuardedOpening, AWholeFileLockOfAnotherStationLetsTheTableOpen)
{
    makeAnrede({});
    // Another process holds a lock on the whole file; opening still succeeds and shows nothing.
    LockingProcess exporting("ANREDE.TPS");
    ASSERT_TRUE(exporting.locked());
    AcquireTable(TableId::Anrede);
    EXPECT_TRUE(tables().file(TableId::Anrede).isOpen());
    EXPECT_TRUE(program.shown().empty());
}

TEST_F(GuardedOpening, ADenyingStationThatGoesWhileRecoveringOpensQuietly)
{
    makeAnrede({});
    // This deny ends after a limited hold, while opening is still recovering from it, so no box
    // appears.
    LockingProcess other(LockingProcess::deniesOpening("ANREDE.TPS", 300));
    ASSERT_TRUE(other.locked());
    AcquireTable(TableId::Anrede);
    EXPECT_TRUE(tables().file(TableId::Anrede).isOpen());
    EXPECT_TRUE(program.shown().empty());
}

TEST_F(GuardedOpening, ADenyingStationThatStaysEndsTheProgramWithDiskError)
{
    makeAnrede({});
    // Without a limit the deny stays, and opening fails with error 32 and a disk error halt.
    LockingProcess other(LockingProcess::deniesOpening("ANREDE.TPS"));
    ASSERT_TRUE(other.locked());
    EXPECT_TRUE(endsProgram([&] { AcquireTable(TableId::Anrede); }));
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{
                                   "File Access Error: File (ANREDE.TPS) could not be opened.  Error: File Is "
                                   "Already Locked (32).",
                                   "Halt: Disk Error"}));
}

TEST_F(GuardedOpening, OtherErrorsEndTheProgramWithDiskError)
{
    // A folder in the file's place fails with a driver error rather than a missing-file or lock
    // error.
    std::filesystem::create_directory("TITEL.TPS"); // not a file at all
    EXPECT_TRUE(endsProgram([&] { AcquireTable(TableId::AnredeTitel); }));
    // The driver's text comes with the file it failed on.
    const std::string path = (std::filesystem::current_path() / "TITEL.TPS").string();
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{
                                   "File Access Error: File (TITEL.TPS) could not be opened.  Error: " + path
                                       + ": refused, not a regular file (TITEL.TPS).",
                                   "Halt: Disk Error"}));
}

} // namespace
