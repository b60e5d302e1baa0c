#include "runtime/storage/tablefolder.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "runtime/storage/table.h"

namespace fs = std::filesystem;

namespace runtime::storage {
namespace {

// A refusal is recorded inside one SQLite call and read by the storage
// operation that made it, before anything else can run on this OS thread
// (fibers switch only while waiting for events, never inside storage).
thread_local std::string pendingRefusal;

void refuse(std::string_view path, std::string_view reason)
{
    pendingRefusal = std::string(path) + ": refused, " + std::string(reason);
}

constexpr std::string_view kSymbolicLink = "a symbolic link";
constexpr std::string_view kNotRegular = "not a regular file";

sqlite3_vfs* systemFiles = nullptr;
sqlite3_vfs confined{};
using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;

// Folders tables were opened from, as SQLite names them (symbolic links in
// the folder's own path resolved). Kept for the life of the process.
std::mutex foldersMutex;
std::set<std::string> tableFolders;

std::string_view folderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view baseNameOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Absolute, and no "", "." or ".." among its parts: the folder a name is in
// is then its text up to the last "/".
bool plainAbsolute(std::string_view path)
{
    if (path.size() < 2 || path.front() != '/')
        return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() > tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool journalName(std::string_view base)
{
    return endsWith(base, "-journal") || endsWith(base, "-wal") || endsWith(base, "-shm")
        || isSuperJournalName(std::string(base));
}

bool isTableFolder(std::string_view folder)
{
    std::lock_guard lock(foldersMutex);
    return tableFolders.count(std::string(folder)) != 0;
}

// A journal SQLite wants to open, test or delete: only in a table's folder.
bool journalAllowed(const char* name)
{
    const std::string_view path(name);
    if (!plainAbsolute(path) || !isTableFolder(folderOf(path))) {
        refuse(path, "outside the folder of the tables");
        return false;
    }
    if (!journalName(baseNameOf(path))) {
        refuse(path, "not a journal of a table");
        return false;
    }
    return true;
}

// Every open(2) SQLite's system layer makes: never through a symbolic link
// at the end of the path, never blocking, and only what a table's files
// are. The folder itself (opened to sync it) and the devices the system
// layer reads pass.
int confinedOpen(const char* path, int flags, int mode)
{
    const int fd = systemOpen(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == ELOOP)
            refuse(path, kSymbolicLink);
        return fd;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISREG(info.st_mode)) {
            if (!(flags & O_NONBLOCK))
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        const bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
        if (S_ISDIR(info.st_mode) && readOnly)
            return fd;
        if (S_ISCHR(info.st_mode) && readOnly
            && (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0))
            return fd;
    }
    ::close(fd);
    refuse(path, kNotRegular);
    errno = ENXIO;
    return -1;
}

int confinedFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    // The system layer resolves symbolic links; a table file that is one
    // would be used wherever it leads. The folder's own path may hold links.
    std::string path = name;
    if (!path.empty() && path.front() != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            path = std::string(cwd) + "/" + path;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        refuse(path, kSymbolicLink);
        return SQLITE_CANTOPEN;
    }
    return systemFiles->xFullPathname(systemFiles, name, size, out);
}

int confinedOpenFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    file->pMethods = nullptr;
    const bool table = flags & SQLITE_OPEN_MAIN_DB;
    if (name && !table && !journalAllowed(name))
        return SQLITE_CANTOPEN;
    const int rc = systemFiles->xOpen(systemFiles, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !name)
        return rc;
    if (table) {
        std::lock_guard lock(foldersMutex);
        tableFolders.emplace(folderOf(name));
    } else if ((flags & SQLITE_OPEN_SUPER_JOURNAL) && !(flags & SQLITE_OPEN_CREATE)) {
        // SQLite reads a super-journal whole into memory.
        sqlite3_int64 size = 0;
        if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size > sqlite3_int64(kMaxSuperJournalBytes)) {
            file->pMethods->xClose(file);
            file->pMethods = nullptr;
            refuse(name, "too large for a super-journal (" + std::to_string(size) + " bytes)");
            return SQLITE_CANTOPEN;
        }
    }
    return rc;
}

int confinedDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    if (!journalAllowed(name))
        return SQLITE_IOERR_DELETE;
    return systemFiles->xDelete(systemFiles, name, syncFolder);
}

int confinedAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    if (!journalAllowed(name)) {
        *result = 0;
        return SQLITE_IOERR_ACCESS;
    }
    return systemFiles->xAccess(systemFiles, name, flags, result);
}

} // namespace

void confineTableFiles()
{
    static std::once_flag once;
    std::call_once(once, [] {
        systemFiles = sqlite3_vfs_find(nullptr);
        if (!systemFiles)
            return;
        if (systemFiles->iVersion >= 3 && systemFiles->xGetSystemCall && systemFiles->xSetSystemCall) {
            systemOpen = reinterpret_cast<OpenCall>(systemFiles->xGetSystemCall(systemFiles, "open"));
            if (systemOpen)
                systemFiles->xSetSystemCall(systemFiles, "open", reinterpret_cast<sqlite3_syscall_ptr>(confinedOpen));
        }
        confined = *systemFiles;
        confined.pNext = nullptr;
        confined.zName = "korv-table-folder";
        confined.xOpen = confinedOpenFile;
        confined.xDelete = confinedDelete;
        confined.xAccess = confinedAccess;
        confined.xFullPathname = confinedFullPathname;
        sqlite3_vfs_register(&confined, 1);
    });
}

std::string takeFileRefusal()
{
    std::string refusal = std::move(pendingRefusal);
    pendingRefusal.clear();
    return refusal;
}

std::string plainFileRefusal(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode))
        return path + ": refused, " + std::string(kSymbolicLink);
    if (!S_ISREG(info.st_mode))
        return path + ": refused, " + std::string(kNotRegular);
    return {};
}

int openPlainFile(const std::string& path, int flags, unsigned mode, std::string* refusal)
{
    refusal->clear();
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (fd < 0) {
        if (errno == ELOOP)
            *refusal = path + ": refused, " + std::string(kSymbolicLink);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *refusal = path + ": refused, " + std::string(kNotRegular);
        return -1;
    }
    return fd;
}

