// GET by key for many values at once: whatever the values and the key, each
// value is handed on with the code and the buffer one GET of its own gives,
// in the order of the values; stopping early leaves no statement open.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "runtime/storage/collation.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;

// What one value's read left: its code, the current record and the buffer.
struct Seen {
    std::int32_t value;
    int code;
    std::int64_t pointer;
    std::int32_t nr;
    std::string name, internid;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os)
{
    *os << s.value << ": " << s.code << " @" << s.pointer << " " << s.nr << " " << s.name << " " << s.internid;
}

struct GetEach : ::testing::Test {
    testsupport::TempDir dir;
    People p;
    TableFile file{p};

    // 80 people, NR 1 to 80, INTERNID "I<n>" for the even ones, CODE, COUNT
    // and notes by their number; 5, 40 and 41 deleted.
    void SetUp() override
    {
        createAndOpen(file);
        std::vector<std::string> names;
        for (int i = 1; i <= 80; ++i)
            names.push_back("P" + std::to_string(i));
        addPeople(file, names);
        for (std::int64_t record = 1; record <= 80; ++record) {
            ASSERT_EQ(file.get(record), NoError);
            if (record % 2 == 0)
                p.INTERNID = "I" + std::to_string(record);
            p.CODE = "C" + std::to_string(record);
            p.COUNT = std::int16_t(record);
            p.NOTIZEN = "N" + std::to_string(record);
            ASSERT_EQ(file.put(), NoError);
        }
        for (std::int64_t record : {5, 40, 41}) {
            ASSERT_EQ(file.get(record), NoError);
            ASSERT_EQ(file.del(), NoError);
        }
    }

    Seen seen(std::int32_t value, int code)
    {
        return {value, code, file.pointer(), p.NR.get(), p.NAME.get(), p.INTERNID.get()};
    }

    // One GET per value, the key's field set to it first.
    std::vector<Seen> oneByOne(const Key& key, const std::vector<std::int32_t>& values)
    {
        p.clear();
        std::vector<Seen> all;
        for (std::int32_t value : values) {
            key.fields().front()->setValue(std::int64_t(value));
            const int code = file.get(key);
            all.push_back(seen(value, code));
        }
        return all;
    }

    std::vector<Seen> atOnce(const Key& key, const std::vector<std::int32_t>& values, std::size_t stopAfter = SIZE_MAX,
                             int* returned = nullptr)
    {
        p.clear();
        std::vector<Seen> all;
        const int code = file.getEach(key, values, [&](std::int32_t value, int read) {
            EXPECT_EQ(ERRORCODE(), read) << "the thread's error is the read's";
            all.push_back(seen(value, read));
            return all.size() < stopAfter;
        });
        if (returned)
            *returned = code;
        return all;
    }
};

