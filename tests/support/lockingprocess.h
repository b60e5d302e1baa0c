#pragma once
// Another process holding locks on table files until it is ended, or each
// for a delay of its own: the other workstation of the tests that need one.
// A whole-file LOCK leaves others opening and reading the file; a station
// that opened it denying all keeps them from opening it at all.
//
//   LockingProcess exporter("ADRESSEN.TPS");             // whole-file LOCK
//   LockingProcess owner(LockingProcess::deniesOpening("ANREDE.TPS"));
//   LockingProcess other({LockingProcess::recordHold("ANREDE.TPS", 2, 1800),
//                         LockingProcess::fileBusy("ANREDE.TPS", 900)});

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "childprocess.h"

namespace testsupport {

class LockingProcess {
public:
    struct Lock {
        std::string path;
        std::int64_t start = 0;
        std::int64_t length = 1;
        int releaseAfterMilliseconds = -1; // -1: kept until the process ends
        bool shared = false;               // a read lock, as share marks are taken
    };

    // The whole-file LOCK of a table (byte 0 of its lock file).
    static Lock wholeFile(const std::string& tableFile, int releaseAfterMilliseconds = -1)
    {
        return {tableFile + ".lock", 0, 1, releaseAfterMilliseconds};
    }
    // The HOLD of one record (its byte of the lock file).
    static Lock recordHold(const std::string& tableFile, std::int64_t record, int releaseAfterMilliseconds = -1)
    {
        return {tableFile + ".lock", record, 1, releaseAfterMilliseconds};
    }
    // The table's database file kept busy as a station's commit keeps it:
    // the write lock on the lock bytes the database file format reserves
    // (the pending and reserved bytes and the shared range, 512 bytes from
    // 1 GiB). Every read and write of another connection waits meanwhile.
    static Lock fileBusy(const std::string& tableFile, int releaseAfterMilliseconds = -1)
    {
        return {tableFile, std::int64_t(1) << 30, 512, releaseAfterMilliseconds};
    }

    // The share marks of an OPEN that denies every other station (lockfile.h):
    // it has the file open, and opened it denying all.
    static std::vector<Lock> deniesOpening(const std::string& tableFile, int releaseAfterMilliseconds = -1)
    {
        constexpr std::int64_t marks = std::int64_t(1) << 62;
        return {{tableFile + ".lock", marks + 2, 1, releaseAfterMilliseconds, true},
                {tableFile + ".lock", marks + 3, 1, releaseAfterMilliseconds, true}};
    }

    explicit LockingProcess(const std::string& tableFile, int releaseAfterMilliseconds = -1)
        : LockingProcess(std::vector<Lock>{wholeFile(tableFile, releaseAfterMilliseconds)})
    {
    }

    explicit LockingProcess(std::vector<Lock> locks)
    {
        std::sort(locks.begin(), locks.end(), [](const Lock& a, const Lock& b) {
            return unsigned(a.releaseAfterMilliseconds) < unsigned(b.releaseAfterMilliseconds);
        });
        // Everything the child needs is allocated before the fork.
        std::vector<int> fds(locks.size(), -1);
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = forkBoundChild();
        if (pid_ == 0) {
            char ok = 1;
            for (std::size_t i = 0; i < locks.size(); ++i)
                if ((fds[i] = takeLock(locks[i])) < 0)
                    ok = 0;
            (void)!write(ready[1], &ok, 1);
            int slept = 0;
            for (std::size_t i = 0; i < locks.size(); ++i) {
                if (locks[i].releaseAfterMilliseconds < 0)
                    break;
                sleepMilliseconds(locks[i].releaseAfterMilliseconds - slept);
                slept = locks[i].releaseAfterMilliseconds;
                ::close(fds[i]); // its locks go with the descriptor
            }
            if (locks.empty() || locks.back().releaseAfterMilliseconds >= 0)
                _exit(0);
            for (;;)
                ::pause();
        }
        close(ready[1]);
        char ok = 0;
        locked_ = read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
    }
    ~LockingProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;
    bool locked() const { return locked_; }

private:
    // An open-file-description lock on a descriptor of its own: it conflicts
    // with the program's holds and with SQLite's locks alike, and goes when
    // the descriptor is closed. The descriptor, or -1.
    static int takeLock(const Lock& lock)
    {
        const int fd = ::open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        struct flock range {};
        range.l_type = lock.shared ? F_RDLCK : F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = off_t(lock.start);
        range.l_len = off_t(lock.length);
        if (fcntl(fd, F_OFD_SETLK, &range) == 0)
            return fd;
        ::close(fd);
        return -1;
    }
    static void sleepMilliseconds(int milliseconds)
    {
        if (milliseconds <= 0)
            return;
        struct timespec pause {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0)
            ;
    }

    pid_t pid_ = -1;
    bool locked_ = false;
};

} // namespace testsupport
