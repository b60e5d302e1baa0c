// The four lookup lists and their forms, driven through their windows.
#include <gtest/gtest.h>

#include <cctype>

#include "core/instances.h"
#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/lookuprules.h"
#include "lookups/titel.h"
#include "lookups_fixture.h"
#include "runtime/text/clock.h"

namespace lookupstest {
namespace {

// Returns a setter that stores `text` in the ANREDE field; the lambda keeps only the pointer, so
// `text` must outlive the call, as the string literals used here do.
std::function<void(core::Anrede&)> anrede(const char* text)
{
    return [text](core::Anrede& r) { r.ANREDE = text; };
}

TEST_F(LookupWindows, BuiltInSalutationsCannotBeChangedOrDeleted)
{
    station.add<core::Anrede>({anrede("Dr."), anrede("FAMILIE"), anrede("Frau"), anrede("Fräulein"), anrede("herr"),
                               anrede("(keine)")});
    open(lookups::BrowseAnrede);
    // The rows come back in the list's own order, not the order they were added: "(keine)" first,
    // then "Dr.", and "herr" last.
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"(keine)", "Dr.", "FAMILIE", "Frau", "Fräulein", "herr"}));
    EXPECT_EQ(title(*list), "Tabelle Anrede");
    // The first row is selected when the list opens, and protected at once.
    EXPECT_EQ(list->choice(lookups::ListBox), 1);
    EXPECT_FALSE(enabled(ChangeButton));
    EXPECT_FALSE(enabled(DeleteButton));
    // Indexed by row minus one. Only "Dr." and "herr" may be changed or deleted; "herr" in lower
    // case is editable while "FAMILIE" in capitals is protected.
    const bool editable[] = {false, true, false, false, true, false};
    // Rows count from 1, while shownRows() and editable count from 0.
    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(shownRows()[std::size_t(row - 1)]);
        selectRow(row);
        EXPECT_EQ(enabled(ChangeButton), editable[row - 1]);
        EXPECT_EQ(enabled(DeleteButton), editable[row - 1]);
        EXPECT_TRUE(enabled(InsertButton));
    }
    // The keys that stand for the buttons reach no form on a protected row,
    // and the double click does nothing even on an editable one.
    selectRow(6);
    key(keys::Ctrl | keys::Enter);
    key(keys::Delete);
    EXPECT_EQ(form(), nullptr);
    selectRow(2);
    key(keys::MouseLeftDouble);
    EXPECT_EQ(form(), nullptr);
    // Typed letters find the first row that begins with them, then step through those rows.
    const struct {
        char typed;
        int row;
    } located[] = {{'F', 3}, {'f', 4}, {'F', 5}, {'F', 3}, {'h', 6}, {'D', 2}};
    for (const auto& l : located) {
        SCOPED_TRACE(l.typed);
        // The key code is always built from the upper-case letter's offset from KeyA, while the
        // character passed keeps the case that was typed.
        key(keys::KeyA + (std::toupper(l.typed) - 'A'), l.typed);
        EXPECT_EQ(list->choice(lookups::ListBox), l.row);
    }
    // The right button offers nothing.
    ui::EventDetails right;
    right.keyCode = keys::MouseRight;
    // A right click reaches the list as a selection event carrying MouseRight. An empty
    // program.shown() means no dialog or menu was requested.
    post(*list, ui::EVENT::NewSelection, lookups::ListBox, right);
    EXPECT_TRUE(program.shown().empty());
}

TEST_F(LookupWindows, AnEmptySalutationListKeepsChangeAndDeleteDisabled)
{
    open(lookups::BrowseAnrede);
    EXPECT_TRUE(shownRows().empty());
    EXPECT_FALSE(enabled(ChangeButton));
    EXPECT_FALSE(enabled(DeleteButton));
    EXPECT_TRUE(enabled(InsertButton));
}

TEST_F(LookupWindows, TheNoTitleEntryIsProtectedAndADoubleClickChangesATitle)
{
    station.add<core::AnredeTitel>({[](core::AnredeTitel& r) { r.TITEL = "(kein)"; },
                                    [](core::AnredeTitel& r) { r.TITEL = "Dr."; }});
    open(lookups::BrowseTitel);
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"(kein)", "Dr."}));
    selectRow(1);
    EXPECT_FALSE(enabled(ChangeButton));
    EXPECT_FALSE(enabled(DeleteButton));
    key(keys::MouseLeftDouble);
    EXPECT_EQ(form(), nullptr);
    selectRow(2);
    EXPECT_TRUE(enabled(ChangeButton));
    EXPECT_TRUE(enabled(DeleteButton));
    key(keys::MouseLeftDouble);
    ui::Window* shown = form();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(title(*shown), "Titel bearbeiten");
    driver.press(*shown, lookups::TitelForm::Cancel);
    formClosed();
}