TEST_F(GetEach, EveryValueIsReadAsItsOwnGetReadsIt)
{
    std::vector<std::int32_t> rising = {-3, 0};
    for (int i = 1; i <= 81; ++i)
        rising.push_back(i);
    rising.push_back(1000);
    const struct {
        const char* what;
        std::vector<std::int32_t> values;
    } cases[] = {
        {"rising over several batches, with gaps and deleted records", rising},
        {"in any order, twice, and missing ones between", {3, 1, 2, 2, 70, 5, 69, 99, 68, 0}},
        {"rising by steps of ten", {10, 20, 30, 40, 50, 60, 70, 80}},
        {"one", {7}},
        {"none", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Seen> expected = oneByOne(p.KEYNR, c.values);
        int returned = -1;
        EXPECT_EQ(atOnce(p.KEYNR, c.values, SIZE_MAX, &returned), expected);
        EXPECT_EQ(returned, expected.empty() ? NoError : expected.back().code);
        // Keys a batch cannot read (text, duplicates) give the same as GET too.
        EXPECT_EQ(atOnce(p.KEYINTERNID, c.values), oneByOne(p.KEYINTERNID, c.values));
        EXPECT_EQ(atOnce(p.KEYNAME, c.values), oneByOne(p.KEYNAME, c.values));
    }
}

// A flat record that takes columns of the people: a number, texts and the notes.
struct Row : Record {
    Row() : Record("Row", "ROW", "") {}
    RealField NUMBER{this, "NUMBER"};
    StringField NAME{this, "NAME", 20};
    StringField CODE{this, "CODE", 6};
    StringField NOTES{this, "NOTES", 50};
};

// Read into another record's fields, the rows go there alone: the buffer,
// the current record, where NEXT goes on and an armed HOLD stay as they
// were, and a key that cannot be read by batches gives 47 for each value.
TEST_F(GetEach, ReadIntoAnotherRecordTheBufferAndTheFilesPlaceStayAsTheyWere)
{
    Row row;
    const std::vector<TableFile::ReadInto> into = {
        {&p.NR, &row.NUMBER}, {&p.NAME, &row.NAME}, {&p.CODE, &row.CODE}, {&p.NOTIZEN, &row.NOTES}};
    struct Read {
        std::int32_t value;
        int code;
        double number;
        std::string name, code_, notes;
        std::string buffer;
        std::int64_t pointer;
        bool operator==(const Read&) const = default;
    };
    std::vector<Read> reads;
    const auto readInto = [&](const Key& key, const std::vector<std::int32_t>& values) {
        reads.clear();
        return file.getEach(
            key, values,
            [&](std::int32_t value, int code) {
                EXPECT_EQ(ERRORCODE(), code) << "the thread's error is the read's";
                reads.push_back({value, code, row.NUMBER.get(), row.NAME.get(), row.CODE.get(), row.NOTES.get(),
                                 p.NAME.get(), file.pointer()});
                row.clear();
                return true;
            },
            into);
    };
    ASSERT_EQ(file.set(p.KEYNR), NoError);
    p.NR = 10;
    ASSERT_EQ(file.get(p.KEYNR), NoError);
    ASSERT_EQ(file.hold(1), NoError);
    EXPECT_EQ(readInto(p.KEYNR, {2, 3, 5, 7, 99}), RecordNotAvailable);
    const std::vector<Read> expected = {{2, NoError, 2, "P2", "C2", "N2", "P10", 10},
                                        {3, NoError, 3, "P3", "C3", "N3", "P10", 10},
                                        {5, RecordNotAvailable, 0, "", "", "", "P10", 10},
                                        {7, NoError, 7, "P7", "C7", "N7", "P10", 10},
                                        {99, RecordNotAvailable, 0, "", "", "", "P10", 10}};
    EXPECT_EQ(reads, expected);
    EXPECT_EQ(p.NR.get(), 10);
    EXPECT_EQ(p.NAME.get(), "P10");
    EXPECT_EQ(file.heldRecord(), 0) << "the hold waits for the next read of the buffer";
    // The record read before is still the one to write, and reading on goes
    // on from it.
    p.NAME = "Zehn";
    EXPECT_EQ(file.put(), NoError);
    ASSERT_EQ(file.next(), NoError);
    EXPECT_EQ(p.NR.get(), 11);
    EXPECT_EQ(file.heldRecord(), 11);
    file.release();

    EXPECT_EQ(readInto(p.KEYINTERNID, {2, 4}), InvalidRecordDeclaration);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].code, InvalidRecordDeclaration);
    EXPECT_EQ(reads[1].code, InvalidRecordDeclaration);
    EXPECT_EQ(reads[1].name, "");
}

TEST_F(GetEach, StoppingEarlyLeavesTheFileFreeForOthers)
{
    std::vector<std::int32_t> values;
    for (int i = 1; i <= 60; ++i)
        values.push_back(i);
    int returned = -1;
    const std::vector<Seen> read = atOnce(p.KEYNR, values, 3, &returned);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read.back().name, "P3");
    EXPECT_EQ(returned, NoError);
    // No statement stays open: another connection writes at once.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("PEOPLE.TPS", &other), SQLITE_OK);
    ASSERT_TRUE(registerKeyCollation(other));
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE records SET NAME = 'Q' WHERE NR = 1; COMMIT", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    EXPECT_EQ(atOnce(p.KEYNR, {1}).front().name, "Q");
}

TEST_F(GetEach, AnArmedHoldIsSpentByTheFirstReadAsByGet)
{
    for (const std::vector<std::int32_t>& values : {std::vector<std::int32_t>{6, 7}, std::vector<std::int32_t>{5, 6, 7}}) {
        SCOPED_TRACE(values.size());
        ASSERT_EQ(file.hold(1), NoError);
        const std::vector<Seen> read = atOnce(p.KEYNR, values);
        const std::int64_t held = file.heldRecord();
        file.release();
        ASSERT_EQ(file.hold(1), NoError);
        EXPECT_EQ(read, oneByOne(p.KEYNR, values));
        EXPECT_EQ(held, file.heldRecord());
        EXPECT_EQ(held, values.front() == 6 ? 6 : 0);
        file.release();
    }
}

TEST_F(GetEach, AFileLockedByAnotherProgramGivesEachValueTheError)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("PEOPLE.TPS", &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::vector<Seen> read = atOnce(p.KEYNR, {1, 2}, 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].code, FileIsAlreadyLocked);
    EXPECT_EQ(read[0].pointer, 0);
    EXPECT_EQ(atOnce(p.KEYNR, {1, 2}), oneByOne(p.KEYNR, {1, 2})) << "with the file free again";
}

} // namespace
