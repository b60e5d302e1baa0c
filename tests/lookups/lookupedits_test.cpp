// Changes and deletes made through the lookup forms reach the records that
// use the values; the category form stamps its records.
#include <gtest/gtest.h>

#include "core/forms/recordform.h"
#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "lookups_fixture.h"
#include "runtime/text/clock.h"
#include "runtime/text/dates.h"
#include "runtime/storage/errors.h"

namespace lookupstest {
namespace {

// The address fields that hold a lookup value, and the lists that maintain them.
struct LookupCase {
    // Put into SCOPED_TRACE, so a failing assertion names the lookup case it came from.
    const char* what;
    // The browse procedure that open() starts; its rows are the lookup values read back with
    // shownRows().
    void (*list)();
    // Adds one lookup record per given value before the list is opened; seeder() builds it.
    std::function<void(Station&, const std::vector<std::string>&)> seed;
    // Looked up by name with findField when the addresses are seeded, and read back with
    // station.column afterwards.
    const char* addressField;
    // Control number of the form's save button, used for typing, pressing and the delete tip
    // check.
    int save;
    const char* changeTitle;
    const char* deleteTitle;
};

// Turns a pointer to any record type's StringField into the one seed signature LookupCase holds,
// so the three lookup tables share a single loop.
template <class R>
std::function<void(Station&, const std::vector<std::string>&)> seeder(runtime::storage::StringField R::*field)
{
    return [field](Station& s, const std::vector<std::string>& values) {
        std::vector<std::function<void(R&)>> records;
        // One initialiser per value, in order; each copies its own value, since the loop variable
        // does not outlive the iteration. {"Alt", "Weg"} gives two records holding "Alt" and
        // "Weg".
        for (const std::string& value : values)
            records.push_back([field, value](R& r) { (r.*field) = value; });
        s.add<R>(records);
    };
}

TEST_F(LookupWindows, ARenameReachesEveryAddressAndADeleteBlanksIt)
{
    const LookupCase cases[] = {
        {"salutation", lookups::BrowseAnrede, seeder(&core::Anrede::ANREDE), "ANREDE", lookups::AnredeForm::Save,
         "Anrede bearbeiten", "Anrede löschen ?"},
        {"title", lookups::BrowseTitel, seeder(&core::AnredeTitel::TITEL), "TITEL", lookups::TitelForm::Save,
         "Titel bearbeiten", "Titel löschen?"},
        {"category", lookups::BrowseAdressKategorie, seeder(&core::AdressKategorie::KATEGORIE), "KATEGORIE",
         lookups::KategorieForm::Save, "Kategorie bearbeiten  (Adresskategorie)",
         "Kategorie löschen?  (Adresskategorie)"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the address table gives each case only the five addresses below; a missing file
        // is accepted as the same empty start.
        const int removed = runtime::storage::TableFile::remove("ADRESSEN.TPS");
        ASSERT_TRUE(removed == runtime::storage::NoError || removed == runtime::storage::FileNotFound) << removed;
        c.seed(station, {"Alt", "Weg"});
        const std::string field = c.addressField;
        std::vector<std::function<void(core::Adressen&)>> addresses;
        // The carried value is compared exactly: "alt" is another value.
        const char* held[] = {"Alt", "Weg", "Alt", "Andere", "alt"};
        for (int i = 0; i < 5; ++i)
            addresses.push_back([i, &held, &field](core::Adressen& r) {
                // Numbers 1 to 5 keep the addresses apart and fix the order station.column returns
                // them in.
                r.ADRESSNR = i + 1;
                r.findField(field)->setValue(std::string(held[i]));
            });
        station.add<core::Adressen>(addresses);

        open(c.list);
        ASSERT_EQ(shownRows(), (std::vector<std::string>{"Alt", "Weg"}));
        // Row 1 is "Alt", the value held by the first and third address.
        selectRow(1);
        press(ChangeButton);
        ui::Window* shown = form();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(title(*shown), c.changeTitle);
        typeAndSave(*shown, 4, c.save, "Neu Lang");
        formClosed();
        // Only exact matches were renamed: addresses 1 and 3; "Andere" and lowercase "alt" keep
        // their values.
        EXPECT_EQ(station.column<core::Adressen>(field),
                  (std::vector<std::string>{"Neu Lang", "Weg", "Neu Lang", "Andere", "alt"}));
        EXPECT_EQ(shownRows(), (std::vector<std::string>{"Neu Lang", "Weg"}));

        // Row 2 is now "Weg", held by the second address alone.
        selectRow(2);
        press(DeleteButton);
        shown = form();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(title(*shown), c.deleteTitle);
        EXPECT_EQ(runtime::valueToText(shown->property(c.save, ui::Property::Tip)), "Datensatz löschen !");
        // Control 1 is disabled, so the delete form shows the value without letting it change.
        EXPECT_FALSE(shown->control(1)->isEnabled()) << "nothing can be edited";
        // On the delete form the save button confirms the delete.
        driver.press(*shown, c.save);
        formClosed();
        // Deleting "Weg" empties the field of the one address that held it; the others stay as the
        // rename left them.
        EXPECT_EQ(station.column<core::Adressen>(field),
                  (std::vector<std::string>{"Neu Lang", "", "Neu Lang", "Andere", "alt"}));
        EXPECT_EQ(shownRows(), (std::vector<std::string>{"Neu Lang"}));
        // Closing every window lets the next case open its list afresh; no message box may have
        // been shown meanwhile.
        closeAll();
        EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
    }
}

TEST_F(LookupWindows, AFieldNameChangeTouchesOnlyTheUserValuesAndADeleteKeepsThem)
{
    station.add<core::AdressAddFields>({[](auto& r) { r.BESCHREIBUNG = "Beruf"; },
                                        [](auto& r) { r.BESCHREIBUNG = "Hobby"; }});
    auto value = [](std::int32_t number, const char* name, const char* content) {
        return [=](core::AdressUser& r) {
            r.ADRESSNR = number;
            r.BESCHREIBUNG = name;
            r.INHALT = content;
        };
    };
    // Address 1 holds a value under each name; address 2 holds only a "Hobby" value.
    station.add<core::AdressUser>({value(1, "Hobby", "Tennis"), value(2, "Hobby", "Lesen"), value(1, "Beruf", "Arzt")});
    // An address whose text fields happen to hold the old name is no user value.
    station.add<core::Adressen>({[](core::Adressen& r) {
        r.ADRESSNR = 1;
        r.NAME = "Hobby";
        r.KATEGORIE = "Hobby";
    }});

    open(lookups::BrowseBenutzerfelder);
    EXPECT_EQ(title(*list), "Anwender definierte Felder");
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"Beruf", "Hobby"}));
    // Row 2 is "Hobby", the rows being "Beruf" then "Hobby".
    selectRow(2);
    press(ChangeButton);
    ui::Window* shown = form();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(title(*shown), "Daten berabeiten");
    typeAndSave(*shown, lookups::AddFieldsForm::Entry, lookups::AddFieldsForm::Save, "Hobbys");
    formClosed();
    // Both "Hobby" values are renamed, the "Beruf" value is not, and the contents stay with their
    // rows.
    EXPECT_EQ(station.column<core::AdressUser>("BESCHREIBUNG"), (std::vector<std::string>{"Hobbys", "Hobbys", "Beruf"}));
    EXPECT_EQ(station.column<core::AdressUser>("INHALT"), (std::vector<std::string>{"Tennis", "Lesen", "Arzt"}));
    EXPECT_EQ(station.column<core::Adressen>("NAME"), (std::vector<std::string>{"Hobby"}));
    EXPECT_EQ(station.column<core::Adressen>("KATEGORIE"), (std::vector<std::string>{"Hobby"}));

