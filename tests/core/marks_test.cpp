/*
 * Tests MarkQueue, which keeps int32 marks ascending without repeats whether they come one by one
 * through add or in batches through addAll. Entries are read through GET(i), which puts the i-th
 * entry into MARKFLAG and returns 0 while the position exists. QueueContains reports presence and
 * leaves the value asked for in MARKFLAG, and ThreadMarkQueue gives each runtime ThreadData a
 * queue of its own.
 */
#include "core/marks.h"

#include "runtime/base/threaddata.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace {

std::vector<std::int32_t> entries(core::MarkQueue& queue)
{
    std::vector<std::int32_t> out;
    // Positions count from 1; a nonzero return (30 in the test below) ends the walk at the first
    // missing position.
    for (int i = 1; queue.GET(i) == 0; ++i)
        out.push_back(queue.MARKFLAG);
    return out;
}

TEST(Marks, EntriesStayAscendingWithoutDuplicates)
{
    core::MarkQueue queue;
    for (std::int32_t n : {7, 3, 9, 3, 1, 7})
        queue.add(n);
    EXPECT_EQ(entries(queue), (std::vector<std::int32_t>{1, 3, 7, 9}));

    // Removing an absent value reports false and leaves the queue unchanged.
    EXPECT_FALSE(queue.remove(4));
    EXPECT_TRUE(queue.remove(3));
    EXPECT_EQ(entries(queue), (std::vector<std::int32_t>{1, 7, 9}));

    // Repeats inside the batch (5) and values already marked (9) are each stored once.
    queue.addAll({5, 9, 2, 5, 100});
    EXPECT_EQ(entries(queue), (std::vector<std::int32_t>{1, 2, 5, 7, 9, 100}));
    queue.removeAll({100, 1, 42});
    EXPECT_EQ(entries(queue), (std::vector<std::int32_t>{2, 5, 7, 9}));

    EXPECT_EQ(queue.GET(0), 30);
    EXPECT_EQ(queue.GET(5), 30);
    // FREE empties the queue and also clears MARKFLAG.
    queue.FREE();
    EXPECT_EQ(queue.RECORDS(), 0);
    EXPECT_EQ(queue.MARKFLAG, 0);
}

TEST(Marks, QueueContainsLeavesTheValueInTheBuffer)
{
    core::MarkQueue queue;
    queue.addAll({2, 5});
    struct Case {
        std::int32_t value;
        std::uint8_t found;
    };
    for (const Case& c : {Case{5, 1}, Case{4, 0}, Case{2, 1}, Case{0, 0}, Case{-2, 0}}) {
        EXPECT_EQ(core::QueueContains(queue, c.value), c.found) << c.value;
        // The buffer holds the asked value even when it is absent: asking for 4 gives 0 and leaves
        // MARKFLAG at 4.
        EXPECT_EQ(queue.MARKFLAG, c.value);
    }
}

TEST(Marks, ABatchMatchesMarkingOneByOne)
{
    std::vector<std::int32_t> shuffled(5000);
    std::iota(shuffled.begin(), shuffled.end(), 1);
    // Fixed seeds make each shuffle the same on every run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<std::int32_t> ascendingWithRepeats;
    for (std::int32_t n = 1; n <= 3000; ++n)
        ascendingWithRepeats.insert(ascendingWithRepeats.end(), n % 7 == 0 ? 2 : 1, n);
    std::vector<std::int32_t> shuffledWithRepeats = ascendingWithRepeats;
    std::shuffle(shuffledWithRepeats.begin(), shuffledWithRepeats.end(), std::mt19937(8));
    const struct Case {
        const char* what;
        std::vector<std::int32_t> before; // marked one by one first
        const std::vector<std::int32_t>& batch;
    } cases[] = {
        {"shuffled, no marks yet", {}, shuffled},
        {"ascending with repeats, no marks yet", {}, ascendingWithRepeats},
        {"shuffled with repeats, among marks", {9, 2999, 4000, 1}, shuffledWithRepeats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::MarkQueue single;
        core::MarkQueue batch;
        for (const std::int32_t n : c.before) {
            single.add(n);
            batch.add(n);
        }
        for (const std::int32_t n : c.batch)
            single.add(n);
        batch.addAll(c.batch);
        EXPECT_EQ(entries(single), entries(batch));
    }
}

TEST(Marks, EveryRuntimeThreadHasItsOwnMarks)
{
    runtime::ThreadData first;
    runtime::ThreadData second;
    {
        runtime::ScopedThreadData on(first);
        core::ThreadMarkQueue().add(11);
    }
    {
        runtime::ScopedThreadData on(second);
        // The second thread starts empty although the first has marked 11.
        EXPECT_EQ(core::ThreadMarkQueue().RECORDS(), 0);
        core::ThreadMarkQueue().add(12);
    }
    runtime::ScopedThreadData on(first);
    EXPECT_EQ(entries(core::ThreadMarkQueue()), (std::vector<std::int32_t>{11}));
}

} // namespace