bool isSuperJournalName(const std::string& name)
{
    const auto mark = name.rfind("-mj");
    // SQLite names it after the main file: "-mj" and nine hex digits.
    if (mark == std::string::npos || mark == 0 || name.size() - mark < 3 + 6 || name.size() - mark > 3 + 12)
        return false;
    return std::all_of(name.begin() + long(mark) + 3, name.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string newTableFileName(const std::string& path)
{
    static std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%x-%08x", unsigned(::getpid()), unsigned(random()));
    return path + std::string(kNewTableFileMark) + suffix;
}

namespace {

// Whether `name` is one newTableFileName gives: the mark, then hex, "-", hex.
bool isNewTableFileName(const std::string& name)
{
    const auto mark = name.rfind(kNewTableFileMark);
    if (mark == std::string::npos || mark == 0)
        return false;
    const std::string suffix = name.substr(mark + kNewTableFileMark.size());
    const auto dash = suffix.find('-');
    const auto hex = [](std::string_view part) {
        return !part.empty() && part.size() <= 8
            && std::all_of(part.begin(), part.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    };
    return dash != std::string::npos && hex(std::string_view(suffix).substr(0, dash))
        && hex(std::string_view(suffix).substr(dash + 1));
}

// SQLite ends a journal that took part in a commit over several files with
// the super-journal's name: 4 bytes of its length, 4 of its checksum and 8
// of magic follow it. The name a journal ends with, "" when it names none.
std::string superJournalNamedBy(const std::string& journal)
{
    static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::string refusal;
    const int fd = openPlainFile(journal, O_RDONLY, 0, &refusal);
    if (fd < 0)
        return {};
    std::string name;
    struct stat info {};
    unsigned char tail[16];
    if (::fstat(fd, &info) == 0 && info.st_size >= off_t(sizeof tail)
        && ::pread(fd, tail, sizeof tail, info.st_size - off_t(sizeof tail)) == ssize_t(sizeof tail)
        && std::memcmp(tail + 8, kMagic, sizeof kMagic) == 0) {
        const auto word = [&](int at) {
            return (std::uint32_t(tail[at]) << 24) | (std::uint32_t(tail[at + 1]) << 16)
                | (std::uint32_t(tail[at + 2]) << 8) | std::uint32_t(tail[at + 3]);
        };
        const std::uint32_t length = word(0);
        if (length > 0 && length <= PATH_MAX && off_t(length) <= info.st_size - off_t(sizeof tail)) {
            name.resize(length);
            if (::pread(fd, name.data(), length, info.st_size - off_t(sizeof tail) - off_t(length)) != ssize_t(length))
                name.clear();
            std::uint32_t checksum = word(4);
            for (char c : name)
                checksum -= std::uint32_t(static_cast<signed char>(c));
            if (checksum != 0)
                name.clear();
        }
    }
    ::close(fd);
    return name;
}

// Whether some connection, of this process or another, is writing the
// database `path`: it then holds SQLite's reserved lock or a stronger one.
// Asked through SQLite's own descriptor of the file (closing a second one
// would drop this process's locks on it).
bool inWriteTransaction(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    confineTableFiles();
    sqlite3* db = nullptr;
    bool writing = true; // when it cannot be told, as if it were
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_file* file = nullptr;
        int reserved = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods
            && file->pMethods->xCheckReservedLock(file, &reserved) == SQLITE_OK)
            writing = reserved != 0;
    }
    sqlite3_close_v2(db);
    takeFileRefusal();
    return writing;
}

// Reads a super-journal of at most kMaxSuperJournalBytes whole; false when it cannot.
bool readSuperJournal(const std::string& path, std::string& content)
{
    std::string refusal;
    const int fd = openPlainFile(path, O_RDONLY, 0, &refusal);
    if (fd < 0)
        return false;
    content.assign(kMaxSuperJournalBytes + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
        if (got == content.size())
            break;
    }
    ::close(fd);
    content.resize(got);
    return got <= kMaxSuperJournalBytes;
}

} // namespace

void removeLeftOverFiles(const std::string& folder)
{
    // Journal names in a super-journal are as SQLite wrote them: with the
    // folder's symbolic links resolved.
    std::error_code ec;
    const std::string resolved = fs::weakly_canonical(folder, ec).string();
    const auto now = std::chrono::system_clock::now();
    std::vector<std::string> superJournals, journals;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string path = it->path().string();
        // Only plain files are looked at; anything else under such a name is left alone, unread.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const auto age = now - std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
        if (isNewTableFileName(name)) {
            if (age > kStaleNewTableFileAge)
                ::unlink(path.c_str());
        } else if (isSuperJournalName(name)) {
            // A young one may belong to a commit that is running right now,
            // on a machine whose locks this one cannot see.
            if (age >= std::chrono::seconds(10) && info.st_size <= off_t(kMaxSuperJournalBytes))
                superJournals.push_back(path);
        } else if (endsWith(name, "-journal")) {
            journals.push_back(path);
        }
    }
    std::set<std::string> named; // super-journals the journals in the folder end with, once read
    bool namedRead = false;
    for (const std::string& path : superJournals) {
        std::string content;
        if (!readSuperJournal(path, content))
            continue;
        bool keep = false;
        if (content.empty()) {
            // A commit writes the names of its journals into its
            // super-journal before any journal names it, and its main file
            // is in a write transaction until it has deleted it. An empty
            // one that no journal names and whose commit is not running is
            // needed by nobody; one named by a journal (the names were lost
            // with the machine) decides that journal's rollback.
            if (!namedRead) {
                for (const std::string& journal : journals)
                    named.insert(superJournalNamedBy(journal));
                namedRead = true;
            }
            const std::string base = fs::path(path).filename().string();
            keep = named.count(resolved + "/" + base) != 0
                || inWriteTransaction(path.substr(0, path.size() - (base.size() - base.rfind("-mj"))));
        }
        // Delete one with names only when none of its journals exists any
        // more; one that names a file elsewhere is not of a commit in this folder.
        for (std::size_t start = 0; start < content.size() && !keep;) {
            std::size_t stop = content.find('\0', start);
            if (stop == std::string::npos)
                stop = content.size();
            const std::string journal = content.substr(start, stop - start);
            start = stop + 1;
            if (journal.empty())
                continue;
            struct stat child {};
            keep = !plainAbsolute(journal) || folderOf(journal) != resolved || ::lstat(journal.c_str(), &child) == 0;
        }
        if (!keep)
            ::unlink(path.c_str());
    }
}

} // namespace runtime::storage
