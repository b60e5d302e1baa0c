#pragma once
// Per-thread and per-process data of the runtime.
//
// A runtime thread (a fiber started with START, or the program's first thread)
// owns exactly one ThreadData. Every piece of per-thread state - record buffers,
// table connections, use counters, request values, the mark queue - lives in a
// slot of it, created in its initial state the first time the thread uses it.
// `thread_local` is never used for such state: all fibers share one OS thread.
//
// Invariants:
//  - ThreadData::current() is the data of the runtime thread that holds the
//    turn; only the fiber scheduler (and tests standing in for it) switch it.
//  - Slots are destroyed in the reverse order of their creation, so state that
//    was set up last (an open table, say) is torn down first.
//  - ProcessData holds the items that exist once per process; its slots follow
//    the same rules.

#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace runtime {

class SlotStore {
public:
    SlotStore() = default;
    SlotStore(const SlotStore&) = delete;
    SlotStore& operator=(const SlotStore&) = delete;
    ~SlotStore() { clear(); }

    // The slot of type T, default-constructed on first use. Found by the
    // type's own number: every table read and error asks for a slot, and
    // comparing type names one by one was a fair part of a read.
    template <class T>
    T& slot()
    {
        if (T* found = find<T>())
            return *found;
        const std::size_t index = indexOf<T>();
        auto object = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        T* raw = static_cast<T*>(object.get());
        // The constructor may have made slots of its own: the size is taken now.
        if (index >= objects_.size())
            objects_.resize(index + 1);
        objects_[index] = std::move(object);
        created_.push_back(index);
        return *raw;
    }

    // The slot of type T if the thread has used it, else nullptr.
    template <class T>
    T* find()
    {
        const std::size_t index = indexOf<T>();
        return index < objects_.size() ? static_cast<T*>(objects_[index].get()) : nullptr;
    }

    // Destroys every slot, newest first.
    void clear()
    {
        while (!created_.empty()) {
            const std::size_t index = created_.back();
            created_.pop_back();
            auto object = std::move(objects_[index]);
            objects_[index] = nullptr;
            object.reset();
        }
        objects_.clear();
    }

private:
    // A number per slot type, the same in every store, given on first use.
    static std::size_t nextIndex()
    {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <class T>
    static std::size_t indexOf()
    {
        static const std::size_t index = nextIndex();
        return index;
    }

    std::vector<std::shared_ptr<void>> objects_; // by type number; empty where unused
    std::vector<std::size_t> created_;           // type numbers in the order of creation
};

class ThreadData : public SlotStore {
public:
    ThreadData();
    ~ThreadData();

    // Number of this runtime thread, 1 for the program's first thread's data.
    int id() const { return id_; }

    // The data of the runtime thread that holds the turn.
    static ThreadData& current();
    // Used by the fiber scheduler on every switch, and by tests that stand in
    // for two stations. nullptr returns to the program's first thread's data.
    static void setCurrent(ThreadData* data);

private:
    int id_;
};

// Makes `data` current for the lifetime of the guard (tests, nested helpers).
class ScopedThreadData {
public:
    explicit ScopedThreadData(ThreadData& data) : previous_(&ThreadData::current())
    {
        ThreadData::setCurrent(&data);
    }
    ~ScopedThreadData() { ThreadData::setCurrent(previous_); }
    ScopedThreadData(const ScopedThreadData&) = delete;
    ScopedThreadData& operator=(const ScopedThreadData&) = delete;

private:
    ThreadData* previous_;
};

class ProcessData : public SlotStore {
public:
    static ProcessData& instance();
};

} // namespace runtime
