// The lookup forms as the address forms call them, with the typed value
// already in the record, and the hold that keeps two stations off one row.
#include <gtest/gtest.h>

#include "core/forms/recordform.h"
#include "lookups/anrede.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "lookups_fixture.h"

namespace lookupstest {
namespace {

TEST_F(LookupWindows, AFormCalledWithATypedValueStoresItCutToTheFieldWidth)
{
    const struct {
        const char* what;
        void (*form)();
        core::TableId table;
        const char* field;
        int entry, save;
        const char* title;
        const char* typed;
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int response = 0;
        bool done = false;
        std::string shownAtOpen;
        const std::string typed = c.typed;
        // The address form's way: the typed text in the cleared record, request 1.
        driver.start([&, typed] {
            core::Tables& t = core::tables();
            core::AcquireTable(c.table);
            t.file(c.table).get(0);
            t.record(c.table).clear();
            t.record(c.table).findField(c.field)->setValue(typed);
            response = core::CallForm(core::InsertRecord, c.form);
            core::ReleaseTable(c.table);
            done = true;
        });
        ui::Window* shown = driver.waitForWindow(lookups::QuickWindowLabel);
        ASSERT_NE(shown, nullptr);
        driver.settle();
        EXPECT_EQ(title(*shown), c.title);
        driver.type(*shown, c.entry, c.typed);
        driver.settle();
        driver.press(*shown, c.save);
        ASSERT_TRUE(driver.runUntil([&] { return done; }));
        EXPECT_EQ(response, core::RequestCompleted);
        std::vector<std::string> values;
        switch (c.table) {
        case core::TableId::Anrede: values = station.column<core::Anrede>(c.field); break;
        case core::TableId::AnredeTitel: values = station.column<core::AnredeTitel>(c.field); break;
        default: values = station.column<core::AdressKategorie>(c.field); break;
        }
        EXPECT_NE(std::find(values.begin(), values.end(), c.stored), values.end()) << ::testing::PrintToString(values);
    }
    EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
    // A category "Aus" is stored like any other, and the list hides it.
    open(lookups::BrowseAdressKategorie);
    EXPECT_TRUE(shownRows().empty());
}

TEST_F(LookupWindows, ARowHeldByAnotherStationCallsNoForm)
{
    station.add<core::Anrede>({[](core::Anrede& r) { r.ANREDE = "Dr."; }});
    runtime::ThreadData other;
    {
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<core::Anrede>();
        ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        file.record<core::Anrede>().ANREDE = "Dr.";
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
        driver.runUntil([&] { return program.shown().size() > before; });
        ASSERT_EQ(program.shown().size(), before + 1);
        EXPECT_EQ(program.boxes().back(), "Netzwerk-Nachricht: Datensatz ist in Bearbeitung...");
        EXPECT_EQ(form(), nullptr);
    }
    closeAll();
    runtime::ScopedThreadData use(other);
    st::tableFor<core::Anrede>().release();
    st::tableFor<core::Anrede>().close();
}

} // namespace
} // namespace lookupstest
