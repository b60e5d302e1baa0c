/*
 * Runs a modal month calendar for picking a date. Plain functions lay a month onto a 42-cell grid,
 * map mouse positions and dates to cells, and turn keys into moves. DatePicker holds the picked
 * date, the grid, the day text and the box position between events, and redraws after each move.
 * calendarWindow declares controls whose day strings read slices of the picker's day text through
 * DayTextPart. PickDate runs the event loop, turning keys, buttons and grid clicks into moves or
 * into closing, and returns the picked date, or 0 after Stop or Escape.
 */
#include "core/calendar.h"

#include <algorithm>
#include <memory>

#include "runtime/text/characters.h"
#include "runtime/text/clock.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/resources.h"
#include "runtime/ui/window.h"

namespace core {

namespace ui = runtime::ui;
namespace tx = runtime::text;

namespace {

// Grid geometry in dialog units: square cells of 12, the first at (5, 27). These values must match
// the Region and Box controls that calendarWindow declares, or clicks and the box land on the
// wrong cells.
constexpr int kCellSize = 12;
constexpr int kGridLeft = 5;
constexpr int kGridTop = 27;
constexpr int kColumns = 7;
constexpr int kRows = 6;
constexpr int kDayTextCells = 37; // a month starting on Saturday with 31 days ends in cell 37
constexpr int kCellWidth = 3;     // characters of a cell in the day text

// The last column's range reaches one unit further than its cell (77 to 89).
constexpr int kGridRight = kGridLeft + kColumns * kCellSize; // 89
// The bottom is inclusive: 27 + 72 - 1 = 98, so y = 98 still falls in row 5 ((98 - 27) / 12 = 5)
// and y = 99 is outside the grid.
constexpr int kGridBottom = kGridTop + kRows * kCellSize - 1; // 98

std::int32_t sameDayIn(int month, int day, int year)
{
    // DATE carries a day beyond the month's end into the next month.
    return tx::date(month, day, year);
}

} // namespace

bool IsPickableDate(std::int32_t date)
{
    return date >= FirstPickableDate && date <= LastPickableDate;
}

MonthLayout LayoutOfMonth(std::int32_t date)
{
    MonthLayout layout;
    const int month = tx::month(date);
    const int year = tx::year(date);
    layout.firstDate = tx::date(month, 1, year);
    layout.days = tx::daysInMonth(month, year);
    // The day number modulo 7 gives the weekday, with 0 landing in cell 1 (Sunday). Adding 7 and
    // taking the remainder again keeps a negative remainder in 0..6, and + 1 makes it a cell from
    // 1 to 7. For example, FirstPickableDate 4 gives cell 5, a Thursday.
    layout.firstCell = ((layout.firstDate % 7) + 7) % 7 + 1;
    return layout;
}

DayGrid InitDayGrid()
{
    DayGrid grid;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Cells are indexed row by row, so index 8 is row 1, column 1, at (5 + 12, 27 + 12) =
            // (17, 39); ACTUALDATE stays 0 here.
            const int index = row * kColumns + column;
            grid.X[index] = std::int16_t(kGridLeft + column * kCellSize);
            grid.Y[index] = std::int16_t(kGridTop + row * kCellSize);
        }
    return grid;
}

std::string DrawMonth(DayGrid& grid, std::int32_t picked)
{
    // The text holds only 37 cells (111 characters), since no month reaches past cell 37; cells 38
    // to 42 have no characters at all.
    std::string text(std::size_t(kDayTextCells * kCellWidth), ' ');
    // Clearing first leaves 0 in every cell outside the month, which CellOfDate and click rely on
    // to tell blank cells apart.
    grid.ACTUALDATE.fill(0);
    const MonthLayout layout = LayoutOfMonth(picked);
    for (int day = 1; day <= layout.days; ++day) {
        // For a month whose 1st is in cell 4 (a Wednesday), day 10 goes to cell 13 and day 31 to
        // cell 34.
        const int cell = layout.firstCell + day - 1;
        grid.ACTUALDATE[std::size_t(cell - 1)] = layout.firstDate + day - 1;
        // One digit in the middle of its cell, two in the first two characters.
        const std::string number = std::to_string(day);
        // For example, day 5 in cell 7 is written at offset 6 * 3 + 1 = 19, and day 12 in cell 14
        // at offset 13 * 3 = 39, filling two characters.
        text.replace(std::size_t((cell - 1) * kCellWidth + (day < 10 ? 1 : 0)), number.size(), number);
    }
    return text;
}

