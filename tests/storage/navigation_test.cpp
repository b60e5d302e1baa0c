#include "runtime/storage/navigation.h"

#include "../support/germanlocale.h"

#include <gtest/gtest.h>

namespace {
using runtime::Value;
using runtime::storage::parsePosition;
using runtime::storage::Place;
using runtime::storage::positionText;

// A position is kept as text and read back to seek; a real written with the
// German decimal comma would split into two values.
TEST(PositionText, RealsReadBackUnderAGermanLocale)
{
    testsupport::GermanLocale german;
    ASSERT_TRUE(german.active());
    const struct {
        Place place;
        const char* text;
    } cases[] = {
        {{{Value(2.5), Value(std::string("Meier"))}, 17}, "2.5,'Meier'#17"},
        {{{Value(-0.125)}, 3}, "-0.125#3"},
        {{{Value(3.0), Value(std::int64_t{3})}, 4}, "3.0,3#4"},
        {{{Value(1e300)}, 5}, "1e+300#5"},
        {{{Value(0.1)}, 6}, "0.1#6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(positionText(c.place), c.text);
        const auto read = parsePosition(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->values, c.place.values);
        EXPECT_EQ(read->record, c.place.record);
    }
}

} // namespace
