/*
 * Checks DBaseFile for both dBase versions: the exact header, descriptors, record and end marker
 * it writes, reading records back, and streamed writes. It also covers files cut short, edited or
 * marked deleted by another writer, and the refusal of files or declarations that do not fit.
 * NewDBase bundles a folder, a Person and a DBaseFile that is already created and open. descriptor
 * and todayBytes build the expected bytes of a field descriptor and of the header's date. Fields
 * named in setDateFields are written as date columns. Flush after stream, or close, puts the
 * record count and the end marker into the file.
 */
#include "runtime/storage/dbase.h"

#include <ctime>

#include <gtest/gtest.h>

#include "exportfile_testing.h"
#include "runtime/storage/errors.h"

namespace {
using namespace runtime::storage;
using flatfiles::readAll;
using flatfiles::TempFolder;
using flatfiles::writeAll;

struct Person : Record {
    Person() : Record("Person", "PER", "") {}
    // A REAL column, whose type letter and width differ between the versions (see ByteCase). In
    // the descriptors, names are upper-cased and ß becomes SS, as the expected bytes show.
    RealField NR{this, "AdressNr"};
    StringField NAME{this, "NAME", 8};
    StringField STRASSE{this, "Straße", 6};
    LongField BORN{this, "GEBOREN"};
    DecimalField RATE{this, "RATE", 5, 2};
};

// The same fields with one width changed.
struct WiderPerson : Record {
    WiderPerson() : Record("Person", "PER", "") {}
    RealField NR{this, "AdressNr"};
    // Nine wide here against eight in Person, which alone makes open refuse the file.
    StringField NAME{this, "NAME", 9};
    StringField STRASSE{this, "Straße", 6};
    LongField BORN{this, "GEBOREN"};
    DecimalField RATE{this, "RATE", 5, 2};
};

// A descriptor is 32 bytes: the zero-padded name from byte 0, the type letter at 11, the width at
// 16 and the decimals at 17, with every other byte zero.
std::string descriptor(const std::string& name, char type, int width, int decimals)
{
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(decimals);
    return d;
}

std::string todayBytes()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // One byte each for the year since 1900, the month counted from 1 and the day, as the header
    // stores them.
    return {static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1), static_cast<char>(local.tm_mday)};
}

// A new dBase file of Person records in a temporary folder, open for writing.
struct NewDBase {
    // Members are built in declaration order, so p exists before file takes it; the file name is
    // set in the body, before create.
    TempFolder folder;
    Person p;
    DBaseFile file;
    NewDBase(const std::string& name, DBaseFile::Version version) : file(p, version)
    {
        p.setFileName(folder.file(name));
        // BORN is a LongField, yet it is written as a date column.
        file.setDateFields({&p.BORN});
        EXPECT_EQ(file.create(), 0);
        EXPECT_EQ(file.open(), 0);
    }
    // Adds records numbered 1 to `count`.
    void addNumbered(int count)
    {
        for (int i = 1; i <= count; ++i) {
            p.NR = i;
            ASSERT_EQ(file.add(), 0);
        }
    }
};

struct ByteCase {
    const char* label;
    DBaseFile::Version version;
    // dBase III writes the REAL column as type N, 19 wide, and dBase IV as type F, 20 wide, so
    // records are 49 or 50 bytes long.
    char realType;
    int realWidth;
    std::string realText; // 1234 at the REAL column's width
};

class DBaseBytes : public testing::TestWithParam<ByteCase> {};