int CellOfDate(const DayGrid& grid, std::int32_t date)
{
    // Zero marks blank cells, so without this check a date of 0 would match the first cell outside
    // the month.
    if (date == 0)
        return 0;
    const auto found = std::find(grid.ACTUALDATE.begin(), grid.ACTUALDATE.end(), date);
    // The index plus one gives the 1-based cell; 0 means the month drawn does not hold the date.
    return found == grid.ACTUALDATE.end() ? 0 : int(found - grid.ACTUALDATE.begin()) + 1;
}

int CellAt(int x, int y)
{
    if (x < kGridLeft || x > kGridRight || y < kGridTop || y > kGridBottom)
        return 0;
    // The min keeps x = 89, one unit past the last cell, in column 6, because (89 - 5) / 12 = 7
    // would name a column that does not exist.
    const int column = std::min((x - kGridLeft) / kCellSize, kColumns - 1);
    const int row = (y - kGridTop) / kCellSize;
    // For example, (30, 50) gives column (30 - 5) / 12 = 2 and row (50 - 27) / 12 = 1, so cell 1 *
    // 7 + 2 + 1 = 10.
    return row * kColumns + column + 1;
}

std::optional<CalendarMove> MoveForKey(int keyCode)
{
    namespace k = ui::KeyCodes;
    switch (keyCode) {
    case k::Right: return CalendarMove::NextDay;
    case k::Left: return CalendarMove::PreviousDay;
    case k::Down: return CalendarMove::NextWeek;
    case k::Up: return CalendarMove::PreviousWeek;
    case k::PageDown: return CalendarMove::NextMonth;
    case k::PageUp: return CalendarMove::PreviousMonth;
    // Ctrl combined with Page Down is a key code of its own, so these cases do not collide with
    // plain Page Down and Page Up.
    case k::Ctrl | k::PageDown: return CalendarMove::NextYear;
    case k::Ctrl | k::PageUp: return CalendarMove::PreviousYear;
    // No key maps to CalendarMove::Today; only the Heute button reaches that move.
    case k::Home: return CalendarMove::StartDate;
    default: return std::nullopt;
    }
}

std::int32_t MoveDate(std::int32_t picked, CalendarMove move, std::int32_t startDate, std::int32_t today)
{
    // Day, month and year are split from the date before the move, so that month and year moves
    // can rebuild the date from its parts.
    const int day = tx::day(picked);
    const int month = tx::month(picked);
    const int year = tx::year(picked);
    std::int32_t moved = picked;
    switch (move) {
    // Day and week moves are plain arithmetic on the day number, so they cross month and year ends
    // by themselves.
    case CalendarMove::NextDay: moved = picked + 1; break;
    case CalendarMove::PreviousDay: moved = picked - 1; break;
    case CalendarMove::NextWeek: moved = picked + 7; break;
    case CalendarMove::PreviousWeek: moved = picked - 7; break;
    case CalendarMove::NextMonth:
        // December moves on to January of the next year; a day past the target month's end rolls
        // forward through sameDayIn.
        moved = month == 12 ? sameDayIn(1, day, year + 1) : sameDayIn(month + 1, day, year);
        break;
    case CalendarMove::PreviousMonth:
        moved = month == 1 ? sameDayIn(12, day, year - 1) : sameDayIn(month - 1, day, year);
        break;
    case CalendarMove::NextYear: moved = sameDayIn(month, day, year + 1); break;
    case CalendarMove::PreviousYear: moved = sameDayIn(month, day, year - 1); break;
    // Passing false sends Home back to the caller's start date even when the picker opened on
    // today; it falls back to today only when that start date is not pickable.
    case CalendarMove::StartDate: moved = OpeningDate(startDate, false, today); break;
    case CalendarMove::Today: moved = today; break;
    }
    // Any move that ends outside the pickable range, Today included, leaves the picked date where
    // it was.
    return IsPickableDate(moved) ? moved : picked;
}

