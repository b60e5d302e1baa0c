/*
 * Tests RawFile, which reads and writes a record's fields as one block of bytes at any byte
 * offset, not only at multiples of the record length. The fixture writes a 577-byte page file. The
 * tests then check overlapping and short reads, writing back, appending and walking with set/next,
 * sharing and error codes, and the little-endian layout of each field type.
 */
#include "runtime/storage/rawfile.h"

#include <gtest/gtest.h>

#include "exportfile_testing.h"
#include "runtime/storage/errors.h"

namespace {
using namespace runtime::storage;
using flatfiles::readAll;
using flatfiles::TempFolder;
using flatfiles::writeAll;

struct PageLine : Record {
    PageLine() : Record("PageLine", "PPF", "") {}
    StringField METALINE{this, "METALINE", 256};
};

// Every byte value from 0 to 255 once, in order, so a round trip shows that no byte, NUL included,
// is altered or cut off.
std::string allBytes()
{
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return bytes;
}

class RawPage : public testing::Test {
protected:
    void SetUp() override
    {
        page.setFileName(folder.file("page0001.wmf"));
        // 256 + 256 + 44 + 19 + 2 = 577 bytes; the placeholder starts at offset 512 + 44 = 556.
        content = std::string(256, 'A') + std::string(256, 'B') + std::string(44, 'C') + "Page xxxxx of xxxxx" + "\x01\x02";
        writeAll(page.fileName(), content);
    }
    TempFolder folder;
    PageLine page;
    std::string content; // 577 bytes: two whole records and a short one
};

TEST_F(RawPage, GetAtAnyPositionAndAShortRecordAtTheEnd)
{
    RawFile file(page);
    ASSERT_EQ(file.open(), 0);
    EXPECT_EQ(file.bytes(), 577);

    ASSERT_EQ(file.get(0), 0);
    EXPECT_EQ(page.METALINE.get(), std::string(256, 'A'));
    EXPECT_EQ(file.bytes(), 256);

    // Offsets 245 to 500 hold the last 11 'A' bytes and the first 245 'B' bytes, so get does not
    // round the position to a record boundary.
    ASSERT_EQ(file.get(245), 0); // overlapping windows, as the page search reads
    EXPECT_EQ(page.METALINE.get(), std::string(11, 'A') + std::string(245, 'B'));

    ASSERT_EQ(file.get(512), 0);
    // After open, bytes() gave the file size; after a get it gives the length read, here 577 - 512
    // = 65.
    EXPECT_EQ(file.bytes(), 65);
    EXPECT_EQ(page.METALINE.get(), content.substr(512));
    EXPECT_TRUE(file.eof());

    // The marker shows that the two failing gets below leave the field untouched.
    page.METALINE = "kept";
    EXPECT_EQ(file.get(577), RecordNotAvailable);
    EXPECT_EQ(file.get(-1), RecordNotAvailable);
    EXPECT_EQ(page.METALINE.get(), "kept");
}

TEST_F(RawPage, PutBackAfterAShortReadKeepsTheFileLength)
{
    RawFile file(page);
    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(file.get(512), 0);
    std::string line = page.METALINE.get();
    const auto at = line.find("Page xxxxx of xxxxx");
    ASSERT_NE(at, std::string::npos);
    line.replace(at, 19, "    Page 1 of 3    ");
    page.METALINE = line;
    // Only the 65 bytes read are written back, so the file stays 577 bytes long rather than
    // reaching 512 + 256.
    ASSERT_EQ(file.put(512), 0);
    EXPECT_EQ(file.bytes(), 65);
    ASSERT_EQ(file.close(), 0);

    std::string expected = content;
    expected.replace(556, 19, "    Page 1 of 3    ");
    EXPECT_EQ(readAll(page.fileName()), expected);
}

TEST_F(RawPage, BinaryBytesSurviveARoundTrip)
{
    RawFile file(page);
    ASSERT_EQ(file.open(), 0);
    page.METALINE = allBytes();
    ASSERT_EQ(file.put(256), 0);
    page.clear();
    ASSERT_EQ(file.get(256), 0);
    ASSERT_EQ(file.put(0), 0); // the same bytes again, elsewhere
    ASSERT_EQ(file.close(), 0);
    const std::string bytes = readAll(page.fileName());
    EXPECT_EQ(bytes.substr(0, 256), allBytes());
    EXPECT_EQ(bytes.substr(256, 256), allBytes());
    EXPECT_EQ(bytes.size(), 577u);
}

TEST_F(RawPage, AddAppendsAndSetNextWalksTheRecords)
{
    RawFile file(page);
    ASSERT_EQ(file.open(), 0);
    page.METALINE = "Ende";
    ASSERT_EQ(file.add(), 0);
    // add writes at the end of the file, so the new record starts at offset 577, which is not a
    // multiple of 256.
    EXPECT_EQ(file.position(), 577);
    ASSERT_EQ(file.set(0), 0);
    std::vector<std::int64_t> sizes;
    while (file.next() == 0)
        sizes.push_back(file.bytes());
    // next steps 256 bytes at a time through the 833-byte file. Offsets 0, 256 and 512 give whole
    // records, the third straddling the old tail and the added record, and offset 768 gives the
    // last 65 bytes.
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{256, 256, 256, 65}));
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(readAll(page.fileName()).substr(577), "Ende" + std::string(252, ' '));
}