TEST_P(DBaseBytes, HeaderDescriptorsRecordAndEndMarkerAreExact)
{
    const ByteCase& c = GetParam();
    TempFolder folder;
    Person p;
    p.setFileName(folder.file("ADREXP.DBF"));
    DBaseFile file(p, c.version);
    file.setDateFields({&p.BORN});
    // The date is taken both before and after writing, so the test still passes when midnight
    // falls in between.
    const std::string dayBefore = todayBytes();
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    p.NR = 1234;
    p.NAME = "Müller";
    p.STRASSE = "Ölweg";
    p.BORN = 4; // 1 January 1801
    p.RATE = -12.5;
    ASSERT_EQ(file.add(), 0);
    ASSERT_EQ(file.close(), 0);
    const std::string dayAfter = todayBytes();

    // Deletion flag, REAL, NAME 8, STRASSE 6, date 8, RATE 7: 1 + 19 + 29 = 49 bytes for dBase III
    // and 50 for dBase IV.
    const int recordLength = 1 + c.realWidth + 8 + 6 + 8 + 7;
    std::string header(32, '\0');
    header[0] = 0x03;
    header[4] = 1; // one record
    // Header length: 32 header bytes, 32 per descriptor for five fields and one terminator byte,
    // 193 in all; the records start there.
    header[8] = static_cast<char>(32 + 5 * 32 + 1);
    header[10] = static_cast<char>(recordLength);
    header[29] = 0x57; // Windows-1252
    // After the descriptors' terminator, the record opens with a space for "not deleted". Each
    // field is then padded to its width: text left-aligned with spaces, numbers right-aligned, and
    // the date as eight digits. A final 0x1A marks the end of the file.
    const std::string expectedTail = descriptor("ADRESSNR", c.realType, c.realWidth, 6) + descriptor("NAME", 'C', 8, 0)
        + descriptor("STRASSE", 'C', 6, 0) + descriptor("GEBOREN", 'D', 8, 0) + descriptor("RATE", 'N', 7, 2) + "\x0D"
        + " " + c.realText + "M\xFCller  " + "\xD6lweg " + "18010101" + " -12.50" + "\x1A";

    const std::string bytes = readAll(p.fileName());
    ASSERT_EQ(bytes.size(), 32 + expectedTail.size());
    const std::string stamp = bytes.substr(1, 3);
    EXPECT_TRUE(stamp == dayBefore || stamp == dayAfter);
    // The checked stamp is copied into the expected header so that all other bytes compare
    // exactly.
    header.replace(1, 3, stamp);
    EXPECT_EQ(bytes.substr(0, 32), header);
    EXPECT_EQ(bytes.substr(32), expectedTail);
}

INSTANTIATE_TEST_SUITE_P(Versions, DBaseBytes,
                         testing::Values(ByteCase{"dBase3", DBaseFile::Version::DBase3, 'N', 19, "        1234.000000"},
                                         ByteCase{"dBase4", DBaseFile::Version::DBase4, 'F', 20, "         1234.000000"}),
                         [](const auto& info) { return std::string(info.param.label); });

class DBaseVersions : public testing::TestWithParam<DBaseFile::Version> {};

TEST_P(DBaseVersions, RecordsReadBackWithTheirValues)
{
    struct Row {
        double nr;
        std::string name, street;
        std::int32_t born;
        double rate;
        // Letters outside Windows-1252 come back as '?'.
        std::string nameBack; // what the file can hold
    } rows[] = {
        {1, "Äöüß€", "", 0, 0, "Äöüß€"},
        {2, "Łódź", "x\"y,z", 73414, -999.99, "?ód?"}, // Ł and ź are not in Windows-1252
        {1e15 + 0.5, "", "Weg", 1, 12.5, ""},           // too wide for six decimals: fewer are kept
    };
    NewDBase created("people.dbf", GetParam());
    Person& p = created.p;
    DBaseFile& file = created.file;
    for (const Row& r : rows) {
        p.NR = r.nr;
        p.NAME = r.name;
        p.STRASSE = r.street;
        p.BORN = r.born;
        p.RATE = r.rate;
        ASSERT_EQ(file.add(), 0);
    }
    ASSERT_EQ(file.close(), 0);

    DBaseFile reader(p, GetParam());
    reader.setDateFields({&p.BORN});
    ASSERT_EQ(reader.open(), 0);
    // After open, bytes() is the file size; after each next it becomes the record length, 49 or
    // 50.
    EXPECT_EQ(reader.bytes(), static_cast<std::int64_t>(readAll(p.fileName()).size()));
    EXPECT_EQ(reader.records(), 3u);
    ASSERT_EQ(reader.set(), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        p.clear();
        ASSERT_EQ(reader.next(), 0);
        EXPECT_EQ(p.NR.get(), r.nr);
        EXPECT_EQ(p.NAME.get(), r.nameBack);
        // The quote and comma come back untouched, because fixed-width dBase fields need no
        // quoting.
        EXPECT_EQ(p.STRASSE.get(), r.street);
        EXPECT_EQ(p.BORN.get(), r.born);
        EXPECT_DOUBLE_EQ(p.RATE.get(), r.rate);
        EXPECT_EQ(reader.bytes(), GetParam() == DBaseFile::Version::DBase3 ? 49 : 50);
    }
    EXPECT_TRUE(reader.eof());
    // A marker value shows that the failed next at the end leaves the buffer untouched.
    p.NAME = "kept";
    EXPECT_EQ(reader.next(), RecordNotAvailable);
    EXPECT_EQ(p.NAME.get(), "kept");
    EXPECT_EQ(reader.name(), p.fileName());
}

