/*
 * Implements LockFile with fcntl open-file-description locks, one byte at a time, on the table's
 * sidecar file. open gets a descriptor, read-write if possible and read-only otherwise. tryLock
 * and unlock set or clear a single byte, and lockedByOther asks the kernel about conflicting
 * owners. The waiting calls poll these every 20 ms through retryUntil until a deadline.
 */
#include "runtime/storage/lockfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "runtime/storage/tablefolder.h"

namespace runtime::storage {
namespace {

// A length of 1 keeps locks on neighbouring bytes, such as records n and n+1, from overlapping.
struct flock range(std::int64_t byte, short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(byte);
    lock.l_len = 1;
    lock.l_pid = 0; // required for open-file-description locks
    return lock;
}

template <class Attempt>
bool retryUntil(double seconds, Attempt attempt)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The attempt runs before the deadline is checked, so zero or negative seconds still makes
    // exactly one try.
    for (;;) {
        if (attempt())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

bool LockFile::open(const std::string& tablePath)
{
    close();
    const std::string path = tablePath + ".lock";
    // A read-only folder: an existing sidecar can still be locked through a
    // descriptor opened for reading.
    fd_ = openPlainFile(path, O_RDWR | O_CREAT, 0666, &refusal_);
    // The read-only fallback runs only when no refusal was recorded. errno is saved first because
    // the second open may overwrite it.
    if (fd_ < 0 && refusal_.empty()) {
        writeRefusal_ = errno;
        fd_ = openPlainFile(path, O_RDONLY, 0, &refusal_);
    }
    return fd_ >= 0;
}

void LockFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    writeRefusal_ = 0;
    refusal_.clear();
}

bool LockFile::tryLock(std::int64_t byte, bool exclusive)
{
    if (fd_ < 0)
        return false;
    struct flock lock = range(byte, exclusive ? F_WRLCK : F_RDLCK);
    int rc;
    // An interrupted call is repeated rather than reported as a conflict.
    do
        rc = fcntl(fd_, F_OFD_SETLK, &lock);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

bool LockFile::lockWaiting(std::int64_t byte, bool exclusive, double seconds)
{
    return retryUntil(seconds, [&] { return tryLock(byte, exclusive); });
}

void LockFile::unlock(std::int64_t byte)
{
    if (fd_ < 0)
        return;
    struct flock lock = range(byte, F_UNLCK);
    fcntl(fd_, F_OFD_SETLK, &lock);
}

bool LockFile::lockedByOther(std::int64_t byte, bool exclusive) const
{
    if (fd_ < 0)
        return false;
    struct flock lock = range(byte, exclusive ? F_WRLCK : F_RDLCK);
    // A failed query counts as free.
    if (fcntl(fd_, F_OFD_GETLK, &lock) < 0)
        return false;
    // GETLK sets l_type to F_UNLCK when no other owner conflicts; our own locks never count.
    return lock.l_type != F_UNLCK;
}

bool LockFile::waitUntilFree(std::int64_t byte, bool exclusive, double seconds) const
{
    return retryUntil(seconds, [&] { return !lockedByOther(byte, exclusive); });
}

bool LockFile::waitUntil(const std::function<bool()>& condition, double seconds) const
{
    return retryUntil(seconds, condition);
}

} // namespace runtime::storage
