#pragma once
// Holds and locks of a table, kept as byte-range locks on a sidecar file.
//
// The sidecar "<table file>.lock" lies next to the table. Byte 0 is the lock
// of the whole file (LOCK), byte n the hold of record n (HOLD); a few bytes
// far above any record number carry the share modes of OPEN, and byte
// kEnteringBase + n marks record n as still being entered. The locks are
// open-file-description locks: each LockFile object is its own owner, so two
// stations of one process exclude each other just as two processes do, and
// the kernel drops them when the process dies. The SQLite file itself is
// never opened a second time (closing such a descriptor would drop SQLite's
// own locks).

#include <cstdint>
#include <functional>
#include <string>

namespace runtime::storage {

class LockFile {
public:
    static constexpr std::int64_t kWholeFile = 0;
    static constexpr std::int64_t kShareBase = std::int64_t(1) << 62;
    static constexpr std::int64_t kOpenedForWrite = kShareBase;     // every open with write access
    static constexpr std::int64_t kDeniesWrite = kShareBase + 1;    // opens that deny others writing
    static constexpr std::int64_t kOpened = kShareBase + 2;         // every open
    static constexpr std::int64_t kDeniesAll = kShareBase + 3;      // opens that deny others everything
    // Record n is still being entered while its byte kEnteringBase + n is
    // locked: added by a form that has neither saved it nor given it up.
    static constexpr std::int64_t kEnteringBase = std::int64_t(1) << 61;

    LockFile() = default;
    ~LockFile() { close(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens or creates the sidecar of `tablePath`; false when neither works.
    // A sidecar that is a symbolic link or no regular file is refused, and
    // refusal() then names it.
    bool open(const std::string& tablePath);
    const std::string& refusal() const { return refusal_; }
    // Whether locks that keep others out (holds, the whole-file lock) can be
    // taken: false when the sidecar could be opened for reading only, or not
    // at all (a folder this station may only read). writeRefusal() is then
    // the errno that refused it for writing.
    bool writable() const { return writeRefusal_ == 0; }
    int writeRefusal() const { return writeRefusal_; }
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Takes a lock on one byte without waiting; false when another owner has
    // a conflicting one.
    bool tryLock(std::int64_t byte, bool exclusive);
    // Tries until `seconds` have passed (polling); blocks the caller meanwhile.
    bool lockWaiting(std::int64_t byte, bool exclusive, double seconds);
    void unlock(std::int64_t byte);
    // True when another owner holds a lock that conflicts with `exclusive`.
    bool lockedByOther(std::int64_t byte, bool exclusive) const;
    // Waits until no other owner holds a conflicting lock on `byte`.
    bool waitUntilFree(std::int64_t byte, bool exclusive, double seconds) const;
    // Polls `condition` until it holds or `seconds` have passed.
    bool waitUntil(const std::function<bool()>& condition, double seconds) const;

private:
    int fd_ = -1;
    int writeRefusal_ = 0;
    std::string refusal_;
};

} // namespace runtime::storage
