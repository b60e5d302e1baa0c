// The lookup forms as the address forms call them, with the typed value
// already in the record, and the hold that keeps two stations off one row.
#include <gtest/gtest.h>

#include "core/forms/recordform.h"
#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "lookups_fixture.h"

namespace lookupstest {
namespace {

// Each case runs an update form the way an address form calls it, then types the same full text
// into the entry and saves. The stored column is compared after trailing blanks are clipped, so
// "Frau Doktor" (11 characters) must appear as "Frau Dokto", its first 10, and the 21-character
// title as its first 20.
TEST_F(LookupWindows, AFormCalledWithATypedValueStoresItCutToTheFieldWidth)
{
    // One row per form and width. The two title cases differ by one character, so one value fits
    // the 20-character field exactly and the other loses its last character.
    const struct {
        const char* what;
        void (*form)();
        core::TableId table;
        const char* field;
        int entry, save;
        const char* title;
        const char* typed;
        // The value the table must hold afterwards, as the station reads it with trailing blanks
        // removed.
        const char* stored;
    } cases[] = {
        {"salutation of 10", lookups::UpdateAnrede, core::TableId::Anrede, "ANREDE", lookups::AnredeForm::Entry,
         lookups::AnredeForm::Save, "Anrede erfassen", "Frau Doktor", "Frau Dokto"},
        {"title of 20", lookups::UpdateAnredeTitel, core::TableId::AnredeTitel, "TITEL", lookups::TitelForm::Entry,
         lookups::TitelForm::Save, "Titel erfassen", "Prof. Dr. Dr. h.c. m", "Prof. Dr. Dr. h.c. m"},
        {"title of 21", lookups::UpdateAnredeTitel, core::TableId::AnredeTitel, "TITEL", lookups::TitelForm::Entry,
         lookups::TitelForm::Save, "Titel erfassen", "Prof. Dr. Dr. h.c. xy", "Prof. Dr. Dr. h.c. x"},
        {"category Aus", lookups::UpdateAdressKategorie, core::TableId::AdressKategorie, "KATEGORIE",
         lookups::KategorieForm::Entry, lookups::KategorieForm::Save, "Kategorie erfassen  (New)", "Aus", "Aus"},
    };
    // The cases share the station's files, so rows from earlier cases of the same table are still
    // there when later ones run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int response = 0;
        bool done = false;
        std::string shownAtOpen;
        // Captured by value so the form's thread holds its own copy of the text for as long as it
        // runs.
        const std::string typed = c.typed;
        // The address form's way: the typed text in the cleared record, request 1.
        driver.start([&, typed] {
            core::Tables& t = core::tables();
            // The table is acquired before its record is filled and released only after the form
            // returns, so the whole call happens inside one acquisition.
            core::AcquireTable(c.table);
            t.file(c.table).get(0);
            t.record(c.table).clear();
            t.record(c.table).findField(c.field)->setValue(typed);
            // With InsertRecord the form starts from the record filled above; the returned
            // response is checked against RequestCompleted once the thread ends.
            response = core::CallForm(core::InsertRecord, c.form);
            core::ReleaseTable(c.table);
            // Set last, so waiting on it also waits until the table has been released.
            done = true;
        });
        // The form opens under the same window label the lists use, so waiting on that label finds
        // it.
        ui::Window* shown = driver.waitForWindow(lookups::QuickWindowLabel);
        ASSERT_NE(shown, nullptr);
        driver.settle();
        // The category case expects "(New)" in its title, while the salutation and title forms
        // show only their plain insert titles.
        EXPECT_EQ(title(*shown), c.title);
        // The full uncut text is typed, so the stored value is cut to the field width whatever the
        // entry receives.
        driver.type(*shown, c.entry, c.typed);
        driver.settle();
        driver.press(*shown, c.save);
        // Stops the test if the form thread never returns, instead of reading the table while the
        // form still holds it.
        ASSERT_TRUE(driver.runUntil([&] { return done; }));
        EXPECT_EQ(response, core::RequestCompleted);
        std::vector<std::string> values;
        // column is a template on the record type, so the table id chooses the type. The default
        // branch serves only the category case.
        switch (c.table) {
        case core::TableId::Anrede: values = station.column<core::Anrede>(c.field); break;
        case core::TableId::AnredeTitel: values = station.column<core::AnredeTitel>(c.field); break;
        default: values = station.column<core::AdressKategorie>(c.field); break;
        }
        // Checks membership rather than equality, because earlier cases leave their rows. After
        // both title cases, for example, the title table holds "Prof. Dr. Dr. h.c. m" and "Prof.
        // Dr. Dr. h.c. x".
        EXPECT_NE(std::find(values.begin(), values.end(), c.stored), values.end()) << ::testing::PrintToString(values);
    }
    // No message box appeared in any case, including the "Aus" category.
    EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
    // A category "Aus" is stored like any other, and the list hides it.
    open(lookups::BrowseAdressKategorie);
    // The category file now holds "Aus", yet the list shows no row at all.
    EXPECT_TRUE(shownRows().empty());
}

// Wraps reading one clipped field of every record, in file order, so each case row can carry its
// own record type.
template <class R>
std::function<std::vector<std::string>(Station&)> namesOf(const char* field)
{
    // Only the pointer is captured, so the field name must outlive the function. The string
    // literals in the case table do.
    return [field](Station& s) { return s.column<R>(field); };
}

// Seeds exactly one record whose name field is "Alt", so every case starts with "Alt" as its only
// row.
template <class R>
std::function<void(Station&)> oneRecord(runtime::storage::StringField R::*field)
{
    // A single setter in the vector means a single add, which gives one record.
    return [field](Station& s) { s.add<R>({[field](R& r) { (r.*field) = "Alt"; }}); };
}

// A blank name would be stored but never listed (the key leaves blank values
// out): it could be neither seen nor deleted again. Every lookup form refuses
// it with a message, on insert and on change, and stays open.
TEST_F(LookupWindows, EveryLookupFormRefusesABlankNameAndStaysOpen)
{
    const struct {
        const char* what;
        void (*list)();
        std::function<void(Station&)> seed;
        std::function<std::vector<std::string>(Station&)> names;
        int entry, save, cancel;
        // The text expected after the "Achtung: " prefix of the message box.
        const char* message;
    } cases[] = {
        {"salutation", lookups::BrowseAnrede, oneRecord(&core::Anrede::ANREDE), namesOf<core::Anrede>("ANREDE"),
         lookups::AnredeForm::Entry, lookups::AnredeForm::Save, lookups::AnredeForm::Cancel,
         "Bitte eine Anrede eingeben !"},
        {"title", lookups::BrowseTitel, oneRecord(&core::AnredeTitel::TITEL), namesOf<core::AnredeTitel>("TITEL"),
         lookups::TitelForm::Entry, lookups::TitelForm::Save, lookups::TitelForm::Cancel,
         "Bitte einen Titel eingeben !"},
        {"category", lookups::BrowseAdressKategorie, oneRecord(&core::AdressKategorie::KATEGORIE),
         namesOf<core::AdressKategorie>("KATEGORIE"), lookups::KategorieForm::Entry, lookups::KategorieForm::Save,
         lookups::KategorieForm::Cancel, "Bitte eine Kategorie eingeben !"},
        {"field name", lookups::BrowseBenutzerfelder, oneRecord(&core::AdressAddFields::BESCHREIBUNG),
         namesOf<core::AdressAddFields>("BESCHREIBUNG"), lookups::AddFieldsForm::Entry, lookups::AddFieldsForm::Save,
         lookups::AddFieldsForm::Cancel, "Bitte eine Beschreibung eingeben !"},
    };
    // Each case seeds and edits its own table, so state is carried only between the two steps of
    // one case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.seed(station);
        open(c.list);
        // The change step starts from what the insert step left. It renames row 1 "Alt" to
        // "Anders", and file order keeps "Neu" second.
        const struct {
            int button;
            std::vector<std::string> before, after; // the names in file order
        } steps[] = {
            {InsertButton, {"Alt"}, {"Alt", "Neu"}},
            {ChangeButton, {"Alt", "Neu"}, {"Anders", "Neu"}},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.button);
            // Row 1 is "Alt". For the change step it is the record being renamed.
            selectRow(1);
            press(step.button);
            ui::Window* shown = form();
            ASSERT_NE(shown, nullptr);
            // Counted before each save, so the box checks below are relative to what earlier steps
            // and cases showed.
            const std::size_t before = program.shown().size();
            typeAndSave(*shown, c.entry, c.save, "");
            // Exactly one box is expected for the refused empty save.
            ASSERT_EQ(program.shown().size(), before + 1) << ::testing::PrintToString(program.boxes());
            EXPECT_EQ(program.boxes().back(), std::string("Achtung: ") + c.message);
            EXPECT_EQ(program.shown().back().icon, ui::MessageIcon::Exclamation);
            EXPECT_EQ(form(), shown) << "the form stays open";
            // The refused save wrote nothing.
            EXPECT_EQ(c.names(station), step.before);
            // A name is taken as ever.
            typeAndSave(*shown, c.entry, c.save, step.after.front() == "Alt" ? "Neu" : "Anders");
            formClosed();
            // An accepted save shows no further box.
            EXPECT_EQ(program.shown().size(), before + 1) << ::testing::PrintToString(program.boxes());
            EXPECT_EQ(c.names(station), step.after);
        }
        // Closes the list before the next case opens a different one.
        closeAll();
    }
}

