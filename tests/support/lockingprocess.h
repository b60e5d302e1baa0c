#pragma once
// Another process holding the whole-file lock of a table file (byte 0 of its
// lock file) until it is ended, or with a delay for that long: the other
// workstation of the tests that need one.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class LockingProcess {
public:
    explicit LockingProcess(const std::string& tableFile, int releaseAfterMilliseconds = -1)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here on. The child must never
            // outlive the test process, whatever way that ends: a paused orphan
            // would keep the test runner's output pipe open for ever.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(0);
            const int fd = ::open((tableFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0;
            lock.l_len = 1;
            const char ok = (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) ? 1 : 0;
            (void)!write(ready[1], &ok, 1);
            if (releaseAfterMilliseconds >= 0) {
                struct timespec pause {releaseAfterMilliseconds / 1000, (releaseAfterMilliseconds % 1000) * 1000000L};
                nanosleep(&pause, nullptr);
                _exit(0);
            }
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
    pid_t pid_ = -1;
    bool locked_ = false;
};

} // namespace testsupport
