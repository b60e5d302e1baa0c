// A read that fails leaves the file without a current record: a PUT or a
// DELETE after it must not land on whatever record an earlier read left
// current (a list's last row, say), however the read failed.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "runtime/storage/view.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
using Rows = std::vector<std::string>;

struct FailedReads : ::testing::Test {
    testsupport::TempDir dir;
    People p;
    TableFile file{p};
    Workstation other;

    void SetUp() override { freshTable(); }
    // Anna, Berta and Clara as records 1 to 3, open at both stations.
    void freshTable()
    {
        other([](TableFile& f, People&) { f.close(); });
        file.close();
        createAndOpen(file);
        addPeople(file, {"Anna", "Berta", "Clara"});
        other([](TableFile& f, People&) { ASSERT_EQ(f.open(), NoError); });
    }
    // Every stored record as another station reads it, in file order.
    Rows stored()
    {
        return other([](TableFile& f, People& q) {
            Rows rows;
            f.set();
            while (f.next() == NoError)
                rows.push_back(std::to_string(q.NR.get()) + " " + q.NAME.get());
            return rows;
        });
    }
    void deleteElsewhere(std::int64_t record)
    {
        other([record](TableFile& f, People&) {
            ASSERT_EQ(f.get(record), NoError);
            ASSERT_EQ(f.del(), NoError);
        });
    }
};

TEST_F(FailedReads, APutOrDeleteAfterAFailedReadChangesNoRecord)
{
    View view(file);
    // The three records in name order with `step`, then a step beyond them.
    const auto stepPastTheEnd = [](const std::function<int()>& step) {
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(step(), NoError);
        return step();
    };
    const auto openView = [&] {
        file.set(p.KEYNAME);
        EXPECT_EQ(view.open(), NoError);
    };
    // Each case first reads a record successfully, so that one is current,
    // then fails a read the way it names and answers that read's code.
    const struct {
        const char* what;
        int expected;
        std::function<int()> failRead;
    } cases[] = {
        {"GET by key", RecordNotAvailable,
         [&] {
             EXPECT_EQ(file.get(3), NoError);
             p.NR = 99;
             return file.get(p.KEYNR);
         }},
        {"GET by key of many values, the last one missing", RecordNotAvailable,
         [&] {
             EXPECT_EQ(file.get(3), NoError);
             return file.getEach(p.KEYNR, std::vector<std::int32_t>{1, 99}, [](std::int32_t, int) { return true; });
         }},
        {"GET by pointer", RecordNotAvailable,
         [&] {
             EXPECT_EQ(file.get(3), NoError);
             return file.get(99);
         }},
        {"REGET at the position of a record another station deleted", RecordNotAvailable,
         [&] {
             EXPECT_EQ(file.get(2), NoError);
             const std::string position = file.position();
             deleteElsewhere(2);
             EXPECT_EQ(file.get(3), NoError);
             return file.reget(position);
         }},
        {"REGET at a key's position of a record another station deleted", RecordNotAvailable,
         [&] {
             EXPECT_EQ(file.get(2), NoError);
             const std::string position = file.position(p.KEYNAME);
             deleteElsewhere(2);
             EXPECT_EQ(file.get(3), NoError);
             return file.reget(p.KEYNAME, position);
         }},
        {"NEXT past the last record", RecordNotAvailable,
         [&] {
             file.set(p.KEYNAME);
             return stepPastTheEnd([&] { return file.next(); });
         }},
        {"PREVIOUS before the first record", RecordNotAvailable,
         [&] {
             file.set(p.KEYNAME);
             return stepPastTheEnd([&] { return file.previous(); });
         }},
        {"a held read of a record another station holds", RecordIsAlreadyHeld,
         [&] {
             other([](TableFile& f, People&) {
                 f.hold(0);
                 EXPECT_EQ(f.get(2), NoError);
             });
             EXPECT_EQ(file.get(3), NoError);
             file.hold(0);
             return file.get(2);
         }},
        {"a view's NEXT past the last record", RecordNotAvailable,
         [&] {
             openView();
             return stepPastTheEnd([&] { return view.next(); });
         }},
        {"a view's PREVIOUS before the first record", RecordNotAvailable,
         [&] {
             openView();
             return stepPastTheEnd([&] { return view.previous(); });
         }},
        {"a view's REGET of a record another station deleted", RecordNotAvailable,
         [&] {
             openView();
             EXPECT_EQ(view.next(), NoError);
             EXPECT_EQ(view.next(), NoError);
             const std::string berta = view.position();
             deleteElsewhere(2);
             EXPECT_EQ(view.next(), NoError);
             EXPECT_EQ(p.NAME.get(), "Clara");
             return view.reget(berta);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.close();
        freshTable();

        EXPECT_EQ(c.failRead(), c.expected);
        EXPECT_EQ(file.pointer(), 0) << "no current record";
        const Rows before = stored();
        p.NAME = "Overwritten";
        EXPECT_EQ(file.put(), RecordNotAvailable);
        EXPECT_EQ(file.del(), RecordNotAvailable);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(before.back(), "3 Clara") << "the record an earlier read left current is still there";
    }
}

// The rule takes nothing from a read that succeeds: the next write goes to
// the record it read.
TEST_F(FailedReads, AReadThatSucceedsAfterAFailedOneIsWrittenAsUsual)
{
    EXPECT_EQ(file.get(99), RecordNotAvailable);
    ASSERT_EQ(file.get(2), NoError);
    p.NAME = "Bertha";
    EXPECT_EQ(file.put(), NoError);
    EXPECT_EQ(stored(), (Rows{"1 Anna", "2 Bertha", "3 Clara"}));
    ASSERT_EQ(file.get(1), NoError);
    EXPECT_EQ(file.del(), NoError);
    EXPECT_EQ(stored(), (Rows{"2 Bertha", "3 Clara"}));
}

} // namespace
