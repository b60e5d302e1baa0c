#pragma once
// The date and time name store: month, day, season, zodiac and day-part names
// for one language at a time, once per process.
//
// The main program fills it with built-in defaults; every window start loads
// the "German" names from DATETIME over them, so the store holds the defaults
// merged with whatever that table has for the language.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

struct DATETIME;

struct DayAndMonth {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
};

// Texts are kept without their blank padding (STRING(15), STRING(3)).
struct DateNameStore {
    std::string language; // STRING(10)
    std::array<std::string, 12> monthNames;
    std::array<std::string, 12> monthAbbreviations;
    std::array<std::string, 7> dayNames; // Sunday first
    std::array<std::string, 7> dayAbbreviations;
    std::array<std::string, 4> seasonNames;
    std::array<std::string, 12> zodiacNames;
    std::array<std::string, 4> dayPartNames;
    std::uint8_t firstWeekday = 0; // 0 Sunday .. 6
    std::uint8_t dateOption = 0;
    // Indexed by golden number - 1.
    std::array<DayAndMonth, 19> paschalFullMoon{};
};

DateNameStore& dateNames();

// Writes every built-in name, abbreviation and the paschal table; keeps the
// language, the first day of the week and the date option.
void SetDateNameDefaults();
// Takes 0 to 6; any other value changes nothing.
void SetFirstWeekday(std::uint8_t weekday);
void SetDateOption(std::uint8_t option);

// Reads the names of `language` from DATETIME in the working folder. A missing
// or locked file shows its error in the stop prompt (Abort ends the program;
// going on keeps the names the store holds).
void LoadDateNames(std::string_view language);

// One step of LoadDateNames: takes the record's name into the store. Returns
// false when the record belongs to another language (reading stops there).
// Records of unknown kinds, or numbered outside their kind, change nothing.
bool takeDateNameRecord(DateNameStore& store, const DATETIME& record);

} // namespace core
