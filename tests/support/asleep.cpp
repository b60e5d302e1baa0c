#include "asleep.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

namespace testsupport {

pid_t currentThreadId()
{
    return pid_t(::syscall(SYS_gettid));
}

bool asleep(pid_t thread)
{
    // The system call a blocked thread is in comes first, as a number
    // ("running" while it runs).
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    if (!(in >> call))
        return false;
    return call == SYS_nanosleep || call == SYS_clock_nanosleep;
}

WhenAsleep::WhenAsleep(pid_t thread, std::function<void()> action)
    : watcher_([this, thread, action = std::move(action)] {
          while (!stop_) {
              if (asleep(thread)) {
                  action();
                  happened_ = true;
                  return;
              }
              std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
      })
{
}

WhenAsleep::~WhenAsleep()
{
    stop_ = true;
    watcher_.join();
}

} // namespace testsupport
