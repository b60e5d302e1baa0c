#include "runtime/storage/exportfile.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/childprocess.h"
#include "../support/germanlocale.h"
#include "../support/tempdir.h"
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
    const struct {
        std::string utf8, bytes;
    } broken[] = {
        {"a\xFF" "b", "a?b"},
        {"a\xC3", "a?"},              // cut off
        {"\xC3(\xC2", "?(?"},        // no continuation
        {"\xC2\x80\xC2\x9F", "??"},  // C1 controls: no character of the code page
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
        {"\xC1\xBF", "??"},          // an overlong ASCII letter
        {"\xED\xA0\x80x", "???x"},   // a surrogate
    };
    for (const auto& c : broken)
        EXPECT_EQ(utf8ToWindows1252(c.utf8), c.bytes) << ::testing::PrintToString(c.utf8);
}

// Text pasted from other programs often holds a base letter and a combining
// mark; the file holds the one character the pair shows.
TEST(ExportText, DecomposedLettersAreComposedBeforeTheCodePage)
{
    struct Case {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"Mu\u0308ller", "M\xFCller"},                 // u + combining diaeresis
        {"Ko\u0308ln", "K\xF6ln"},
        {"A\u0308rger O\u0308l U\u0308bel", "\xC4rger \xD6l \xDC" "bel"},
        {"Jose\u0301 Franc\u0327ois", "Jos\xE9 Fran\xE7ois"}, // acute, cedilla
        {"Mu\u0308ller Müller", "M\xFCller M\xFCller"},   // both forms in one text
        {"\u212B", "\xC5"},                             // a singleton: the Angstrom sign is Å
        {"q\u0308", "q?"},                              // no composed letter exists: the mark is lost
        {"\u0308x", "?x"},                              // a mark with nothing before it
        {"Mu\u0308\xFFller", "M\xFC?ller"},            // a stray byte beside it stays a byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(composedUtf8("Mu\u0308ller"), "Müller");
    EXPECT_EQ(composedUtf8("Müller"), "Müller");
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

// ---------------------------------------------------------------------------
// Replacing a file whole

using testsupport::fileNamesIn;

TEST(FileReplacement, TheTargetChangesOnlyAtCommitAndInOneStep)
{
    TempFolder folder;
    const std::string target = folder.file("ADREXP.CSV");
    flatfiles::writeAll(target, "alte Datei\r\n");
    ::chmod(target.c_str(), 0640);
    {
        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(target), NoError);
        EXPECT_TRUE(replacement.replacesAFile());
        EXPECT_EQ(std::filesystem::path(replacement.temporary()).parent_path(), folder.path())
            << "beside the target, so the rename stays on one file system";
        flatfiles::writeAll(replacement.temporary(), "neue Datei\r\n");
        EXPECT_EQ(flatfiles::readAll(target), "alte Datei\r\n");
        ASSERT_EQ(replacement.commit(), NoError);
        EXPECT_EQ(replacement.temporary(), "");
    }
    EXPECT_EQ(flatfiles::readAll(target), "neue Datei\r\n");
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"ADREXP.CSV"});
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file's mode stays";
}

TEST(FileReplacement, DiscardOrAnEndWithoutCommitLeavesTheFolderAsItWas)
{
    TempFolder folder;
    const std::string target = folder.file("ADREXP.DBF");
    flatfiles::writeAll(target, "vorher");
    {
        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(target), NoError);
        flatfiles::writeAll(replacement.temporary(), "halb");
        replacement.discard();
        EXPECT_EQ(replacement.temporary(), "");
    }
    {
        FileReplacement abandoned;
        ASSERT_EQ(abandoned.begin(target), NoError);
        ASSERT_EQ(abandoned.begin(target), NoError) << "a second begin drops the first temporary file";
        flatfiles::writeAll(abandoned.temporary(), "halb");
    }
    {
        FileReplacement fresh;
        ASSERT_EQ(fresh.begin(folder.file("NEU.CSV")), NoError);
        EXPECT_FALSE(fresh.replacesAFile());
    }
    EXPECT_EQ(flatfiles::readAll(target), "vorher");
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"ADREXP.DBF"});
}

TEST(FileReplacement, ALinkKeepsPointingAtTheReplacedFile)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "ziel");
    const std::string real = folder.file("ziel/ADREXP.CSV");
    flatfiles::writeAll(real, "alt");
    const std::string link = folder.file("verweis.csv");
    std::filesystem::create_symlink(real, link);
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(link), NoError);
    EXPECT_EQ(std::filesystem::path(replacement.temporary()).parent_path(), folder.path() / "ziel");
    flatfiles::writeAll(replacement.temporary(), "neu");
    ASSERT_EQ(replacement.commit(), NoError);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(flatfiles::readAll(real), "neu");
}

TEST(FileReplacement, ATargetThatIsNoRegularFileIsRefused)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "ordner");
    struct Case {
        std::string target;
        int error;
    } cases[] = {
        {folder.file("ordner"), EISDIR},
        {"/dev/full", EINVAL},
        {folder.file("fehlt/ADREXP.CSV"), ENOENT},
    };
    for (const Case& c : cases) {
        FileReplacement replacement;
        EXPECT_EQ(replacement.begin(c.target), FileSystemError) << c.target;
        EXPECT_EQ(FILEERRORCODE(), std::to_string(c.error)) << c.target;
        EXPECT_EQ(FILEERROR(), std::strerror(c.error)) << c.target;
        EXPECT_EQ(replacement.temporary(), "");
    }
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"ordner"});
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// A file the user may not write is not replaced behind its back, even in
// a folder where new files may be made.
TEST(FileReplacement, AWriteProtectedTargetIsRefused)
{
    TempFolder folder;
    const std::string target = folder.file("ADREXP.CSV");
    flatfiles::writeAll(target, "geschützt");
    ::chmod(target.c_str(), 0444);
    ::chmod(folder.path().c_str(), 0777);
    // As another user than the file's owner when the test runs as root.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(255);
        FileReplacement replacement;
        const int code = replacement.begin(target);
        const bool refused = code == FileSystemError && FILEERRORCODE() == "13" && replacement.temporary().empty();
        ::_exit(refused ? 1 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(flatfiles::readAll(target), "geschützt");
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"ADREXP.CSV"});
}

