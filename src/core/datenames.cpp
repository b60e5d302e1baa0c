/*
 * Keeps the process's date and time names and loads one language's translations over them.
 * SetDateNameDefaults writes the built-in names and the paschal full-moon table. LoadDateNames
 * then opens DATETIME, positions on the language's key and passes each record to
 * takeDateNameRecord until a record belongs to another language. Names the table lacks keep their
 * earlier values. A failure to open or close the file goes to the stop prompt with the file's
 * name.
 */
#include "core/datenames.h"

#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/record.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/text/characters.h"
#include "runtime/ui/dialogs.h"

namespace core {
namespace {

// The width of the LANGUAGE field; the stored language is fitted to it so that it can be set into
// the key.
constexpr int LanguageWidth = 10;

template <std::size_t N>
void assignNames(std::array<std::string, N>& target, const std::array<const char*, N>& names)
{
    for (std::size_t i = 0; i < N; ++i)
        target[i] = names[i];
}

// Stores `value` at the 1-based `number` of `names`; numbers outside are ignored.
template <std::size_t N>
void putNumbered(std::array<std::string, N>& names, int number, std::string_view value)
{
    // Numbers from the table are 1-based; 0 or a number beyond the array, such as month 13, is
    // dropped.
    if (number >= 1 && number <= int(N))
        names[std::size_t(number - 1)] = std::string(value);
}

// The failed operation's error and the file it concerned: a bare "File Not
// Found" leaves the user guessing which file is missing.
std::string errorNamingTheFile()
{
    namespace st = runtime::storage;
    // A FileSystemError takes its message from FILEERROR, and any other code from ERROR.
    const std::string text = st::ERRORCODE() == st::FileSystemError ? st::FILEERROR() : st::ERROR();
    const std::string file = st::ERRORFILE();
    return file.empty() ? text : text + " (" + file + ")";
}

} // namespace

DateNameStore& dateNames()
{
    return runtime::ProcessData::instance().slot<DateNameStore>();
}

void SetDateNameDefaults()
{
    DateNameStore& s = dateNames();
    assignNames<12>(s.monthNames, {"Januari", "Februari", "March", "April", "May", "June", "Juli", "August",
                                   "September", "October", "November", "December"});
    assignNames<12>(s.monthAbbreviations,
                    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
    assignNames<7>(s.dayNames, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    assignNames<7>(s.dayAbbreviations, {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"});
    assignNames<4>(s.seasonNames, {"winter", "spring", "summer", "autumn"});
    assignNames<12>(s.zodiacNames, {"Aries", "Taurus", "Twins", "Crab", "Lion", "Virgo", "Scales", "Scorpio",
                                    "Archer", "Capricorn", "Aquarius", "Fish"});
    assignNames<4>(s.dayPartNames, {"night", "morning", "afternoon", "evening"});

    constexpr std::uint8_t March = 3, April = 4;
    // Nineteen day-and-month entries, one for each golden number.
    s.paschalFullMoon = {{{14, April}, {3, April}, {23, March}, {11, April}, {31, March}, {18, April}, {8, April},
                          {28, March}, {16, April}, {5, April}, {25, March}, {13, April}, {2, April}, {22, March},
                          {10, April}, {30, March}, {17, April}, {7, April}, {27, March}}};
}

void SetFirstWeekday(std::uint8_t weekday)
{
    if (weekday <= 6)
        dateNames().firstWeekday = weekday;
}

void SetDateOption(std::uint8_t option)
{
    dateNames().dateOption = option;
}

bool takeDateNameRecord(DateNameStore& store, const DATETIME& record)
{
    // Case counts here: the key finds "GERMAN" for "German", but it is another language.
    if (runtime::text::clip(record.LANGUAGE.view()) != runtime::text::clip(store.language))
        return false;
    const int number = record.NUMBER.get();
    const std::string& name = record.TRANSLATION.get();
    // The subject picks the kind: 1 months and 2 days (each with its abbreviation), 3 seasons, 4
    // zodiac signs, 5 day parts. Other subjects change nothing but still count as records of the
    // language.
    switch (record.SUBJECT.get()) {
    case 1:
        putNumbered(store.monthNames, number, name);
        putNumbered(store.monthAbbreviations, number, record.ABBREVIATION.get());
        break;
    case 2:
        putNumbered(store.dayNames, number, name);
        putNumbered(store.dayAbbreviations, number, record.ABBREVIATION.get());
        break;
    case 3: putNumbered(store.seasonNames, number, name); break;
    case 4: putNumbered(store.zodiacNames, number, name); break;
    case 5: putNumbered(store.dayPartNames, number, name); break;
    default: break;
    }
    // True keeps the read loop going, even for a record whose subject or number was skipped.
    return true;
}

void LoadDateNames(std::string_view language)
{
    namespace st = runtime::storage;
    DateNameStore& store = dateNames();
    // The language is set before reading, because takeDateNameRecord compares each record with the
    // store's language.
    store.language = st::fitText(language, LanguageWidth);

    st::TableFile& file = st::tableFor<DATETIME>();
    DATETIME& record = file.record<DATETIME>();
    // FileAlreadyOpen counts as success, so a table that is already open is read as well.
    const int opened = file.share(st::ReadWrite | st::DenyNone);
    if (opened != st::NoError && opened != st::FileAlreadyOpen) {
        // Going on (Ignore) keeps the names the store already holds.
        runtime::ui::STOP(errorNamingTheFile());
        return;
    }
    // With subject and number at 0, setFrom positions at the start of the language's records in
    // key order.
    record.LANGUAGE = store.language;
    record.SUBJECT = 0;
    record.NUMBER = 0;
    if (file.setFrom(record.LANGUAGEKEY) == st::NoError) {
        // Reading stops at the first record of another language or at any result other than
        // NoError from next, the end of the file included.
        while (file.next() == st::NoError)
            if (!takeDateNameRecord(store, record))
                break;
    }
    // A read error only ends the loop, but the close is checked separately and a failed close
    // still reaches the stop prompt.
    if (file.close() != st::NoError)
        runtime::ui::STOP(errorNamingTheFile());
}

} // namespace core
