// Per-thread tables: each runtime thread has its own buffer and open state
// of a table; STREAM batches writes until FLUSH.

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
using runtime::ScopedThreadData;
using runtime::ThreadData;

// tableFor and recordFor resolve against whichever ThreadData the ScopedThreadData currently in
// scope makes active. Switching between first and second therefore reaches separate tables and
// record buffers of the same People type.
TEST(TableThreads, EachThreadHasItsOwnBufferAndOpenState)
{
    testsupport::TempDir dir;
    ThreadData first, second;
    {
        ScopedThreadData use(first);
        TableFile& people = tableFor<People>();
        // The table's record is the same per-thread buffer that recordFor returns, so the buffer
        // checks below see what get() loaded.
        EXPECT_EQ(&people.record(), &recordFor<People>());
        createAndOpen(people);
        addPeople(people, {"Anna"});
        ASSERT_EQ(people.get(1), NoError);
        EXPECT_EQ(recordFor<People>().NAME.get(), "Anna");
    }
    {
        ScopedThreadData use(second);
        // The second thread sees the table closed and its own empty NAME, although the first
        // thread opened it and read "Anna" into its buffer.
        EXPECT_FALSE(tableFor<People>().isOpen());
        EXPECT_EQ(recordFor<People>().NAME.get(), "");
        ASSERT_EQ(tableFor<People>().open(), NoError);
    }
    {
        ScopedThreadData use(first);
        // Going back to the first thread finds the table still open and "Anna" still in its
        // buffer, untouched by the second thread's open.
        EXPECT_TRUE(tableFor<People>().isOpen());
        EXPECT_EQ(recordFor<People>().NAME.get(), "Anna");
    }
    // The end of a thread closes what it left open.
    closeAllForThread(second);
    ScopedThreadData use(second);
    EXPECT_FALSE(tableFor<People>().isOpen());
}

TEST(TableThreads, StreamedWritesAreSeenByOthersAfterFlush)
{
    testsupport::TempDir dir;
    Workstation writer, reader;
    writer([](TableFile& f, People& p) {
        createAndOpen(f);
        // From stream() on, the three adds below stay invisible to other stations until flush() or
        // close().
        ASSERT_EQ(f.stream(), NoError);
        for (int i = 1; i <= 3; ++i) {
            p.NR = i;
            p.NAME = "Name" + std::to_string(i);
            ASSERT_EQ(f.add(), NoError);
        }
    });
    reader([](TableFile& f, People&) {
        ASSERT_EQ(f.open(), NoError);
        f.set();
        // The reader opened after the adds but before the flush, so it finds no record at all.
        EXPECT_EQ(f.next(), RecordNotAvailable);
    });
    // The flush makes all three streamed records visible at once, as the reader's next pass shows.
    writer([](TableFile& f, People&) { ASSERT_EQ(f.flush(), NoError); });
    reader([](TableFile& f, People&) {
        f.set();
        EXPECT_EQ(readNames(f), (std::vector<std::string>{"Name1", "Name2", "Name3"}));
    });
    // CLOSE flushes a stream still open.
    writer([](TableFile& f, People& p) {
        ASSERT_EQ(f.stream(), NoError);
        p.NR = 4;
        p.NAME = "Name4";
        ASSERT_EQ(f.add(), NoError);
        // Closing while record 4 is still streamed writes it out; the reader's get(4) depends on
        // that.
        ASSERT_EQ(f.close(), NoError);
    });
    reader([](TableFile& f, People&) {
        ASSERT_EQ(f.get(4), NoError);
    });
}

} // namespace
