// Opening, creating and rebuilding table files, and the errors that bad
// files and folders give: every one from a real situation, with its text.

#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "../support/damagedkeys.h"
#include "../support/tempdir.h"
#include "runtime/storage/collation.h"
#include "runtime/storage/view.h"
#include "storage_fixtures.h"
#include "write_fault.h"

namespace {
using namespace storagetest;
namespace fs = std::filesystem;

// A plain SQLite connection for tampering with a file behind the layer's back.
struct RawDatabase {
    // Owned by this object: opened by the constructor and closed by the destructor, so a
    // RawDatabase kept inside its own block has let go of the file before the layer opens it
    // again.
    sqlite3* db = nullptr;
    explicit RawDatabase(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Gives this raw connection the same key collation as the layer's own connections, so
        // statements here that touch the key indexes can use it.
        registerKeyCollation(db);
    }
    ~RawDatabase() { sqlite3_close(db); }
    // ASSERT inside this void member returns only from exec; the failure and the driver's message
    // are still reported, but the calling test goes on.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }
    // Returns the first column of the first row as an integer, or -1 when the statement yields no
    // row.
    std::int64_t number(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        std::int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return value;
    }
};

// Members are built in declaration order: dir comes first, so the temporary folder exists before
// the record and its file are made. The tests name files relative to that folder. file is bound to
// p, which is declared before it.
struct TableErrors : ::testing::Test {
    testsupport::TempDir dir;
    People p;
    TableFile file{p};
    // Leaves the file closed, holding the given names, so each test chooses how and by whom it is
    // opened next.
    void makeFile(const std::vector<std::string>& names = {"Anna", "Berta", "Clara"})
    {
        createAndOpen(file);
        addPeople(file, names);
        file.close();
    }
};

// Neither OPEN nor REMOVE finds a file that was never made. CREATE then gives an empty table that
// opens, whose key order has no first record and whose BYTES is already positive before any read.
TEST_F(TableErrors, MissingFileGives2AndCreateMakesItEmpty)
{
    EXPECT_EQ(file.open(), FileNotFound);
    EXPECT_EQ(ERROR(), "File Not Found");
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(TableFile::remove("PEOPLE.TPS"), FileNotFound);
    ASSERT_EQ(file.create(), NoError);
    EXPECT_TRUE(fs::exists("PEOPLE.TPS"));
    ASSERT_EQ(file.open(), NoError);
    file.set(p.KEYNAME);
    EXPECT_EQ(file.next(), RecordNotAvailable);
    EXPECT_EQ(file.name(), "PEOPLE.TPS");
    EXPECT_GT(file.bytes(), 0);
}

// The second OPEN fails, but the first one stays in force: reading in key order still works.
TEST_F(TableErrors, OpeningTwiceGives52AndTheFileStaysUsable)
{
    makeFile();
    ASSERT_EQ(file.open(), NoError);
    EXPECT_EQ(file.open(), FileAlreadyOpen);
    EXPECT_EQ(ERROR(), "File Already Open");
    file.set(p.KEYNAME);
    EXPECT_EQ(file.next(), NoError);
}

TEST_F(TableErrors, CreateOverAnExistingTableEmptiesIt)
{
    makeFile();
    ASSERT_EQ(file.create(), NoError);
    ASSERT_EQ(file.open(), NoError);
    // SET without a key reads in file order, which also shows that no record is left.
    file.set();
    EXPECT_EQ(file.next(), RecordNotAvailable);
}

// PeopleOtherLayout opens the same file with another record layout; the refusal leaves that second
// TableFile closed.
TEST_F(TableErrors, FileDeclaredDifferentlyGives47)
{
    makeFile();
    PeopleOtherLayout other;
    TableFile otherFile(other);
    EXPECT_EQ(otherFile.open(), InvalidRecordDeclaration);
    EXPECT_EQ(ERROR(), "Invalid Record Declaration");
    EXPECT_FALSE(otherFile.isOpen());
}

// One file name declared in several shapes: the attributes a declaration
// gives its fields are part of the file.
struct Shape {
    int nameWidth = 20;
    FieldType nameKind = FieldType::String;
    bool shortNumber = false;
    int digits = 7;
    int places = 2;
    int memoLength = 50;
};

// NR is chosen at run time between a SHORT and a LONG field, so it is held through the common base
// class. Members are built in declaration order, so NR exists before KEYNR takes NR.get().
struct ShapedRecord : Record {
    explicit ShapedRecord(const Shape& shape)
        : Record("Shaped", "SHP", "SHAPED.TPS"),
          NR(shape.shortNumber ? std::unique_ptr<FieldBase>(new ShortField(this, "NR"))
                               : std::unique_ptr<FieldBase>(new LongField(this, "NR"))),
          NAME(this, "NAME", shape.nameWidth, shape.nameKind),
          RATE(this, "RATE", shape.digits, shape.places),
          NOTE(this, "NOTE", shape.memoLength),
          KEYNR(this, "KEYNR", {NR.get()}, Key::Primary | Key::Unique)
    {
    }
    std::unique_ptr<FieldBase> NR;
    StringField NAME;
    DecimalField RATE;
    MemoField NOTE;
    Key KEYNR;
};

// For every case both OPEN and BUILD refuse the file. At the end the default shape still opens it
// and finds record 1, showing that no refusal changed the file.
TEST(TableDeclaration, FileOfAnotherWidthTypeOrPlacesGives47)
{
    struct Case {
        const char* what;
        Shape shape;
    } cases[] = {
        {"text wider", {.nameWidth = 21}},
        {"text narrower", {.nameWidth = 19}},
        {"CSTRING for STRING", {.nameKind = FieldType::CString}},
        {"SHORT for LONG", {.shortNumber = true}},
        {"more digits", {.digits = 8}},
        {"other places", {.places = 3}},
        {"longer memo", {.memoLength = 60}},
    };
    // Declared outside the block, so the folder and the file written inside the block outlive the
    // declaring record and its TableFile.
    testsupport::TempDir dir;
    {
        ShapedRecord declared{Shape{}};
        TableFile file(declared);
        createAndOpen(file);
        // NR is only known as FieldBase here, so the value is set through setValue with a 64-bit
        // integer.
        declared.NR->setValue(std::int64_t(1));
        declared.NAME = "Anna";
        ASSERT_EQ(file.add(), NoError);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShapedRecord other{c.shape};
        TableFile file(other);
        EXPECT_EQ(file.open(), InvalidRecordDeclaration);
        EXPECT_FALSE(file.isOpen());
        // BUILD refuses as well, so a rebuild cannot force a differing declaration onto an
        // existing file.
        EXPECT_EQ(file.build(), InvalidRecordDeclaration);
    }
    ShapedRecord same{Shape{}};
    TableFile file(same);
    ASSERT_EQ(file.open(), NoError);
    ASSERT_EQ(file.get(1), NoError);
    EXPECT_EQ(same.NAME.get(), "Anna");
}

TEST(TableDeclaration, FileWhoseColumnsCarryOnlyTheirAffinityOpensAndBuildUpdatesIt)
{
    testsupport::TempDir dir;
    {
        // A table file as written before the declared widths were kept in it.
        RawDatabase raw("SHAPED.TPS");
        // Columns carry only their affinity. RATE holds 1250 as an integer, which the DECIMAL(7,2)
        // field reads with two places as 12.5.
        raw.exec("CREATE TABLE \"records\"(\"_rec\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "\"_version\" INTEGER NOT NULL DEFAULT 0, \"NR\" INTEGER NOT NULL DEFAULT 0, "
                 "\"NAME\" TEXT NOT NULL DEFAULT '', \"RATE\" INTEGER NOT NULL DEFAULT 0, "
                 "\"NOTE\" TEXT NOT NULL DEFAULT '')");
        raw.exec("CREATE UNIQUE INDEX \"key_KEYNR\" ON \"records\"(\"NR\")");
        raw.exec("INSERT INTO records(NR, NAME, RATE, NOTE) VALUES (7, 'Berta', 1250, 'alt')");
        // Stamps the current collation version. Otherwise OPEN would ask for the keys to be
        // rebuilt, as in the collator case further down.
        raw.exec("PRAGMA user_version = " + std::to_string(keyCollationVersion()));
    }
    ShapedRecord record{Shape{}};
    TableFile file(record);
    ASSERT_EQ(file.open(), NoError);
    record.NR->setValue(std::int64_t(7));
    ASSERT_EQ(file.get(record.KEYNR), NoError);
    EXPECT_EQ(record.NAME.get(), "Berta");
    EXPECT_DOUBLE_EQ(record.RATE.get(), 12.5);
    EXPECT_EQ(record.NOTE.get(), "alt");
    // BUILD writes the declared widths into the table definition. The query below finds "TEXT
    // STRING(20)" for NAME and "INTEGER DECIMAL(7,2)" for RATE in the stored CREATE statement.
    ASSERT_EQ(file.build(), NoError) << FILEERROR();
    file.close();
    {
        RawDatabase raw("SHAPED.TPS");
        EXPECT_EQ(raw.number("SELECT count(*) FROM sqlite_schema WHERE name = 'records' "
                             "AND sql LIKE '%\"NAME\" TEXT STRING(20)%' AND sql LIKE '%INTEGER DECIMAL(7,2)%'"),
                  1);
    }
    // Now the widths are in the file, and another declaration is refused.
    ShapedRecord wider{Shape{.nameWidth = 30}};
    TableFile widerFile(wider);
    EXPECT_EQ(widerFile.open(), InvalidRecordDeclaration);
    // The file keeps its data across the BUILD: record 1 is still Berta.
    ASSERT_EQ(file.open(), NoError);
    ASSERT_EQ(file.get(1), NoError);
    EXPECT_EQ(record.NAME.get(), "Berta");
}

// Each pass remakes the file and then adds one schema object through a raw connection. The raw
// connection is closed at the end of its block, before the layer opens the file.
TEST_F(TableErrors, AnythingBesidesTheDeclaredTableGives47)
{
    struct Case {
        const char* what;
        std::string sql;
    } cases[] = {
        {"trigger", "CREATE TRIGGER sneaky AFTER INSERT ON records BEGIN DELETE FROM records; END"},
        {"view", "CREATE VIEW v AS SELECT * FROM records"},
        {"table", "CREATE TABLE extra(x)"},
        {"index", "CREATE INDEX extra ON records(FIRMA)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile();
        {
            RawDatabase raw("PEOPLE.TPS");
            raw.exec(c.sql);
        }
        EXPECT_EQ(file.open(), InvalidRecordDeclaration);
        // BUILD rebuilds keys, it does not accept a foreign file either.
        EXPECT_EQ(file.build(), InvalidRecordDeclaration);
    }
}

// The options are read back on the layer's own handle. Passing -1 only reads an option; value
// starts at -1 so that a value never written shows up as wrong.
TEST_F(TableErrors, ConnectionsRunNothingTheFileBrings)
{
    makeFile();
    ASSERT_EQ(file.open(), NoError);
    sqlite3* db = file.ownDatabase()->handle();
    struct Case {
        const char* what;
        int option;
        int expected;
    } cases[] = {
        {"defensive", SQLITE_DBCONFIG_DEFENSIVE, 1},
        {"trusted schema", SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {"extension loading", SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
        {"triggers", SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {"views", SQLITE_DBCONFIG_ENABLE_VIEW, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int value = -1;
        ASSERT_EQ(sqlite3_db_config(db, c.option, -1, &value), SQLITE_OK);
        EXPECT_EQ(value, c.expected);
    }
    char* message = nullptr;
    // Even a direct call to load_extension on that handle is refused with the driver's "not
    // authorized". The message is allocated by SQLite and freed with sqlite3_free.
    EXPECT_NE(sqlite3_exec(db, "SELECT load_extension('libnothing')", nullptr, nullptr, &message), SQLITE_OK);
    EXPECT_STREQ(message, "not authorized");
    sqlite3_free(message);
}

TEST_F(TableErrors, FileThatIsNotADatabaseGives90WithTheDriversText)
{
    {
        std::ofstream out("PEOPLE.TPS");
        // Each line is 52 bytes including the newline, so the file holds 64 × 52 = 3328 bytes,
        // which the size checks below compare against.
        for (int i = 0; i < 64; ++i)
            out << "Name;Vorname;Ort - this is a text file, not a table\n";
    }
    EXPECT_EQ(file.open(), FileSystemError);
    EXPECT_EQ(ERROR(), "File System Error");
    // FILEERRORCODE gives the driver's numeric code as text, here SQLITE_NOTADB.
    EXPECT_EQ(FILEERRORCODE(), std::to_string(SQLITE_NOTADB));
    EXPECT_EQ(FILEERROR(), "file is not a database");
    // Nothing of the file was touched.
    EXPECT_EQ(fs::file_size("PEOPLE.TPS"), 64u * 52u);
    // CREATE also refuses to replace something that is not a table file, and again the size shows
    // that nothing was written.
    EXPECT_EQ(file.create(), FileSystemError);
    EXPECT_EQ(fs::file_size("PEOPLE.TPS"), 64u * 52u);
}

// Both cases make OPEN ask for a rebuild: a user_version that is not the current collator version,
// or a declared key whose index is gone. After BUILD the file opens and the key order is complete
// again.
TEST_F(TableErrors, KeysBuiltWithAnotherCollatorOrMissingGive46UntilBuild)
{
    struct Case {
        const char* what;
        std::string sql;
    } cases[] = {
        {"collator version", "PRAGMA user_version = 12345"},
        {"missing key", "DROP INDEX key_KEYNAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile();
        {
            RawDatabase raw("PEOPLE.TPS");
            raw.exec(c.sql);
        }
        EXPECT_EQ(file.open(), KeyFileMustBeRebuilt);
        EXPECT_EQ(ERROR(), "Key File Must Be Rebuilt");
        ASSERT_EQ(file.build(), NoError) << FILEERROR();
        ASSERT_EQ(file.open(), NoError);
        file.set(p.KEYNAME);
        EXPECT_EQ(readNames(file), (std::vector<std::string>{"Anna", "Berta", "Clara"}));
        file.close();
    }
}

TEST_F(TableErrors, DamagedKeyGives46AndBuildRepairsIt)
{
    // Name1000 to Name1399 all have four digits, so their text order is the order of adding, and
    // the rebuilt key must give back exactly names.
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i)
        names.push_back("Name" + std::to_string(1000 + i));
    makeFile(names);
    testsupport::overwriteKeyRoot("PEOPLE.TPS", "KEYNAME");
    // OPEN does not notice the overwritten key page; only the first NEXT in that key's order
    // reports it.
    ASSERT_EQ(file.open(), NoError);
    file.set(p.KEYNAME);
    EXPECT_EQ(file.next(), KeyFileMustBeRebuilt);
    file.close();
    ASSERT_EQ(file.build(), NoError) << FILEERROR();
    ASSERT_EQ(file.open(), NoError);
    file.set(p.KEYNAME);
    EXPECT_EQ(readNames(file), names);
}

// Keys damaged in a way reading does not notice are met by a write (46).
// BUILD mends them; while another station has the file open it cannot
// replace the file and rebuilds the keys in place, which that station's
// connection sees at once. Keys it cannot rebuild in place need the file to
// itself (32 until the other station has gone).
TEST_F(TableErrors, KeysMetDamagedByAWriteAreRebuiltAlsoWhileAnotherStationHasTheFileOpen)
{
    // addPeople numbers the records from 1 in this order, so NR 4 is Dora, whom the passes rename
    // to Doris.
    const std::vector<std::string> names = {"Anna", "Berta", "Clara", "Dora", "Emma"};
    const struct Case {
        const char* what;
        std::function<void()> damage;
        bool otherStation;
        // The expected result of the first BUILD. Cases expecting NoError also run the write
        // checks before it.
        int whileOpen; // BUILD while the other station has the file open
    } cases[] = {
        {"entries missing, alone", [] { testsupport::dropKeyEntries("PEOPLE.TPS", "KEYNAME"); }, false, NoError},
        {"entries missing, another station reading", [] { testsupport::dropKeyEntries("PEOPLE.TPS", "KEYNAME"); }, true, NoError},
        {"a key missing, another station reading",
         [] { RawDatabase("PEOPLE.TPS").exec("DROP INDEX key_KEYNAME"); }, true, FileIsAlreadyLocked},
        {"keys of another collator, another station reading",
         [] { RawDatabase("PEOPLE.TPS").exec("PRAGMA user_version = 12345"); }, true, FileIsAlreadyLocked},
        {"a key page overwritten, another station reading", [] { testsupport::overwriteKeyRoot("PEOPLE.TPS", "KEYNAME"); }, true,
         FileIsAlreadyLocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any result other than "locked" will do: there is no file in the first pass, and in later
        // passes the previous pass's file is removed.
        ASSERT_NE(TableFile::remove("PEOPLE.TPS"), FileIsAlreadyLocked);
        makeFile(names);
        // A call on other runs the given function with that station's own TableFile and People and
        // hands back its result.
        Workstation other;
        if (c.otherStation)
            ASSERT_EQ(other([](TableFile& f, People&) { return f.open(); }), NoError);
        c.damage();
        if (c.whileOpen == NoError) {
            ASSERT_EQ(file.open(), NoError);
            file.set(p.KEYNAME);
            // With the entries dropped, key order yields only Anna and no error.
            EXPECT_EQ(readNames(file), std::vector<std::string>{"Anna"}) << "reading does not notice";
            p.NR = 4;
            ASSERT_EQ(file.get(p.KEYNR), NoError);
            p.NAME = "Doris";
            // Both writes meet the damaged key and are refused. The later PUT of Doris, after
            // BUILD, shows the record was left in place.
            EXPECT_EQ(file.put(), KeyFileMustBeRebuilt);
            EXPECT_EQ(file.del(), KeyFileMustBeRebuilt);
        }
        EXPECT_EQ(file.build(), c.whileOpen) << FILEERROR();
        // The file could not be rebuilt while it was open elsewhere: once the other station has
        // closed it, BUILD replaces the file, and Dora is read again and renamed, since the
        // earlier write never happened.
        if (c.whileOpen != NoError) {
            other([](TableFile& f, People&) { return f.close(); });
            ASSERT_EQ(file.build(), NoError) << FILEERROR();
            ASSERT_EQ(file.open(), NoError);
            p.NR = 4;
            ASSERT_EQ(file.get(p.KEYNR), NoError);
            p.NAME = "Doris";
        }
        // The write goes through now, and every station reads all in order.
        EXPECT_EQ(file.put(), NoError) << FILEERROR();
        file.set(p.KEYNAME);
        EXPECT_EQ(readNames(file), (std::vector<std::string>{"Anna", "Berta", "Clara", "Doris", "Emma"}));
        // After an in-place rebuild the other station, without reopening, already sees the
        // repaired key and the new name.
        if (c.otherStation && c.whileOpen == NoError)
            EXPECT_EQ(other([](TableFile& f, People& q) {
                          f.set(q.KEYNAME);
                          return readNames(f);
                      }),
                      (std::vector<std::string>{"Anna", "Berta", "Clara", "Doris", "Emma"}));
        other([](TableFile& f, People&) { return f.close(); });
        file.close();
    }
}

// A view of the station open while BUILD replaces the file reads on where
// it stood, on the new file.
TEST_F(TableErrors, AViewOpenWhileBuildReplacesTheFileReadsOnOnTheNewOne)
{
    // The view is bound to the file's key order. After two NEXT calls it stands on Berta.
    makeFile({"Anna", "Berta", "Clara", "Dora"});
    ASSERT_EQ(file.open(), NoError);
    file.set(p.KEYNAME);
    View view(file);
    ASSERT_EQ(view.open(), NoError);
    ASSERT_EQ(view.next(), NoError);
    EXPECT_EQ(p.NAME.get(), "Anna");
    ASSERT_EQ(view.next(), NoError);
    // Compares inode numbers: a file replaced under the same name gets a new inode, while a
    // rebuild in place keeps it.
    const auto inode = [] {
        struct stat info {};
        ::stat("PEOPLE.TPS", &info);
        return info.st_ino;
    };
    const auto before = inode();
    ASSERT_EQ(file.build(), NoError) << FILEERROR();
    EXPECT_NE(inode(), before) << "the file was replaced";
    p.NR = 5;
    p.NAME = "Erna";
    // Added to the new file after BUILD, Erna must also appear in the view as it reads on.
    ASSERT_EQ(file.add(), NoError);
    std::vector<std::string> rest;
    while (view.next() == NoError)
        rest.push_back(p.NAME.get());
    // The view goes on after Berta, its place before BUILD, and also sees the record added since.
    EXPECT_EQ(rest, (std::vector<std::string>{"Clara", "Dora", "Erna"}));
}

// BUILD on an open table gives it back open: reading and adding both work without a new OPEN.
TEST_F(TableErrors, BuildOfAnOpenTableKeepsItOpen)
{
    makeFile();
    ASSERT_EQ(file.open(), NoError);
    ASSERT_EQ(file.build(), NoError) << FILEERROR();
    ASSERT_TRUE(file.isOpen());
    file.set(p.KEYNAME);
    EXPECT_EQ(readNames(file).size(), 3u);
    p.NR = 4;
    p.NAME = "Dora";
    EXPECT_EQ(file.add(), NoError);
}

TEST_F(TableErrors, OperationsWithoutARecordOrAnOpenFile)
{
    // On a file never opened, NEXT fails as a file system error whose driver text says so.
    EXPECT_EQ(file.next(), FileSystemError);
    EXPECT_EQ(FILEERROR(), "file is not open");
    makeFile();
    ASSERT_EQ(file.open(), NoError);
    // Right after OPEN there is no current record, so PUT and DEL have nothing to act on. GET of a
    // record pointer that does not exist fails the same way.
    EXPECT_EQ(file.put(), RecordNotAvailable);
    EXPECT_EQ(file.del(), RecordNotAvailable);
    EXPECT_EQ(file.get(99), RecordNotAvailable);
    ASSERT_EQ(file.get(2), NoError);
    EXPECT_EQ(p.NAME.get(), "Berta");
    EXPECT_EQ(file.pointer(), 2);
    // Pointer 0 clears the current record: nothing to rewrite any more.
    EXPECT_EQ(file.get(0), NoError);
    EXPECT_EQ(file.put(), RecordNotAvailable);
}

// Each field type is written and read back, showing what is kept exactly and what is cut or
// rounded.
TEST_F(TableErrors, FieldsKeepTheirTypesWidthsAndMemo)
{
    createAndOpen(file);
    p.NR = -2147483647;
    p.NAME = "Ärger mit sehr langem Namen ohne Ende";
    p.COUNT = -32000;
    p.FLAG = 255;
    p.SCORE = 2.5;
    p.RATE = 12345.678;
    // A text with both kinds of quote survives the round trip unchanged.
    p.CODE = "ab\"c'd";
    p.GEAENDERTAM = 80000;
    p.NOTIZEN = "Zeile 1\nZeile 2  ";
    ASSERT_EQ(file.add(), NoError);
    const auto record = file.pointer();
    p.clear();
    ASSERT_EQ(file.get(record), NoError);
    EXPECT_EQ(p.NR.get(), -2147483647);
    // NAME is 20 characters wide: "Ärger mit sehr lange" is the first 20 characters, Ä counting as
    // one character although it takes two bytes.
    EXPECT_EQ(p.NAME.get(), "Ärger mit sehr lange");
    EXPECT_EQ(p.COUNT.get(), -32000);
    EXPECT_EQ(p.FLAG.get(), 255);
    EXPECT_EQ(p.SCORE.get(), 2.5);
    // RATE keeps two places: 12345.678 rounds to 12345.68, that is 1234568 hundredths.
    EXPECT_EQ(p.RATE.units(), 1234568);
    EXPECT_EQ(p.CODE.get(), "ab\"c'd");
    EXPECT_EQ(p.GEAENDERTAM.get(), 80000);
    EXPECT_EQ(p.NOTIZEN.get(), "Zeile 1\nZeile 2  ");
    // After a read BYTES is the declared record's size (DECIMAL(7) packs into 4 bytes).
    EXPECT_EQ(file.bytes(), 4 + 20 + 20 + 10 + 2 + 1 + 8 + 4 + 6 + 4);
    // The stored column keeps the original spelling of the field name.
    file.close();
    RawDatabase raw("PEOPLE.TPS");
    EXPECT_EQ(raw.number("SELECT \"GEÄNDERTAM\" FROM records"), 80000);
}

// The superuser writes into read-only folders; a child process that gave up
// that right sees the folder as everyone else does.
bool dropFolderOverride()
{
    // Pid 0 in the header means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// What a station finds in a read-only folder; "" when all is as it should be.
std::string readOnlyFolderFindings()
{
    People p;
    TableFile file(p);
    if (file.open() != NoError)
        return "open: " + std::to_string(ERRORCODE()) + " " + FILEERROR();
    file.set(p.KEYNAME);
    if (file.next() != NoError)
        return "next";
    p.NAME = "Changed";
    // A refused PUT must also carry the driver's text.
    if (file.put() != FileSystemError || FILEERROR().empty())
        return "put gave " + std::to_string(ERRORCODE());
    p.NR = 4;
    p.NAME = "New";
    if (file.add() != FileSystemError)
        return "add gave " + std::to_string(ERRORCODE());
    file.set(p.KEYNAME);
    std::string names;
    while (file.next() == NoError)
        names += p.NAME.get() + " ";
    if (names != "Anna Berta Clara ")
        return "contents: " + names;
    People other;
    other.setFileName("OTHER.TPS");
    TableFile otherFile(other);
    if (otherFile.create() != FileSystemError)
        return "create gave " + std::to_string(ERRORCODE());
    return "";
}

TEST_F(TableErrors, ReadOnlyFolderReadsButWritesNothing)
{
    makeFile();
    // 0500 leaves the owner reading and listing the folder but not writing into it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The forked child sets up its own thread data before any table call.
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        // A user who is not the superuser has no override to drop. The superuser drops it or
        // reports that it could not.
        const std::string findings = (::geteuid() != 0 || dropFolderOverride()) ? readOnlyFolderFindings()
                                                                                : "cannot drop the override";
        (void)!::write(fds[1], findings.data(), findings.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string findings;
    char buffer[256];
    ssize_t n;
    // Reads until end of file. That comes only because the parent has closed its own write end;
    // the child's exit then closes the last one.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        findings.append(buffer, std::size_t(n));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    ::chmod(dir.path().c_str(), 0700);
    // The child reports nothing when every check held; any text names the first one that did not.
    EXPECT_EQ(findings, "");
}

TEST_F(TableErrors, AFailedWriteIsReportedAndChangesNothing)
{
    makeFile();
    WriteFault fault; // before OPEN: the table's connection writes through it
    ASSERT_EQ(file.open(), NoError);
    // Each pass sets the fault to strike after n writes. A pass where it does not strike must
    // leave a normal PUT behind.
    for (int n : {0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(file.get(2), NoError);
        p.NAME = "Changed";
        fault.failAfter(n);
        const int code = file.put();
        // The driver code and whether the fault struck are taken before failAfter(-1) and the
        // checking GET, so those calls cannot change them.
        const std::string driverCode = FILEERRORCODE();
        const bool struck = fault.struck();
        fault.failAfter(-1);
        if (n == 0) {
            EXPECT_TRUE(struck); // a PUT writes at least once
        }
        ASSERT_EQ(file.get(2), NoError);
        // A struck PUT reports the driver's SQLITE_IOERR_WRITE and leaves Berta in place.
        // Otherwise the change went through and is put back, so the next pass starts from Berta.
        if (struck) {
            EXPECT_EQ(code, FileSystemError);
            EXPECT_EQ(driverCode, std::to_string(SQLITE_IOERR_WRITE));
            EXPECT_EQ(p.NAME.get(), "Berta");
        } else {
            EXPECT_EQ(code, NoError);
            EXPECT_EQ(p.NAME.get(), "Changed");
            p.NAME = "Berta";
            ASSERT_EQ(file.put(), NoError);
        }
    }
    // Nothing stays locked: the next write goes through.
    p.NAME = "Bertha";
    // A final PUT with no fault set must succeed.
    EXPECT_EQ(file.put(), NoError);
}

TEST_F(TableErrors, VanishedFolderFailsWritesWith90)
{
    fs::create_directory("share");
    // The table is opened from inside share, which is then removed while it stays open.
    fs::current_path("share");
    makeFile();
    ASSERT_EQ(file.open(), NoError);
    fs::current_path(dir.path());
    fs::remove_all("share");
    p.NR = 4;
    p.NAME = "Dora";
    EXPECT_EQ(file.add(), FileSystemError);
    EXPECT_FALSE(FILEERROR().empty());
    file.close();
    // The name is relative and the current folder is now dir again, which holds no PEOPLE.TPS.
    EXPECT_EQ(file.open(), FileNotFound);
}

TEST_F(TableErrors, RemoveAndCreateRefuseAFileOthersHaveOpen)
{
    makeFile();
    ASSERT_EQ(file.open(), NoError);
    // Not while a station has it open.
    {
        // A second ThreadData in scope acts as another station within this process.
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        EXPECT_EQ(TableFile::remove("PEOPLE.TPS"), FileIsAlreadyLocked);
        EXPECT_EQ(ERROR(), "File Is Already Locked");
        // Nor created anew.
        People q;
        TableFile same(q);
        EXPECT_EQ(same.create(), FileIsAlreadyLocked);
    }
    file.close();
    EXPECT_EQ(TableFile::remove("PEOPLE.TPS"), NoError);
    EXPECT_FALSE(fs::exists("PEOPLE.TPS"));
    // Once no one has it open, REMOVE deletes the table and its lock file.
    EXPECT_FALSE(fs::exists("PEOPLE.TPS.lock"));
}

} // namespace
