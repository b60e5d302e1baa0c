#include "runtime/storage/exportfile.h"

#include <unicode/normalizer2.h>
#include <unicode/bytestream.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/base/leftbehind.h"
#include "runtime/storage/errors.h"
#include "runtime/text/characters.h"

namespace runtime::storage {
namespace {

// Appending while streaming collects this much before writing it out.
constexpr std::size_t kBufferLimit = 1 << 18;
constexpr std::size_t kReadBlock = 1 << 16;

// Length of the valid UTF-8 sequence at text[pos], 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos, char32_t& cp)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t need;
    char32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        need = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + need >= text.size())
        return 0;
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return need + 1;
}

int writeAll(int fd, std::int64_t offset, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), data.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return setSystemError(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return NoError;
}

// Below U+0300 every character is composed already and composes with
// nothing before it; their UTF-8 lead bytes all lie below CC.
bool mayNeedComposing(std::string_view utf8)
{
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0xCC)
            return true;
    return false;
}

} // namespace

std::string composedUtf8(std::string_view utf8)
{
    if (!mayNeedComposing(utf8))
        return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    std::string out;
    if (U_SUCCESS(status)) {
        icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(utf8.size()));
        nfc->normalizeUTF8(0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())), sink, nullptr, status);
    }
    // Without ICU's data the text goes out as it is rather than not at all.
    return U_SUCCESS(status) ? out : std::string(utf8);
}

char* putWindows1252(char* to, std::string_view utf8, bool doubleQuotes, bool composed)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080, quotes = 0x2222222222222222;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Eight ASCII bytes without a quote to double go over as they are.
        if (pos + 8 <= utf8.size()) {
            std::uint64_t bytes;
            std::memcpy(&bytes, utf8.data() + pos, 8);
            const std::uint64_t quoteless = bytes ^ quotes; // a zero byte where a quote was
            if ((bytes & highs) == 0 && (!doubleQuotes || ((quoteless - ones) & ~quoteless & highs) == 0)) {
                std::memcpy(to, &bytes, 8);
                to += 8;
                pos += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        if (lead < 0x80) {
            if (lead == '"' && doubleQuotes)
                *to++ = '"';
            *to++ = static_cast<char>(lead);
            ++pos;
            continue;
        }
        // The letters of Western Europe (U+00A0 to U+00FF) keep their number.
        if ((lead == 0xC2 || lead == 0xC3) && pos + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[pos + 1]);
            if ((next & 0xC0) == 0x80 && (lead == 0xC3 || next >= 0xA0)) {
                *to++ = static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
                pos += 2;
                continue;
            }
        }
        // From U+0300 on a character may compose with the one before it,
        // which may be ASCII: the whole text is to be composed first.
        if (!composed && lead >= 0xCC)
            return nullptr;
        char32_t cp;
        const std::size_t length = utf8SequenceLength(utf8, pos, cp);
        if (length == 0) {
            // Not UTF-8 at all: a byte of unknown meaning.
            *to++ = '?';
            ++pos;
            continue;
        }
        const int code = text::toWindows1252(cp);
        *to++ = code < 0 ? '?' : static_cast<char>(code);
        pos += length;
    }
    return to;
}

void appendWindows1252(std::string& out, std::string_view input)
{
    // Every character takes a byte at most, however many it had.
    const std::size_t start = out.size();
    out.resize(start + input.size());
    if (char* end = putWindows1252(out.data() + start, input, false, false)) {
        out.resize(static_cast<std::size_t>(end - out.data()));
        return;
    }
    const std::string composed = composedUtf8(input);
    out.resize(start + composed.size());
    out.resize(static_cast<std::size_t>(putWindows1252(out.data() + start, composed, false, true) - out.data()));
}

std::string utf8ToWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendWindows1252(out, utf8);
    return out;
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            out.push_back(c);
            continue;
        }
        char32_t cp = text::fromWindows1252(code);
        if (cp == 0)
            cp = code; // the five codes the code page leaves open keep their number
        text::appendUtf8(out, cp);
    }
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp;
        const std::size_t length = utf8SequenceLength(bytes, pos, cp);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::string decodeTextBytes(std::string_view bytes)
{
    return isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
}

int setSystemError(int errnoValue)
{
    return setError(FileSystemError, std::to_string(errnoValue), systemErrorText(errnoValue));
}

int removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        return errno == ENOENT ? setError(FileNotFound) : setSystemError(errno);
    return clearError();
}

