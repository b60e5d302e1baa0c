/*
 * Table-driven checks of three of the list's decision functions. CheckListOrder maps an OrderState
 * to the way the page is loaded, rangeChangedFor reports whether a range changed, and
 * navigationStep turns a navigation value and a request into the step taken between two calls of a
 * form. Each case puts its label or its inputs into the failure message.
 */
#include "core/lists/listflow.h"

#include <gtest/gtest.h>

using namespace core::lists;

namespace {

TEST(ListFlow, CheckListOrder)
{
    struct Case {
        const char* what;
        OrderState state;
        OrderCheck expected;
    };
    // The cases vary two integers and three flags. In these rows the third flag gives ReloadRange
    // even with the fourth flag set. A first integer of 0 loads from the top, or at the caller
    // value when the last flag is set. The fourth flag alone gives Relocate.
    const Case cases[] = {
        {"nothing changed", {3, 3, false, false, false}, OrderCheck::KeepPage},
        {"first redisplay", {0, 1, false, false, false}, OrderCheck::LoadFromTop},
        {"first redisplay in select mode", {0, 1, false, false, true}, OrderCheck::LoadAtCallerValue},
        {"first redisplay on focus", {0, 1, false, true, false}, OrderCheck::LoadFromTop},
        {"new sort tab", {3, 5, false, false, false}, OrderCheck::Relocate},
        {"new sort tab in select mode", {3, 5, false, false, true}, OrderCheck::Relocate},
        {"forced refresh", {1, 1, false, true, false}, OrderCheck::Relocate},
        {"owning address changed", {1, 1, true, false, false}, OrderCheck::ReloadRange},
        {"owning address changed and forced", {1, 1, true, true, false}, OrderCheck::ReloadRange},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckListOrder(c.state), c.expected) << c.what;

    // Across these three checks, a change is reported only when the first two arguments agree and
    // the last two differ.
    EXPECT_TRUE(rangeChangedFor(1, 1, 17, 18));
    EXPECT_FALSE(rangeChangedFor(1, 1, 17, 17));
    EXPECT_FALSE(rangeChangedFor(0, 1, 17, 18)); // a new order relocates anyway
}

TEST(ListFlow, NavigationBetweenFormCalls)
{
    struct Case {
        int navigation;
        int request;
        NavigationStep expected;
    };
    // In these rows a navigation of 0 asks for no further call. Every nonzero value here asks for
    // another call. clearForInsert is set, and no move is given, exactly where the resulting
    // request is 1.
    const Case cases[] = {
        {0, 2, {false, 2, false, std::nullopt}},
        {2000, 2, {true, 1, true, std::nullopt}}, // a change becomes an insert of another record
        {2000, 1, {true, 1, true, std::nullopt}},
        {2000, 3, {true, 3, false, ScrollRowDown}},
        {2008, 1, {true, 1, true, std::nullopt}},
        {2008, 2, {true, 2, false, ScrollRowDown}},
        {2009, 2, {true, 2, false, ScrollRowUp}},
        {2006, 2, {true, 2, false, ScrollPageDown}},
        {2007, 3, {true, 3, false, ScrollPageUp}},
        {2005, 2, {true, 2, false, ScrollToTop}},
        {2004, 2, {true, 2, false, ScrollToBottom}},
        {1234, 2, {true, 2, false, std::nullopt}}, // the same record again
    };
    for (const auto& c : cases) {
        const NavigationStep step = navigationStep(c.navigation, c.request);
        EXPECT_EQ(step.callAgain, c.expected.callAgain) << c.navigation << "/" << c.request;
        EXPECT_EQ(step.request, c.expected.request) << c.navigation << "/" << c.request;
        EXPECT_EQ(step.clearForInsert, c.expected.clearForInsert) << c.navigation << "/" << c.request;
        EXPECT_EQ(step.move, c.expected.move) << c.navigation << "/" << c.request;
    }
}

} // namespace
