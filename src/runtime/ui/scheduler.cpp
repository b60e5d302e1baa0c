#include "runtime/ui/scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <cxxabi.h>

#include "runtime/base/waiting.h"
#include "runtime/ui/dialogs.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>

namespace runtime::ui {
namespace context = boost::context;

namespace {
// The layout of the C++ runtime's per-OS-thread exception state: the stack of
// caught exceptions and the count of exceptions in flight. Fibers share the OS
// thread, so each fiber keeps its own copy and the dispatcher swaps them.
struct ExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

ExceptionGlobals* exceptionGlobals()
{
    return reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals());
}

const QEvent::Type DispatchEventType = QEvent::Type(QEvent::registerEventType());
} // namespace

struct RuntimeThread::Fiber {
    context::fiber self; // held by the main stack while the fiber is suspended
    context::fiber back; // held by the fiber while it runs: the way back to the dispatcher
};

RuntimeThread::~RuntimeThread() = default;

class Scheduler::Dispatcher : public QObject {
public:
    explicit Dispatcher(Scheduler& scheduler) : scheduler_(scheduler) {}
    bool event(QEvent* event) override
    {
        if (event->type() != DispatchEventType)
            return QObject::event(event);
        scheduler_.dispatch();
        return true;
    }

private:
    Scheduler& scheduler_;
};

Scheduler::Scheduler()
{
    // Blocking work on a worker OS thread (a print job): the asking fiber
    // gives up its turn, and the worker's end posts the dispatcher.
    runtime::installWaiting(
        [this](const std::function<bool()>& done) {
            if (!current_)
                return false;
            waitUntil(done);
            return true;
        },
        [] {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] { Scheduler::instance().schedule(); }, Qt::QueuedConnection);
        });
}
Scheduler::~Scheduler() = default;

Scheduler& Scheduler::instance()
{
    static Scheduler scheduler;
    return scheduler;
}

std::size_t Scheduler::effectiveStackSize(std::size_t requested)
{
    std::size_t size = requested == 0 ? DefaultStackSize : std::max(requested, MinimumStackSize);
#ifdef KORV_SANITIZE
    // AddressSanitizer's redzones make every frame several times larger.
    size *= 4;
#endif
    return size;
}

int Scheduler::start(std::function<void()> procedure, std::size_t stackSize)
{
    return create(std::move(procedure), stackSize, false);
}

int Scheduler::startFirst(std::function<void()> procedure, std::size_t stackSize)
{
    return create(std::move(procedure), stackSize, true);
}

int Scheduler::create(std::function<void()> procedure, std::size_t stackSize, bool first)
{
    if (runningThreads() >= MaxThreads)
        return 0;
    auto thread = std::unique_ptr<RuntimeThread>(new RuntimeThread);
    RuntimeThread* raw = thread.get();
    raw->number_ = nextNumber_++;
    raw->startedBy_ = current_ ? current_->number_ : 0;
    if (first) {
        // The first thread runs on the data the program's initialisers filled.
        ThreadData::setCurrent(nullptr);
        raw->data_ = &ThreadData::current();
    } else {
        raw->ownedData_ = std::make_unique<ThreadData>();
        raw->data_ = raw->ownedData_.get();
    }
    raw->procedure_ = std::move(procedure);
    raw->fiber_ = std::make_unique<RuntimeThread::Fiber>();
    raw->fiber_->self = context::fiber(
        std::allocator_arg, context::protected_fixedsize_stack(effectiveStackSize(stackSize)),
        [raw](context::fiber&& back) {
            raw->fiber_->back = std::move(back);
            // A thread that never ran before the program ended runs nothing.
            if (raw->unwinding_)
                return std::move(raw->fiber_->back);
            try {
                raw->procedure_();
            } catch (const context::detail::forced_unwind&) {
                throw; // the unwinding at shutdown must reach the fiber's entry
            } catch (const ProgramHalted&) {
                // HALT under a replaced halt handler: the thread just ends.
            } catch (const std::exception& e) {
                raw->failed_ = true;
                std::fprintf(stderr, "runtime thread %d ended by an exception: %s\n", raw->number_, e.what());
            } catch (...) {
                raw->failed_ = true;
                std::fprintf(stderr, "runtime thread %d ended by an exception\n", raw->number_);
            }
            return std::move(raw->fiber_->back);
        });
    threads_.push_back(std::move(thread));
    schedule();
    return raw->number_;
}

RuntimeThread* Scheduler::thread(int number) const
{
    for (const auto& thread : threads_)
        if (thread->number_ == number && !thread->finished_)
            return thread.get();
    return nullptr;
}

std::vector<RuntimeThread*> Scheduler::threads() const
{
    std::vector<RuntimeThread*> result;
    for (const auto& thread : threads_)
        if (!thread->finished_)
            result.push_back(thread.get());
    return result;
}

int Scheduler::runningThreads() const
{
    return int(std::count_if(threads_.begin(), threads_.end(), [](const auto& t) { return !t->finished_; }));
}

void Scheduler::waitUntil(std::function<bool()> ready)
{
    RuntimeThread* thread = current_;
    assert(thread && "only a runtime thread can wait");
    if (!thread || thread->unwinding_ || ready())
        return;
    thread->waitingFor_ = std::move(ready);
    thread->fiber_->back = std::move(thread->fiber_->back).resume();
}

