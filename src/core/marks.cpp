/*
 * Keeps MarkQueue as a sorted, duplicate-free vector. Single edits find their slot with
 * lower_bound, and batch edits sort once and then merge with set_union or set_difference. Each
 * lookup and each single edit first writes its argument into MARKFLAG; GET writes the entry it
 * found. ThreadMarkQueue returns the instance held in the running thread's data slot.
 */
#include "core/marks.h"

#include <algorithm>
#include <iterator>

#include "runtime/base/threaddata.h"

namespace core {

int MarkQueue::GET(int number)
{
    if (number < 1 || number > RECORDS())
        return 30;
    MARKFLAG = numbers_[std::size_t(number - 1)];
    return 0;
}

bool MarkQueue::contains(std::int32_t addressNumber)
{
    MARKFLAG = addressNumber;
    return std::binary_search(numbers_.begin(), numbers_.end(), addressNumber);
}

bool MarkQueue::add(std::int32_t addressNumber)
{
    MARKFLAG = addressNumber;
    auto place = std::lower_bound(numbers_.begin(), numbers_.end(), addressNumber);
    // A duplicate is not inserted, which keeps the invariant. Inserting at lower_bound keeps the
    // order: adding 5 to {3,7} puts it before 7.
    if (place != numbers_.end() && *place == addressNumber)
        return false;
    numbers_.insert(place, addressNumber);
    return true;
}

bool MarkQueue::remove(std::int32_t addressNumber)
{
    MARKFLAG = addressNumber;
    auto place = std::lower_bound(numbers_.begin(), numbers_.end(), addressNumber);
    if (place == numbers_.end() || *place != addressNumber)
        return false;
    numbers_.erase(place);
    return true;
}

void MarkQueue::addAll(std::vector<std::int32_t> addressNumbers)
{
    // A view read in number order comes sorted already.
    if (!std::is_sorted(addressNumbers.begin(), addressNumbers.end()))
        std::sort(addressNumbers.begin(), addressNumbers.end());
    if (numbers_.empty()) {
        // On an empty queue the sorted batch only needs its own duplicates dropped, so {4,2,4}
        // becomes {2,4}.
        addressNumbers.erase(std::unique(addressNumbers.begin(), addressNumbers.end()), addressNumbers.end());
        numbers_ = std::move(addressNumbers);
        return;
    }
    std::vector<std::int32_t> merged;
    merged.reserve(numbers_.size() + addressNumbers.size());
    std::set_union(numbers_.begin(), numbers_.end(), addressNumbers.begin(), addressNumbers.end(),
                   std::back_inserter(merged));
    // set_union keeps a value as often as its larger count, so the batch {5,5} merged into {5}
    // still yields 5 twice; unique removes the extra copy.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    numbers_ = std::move(merged);
}

void MarkQueue::removeAll(std::vector<std::int32_t> addressNumbers)
{
    if (!std::is_sorted(addressNumbers.begin(), addressNumbers.end()))
        std::sort(addressNumbers.begin(), addressNumbers.end());
    std::vector<std::int32_t> kept;
    kept.reserve(numbers_.size());
    // Both ranges must be sorted. Duplicates in the batch do no harm, because numbers_ holds each
    // value once.
    std::set_difference(numbers_.begin(), numbers_.end(), addressNumbers.begin(), addressNumbers.end(),
                        std::back_inserter(kept));
    numbers_ = std::move(kept);
}

void MarkQueue::FREE()
{
    numbers_.clear();
    // Releases the memory left behind after a large view was marked.
    numbers_.shrink_to_fit();
    MARKFLAG = 0;
}

MarkQueue& ThreadMarkQueue()
{
    return runtime::ThreadData::current().slot<MarkQueue>();
}

std::uint8_t QueueContains(MarkQueue& queue, std::int32_t value)
{
    return queue.contains(value) ? 1 : 0;
}

} // namespace core