// A record held by another session makes both Change and Delete show the network message, and
// neither opens a form.
TEST_F(LookupWindows, ARowHeldByAnotherStationCallsNoForm)
{
    // Written through the station's own session and committed, so the list sees "Dr." as row 1.
    station.add<core::Anrede>({[](core::Anrede& r) { r.ANREDE = "Dr."; }});
    // A third session, separate from the station and from the list's thread, so the list meets a
    // hold it does not own.
    runtime::ThreadData other;
    {
        // Makes the storage calls in this block act for that session.
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<core::Anrede>();
        ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        file.record<core::Anrede>().ANREDE = "Dr.";
        // The hold is requested before the read by key, so the record is read with a hold on it
        // that outlives the block.
        file.hold(0);
        ASSERT_EQ(file.get(file.record<core::Anrede>().KEYANREDE), 0);
    }
    open(lookups::BrowseAnrede);
    list->control(lookups::ListBox)->setChoice(1);
    post(*list, ui::EVENT::NewSelection, lookups::ListBox);
    for (int button : {lookups::ChangeButton, lookups::DeleteButton}) {
        SCOPED_TRACE(button);
        const std::size_t before = program.shown().size();
        press(button);
        // Waits until a box appears, since the refusal comes from the list's thread after it tries
        // the record.
        driver.runUntil([&] { return program.shown().size() > before; });
        ASSERT_EQ(program.shown().size(), before + 1);
        EXPECT_EQ(program.boxes().back(), "Netzwerk-Nachricht: Datensatz ist in Bearbeitung...");
        EXPECT_EQ(form(), nullptr);
    }
    closeAll();
    // Lives to the end of the test, so the release and close below act for the session that took
    // the hold.
    runtime::ScopedThreadData use(other);
    st::tableFor<core::Anrede>().release();
    st::tableFor<core::Anrede>().close();
}

} // namespace
} // namespace lookupstest
