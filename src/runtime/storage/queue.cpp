/*
 * Keeps a queue as a deque of entries, each a vector of the buffer's field values in the order the
 * constructor collected them, so an order's fields become column indexes into every entry. ADD and
 * PUT copy the buffer into an entry, and GET copies one back. pointer_ holds the 1-based number of
 * the current entry, or 0 when there is none. sortedBy_ records the columns the entries are known
 * to be sorted by. insertAt and PUT drop it when the changed entry breaks that order, DELETE keeps
 * it, and getByKey uses it for a binary search.
 */
#include "runtime/storage/queue.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/storage/errors.h"
#include "runtime/storage/filter.h"

namespace runtime::storage {

QueueBase::QueueBase(Record& buffer) : buffer_(buffer)
{
    // Data fields first, then memos: every Entry, and the indexes indexOf returns, follow this
    // order.
    fields_ = buffer.fields();
    fields_.insert(fields_.end(), buffer.memos().begin(), buffer.memos().end());
}

std::size_t QueueBase::indexOf(const FieldBase& field) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == &field)
            return i;
    // A field of another record is a mistake in the program, not a run-time condition.
    throw std::invalid_argument("queue order names field " + field.name() + " of another record");
}

QueueBase::Columns QueueBase::columns(std::span<const QueueOrder> order) const
{
    Columns result;
    result.reserve(order.size());
    for (const QueueOrder& o : order)
        result.push_back(Column{indexOf(*o.field), o.descending});
    return result;
}

QueueBase::Entry QueueBase::snapshot() const
{
    Entry entry;
    entry.reserve(fields_.size());
    for (const FieldBase* field : fields_)
        entry.push_back(field->value());
    return entry;
}

void QueueBase::load(const Entry& entry)
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setValue(entry[i]);
}

// The first unequal column decides, negated when descending. For example, by {NAME,
// descending(NR)} with equal names, NR 3 against NR 5 gives -1, negated to 1, so 3 sorts after 5.
int QueueBase::compare(const Entry& a, const Entry& b, const Columns& by)
{
    for (const Column& c : by) {
        const int result = filter::compareValues(a[c.index], b[c.index]);
        if (result != 0)
            return c.descending ? -result : result;
    }
    return 0;
}

// Only the two neighbours need checking, because the rest was in order before this single entry
// changed.
void QueueBase::checkOrderAround(std::size_t position)
{
    if (!sortedBy_)
        return;
    const Entry& entry = entries_[position];
    if ((position > 0 && compare(entries_[position - 1], entry, *sortedBy_) > 0) ||
        (position + 1 < entries_.size() && compare(entry, entries_[position + 1], *sortedBy_) > 0))
        sortedBy_.reset();
}

int QueueBase::insertAt(std::size_t position, Entry entry)
{
    if (position >= entries_.size())
        entries_.push_back(std::move(entry));
    else if (position == 0)
        entries_.push_front(std::move(entry));
    else
        entries_.insert(entries_.begin() + std::ptrdiff_t(position), std::move(entry));
    checkOrderAround(position);
    // The inserted entry becomes current. ADD(10) on a queue of 3 appends at position min(9, 3) =
    // 3, so POINTER is 4.
    pointer_ = int(position) + 1;
    return clearError();
}

int QueueBase::ADD()
{
    return insertAt(entries_.size(), snapshot());
}

int QueueBase::ADD(int number)
{
    // A number of 0 or below inserts at the front.
    const std::size_t position = number < 1 ? 0 : std::min(std::size_t(number - 1), entries_.size());
    return insertAt(position, snapshot());
}

int QueueBase::addInOrder(std::span<const QueueOrder> order)
{
    const Columns by = columns(order);
    Entry entry = snapshot();
    // Set before inserting so that insertAt's neighbour check can keep it or drop it.
    if (entries_.empty())
        sortedBy_ = by; // a single entry is in every order: start knowing this one
    // upper_bound places the new entry after all entries equal to it, which keeps ordered ADDs
    // stable.
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                        [&](const Entry& value, const Entry& element) { return compare(value, element, by) < 0; });
    return insertAt(std::size_t(place - entries_.begin()), std::move(entry));
}

int QueueBase::GET(int number)
{
    if (number < 1 || number > RECORDS()) {
        pointer_ = 0;
        return setError(EntryNotFound);
    }
    load(entries_[std::size_t(number - 1)]);
    pointer_ = number;
    return clearError();
}

int QueueBase::getByKey(std::span<const QueueOrder> key)
{
    Columns by = columns(key);
    const Entry wanted = snapshot();
    std::size_t found = entries_.size();

    // Sorted by these fields (or by more fields that start with them): search.
    bool searchable = sortedBy_ && by.size() <= sortedBy_->size();
    for (std::size_t i = 0; searchable && i < by.size(); ++i)
        searchable = (*sortedBy_)[i].index == by[i].index;
    // The key's own directions are replaced by those the entries are sorted in, since GET ignores
    // directions but the binary search must follow the real order.
    if (searchable) {
        by.assign(sortedBy_->begin(), sortedBy_->begin() + std::ptrdiff_t(by.size()));
        // lower_bound yields the first equal entry, the same one the linear scan below would find.
        const auto place = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                                            [&](const Entry& element, const Entry& value) { return compare(element, value, by) < 0; });
        if (place != entries_.end() && compare(*place, wanted, by) == 0)
            found = std::size_t(place - entries_.begin());
    } else {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (compare(entries_[i], wanted, by) == 0) {
                found = i;
                break;
            }
    }
    if (found == entries_.size()) {
        pointer_ = 0;
        return setError(EntryNotFound);
    }
    load(entries_[found]);
    pointer_ = int(found) + 1;
    return clearError();
}

int QueueBase::PUT()
{
    if (pointer_ < 1 || pointer_ > RECORDS())
        return setError(EntryNotFound);
    const std::size_t position = std::size_t(pointer_ - 1);
    entries_[position] = snapshot();
    checkOrderAround(position);
    return clearError();
}

int QueueBase::DELETE()
{
    if (pointer_ < 1 || pointer_ > RECORDS())
        return setError(EntryNotFound);
    const std::size_t position = std::size_t(pointer_ - 1);
    if (position == 0)
        entries_.pop_front();
    else if (position + 1 == entries_.size())
        entries_.pop_back();
    else
        entries_.erase(entries_.begin() + std::ptrdiff_t(position));
    // Removing an entry keeps the remaining ones in order, so sortedBy_ survives unless the queue
    // becomes empty.
    pointer_ = 0;
    if (entries_.empty())
        sortedBy_.reset();
    return clearError();
}

void QueueBase::FREE()
{
    entries_.clear();
    entries_.shrink_to_fit();
    pointer_ = 0;
    sortedBy_.reset();
    clearError();
}

int QueueBase::sort(std::span<const QueueOrder> order)
{
    Columns by = columns(order);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const Entry& a, const Entry& b) { return compare(a, b, by) < 0; });
    // Positions change, so no entry stays current.
    sortedBy_ = std::move(by);
    pointer_ = 0;
    return clearError();
}

std::optional<runtime::Value> QueueBase::valueAt(int number, const FieldBase& field) const
{
    if (number < 1 || number > RECORDS())
        return std::nullopt;
    // indexOf throws for a field that is not in this buffer.
    return entries_[std::size_t(number - 1)][indexOf(field)];
}

} // namespace runtime::storage