TEST_P(DBaseVersions, StreamedWritesGetCountAndEndMarkerOnFlushAndOnClose)
{
    NewDBase created("bulk.dbf", GetParam());
    Person& p = created.p;
    DBaseFile& file = created.file;
    ASSERT_EQ(file.stream(), 0);
    for (int i = 1; i <= 500; ++i) {
        p.NR = i;
        ASSERT_EQ(file.add(), 0);
    }
    ASSERT_EQ(file.flush(), 0);
    std::string bytes = readAll(p.fileName());
    const int recordLength = GetParam() == DBaseFile::Version::DBase3 ? 49 : 50;
    // 193 header bytes, 500 records and one end marker byte.
    ASSERT_EQ(bytes.size(), 193u + 500u * recordLength + 1u);
    // Bytes 4 to 7 hold the record count, low byte first: 500 is 0x01F4, stored as F4 01 00 00.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\xF4\x01\0\0", 4));
    EXPECT_EQ(bytes.back(), '\x1A');

    // More streamed records, then CLOSE without FLUSH.
    ASSERT_EQ(file.stream(), 0);
    for (int i = 501; i <= 700; ++i) {
        p.NR = i;
        ASSERT_EQ(file.add(), 0);
    }
    ASSERT_EQ(file.close(), 0);
    ASSERT_EQ(file.open(), 0);
    EXPECT_EQ(file.records(), 700u);
    int n = 0;
    file.set();
    while (file.next() == 0)
        EXPECT_EQ(p.NR.get(), ++n);
    EXPECT_EQ(n, 700);
    EXPECT_EQ(readAll(p.fileName()).back(), '\x1A');
}

