#include "core/lists/rowpage.h"

#include "core/lists/thumbscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace core::lists;

namespace {

// A keyed view over records held in memory, in key order with ties broken by
// record number, with the reading rules the page relies on: after a read the
// next read continues from that record; RESET and the opening at a key make
// the next read in either direction return the record at that place or the
// nearest one in that direction. Records can be added and deleted between
// reads, as another station would.
class FakeView : public PageView {
public:
    struct Record {
        std::string key;
        int number = 0;
        bool operator<(const Record& other) const
        {
            return std::tie(key, number) < std::tie(other.key, other.number);
        }
        bool operator==(const Record& other) const = default;
    };

    std::vector<Record> records; // kept sorted
    Record buffer;               // the record buffer: the record last read, or a value to locate
    int reads = 0;
    int restores = 0;
    int failures = 0;
    int failOnRead = 0; // the n-th read fails (0: never)
    int busyFrom = 0;   // reads from the n-th on find the data busy (0: never)
    int busyUntil = 0;  // ... up to this one
    int busies = 0;     // how often the page said it stayed as it was

    void add(const std::string& key, int number)
    {
        records.push_back({key, number});
        std::sort(records.begin(), records.end());
    }
    void remove(const std::string& key, int number) { std::erase(records, Record{key, number}); }

    static std::string positionOf(const Record& record)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%08d", record.number);
        return record.key + '\x1f' + number;
    }

    Read next() override { return read(true); }
    Read previous() override { return read(false); }
    std::string position() override { return lastRead_ ? positionOf(*lastRead_) : std::string(); }
    void reset(const std::string& position) override
    {
        const auto separator = position.find('\x1f');
        anchor_ = Record{position.substr(0, separator), std::stoi(position.substr(separator + 1))};
        inclusive_ = true;
        lastRead_.reset();
    }
    void openRangeView() override
    {
        anchor_.reset();
        lastRead_.reset();
    }
    void openAt(Locate mode) override
    {
        // By key value: the first record whose key is equal or greater.
        anchor_ = mode == Locate::ByKeyValue ? Record{buffer.key, 0} : buffer;
        inclusive_ = true;
        lastRead_.reset();
    }
    void restoreRangeValue() override { ++restores; }
    void readFailed() override { ++failures; }
    void readBusy() override { ++busies; }

private:
    Read read(bool forward)
    {
        ++reads;
        if (failOnRead != 0 && reads == failOnRead)
            return Read::Error;
        if (busyFrom != 0 && reads >= busyFrom && reads <= busyUntil)
            return Read::Busy;
        const Record* found = nullptr;
        if (!anchor_) {
            if (!records.empty())
                found = forward ? &records.front() : &records.back();
        } else if (forward) {
            for (const auto& r : records)
                if (inclusive_ ? !(r < *anchor_) : *anchor_ < r) {
                    found = &r;
                    break;
                }
        } else {
            for (auto it = records.rbegin(); it != records.rend(); ++it)
                if (inclusive_ ? !(*anchor_ < *it) : *it < *anchor_) {
                    found = &*it;
                    break;
                }
        }
        if (!found)
            return Read::End;
        buffer = *found;
        lastRead_ = *found;
        anchor_ = *found;
        inclusive_ = false;
        return Read::Record;
    }

    std::optional<Record> anchor_; // none: the view stands before the first and after the last record
    bool inclusive_ = false;
    std::optional<Record> lastRead_;
};

std::string name(const FakeView::Record& r) { return r.key + "#" + std::to_string(r.number); }

// K01, K02, ... in key order.
std::string key(int i) { return (i < 10 ? "K0" : "K") + std::to_string(i); }

struct Fixture {
    explicit Fixture(int count)
    {
        for (int i = 1; i <= count; ++i)
            view.records.push_back({key(i), i});
        std::sort(view.records.begin(), view.records.end());
    }
    FakeView view;
    RowPage<std::string> page{view, [this] { return name(view.buffer); }};

    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int n = 1; n <= page.rowCount(); ++n)
            out.push_back(page.row(n));
        return out;
    }
    std::string selected() const { return page.currentChoice() ? page.row(page.currentChoice()) : ""; }
};

std::vector<std::string> names(int first, int last)
{
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back(key(i) + "#" + std::to_string(i));
    return out;
}

