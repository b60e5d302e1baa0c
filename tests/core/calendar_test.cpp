// The calendar date picker: the month grid and its day text, the moves, the
// cells under the mouse, and the window as a user works it.
#include "core/calendar.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

#include <set>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "runtime/text/clock.h"
#include "runtime/text/dates.h"
#include "runtime/text/pictures.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"

namespace {

namespace ui = runtime::ui;
namespace keys = runtime::ui::KeyCodes;
namespace cc = core::CalendarControl;
using core::CalendarMove;
using runtime::text::date;

// "dd.mm.yyyy" of a day number.
std::string shownDate(std::int32_t day)
{
    // Comparing moves by this text makes a failing expectation show a readable date rather than a
    // day number.
    return runtime::text::format(runtime::Value(std::int64_t(day)), "@D6.");
}

TEST(CalendarGrid, AMonthFillsTheCellsOfItsWeekdays)
{
    // Cells are numbered from 1 with Sunday first, so a month beginning on a Saturday starts at
    // cell 7.
    const struct {
        const char* what;
        std::int32_t anyDay; // a day of the month
        int firstCell;
        int days;
        // The day text's first cells, "|" between the 3-character cells.
        const char* start;
    } cases[] = {
        {"February 2026 begins on a Sunday", date(2, 14, 2026), 1, 28, " 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 |10 |11 "},
        {"March 2025 begins on a Saturday", date(3, 1, 2025), 7, 31, "   |   |   |   |   |   | 1 | 2 | 3 | 4 | 5 "},
        {"leap February 2024 begins on a Thursday", date(2, 29, 2024), 5, 29, "   |   |   |   | 1 | 2 | 3 "},
        {"the first pickable month", date(1, 1, 1801), 5, 31, "   |   |   |   | 1 | 2 "},
        {"the last pickable month", date(12, 31, 9999), 4, 31, "   |   |   | 1 | 2 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // firstDate is the day number of the month's 1st, whichever day of the month anyDay names;
        // the grid check below relies on that.
        const core::MonthLayout layout = core::LayoutOfMonth(c.anyDay);
        EXPECT_EQ(layout.firstCell, c.firstCell);
        EXPECT_EQ(layout.days, c.days);
        core::DayGrid grid = core::InitDayGrid();
        const std::string text = core::DrawMonth(grid, c.anyDay);
        // The text is always 37 cells of three characters, the most a month needs: 31 days
        // starting at cell 7 end in cell 37.
        ASSERT_EQ(text.size(), 111u);
        std::string cells;
        // Joining the cells with "|" makes a mismatch show where each cell ends.
        for (std::size_t i = 0; i < text.size(); i += 3)
            cells += (i ? "|" : "") + text.substr(i, 3);
        EXPECT_EQ(cells.substr(0, std::string(c.start).size()), c.start);
        // Exactly the month's days stand in the grid, in order from the first cell.
        for (int cell = 1; cell <= core::DayGridCells; ++cell) {
            // For March 2025 (first cell 7), cell 7 gives day 1 and cell 37 gives day 31, while
            // cell 6 gives day 0, outside the month, so its entry must be 0.
            const int day = cell - c.firstCell + 1;
            const std::int32_t expected = day >= 1 && day <= c.days ? layout.firstDate + day - 1 : 0;
            EXPECT_EQ(grid.ACTUALDATE[std::size_t(cell - 1)], expected) << "cell " << cell;
        }
        // 14 February 2026, in a month whose first cell is 1, lies in cell 14.
        EXPECT_EQ(core::CellOfDate(grid, c.anyDay), c.firstCell + runtime::text::day(c.anyDay) - 1);
    }
}

TEST(CalendarGrid, TheDayStringsShowTheirPartsOfTheDayText)
{
    // March 2025 reaches the sixth row: the 30th and 31st stand under Sunday and Monday.
    core::DayGrid grid = core::InitDayGrid();
    const std::string text = core::DrawMonth(grid, date(3, 1, 2025));
    const std::vector<std::string> expected = {
        "   ", "               ", " 1 ",  // row 1: Sunday, Monday to Friday, Saturday
        " 2 ", " 3  4  5  6  7 ", " 8 ",  //
        " 9 ", "10 11 12 13 14 ", "15 ",  //
        "16 ", "17 18 19 20 21 ", "22 ",  //
        "23 ", "24 25 26 27 28 ", "29 ",  //
        "30 ", "31 ",                     // row 6
    };
    // expected is indexed by control - 1, so the parts count from 1: three per row (Sunday, Monday
    // to Friday, Saturday) and two in the sixth row.
    for (int control = cc::FirstDayString; control <= cc::LastDayString; ++control)
        EXPECT_EQ(core::DayTextPart(text, control), expected[std::size_t(control - 1)]) << "control " << control;
    // February 2026 leaves the fifth and sixth rows empty.
    const std::string february = core::DrawMonth(grid, date(2, 1, 2026));
    // Rows 1 to 4 take parts 1 to 12, so part 13 starts the fifth row; 28 days starting on a
    // Sunday fill exactly four rows.
    for (int control = 13; control <= cc::LastDayString; ++control)
        EXPECT_EQ(core::DayTextPart(february, control).find_first_not_of(' '), std::string_view::npos);
}

TEST(CalendarGrid, CellsUnderTheMouseByDialogUnits)
{
    // Cells are 12 dialog units square from x 5 and y 27, numbered row by row: (53, 63) is column
    // 5 of row 4, so cell 3 * 7 + 5 = 26. Points from x 5 to 89 and y 27 to 98 hit a cell;
    // anything beyond gives 0.
    const struct {
        int x, y, cell;
    } cases[] = {
        {5, 27, 1},  {16, 38, 1},  {17, 27, 2},  {76, 27, 6},  {77, 27, 7}, {89, 27, 7},
        {5, 39, 8},  {5, 98, 36},  {89, 98, 42}, {53, 63, 26}, {4, 27, 0},  {90, 27, 0},
        {5, 26, 0},  {5, 99, 0},   {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST(CalendarMoves, EachMoveGivesItsDateAndNoneLeavesThePickableRange)
{
    const std::int32_t today = date(6, 15, 2025);
    // A month or year move keeps the day number and lets it run over: 31 January plus a month is
    // 31 February, which is 3 March in 2025 and 2 March in leap 2024. A move that would leave 1801
    // to 9999 keeps the date instead. StartDate takes start when it is above 0 and today
    // otherwise; Today ignores start.
    const struct {
        const char* from;
        CalendarMove move;
        std::int32_t start;
        const char* to;
    } cases[] = {
        {"31.01.2025", CalendarMove::NextMonth, 0, "03.03.2025"},
        {"31.01.2024", CalendarMove::NextMonth, 0, "02.03.2024"},
        {"29.02.2024", CalendarMove::NextYear, 0, "01.03.2025"},
        {"29.02.2024", CalendarMove::PreviousYear, 0, "01.03.2023"},
        {"31.03.2025", CalendarMove::PreviousMonth, 0, "03.03.2025"},
        {"15.01.2025", CalendarMove::PreviousMonth, 0, "15.12.2024"},
        {"15.12.2025", CalendarMove::NextMonth, 0, "15.01.2026"},
        {"31.12.2025", CalendarMove::NextDay, 0, "01.01.2026"},
        {"01.03.2025", CalendarMove::PreviousDay, 0, "28.02.2025"},
        {"28.02.2025", CalendarMove::NextWeek, 0, "07.03.2025"},
        {"03.03.2025", CalendarMove::PreviousWeek, 0, "24.02.2025"},
        {"03.03.2025", CalendarMove::StartDate, date(12, 24, 2020), "24.12.2020"},
        {"03.03.2025", CalendarMove::StartDate, 0, "15.06.2025"},
        {"03.03.2025", CalendarMove::StartDate, -5, "15.06.2025"},
        {"03.03.2025", CalendarMove::Today, date(12, 24, 2020), "15.06.2025"},
        // The edges of the range hold.
        {"01.01.1801", CalendarMove::PreviousDay, 0, "01.01.1801"},
        {"05.01.1801", CalendarMove::PreviousWeek, 0, "05.01.1801"},
        {"15.01.1801", CalendarMove::PreviousMonth, 0, "15.01.1801"},
        {"15.06.1801", CalendarMove::PreviousYear, 0, "15.06.1801"},
        {"31.12.9999", CalendarMove::NextDay, 0, "31.12.9999"},
        {"28.12.9999", CalendarMove::NextWeek, 0, "28.12.9999"},
        {"15.12.9999", CalendarMove::NextMonth, 0, "15.12.9999"},
        {"15.06.9999", CalendarMove::NextYear, 0, "15.06.9999"},
        {"15.06.9999", CalendarMove::NextMonth, 0, "15.07.9999"},
    };
    for (const auto& c : cases) {
        // The picture "@D6." that shownDate writes also reads dd.mm.yyyy back into a day number.
        const auto from = runtime::text::parse(c.from, "@D6.");
        ASSERT_TRUE(from.has_value()) << c.from;
        const std::int32_t picked = std::int32_t(runtime::valueToNumber(*from));
        EXPECT_EQ(shownDate(core::MoveDate(picked, c.move, c.start, today)), c.to)
            << c.from << " move " << int(c.move);
    }
}

TEST(CalendarMoves, KeysMapToTheirMoves)
{
    EXPECT_EQ(core::MoveForKey(keys::Right), CalendarMove::NextDay);
    EXPECT_EQ(core::MoveForKey(keys::Left), CalendarMove::PreviousDay);
    EXPECT_EQ(core::MoveForKey(keys::Down), CalendarMove::NextWeek);
    EXPECT_EQ(core::MoveForKey(keys::Up), CalendarMove::PreviousWeek);
    EXPECT_EQ(core::MoveForKey(keys::PageDown), CalendarMove::NextMonth);
    EXPECT_EQ(core::MoveForKey(keys::PageUp), CalendarMove::PreviousMonth);
    EXPECT_EQ(core::MoveForKey(keys::Ctrl | keys::PageDown), CalendarMove::NextYear);
    EXPECT_EQ(core::MoveForKey(keys::Ctrl | keys::PageUp), CalendarMove::PreviousYear);
    EXPECT_EQ(core::MoveForKey(keys::Home), CalendarMove::StartDate);
    // Shift goes with no move, and Enter maps to no move at all.
    EXPECT_EQ(core::MoveForKey(keys::Shift | keys::PageDown), std::nullopt);
    EXPECT_EQ(core::MoveForKey(keys::Enter), std::nullopt);
}

TEST(CalendarMoves, TheOpeningDateIsTodayUnlessAPickableStartIsGiven)
{
    const std::int32_t today = date(6, 15, 2025);
    // The start is used only when atToday is false and start lies from FirstPickableDate to
    // LastPickableDate; day 3, the day before 1 January 1801, falls back to today.
    const struct {
        std::int32_t start;
        bool atToday;
        std::int32_t opens;
    } cases[] = {
        {date(3, 3, 2025), false, date(3, 3, 2025)},
        {date(3, 3, 2025), true, today},
        {0, false, today},
        {-5, false, today},
        {3, false, today}, // 31 December 1800
        {3'000'000, false, today},
        {core::FirstPickableDate, false, core::FirstPickableDate},
        {core::LastPickableDate, false, core::LastPickableDate},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::OpeningDate(c.start, c.atToday, today), c.opens) << c.start;
}

TEST(CalendarClicks, ASecondClickAtTheSameSpotChoosesUnlessTheDateMovedMeanwhile)
{
    const std::int32_t today = date(3, 10, 2025);
    core::DatePicker picker(date(3, 10, 2025), false, today);
    // March 2025: cell 7 is the 1st; cells 1 to 6 are empty.
    EXPECT_EQ(picker.click(30, 30), core::DatePicker::Click::Nothing) << "an empty cell";
    // (30, 30) falls in cell 3, which is empty. It leaves the picked date as it was and, as the
    // next click shows, leaves no spot for a second click to choose.
    EXPECT_EQ(picker.PickedDate, date(3, 10, 2025));
    EXPECT_EQ(picker.click(30, 30), core::DatePicker::Click::Nothing) << "the empty cell forgot the spot";

    // (80, 30) is cell 7, the 1st; the box moves to that cell's top-left corner, 77 by 27.
    EXPECT_EQ(picker.click(80, 30), core::DatePicker::Click::Selected);
    EXPECT_EQ(picker.PickedDate, date(3, 1, 2025));
    EXPECT_EQ(picker.BoxX, 77);
    EXPECT_EQ(picker.BoxY, 27);
    EXPECT_EQ(picker.click(80, 30), core::DatePicker::Click::Chosen);

    // After "next month" the same spot is April's Monday the 7th, selected, not chosen.
    EXPECT_EQ(picker.click(20, 45), core::DatePicker::Click::Selected);
    EXPECT_EQ(picker.PickedDate, date(3, 3, 2025));
    // April 2025 begins on a Tuesday, in cell 3, so cell 9, which held 3 March, now holds 7 April;
    // because the date moved, the next click at that spot only selects.
    picker.move(CalendarMove::NextMonth, today);
    EXPECT_EQ(picker.PickedDate, date(4, 3, 2025));
    EXPECT_EQ(picker.click(20, 45), core::DatePicker::Click::Selected);
    EXPECT_EQ(picker.PickedDate, date(4, 7, 2025));
    EXPECT_EQ(picker.click(20, 45), core::DatePicker::Click::Chosen);
}

// The picker's window, called on a runtime thread as a form calls it.
struct CalendarWindow : ::testing::Test {
    // Pins today to 15 June 2025 for PickDate; every expectation of today below depends on it.
    runtime::text::ScopedTestClock clock{{2025, 6, 15, 10, 0, 0, 0}};
    testsupport::WindowDriver driver;
    std::int32_t result = -1;
    bool done = false;
    ui::Window* window = nullptr;

    void pick(std::int32_t start, std::string caption = "Kalender", std::uint8_t keepTitle = 0,
              std::uint8_t atToday = 0)
    {
        done = false;
        // Capturing by value gives the thread its own copies of caption and start. result and done
        // are set only once PickDate returns, after its window has closed.
        driver.start([=, this] {
            result = core::PickDate(caption, keepTitle, start, atToday);
            done = true;
        });
        window = driver.waitForWindow(core::CalendarWindowLabel);
        ASSERT_NE(window, nullptr);
        driver.settle();
    }
    std::string shown(int control)
    {
        // A control that is not a label yields "(no label)", so the expectation fails with a
        // message instead of dereferencing null.
        auto* label = qobject_cast<QLabel*>(window->control(control)->widget());
        return label ? label->text().toStdString() : "(no label)";
    }
    std::string title() { return runtime::valueToText(window->property(0, ui::Property::Title)); }
    // Where the box stands, in dialog units.
    std::pair<int, int> box()
    {
        const QRect at = window->control(cc::Box)->widget()->geometry();
        // Converting the pixel geometry back to dialog units lets positions be compared with the
        // cell corners CellAt uses.
        const ui::DialogRect units = window->toDialogUnits(at);
        return {units.x, units.y};
    }
    void key(int code)
    {
        driver.pressKey(*window, 0, code);
        driver.settle();
    }
    void clickAt(int x, int y)
    {
        // The click is a mouse release on the grid control, at the pixel point of the given dialog
        // units.
        driver.releaseMouse(*window, cc::Grid, window->toPixels({x, y, 0, 0}).topLeft());
        driver.settle();
    }
    bool finished() { return driver.runUntil([this] { return done; }); }
};

TEST_F(CalendarWindow, KeysMoveTheDateAndTheGridAndEnterReturnsIt)
{
    pick(date(1, 31, 2025));
    EXPECT_EQ(title(), "Kalender");
    EXPECT_EQ(shown(cc::PickedDate), "31.01.2025");
    // January 2025 begins on a Wednesday, in cell 4, so the 31st is cell 34: row 5, column 6,
    // whose corner is at 5 + 12 * 5 by 27 + 12 * 4.
    EXPECT_EQ(box(), std::make_pair(5 + 12 * 5, 27 + 12 * 4)); // Friday of the fifth row

    // PageDown carries 31 January to 31 February, which runs over to 3 March; March reaches the
    // sixth row, whose labels 16 and 17 show 30 and 31.
    key(keys::PageDown);
    EXPECT_EQ(shown(cc::PickedDate), "03.03.2025");
    EXPECT_EQ(shown(16), "30");
    EXPECT_EQ(shown(17), "31");
    EXPECT_EQ(box(), std::make_pair(17, 39)); // Monday of the second row

    key(keys::Right);
    EXPECT_EQ(shown(cc::PickedDate), "04.03.2025");
    EXPECT_EQ(box(), std::make_pair(29, 39));
    key(keys::Ctrl | keys::PageUp);
    EXPECT_EQ(shown(cc::PickedDate), "04.03.2024");
    // Home is the StartDate move, which goes back to the start date given to pick, not to today.
    key(keys::Home);
    EXPECT_EQ(shown(cc::PickedDate), "31.01.2025");

    key(keys::Enter);
    ASSERT_TRUE(finished());
    EXPECT_EQ(result, date(1, 31, 2025));
}

TEST_F(CalendarWindow, EveryWayOutReturnsItsDate)
{
    // Enter, OK and the close box return the picked date; Esc and Stop return 0, and a key typed
    // after Stop no longer changes that. pick is called anew for each case, which resets done.
    const struct {
        const char* what;
        std::function<void(CalendarWindow&)> leave;
        std::int32_t result;
    } cases[] = {
        {"Enter", [](CalendarWindow& f) { f.key(keys::Enter); }, date(3, 3, 2025)},
        {"OK", [](CalendarWindow& f) { f.driver.press(*f.window, cc::Ok); }, date(3, 3, 2025)},
        {"Esc", [](CalendarWindow& f) { f.key(keys::Escape); }, 0},
        {"Stop", [](CalendarWindow& f) { f.driver.press(*f.window, cc::Stop); }, 0},
        {"close box", [](CalendarWindow& f) { f.driver.closeBox(*f.window); }, date(3, 3, 2025)},
        {"Stop then a key already typed", [](CalendarWindow& f) {
             f.driver.press(*f.window, cc::Stop);
             f.driver.pressKey(*f.window, 0, keys::PageDown);
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pick(date(3, 3, 2025));
        c.leave(*this);
        ASSERT_TRUE(finished());
        EXPECT_EQ(result, c.result);
        // Whatever the way out, the window is gone afterwards.
        EXPECT_EQ(driver.window(core::CalendarWindowLabel), nullptr);
    }
}

TEST_F(CalendarWindow, StartDatesOutsideTheRangeOpenOnTodayAndTheButtonsMove)
{
    // Both sides of the pickable range, and 0, open on the fixture's today.
    for (std::int32_t start : {-5, 3'000'000, 0}) {
        SCOPED_TRACE(start);
        pick(start);
        EXPECT_EQ(shown(cc::PickedDate), "15.06.2025");
        driver.press(*window, cc::NextMonth);
        driver.settle();
        EXPECT_EQ(shown(cc::PickedDate), "15.07.2025");
        // Two presses before one settle both take effect: from 15 July back to 15 May.
        driver.press(*window, cc::PreviousMonth);
        driver.press(*window, cc::PreviousMonth);
        driver.settle();
        EXPECT_EQ(shown(cc::PickedDate), "15.05.2025");
        driver.press(*window, cc::Today);
        driver.settle();
        EXPECT_EQ(shown(cc::PickedDate), "15.06.2025");
        driver.press(*window, cc::Ok);
        ASSERT_TRUE(finished());
        EXPECT_EQ(result, date(6, 15, 2025));
    }
}

TEST_F(CalendarWindow, TheCaptionReplacesTheTitleUnlessTheWindowKeepsItsOwn)
{
    // A caption's trailing blanks are cut; an all-blank caption, or keepTitle 1, leaves the
    // window's own title "Kalender".
    const struct {
        const char* caption;
        std::uint8_t keep;
        const char* title;
    } cases[] = {
        {"Geburtstag   ", 0, "Geburtstag"},
        {"Geburtstag", 1, "Kalender"},
        {"     ", 0, "Kalender"},
    };
    for (const auto& c : cases) {
        pick(date(3, 3, 2025), c.caption, c.keep);
        EXPECT_EQ(title(), c.title) << c.caption;
        key(keys::Escape);
        ASSERT_TRUE(finished());
    }
    // Asked to start at today, it does whatever the start date.
    pick(date(3, 3, 2025), "Kalender", 0, 1);
    EXPECT_EQ(shown(cc::PickedDate), "15.06.2025");
    key(keys::Enter);
    ASSERT_TRUE(finished());
    EXPECT_EQ(result, date(6, 15, 2025));
}

TEST_F(CalendarWindow, ClicksByDialogUnitsSelectAndASecondClickChooses)
{
    pick(date(3, 10, 2025));
    // Cell 3, in a month whose 1st stands in cell 7.
    clickAt(30, 30); // before the 1st: nothing
    EXPECT_EQ(shown(cc::PickedDate), "10.03.2025");
    clickAt(20, 45); // Monday of the second row: the 3rd
    EXPECT_EQ(shown(cc::PickedDate), "03.03.2025");
    EXPECT_EQ(box(), std::make_pair(17, 39));
    // "Next month" moves the date: the same spot again selects April's 7th.
    driver.press(*window, cc::NextMonth);
    driver.settle();
    clickAt(20, 45);
    // done stays false: after the date moved, the first click at the old spot only selects.
    EXPECT_FALSE(done);
    EXPECT_EQ(shown(cc::PickedDate), "07.04.2025");
    clickAt(20, 45);
    ASSERT_TRUE(finished());
    EXPECT_EQ(result, date(4, 7, 2025));
}

// Drawn on the screen: the headings stand apart, and the box stands around
// the picked day's digits in every column, clear of them and of the
// neighbouring days.
TEST_F(CalendarWindow, TheHeadingsStandApartAndTheBoxSurroundsThePickedDaysDigits)
{
    // inked tells whether any pixel of column x between top and bottom is darker than gray 140.
    const auto inked = [](const QImage& image, int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (qGray(image.pixel(x, y)) < 140)
                return true;
        return false;
    };
    // December 2026 begins on a Tuesday: the 20th to the 26th fill the fourth row.
    for (int day = 20; day <= 26; ++day) {
        SCOPED_TRACE(day);
        // December 2026's first cell is 3, so the 20th is cell 22, the Sunday of row 4, and each
        // following day up to the 26th puts the box in the next column.
        pick(date(12, day, 2026));
        QWidget* content = window->widget();
        const QImage image = content->grab().toImage();

        // Between each heading's letters and the next's some columns stay blank.
        const QRect first = window->control(cc::FirstHeading)->widget()->geometry();
        std::vector<int> inkedColumns;
        for (int x = first.left(); x < window->control(cc::FirstHeading + 6)->widget()->geometry().right(); ++x)
            if (inked(image, x, first.top(), first.bottom()))
                inkedColumns.push_back(x);
        // Seven headings leave at least six jumps of three or more pixels between inked columns;
        // gaps inside a heading can only add to the count.
        int gaps = 0;
        for (std::size_t i = 1; i < inkedColumns.size(); ++i)
            gaps += inkedColumns[i] - inkedColumns[i - 1] >= 3 ? 1 : 0;
        EXPECT_GE(gaps, 6) << "headings run together";
        // All in one size, each whole.
        std::set<qreal> sizes;
        for (int i = 0; i < 7; ++i) {
            auto* heading = dynamic_cast<ui::StandardControl*>(window->control(cc::FirstHeading + i));
            ASSERT_NE(heading, nullptr);
            for (const ui::ShownText& text : heading->shownTexts()) {
                sizes.insert(text.font.pointSizeF());
                // Each text's width must fit its room; 0.01 allows for rounding of the real-valued
                // advance.
                EXPECT_LE(QFontMetricsF(text.font).horizontalAdvance(text.text), text.room.width() + 0.01)
                    << text.text.toStdString();
            }
        }
        EXPECT_EQ(sizes.size(), 1u);

        // The box's left and right sides have blank columns on either side
        // along the row of digits: the digits stand inside, clear of it.
        const QRect box = window->control(cc::Box)->widget()->geometry();
        // Each row has three day strings, so the fourth row's middle one, Monday to Friday, is
        // part 3 * 3 + 2 = 11.
        const QRect row = window->control(3 * 3 + 2)->widget()->geometry(); // the row's Monday to Friday
        // The scan stays 2 pixels inside the box's top and bottom and within the row's height.
        const int top = std::max(box.top() + 2, row.top());
        const int bottom = std::min(box.bottom() - 2, row.bottom());
        // One column just outside and one just inside each side of the box must be blank.
        for (int x : {box.left() - 1, box.left() + 1, box.right() - 1, box.right() + 1})
            EXPECT_FALSE(inked(image, x, top, bottom)) << "ink at x " << x << " beside the box at " << box.left()
                                                       << ".." << box.right();
        bool digits = false;
        for (int x = box.left() + 2; x < box.right() - 1; ++x)
            digits = digits || inked(image, x, top, bottom);
        EXPECT_TRUE(digits) << "no digits inside the box";
        // Enter closes the window, so the next day starts from a fresh pick.
        key(keys::Enter);
        ASSERT_TRUE(finished());
    }
}

} // namespace
