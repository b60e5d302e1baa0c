// Files planted in the shared table folder: journals that name files
// elsewhere, pipes and huge files under journal names, symbolic links in
// place of a table or its lock file. Each risky operation runs in a child
// process under an alarm, so a hang fails the test instead of stopping it;
// a folder beside the table folder must come out of it untouched.

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
namespace fs = std::filesystem;

// A folder that nothing done for a table may touch, holding a file to lose
// and a table of its own.
struct Outside {
    fs::path path;
    Outside()
    {
        std::string pattern = (fs::temp_directory_path() / "korv-outside-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
        std::ofstream(path / "victim.txt") << "keep me";
    }
    ~Outside()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Every entry of a folder with its kind, size, time and (for a small file)
// content's hash, links by where they lead.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0)
            continue;
        std::ostringstream out;
        out << (info.st_mode & S_IFMT) << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
            << info.st_mtim.tv_nsec;
        if (S_ISLNK(info.st_mode)) {
            out << " -> " << fs::read_symlink(it->path(), ec).string();
        } else if (S_ISREG(info.st_mode) && info.st_size < 1 << 20) {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            out << " content " << std::hash<std::string>{}(content.str());
        }
        entries[fs::relative(it->path(), folder, ec).string()] = out.str();
    }
    return entries;
}

// What a bounded operation ended with.
struct Outcome {
    bool finished = false; // false: it hung (or crashed)
    int code = -1;         // the storage error code
    std::string text;      // FILEERROR()
};

