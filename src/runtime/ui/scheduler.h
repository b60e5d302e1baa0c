#pragma once
// Runtime threads: cooperative fibers on Qt's GUI thread.
//
// Every runtime thread is a stackful fiber with its own ThreadData. Exactly one
// of them runs program code at a time; it gives up the turn only by waiting
// (ACCEPT waiting for its next event, a message box waiting for its answer).
//
// Who may resume whom:
//  - Fibers are resumed only by the dispatcher, which runs on the main stack
//    as a posted Qt event. A fiber never resumes another fiber, and nothing
//    resumes a fiber from inside a Qt signal handler: signals queue runtime
//    events and call schedule(), which posts the dispatcher.
//  - A waiting fiber names the condition it waits for; the dispatcher resumes
//    the waiting threads whose condition holds, round robin, at most one
//    round per run, so the window system gets its turn between rounds.
//  - On every switch the dispatcher sets ThreadData::current() and swaps the
//    C++ runtime's "currently caught exception" state, so each fiber sees its
//    own `throw;` and std::uncaught_exceptions().
//
// Lifetime: an exception that leaves a fiber ends that runtime thread only
// (reported on stderr; ProgramHalted from a replaced halt handler silently).
// shutdown() unwinds the suspended fibers newest first (destructors run, the
// first thread last) and must be called before QApplication dies.

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/base/threaddata.h"
#include "runtime/ui/control.h"

namespace runtime::ui {

class Window;

struct QueuedEvent {
    Window* window = nullptr;
    int event = 0;
    int control = 0;
    EventDetails details;
};

class RuntimeThread {
public:
    ~RuntimeThread();
    RuntimeThread(const RuntimeThread&) = delete;
    RuntimeThread& operator=(const RuntimeThread&) = delete;

    // 1 for the program's first thread, then counting up; never reused.
    int number() const { return number_; }
    // The thread whose START made this one, 0 when started from outside any.
    int startedBy() const { return startedBy_; }
    runtime::ThreadData& data() { return *data_; }
    bool finished() const { return finished_; }
    // True while the thread is being unwound at shutdown: it must not wait.
    bool unwinding() const { return unwinding_; }
    // True when an exception ended the thread's procedure.
    bool failed() const { return failed_; }

    // The thread's event queue, oldest first; windows take their own events.
    std::deque<QueuedEvent>& events() { return events_; }
    // The thread's open windows, oldest first; the last one is the active one.
    const std::vector<Window*>& windows() const { return windows_; }
    Window* activeWindow() const { return windows_.empty() ? nullptr : windows_.back(); }

    // The key code of the thread's last event, as KeyCode() reports it.
    int keyCode = 0;
    // The dialog shown for the thread while it waits for its answer.
    QPointer<QWidget> dialog;

private:
    friend class Scheduler;
    friend class Window;
    RuntimeThread() = default;

    struct Fiber;
    std::unique_ptr<Fiber> fiber_;
    int number_ = 0;
    int startedBy_ = 0;
    std::unique_ptr<runtime::ThreadData> ownedData_;
    runtime::ThreadData* data_ = nullptr;
    std::function<void()> procedure_;
    std::function<bool()> waitingFor_; // empty: ready to run
    bool started_ = false;
    bool finished_ = false;
    bool unwinding_ = false;
    bool failed_ = false;
    std::deque<QueuedEvent> events_;
    std::vector<Window*> windows_;
    void* caughtExceptions_ = nullptr; // the C++ runtime's per-thread exception state
    unsigned int uncaughtExceptions_ = 0;
};

class Scheduler {
public:
    static constexpr int MaxThreads = 63;
    // A table window nests the address form, a date form and the calendar
    // on its thread, and text layout alone takes about 90 KB: the small
    // stacks the windows ask for are raised to this.
    static constexpr std::size_t MinimumStackSize = 256 * 1024;
    static constexpr std::size_t DefaultStackSize = 256 * 1024;

    static Scheduler& instance();

    // START: runs `procedure` on a new runtime thread with its own per-thread
    // data in its initial state. The new thread runs once the caller waits.
    // Returns the thread's number, 0 when MaxThreads threads are running.
    int start(std::function<void()> procedure, std::size_t stackSize = 0);
    // The program's first thread: it uses the data the initialisers filled.
    int startFirst(std::function<void()> procedure, std::size_t stackSize = 0);

    // The thread holding the turn, nullptr on the main stack.
    RuntimeThread* current() const { return current_; }
    RuntimeThread* thread(int number) const;
    int runningThreads() const;
    int highestThreadNumber() const { return nextNumber_ - 1; }
    // The threads that have not ended, oldest first.
    std::vector<RuntimeThread*> threads() const;

    // Called on a fiber: gives up the turn until `ready()` holds. Returns at
    // once when it holds already, or when the thread is being unwound.
    void waitUntil(std::function<bool()> ready);
    // Something a waiting thread may wait for has happened: run the dispatcher soon.
    void schedule();
    // Runs the dispatcher now (main stack only): resumes ready threads until none is.
    void dispatch();
    // True while a run of the dispatcher is posted: a thread has yet to take
    // what happened before whatever the window system delivers now.
    bool dispatchPending() const { return dispatchPosted_; }

    // Called when a runtime thread ends (normally or by an exception), with its data current.
    void setThreadEndHook(std::function<void(RuntimeThread&)> hook) { threadEndHook_ = std::move(hook); }
    // Called once the first thread has ended (the program's main procedure returned).
    void setFirstThreadEndHook(std::function<void(RuntimeThread&)> hook) { firstThreadEndHook_ = std::move(hook); }

    // Unwinds every suspended fiber, newest first, and forgets all threads.
    void shutdown();

    // The stack a START request gets: the default for 0, never below the minimum.
    static std::size_t effectiveStackSize(std::size_t requested);

private:
    Scheduler();
    ~Scheduler();
    int create(std::function<void()> procedure, std::size_t stackSize, bool first);
    void resume(RuntimeThread& thread);
    void finish(RuntimeThread& thread);
    void reap();
    bool anyReady() const;

    std::vector<std::unique_ptr<RuntimeThread>> threads_;
    RuntimeThread* current_ = nullptr;
    int nextNumber_ = 1;
    std::size_t roundRobin_ = 0;
    bool dispatchPosted_ = false;
    bool dispatching_ = false;
    std::function<void(RuntimeThread&)> threadEndHook_;
    std::function<void(RuntimeThread&)> firstThreadEndHook_;
    class Dispatcher;
    std::unique_ptr<Dispatcher> dispatcher_;
};

} // namespace runtime::ui
