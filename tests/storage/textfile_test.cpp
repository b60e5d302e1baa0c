/*
 * Tests how TextFile reads a text file line by line into the one STRING field of a record, and
 * what byte count bytes() reports after open and after each line. The cases cover line ends,
 * encodings, a byte order mark, an end-of-file character and lines longer than the field. Other
 * tests cover an empty file, set() rewinding, the lock that keeps another runtime thread from
 * opening a file that is being read, and the errors for a missing file, a folder and a record
 * declared with two fields.
 */
#include "runtime/storage/textfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "exportfile_testing.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"

namespace {
using namespace runtime::storage;
using flatfiles::TempFolder;
using flatfiles::writeAll;

struct Lines : Record {
    Lines() : Record("Lines", "ASC1", "") {}
    // The length 255 is where long lines split. The "long line is split" case gives 255 'a'
    // characters and then the 10 'b' characters as a second line.
    StringField STRING{this, "STRING", 255};
};

struct Line {
    std::string text;
    std::int64_t bytes;
};

// Calls next() until it returns anything other than 0. After each line it stores the STRING field
// and bytes(), which at that point is the line's byte count including its line end, for example 6
// for "eins\r\n".
std::vector<Line> readLines(TextFile& file, Lines& record)
{
    std::vector<Line> lines;
    while (file.next() == 0)
        lines.push_back({record.STRING.get(), file.bytes()});
    return lines;
}

TEST(TextFile, LinesAndTheirByteCounts)
{
    const std::string longLine = std::string(255, 'a') + std::string(10, 'b');
    // 254 one-byte characters and two two-byte umlauts. The split comes after 255 characters: the
    // first line is 254 + 2 = 256 bytes and the second is "ü\n" = 3 bytes.
    const std::string longUmlauts = std::string(254, 'x') + "üü"; // 256 characters, 258 bytes
    struct Case {
        const char* label;
        std::string content;
        std::vector<Line> lines;
    } cases[] = {
        {"crlf", "eins\r\nzwei\r\n", {{"eins", 6}, {"zwei", 6}}},
        {"lf and no final line end", "eins\nzwei", {{"eins", 5}, {"zwei", 4}}},
        {"lone cr", "a\rb\r", {{"a", 2}, {"b", 2}}},
        {"empty lines stay", "a\n\n\nb\n", {{"a", 2}, {"", 1}, {"", 1}, {"b", 2}}},
        {"utf8", "Grüße\n", {{"Grüße", 8}}},
        {"windows-1252", "Gr\xFC\xDF" "e \x80\r\n", {{"Grüße €", 9}}},
        {"byte order mark", "\xEF\xBB\xBFHallo\n", {{"Hallo", 9}}},
        {"end-of-file character", "a\r\n\x1A", {{"a", 3}}},
        {"long line is split", longLine + "\r\n", {{std::string(255, 'a'), 255}, {std::string(10, 'b'), 12}}},
        {"split counts characters", longUmlauts + "\n", {{std::string(254, 'x') + "ü", 256}, {"ü", 3}}},
        {"trailing blanks are padding", "ab   \n", {{"ab", 6}}},
    };
    TempFolder folder;
    Lines record;
    record.setFileName(folder.file("info.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeAll(record.fileName(), c.content);
        TextFile file(record);
        ASSERT_EQ(file.open(), 0);
        // Right after open, bytes() is the size of the whole file. Only after next() does it
        // become the size of one line.
        EXPECT_EQ(file.bytes(), static_cast<std::int64_t>(c.content.size()));
        const std::vector<Line> lines = readLines(file, record);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i].text) << i;
            EXPECT_EQ(lines[i].bytes, c.lines[i].bytes) << i;
        }
        // Past the last line eof() holds and a further next() gives RecordNotAvailable, not 0.
        EXPECT_TRUE(file.eof());
        EXPECT_EQ(file.next(), RecordNotAvailable);
        EXPECT_EQ(file.close(), 0);
    }
}

TEST(TextFile, AnEmptyFileHasSizeZeroAndNoLines)
{
    TempFolder folder;
    Lines record;
    record.setFileName(folder.file("empty.txt"));
    writeAll(record.fileName(), "");
    TextFile file(record);
    ASSERT_EQ(file.open(), 0);
    EXPECT_EQ(file.bytes(), 0);
    record.STRING = "kept";
    // A next() that finds nothing leaves the record buffer as it was, so "kept" survives.
    EXPECT_EQ(file.next(), RecordNotAvailable);
    EXPECT_EQ(record.STRING.get(), "kept");
}

TEST(TextFile, SetReadsFromTheStartAgain)
{
    TempFolder folder;
    Lines record;
    record.setFileName(folder.file("again.txt"));
    writeAll(record.fileName(), "1\n2\n3\n");
    TextFile file(record);
    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(file.next(), 0);
    ASSERT_EQ(file.next(), 0);
    // set() goes back to the start after two lines were read, so the following next() gives line
    // "1" again and eof() is false.
    ASSERT_EQ(file.set(), 0);
    ASSERT_EQ(file.next(), 0);
    EXPECT_EQ(record.STRING.get(), "1");
    EXPECT_FALSE(file.eof());
}

TEST(TextFile, ReadingDeniesOthersUntilClosed)
{
    TempFolder folder;
    Lines record;
    record.setFileName(folder.file("info.txt"));
    writeAll(record.fileName(), "x\n");
    TextFile first(record);
    ASSERT_EQ(first.open(), 0);

    // Another station (runtime thread) opening the same file.
    runtime::ThreadData other;
    {
        runtime::ScopedThreadData as(other);
        TextFile second(record);
        // Both the default open and ReadOnly|DenyNone are refused while the first thread holds the
        // file open. The error text is also set.
        EXPECT_EQ(second.open(), FileIsAlreadyLocked);
        EXPECT_EQ(ERROR(), "File Is Already Locked");
        EXPECT_EQ(second.open(ReadOnly | DenyNone), FileIsAlreadyLocked);
    }
    // Opening a file that is already open fails with FileAlreadyOpen and leaves it open.
    EXPECT_EQ(first.open(), FileAlreadyOpen);
    EXPECT_TRUE(first.isOpen());
    ASSERT_EQ(first.close(), 0);
    {
        runtime::ScopedThreadData as(other);
        TextFile second(record);
        // Once the first thread closed it, the other thread's open succeeds.
        EXPECT_EQ(second.open(), 0);
    }
}

TEST(TextFile, MissingFileAndWrongDeclaration)
{
    TempFolder folder;
    Lines record;
    record.setFileName(folder.file("missing.txt"));
    TextFile file(record);
    EXPECT_EQ(file.open(), FileNotFound);
    EXPECT_EQ(ERROR(), "File Not Found");

    std::filesystem::create_directory(folder.file("folder.txt"));
    record.setFileName(folder.file("folder.txt"));
    // The path exists but is a directory. Open reports FileSystemError, and FILEERROR carries the
    // EISDIR message text.
    EXPECT_EQ(file.open(), FileSystemError); // a folder is no text file
    EXPECT_EQ(FILEERROR(), std::strerror(EISDIR));

    struct TwoFields : Record {
        TwoFields() : Record("T", "T", "") {}
        StringField A{this, "A", 10};
        LongField B{this, "B"};
    } two;
    two.setFileName(folder.file("x.txt"));
    writeAll(two.fileName(), "x\n");
    TextFile wrong(two);
    // A record with a string and a long field is refused with InvalidRecordDeclaration, although
    // the file itself exists.
    EXPECT_EQ(wrong.open(), InvalidRecordDeclaration);
}

} // namespace