TEST_P(DBaseVersions, OpeningAFileOfAnotherLayoutGives47)
{
    TempFolder folder;
    Person p;
    p.setFileName(folder.file("a.dbf"));
    DBaseFile writer(p, GetParam());
    ASSERT_EQ(writer.create(), 0);

    WiderPerson wider;
    wider.setFileName(p.fileName());
    DBaseFile other(wider, GetParam());
    EXPECT_EQ(other.open(), InvalidRecordDeclaration);
    EXPECT_FALSE(other.isOpen());

    // The REAL column differs between the two versions.
    const auto otherVersion = GetParam() == DBaseFile::Version::DBase3 ? DBaseFile::Version::DBase4 : DBaseFile::Version::DBase3;
    DBaseFile wrongVersion(p, otherVersion);
    EXPECT_EQ(wrongVersion.open(), InvalidRecordDeclaration);

    for (const std::string& junk : {std::string("hello"), std::string(), std::string(300, '\x03')}) {
        writeAll(p.fileName(), junk);
        DBaseFile reader(p, GetParam());
        EXPECT_EQ(reader.open(), InvalidRecordDeclaration) << junk.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DBaseVersions, testing::Values(DBaseFile::Version::DBase3, DBaseFile::Version::DBase4),
                         [](const auto& info) { return info.param == DBaseFile::Version::DBase3 ? "dBase3" : "dBase4"; });

TEST(DBase, ACutShortFileReadsTheRecordsThatAreThere)
{
    NewDBase created("cut.dbf", DBaseFile::Version::DBase3);
    Person& p = created.p;
    DBaseFile& file = created.file;
    created.addNumbered(3);
    ASSERT_EQ(file.close(), 0);
    std::string bytes = readAll(p.fileName());
    // Keeps the header, two whole 49-byte records and 20 bytes of the third.
    bytes.resize(193 + 2 * 49 + 20); // half of the third record gone
    writeAll(p.fileName(), bytes);

    ASSERT_EQ(file.open(), 0);
    // records() gives the number of whole records present in the bytes, here 2.
    EXPECT_EQ(file.records(), 2u);
    int n = 0;
    while (file.next() == 0)
        ++n;
    EXPECT_EQ(n, 2);
    // Appending continues after the last whole record.
    p.NR = 9;
    ASSERT_EQ(file.add(), 0);
    ASSERT_EQ(file.close(), 0);
    // The new record overwrites the partial one, leaving the header, three records and the end
    // marker.
    EXPECT_EQ(readAll(p.fileName()).size(), 193u + 3 * 49 + 1);
}

TEST(DBase, AnotherWritersHeaderIsReadAndKept)
{
    NewDBase created("other.dbf", DBaseFile::Version::DBase3);
    Person& p = created.p;
    DBaseFile& file = created.file;
    p.NAME = "erster";
    ASSERT_EQ(file.add(), 0);
    ASSERT_EQ(file.close(), 0);

    // Bytes after a name's terminating zero, another code page mark, and two
    // bytes more between the descriptors and the records.
    std::string bytes = readAll(p.fileName());
    // Byte 6 of the second descriptor, NAME's, lies inside its 11-byte name area after "NAME" and
    // its zero, so the reader must stop at the zero.
    bytes[32 + 32 + 6] = 'x'; // after "NAME\0"
    bytes[29] = 0x03;
    // The header length grows from 193 to 195, and two filler bytes inserted at 193 make the
    // records start where the header now says.
    bytes[8] = static_cast<char>(195);
    bytes.insert(193, std::string(2, '\0'));
    writeAll(p.fileName(), bytes);

    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(file.next(), 0);
    EXPECT_EQ(p.NAME.get(), "erster");
    p.NAME = "zweiter";
    ASSERT_EQ(file.add(), 0);
    ASSERT_EQ(file.close(), 0);

    const std::string after = readAll(p.fileName());
    // The appended record follows the foreign header length of 195; the header keeps its code page
    // byte while the count rises to 2.
    EXPECT_EQ(after.size(), 195u + 2 * 49 + 1);
    EXPECT_EQ(after[29], 0x03);
    EXPECT_EQ(after[4], 2);
    // The second record starts at 195 + 49; skipping its deletion flag and the 19-byte REAL column
    // reaches NAME, 8 wide and space-padded.
    EXPECT_EQ(after.substr(195 + 49 + 1 + 19, 8), "zweiter ");
}

TEST(DBase, DeletedRecordsAreSkipped)
{
    NewDBase created("del.dbf", DBaseFile::Version::DBase4);
    Person& p = created.p;
    DBaseFile& file = created.file;
    created.addNumbered(3);
    ASSERT_EQ(file.close(), 0);
    std::string bytes = readAll(p.fileName());
    // The first byte of the second 50-byte dBase IV record is its deletion flag, and '*' marks it
    // deleted, so next passes over it.
    bytes[193 + 50] = '*'; // the second record
    writeAll(p.fileName(), bytes);
    ASSERT_EQ(file.open(), 0);
    std::vector<double> seen;
    while (file.next() == 0)
        seen.push_back(p.NR.get());
    EXPECT_EQ(seen, (std::vector<double>{1, 3}));
}

TEST(DBase, OperationErrors)
{
    TempFolder folder;
    Person p;
    p.setFileName(folder.file("e.dbf"));
    DBaseFile file(p, DBaseFile::Version::DBase3);

    EXPECT_EQ(file.open(), FileNotFound);
    // A failing call also leaves its message text for ERROR().
    EXPECT_EQ(ERROR(), "File Not Found");
    EXPECT_EQ(file.remove(), FileNotFound);

    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    EXPECT_EQ(file.open(), FileAlreadyOpen);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.create(), FileAlreadyOpen);
    EXPECT_EQ(file.remove(), FileAlreadyOpen);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(file.remove(), 0);
    EXPECT_FALSE(std::filesystem::exists(p.fileName()));

    // Writing to a file opened for reading only is the system's refusal.
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(ReadOnly | DenyNone), 0);
    // The system refuses the write, so add reports FileSystemError, and FILEERRORCODE gives the
    // system's own code.
    EXPECT_EQ(file.add(), FileSystemError);
    EXPECT_EQ(FILEERRORCODE(), "9");
}

TEST(DBase, DeclarationsThatCannotBeDBaseGive47)
{
    // A memo field has no dBase column here, so create refuses the record.
    struct WithMemo : Record {
        WithMemo() : Record("M", "M", "") {}
        StringField A{this, "A", 5};
        MemoField NOTES{this, "NOTES", 100};
    };
    struct TooWide : Record {
        TooWide() : Record("W", "W", "") {}
        StringField A{this, "A", 255};
    };
    struct SameName : Record {
        SameName() : Record("S", "S", "") {}
        StringField A{this, "STRASSENNAME1", 5}; // both cut to "STRASSENNA"
        StringField B{this, "Straßenname2", 5};
    };
    TempFolder folder;
    WithMemo memo;
    TooWide wide;
    SameName same;
    // Each declaration is refused by create, and no file is left behind.
    for (Record* r : std::initializer_list<Record*>{&memo, &wide, &same}) {
        r->setFileName(folder.file(r->label() + ".dbf"));
        DBaseFile file(*r, DBaseFile::Version::DBase4);
        EXPECT_EQ(file.create(), InvalidRecordDeclaration) << r->label();
        EXPECT_FALSE(std::filesystem::exists(r->fileName())) << r->label();
    }
}

} // namespace