    // Row 1 is "Beruf"; after its delete only "Hobbys" is listed.
    selectRow(1);
    press(DeleteButton);
    shown = form();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(title(*shown), "Daten löschen?");
    driver.press(*shown, lookups::AddFieldsForm::Save);
    formClosed();
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Hobbys"}));
    // The "Beruf" user value outlives the delete of its field name.
    EXPECT_EQ(station.column<core::AdressUser>("BESCHREIBUNG"), (std::vector<std::string>{"Hobbys", "Hobbys", "Beruf"}));
    EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
}

TEST_F(LookupWindows, CategoriesAreStampedAtCreationAndAtEveryRealChange)
{
    // A fixed test clock makes the stamps known in advance.
    runtime::text::ScopedTestClock clock({2026, 3, 2, 9, 30, 0, 0});
    const std::int32_t firstDay = runtime::text::today();
    const std::int32_t firstTime = runtime::text::clockTime();
    struct Stamps {
        // -1 stays in any field that stampsOf could not read because no record was found.
        std::int32_t insertDate = -1, insertTime = -1, changeDate = -1, changeTime = -1;
        bool operator==(const Stamps&) const = default;
    };
    auto stampsOf = [&](const char* name) {
        Stamps s;
        EXPECT_TRUE(station.find<core::AdressKategorie>("KATEGORIE", name, [&](core::AdressKategorie& r) {
            s = {r.INSERTDATE.get(), r.INSERTTIME.get(), r.CHANGEDATE.get(), r.CHANGETIME.get()};
        }));
        return s;
    };
    namespace f = lookups::KategorieForm;

    open(lookups::BrowseAdressKategorie);
    press(InsertButton);
    ui::Window* shown = form();
    ASSERT_NE(shown, nullptr);
    // An insert form keeps the delete image hidden.
    EXPECT_TRUE(shown->control(f::DeleteImage)->isHidden());
    typeAndSave(*shown, f::Entry, f::Save, "Kunden");
    formClosed();
    // A new record carries the same date and time as its insert and its change stamp.
    const Stamps created{firstDay, firstTime, firstDay, firstTime};
    EXPECT_EQ(stampsOf("Kunden"), created);

    // Saved again without a change: nothing is stamped.
    runtime::text::advanceTestClock(100 * 60 * 90);
    selectRow(1);
    press(ChangeButton);
    shown = form();
    ASSERT_NE(shown, nullptr);
    driver.press(*shown, f::Save);
    formClosed();
    EXPECT_EQ(stampsOf("Kunden"), created);

    // A changed text: the change stamps only.
    selectRow(1);
    press(ChangeButton);
    shown = form();
    ASSERT_NE(shown, nullptr);
    typeAndSave(*shown, f::Entry, f::Save, "Stammkunden");
    formClosed();
    // The insert stamps stay; the change time is the moved clock's time, while the change date is
    // still the first day.
    EXPECT_EQ(stampsOf("Stammkunden"), (Stamps{firstDay, firstTime, firstDay, runtime::text::clockTime()}));
    // Proves the clock moved, without which the check above could not tell a new change time from
    // the old.
    EXPECT_NE(runtime::text::clockTime(), firstTime);

    // The delete form shows its image.
    selectRow(1);
    press(DeleteButton);
    shown = form();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->control(f::DeleteImage)->isHidden());
    // Cancel closes the delete form without deleting the record.
    driver.press(*shown, f::Cancel);
    formClosed();
    EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
}