TEST(RowPage, EmptyTable)
{
    Fixture f(0);
    EXPECT_FALSE(f.page.reloadPage(10, ReloadMode::FromTop));
    EXPECT_EQ(f.page.currentChoice(), 0);
    for (ScrollEvent e : {ScrollRowUp, ScrollRowDown, ScrollPageUp, ScrollPageDown, ScrollToTop, ScrollToBottom})
        EXPECT_FALSE(f.page.handleScrollEvent(10, e));
    f.view.buffer = {"M", 0};
    EXPECT_FALSE(f.page.positionList(10, PageView::Locate::ByKeyValue));
    EXPECT_EQ(f.page.rowCount(), 0);
    EXPECT_EQ(f.view.failures, 0);
}

TEST(RowPage, FewerRecordsThanThePage)
{
    Fixture f(3);
    ASSERT_TRUE(f.page.reloadPage(10, ReloadMode::FromTop));
    EXPECT_EQ(f.rows(), names(1, 3));
    EXPECT_EQ(f.page.currentChoice(), 1);
    EXPECT_FALSE(f.page.pageFull(10));
    ASSERT_TRUE(f.page.handleScrollEvent(10, ScrollPageDown));
    EXPECT_EQ(f.rows(), names(1, 3));
    EXPECT_EQ(f.page.currentChoice(), 3);
    ASSERT_TRUE(f.page.handleScrollEvent(10, ScrollPageUp));
    EXPECT_EQ(f.page.currentChoice(), 1);
}

TEST(RowPage, RowSteps)
{
    Fixture f(20);
    f.page.reloadPage(5, ReloadMode::FromTop);
    for (int i = 0; i < 4; ++i)
        f.page.handleScrollEvent(5, ScrollRowDown);
    EXPECT_EQ(f.page.currentChoice(), 5);
    EXPECT_EQ(f.rows(), names(1, 5));

    // On the last visible row the page slides by one record.
    f.page.handleScrollEvent(5, ScrollRowDown);
    EXPECT_EQ(f.rows(), names(2, 6));
    EXPECT_EQ(f.page.currentChoice(), 5);
    EXPECT_EQ(f.selected(), "K06#6");

    f.page.handleScrollEvent(5, ScrollToTop);
    f.page.handleScrollEvent(5, ScrollRowUp); // on the first record: nothing changes
    EXPECT_EQ(f.rows(), names(1, 5));
    EXPECT_EQ(f.page.currentChoice(), 1);

    f.page.handleScrollEvent(5, ScrollToBottom);
    EXPECT_EQ(f.rows(), names(16, 20));
    EXPECT_EQ(f.page.currentChoice(), 5);
    f.page.handleScrollEvent(5, ScrollRowDown); // on the last record: nothing changes
    EXPECT_EQ(f.rows(), names(16, 20));
    EXPECT_EQ(f.page.currentChoice(), 5);
    EXPECT_GT(f.view.restores, 0);
}

TEST(RowPage, PageStepsNearTheEndOfTheData)
{
    struct Case {
        int choice;          // selected row before the page down
        int choiceAfterDown; // the page slides by three; the selection by the other seven
        int choiceAfterUp;
    };
    for (const Case c : {Case{1, 8, 1}, Case{5, 10, 3}, Case{10, 10, 3}}) {
        SCOPED_TRACE(c.choice);
        Fixture f(13);
        f.page.reloadPage(10, ReloadMode::FromTop);
        f.page.setCurrentChoice(c.choice);
        f.page.handleScrollEvent(10, ScrollPageDown);
        EXPECT_EQ(f.rows(), names(4, 13));
        EXPECT_EQ(f.page.currentChoice(), c.choiceAfterDown);
        f.page.handleScrollEvent(10, ScrollPageUp);
        EXPECT_EQ(f.rows(), names(1, 10));
        EXPECT_EQ(f.page.currentChoice(), c.choiceAfterUp);
    }
}

TEST(RowPage, WholePageStepsKeepTheSelectedRowNumber)
{
    Fixture f(40);
    f.page.reloadPage(10, ReloadMode::FromTop);
    f.page.setCurrentChoice(4);
    f.page.handleScrollEvent(10, ScrollPageDown);
    EXPECT_EQ(f.rows(), names(11, 20));
    EXPECT_EQ(f.page.currentChoice(), 4);
    EXPECT_EQ(f.page.lastItemsLeft(), 0);
    f.page.handleScrollEvent(10, ScrollPageUp);
    EXPECT_EQ(f.rows(), names(1, 10));
    EXPECT_EQ(f.page.currentChoice(), 4);
}