int createEmptyFile(const std::string& path)
{
    FileHandle file;
    if (const int e = file.create(path))
        return e;
    if (const int e = file.close())
        return e;
    return clearError();
}

void FileReplacement::removeLeftTemporaries(const std::filesystem::path& folder, const std::string& prefix)
{
    // The process number names a process of this machine; in a folder that
    // other machines share it may be another's. So a file also has to be
    // nobody's by its lock, which a writer holds while it writes, and have
    // been still for some seconds (the moment between making the file and
    // opening it, the writer holds no lock yet).
    constexpr std::time_t stillFor = 10;
    runtime::forEachLeftBehind(folder, prefix, [](const std::filesystem::directory_entry& entry) {
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::time(nullptr) - info.st_mtime >= stillFor
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry.path().c_str());
        ::close(fd);
    });
}

int FileReplacement::begin(const std::string& target)
{
    namespace fs = std::filesystem;
    discard();
    replacesAFile_ = false;
    std::error_code error;
    fs::path path(target);
    // A link is followed: the file it names is the one replaced.
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        fs::path resolved = fs::weakly_canonical(path, error);
        if (!error)
            path = resolved;
    }
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return setSystemError(EISDIR);
        if (!S_ISREG(existing.st_mode))
            return setSystemError(EINVAL);
        // The rename would replace a file the user may not write: it stays.
        if (::access(path.c_str(), W_OK) != 0)
            return setSystemError(errno);
        replacesAFile_ = true;
    } else if (errno != ENOENT) {
        return setSystemError(errno);
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = path.filename().string() + ".tmp-";
    removeLeftTemporaries(folder, prefix);
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Named after this process, so that a later run knows it for one
        // left behind once the process is gone.
        std::string name = runtime::ownedNamePrefix(prefix);
        for (int i = 0; i < 8; ++i)
            name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
        const fs::path candidate = folder / name;
        // New, never an existing file; the usual mode for new files (umask).
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return setSystemError(errno);
        }
        if (replacesAFile_)
            (void)::fchmod(fd, existing.st_mode & 07777); // best effort: the content matters more
        ::close(fd);
        target_ = path.string();
        temporary_ = candidate.string();
        return clearError();
    }
    return setSystemError(EEXIST);
}

int FileReplacement::commit()
{
    if (temporary_.empty())
        return setSystemError(EBADF);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        discard();
        return setSystemError(err);
    }
    temporary_.clear();
    // The rename is done and cannot be taken back: syncing the folder only
    // makes the new name durable sooner, so its failure is no failure here.
    const std::string folder = std::filesystem::path(target_).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
    return clearError();
}

void FileReplacement::discard()
{
    if (temporary_.empty())
        return;
    ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::string decimalText(std::int64_t units, int places)
{
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -units : units);
    if (places > 0) {
        if (static_cast<int>(digits.size()) <= places)
            digits.insert(0, static_cast<std::size_t>(places) - digits.size() + 1, '0');
        digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

double numberFromText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

FileHandle::~FileHandle()
{
    close();
}

int FileHandle::create(const std::string& path)
{
    close();
    // Not O_TRUNC: a file another opener holds must not be emptied under it,
    // so the lock comes first.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return setSystemError(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? setError(FileIsAlreadyLocked) : setSystemError(err);
    }
    if (::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return setSystemError(err);
    }
    fd_ = fd;
    writable_ = true;
    streaming_ = false;
    end_ = 0;
    used_ = 0;
    return NoError;
}

int FileHandle::open(const std::string& path, int access, std::int64_t* size)
{
    close();
    const int mine = access & 0x0F;
    const int others = access & 0xF0;
    const bool write = mine == WriteOnly || mine == ReadWrite;
    int flags = O_CLOEXEC | (mine == ReadWrite ? O_RDWR : mine == WriteOnly ? O_WRONLY : O_RDONLY);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int err = errno;
        return err == ENOENT ? setError(FileNotFound) : setSystemError(err);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int err = S_ISDIR(info.st_mode) ? EISDIR : errno ? errno : EINVAL;
        ::close(fd);
        return setSystemError(err);
    }
    const bool exclusive = others == DenyAll || others == DenyWrite || others == DenyRead;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? setError(FileIsAlreadyLocked) : setSystemError(err);
    }
    fd_ = fd;
    writable_ = write;
    streaming_ = false;
    end_ = info.st_size;
    used_ = 0;
    if (size)
        *size = end_;
    return NoError;
}

