#pragma once
// A child process of a test that never outlives it: whatever way the test
// process ends, the kernel ends the child too (a paused orphan would keep
// the test runner's output pipe open for ever).

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

// fork(), with the child bound to this process. In the child only
// async-signal-safe calls may follow (the test process has threads), so
// everything it needs is made before the call.
inline pid_t forkBoundChild()
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the binding took hold.
        if (getppid() != parent)
            _exit(0);
    }
    return pid;
}

} // namespace testsupport
