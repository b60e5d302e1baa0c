#pragma once
// The marked addresses of a runtime thread.
//
// Each address window runs on a thread of its own and keeps its own marks;
// the print choice, the report and the export run on the window's thread
// and read the same marks. Marks are never stored: they end with the thread.
//
// Invariants:
//  - the numbers stand in ascending order and none occurs twice;
//  - a mark may name an address that was deleted meanwhile: readers skip
//    the numbers they no longer find.
//
// The entries live in a sorted vector, not in a general queue: marking a
// whole view inserts out of order, and a vector merged once per batch keeps
// that at O(n log n) where inserting entry by entry would be quadratic.

#include <cstdint>
#include <span>
#include <vector>

namespace core {

class MarkQueue {
public:
    // The entry's buffer: the value last found or got.
    std::int32_t MARKFLAG = 0;

    int RECORDS() const { return int(numbers_.size()); }
    // Copies entry `number` (from 1) into MARKFLAG; 30 when there is none.
    int GET(int number);
    // Whether `addressNumber` is marked; sets MARKFLAG to it either way.
    bool contains(std::int32_t addressNumber);

    // Marks one address; false when it was marked already.
    bool add(std::int32_t addressNumber);
    // Removes one mark; false when the address was not marked.
    bool remove(std::int32_t addressNumber);
    // Marks every address of the batch (any order, duplicates allowed).
    void addAll(std::vector<std::int32_t> addressNumbers);
    // Removes the marks of every address of the batch.
    void removeAll(std::vector<std::int32_t> addressNumbers);
    // Removes every mark and clears MARKFLAG.
    void FREE();

    // Every marked number, ascending.
    std::span<const std::int32_t> numbers() const { return numbers_; }

private:
    std::vector<std::int32_t> numbers_;
};

// The running runtime thread's marks, empty when the thread first asks.
MarkQueue& ThreadMarkQueue();

// Puts `value` into the queue's MARKFLAG and looks it up: 1 found, 0 not.
std::uint8_t QueueContains(MarkQueue& queue, std::int32_t value);

} // namespace core
