#include "runtime/settings/inifile.h"

#include "runtime/settings/inidocument.h"
#include "runtime/text/characters.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace runtime::settings {

namespace {

// How long PUTINI waits for another writer before it gives up.
constexpr auto kLockWait = std::chrono::seconds(5);

bool validName(std::string_view name, bool section)
{
    if (name.empty() || text::characterCount(name) > kMaxNameLength)
        return false;
    for (char c : name)
        if (c == '\n' || c == '\r' || c == '\0' || (section ? c == ']' : c == '='))
            return false;
    // A name made of blanks only would be read back as no name, and a key that
    // starts like a comment or a section header would be read back as one.
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    return section || (name[first] != ';' && name[first] != '#' && name[first] != '[');
}

// The first `limit` characters of a UTF-8 text.
std::string cutToCharacters(std::string_view value, std::size_t limit)
{
    if (value.size() <= limit)
        return std::string(value);
    std::size_t count = 0, pos = 0;
    while (pos < value.size() && count < limit) {
        ++pos;
        while (pos < value.size() && (static_cast<unsigned char>(value[pos]) & 0xC0) == 0x80)
            ++pos;
        ++count;
    }
    return std::string(value.substr(0, pos));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

enum class ReadState { Missing, Read, Damaged, Unreadable };

ReadState readFile(const std::filesystem::path& path, std::string& content, mode_t* mode = nullptr)
{
    content.clear();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT ? ReadState::Missing : ReadState::Unreadable;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return ReadState::Unreadable;
    if (mode)
        *mode = info.st_mode & 07777;
    // A folder, a pipe or a device under our name is nothing we can read or replace.
    if (!S_ISREG(info.st_mode))
        return ReadState::Unreadable;
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize)
        return ReadState::Damaged;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadState::Unreadable;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > kMaxFileSize)
            return ReadState::Damaged;
    }
    if (content.find('\0') != std::string::npos)
        return ReadState::Damaged;
    return ReadState::Read;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder)
{
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// Replaces the file with `content` so that a crash leaves the old or the new
// file. A new file (mode -1) gets 0666 less the umask; an existing one keeps
// its own mode.
bool replaceFile(const std::filesystem::path& path, std::string_view content, int mode)
{
    static std::atomic<unsigned> counter{0};
    const std::string temporary = path.string() + ".tmp-" + std::to_string(::getpid()) + "-"
                                  + std::to_string(counter.fetch_add(1));
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0)
        return false;
    const bool written = (mode < 0 || ::fchmod(fd.get(), static_cast<mode_t>(mode)) == 0) && writeAll(fd.get(), content)
                         && ::fsync(fd.get()) == 0;
    const bool closed = ::close(fd.release()) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

// Temporary files are only ever made under the lock and are gone when their
// writer lets go of it, so one found while holding the lock was left by a
// writer that crashed.
void removeLeftoverTemporaries(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0)
            ::unlink(it->path().c_str());
    }
}

// Holds an exclusive lock on "<file>.lock" for its lifetime. Open file
// description locks conflict between processes and between threads of this
// process alike, and vanish with a process that dies holding them.
class WriterLock {
public:
    explicit WriterLock(const std::filesystem::path& path)
        : fd_(::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666))
    {
        if (fd_.get() < 0)
            return;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        // Polling instead of a blocking wait, so that a writer that hangs
        // cannot stop this one forever.
        while (::fcntl(fd_.get(), F_OFD_SETLK, &lock) != 0) {
            if ((errno != EAGAIN && errno != EACCES && errno != EINTR)
                || std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        held_ = true;
    }
    bool held() const { return held_; }

private:
    FileDescriptor fd_;
    bool held_ = false;
};

} // namespace

std::optional<std::filesystem::path> settingsFilePath(std::string_view fileName)
{
    if (fileName.empty() || fileName.size() > kMaxFileNameLength || text::characterCount(fileName) > kMaxFileNameLength)
        return std::nullopt;
    std::string name(fileName);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.find('\0') != std::string::npos)
        return std::nullopt;
    while (name.size() >= 2 && name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name.empty() || name.back() == '/')
        return std::nullopt;
    return std::filesystem::path(name);
}

std::string GETINI(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::string_view fileName)
{
    const auto path = settingsFilePath(fileName);
    if (!path || !validName(section, true) || !validName(key, false))
        return std::string(defaultValue);
    std::string content;
    if (readFile(*path, content) != ReadState::Read)
        return std::string(defaultValue);
    const auto value = IniDocument::parse(content).value(section, key);
    if (!value)
        return std::string(defaultValue);
    return cutToCharacters(*value, kMaxValueLength);
}

bool PUTINI(std::string_view section, std::string_view key, std::string_view value, std::string_view fileName)
{
    const auto path = settingsFilePath(fileName);
    if (!path || !validName(section, true) || !validName(key, false))
        return false;
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    const std::string kept = cutToCharacters(value, kMaxValueLength);

    WriterLock lock(*path);
    if (!lock.held())
        return false;
    removeLeftoverTemporaries(*path);
    std::string content;
    mode_t existingMode = 0;
    const ReadState state = readFile(*path, content, &existingMode);
    if (state == ReadState::Unreadable)
        return false;
    const int mode = state == ReadState::Missing ? -1 : static_cast<int>(existingMode);
    if (state == ReadState::Damaged) {
        // Keep what was there for whoever wants to look at it; start afresh.
        std::error_code ignored;
        std::filesystem::copy_file(*path, path->string() + ".damaged",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        content.clear();
    }
    IniDocument document = IniDocument::parse(content);
    if (document.value(section, key) == kept && state == ReadState::Read)
        return true;
    document.setValue(section, key, kept);
    return replaceFile(*path, document.text(), mode);
}

} // namespace runtime::settings
