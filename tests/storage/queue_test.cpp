/*
 * Tests an in-memory queue of record entries: adding at the end, at a position or in order by
 * fields, getting by number or by field values, PUT and DELETE on the current entry, SORT and
 * FREE. Each test works through the queue's own buffer fields, calls one of these and then checks
 * the returned code, ERRORCODE() or ERROR(), POINTER() and the entry order. The order is read
 * through valueAt, which works on a const queue. The fixture keeps a thread data object installed
 * for the whole of each test.
 */
#include "runtime/storage/queue.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"

namespace {
using namespace runtime::storage;

// Entry type for most tests: a number, a 10-wide text, a real and a 20-wide memo, which the queue
// offers directly as q.NR, q.NAME and so on.
struct RowEntry : Record {
    RowEntry() : Record("RowQueue", "BRW1", "") {}
    LongField NR{this, "NR"};
    StringField NAME{this, "NAME", 10};
    RealField AMOUNT{this, "AMOUNT"};
    MemoField NOTE{this, "NOTE", 20};
};

struct MarkEntry : Record {
    MarkEntry() : Record("MarkQueue", "", "") {}
    LongField MARKFLAG{this, "MARKFLAG"};
};

using Rows = Queue<RowEntry>;

// ASSERT_EQ in a void helper ends only this helper on failure; the calling test runs on.
void add(Rows& q, int nr, std::string_view name = "", double amount = 0)
{
    q.NR = nr;
    q.NAME = name;
    q.AMOUNT = amount;
    ASSERT_EQ(q.ADD(), 0);
}

// Positions run from 1 to RECORDS(); std::get throws std::bad_variant_access if NR is not stored
// as a 64-bit integer.
std::vector<std::int64_t> numbers(const Rows& q)
{
    std::vector<std::int64_t> out;
    for (int i = 1; i <= q.RECORDS(); ++i)
        out.push_back(std::get<std::int64_t>(*q.valueAt(i, q.NR)));
    return out;
}

using Numbers = std::vector<std::int64_t>;

class QueueTest : public ::testing::Test {
protected:
    runtime::ThreadData data_;
    runtime::ScopedThreadData scoped_{data_};
};

// ADD(at) inserts before position `at`, and the new entry becomes current. For example, at 3 in
// {10, 1, 2} gives {10, 1, 11, 2} with pointer 3. A position of 0 or below puts the entry first,
// and one past the end or beyond appends it.
TEST_F(QueueTest, AddAtTheEndAndAtANumber)
{
    Rows q;
    add(q, 1);
    add(q, 2);
    EXPECT_EQ(q.POINTER(), 2);
    struct Case {
        int at, nr;
        Numbers after;
        int pointer;
    } cases[] = {
        {1, 10, {10, 1, 2}, 1},
        {3, 11, {10, 1, 11, 2}, 3},
        {5, 12, {10, 1, 11, 2, 12}, 5},     // one past the end: appended
        {99, 13, {10, 1, 11, 2, 12, 13}, 6}, // beyond the end: appended
        {0, 14, {14, 10, 1, 11, 2, 12, 13}, 1},
        {-5, 15, {15, 14, 10, 1, 11, 2, 12, 13}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        q.NR = c.nr;
        EXPECT_EQ(q.ADD(c.at), 0);
        EXPECT_EQ(numbers(q), c.after);
        EXPECT_EQ(q.POINTER(), c.pointer);
        EXPECT_EQ(q.RECORDS(), int(c.after.size()));
    }
}

TEST_F(QueueTest, EntriesAreSnapshotsAndGetCopiesThemBack)
{
    Rows q;
    q.NR = 1;
    q.NAME = "Meier";
    q.AMOUNT = 2.5;
    q.NOTE = "erste Zeile";
    q.ADD();
    q.clear(); // changing the buffer afterwards leaves the entry as added
    q.NR = 2;
    q.ADD();
    EXPECT_EQ(q.GET(1), 0);
    EXPECT_EQ(q.NR.get(), 1);
    EXPECT_EQ(q.NAME.get(), "Meier");
    EXPECT_EQ(q.AMOUNT.get(), 2.5);
    EXPECT_EQ(q.NOTE.get(), "erste Zeile");
    EXPECT_EQ(q.POINTER(), 1);
    EXPECT_EQ(q.GET(2), 0);
    EXPECT_EQ(q.NAME.get(), "");
    EXPECT_EQ(q.NOTE.get(), "");
}

// GET(2) at the start of each round makes an entry current, so the refusals of PUT and DELETE that
// follow come from the failed GET alone.
TEST_F(QueueTest, GetOfAMissingNumberIsEntryNotFound)
{
    Rows q;
    add(q, 1, "a");
    add(q, 2, "b");
    for (int number : {0, -1, 3, 1000}) {
        SCOPED_TRACE(number);
        q.GET(2);
        q.NAME = "kept";
        // Code 30 is the one ERROR() names "Entry Not Found".
        EXPECT_EQ(q.GET(number), 30);
        EXPECT_EQ(ERRORCODE(), 30);
        EXPECT_EQ(ERROR(), "Entry Not Found");
        EXPECT_EQ(q.NAME.get(), "kept"); // buffer unchanged
        EXPECT_EQ(q.POINTER(), 0);
        // Nothing is current any more: PUT and DELETE refuse instead of
        // changing the entry got before.
        EXPECT_EQ(q.PUT(), 30);
        EXPECT_EQ(q.DELETE(), 30);
        EXPECT_EQ(numbers(q), (Numbers{1, 2}));
        ASSERT_EQ(q.GET(2), 0);
        EXPECT_EQ(q.NAME.get(), "b");
    }
}

// PUT writes the buffer over the current entry; DELETE removes it and leaves no entry current, so
// POINTER() drops to 0.
TEST_F(QueueTest, PutAndDeleteWorkOnTheEntryLastGot)
{
    Rows q;
    for (int i = 1; i <= 4; ++i)
        add(q, i, "n");
    ASSERT_EQ(q.GET(3), 0);
    q.NAME = "changed";
    EXPECT_EQ(q.PUT(), 0);
    EXPECT_EQ(ERRORCODE(), 0);
    ASSERT_EQ(q.GET(3), 0);
    EXPECT_EQ(q.NAME.get(), "changed");
    EXPECT_EQ(q.DELETE(), 0);
    EXPECT_EQ(numbers(q), (Numbers{1, 2, 4}));
    EXPECT_EQ(q.POINTER(), 0);
    EXPECT_EQ(q.DELETE(), 30); // a second DELETE has no entry to remove
    EXPECT_EQ(numbers(q), (Numbers{1, 2, 4}));
    // The first and the last entry, as the list pages drop rows at both ends.
    ASSERT_EQ(q.GET(1), 0);
    EXPECT_EQ(q.DELETE(), 0);
    ASSERT_EQ(q.GET(q.RECORDS()), 0);
    EXPECT_EQ(q.DELETE(), 0);
    EXPECT_EQ(numbers(q), (Numbers{2}));
    // An entry just added is current too.
    q.NR = 9;
    // ADD(1) makes the new front entry current, so the PUT below replaces its 9 with 8.
    q.ADD(1);
    q.NR = 8;
    EXPECT_EQ(q.PUT(), 0);
    EXPECT_EQ(numbers(q), (Numbers{8, 2}));

    // A queue that never got or added an entry has nothing current.
    Rows fresh;
    EXPECT_EQ(fresh.PUT(), 30);
    EXPECT_EQ(fresh.DELETE(), 30);
}

// After FREE nothing is current and the queue is empty, yet it takes new entries as before.
TEST_F(QueueTest, FreeEmptiesTheQueue)
{
    Rows q;
    add(q, 1);
    add(q, 2);
    q.GET(1);
    q.FREE();
    EXPECT_EQ(q.RECORDS(), 0);
    EXPECT_EQ(q.POINTER(), 0);
    EXPECT_EQ(q.GET(1), 30);
    EXPECT_EQ(q.PUT(), 30);
    add(q, 3);
    EXPECT_EQ(numbers(q), (Numbers{3}));
}

// Rows by number: 1 Meier, 2 MEIER, 3 Müller, 4 Abel, 5 Meier, 6 meier, 7 Zander.
class SortedQueue : public QueueTest {
protected:
    // The amounts are picked to make ties, three 5s and two 1s, so the sorts below show whether
    // equal entries keep their order.
    void SetUp() override
    {
        const char* names[] = {"Meier", "MEIER", "Müller", "Abel", "Meier", "meier", "Zander"};
        const double amounts[] = {5, 1, 5, 2, 5, 0, 1};
        for (int i = 0; i < 7; ++i)
            add(q, i + 1, names[i], amounts[i]);
    }
    Rows q;
};

// A bare field sorts ascending. For example, "+AMOUNT,-NR" gives amount 0: 6; amount 1: 7, 2;
// amount 2: 4; amount 5: 5, 3, 1.
TEST_F(SortedQueue, SortIsStableAndKnowsBothDirections)
{
    struct Case {
        const char* what;
        std::vector<QueueOrder> order;
        Numbers expected;
    } cases[] = {
        // Byte order: upper case before lower case, umlauts after z; equal
        // names keep their order.
        {"+NAME", {ascending(q.NAME)}, {4, 2, 1, 5, 3, 7, 6}},
        {"-NAME", {descending(q.NAME)}, {6, 7, 3, 1, 5, 2, 4}},
        {"-NR", {descending(q.NR)}, {7, 6, 5, 4, 3, 2, 1}},
        {"+AMOUNT", {q.AMOUNT}, {6, 2, 7, 4, 1, 3, 5}},
        {"-AMOUNT,+NAME", {descending(q.AMOUNT), q.NAME}, {1, 5, 3, 4, 2, 7, 6}},
        {"+AMOUNT,-NR", {q.AMOUNT, descending(q.NR)}, {6, 7, 2, 4, 5, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from number order each time, so stability is seen.
        ASSERT_EQ(q.SORT({q.NR}), 0);
        ASSERT_EQ(q.SORT(c.order), 0);
        EXPECT_EQ(numbers(q), c.expected);
    }
}

// The search compares bytes, so case counts: "MEIER" finds only row 2. Trailing blanks in the key
// do not, as "Meier   " finds row 1.
TEST_F(SortedQueue, GetByFieldsFindsTheFirstEqualEntrySortedOrNot)
{
    struct Case {
        const char* name;
        int found; // number of the row found, 0 for none
    } cases[] = {
        {"Meier", 1}, {"MEIER", 2}, {"meier", 6}, {"Meier   ", 1}, {"Müller", 3}, {"Mueller", 0}, {"", 0},
    };
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted by name" : "in number order");
        // NR as second key keeps row 1 ahead of row 5, so the first equal "Meier" is row 1 in both
        // orders.
        if (sorted)
            q.SORT({q.NAME, q.NR});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            q.clear();
            q.NAME = c.name;
            const int result = q.GET({q.NAME});
            if (c.found == 0) {
                EXPECT_EQ(result, 30);
                EXPECT_EQ(q.POINTER(), 0);
                continue;
            }
            EXPECT_EQ(result, 0);
            EXPECT_EQ(q.NR.get(), c.found);
            EXPECT_EQ(std::get<std::int64_t>(*q.valueAt(q.POINTER(), q.NR)), c.found);
        }
    }
}

// After the SORT, a PUT and an ADD put NR 100 and 50 out of order; GET by fields must still find
// them and the entries left in place.
TEST_F(SortedQueue, ChangesThatBreakTheOrderAreStillFound)
{
    q.SORT({q.NR});
    ASSERT_EQ(q.GET(2), 0);
    q.NR = 100; // now out of order
    ASSERT_EQ(q.PUT(), 0);
    q.NR = 50;
    ASSERT_EQ(q.ADD(1), 0); // out of order too
    for (int nr : {100, 50, 7, 1}) {
        SCOPED_TRACE(nr);
        q.NR = nr;
        EXPECT_EQ(q.GET({q.NR}), 0);
        EXPECT_EQ(q.NR.get(), nr);
    }
}

// ADD by fields inserts after any equal entries. For example, after b, a, c, the second 5 ("d")
// lands after "a", giving b a d c. The whole run ends as "beadfc".
TEST_F(QueueTest, AddInOrderPlacesAfterEqualEntries)
{
    Rows q;
    struct Step {
        int nr;
        const char* name;
    } steps[] = {{5, "a"}, {1, "b"}, {9, "c"}, {5, "d"}, {1, "e"}, {7, "f"}};
    for (const Step& s : steps) {
        q.NR = s.nr;
        q.NAME = s.name;
        ASSERT_EQ(q.ADD({q.NR}), 0);
        // After an ordered ADD the pointer is the position of the new entry.
        EXPECT_EQ(std::get<std::string>(*q.valueAt(q.POINTER(), q.NAME)), s.name);
    }
    EXPECT_EQ(numbers(q), (Numbers{1, 1, 5, 5, 7, 9}));
    std::string names;
    for (int i = 1; i <= q.RECORDS(); ++i)
        names += std::get<std::string>(*q.valueAt(i, q.NAME));
    EXPECT_EQ(names, "beadfc");

    Rows down;
    for (int nr : {3, 8, 1, 8}) {
        down.NR = nr;
        down.ADD({descending(down.NR)});
    }
    EXPECT_EQ(numbers(down), (Numbers{8, 8, 3, 1}));
}

// The way the marks of an address window use their queue.
TEST_F(QueueTest, MarksKeptInAscendingOrderWithoutDuplicates)
{
    // A number is added, in ascending order, only when GET finds no equal entry, so repeats of 42
    // and 7 are dropped.
    Queue<MarkEntry> marks;
    const auto mark = [&](int number) {
        marks.MARKFLAG = number;
        if (marks.GET({marks.MARKFLAG}) != 0)
            marks.ADD({marks.MARKFLAG});
    };
    for (int n : {42, 7, 42, 100, 7, 1})
        mark(n);
    ASSERT_EQ(marks.RECORDS(), 4);
    std::vector<int> seen;
    for (int i = 1; i <= marks.RECORDS(); ++i) {
        marks.GET(i);
        seen.push_back(marks.MARKFLAG);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 7, 42, 100}));
    marks.MARKFLAG = 42;
    ASSERT_EQ(marks.GET({marks.MARKFLAG}), 0);
    // 42 is third in {1, 7, 42, 100}.
    EXPECT_EQ(marks.POINTER(), 3);
    EXPECT_EQ(marks.DELETE(), 0);
    marks.MARKFLAG = 42;
    EXPECT_EQ(marks.GET({marks.MARKFLAG}), 30);
}