// Runs `operation` in a child process with its own runtime-thread data,
// killed after `seconds`.
Outcome bounded(const std::function<int()>& operation, int seconds = 10)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(120);
        ::close(fds[0]);
        ::alarm(unsigned(seconds));
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        const int code = operation();
        const std::string text = FILEERROR();
        (void)!::write(fds[1], text.data(), text.size());
        ::_exit(code);
    }
    ::close(fds[1]);
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 5);
    char buffer[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd poll{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&poll, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        outcome.text.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        ::usleep(1000);
    if (ended != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return outcome;
    }
    outcome.finished = WIFEXITED(status);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

int openPeople()
{
    People p;
    TableFile file(p);
    return file.open();
}

int createPeople()
{
    People p;
    TableFile file(p);
    return file.create();
}

// A rollback journal that SQLite takes for a crashed commit's (hot: its
// first byte is not zero) and that names `superJournal` as the commit's
// super-journal, in the form SQLite writes that name at the journal's end.
void plantJournal(const std::string& journal, const std::string& superJournal)
{
    std::string bytes(512, '\0');
    bytes[0] = 'x';
    bytes += superJournal;
    std::uint32_t checksum = 0;
    for (char c : superJournal)
        checksum += std::uint32_t(static_cast<signed char>(c));
    auto bigEndian = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(char((v >> shift) & 0xff));
    };
    bigEndian(std::uint32_t(superJournal.size()));
    bigEndian(checksum);
    bytes += std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    std::ofstream(journal, std::ios::binary) << bytes;
}

void makeFifo(const std::string& path)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// A file of `size` bytes that takes no room on disk.
void makeSparse(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// Dates a file back, so that nothing takes it for part of a running commit.
void makeOld(const std::string& path)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

struct PlantedFiles : ::testing::Test {
    testsupport::TempDir dir;
    Outside outside;
    // SQLite names the folder with the links in its path resolved.
    std::string folder = fs::canonical(dir.path()).string();
    std::string table = folder + "/PEOPLE.TPS";
    std::string journal = table + "-journal";
    std::string superJournal = table + "-mj0A1B2C3D9";

    void SetUp() override
    {
        People p;
        TableFile file(p);
        createAndOpen(file);
        addPeople(file, {"Meier", "Huber"});
        file.close();
        // A table elsewhere, which a link in the folder could lead to. Made
        // by another process: this one has never used that folder for a table.
        const std::string elsewhere = outside.file("REAL.TPS");
        ASSERT_TRUE(bounded([&] {
                        People q;
                        q.setFileName(elsewhere);
                        TableFile other(q);
                        if (other.create() != NoError || other.open() != NoError)
                            return 1;
                        addPeople(other, {"Elsewhere"});
                        return other.close();
                    }).finished);
        ASSERT_TRUE(fs::exists(elsewhere));
    }

    // What the table holds when nothing planted is left in the way.
    std::vector<std::string> rows()
    {
        People p;
        TableFile file(p);
        if (file.open() != NoError)
            return {FILEERROR()};
        file.set(p.KEYNAME);
        return readNames(file);
    }
};

TEST_F(PlantedFiles, JournalsNamingFilesTheyMustNotTouchAreRefusedByName)
{
    struct Case {
        const char* what;
        std::function<std::string(PlantedFiles&)> plant; // the file the refusal names
        const char* reason;
    };
    const Case cases[] = {
        {"an outside file as super-journal",
         [](PlantedFiles& t) {
             plantJournal(t.journal, t.outside.file("victim.txt"));
             return t.outside.file("victim.txt");
         },
         "outside the folder"},
        {"an outside pipe as super-journal",
         [](PlantedFiles& t) {
             makeFifo(t.outside.file("pipe"));
             plantJournal(t.journal, t.outside.file("pipe"));
             return t.outside.file("pipe");
         },
         "outside the folder"},
        {"a way out of the folder",
         [](PlantedFiles& t) {
             const std::string sneaky = t.folder + "/../" + t.outside.path.filename().string() + "/victim.txt";
             plantJournal(t.journal, sneaky);
             return sneaky;
         },
         "outside the folder"},
        {"another table as super-journal",
         [](PlantedFiles& t) {
             People other;
             other.setFileName("OTHER.TPS");
             TableFile file(other);
             createAndOpen(file);
             file.close();
             plantJournal(t.journal, t.folder + "/OTHER.TPS");
             return t.folder + "/OTHER.TPS";
         },
         "not a journal"},
        {"a pipe in the folder as super-journal",
         [](PlantedFiles& t) {
             makeFifo(t.superJournal);
             plantJournal(t.journal, t.superJournal);
             return t.superJournal;
         },
         "not a regular file"},
        {"a huge super-journal",
         [](PlantedFiles& t) {
             makeSparse(t.superJournal, off_t(2) << 30);
             plantJournal(t.journal, t.superJournal);
             return t.superJournal;
         },
         "too large"},
        {"a pipe as the journal",
         [](PlantedFiles& t) {
             makeFifo(t.journal);
             return t.journal;
         },
         "not a regular file"},
        {"a link to an outside file as the journal",
         [](PlantedFiles& t) {
             plantJournal(t.outside.file("journal"), "");
             fs::create_symlink(t.outside.file("journal"), t.journal);
             return t.journal;
         },
         "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string named = c.plant(*this);
        const auto before = snapshot(outside.path);
        const Outcome outcome = bounded(openPeople);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.code, FileSystemError);
        EXPECT_NE(outcome.text.find(named), std::string::npos) << outcome.text;
        EXPECT_NE(outcome.text.find(c.reason), std::string::npos) << outcome.text;
        EXPECT_EQ(snapshot(outside.path), before);
        // What the journal named is still there, and so are the table's rows.
        EXPECT_TRUE(fs::exists(fs::symlink_status(named))) << named;
        std::error_code ec;
        for (const auto& planted : {journal, superJournal, outside.file("pipe")})
            fs::remove(planted, ec);
        EXPECT_EQ(rows(), (std::vector<std::string>{"Huber", "Meier"}));
    }
}

TEST_F(PlantedFiles, LinksAndPipesInPlaceOfATableOrItsLockFileAreRefused)
{
    struct Case {
        const char* suffix; // "" the table, ".lock" its lock file
        const char* leadsTo; // a link to this file of the outside folder; nullptr: a pipe
        bool create;         // CREATE rather than OPEN
    };
    const Case cases[] = {
        {"", "NEW.TPS", false},    {"", "NEW.TPS", true},      // dangling
        {"", "REAL.TPS", false},   {"", "REAL.TPS", true},     // a table elsewhere
        {"", nullptr, false},      {".lock", "NEW.lock", false},
        {".lock", "victim.txt", true}, {".lock", nullptr, false},
    };
    People p;
    TableFile keep(p);
    for (const Case& c : cases) {
        const std::string named = table + c.suffix;
        SCOPED_TRACE(named + (c.leadsTo ? std::string(" -> ") + c.leadsTo : std::string(" as a pipe"))
                     + (c.create ? ", created" : ", opened"));
        std::error_code ec;
        fs::remove(table, ec);
        fs::remove(table + ".lock", ec);
        createAndOpen(keep);
        keep.close();
        fs::remove(named, ec);
        if (c.leadsTo)
            fs::create_symlink(outside.file(c.leadsTo), named);
        else
            makeFifo(named);
        const auto before = snapshot(outside.path);
        const Outcome outcome = bounded(c.create ? createPeople : openPeople);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.code, FileSystemError);
        EXPECT_NE(outcome.text.find(named), std::string::npos) << outcome.text;
        EXPECT_EQ(snapshot(outside.path), before);
    }
}

TEST_F(PlantedFiles, LeftOverSuperJournalsAreClearedOnlyWhenTheyArePlainAndOurs)
{
    const std::string pipe = table + "-mj0000000F1";
    const std::string huge = table + "-mj0000000F2";
    const std::string stale = table + "-mj0000000F3";
    const std::string live = table + "-mj0000000F4";
    const std::string foreign = table + "-mj0000000F5";
    makeFifo(pipe);
    makeSparse(huge, off_t(2) << 30);
    auto write = [](const std::string& path, const std::string& names) {
        std::ofstream(path, std::ios::binary) << names;
        makeOld(path);
    };
    write(stale, folder + "/PEOPLE.TPS-journal" + std::string(1, '\0') + folder + "/GONE.TPS-journal" + std::string(1, '\0'));
    std::ofstream(folder + "/STILL.TPS-journal") << "x";
    write(live, folder + "/STILL.TPS-journal" + std::string(1, '\0'));
    write(foreign, outside.file("victim.txt") + std::string(1, '\0'));
    makeOld(pipe);
    makeOld(huge);

    const auto before = snapshot(outside.path);
    const Outcome outcome = bounded(openPeople);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.code, NoError) << outcome.text;
    EXPECT_FALSE(fs::exists(stale));
    for (const auto& kept : {pipe, huge, live, foreign})
        EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
    EXPECT_EQ(snapshot(outside.path), before);
}

