// Reading on from a place in key order, as a list's row and page steps do:
// RESET to a record, a hint of how many records the reads will take, then
// NEXT or PREVIOUS. Across runs of equal keys (ties by record number), at
// the ends of the order, under a filter and with blank keys included, in
// both directions; the hinted reads fetch no more rows than the hint.

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "runtime/storage/collation.h"
#include "runtime/storage/view.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
using Records = std::vector<std::int64_t>;

// Rows the statements of a table's connection give, while it lives.
class FetchedRows {
public:
    explicit FetchedRows(TableFile& file) : db_(file.ownDatabase()->handle())
    {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_ROW,
            [](unsigned, void* rows, void*, void*) {
                ++*static_cast<int*>(rows);
                return 0;
            },
            &rows_);
    }
    ~FetchedRows() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    FetchedRows(const FetchedRows&) = delete;
    FetchedRows& operator=(const FetchedRows&) = delete;
    int take() { return std::exchange(rows_, 0); }

private:
    sqlite3* db_;
    int rows_ = 0;
};

struct ReadingOn : ::testing::Test {
    testsupport::TempDir dir;
    People p;
    TableFile people{p};
    void SetUp() override { createAndOpen(people); }

    // People with these names and companies, NR and record number counting from 1.
    void addRows(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        people.stream();
        for (const auto& [name, firma] : rows) {
            p.clear();
            p.NR = std::int32_t(people.pointer() + 1);
            p.NAME = name;
            p.FIRMA = firma;
            ASSERT_EQ(people.add(), NoError);
        }
        ASSERT_EQ(people.flush(), NoError);
    }
};

// Where reading on is tried: the order, its filter and its records as the
// test expects them, in order.
struct Order {
    const Key* key;
    std::string filter;
    bool includeBlankKeys;
    Records records;
};

// From every record of the order, in both directions, without a hint and
// with hints of one to five records: RESET there, then read to the end.
// The reads give the order's records from the start on (the first is the
// record itself) and 33 after the last; until the hinted number of records
// has been read, no more rows were fetched than hinted. Without a filter the
// table file's own reads give the same records.
void expectReadingOn(TableFile& file, const Order& order)
{
    std::vector<std::string> positions;
    for (const std::int64_t record : order.records) {
        ASSERT_EQ(file.get(record), NoError);
        positions.push_back(file.position(*order.key));
    }
    FetchedRows fetched(file);
    const auto expectedFrom = [&](std::size_t start, bool forward) {
        const auto at = order.records.begin() + std::ptrdiff_t(start);
        return forward ? Records(at, order.records.end()) : Records(std::make_reverse_iterator(at + 1), order.records.rend());
    };
    for (std::size_t start = 0; start < order.records.size(); ++start) {
        for (const bool forward : {true, false}) {
            for (const int hint : {0, 1, 2, 3, 5}) {
                SCOPED_TRACE(positions[start] + (forward ? " forward" : " backward") + ", hint "
                             + std::to_string(hint));
                file.set(*order.key);
                View view(file);
                view.setFilter(order.filter);
                view.setIncludeBlankKeys(order.includeBlankKeys);
                ASSERT_EQ(view.open(), NoError) << FILEERROR();
                ASSERT_EQ(view.reset(positions[start]), NoError);
                if (hint > 0)
                    view.expect(hint);
                fetched.take();
                Records read;
                bool counted = hint == 0;
                for (;;) {
                    const int code = forward ? view.next() : view.previous();
                    if (!counted && (code != NoError || int(read.size()) + 1 == hint)) {
                        counted = true;
                        EXPECT_LE(fetched.take(), hint) << "rows fetched for the hinted reads";
                    }
                    if (code != NoError) {
                        EXPECT_EQ(code, RecordNotAvailable);
                        break;
                    }
                    read.push_back(file.pointer());
                }
                EXPECT_EQ(read, expectedFrom(start, forward));
            }
            if (!order.filter.empty() || order.includeBlankKeys)
                continue;
            SCOPED_TRACE(positions[start] + (forward ? " forward" : " backward") + " in the table file");
            ASSERT_EQ(file.reset(*order.key, positions[start]), NoError);
            Records read;
            while ((forward ? file.next() : file.previous()) == NoError)
                read.push_back(file.pointer());
            EXPECT_EQ(ERRORCODE(), RecordNotAvailable);
            EXPECT_EQ(read, expectedFrom(start, forward));
        }
    }
}