// The value form adds a typed name through the small form.
TEST_F(LookupWindows, TheSmallFieldNameFormAddsTheTypedNameOrRefusesADuplicate)
{
    station.add<core::AdressAddFields>({[](auto& r) { r.BESCHREIBUNG = "Hobby"; }});
    // The cases run in order on one table: the second and third find "Schuhgröße" already added by
    // the first.
    const struct {
        const char* typed;
        int response;
        std::vector<std::string> names;
        // A lowercase spelling of an existing name is expected to be refused as a duplicate.
        const char* box; // the caption of the one message; nullptr: none
    } cases[] = {
        {"Schuhgröße", core::RequestCompleted, {"Hobby", "Schuhgröße"}, nullptr},
        {"hobby", core::RequestCancelled, {"Hobby", "Schuhgröße"}, "Duplicate Key Error"},
        {"", core::RequestCancelled, {"Hobby", "Schuhgröße"}, "Achtung"},
    };
    namespace f = lookups::SmallAddFieldsForm;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // shown() keeps every message box of the test, so each case counts only the boxes it adds.
        const std::size_t before = program.shown().size();
        int response = 0;
        bool done = false;
        const std::string typed = c.typed;
        // The window thread gets its own copy of the typed text.
        driver.start([&, typed] {
            core::Tables& t = core::tables();
            core::AcquireTable(core::TableId::AdressAddFields);
            t.file(core::TableId::AdressAddFields).get(0);
            // Clearing the buffer keeps fields of the record just read out of the insert; only the
            // typed name is set.
            t.ADRADDFLD.clear();
            t.ADRADDFLD.BESCHREIBUNG = typed;
            // The next lines run only once the form has closed; the response says whether the
            // insert completed.
            response = core::CallForm(core::InsertRecord, lookups::UpdateAdrAddFields);
            core::ReleaseTable(core::TableId::AdressAddFields);
            done = true;
        });
        ui::Window* shown = driver.waitForWindow(lookups::QuickWindowLabel);
        ASSERT_NE(shown, nullptr);
        driver.settle();
        EXPECT_EQ(title(*shown), "Daten erfassen");
        // Opened at its smallest size: it can grow, never shrink.
        EXPECT_EQ(runtime::valueToNumber(shown->property(0, ui::Property::MinWidth)), 143);
        EXPECT_EQ(runtime::valueToNumber(shown->property(0, ui::Property::MinHeight)), 45);
        driver.press(*shown, f::Save);
        driver.settle();
        // A refused save leaves the form open with done still false; Cancel then closes it and
        // CallForm answers RequestCancelled.
        if (!done)
            driver.press(*shown, f::Cancel);
        ASSERT_TRUE(driver.runUntil([&] { return done; }));
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(station.column<core::AdressAddFields>("BESCHREIBUNG"), c.names);
        // A refused case adds exactly one message box, with the expected caption; an accepted one
        // adds none.
        ASSERT_EQ(program.shown().size(), before + (c.box ? 1 : 0));
        if (c.box) {
            EXPECT_EQ(program.shown().back().caption, c.box);
        }
    }
}

} // namespace
} // namespace lookupstest