int FileHandle::stream()
{
    if (!isOpen())
        return setSystemError(EBADF);
    streaming_ = true;
    return clearError();
}

int FileHandle::endStreaming()
{
    if (!isOpen())
        return setSystemError(EBADF);
    if (const int e = flush())
        return e;
    streaming_ = false;
    return clearError();
}

int FileHandle::close()
{
    if (fd_ < 0)
        return NoError;
    const int result = writeBuffer();
    ::close(fd_); // closing also ends the lock
    fd_ = -1;
    writable_ = false;
    streaming_ = false;
    return result;
}

int FileHandle::writeBuffer()
{
    if (used_ == 0)
        return NoError;
    const std::int64_t at = end_ - static_cast<std::int64_t>(used_);
    const int result = writeAll(fd_, at, std::string_view(buffer_.get(), used_));
    used_ = 0;
    return result;
}

int FileHandle::size(std::int64_t& bytes)
{
    if (fd_ < 0)
        return setSystemError(EBADF);
    if (const int e = writeBuffer())
        return e;
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return setSystemError(errno);
    bytes = info.st_size;
    return NoError;
}

int FileHandle::readAt(std::int64_t offset, char* data, std::size_t length, std::size_t& got)
{
    got = 0;
    if (fd_ < 0)
        return setSystemError(EBADF);
    if (const int e = writeBuffer())
        return e;
    while (got < length) {
        const ssize_t n = ::pread(fd_, data + got, length - got, offset + static_cast<std::int64_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return setSystemError(errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return NoError;
}

int FileHandle::writeAt(std::int64_t offset, std::string_view data)
{
    if (fd_ < 0 || !writable_)
        return setSystemError(EBADF);
    if (const int e = writeBuffer())
        return e;
    if (const int e = writeAll(fd_, offset, data))
        return e;
    const std::int64_t after = offset + static_cast<std::int64_t>(data.size());
    if (after > end_)
        end_ = after;
    return NoError;
}

int FileHandle::append(std::string_view data)
{
    if (fd_ < 0 || !writable_)
        return setSystemError(EBADF);
    if (!streaming_) {
        if (const int e = writeBuffer())
            return e;
        if (const int e = writeAll(fd_, end_, data))
            return e;
        end_ += static_cast<std::int64_t>(data.size());
        return NoError;
    }
    if (!data.empty())
        std::memcpy(appendRoom(data.size()), data.data(), data.size());
    return appended(data.size());
}

char* FileHandle::appendRoom(std::size_t bytes)
{
    if (capacity_ - used_ < bytes) {
        // The buffer grows to hold its limit and the largest record; the
        // bytes kept so far move along.
        const std::size_t capacity = std::max({capacity_ * 2, kBufferLimit + bytes, used_ + bytes});
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        if (used_ > 0)
            std::memcpy(larger.get(), buffer_.get(), used_);
        buffer_ = std::move(larger);
        capacity_ = capacity;
    }
    return buffer_.get() + used_;
}

int FileHandle::appended(std::size_t bytes)
{
    if (fd_ < 0 || !writable_)
        return setSystemError(EBADF);
    used_ += bytes;
    end_ += static_cast<std::int64_t>(bytes);
    // Without streaming every append reaches the file at once.
    return !streaming_ || used_ >= kBufferLimit ? writeBuffer() : NoError;
}

int FileHandle::setAppendOffset(std::int64_t offset)
{
    if (const int e = writeBuffer())
        return e;
    end_ = offset;
    return NoError;
}

int FileHandle::truncate(std::int64_t length)
{
    if (fd_ < 0 || !writable_)
        return setSystemError(EBADF);
    if (const int e = writeBuffer())
        return e;
    if (::ftruncate(fd_, length) != 0)
        return setSystemError(errno);
    return NoError;
}

int FileHandle::flush()
{
    if (fd_ < 0)
        return setSystemError(EBADF);
    if (const int e = writeBuffer())
        return e;
    if (writable_ && ::fsync(fd_) != 0)
        return setSystemError(errno);
    return NoError;
}

bool SequentialReader::fill(FileHandle& file, int& error)
{
    offset_ += static_cast<std::int64_t>(data_.size());
    data_.resize(kReadBlock);
    pos_ = 0;
    std::size_t got = 0;
    error = file.readAt(offset_, data_.data(), data_.size(), got);
    data_.resize(error ? 0 : got);
    return !data_.empty();
}

} // namespace runtime::storage