// The target turned into a folder while the file was written: the rename
// fails, the temporary file goes and the folder stays.
TEST(FileReplacement, AFailedRenameRemovesTheTemporaryFile)
{
    TempFolder folder;
    const std::string target = folder.file("ADREXP.CSV");
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target), NoError);
    flatfiles::writeAll(replacement.temporary(), "neu");
    std::filesystem::create_directory(target);
    std::filesystem::create_directory(folder.path() / "ADREXP.CSV" / "inhalt");
    EXPECT_EQ(replacement.commit(), FileSystemError);
    EXPECT_EQ(replacement.temporary(), "");
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"ADREXP.CSV"});
    EXPECT_TRUE(std::filesystem::is_directory(target));
}

// A writer killed while it wrote left its temporary file; the next
// replacement of that target removes it. Only a file of this naming whose
// process is gone, nobody holds and that has been still for a while goes:
// never a live writer's, another target's, a folder, nor what merely looks
// alike.
TEST(FileReplacement, TheNextReplacementRemovesWhatAKilledWriterLeft)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string target = folder.file("ADREXP.CSV");
    flatfiles::writeAll(target, "alte Datei\r\n");
    const std::string parent = std::to_string(::getppid()), own = std::to_string(::getpid());
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {"ADREXP.CSV.tmp-2147483000-aB3dEf9x", false}, // no such process
        {"ADREXP.CSV.tmp-" + parent + "-aB3dEf9x", true}, // its process runs
        {"ADREXP.CSV.tmp-" + own + "-aB3dEf9x", true},    // this process writes it
        {"ADREXP.CSV.tmp-2147483000-gehalten", true},     // someone holds its lock
        {"ADREXP.CSV.tmp-2147483000-gerade", true},       // it changed a moment ago
        {"ADREXP.CSV.tmp-2147483000-ordner", true},       // a folder
        {"ADREXP.DBF.tmp-2147483000-aB3dEf9x", true},     // another target's
        {"ADREXP.CSV.tmp-aB3dEf9x", true},                // no process named
        {"ADREXP.CSV.tmp-x2147483000-aB3dEf9x", true},
    };
    for (const auto& c : cases) {
        const fs::path path = folder.path() / c.name;
        if (c.name.ends_with("ordner"))
            fs::create_directory(path);
        else
            flatfiles::writeAll(path.string(), "Adressen eines abgebrochenen Exports");
        if (!c.name.ends_with("gerade"))
            fs::last_write_time(path, longAgo);
    }
    const int held = ::open((folder.path() / "ADREXP.CSV.tmp-2147483000-gehalten").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    {
        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(target), NoError);
        EXPECT_EQ(fs::path(replacement.temporary()).filename().string().rfind("ADREXP.CSV.tmp-" + own + "-", 0), 0u);
        for (const auto& c : cases)
            EXPECT_EQ(fs::exists(folder.path() / c.name), c.stays) << c.name;
        flatfiles::writeAll(replacement.temporary(), "neue Datei\r\n");
        ASSERT_EQ(replacement.commit(), NoError);
    }
    ::close(held);
    EXPECT_EQ(flatfiles::readAll(target), "neue Datei\r\n");
}

// As it happens: a process killed while it writes the export, and a later
// export of the same file by another process.
TEST(FileReplacement, AnExportAfterAKilledOneLeavesOnlyTheFile)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string target = folder.file("ADREXP.CSV");
    flatfiles::writeAll(target, "alte Datei\r\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Bound to the test: a writer left paused by a failing test dies with it.
    const pid_t writer = testsupport::forkBoundChild();
    if (writer == 0) {
        // Writes its temporary file as the export does, holding it open and
        // locked, until it is killed.
        FileReplacement replacement;
        if (replacement.begin(target) != NoError)
            ::_exit(1);
        FileHandle file;
        if (file.open(replacement.temporary(), ReadWrite) != NoError || file.append("halber Export\r\n") != NoError)
            ::_exit(1);
        const char yes = 'j';
        (void)::write(ready[1], &yes, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    std::vector<std::string> left = fileNamesIn(folder.path());
    ASSERT_EQ(left.size(), 2u);
    const fs::path temporary = folder.path() / left[left[0] == "ADREXP.CSV" ? 1 : 0];
    {
        // While it writes, the file is its own.
        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(target), NoError);
        EXPECT_TRUE(fs::exists(temporary));
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(fileNamesIn(folder.path()).size(), 2u) << "killed, it leaves its temporary file";
    // Some seconds later.
    fs::last_write_time(temporary, fs::file_time_type::clock::now() - std::chrono::seconds(11));
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target), NoError);
    flatfiles::writeAll(replacement.temporary(), "neue Datei\r\n");
    ASSERT_EQ(replacement.commit(), NoError);
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"ADREXP.CSV"});
    EXPECT_EQ(flatfiles::readAll(target), "neue Datei\r\n");
}

} // namespace