std::int32_t OpeningDate(std::int32_t startDate, bool startAtToday, std::int32_t today)
{
    // A start date of 0 is below FirstPickableDate, so a caller without a start date opens on
    // today.
    return startAtToday || !IsPickableDate(startDate) ? today : startDate;
}

DatePicker::DatePicker(std::int32_t startDate, bool startAtToday, std::int32_t today)
    : PickedDate(OpeningDate(startDate, startAtToday, today)), StartDate(startDate)
{
    // The day strings and the box read the state that redraw fills, so it must run before
    // calendarWindow binds the picker.
    redraw();
}

void DatePicker::redraw()
{
    ShownMonth = tx::month(PickedDate);
    DayText = DrawMonth(grid, PickedDate);
    // Unless the date is 0, it lies in the month just drawn, so its cell is found and the box
    // follows it; with 0 the box keeps its place.
    if (const int cell = CellOfDate(grid, PickedDate)) {
        BoxX = grid.X[std::size_t(cell - 1)];
        BoxY = grid.Y[std::size_t(cell - 1)];
    }
}

void DatePicker::move(CalendarMove how, std::int32_t today)
{
    PickedDate = MoveDate(PickedDate, how, StartDate, today);
    // A click before the move stood on another date: it must not choose this one.
    LastMouseX = LastMouseY = 0;
    redraw();
}

// A release at the spot of the previous release counts as the choice, like a double click: the
// first release selects a date and the second closes the picker.
DatePicker::Click DatePicker::click(int x, int y)
{
    if (x == LastMouseX && y == LastMouseY)
        return Click::Chosen;
    // The spot is stored before the cell test, so each release, not only one that hits a date,
    // becomes the spot a repeat release is compared with.
    LastMouseX = x;
    LastMouseY = y;
    const int cell = CellAt(x, y);
    if (cell == 0)
        return Click::Nothing;
    const std::int32_t date = grid.ACTUALDATE[std::size_t(cell - 1)];
    // A blank cell outside the month selects nothing and clears the stored spot, so clicking it
    // twice never chooses.
    if (date == 0) {
        LastMouseX = LastMouseY = 0;
        return Click::Nothing;
    }
    // Selecting moves the box without a redraw: the date lies in the month shown, so the grid and
    // the day text stay valid.
    PickedDate = date;
    BoxX = grid.X[std::size_t(cell - 1)];
    BoxY = grid.Y[std::size_t(cell - 1)];
    return Click::Selected;
}

std::string_view DayTextPart(std::string_view dayText, int control)
{
    if (control < CalendarControl::FirstDayString || control > CalendarControl::LastDayString)
        return {};
    // Rows 1 to 5: Sunday, Monday to Friday, Saturday; row 6: Sunday and Monday.
    const int index = control - 1;
    // Each row has three strings: part 0 is column 0, part 1 is columns 1 to 5 as one string, and
    // part 2 is column 6. For example, control 5 is index 4, which is row 1, part 1: zero-based
    // cells 8 to 12, characters 24 to 38.
    const int row = index / 3;
    const int part = index % 3;
    const int firstCell = row * kColumns + (part == 0 ? 0 : part == 1 ? 1 : 6);
    // Row index 5 reaches only zero-based cells 35 and 36 in the text, so its middle part is a
    // single cell. Control 17 gives cell 36, characters 108 to 110, the last of the 111.
    const int cells = part == 1 && row < kRows - 1 ? 5 : 1;
    const std::size_t from = std::size_t(firstCell * kCellWidth);
    const std::size_t length = std::size_t(cells * kCellWidth);
    // The check keeps substr from throwing for a start beyond the text; a length that runs past
    // the end is cut short by substr itself.
    return from < dayText.size() ? dayText.substr(from, length) : std::string_view();
}

} // namespace core

// ---- The window ------------------------------------------------------------

