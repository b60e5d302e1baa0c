// Windows of which only one may be open in the whole program.
#include "core/instances.h"

#include <gtest/gtest.h>

#include "runtime/base/threaddata.h"

namespace {

using core::InstanceCounter;
using core::SingleInstance;

TEST(SingleInstance, OnlyTheFirstStartIsAdmittedAndEveryStartCounts)
{
    ASSERT_EQ(InstanceCounter("ListA"), 0);
    {
        const SingleInstance first("ListA");
        EXPECT_TRUE(first.admitted());
        EXPECT_EQ(InstanceCounter("ListA"), 1);
        {
            const SingleInstance second("ListA");
            EXPECT_FALSE(second.admitted());
            EXPECT_EQ(InstanceCounter("ListA"), 2);
        }
        EXPECT_EQ(InstanceCounter("ListA"), 1);
        // The count is the process's: another thread is refused as well.
        runtime::ThreadData otherThread;
        runtime::ScopedThreadData use(otherThread);
        const SingleInstance third("ListA");
        EXPECT_FALSE(third.admitted());
        // Another kind has a counter of its own.
        const SingleInstance other("ListB");
        EXPECT_TRUE(other.admitted());
    }
    EXPECT_EQ(InstanceCounter("ListA"), 0);
    EXPECT_EQ(InstanceCounter("ListB"), 0);
    const SingleInstance again("ListA");
    EXPECT_TRUE(again.admitted());
}

} // namespace
