// Every error code of the storage layer from a situation that really gives
// it, with its text and the file ERRORFILE names for it.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "runtime/storage/csv.h"
#include "runtime/storage/dbase.h"
#include "runtime/storage/queue.h"
#include "runtime/storage/rawfile.h"
#include "runtime/storage/textfile.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
namespace fs = std::filesystem;

// Record for LINES.CSV, which no case writes beforehand, so opening it as CSV finds no file.
struct Line : Record {
    Line() : Record("Line", "LIN", "LINES.CSV") {}
    StringField NAME{this, "NAME", 20};
};

// Both text-file objects in the lock case name INFO.TXT through this record, so they compete for
// the same file.
struct TextLine : Record {
    TextLine() : Record("TextLine", "ASC", "INFO.TXT") {}
    StringField STRING{this, "STRING", 255};
};

// Record for PAGES.BIN; a freshly created raw file holds no records, so reading record 0 has
// nothing to return.
struct Page : Record {
    Page() : Record("Page", "PAGE", "PAGES.BIN") {}
    StringField METALINE{this, "METALINE", 256};
};

// A table file with three people, open at both stations.
struct Situation {
    // The directory is declared before the stations, so it is built first and destroyed last,
    // after both stations have let go of their files.
    testsupport::TempDir dir;
    Workstation a, b;
    Situation()
    {
        // Station a creates the table and adds three people, so the later cases can rely on
        // exactly three records and on Anna holding number 1.
        a([](TableFile& f, People&) {
            createAndOpen(f);
            addPeople(f, {"Anna", "Berta", "Clara"});
        });
        // Station b's handle is already open when every case starts, which is why a second open in
        // the File Already Open case fails.
        b([](TableFile& f, People&) { EXPECT_EQ(f.open(), NoError); });
    }
};