void Scheduler::schedule()
{
    if (dispatchPosted_)
        return;
    if (!QCoreApplication::instance())
        return;
    if (!dispatcher_)
        dispatcher_ = std::make_unique<Dispatcher>(*this);
    dispatchPosted_ = true;
    QCoreApplication::postEvent(dispatcher_.get(), new QEvent(DispatchEventType));
}

bool Scheduler::anyReady() const
{
    return std::any_of(threads_.begin(), threads_.end(), [](const auto& t) {
        return !t->finished_ && (!t->started_ || (t->waitingFor_ && t->waitingFor_()));
    });
}

void Scheduler::dispatch()
{
    dispatchPosted_ = false;
    if (dispatching_ || current_)
        return;
    dispatching_ = true;
    // One round at most: threads that keep each other busy must still let
    // the window system paint and take input between rounds.
    const std::size_t round = threads_.size();
    for (std::size_t resumed = 0;; ++resumed) {
        if (resumed >= round) {
            if (anyReady())
                schedule();
            break;
        }
        RuntimeThread* next = nullptr;
        const std::size_t count = threads_.size();
        for (std::size_t i = 0; i < count && !next; ++i) {
            RuntimeThread* candidate = threads_[(roundRobin_ + i) % count].get();
            if (candidate->finished_)
                continue;
            if (!candidate->started_ || (candidate->waitingFor_ && candidate->waitingFor_())) {
                next = candidate;
                roundRobin_ = (roundRobin_ + i + 1) % count;
            }
        }
        if (!next)
            break;
        resume(*next);
        reap();
    }
    dispatching_ = false;
}

namespace {
// Makes `thread` the running runtime thread for the lifetime of the guard:
// its per-thread data and its exception state become current.
class SwitchGuard {
public:
    SwitchGuard(RuntimeThread*& current, RuntimeThread& thread, void*& caught, unsigned int& uncaught)
        : current_(current), caught_(caught), uncaught_(uncaught)
    {
        ExceptionGlobals* globals = exceptionGlobals();
        savedCaught_ = globals->caughtExceptions;
        savedUncaught_ = globals->uncaughtExceptions;
        globals->caughtExceptions = caught_;
        globals->uncaughtExceptions = uncaught_;
        ThreadData::setCurrent(&thread.data());
        current_ = &thread;
    }
    ~SwitchGuard()
    {
        current_ = nullptr;
        ThreadData::setCurrent(nullptr);
        ExceptionGlobals* globals = exceptionGlobals();
        caught_ = globals->caughtExceptions;
        uncaught_ = globals->uncaughtExceptions;
        globals->caughtExceptions = savedCaught_;
        globals->uncaughtExceptions = savedUncaught_;
    }

private:
    RuntimeThread*& current_;
    void*& caught_;
    unsigned int& uncaught_;
    void* savedCaught_;
    unsigned int savedUncaught_;
};
} // namespace

void Scheduler::resume(RuntimeThread& thread)
{
    thread.waitingFor_ = nullptr;
    thread.started_ = true;
    {
        SwitchGuard use(current_, thread, thread.caughtExceptions_, thread.uncaughtExceptions_);
        thread.fiber_->self = std::move(thread.fiber_->self).resume();
    }
    if (!thread.fiber_->self)
        finish(thread);
}

void Scheduler::finish(RuntimeThread& thread)
{
    thread.finished_ = true;
    thread.events_.clear();
    const bool first = !thread.ownedData_;
    if (threadEndHook_) {
        // The end work runs on the main stack: a failure there must not
        // escape into the event loop.
        ThreadData::setCurrent(&thread.data());
        try {
            threadEndHook_(thread);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "end of runtime thread %d: %s\n", thread.number_, e.what());
        } catch (...) {
            std::fprintf(stderr, "end of runtime thread %d failed\n", thread.number_);
        }
        ThreadData::setCurrent(nullptr);
    }
    if (first && firstThreadEndHook_)
        firstThreadEndHook_(thread);
}

void Scheduler::reap()
{
    // Destroying a finished thread frees its stack and its per-thread data
    // (slots newest first).
    std::erase_if(threads_, [](const auto& t) { return t->finished_ && !t->fiber_->self; });
    if (!threads_.empty())
        roundRobin_ %= threads_.size();
    else
        roundRobin_ = 0;
}

void Scheduler::shutdown()
{
    assert(!current_ && "shutdown runs on the main stack");
    std::vector<RuntimeThread*> newestFirst;
    for (auto it = threads_.rbegin(); it != threads_.rend(); ++it)
        newestFirst.push_back(it->get());
    for (RuntimeThread* each : newestFirst) {
        RuntimeThread& thread = *each;
        if (thread.finished_)
            continue;
        thread.unwinding_ = true;
        {
            SwitchGuard use(current_, thread, thread.caughtExceptions_, thread.uncaughtExceptions_);
            if (thread.started_) {
                // Destroying a suspended fiber throws forced_unwind inside it, so
                // its destructors run on its own stack with its own data current.
                thread.fiber_->self = context::fiber();
            } else {
                // Entered once, it sees the unwinding and returns at once.
                thread.started_ = true;
                thread.fiber_->self = std::move(thread.fiber_->self).resume();
            }
        }
        finish(thread);
    }
    threads_.clear();
    roundRobin_ = 0;
    nextNumber_ = 1;
    dispatchPosted_ = false;
    dispatcher_.reset();
}

} // namespace runtime::ui
