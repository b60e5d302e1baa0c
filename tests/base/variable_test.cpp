/*
 * Checks VariableRef, which binds to a variable and converts each value set through it to that
 * variable's type. It also checks the free conversions valueToNumber and valueToText. Under a
 * German process locale, texts must still read with a decimal point and numbers must print with
 * one. A default-constructed reference ignores sets and reads as integer 0.
 */
#include "runtime/base/variable.h"

#include "../support/germanlocale.h"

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
    // Leading blanks are skipped and the text after the number is dropped; a text with no leading
    // number gives 0.
    n.set(std::string("  17 Stück"));
    EXPECT_EQ(number, 17);
    n.set(std::string("keine"));
    EXPECT_EQ(number, 0);
    t.set(std::int64_t{-5});
    EXPECT_EQ(text, "-5");
    // 2.9 stored into a byte gives 2: the fraction is cut off, not rounded.
    b.set(2.9);
    EXPECT_EQ(byte, 2);
    EXPECT_TRUE(t.isText());
    EXPECT_FALSE(n.isText());
    EXPECT_EQ(n.address(), &number);
    EXPECT_EQ(std::get<std::int64_t>(n.get()), 0);
}

// A text becomes the number it starts with, read with a decimal point on any
// desktop; a number becomes text the same way.
TEST(VariableRef, NumbersAndTextsIgnoreTheProcessLocale)
{
    testsupport::GermanLocale german;
    ASSERT_TRUE(german.active());
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {"2.5", 2.5},
        {"  -1.25e2 Stück", -125},
        {"+.5", 0.5},
        {"\t7.75\n", 7.75},
        {"2,5", 2},
        {"1e999", 0},
        {"nan", 0},
        {"-", 0},
        {"+-1", 0},
        {"0x10", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(runtime::valueToNumber(Value(std::string(c.text))), c.number);
    }
    EXPECT_EQ(runtime::valueToText(Value(2.5)), "2.5");
    double real = 0;
    VariableRef(real).set(std::string("0.125"));
    EXPECT_EQ(real, 0.125);
}

TEST(VariableRef, EmptyReferenceIsHarmless)
{
    VariableRef none;
    EXPECT_FALSE(none);
    none.set(std::string("x"));
    EXPECT_EQ(std::get<std::int64_t>(none.get()), 0);
}

} // namespace
