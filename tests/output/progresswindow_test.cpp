// The progress window shared by the report and the download page: the
// percentage and its text, which only ever rise and stop at 100.

#include "output_fixture.h"

namespace {
using namespace outputtest;

// Percent is cut, not rounded: 2 of 3 gives 66. A total of zero or below counts as done, and a
// negative done counts as nothing. The last case expects 99 for 2^60 steps, not an overflowed
// value.
TEST(Progress, PercentCutToAWholeNumberWithinZeroAndAHundred)
{
    struct Case {
        std::int64_t done, total;
        int percent;
    };
    const Case cases[] = {
        {0, 2500, 0},   {1, 2500, 0},      {1001, 2500, 40}, {2001, 2500, 80},  {2500, 2500, 100},
        {1, 3, 33},     {2, 3, 66},        {3000, 2500, 100}, {-5, 10, 0},      {7, 0, 100},
        {5, -1, 100},   {(std::int64_t(1) << 60) - 1, std::int64_t(1) << 60, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output::ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
    // The number is padded to three places, so the text keeps one width from 0 to 100.
    EXPECT_EQ(output::ProgressText(0), "  0% Completed");
    EXPECT_EQ(output::ProgressText(7), "  7% Completed");
    EXPECT_EQ(output::ProgressText(100), "100% Completed");
}

TEST_F(OutputTest, ProgressWindowNeverRunsBackwardsOrPastAHundred)
{
    std::vector<std::pair<bool, std::string>> shown;
    startWithMarks({}, [&] {
        output::ProgressWindow progress;
        ui::Window window(progress.declaration());
        window.open();
        progress.begin(window, "Reading File");
        shown.push_back({true, progress.percentText()});
        // Traced: 50/100 shows 50; 40/100 would fall to 40, so it is refused; 50/80 is 62.5, cut
        // to 62; 100/80 stops at 100; 200/80 stays at 100.
        const std::pair<std::int64_t, std::int64_t> steps[] = {{50, 100}, {40, 100}, {50, 80}, {100, 80}, {200, 80}};
        for (auto [done, total] : steps) {
            // show returns true only when the displayed percentage moved.
            const bool changed = progress.show(window, done, total);
            shown.push_back({changed, progress.percentText()});
        }
        // The caption given to begin becomes the window's title.
        EXPECT_EQ(runtime::valueToText(window.property(0, ui::Property::Title)), "Reading File");
        window.close();
    });
    waitForEnd();
    const std::vector<std::pair<bool, std::string>> expected = {
        {true, "0% Completed"},    {true, " 50% Completed"},  {false, " 50% Completed"},
        {true, " 62% Completed"},  {true, "100% Completed"},  {false, "100% Completed"},
    };
    EXPECT_EQ(shown, expected);
}

} // namespace