// Fields of another record object are refused by throwing, and valueAt gives an empty result for
// position 1 of an empty queue.
TEST_F(QueueTest, AFieldOfAnotherRecordIsRefused)
{
    Rows q;
    RowEntry other;
    EXPECT_THROW(q.SORT({other.NR}), std::invalid_argument);
    EXPECT_THROW(q.GET({other.NAME}), std::invalid_argument);
    EXPECT_FALSE(q.valueAt(1, q.NR));
}

// Random work against a plain list: whatever the queue believes about its
// order, GET by fields must find what a search from the start finds.
TEST_F(QueueTest, KeyedGetAgreesWithALinearSearchUnderRandomChanges)
{
    Rows q;
    std::vector<std::pair<int, std::string>> model;
    // Fixed seed, so a failing step repeats at the same number.
    std::mt19937 random(20240611);
    const char* names[] = {"a", "B", "b", "c"};
    // Gives a value in [0, n).
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 3000; ++step) {
        const int nr = pick(20);
        const std::string name = names[pick(4)];
        q.NR = nr;
        q.NAME = name;
        switch (pick(7)) {
        case 0:
            q.ADD();
            model.emplace_back(nr, name);
            break;
        case 1: {
            // Ranges over 1 to size + 1, so an append at one past the end is tried as well.
            const int at = 1 + pick(int(model.size()) + 1);
            q.ADD(at);
            model.insert(model.begin() + (at - 1), {nr, name});
            break;
        }
        case 2: {
            q.ADD({q.NR});
            // The model takes the position the queue chose, read from POINTER() after the ordered
            // ADD.
            model.insert(model.begin() + (q.POINTER() - 1), {nr, name});
            break;
        }
        case 3:
            if (!model.empty()) {
                const int at = 1 + pick(int(model.size()));
                ASSERT_EQ(q.GET(at), 0);
                q.NR = nr;
                q.NAME = name;
                ASSERT_EQ(q.PUT(), 0);
                model[std::size_t(at - 1)] = {nr, name};
            }
            break;
        case 4:
            if (!model.empty()) {
                const int at = 1 + pick(int(model.size()));
                ASSERT_EQ(q.GET(at), 0);
                ASSERT_EQ(q.DELETE(), 0);
                model.erase(model.begin() + (at - 1));
            }
            break;
        case 5:
            q.SORT({q.NR, q.NAME});
            // Pairs compare by number, then by name in byte order, the same keys as the SORT
            // above; pairs equal in both are indistinguishable, so stability cannot change the
            // result.
            std::stable_sort(model.begin(), model.end());
            break;
        // Reached only when pick(7) gives 6. Only NR is searched, and the expected position is the
        // first model entry with that number, or 0 when there is none.
        default: {
            int expected = 0;
            for (std::size_t i = 0; i < model.size() && !expected; ++i)
                if (model[i].first == nr)
                    expected = int(i) + 1;
            const int result = q.GET({q.NR});
            ASSERT_EQ(result, expected ? 0 : 30) << "step " << step;
            ASSERT_EQ(q.POINTER(), expected) << "step " << step;
        }
        }
        ASSERT_EQ(q.RECORDS(), int(model.size()));
    }
    // At the end every entry must match the model in position, number and name.
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(q.GET(int(i) + 1), 0);
        EXPECT_EQ(q.NR.get(), model[i].first);
        EXPECT_EQ(q.NAME.get(), model[i].second);
    }
}

} // namespace
