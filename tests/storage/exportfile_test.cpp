#include "runtime/storage/exportfile.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "../support/germanlocale.h"
#include "exportfile_testing.h"
#include "runtime/storage/csv.h"
#include "runtime/storage/dbase.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/rawfile.h"

namespace {
using namespace runtime::storage;
using flatfiles::TempFolder;

TEST(ExportText, Windows1252BothWays)
{
    struct Case {
        std::string utf8, bytes, back;
    } cases[] = {
        {"Müller & Söhne", "M\xFCller & S\xF6hne", "Müller & Söhne"},
        {"ÄÖÜäöüß", "\xC4\xD6\xDC\xE4\xF6\xFC\xDF", "ÄÖÜäöüß"},
        {"€ „x“ – …", "\x80 \x84x\x93 \x96 \x85", "€ „x“ – …"},
        {"Łódź 日本", "?\xF3" "d? ??", "?ód? ??"}, // outside the code page
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(windows1252ToUtf8(c.bytes), c.back) << c.utf8;
    }
    // Bytes that are not UTF-8 in a buffer are not characters of any code page.
    EXPECT_EQ(utf8ToWindows1252("a\xFF" "b"), "a?b");
}

TEST(ExportText, LinesAreUtf8WhenValidElseWindows1252)
{
    EXPECT_EQ(decodeTextBytes("Grüße"), "Grüße");
    EXPECT_EQ(decodeTextBytes("Gr\xFC\xDF" "e"), "Grüße");
    EXPECT_EQ(decodeTextBytes("\xC3"), "Ã"); // a cut-off sequence is no UTF-8
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // an overlong form
    EXPECT_TRUE(isValidUtf8("plain ASCII"));
}

struct Kinds {
    struct Row : Record {
        Row() : Record("Row", "ROW", "") {}
        LongField NR{this, "NR"};
        StringField NAME{this, "NAME", 10};
    } row;
    std::vector<std::pair<const char*, std::function<int()>>> creates{
        {"dBase III", [this] { return DBaseFile(row, DBaseFile::Version::DBase3).create(); }},
        {"dBase IV", [this] { return DBaseFile(row, DBaseFile::Version::DBase4).create(); }},
        {"csv", [this] { return CsvFile(row).create(); }},
        {"raw", [this] { return RawFile(row).create(); }},
    };
};

TEST(ExportFiles, CreateInAMissingFolderIsASystemError)
{
    TempFolder folder;
    Kinds kinds;
    kinds.row.setFileName(folder.file("missing/EXPORT.DAT"));
    for (const auto& [label, create] : kinds.creates) {
        EXPECT_EQ(create(), FileSystemError) << label;
        EXPECT_EQ(FILEERRORCODE(), "2") << label;
        EXPECT_EQ(FILEERROR(), std::strerror(ENOENT)) << label;
    }
}

// A system error reads in the language the user's environment names for
// messages, also while the process keeps the C library in the C locale (as
// the program may, for its numbers), and in English where it names English.
TEST(ExportFiles, SystemErrorsSpeakTheUsersLanguage)
{
    testsupport::GermanLocale german;
    ASSERT_TRUE(german.active());
    std::setlocale(LC_ALL, "C");
    struct Case {
        int error;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {ENOENT, "Datei oder Verzeichnis nicht gefunden", "No such file or directory"},
        {EACCES, "Keine Berechtigung", "Permission denied"},
        {EISDIR, "Ist ein Verzeichnis", "Is a directory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemErrorText(c.error), c.german)
            << "the German texts of the C library come with scripts/install-deps.sh";

    TempFolder folder;
    Kinds kinds;
    kinds.row.setFileName(folder.file("missing/EXPORT.DAT"));
    EXPECT_EQ(kinds.creates.front().second(), FileSystemError);
    EXPECT_EQ(FILEERROR(), "Datei oder Verzeichnis nicht gefunden");

    ::setenv("LC_ALL", "C", 1);
    for (const Case& c : cases)
        EXPECT_EQ(systemErrorText(c.error), c.english);
}

TEST(ExportFiles, CreateInAReadOnlyFolderIsASystemError)
{
    TempFolder folder;
    Kinds kinds;
    kinds.row.setFileName(folder.file("EXPORT.DAT"));
    for (const auto& [label, create] : kinds.creates) {
        const int result = flatfiles::inReadOnlyFolder(folder.path(), [&create = create] {
            const int code = create();
            // Only the refusal we expect counts: code 90 for "Permission denied".
            return code == FileSystemError && FILEERRORCODE() == "13" && FILEERROR() == std::strerror(EACCES) ? 1 : 100 + code;
        });
        EXPECT_EQ(result, 1) << label;
        EXPECT_FALSE(std::filesystem::exists(kinds.row.fileName())) << label;
    }
}

TEST(ExportFiles, CreateReplacesAnOldFileButNotOneInUse)
{
    TempFolder folder;
    Kinds kinds;
    kinds.row.setFileName(folder.file("EXPORT.CSV"));
    flatfiles::writeAll(kinds.row.fileName(), "old contents\r\n");
    CsvFile file(kinds.row);
    ASSERT_EQ(file.create(), 0);
    EXPECT_EQ(flatfiles::readAll(kinds.row.fileName()), "");

    // Another station has it open and denies others.
    flatfiles::writeAll(kinds.row.fileName(), "1,\"a\"\r\n");
    RawFile holder(kinds.row);
    ASSERT_EQ(holder.open(ReadWrite | DenyAll), 0);
    EXPECT_EQ(file.create(), FileIsAlreadyLocked);
    EXPECT_EQ(flatfiles::readAll(kinds.row.fileName()), "1,\"a\"\r\n");
}

} // namespace
