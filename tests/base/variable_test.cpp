#include "runtime/base/variable.h"

#include <gtest/gtest.h>

namespace {
using runtime::Value;
using runtime::VariableRef;

TEST(VariableRef, ConvertsLikeAssignments)
{
    std::int32_t number = 0;
    std::string text;
    std::uint8_t byte = 0;
    VariableRef n(number), t(text), b(byte);
    n.set(std::string("  17 Stück"));
    EXPECT_EQ(number, 17);
    n.set(std::string("keine"));
    EXPECT_EQ(number, 0);
    t.set(std::int64_t{-5});
    EXPECT_EQ(text, "-5");
    b.set(2.9);
    EXPECT_EQ(byte, 2);
    EXPECT_TRUE(t.isText());
    EXPECT_FALSE(n.isText());
    EXPECT_EQ(n.address(), &number);
    EXPECT_EQ(std::get<std::int64_t>(n.get()), 0);
}

TEST(VariableRef, EmptyReferenceIsHarmless)
{
    VariableRef none;
    EXPECT_FALSE(none);
    none.set(std::string("x"));
    EXPECT_EQ(std::get<std::int64_t>(none.get()), 0);
}

} // namespace
