#pragma once
// The calendar date picker PickDate: one month as a grid of seven columns
// (Sunday first) and six rows, the picked date boxed, moved by day, week,
// month and year with the keys, the mouse and the buttons.
//
//   std::int32_t chosen = PickDate("Kalender", 0, ADRDAT:DATUM, 0);
//
// It runs on the caller's thread in a window of its own and returns the
// chosen day number, or 0 when the user stopped it ("Stop", Esc).
//
// The grid, the day text and the moves are plain functions below; the
// window only wires them to its events.
//
// Invariants:
//  - The picked date always lies in 1 January 1801 .. 31 December 9999: a
//    start date outside opens on today, and a move that would leave the
//    range leaves the date where it is.
//  - The grid shows the month of the picked date, and the box stands on the
//    picked date's cell.
//  - A second click chooses only at the position of the click before it, and
//    only when nothing moved the date in between.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/text/dates.h"

namespace core {

inline constexpr std::int32_t FirstPickableDate = 4; // 1 January 1801
inline constexpr std::int32_t LastPickableDate = runtime::text::kLastDayNumber; // 31 December 9999
bool IsPickableDate(std::int32_t date);

inline constexpr int DayGridCells = 42;

// The day grid, cells numbered 1 to 42 row by row (1 to 7: the first row,
// Sunday to Saturday); index cell - 1.
struct DayGrid {
    std::array<std::int16_t, DayGridCells> X{};          // left edge, dialog units
    std::array<std::int16_t, DayGridCells> Y{};          // top edge, dialog units
    std::array<std::int32_t, DayGridCells> ACTUALDATE{}; // the date shown, 0 outside the month
};

// The month of a date as the grid lays it out.
struct MonthLayout {
    std::int32_t firstDate = 0; // the 1st of the month
    int days = 0;
    int firstCell = 0;          // cell of the 1st: 1 Sunday .. 7 Saturday
};
MonthLayout LayoutOfMonth(std::int32_t date);

// The cells' positions, every date 0.
DayGrid InitDayGrid();
// Fills the grid's dates for the month of `picked` and returns the day text:
// 37 cells of 3 characters, each day number standing in its weekday's cell
// (one digit in the middle, two in the first two characters).
std::string DrawMonth(DayGrid& grid, std::int32_t picked);
// The cell showing `date`, 0 when the grid does not show it.
int CellOfDate(const DayGrid& grid, std::int32_t date);
// The cell under a position in dialog units of the window, 0 outside the grid.
int CellAt(int x, int y);

enum class CalendarMove {
    NextDay,       // Right arrow
    PreviousDay,   // Left arrow
    NextWeek,      // Down arrow
    PreviousWeek,  // Up arrow
    NextMonth,     // Page Down, button "next month"
    PreviousMonth, // Page Up, button "previous month"
    NextYear,      // Ctrl+Page Down
    PreviousYear,  // Ctrl+Page Up
    StartDate,     // Home: the caller's start date, today when it has none
    Today,         // button "Heute"
};
// The move a key of the picker makes; none for other keys.
std::optional<CalendarMove> MoveForKey(int keyCode);

// The date a move gives. A month or year move keeps the day and rolls a day
// beyond the target month's end into the following month (31 January one
// month on: 3 March, or 2 March in a leap year). A result outside the
// pickable range gives `picked` back.
std::int32_t MoveDate(std::int32_t picked, CalendarMove move, std::int32_t startDate, std::int32_t today);

// The date the picker opens on: today when asked to, or when the start date
// is 0 or outside the pickable range; else the start date.
std::int32_t OpeningDate(std::int32_t startDate, bool startAtToday, std::int32_t today);

// The picker's state between two events, apart from its window.
struct DatePicker {
    std::int32_t PickedDate = 0;
    std::int32_t StartDate = 0;   // as the caller passed it
    int ShownMonth = 0;
    DayGrid grid = InitDayGrid();
    std::string DayText;
    int BoxX = 5, BoxY = 27;      // the box's place, dialog units
    int LastMouseX = 0, LastMouseY = 0;

    DatePicker(std::int32_t startDate, bool startAtToday, std::int32_t today);

    // Moves the date and redraws; forgets the last click position.
    void move(CalendarMove how, std::int32_t today);
    enum class Click { Nothing, Selected, Chosen };
    // A mouse release on the grid at (x, y) in dialog units.
    Click click(int x, int y);

private:
    void redraw();
};

// The part of the day text that day string `control` (1 to 17) shows.
std::string_view DayTextPart(std::string_view dayText, int control);

// Control numbers of the picker's window.
namespace CalendarControl {
inline constexpr int FirstDayString = 1;
inline constexpr int LastDayString = 17;
inline constexpr int DateEntry = 18;
inline constexpr int Grid = 19;
inline constexpr int Ok = 20;
inline constexpr int Stop = 21;
inline constexpr int Today = 22;
inline constexpr int PreviousMonth = 23;
inline constexpr int NextMonth = 24;
inline constexpr int PickedDate = 25;
inline constexpr int Line = 26;
inline constexpr int Box = 27;
inline constexpr int FirstHeading = 28; // "Son" to "Sam": 28 to 34
} // namespace CalendarControl

inline constexpr const char* CalendarWindowLabel = "P45$CAL3";

// Shows the picker on the calling thread. `caption` becomes the title unless
// `keepOwnTitle` is non-zero or the caption is blank; `startAtToday` non-zero
// opens on today whatever `startDate` is. Returns the chosen date, or 0 when
// the user stopped.
std::int32_t PickDate(std::string_view caption, std::uint8_t keepOwnTitle, std::int32_t startDate,
                      std::uint8_t startAtToday);

} // namespace core