TEST(RowPage, ReadingDependsOnThePageNotTheTable)
{
    for (int count : {100, 5000}) {
        Fixture f(count);
        f.page.positionList(10, PageView::Locate::ByKeyValue); // from the first key
        f.view.reads = 0;
        f.page.handleScrollEvent(10, ScrollPageDown);
        EXPECT_LE(f.view.reads, 11) << count; // the edge row again, then one page
        f.view.reads = 0;
        f.page.handleScrollEvent(10, ScrollToBottom);
        EXPECT_LE(f.view.reads, 11) << count;
        EXPECT_EQ(f.page.rowCount(), 10);
    }
}

TEST(RowPage, ReloadAfterADelete)
{
    struct Case {
        const char* what;
        int choice;
        bool removeRowFirst; // the list's own delete drops the row before reloading
        std::vector<std::string> rows;
        const char* selected;
    };
    std::vector<std::string> withoutThird = {"K01#1", "K02#2", "K04#4", "K05#5", "K06#6"};
    std::vector<std::string> withoutFifth = {"K01#1", "K02#2", "K03#3", "K04#4", "K06#6"};
    const Case cases[] = {
        {"own delete", 3, true, withoutThird, "K04#4"},
        {"deleted by another station", 3, false, withoutThird, "K04#4"},
        {"own delete of the last row", 5, true, withoutFifth, "K06#6"},
        {"last row deleted by another station", 5, false, withoutFifth, "K06#6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(20);
        f.page.reloadPage(5, ReloadMode::FromTop);
        f.page.setCurrentChoice(c.choice);
        const std::string victim = f.selected();
        const int number = c.choice;
        f.view.remove(victim.substr(0, 3), number);
        if (c.removeRowFirst)
            f.page.removeRow(c.choice);
        ASSERT_TRUE(f.page.reloadPage(5, ReloadMode::AroundSelection));
        EXPECT_EQ(f.rows(), c.rows);
        EXPECT_EQ(f.selected(), c.selected);
    }
}

TEST(RowPage, ReloadCompletesThePageUpward)
{
    // The selected record and those after it near the end: the page starts at
    // the old first row and is completed upward when the data ends.
    Fixture f(12);
    f.page.handleScrollEvent(5, ScrollToBottom); // cannot scroll an empty page
    EXPECT_EQ(f.page.rowCount(), 0);
    f.page.reloadPage(5, ReloadMode::FromTop);
    f.page.handleScrollEvent(5, ScrollToBottom);
    ASSERT_EQ(f.rows(), names(8, 12));
    f.page.setCurrentChoice(2); // K09
    f.view.remove("K11", 11);
    f.view.remove("K12", 12);
    ASSERT_TRUE(f.page.reloadPage(5, ReloadMode::AroundSelection));
    EXPECT_EQ(f.rows(), names(6, 10));
    EXPECT_EQ(f.selected(), "K09#9");

    // Every record from the old first row on is gone.
    for (int i = 6; i <= 10; ++i)
        f.view.remove(key(i), i);
    ASSERT_TRUE(f.page.reloadPage(5, ReloadMode::AroundSelection));
    EXPECT_EQ(f.rows(), names(1, 5));
    EXPECT_EQ(f.selected(), "K05#5");
}

TEST(RowPage, Locate)
{
    struct Case {
        const char* value;
        std::vector<std::string> rows;
        const char* selected;
    };
    const Case cases[] = {
        {"K07", names(7, 11), "K07#7"},
        {"K065", names(7, 11), "K07#7"}, // between two keys: the next one
        {"K18", names(16, 20), "K18#18"}, // near the end: completed upward
        {"ZZZ", names(16, 20), "K20#20"}, // beyond the last key: the last page
        {"", names(1, 5), "K01#1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Fixture f(20);
        f.view.buffer = {c.value, 0};
        ASSERT_TRUE(f.page.positionList(5, PageView::Locate::ByKeyValue));
        EXPECT_EQ(f.rows(), c.rows);
        EXPECT_EQ(f.selected(), c.selected);
    }

    // By position: exactly the record of the buffer.
    Fixture f(20);
    f.view.buffer = {"K09", 9};
    ASSERT_TRUE(f.page.positionList(5, PageView::Locate::ByPosition));
    EXPECT_EQ(f.selected(), "K09#9");
    EXPECT_EQ(f.page.currentChoice(), 1);
}

TEST(RowPage, RelocatingByKeyValueStartsAtTheFirstOfEqualKeys)
{
    FakeView view;
    for (int i = 1; i <= 9; ++i)
        view.add(i == 4 || i == 7 || i == 9 ? "MEIER" : "NAME" + std::to_string(i), i);
    view.add("ALBERS", 10);
    RowPage<std::string> page{view, [&view] { return name(view.buffer); }};
    page.reloadPage(4, ReloadMode::FromTop);
    page.handleScrollEvent(4, ScrollPageDown);
    page.setCurrentChoice(page.rowCount());
    // A forced refresh locates the selected record's key value.
    view.buffer = {"MEIER", 9};
    ASSERT_TRUE(page.positionList(4, PageView::Locate::ByKeyValue));
    EXPECT_EQ(page.row(1), "MEIER#4");
    EXPECT_EQ(page.currentChoice(), 1);
    EXPECT_EQ(page.row(3), "MEIER#9");
}

TEST(RowPage, ReadErrorStopsReading)
{
    {
        Fixture f(30);
        f.page.reloadPage(10, ReloadMode::FromTop);
        f.view.failOnRead = f.view.reads + 3;
        f.page.handleScrollEvent(10, ScrollPageDown);
        EXPECT_EQ(f.view.failures, 1);
        EXPECT_TRUE(f.page.failed());
        const int reads = f.view.reads;
        f.page.handleScrollEvent(10, ScrollPageDown);
        EXPECT_EQ(f.view.reads, reads);
    }
    {
        // A failing probe reports once; the last page is not read after it.
        Fixture f(30);
        f.view.failOnRead = 1;
        f.view.buffer = {"K10", 0};
        EXPECT_FALSE(f.page.positionList(10, PageView::Locate::ByKeyValue));
        EXPECT_EQ(f.view.failures, 1);
        EXPECT_EQ(f.view.reads, 1);
    }
}

// Another station's write keeps the data busy in the middle of an operation:
// the page stays exactly as it was (rows, selection, what the last fill left
// unread), it says so once, and the next operation reads as before.
TEST(RowPage, BusyDataLeavesThePageAsItWas)
{
    const struct {
        const char* operation;
        int selected;      // the row selected before
        int laterBusyRead; // a read well into the operation
        std::function<void(Fixture&)> run;
    } cases[] = {
        {"row down at the edge", 10, 2, [](Fixture& f) { f.page.handleScrollEvent(10, ScrollRowDown); }},
        {"page down", 4, 5, [](Fixture& f) { f.page.handleScrollEvent(10, ScrollPageDown); }},
        {"page up", 4, 5, [](Fixture& f) { f.page.handleScrollEvent(10, ScrollPageUp); }},
        {"bottom", 4, 5, [](Fixture& f) { f.page.handleScrollEvent(10, ScrollToBottom); }},
        {"top", 4, 5, [](Fixture& f) { f.page.handleScrollEvent(10, ScrollToTop); }},
        {"reload around the selection", 4, 5, [](Fixture& f) { f.page.reloadPage(10, ReloadMode::AroundSelection); }},
        {"locate", 4, 5, [](Fixture& f) {
             f.view.buffer = {"K40", 0};
             f.page.positionList(10, PageView::Locate::ByKeyValue);
         }},
        {"fill", 4, 5, [](Fixture& f) { f.page.pageInRows(10, 10, FillDirection::Forward); }},
    };
    for (const auto& c : cases) {
        // Busy from the first read on, and from one after part of the page was read.
        for (const int firstBusy : {1, c.laterBusyRead}) {
            SCOPED_TRACE(std::string(c.operation) + ", busy from read " + std::to_string(firstBusy));
            Fixture f(60);
            f.view.buffer = {"K21", 0};
            f.page.positionList(10, PageView::Locate::ByKeyValue);
            f.page.setCurrentChoice(c.selected);
            const std::vector<std::string> rows = f.rows();
            const long left = f.page.lastItemsLeft();
            const int readsBefore = f.view.reads;
            f.view.busyFrom = readsBefore + firstBusy;
            f.view.busyUntil = readsBefore + 100;
            c.run(f);
            ASSERT_GE(f.view.reads, f.view.busyFrom) << "the busy read was reached";
            EXPECT_EQ(f.rows(), rows);
            EXPECT_EQ(f.page.currentChoice(), c.selected);
            EXPECT_EQ(f.page.lastItemsLeft(), left);
            EXPECT_TRUE(f.page.lastBusy());
            EXPECT_EQ(f.view.busies, 1);
            EXPECT_EQ(f.view.failures, 0);
            EXPECT_FALSE(f.page.failed());
            // The other station has committed: the same operation reads through.
            f.view.busyFrom = 0;
            const int readsAfterBusy = f.view.reads;
            c.run(f);
            EXPECT_FALSE(f.page.lastBusy());
            EXPECT_EQ(f.view.busies, 1);
            EXPECT_GT(f.view.reads, readsAfterBusy);
        }
    }
    // A busy read ends the operation there: nothing more is read after it.
    Fixture f(60);
    f.page.reloadPage(10, ReloadMode::FromTop);
    f.view.busyFrom = f.view.reads + 1;
    f.view.busyUntil = f.view.reads + 100;
    f.page.handleScrollEvent(10, ScrollToBottom);
    EXPECT_EQ(f.view.reads, f.view.busyFrom);
}

TEST(RowPage, ASmallerListShedsRows)
{
    Fixture f(30);
    f.page.reloadPage(10, ReloadMode::FromTop);
    f.page.setCurrentChoice(10);
    f.page.handleScrollEvent(5, ScrollRowDown);
    EXPECT_EQ(f.rows(), names(7, 11));
    EXPECT_EQ(f.selected(), "K11#11");
}

TEST(RowPage, ThumbOfAListWithoutTableFollowsTheLastFill)
{
    Fixture f(30);
    f.page.reloadPage(10, ReloadMode::FromTop);
    f.page.handleScrollEvent(10, ScrollPageDown);
    EXPECT_EQ(thumbWithoutTable(f.page.pageFull(10), f.page.lastItemsLeft(), ScrollPageDown), 50);
    f.page.handleScrollEvent(10, ScrollPageDown);
    f.page.handleScrollEvent(10, ScrollPageDown);
    EXPECT_EQ(thumbWithoutTable(f.page.pageFull(10), f.page.lastItemsLeft(), ScrollPageDown), 100);
    f.page.handleScrollEvent(10, ScrollPageUp);
    f.page.handleScrollEvent(10, ScrollPageUp);
    f.page.handleScrollEvent(10, ScrollPageUp);
    EXPECT_EQ(thumbWithoutTable(f.page.pageFull(10), f.page.lastItemsLeft(), ScrollPageUp), 0);
}

TEST(RowPage, PrepareListBuildsFromTheFirstAndLastRecord)
{
    FakeView view;
    view.add("ABEL", 3);
    view.add("MEIER", 1);
    view.add("ZANDER", 2);
    const auto keyOfRecord = [&view] { return view.buffer.key; };

    KeyTable table = KeyTable::text(20);
    ASSERT_TRUE(PrepareList(view, table, keyOfRecord));
    EXPECT_EQ(table.textEntry(1), "ABEL");
    EXPECT_EQ(table.textEntry(100), "ZAND");
    const std::string built50 = table.textEntry(50);

    // An empty view keeps the table as it was and restores the range value.
    FakeView empty;
    EXPECT_FALSE(PrepareList(empty, table, [&empty] { return empty.buffer.key; }));
    EXPECT_EQ(table.textEntry(50), built50);
    EXPECT_EQ(empty.restores, 1);

    // A read error is reported once; the table stays.
    view.failOnRead = view.reads + 2; // the first record
    EXPECT_FALSE(PrepareList(view, table, keyOfRecord));
    EXPECT_EQ(view.failures, 1);
    EXPECT_EQ(table.textEntry(50), built50);

    // A numeric order, and an order without a table, which reads nothing.
    FakeView numbers;
    numbers.add("x", 1);
    numbers.add("y", 1000);
    KeyTable numeric = KeyTable::numeric();
    ASSERT_TRUE(PrepareList(numbers, numeric, [&numbers] { return numbers.buffer.number; }));
    EXPECT_EQ(numeric.numericEntry(1), 1);
    EXPECT_EQ(numeric.numericEntry(50), 495);
    EXPECT_EQ(numeric.numericEntry(100), 1000);
    KeyTable none;
    const int reads = numbers.reads;
    EXPECT_FALSE(PrepareList(numbers, none, [&numbers] { return numbers.buffer.number; }));
    EXPECT_EQ(numbers.reads, reads);
}

} // namespace
