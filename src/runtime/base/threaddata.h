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

#include <cassert>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace runtime {

class SlotStore {
public:
    SlotStore() = default;
    SlotStore(const SlotStore&) = delete;
    SlotStore& operator=(const SlotStore&) = delete;
    ~SlotStore() { clear(); }

    // The slot of type T, default-constructed on first use.
    template <class T>
    T& slot()
    {
        const std::type_index type(typeid(T));
        for (auto& entry : entries_)
            if (entry.type == type)
                return *static_cast<T*>(entry.object.get());
        auto object = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        T* raw = static_cast<T*>(object.get());
        entries_.push_back(Entry{type, std::move(object)});
        return *raw;
    }

    // The slot of type T if the thread has used it, else nullptr.
    template <class T>
    T* find()
    {
        const std::type_index type(typeid(T));
        for (auto& entry : entries_)
            if (entry.type == type)
                return static_cast<T*>(entry.object.get());
        return nullptr;
    }

    // Destroys every slot, newest first.
    void clear()
    {
        while (!entries_.empty()) {
            auto object = std::move(entries_.back().object);
            entries_.pop_back();
            object.reset();
        }
    }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::vector<Entry> entries_;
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