TEST(StorageErrors, EveryCodeFromARealSituationWithItsTextAndFile)
{
    // The run result and the station's ERRORCODE must both equal code, and text and file are then
    // compared with ERROR and ERRORFILE.
    struct Case {
        int code;
        const char* text;
        const char* file; // what ERRORFILE names
        // Runs the failing operation as station b (after a's part) and returns its code.
        std::function<int(Situation&)> run;
    } cases[] = {
        {2, "File Not Found", "MISSING.TPS", [](Situation& s) {
             return s.b([](TableFile&, People&) {
                 People other;
                 other.setFileName("MISSING.TPS");
                 TableFile missing(other);
                 return missing.open();
             });
         }},
        {30, "Entry Not Found", "", [](Situation& s) {
             return s.b([](TableFile&, People&) {
                 Queue<People> queue;
                 queue.NAME = "Anna";
                 EXPECT_EQ(queue.ADD(), NoError);
                 // The queue holds one entry, so position 2 does not exist; a queue names no file,
                 // so ERRORFILE stays empty.
                 return queue.GET(2);
             });
         }},
        {32, "File Is Already Locked", "PEOPLE.TPS", [](Situation& s) {
             s.a([](TableFile& f, People&) { EXPECT_EQ(f.lock(0), NoError); });
             // Station a took the lock with no wait, so b's attempt waits 0.1 and then gives up
             // with 32.
             return s.b([](TableFile& f, People&) { return f.lock(0.1); });
         }},
        {32, "File Is Already Locked", "PEOPLE.TPS", [](Situation& s) {
             s.a([](TableFile& f, People&) { EXPECT_EQ(f.lock(0), NoError); });
             // Logging out with the same file fails like a plain lock while a still holds it.
             return s.b([](TableFile& f, People&) { return LOGOUT(0.1, {&f}); });
         }},
        {33, "Record Not Available", "PEOPLE.TPS", [](Situation& s) {
             return s.b([](TableFile& f, People& p) {
                 f.set(p.KEYNAME);
                 for (int i = 0; i < 3; ++i)
                     EXPECT_EQ(f.next(), NoError);
                 // Three successful next calls pass Anna, Berta and Clara in key order; the fourth
                 // runs past the end.
                 return f.next();
             });
         }},
        {40, "Creates Duplicate Key", "PEOPLE.TPS", [](Situation& s) {
             return s.b([](TableFile& f, People& p) {
                 p.clear();
                 p.NR = 1; // Anna's number in a unique key
                 p.NAME = "Doris";
                 return f.add();
             });
         }},
        {43, "Record Is Already Held", "PEOPLE.TPS", [](Situation& s) {
             s.a([](TableFile& f, People&) {
                 f.hold(0);
                 EXPECT_EQ(f.get(1), NoError);
             });
             return s.b([](TableFile& f, People&) {
                 f.hold(0.1);
                 // Station a holds record 1 from its own get, so b's hold with a 0.1 wait makes
                 // get(1) fail with 43.
                 return f.get(1);
             });
         }},
        {46, "Key File Must Be Rebuilt", "PEOPLE.TPS", [](Situation& s) {
             // Both stations close first so the table file is not in use while SQLite rewrites its
             // user_version header field.
             s.a([](TableFile& f, People&) { f.close(); });
             s.b([](TableFile& f, People&) { f.close(); });
             sqlite3* db = nullptr;
             EXPECT_EQ(sqlite3_open("PEOPLE.TPS", &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 4711", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
             // Reopening after user_version was overwritten makes the storage layer report that
             // the key file must be rebuilt.
             return s.b([](TableFile& f, People&) { return f.open(); });
         }},
        {47, "Invalid Record Declaration", "PEOPLE.TPS", [](Situation& s) {
             return s.b([](TableFile&, People&) {
                 // This record names PEOPLE.TPS but declares other fields than the existing table,
                 // so open rejects it with 47.
                 PeopleOtherLayout other;
                 TableFile file(other);
                 return file.open();
             });
         }},
        {52, "File Already Open", "PEOPLE.TPS", [](Situation& s) {
             return s.b([](TableFile& f, People&) { return f.open(); });
         }},
        {89, "Record Changed By Another Station", "PEOPLE.TPS", [](Situation& s) {
             // The order is needed: b must read record 2 before a changes it, so that b's later
             // put finds a newer version and fails with 89.
             s.b([](TableFile& f, People&) {
                 f.watch();
                 EXPECT_EQ(f.get(2), NoError);
             });
             s.a([](TableFile& f, People& p) {
                 EXPECT_EQ(f.get(2), NoError);
                 p.FIRMA = "Neu";
                 EXPECT_EQ(f.put(), NoError);
             });
             return s.b([](TableFile& f, People& p) {
                 p.FIRMA = "Meine";
                 return f.put();
             });
         }},
        {90, "File System Error", "NOTADB.TPS", [](Situation& s) {
             {
                 // Plain text on disk is no database, so open fails in the driver; this is the
                 // case where FILEERROR is expected to be non-empty.
                 std::ofstream out("NOTADB.TPS");
                 for (int i = 0; i < 64; ++i)
                     out << "not a table, just text\n";
             }
             return s.b([](TableFile&, People&) {
                 People other;
                 other.setFileName("NOTADB.TPS");
                 TableFile file(other);
                 return file.open();
             });
         }},
        {2, "File Not Found", "LINES.CSV", [](Situation& s) {
             return s.b([](TableFile&, People&) {
                 Line line;
                 CsvFile csv(line);
                 return csv.open();
             });
         }},
        {90, "File System Error", "NOFOLDER/LINES.CSV", [](Situation& s) {
             return s.b([](TableFile&, People&) {
                 Line line;
                 line.setFileName("NOFOLDER/LINES.CSV");
                 CsvFile csv(line);
                 // The folder NOFOLDER does not exist, so create fails as a file system error
                 // rather than File Not Found.
                 return csv.create();
             });
         }},
        {32, "File Is Already Locked", "INFO.TXT", [](Situation& s) {
             { std::ofstream("INFO.TXT") << "eine Zeile\n"; }
             TextLine first;
             TextFile reading(first);
             // reading lives outside the lambdas and is captured by reference, so the file stays
             // open as station a while b tries to open it.
             s.a([&](TableFile&, People&) { EXPECT_EQ(reading.open(), NoError); });
             return s.b([](TableFile&, People&) {
                 TextLine second;
                 TextFile other(second);
                 return other.open();
             });
         }},
        {33, "Record Not Available", "PAGES.BIN", [](Situation& s) {
             return s.b([](TableFile&, People&) {
                 Page page;
                 RawFile file(page);
                 EXPECT_EQ(file.create(), NoError);
                 EXPECT_EQ(file.open(), NoError);
                 // The file was just created and opened but is empty, so asking for record 0 gives
                 // Record Not Available.
                 return file.get(0);
             });
         }},
        {47, "Invalid Record Declaration", "LINES.CSV", [](Situation& s) {
             return s.b([](TableFile&, People&) {
                 // A memo cannot be a column of an export file.
                 People people;
                 people.setFileName("LINES.CSV");
                 CsvFile csv(people);
                 // People carries a memo field, which a CSV column cannot hold, so create refuses
                 // the declaration.
                 return csv.create();
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.file);
        // Each case gets a fresh Situation, so no lock, hold or last error carries over from the
        // case before.
        Situation s;
        EXPECT_EQ(c.run(s), c.code);
        // The error state is read as station b, because each station keeps its own last error, and
        // b ran the failing step.
        s.b([&](TableFile&, People&) {
            EXPECT_EQ(ERRORCODE(), c.code);
            EXPECT_EQ(ERROR(), c.text);
            EXPECT_EQ(ERRORFILE(), c.file);
            // The driver's own explanation comes with 90 only.
            EXPECT_EQ(FILEERROR().empty(), c.code != FileSystemError);
        });
    }
}

TEST(StorageErrors, ASuccessClearsTheFileOfTheLastError)
{
    Situation s;
    s.b([](TableFile& f, People&) {
        // Record 99 does not exist among the three people, so this sets ERRORFILE to PEOPLE.TPS.
        EXPECT_EQ(f.get(99), RecordNotAvailable);
        EXPECT_EQ(ERRORFILE(), "PEOPLE.TPS");
        // A successful get on existing record 1 resets the last error, so ERRORFILE becomes empty
        // again.
        EXPECT_EQ(f.get(1), NoError);
        EXPECT_EQ(ERRORFILE(), "");
    });
    // Each station has its own last error.
    s.a([](TableFile&, People&) { EXPECT_EQ(ERRORCODE(), NoError); });
}

} // namespace
