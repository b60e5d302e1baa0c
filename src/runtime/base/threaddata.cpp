/*
 * Gives each ThreadData a running number and tracks which one is current, falling back to a lazily
 * made first-thread data when none is set.
 */
#include "runtime/base/threaddata.h"

#include <atomic>

namespace runtime {
namespace {
std::atomic<int> nextThreadId{1};

ThreadData& mainThreadData()
{
    static ThreadData data;
    return data;
}

ThreadData* currentData = nullptr;
} // namespace

ThreadData::ThreadData() : id_(nextThreadId++) {}
ThreadData::~ThreadData()
{
    // Slots are destroyed before currentData is reset, so if this data is current, their
    // destructors still reach it through current().
    clear();
    if (currentData == this)
        currentData = nullptr;
}

ThreadData& ThreadData::current()
{
    return currentData ? *currentData : mainThreadData();
}

void ThreadData::setCurrent(ThreadData* data)
{
    currentData = data;
}

ProcessData& ProcessData::instance()
{
    static ProcessData data;
    return data;
}

} // namespace runtime
