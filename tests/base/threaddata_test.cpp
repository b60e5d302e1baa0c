#include "runtime/base/threaddata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counter {
    int value = 0;
};

std::vector<std::string>* destroyed = nullptr;

struct First {
    ~First() { destroyed->push_back("first"); }
};
struct Second {
    ~Second() { destroyed->push_back("second"); }
};

TEST(ThreadData, EachThreadStartsFromTheInitialState)
{
    runtime::ThreadData a, b;
    {
        runtime::ScopedThreadData use(a);
        runtime::ThreadData::current().slot<Counter>().value = 7;
    }
    runtime::ScopedThreadData use(b);
    EXPECT_EQ(runtime::ThreadData::current().slot<Counter>().value, 0);
    EXPECT_EQ(a.slot<Counter>().value, 7);
    EXPECT_NE(a.id(), b.id());
}

TEST(ThreadData, SlotsDieNewestFirst)
{
    std::vector<std::string> order;
    destroyed = &order;
    {
        runtime::ThreadData data;
        data.slot<First>();
        data.slot<Second>();
        EXPECT_NE(data.find<First>(), nullptr);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    destroyed = nullptr;
}

TEST(ThreadData, GuardRestoresThePreviousThread)
{
    runtime::ThreadData& before = runtime::ThreadData::current();
    {
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        EXPECT_EQ(&runtime::ThreadData::current(), &other);
    }
    EXPECT_EQ(&runtime::ThreadData::current(), &before);
}

} // namespace