TEST_F(RawPage, SharingRemoveAndErrors)
{
    RawFile file(page);
    ASSERT_EQ(file.open(), 0); // others may not write meanwhile
    RawFile other(page);
    EXPECT_EQ(other.open(), FileIsAlreadyLocked);
    // Removing fails while this object holds the file open; after close it succeeds, and a second
    // remove finds nothing.
    EXPECT_EQ(file.remove(), FileAlreadyOpen);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(file.remove(), 0);
    EXPECT_EQ(file.open(), FileNotFound);
    EXPECT_EQ(file.remove(), FileNotFound);

    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(ReadOnly | DenyNone), 0);
    EXPECT_EQ(file.get(0), RecordNotAvailable); // empty
    EXPECT_EQ(file.put(0), FileSystemError);    // opened for reading only
}

TEST(RawFile, NumbersAreLaidOutLittleEndian)
{
    struct Mixed : Record {
        Mixed() : Record("Mixed", "MIX", "") {}
        LongField L{this, "L"};
        ShortField S{this, "S"};
        ByteField B{this, "B"};
        RealField R{this, "R"};
        DecimalField D{this, "D", 9, 2};
        StringField T{this, "T", 3};
    } mixed;
    TempFolder folder;
    mixed.setFileName(folder.file("mixed.bin"));
    RawFile file(mixed);
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    // The sum of the field widths: long 4, short 2, byte 1, real 8, decimal 8 and string 3, giving
    // 26.
    EXPECT_EQ(file.recordLength(), 4 + 2 + 1 + 8 + 8 + 3);
    mixed.L = -2;
    mixed.S = 0x1234;
    mixed.B = 200;
    mixed.R = 1.0;
    mixed.D = 12.34;
    mixed.T = "ab";
    ASSERT_EQ(file.add(), 0);
    ASSERT_EQ(file.close(), 0);
    // The explicit length 26 is needed because the literal holds NUL bytes. 12.34 with two places
    // is stored as 1234 units in eight bytes, and "ab" is padded with a space to width 3.
    EXPECT_EQ(readAll(mixed.fileName()), std::string("\xFE\xFF\xFF\xFF"
                                                     "\x34\x12"
                                                     "\xC8"
                                                     "\0\0\0\0\0\0\xF0\x3F"
                                                     "\xD2\x04\0\0\0\0\0\0"
                                                     "ab ",
                                                     26));
    ASSERT_EQ(file.open(), 0);
    mixed.clear();
    ASSERT_EQ(file.get(0), 0);
    EXPECT_EQ(mixed.L.get(), -2);
    EXPECT_EQ(mixed.S.get(), 0x1234);
    EXPECT_EQ(mixed.B.get(), 200);
    EXPECT_EQ(mixed.R.get(), 1.0);
    EXPECT_EQ(mixed.D.units(), 1234);
    EXPECT_EQ(mixed.T.get(), "ab");
}

} // namespace
