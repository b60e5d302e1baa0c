/*
 * Runs blocking work on a separate OS thread while the calling runtime thread waits through the
 * installed wait and wake functions; when either of them is missing, the work runs inline on the
 * caller.
 */
#include "runtime/base/waiting.h"

#include <atomic>
#include <memory>
#include <thread>

namespace runtime {

namespace {
struct Waiting {
    WaitFunction wait;
    WakeFunction wake;
};

Waiting& waiting()
{
    static Waiting instance;
    return instance;
}
} // namespace

void installWaiting(WaitFunction wait, WakeFunction wake)
{
    waiting().wait = std::move(wait);
    waiting().wake = std::move(wake);
}

void runBlockingWork(const std::function<void()>& work)
{
    const Waiting& installed = waiting();
    if (!installed.wait || !installed.wake) {
        work();
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    WakeFunction wake = installed.wake;
    // The worker sets done before it calls its own copy of wake, so the waiter sees the flag once
    // it is woken.
    std::thread worker([&work, done, wake] {
        work();
        done->store(true);
        wake();
    });
    const bool waited = installed.wait([done] { return done->load(); });
    // Not on a runtime thread, or unwound at exit: the work still finishes first.
    (void)waited;
    // Joining before return keeps `work`, captured by reference, alive for as long as the worker
    // runs.
    worker.join();
}

} // namespace runtime
