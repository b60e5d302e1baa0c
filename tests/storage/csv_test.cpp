/*
 * Writes records through CsvFile and checks the exact bytes, then reads them back, and also reads
 * files laid out as other programs write them. Row supplies the field layout and Values holds a
 * plain copy of one row. fill moves a Values into the record, and expectValues compares the record
 * with one afterwards. Writing takes create, open, add for each record and close. Reading takes
 * open, set and then next until RecordNotAvailable. bytes() gives the whole file's size after open
 * and the length of the last record read after next.
 */
#include "runtime/storage/csv.h"

#include <gtest/gtest.h>

#include "exportfile_testing.h"
#include "runtime/storage/errors.h"

namespace {
using namespace runtime::storage;
using flatfiles::readAll;
using flatfiles::TempFolder;
using flatfiles::writeAll;

struct Row : Record {
    Row() : Record("Row", "ROW", "") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField NAME{this, "NAME", 10};
    StringField FIRMA{this, "FIRMA", 20};
    // Eight wide, which the all-quotes row below fills exactly.
    StringField ORT{this, "ORT", 8};
    DecimalField BETRAG{this, "BETRAG", 7, 2};
    RealField FAKTOR{this, "FAKTOR"};
};

struct Values {
    std::int32_t nr;
    std::string name, firma, ort;
    double betrag, faktor;
};

void fill(Row& r, const Values& v)
{
    r.ADRESSNR = v.nr;
    r.NAME = v.name;
    r.FIRMA = v.firma;
    r.ORT = v.ort;
    r.BETRAG = v.betrag;
    r.FAKTOR = v.faktor;
}

void expectValues(const Row& r, const Values& v)
{
    EXPECT_EQ(r.ADRESSNR.get(), v.nr);
    EXPECT_EQ(r.NAME.get(), v.name);
    EXPECT_EQ(r.FIRMA.get(), v.firma);
    EXPECT_EQ(r.ORT.get(), v.ort);
    EXPECT_DOUBLE_EQ(r.BETRAG.get(), v.betrag);
    EXPECT_DOUBLE_EQ(r.FAKTOR.get(), v.faktor);
}

// Each row tries one hazard of the format: embedded quotes and commas, leading spaces, empty
// strings, negative and very large numbers, the largest 32-bit value, letters outside
// Windows-1252, and text that fills its field.
const Values kRows[] = {
    {1, "Müller", "A \"B\", C", "", 12.5, 0.25},
    {-7, "", "  eingerückt", "Zürich", -0.5, 1e20},
    {5, "Abcdefghiü", "Haus am Markt \"Nord\"", "", 1, 2}, // a quote and a letter beyond the eighth byte
    {2147483647, "€ Ł", "", "x", 0, -3},
    // A decomposed letter beside a quote; a field of nothing but quotes is twice as long in the file.
    {6, "Mu\u0308ller\"", std::string(20, '"'), "\"\"\"\"\"\"\"\"", 0, 0},
};

TEST(Csv, OutputIsExactAndReadsBack)
{
    TempFolder folder;
    Row r;
    r.setFileName(folder.file("ADREXP.CSV"));
    CsvFile file(r);
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    for (const Values& v : kRows) {
        fill(r, v);
        ASSERT_EQ(file.add(), 0);
    }
    ASSERT_EQ(file.close(), 0);

    // Strings are always quoted with inner quotes doubled, and numbers are bare. The two-decimal
    // BETRAG always shows both decimals (12.5 becomes 12.50), while FAKTOR keeps only the digits
    // it needs and writes 1e20 out in full. Each line ends in CR LF. The all-quotes fields double:
    // 20 quotes become 40 and 8 become 16.
    const std::string expected = "1,\"M\xFCller\",\"A \"\"B\"\", C\",\"\",12.50,0.25\r\n"
                                 "-7,\"\",\"  einger\xFC"
                                 "ckt\",\"Z\xFCrich\",-0.50,100000000000000000000\r\n"
                                 "5,\"Abcdefghi\xFC\",\"Haus am Markt \"\"Nord\"\"\",\"\",1.00,2\r\n"
                                 "2147483647,\"\x80 ?\",\"\",\"x\",0.00,-3\r\n"
                                 "6,\"M\xFCller\"\"\",\""
        + std::string(40, '"') + "\",\"" + std::string(16, '"') + "\",0.00,0\r\n";
    const std::string written = readAll(r.fileName());
    EXPECT_EQ(written, expected);

    ASSERT_EQ(file.open(), 0);
    EXPECT_EQ(file.bytes(), static_cast<std::int64_t>(written.size()));
    ASSERT_EQ(file.set(), 0);
    std::int64_t total = 0;
    for (const Values& v : kRows) {
        SCOPED_TRACE(v.nr);
        r.clear();
        ASSERT_EQ(file.next(), 0);
        Values back = v;
        if (v.nr == 2147483647)
            back.name = "€ ?"; // Ł is not in Windows-1252
        if (v.nr == 6)
            back.name = "Müller\""; // composed
        expectValues(r, back);
        // After next, bytes() is the length of that one record's line, so the sum over all records
        // must equal the file size.
        total += file.bytes();
    }
    EXPECT_EQ(total, static_cast<std::int64_t>(written.size()));
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(file.next(), RecordNotAvailable);
    // A failed next leaves the record buffer as the last successful read left it.
    EXPECT_EQ(r.ADRESSNR.get(), std::end(kRows)[-1].nr); // buffer unchanged
}

TEST(Csv, ReadsWhatOtherProgramsWrite)
{
    // A byte order mark, LF line ends, bare fields, a quoted line break, UTF-8
    // and Windows-1252 lines, blank lines, a short record, no final line end.
    const std::string text = "\xEF\xBB\xBF"
                             "5,Meier,\"Zeile1\nZeile2\",K\xC3\xB6ln,1.5,2\n"
                             "\n"
                             "6,\"a\"\"b\",,\"\",,\r\n"
                             "7,M\xFCller,\"x\",Ulm,-2.25,1e3\r\n"
                             "8,\"kurz\"";
    // The short record and the empty fields compare as empty strings and zeros because r is
    // cleared before each next.
    const Values expected[] = {
        {5, "Meier", "Zeile1\nZeile2", "Köln", 1.5, 2},
        {6, "a\"b", "", "", 0, 0},
        {7, "Müller", "x", "Ulm", -2.25, 1000},
        {8, "kurz", "", "", 0, 0},
    };
    TempFolder folder;
    Row r;
    r.setFileName(folder.file("in.csv"));
    writeAll(r.fileName(), text);
    CsvFile file(r);
    ASSERT_EQ(file.open(ReadOnly | DenyNone), 0);
    std::int64_t total = 0;
    for (const Values& v : expected) {
        SCOPED_TRACE(v.nr);
        r.clear();
        ASSERT_EQ(file.next(), 0);
        expectValues(r, v);
        total += file.bytes();
    }
    EXPECT_EQ(file.next(), RecordNotAvailable);
    // The byte order mark and the blank line are counted too, since the four records' bytes() add
    // up to the whole text, skipped bytes included.
    EXPECT_EQ(total, static_cast<std::int64_t>(text.size()));

    // SET starts again at the first record.
    ASSERT_EQ(file.set(), 0);
    ASSERT_EQ(file.next(), 0);
    EXPECT_EQ(r.ADRESSNR.get(), 5);
}

TEST(Csv, AddingToAFileWithoutFinalLineEndStartsANewLine)
{
    TempFolder folder;
    Row r;
    r.setFileName(folder.file("open.csv"));
    writeAll(r.fileName(), "1,\"a\",\"\",\"\",0,0");
    CsvFile file(r);
    // The file lacks a final CR LF, so add must first end the old line before writing its own.
    ASSERT_EQ(file.open(), 0);
    fill(r, {2, "b", "", "", 0, 0});
    ASSERT_EQ(file.add(), 0);
    ASSERT_EQ(file.close(), 0);
    // The old line is kept byte for byte, including its bare 0 for BETRAG, while the new line uses
    // the writer's format with 0.00.
    EXPECT_EQ(readAll(r.fileName()), "1,\"a\",\"\",\"\",0,0\r\n2,\"b\",\"\",\"\",0.00,0\r\n");
}

TEST(Csv, StreamedRecordsReachTheFileOnFlush)
{
    TempFolder folder;
    Row r;
    r.setFileName(folder.file("bulk.csv"));
    CsvFile file(r);
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    // After stream(), the added records are only checked in the file after flush.
    ASSERT_EQ(file.stream(), 0);
    for (int i = 0; i < 2000; ++i) {
        fill(r, {i, "Name", "Firma", "Ort", 1.25, 0.5});
        ASSERT_EQ(file.add(), 0);
    }
    ASSERT_EQ(file.flush(), 0);
    const std::string line = "\"Name\",\"Firma\",\"Ort\",1.25,0.5\r\n";
    std::size_t expected = 0;
    for (int i = 0; i < 2000; ++i)
        expected += std::to_string(i).size() + 1 + line.size();
    EXPECT_EQ(readAll(r.fileName()).size(), expected);
    // Reading in the same open sees every record.
    ASSERT_EQ(file.set(), 0);
    int n = 0;
    while (file.next() == 0)
        EXPECT_EQ(r.ADRESSNR.get(), n++);
    EXPECT_EQ(n, 2000);
}

TEST(Csv, LayoutAndDeclarationErrors)
{
    TempFolder folder;
    Row r;
    r.setFileName(folder.file("other.csv"));
    CsvFile file(r);
    // Nothing has been created yet, so open reports the missing file.
    EXPECT_EQ(file.open(), FileNotFound);

    // The first line must match Row's six fields: three fields, or a seventh extra one, are
    // refused and the file stays closed.
    for (const std::string& other : {std::string("1,2,3\r\n"), std::string("1,\"a\",\"\",\"\",0,0,extra\r\n")}) {
        writeAll(r.fileName(), other);
        EXPECT_EQ(file.open(), InvalidRecordDeclaration) << other;
        EXPECT_FALSE(file.isOpen());
    }
    writeAll(r.fileName(), "");
    EXPECT_EQ(file.open(), 0); // an empty file fits any layout
    EXPECT_EQ(file.open(), FileAlreadyOpen);
    EXPECT_EQ(file.remove(), FileAlreadyOpen);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.remove(), 0);

    struct WithMemo : Record {
        WithMemo() : Record("M", "M", "") {}
        LongField A{this, "A"};
        // A record with a memo field cannot be created as a CSV file.
        MemoField NOTES{this, "NOTES", 100};
    } memo;
    memo.setFileName(folder.file("memo.csv"));
    CsvFile memoFile(memo);
    EXPECT_EQ(memoFile.create(), InvalidRecordDeclaration);
}

} // namespace
