/*
 * Tests ThreadData, a store of one default-made slot per type: slot<T>() makes T on first use and
 * then returns the same object, find<T>() returns nullptr until then, and clear() or destruction
 * ends slots newest first. ScopedThreadData makes a ThreadData current for its scope and restores
 * the previous one on leaving. Slots that a slot's constructor makes must outlive it.
 */
#include "runtime/base/threaddata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts at 0, so a slot read from a fresh ThreadData shows 0.
struct Counter {
    int value = 0;
};

// The destructors below log into this; each test points it at a local vector before any slot ends
// and resets it afterwards.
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
    // b is current now, and its Counter is new, while a keeps the 7 written while a was current.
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
    // Second was made last, so it ends first.
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    destroyed = nullptr;
}

// A slot whose constructor makes slots of its own: they are made after it
// was asked for, yet before it exists, and must outlive it.
struct Made {
    int value = 0;
};
struct MadeLater {
    ~MadeLater() { destroyed->push_back("made later"); }
};
struct Maker {
    Maker()
    {
        // ThreadData::current() is the data made current by ScopedThreadData in the test, so these
        // slots go into the same store that is still making Maker.
        runtime::ThreadData::current().slot<Made>().value = 3;
        runtime::ThreadData::current().slot<MadeLater>();
    }
    ~Maker()
    {
        // Its own slots are still there while it goes.
        destroyed->push_back(runtime::ThreadData::current().find<MadeLater>() ? "maker" : "maker alone");
    }
};

TEST(ThreadData, SlotsMadeByASlotsConstructorOutliveIt)
{
    std::vector<std::string> order;
    destroyed = &order;
    {
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        Maker& maker = data.slot<Maker>();
        EXPECT_EQ(data.find<Maker>(), &maker);
        EXPECT_EQ(data.slot<Made>().value, 3);
        EXPECT_NE(data.find<MadeLater>(), nullptr);
        EXPECT_EQ(&data.slot<Maker>(), &maker);
        // Maker ends first and still finds MadeLater; Made logs nothing, so the log holds only
        // "maker" then "made later".
        data.clear();
        EXPECT_EQ(data.find<Maker>(), nullptr);
        EXPECT_EQ(data.find<Made>(), nullptr);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"maker", "made later"}));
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
    // Leaving the scope makes the earlier ThreadData current again.
    EXPECT_EQ(&runtime::ThreadData::current(), &before);
}

} // namespace