namespace core {

namespace {

namespace cc = CalendarControl;

ui::ControlDecl calendarControl(int number, ui::ControlKind kind, ui::DialogRect at, std::string text = {})
{
    ui::ControlDecl d;
    d.number = number;
    d.kind = kind;
    d.at = at;
    d.text = std::move(text);
    return d;
}

ui::WindowDecl calendarWindow(DatePicker& picker)
{
    ui::WindowDecl w;
    w.label = CalendarWindowLabel;
    w.kind = ui::WindowKind::Normal;
    w.title = "Kalender";
    w.at = {ui::Default, ui::Default, 125, 103};
    w.font.face = "MS Sans Serif";
    w.font.size = 8;
    w.resizable = false;
    namespace k = ui::KeyCodes;
    // Every key that MoveForKey maps, plus Enter and Escape, is an alert key, so PickDate receives
    // each of them as an AlertKey event.
    w.alertKeys = {k::Right,          k::Left,          k::Down, k::Up,    k::PageDown, k::PageUp,
                   k::Ctrl | k::PageDown, k::Ctrl | k::PageUp, k::Home, k::Enter, k::Escape};

    // The day numbers stand in a font of fixed pitch, so that three
    // characters fill a column (a string drawn smaller to fit its width keeps
    // its characters on the columns).
    ui::FontDecl days;
    days.face = "Monospace";
    days.size = 8;
    for (int control = cc::FirstDayString; control <= cc::LastDayString; ++control) {
        const int index = control - 1;
        const int row = index / 3;
        const int part = index % 3;
        // Each x is its cell's left edge plus 2: column 0 at 5 gives 7, column 1 at 17 gives 19,
        // and column 6 at 77 gives 79; each y is the row's cell top 27 + 12 * row, plus 2.
        const int x = part == 0 ? 7 : part == 1 ? 19 : 79;
        // The width is 4 units per character: 15 characters give 60 for the Monday-to-Friday
        // string, and 3 characters give 12.
        const int width = (part == 1 && row < 5 ? 15 : 3) * 4;
        ui::ControlDecl day = calendarControl(control, ui::ControlKind::String, {x, 29 + row * 12, width, 8});
        day.font = days;
        // Each string reads its slice of the day text whenever the window fetches it, so a redraw
        // needs no control updates, and the setter discards input. The captured reference requires
        // the picker to outlive the window: PickDate declares the picker first, and the resource
        // keeps it in a shared pointer beside the declaration.
        day.use = runtime::VariableRef(
            [&picker, control] { return runtime::Value(std::string(DayTextPart(picker.DayText, control))); },
            [](const runtime::Value&) {});
        w.controls.push_back(day);
    }
    // The headings in the same face a point smaller, each as wide as its
    // column and centred over it: three letters fit whole in one size, and
    // centred they stand apart.
    ui::FontDecl headingFont = days;
    headingFont.size = 7;
    const char* headings[] = {"Son", "Mon", "Die", "Mit", "Don", "Fre", "Sam"};
    for (int i = 0; i < 7; ++i) {
        ui::ControlDecl heading =
            calendarControl(cc::FirstHeading + i, ui::ControlKind::Prompt, {5 + 12 * i, 18, 12, 8}, headings[i]);
        heading.font = headingFont;
        heading.flags = ui::Centered;
        w.controls.push_back(heading);
    }

    ui::ControlDecl entry = calendarControl(cc::DateEntry, ui::ControlKind::Entry, {6, 5, 83, 12});
    entry.flags = ui::ReadOnly | ui::Skip;
    w.controls.push_back(entry);
    // The region covers exactly the 7 by 6 cells (84 by 72 units), so a MouseUp reported with this
    // field is a release over the grid.
    w.controls.push_back(calendarControl(cc::Grid, ui::ControlKind::Region, {5, 27, 84, 72}));
    w.controls.push_back(calendarControl(cc::Ok, ui::ControlKind::Button, {94, 68, 28, 12}, "&OK"));
    w.controls.push_back(calendarControl(cc::Stop, ui::ControlKind::Button, {94, 54, 28, 12}, "Stop"));
    w.controls.push_back(calendarControl(cc::Today, ui::ControlKind::Button, {94, 40, 28, 12}, "Heute"));
    ui::ControlDecl previous = calendarControl(cc::PreviousMonth, ui::ControlKind::Button, {94, 26, 13, 12});
    previous.icon = "monthback";
    previous.tip = "Voriger Monat";
    w.controls.push_back(previous);
    ui::ControlDecl next = calendarControl(cc::NextMonth, ui::ControlKind::Button, {108, 26, 14, 12});
    next.icon = "monthforward";
    next.tip = "Nächster Monat";
    w.controls.push_back(next);
    ui::ControlDecl shown = calendarControl(cc::PickedDate, ui::ControlKind::String, {16, 7, 60, 8});
    shown.picture = "@D6.";
    // Bound to the picked date, so each display after an event shows the current choice.
    shown.use = picker.PickedDate;
    w.controls.push_back(shown);
    w.controls.push_back(calendarControl(cc::Line, ui::ControlKind::Line, {5, 25, 84, 1}));
    // The box is declared on cell 1; placeBox moves it onto the picked cell once the window is
    // open.
    w.controls.push_back(calendarControl(cc::Box, ui::ControlKind::Box, {5, 27, 12, 12}));
    return w;
}

// The named resource builds its own picker, opened on today, and hands it to the declared window
// together with the controls that point into it.
const ui::WindowResource resource("PickDate", [] {
    auto picker = std::make_shared<DatePicker>(0, true, tx::today());
    return ui::DeclaredWindow{calendarWindow(*picker), picker};
});

void placeBox(ui::Window& window, const DatePicker& picker)
{
    window.setProperty(cc::Box, ui::Property::X, std::int64_t(picker.BoxX));
    window.setProperty(cc::Box, ui::Property::Y, std::int64_t(picker.BoxY));
}

} // namespace

std::int32_t PickDate(std::string_view caption, std::uint8_t keepOwnTitle, std::int32_t startDate,
                      std::uint8_t startAtToday)
{
    // A non-zero startAtToday opens on today; otherwise the picker opens on the caller's date when
    // it is pickable.
    DatePicker picker(startDate, startAtToday != 0, tx::today());
    ui::Window window(calendarWindow(picker));
    window.open();
    // A caption that clips to nothing counts as blank and leaves the window's own title.
    const std::string title(tx::clip(caption));
    if (keepOwnTitle == 0 && !title.empty())
        window.setProperty(0, ui::Property::Title, title);
    // The box control still stands where it was declared, so it is placed once before the first
    // event.
    placeBox(window, picker);

    // Once the close is posted, the flag makes the loop drain the remaining events without acting
    // on them, so a later key or click cannot change the result.
    bool closing = false;
    auto close = [&] {
        closing = true;
        window.post(ui::EVENT::CloseWindow);
    };
    while (window.accept()) {
        if (closing)
            continue;
        switch (window.event()) {
        case ui::EVENT::AlertKey: {
            const int key = window.details().keyCode;
            if (key == ui::KeyCodes::Enter) {
                close();
            } else if (key == ui::KeyCodes::Escape) {
                // Escape and Stop clear the date, so the caller receives 0 as the sign that the
                // user stopped.
                picker.PickedDate = 0;
                close();
            } else if (const auto move = MoveForKey(key)) {
                picker.move(*move, tx::today());
            }
            break;
        }
        case ui::EVENT::Accepted:
            switch (window.field()) {
            case cc::Ok: close(); break;
            case cc::Stop:
                picker.PickedDate = 0;
                close();
                break;
            case cc::Today: picker.move(CalendarMove::Today, tx::today()); break;
            case cc::PreviousMonth: picker.move(CalendarMove::PreviousMonth, tx::today()); break;
            case cc::NextMonth: picker.move(CalendarMove::NextMonth, tx::today()); break;
            default: break;
            }
            break;
        case ui::EVENT::MouseUp:
            // Only a second release on the same spot closes; a first release merely selects and
            // moves the box.
            if (window.field() == cc::Grid && picker.click(ui::MouseX(), ui::MouseY()) == DatePicker::Click::Chosen)
                close();
            break;
        default:
            break;
        }
        // After each event the window is redisplayed and the box moved, since the picker's state
        // may have changed; once the window is closed, neither is done.
        if (window.isOpen()) {
            window.display();
            placeBox(window, picker);
        }
    }
    // This is either the date last picked or the 0 that a stop set.
    return picker.PickedDate;
}

} // namespace core