// Record numbers of the records that `keep` takes, ordered by `less`, ties
// by record number.
template <class Less, class Keep>
Records orderOf(std::int64_t count, Less less, Keep keep)
{
    Records records;
    for (std::int64_t record = 1; record <= count; ++record)
        if (keep(record))
            records.push_back(record);
    std::stable_sort(records.begin(), records.end(), less);
    return records;
}

TEST_F(ReadingOn, RunsOfEqualNamesWithAndWithoutAFilter)
{
    // Runs of one to five equal names in any letter case, added in mixed
    // order; every third person works elsewhere, so that the filter cuts
    // runs at their ends and in their middle and leaves some out entirely.
    const std::vector<std::string> names = {"Fuchs", "berg",  "Abel",  "Dorn",   "BERG", "fuchs", "Cramer",
                                            "Dorn",  "Berg",  "FUCHS", "Öztürk", "Fuchs", "berg", "Dorn",
                                            "Fuchs", "Gold",  "öztürk", "Ernst", "Abel"};
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.emplace_back(names[i], i % 3 == 1 ? "Lieferant" : "Kunde");
    addRows(rows);
    const auto byName = [&](std::int64_t a, std::int64_t b) {
        return compareKeyTexts(names[std::size_t(a - 1)], names[std::size_t(b - 1)]) < 0;
    };
    const auto count = std::int64_t(names.size());
    const auto all = [](std::int64_t) { return true; };
    const auto customers = [](std::int64_t record) { return (record - 1) % 3 != 1; };
    const Order orders[] = {
        {&p.KEYNAME, "", false, orderOf(count, byName, all)},
        {&p.KEYNAME, "PEO:FIRMA = 'Kunde'", false, orderOf(count, byName, customers)},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.filter);
        expectReadingOn(people, order);
    }
}

TEST_F(ReadingOn, BlankKeysIncludedBeforeTheKeyedRecords)
{
    // The company is an optional key: the blank ones come first, by record
    // number, then the others in key order.
    addRows({{"A", "Kunde"}, {"B", ""}, {"C", "Bank"}, {"D", "kunde"}, {"E", ""}, {"F", "Bank"}, {"G", ""}});
    expectReadingOn(people, {&p.KEYFIRMA, "", true, {2, 5, 7, 3, 6, 1, 4}});
    expectReadingOn(people, {&p.KEYFIRMA, "PEO:NAME <> 'E'", true, {2, 7, 3, 6, 1, 4}});
}

TEST_F(ReadingOn, AKeyOfThreeFieldsWidensOneFieldAtATime)
{
    // Going on from the last number of a subject takes the next subject, and
    // from the last subject of a language the next language: one statement
    // more each time.
    Names n;
    TableFile names(n);
    createAndOpen(names);
    addNames(names, {{"German", 2, 1}, {"english", 1, 2}, {"German", 1, 2}, {"German", 1, 1},
                     {"English", 3, 1}, {"German", 2, 2}, {"French", 1, 1}, {"German", 3, 5}});
    expectReadingOn(names, {&n.LANGUAGEKEY, "", false, {2, 5, 7, 4, 3, 1, 6, 8}});
    expectReadingOn(names, {&n.LANGUAGEKEY, "NAM:NUMBER = 1", false, {5, 7, 4, 1}});
    names.close();
}

// Rows fetched for a step across runs are served only while nobody wrote
// the file: another station's record that falls between them is read.
TEST_F(ReadingOn, AWriteBetweenHintedReadsAcrossARunShowsInTheNextRead)
{
    addRows({{"Abel", ""}, {"Berg", ""}, {"Berg", ""}, {"Dorn", ""}, {"Ernst", ""}});
    people.set(p.KEYNAME);
    ASSERT_EQ(people.get(3), NoError);
    const std::string lastBerg = people.position(p.KEYNAME);
    View view(people);
    ASSERT_EQ(view.open(), NoError);
    ASSERT_EQ(view.reset(lastBerg), NoError);
    view.expect(3);
    ASSERT_EQ(view.next(), NoError);
    EXPECT_EQ(people.pointer(), 3);
    Workstation other;
    other([](TableFile& f, People& q) {
        ASSERT_EQ(f.open(), NoError);
        q.clear();
        q.NAME = "Cramer";
        ASSERT_EQ(f.add(), NoError);
    });
    ASSERT_EQ(view.next(), NoError);
    EXPECT_EQ(p.NAME.get(), "Cramer");
    ASSERT_EQ(view.next(), NoError);
    EXPECT_EQ(p.NAME.get(), "Dorn");
}

} // namespace
