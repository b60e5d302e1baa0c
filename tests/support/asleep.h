#pragma once
// A station that waits for another one (for its hold, for a file it keeps
// busy) tries again and sleeps between the tries. A test that wants the
// other station to act exactly while this one waits does not guess how long
// the way there takes on a busy machine: it watches the waiting thread and
// acts once that thread sleeps.
//
//   WhenAsleep release(currentThreadId(), [&] { other.letGo(); });
//   EXPECT_EQ(f.get(2), NoError); // waits, and the other station lets go meanwhile
//   EXPECT_TRUE(release.happened());

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

namespace testsupport {

// The calling thread's id in this process.
pid_t currentThreadId();

// True while thread `thread` of this process sleeps in nanosleep.
bool asleep(pid_t thread);

// Runs `action` on a thread of its own once `thread` sleeps; never when it
// does not sleep before the watcher is destroyed.
class WhenAsleep {
public:
    WhenAsleep(pid_t thread, std::function<void()> action);
    ~WhenAsleep();
    WhenAsleep(const WhenAsleep&) = delete;
    WhenAsleep& operator=(const WhenAsleep&) = delete;

    bool happened() const { return happened_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> happened_{false};
    std::thread watcher_;
};

} // namespace testsupport
