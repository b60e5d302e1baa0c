/*
 * Tests Record and its fields: declaration order and lookup by name, cutting and clipping of text,
 * conversion and clamping of numbers, copying and comparing whole records, and using a field as a
 * runtime variable.
 */
#include "runtime/storage/record.h"

#include <gtest/gtest.h>

namespace {
using namespace runtime::storage;

struct Sample : Record {
    Sample() : Record("Sample", "SMP", "Sample") {}
    LongField NR{this, "NR"};
    StringField NAME{this, "NAME", 5};
    StringField CHANGED{this, "GEÄNDERT", 10};
    DecimalField RATE{this, "RATE", 5, 2};
    ByteField FLAG{this, "FLAG"};
    MemoField NOTES{this, "NOTES", 8};
    Key KEYNR{this, "KEYNR", {&NR}, Key::Primary | Key::Unique | Key::Optional};
    Key KEYNAME{this, "KEYNAME", {&NAME}, Key::Duplicates};
};

TEST(Record, DeclarationOrderAndNames)
{
    Sample s;
    // Five fields count here because the memo NOTES is listed in memos(), not in fields().
    ASSERT_EQ(s.fields().size(), 5u);
    EXPECT_EQ(s.fields()[2]->name(), "GEÄNDERT");
    EXPECT_EQ(s.memos().size(), 1u);
    // The name "Sample" given to the constructor comes back with ".TPS" added.
    EXPECT_EQ(s.fileName(), "Sample.TPS");
    EXPECT_EQ(s.primaryKey(), &s.KEYNR);
    // Lookups ignore letter case and accept the record's own prefix; another prefix finds nothing.
    EXPECT_EQ(s.findField("smp:name"), &s.NAME);
    EXPECT_EQ(s.findField("Rate"), &s.RATE);
    EXPECT_EQ(s.findField("ADR:NAME"), nullptr);
    EXPECT_EQ(s.findKey("SMP:KeyName"), &s.KEYNAME);
}

TEST(Record, TextsAreCutToWidthAndClipped)
{
    struct Case {
        std::string in, stored;
    } cases[] = {
        {"Meier", "Meier"}, {"Müllerin", "Mülle"}, {"ab   ", "ab"}, {"  x", "  x"}, {"", ""},
    };
    Sample s;
    for (const auto& c : cases) {
        s.NAME = c.in;
        EXPECT_EQ(s.NAME.get(), c.stored) << c.in;
    }
    s.NOTES = "0123456789";
    EXPECT_EQ(s.NOTES.get(), "01234567");
    s.NOTES = "a  ";
    // Unlike a string field, a memo keeps trailing spaces.
    EXPECT_EQ(s.NOTES.get(), "a  ");
    // A part of the field's own text.
    s.CHANGED = "Meier Karl";
    // Assigning a view into the field's own text must still give the right value, whether the part
    // is at the front, at the back or empty.
    s.CHANGED = s.CHANGED.view().substr(0, 5);
    EXPECT_EQ(s.CHANGED.get(), "Meier");
    s.CHANGED = s.CHANGED.view().substr(2);
    EXPECT_EQ(s.CHANGED.get(), "ier");
    s.CHANGED = s.CHANGED.view().substr(3);
    EXPECT_EQ(s.CHANGED.get(), "");
}

TEST(Record, NumbersConvertAndClamp)
{
    Sample s;
    s.FLAG.setValue(std::int64_t{300});
    EXPECT_EQ(s.FLAG.get(), 255);
    // The leading space is skipped, and conversion stops at the first non-digit.
    s.NR.setValue(std::string(" 42abc"));
    EXPECT_EQ(s.NR.get(), 42);
    s.RATE = 12.345;
    EXPECT_EQ(s.RATE.units(), 1235); // rounded to two places
    // RATE has five digits with two places, so the largest value is 999.99, held as 99999 units.
    s.RATE = 1e9;
    EXPECT_EQ(s.RATE.units(), 99999);
    s.NAME.setValue(std::int64_t{-17});
    EXPECT_EQ(s.NAME.get(), "-17");
}

TEST(Record, ClearAssignCompare)
{
    Sample a, b;
    a.NR = 5;
    a.NAME = "Abel";
    a.NOTES = "note";
    b.assign(a);
    EXPECT_TRUE(b.sameValues(a));
    b.NOTES = "other";
    EXPECT_FALSE(b.sameValues(a));
    a.clear();
    EXPECT_EQ(a.NR.get(), 0);
    EXPECT_TRUE(a.NAME.empty());
    EXPECT_TRUE(a.NOTES.get().empty());
}

} // namespace

namespace {
TEST(Record, FieldsAreVariables)
{
    Sample s;
    runtime::VariableRef name(s.NAME), rate(s.RATE);
    // Setting through the variable cuts to the field's width just as direct assignment does.
    name.set(std::string("Zanderling"));
    EXPECT_EQ(s.NAME.get(), "Zande");
    rate.set(std::string("3.5"));
    EXPECT_EQ(s.RATE.units(), 350);
    EXPECT_TRUE(name.isText());
    EXPECT_FALSE(rate.isText());
}
} // namespace