// A commit over several files that ended before it wrote the names of its
// journals into its super-journal leaves it empty. Such a one goes once no
// station can need it: when no journal names it (a journal that does is
// rolled back only while it is there) and no commit on its main file is
// running (one that is may be about to write the names). Files a station
// left half made while making a missing table go after a minute.
TEST_F(PlantedFiles, LeftOversOfEndedStationsGoOnceNobodyCanNeedThem)
{
    const std::string live = folder + "/LIVE.TPS";
    {
        People p;
        p.setFileName(live);
        TableFile file(p);
        createAndOpen(file);
        file.close();
    }
    // Another station is in the middle of a commit on LIVE.TPS.
    ChildProcess committing([&](const std::function<void()>& ready) {
        People p;
        p.setFileName(live);
        TableFile file(p);
        if (file.open() == NoError && file.stream() == NoError)
            ready();
        ::pause();
    });
    ASSERT_TRUE(committing.waitReady());
    const std::string emptyStale = table + "-mj00000A9F1", emptyYoung = table + "-mj00000A9F2",
                      emptyNamed = table + "-mj00000A9F3", emptyOfLive = live + "-mj00000A9F4";
    const std::string newStale = table + ".new-1f2e-0badcafe", newYoung = table + ".new-1f2f-00c0ffee",
                      newFolder = table + ".new-1f30-0ddba11";
    for (const std::string& path : {emptyStale, emptyYoung, emptyNamed, emptyOfLive, newStale, newYoung}) {
        std::ofstream(path, std::ios::binary) << (path.find(".new-") != std::string::npos ? "half made" : "");
        makeOld(path);
    }
    fs::create_directory(newFolder);
    makeOld(newFolder);
    const auto ageBy = [](const std::string& path, int seconds) {
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - seconds;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    ageBy(emptyYoung, 2);
    ageBy(newYoung, 30);
    // A journal of another table that names one of them, as after a crash
    // of the machine that lost the names written into it.
    plantJournal(folder + "/OTHER.TPS-journal", emptyNamed);

    const Outcome outcome = bounded(openPeople);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.code, NoError) << outcome.text;
    for (const std::string& gone : {emptyStale, newStale})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    for (const std::string& kept : {emptyYoung, emptyNamed, emptyOfLive, newYoung, newFolder})
        EXPECT_TRUE(fs::exists(kept)) << kept;

    // Once the commit has ended, its empty super-journal is needed by nobody.
    committing.kill();
    ASSERT_TRUE(bounded(openPeople).finished);
    EXPECT_FALSE(fs::exists(emptyOfLive));
    EXPECT_TRUE(fs::exists(emptyNamed));
}

} // namespace
