/*
 * Checks the per-thread table of bound names. BIND ties a name to a live variable, or each field
 * of a record to a name. boundVariable and boundValue look names up without regard to case.
 * PushBindScope and PopBindScope open and close scopes in which newer bindings hide older ones.
 * Each test runs against its own ThreadData, which the fixture installs, so bindings made in
 * another test or under another ThreadData are not seen.
 */
#include "runtime/storage/bind.h"

#include <gtest/gtest.h>

#include "runtime/base/threaddata.h"
#include "runtime/storage/record.h"

namespace {
using namespace runtime::storage;
using runtime::Value;

struct Person : Record {
    Person() : Record("Person", "PER", "Person") {}
    LongField NR{this, "NR"};
    StringField NAME{this, "NAME", 10};
    // The field's name has a non-ASCII letter, so the lookup below also checks case folding beyond
    // ASCII.
    StringField CHANGED{this, "GEÄNDERTAM", 10};
    MemoField NOTES{this, "NOTIZEN", 50};
};

// Each test works on fresh per-thread data, so no names leak between tests.
class Bind : public ::testing::Test {
protected:
    runtime::ThreadData data_;
    // Declared after data_, so data_ exists before it is installed, and this is removed first when
    // the test ends.
    runtime::ScopedThreadData scoped_{data_};
};

TEST_F(Bind, NamesIgnoreCaseAndReadTheVariableWhenAsked)
{
    std::string category = "Kunde";
    BIND("CurrCategory", category);
    ASSERT_TRUE(boundVariable("CURRCATEGORY"));
    EXPECT_EQ(boundValue("currcategory"), Value(std::string("Kunde")));
    category = "Lieferant";
    EXPECT_EQ(boundValue("CurrCategory"), Value(std::string("Lieferant")));
    boundVariable("CurrCategory")->set(Value(std::string("Aus")));
    EXPECT_EQ(category, "Aus");
    // A name one letter short is not found, so lookup matches whole names only.
    EXPECT_FALSE(boundVariable("CurrCategor"));
    EXPECT_FALSE(boundValue("Nobody"));
}

TEST_F(Bind, RecordFieldsAndMemosUnderTheirPrefix)
{
    Person person;
    person.NR = 7;
    person.NAME = "Meier";
    person.CHANGED = "x";
    person.NOTES = "note";
    // Each field is bound under the record's prefix, the second constructor argument, followed by
    // a colon.
    BIND(person);
    EXPECT_EQ(boundValue("PER:NR"), Value(std::int64_t(7)));
    EXPECT_EQ(boundValue("per:Name"), Value(std::string("Meier")));
    EXPECT_EQ(boundValue("Per:geändertam"), Value(std::string("x")));
    EXPECT_EQ(boundValue("PER:NOTIZEN"), Value(std::string("note")));
    EXPECT_FALSE(boundVariable("NAME"));
    // The binding is the field itself, not a copy of its value.
    boundVariable("PER:NAME")->set(Value(std::string("Müller-Lüdenscheidt")));
    // NAME is ten wide and keeps ten letters, although both ü take two bytes each in UTF-8, so the
    // width counts letters.
    EXPECT_EQ(person.NAME.get(), "Müller-Lüd");
}

TEST_F(Bind, InnerScopesHideOuterOnesUntilPopped)
{
    std::int64_t outer = 1, inner = 2, rebound = 3;
    std::string onlyInner = "x";
    BIND("Value", outer);
    PushBindScope();
    BIND("VALUE", inner);
    BIND("OnlyInner", onlyInner);
    EXPECT_EQ(boundValue("value"), Value(std::int64_t(2)));
    BIND("value", rebound); // the same scope: replaced
    EXPECT_EQ(boundValue("Value"), Value(std::int64_t(3)));
    PopBindScope();
    EXPECT_EQ(boundValue("Value"), Value(std::int64_t(1)));
    EXPECT_FALSE(boundVariable("OnlyInner"));
}

TEST_F(Bind, PoppingTheOutermostScopeIsHarmless)
{
    std::int64_t n = 5;
    BIND("N", n);
    // Popping with only the outermost scope open leaves that scope and its bindings in place, and
    // scopes can still be pushed afterwards.
    PopBindScope();
    PopBindScope();
    EXPECT_EQ(boundValue("N"), Value(std::int64_t(5)));
    PushBindScope();
    std::int64_t m = 6;
    BIND("M", m);
    EXPECT_EQ(boundValue("M"), Value(std::int64_t(6)));
    PopBindScope();
    EXPECT_FALSE(boundVariable("M"));
    EXPECT_EQ(boundValue("N"), Value(std::int64_t(5)));
}

TEST_F(Bind, EachRuntimeThreadHasItsOwnNames)
{
    std::int64_t mine = 1, theirs = 2;
    BIND("Shared", mine);
    runtime::ThreadData other;
    {
        // While this is alive, binding calls work on other's names instead of data_'s.
        runtime::ScopedThreadData station(other);
        EXPECT_FALSE(boundVariable("Shared"));
        BIND("Shared", theirs);
        PushBindScope();
        EXPECT_EQ(boundValue("Shared"), Value(std::int64_t(2)));
    }
    EXPECT_EQ(boundValue("Shared"), Value(std::int64_t(1)));
    PopBindScope(); // the other thread's open scope is not ours
    EXPECT_EQ(boundValue("Shared"), Value(std::int64_t(1)));
}

} // namespace