TEST_F(LookupWindows, ASecondTitleListIsRefusedWhileOneIsOpen)
{
    open(lookups::BrowseTitel);
    // InstanceCounter tracks open title lists by kind; one list is open at this point.
    ASSERT_EQ(core::InstanceCounter(lookups::TitleListKind), 1);
    // A refused start hands back the window already open, so `second` equals `list` and `running`
    // stays at 1.
    ui::Window* second = start(lookups::BrowseTitel);
    EXPECT_EQ(second, list) << "the second start shows nothing";
    EXPECT_EQ(running, 1);
    EXPECT_EQ(core::InstanceCounter(lookups::TitleListKind), 1);
    EXPECT_TRUE(list->isOpen());
    closeAll();
    // Closing the list brings the count back to 0, and the open that follows succeeds, so the
    // refusal holds only while a title list is open.
    EXPECT_EQ(core::InstanceCounter(lookups::TitleListKind), 0);
    open(lookups::BrowseTitel);
    EXPECT_EQ(core::InstanceCounter(lookups::TitleListKind), 1);
}

TEST_F(LookupWindows, TheCategoryListHidesAusAndUnbekannt)
{
    // Four categories are stored, but the list shows only the two that are neither "Aus" nor
    // "Unbekannt".
    station.add<core::AdressKategorie>({[](auto& r) { r.KATEGORIE = "Aus"; }, [](auto& r) { r.KATEGORIE = "Familie"; },
                                        [](auto& r) { r.KATEGORIE = "Notfall"; },
                                        [](auto& r) { r.KATEGORIE = "Unbekannt"; }});
    open(lookups::BrowseAdressKategorie);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Familie", "Notfall"}));
    selectRow(2);
    EXPECT_TRUE(enabled(ChangeButton));
    EXPECT_TRUE(enabled(DeleteButton));
}

// Each list's form refuses a value that exists in another letter case.
TEST_F(LookupWindows, ADuplicateInAnotherLetterCaseIsRefusedWithMessage24)
{
    // entry, save and cancel are control numbers on each list's form (the category form uses 12
    // and 13 for save and cancel). keyName must appear in the error text, and field names the
    // column read back afterwards, which must hold exactly `kept`.
    const struct {
        void (*list)();
        std::function<void(Station&)> seed;
        int entry, save, cancel;
        const char* typed;
        const char* insertTitle;
        const char* keyName;
        const char* field;
        std::vector<std::string> kept;
    } cases[] = {
        {lookups::BrowseAnrede, [](Station& s) { s.add<core::Anrede>({anrede("HERR")}); }, 4, 5, 6, "herr",
         "Anrede erfassen", "Anrede", "ANREDE", {"HERR"}},
        {lookups::BrowseTitel, [](Station& s) { s.add<core::AnredeTitel>({[](auto& r) { r.TITEL = "Prof."; }}); }, 4, 5, 6,
         "PROF.", "Titel erfassen", "AnredeTitel", "TITEL", {"Prof."}},
        {lookups::BrowseAdressKategorie,
         [](Station& s) { s.add<core::AdressKategorie>({[](auto& r) { r.KATEGORIE = "Kunden"; }}); }, 4, 12, 13, "kunden",
         "Kategorie erfassen  (New)", "Kategorie", "KATEGORIE", {"Kunden"}},
        {lookups::BrowseBenutzerfelder,
         [](Station& s) { s.add<core::AdressAddFields>({[](auto& r) { r.BESCHREIBUNG = "Hobby"; }}); }, 4, 5, 6, "HOBBY",
         "Daten erfassen", "Beschreibung", "BESCHREIBUNG", {"Hobby"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyName);
        // Counting the dialogs shown before lets each case expect exactly one more, the duplicate
        // message.
        const std::size_t before = program.shown().size();
        c.seed(station);
        open(c.list);
        press(InsertButton);
        ui::Window* shown = form();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(title(*shown), c.insertTitle);
        // The typed value differs from the stored one only in letter case, for example "herr"
        // against the stored "HERR".
        typeAndSave(*shown, c.entry, c.save, c.typed);
        ASSERT_EQ(program.shown().size(), before + 1);
        const ui::DialogRequest& box = program.shown().back();
        EXPECT_EQ(box.caption, "Duplicate Key Error");
        EXPECT_NE(box.text.find(c.keyName), std::string::npos) << box.text;
        EXPECT_EQ(form(), shown) << "the form stays open";
        driver.press(*shown, c.cancel);
        formClosed();
        closeAll();
        // column<> needs the record type at compile time, so the type is picked by comparing the
        // list function pointer. The refused value must not have been stored.
        if (c.list == lookups::BrowseAnrede)
            EXPECT_EQ(station.column<core::Anrede>(c.field), c.kept);
        else if (c.list == lookups::BrowseTitel)
            EXPECT_EQ(station.column<core::AnredeTitel>(c.field), c.kept);
        else if (c.list == lookups::BrowseAdressKategorie)
            EXPECT_EQ(station.column<core::AdressKategorie>(c.field), c.kept);
        else
            EXPECT_EQ(station.column<core::AdressAddFields>(c.field), c.kept);
    }
}

} // namespace
} // namespace lookupstest
