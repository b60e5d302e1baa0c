#pragma once
// In-memory queues.
//
// A queue is a list of entries numbered from 1, each a snapshot of the values
// of the queue's buffer, a record of a declared type:
//
//   struct MarkEntry : Record {
//       MarkEntry() : Record("MarkQueue", "", "") {}
//       LongField MARKFLAG{this, "MARKFLAG"};
//   };
//   Queue<MarkEntry> marks;
//   marks.MARKFLAG = 42;
//   marks.ADD({marks.MARKFLAG});        // at its place in ascending order
//   marks.GET({marks.MARKFLAG});        // 0: found, the buffer holds it
//
// Every operation leaves its error code (errors.h): 0, or 30 "Entry Not
// Found" when GET finds nothing, or PUT or DELETE have no current entry.
//
// Invariants:
//  - The current entry is the one last added or got successfully; POINTER
//    gives its number, 0 when there is none. A failed GET, DELETE, SORT and
//    FREE leave no current entry, so a PUT or DELETE after them cannot touch
//    the wrong entry.
//  - Order: texts by their bytes (letter case counts), trailing blanks
//    ignored; numbers by value. SORT is stable, and ADD in order puts an entry
//    after those equal to it.
//  - When the queue is known to be sorted by some fields (after SORT, or
//    ordered ADDs into an empty queue, as long as later changes keep that
//    order), GET by those fields, or by a leading part of them, searches in
//    logarithmic time; otherwise GET by fields reads the entries in turn and
//    finds the first equal one.
//  - GET by number is constant time; ADD at either end is amortised constant.

#include <deque>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "runtime/base/variable.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

// One field of a queue order; a field on its own means ascending.
struct QueueOrder {
    QueueOrder(const FieldBase& f) : field(&f) {} // NOLINT(google-explicit-constructor)
    QueueOrder(const FieldBase& f, bool isDescending) : field(&f), descending(isDescending) {}
    const FieldBase* field;
    bool descending = false;
};
inline QueueOrder ascending(const FieldBase& field) { return QueueOrder(field, false); }
inline QueueOrder descending(const FieldBase& field) { return QueueOrder(field, true); }

// The queue over a buffer that lives elsewhere; Queue<R> below brings its own.
// Orders and keys are given as a braced list ({q.NAME, descending(q.NR)}) or
// as a vector built at run time.
class QueueBase {
public:
    using Order = std::initializer_list<QueueOrder>;
    using OrderList = std::vector<QueueOrder>;

    explicit QueueBase(Record& buffer);
    QueueBase(const QueueBase&) = delete;
    QueueBase& operator=(const QueueBase&) = delete;

    Record& buffer() const { return buffer_; }

    int RECORDS() const { return int(entries_.size()); }
    int POINTER() const { return pointer_; }

    // Appends the buffer.
    int ADD();
    // Inserts the buffer as entry `number`; below 1 counts as 1, beyond the
    // end appends.
    int ADD(int number);
    // Inserts the buffer after the last entry not above it in this order
    // (the queue is assumed to be in that order).
    int ADD(Order order) { return addInOrder(span(order)); }
    int ADD(const OrderList& order) { return addInOrder(order); }

    // Copies entry `number` into the buffer; 30 when there is none.
    int GET(int number);
    // Finds the first entry whose fields equal the buffer's (directions do
    // not matter here) and copies it into the buffer; 30 when there is none.
    int GET(Order key) { return getByKey(span(key)); }
    int GET(const OrderList& key) { return getByKey(key); }

    // A field alone would silently convert to a number: say {field} instead.
    int ADD(const FieldBase&) = delete;
    int GET(const FieldBase&) = delete;

    // Rewrites the current entry from the buffer.
    int PUT();
    // Removes the current entry.
    int DELETE();
    // Removes every entry.
    void FREE();
    // Sorts the entries by the fields, stable.
    int SORT(Order order) { return sort(span(order)); }
    int SORT(const OrderList& order) { return sort(order); }

    // A value of entry `number` without touching the buffer (for displaying
    // rows); nullopt when there is no such entry.
    std::optional<runtime::Value> valueAt(int number, const FieldBase& field) const;

private:
    using Entry = std::vector<runtime::Value>;
    struct Column {
        std::size_t index;
        bool descending;
    };
    using Columns = std::vector<Column>;

    static std::span<const QueueOrder> span(Order order) { return {order.begin(), order.size()}; }
    int addInOrder(std::span<const QueueOrder> order);
    int getByKey(std::span<const QueueOrder> key);
    int sort(std::span<const QueueOrder> order);

    Columns columns(std::span<const QueueOrder> order) const;
    std::size_t indexOf(const FieldBase& field) const;
    Entry snapshot() const;
    void load(const Entry& entry);
    static int compare(const Entry& a, const Entry& b, const Columns& by);
    // Keeps `sortedBy_` true after entry `position` was inserted or rewritten.
    void checkOrderAround(std::size_t position);
    int insertAt(std::size_t position, Entry entry);

    Record& buffer_;
    std::vector<FieldBase*> fields_; // data fields, then memos
    std::deque<Entry> entries_;
    int pointer_ = 0;
    std::optional<Columns> sortedBy_;
};

template <class R>
class Queue : public R, public QueueBase {
public:
    Queue() : R(), QueueBase(static_cast<Record&>(*this)) {}
};

} // namespace runtime::storage
