// What each lookup list shows and offers besides its buttons: its texts and
// tips, the right-button menu, the double click and its placement section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "lookups_fixture.h"

namespace lookupstest {
namespace {

// One row per lookup list, giving the texts and the mouse behaviour its window should show.
struct ListCase {
    const char* procedure;
    void (*list)();
    std::function<void(Station&)> seed; // one row nobody protects
    const char* title;
    // The list box's Format property, compared as text.
    const char* format;
    const char* insertTip;
    const char* changeTip;
    const char* deleteTip;
    const char* tab; // nullptr: no sheet
    // The title of the change form, whether it is opened from the menu or by a double click.
    const char* changeTitle;
    bool menu;               // the right button offers insert, change, delete
    // When false, a double click opens no form at all.
    bool doubleClickChanges; // a double click opens the change form
    int cancel;              // the change form's cancel button
};

// Builds the rows anew on each call, so one test can walk them twice. The first test does this,
// once for the windows and once for the settings file.
std::vector<ListCase> listCases()
{
    // Salutations offer neither the menu nor the double click, titles offer only the double click,
    // and categories and user fields offer both.
    return {
        {"BrowseAnrede", lookups::BrowseAnrede,
         [](Station& s) { s.add<core::Anrede>({[](core::Anrede& r) { r.ANREDE = "Dr."; }}); }, "Tabelle Anrede",
         "44L(2)|M~Anrede~C(0)@s10@", "Daten erfassen", "Daten bearbeiten", "Daten löschen", "Allgemein",
         "Anrede bearbeiten", false, false, lookups::AnredeForm::Cancel},
        {"BrowseTitel", lookups::BrowseTitel,
         [](Station& s) { s.add<core::AnredeTitel>({[](core::AnredeTitel& r) { r.TITEL = "Prof."; }}); },
         "Tabelle Anrede-Titel", "80L(2)|M~Titel~C(0)@s20@", "Daten erfassen", "Daten bearbeiten", "Daten löschen?",
         "Allgemein", "Titel bearbeiten", false, true, lookups::TitelForm::Cancel},
        {"BrowseAdressKategorie", lookups::BrowseAdressKategorie,
         [](Station& s) { s.add<core::AdressKategorie>({[](core::AdressKategorie& r) { r.KATEGORIE = "Kunden"; }}); },
         "Adress-Kategorien", "80L(2)|M~Kategorie~C(0)@s20@", "Kategorie erfassen", "Daten bearbeiten",
         "Kategorie löschen", nullptr, "Kategorie bearbeiten  (Adresskategorie)", true, true,
         lookups::KategorieForm::Cancel},
        {"BrowseBenutzerfelder", lookups::BrowseBenutzerfelder,
         [](Station& s) { s.add<core::AdressAddFields>({[](core::AdressAddFields& r) { r.BESCHREIBUNG = "Hobby"; }}); },
         "Anwender definierte Felder", "80L(2)|M~Beschreibung~C(0)@s20@", "Daten erfassen", "Daten berabeiten",
         "Daten löschen?", "Beschreibung", "Daten berabeiten", true, true, lookups::AddFieldsForm::Cancel},
    };
}

// Turns any property value into text, so formats, tips and captions compare as plain strings.
std::string text(ui::Window& window, int control, ui::Property property)
{
    return runtime::valueToText(window.property(control, property));
}

// Opens every list in turn and checks its texts. Afterwards the settings file in the temporary
// folder must hold a section named after each list procedure.
TEST_F(LookupWindows, EachListShowsItsTextsAndKeepsItsPlacementInItsOwnSection)
{
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.procedure);
        open(c.list);
        EXPECT_EQ(title(*list), c.title);
        EXPECT_EQ(text(*list, lookups::ListBox, ui::Property::Format), c.format);
        EXPECT_EQ(text(*list, InsertButton, ui::Property::Tip), c.insertTip);
        EXPECT_EQ(text(*list, ChangeButton, ui::Property::Tip), c.changeTip);
        EXPECT_EQ(text(*list, DeleteButton, ui::Property::Tip), c.deleteTip);
        EXPECT_EQ(text(*list, InsertButton, ui::Property::Text), "&Einfügen");
        EXPECT_EQ(text(*list, ChangeButton, ui::Property::Text), "&Bearbeiten");
        EXPECT_EQ(text(*list, DeleteButton, ui::Property::Text), "&Löschen");
        const auto& controls = list->decl().controls;
        // The list box is found by its declared number, and its declaration must carry the
        // BrowsingRecords message.
        const auto listBox = std::find_if(controls.begin(), controls.end(),
                                          [](const ui::ControlDecl& d) { return d.number == lookups::ListBox; });
        ASSERT_NE(listBox, controls.end());
        EXPECT_EQ(listBox->message, lookups::BrowsingRecords);
        // Control 6 carries the tab text; the category list declares no control 6 at all.
        if (c.tab)
            EXPECT_EQ(text(*list, 6, ui::Property::Text), c.tab);
        else
            EXPECT_EQ(list->control(6), nullptr) << "the category list has no sheet";
        closeAll();
    }
    // Each list kept its window's placement under its own name.
    std::string settings;
    // Names are lowercased before comparing, so the settings file is found whatever the case of
    // its name.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (name == "vmormin.ini") {
            std::ifstream in(entry.path());
            std::stringstream content;
            content << in.rdbuf();
            settings = content.str();
        }
    }
    // Each procedure needs its own section header, for example "[BrowseAnrede]".
    for (const ListCase& c : listCases())
        EXPECT_NE(settings.find(std::string("[") + c.procedure + "]"), std::string::npos)
            << c.procedure << " in:\n" << settings;
}

// Each list is opened twice: first without rows, to check what the right button offers, then with
// one seeded row, to check that the menu's second item and the double click reach the change form.
TEST_F(LookupWindows, TheRightButtonAndTheDoubleClickOfferWhatEachListAllows)
{
    // A selection event carrying the right mouse button's key code stands for a right click on the
    // list box.
    ui::EventDetails right;
    right.keyCode = keys::MouseRight;
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.procedure);
        // Without rows the menu offers only the insert.
        open(c.list);
        std::size_t before = program.shown().size();
        // Queued before the click, so the popup that the click raises finds an answer ready.
        if (c.menu)
            program.answer({0});
        post(*list, ui::EVENT::NewSelection, lookups::ListBox, right);
        if (c.menu) {
            ASSERT_EQ(program.shown().size(), before + 1);
            EXPECT_EQ(program.shown().back().kind, ui::DialogRequest::Kind::Popup);
            // This differs from the menu text with a row selected only by the "~" in front of the
            // last two items.
            EXPECT_EQ(program.shown().back().text, "&Einfügen|~&Bearbeiten|~&Löschen");
        } else {
            EXPECT_EQ(program.shown().size(), before) << "no menu";
        }
        // Closed before seeding, so the first open saw an empty table.
        closeAll();

        // With a row: the menu's second item and the double click open the change form.
        c.seed(station);
        open(c.list);
        selectRow(1);
        // The seeded row is not protected, so the change path must be open before the menu and the
        // double click are tried.
        ASSERT_TRUE(enabled(ChangeButton));
        before = program.shown().size();
        if (c.menu)
            program.answer({2});
        post(*list, ui::EVENT::NewSelection, lookups::ListBox, right);
        if (c.menu) {
            ASSERT_EQ(program.shown().size(), before + 1);
            EXPECT_EQ(program.shown().back().text, "&Einfügen|&Bearbeiten|&Löschen");
            ui::Window* shown = form();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(title(*shown), c.changeTitle);
            // Cancelled, so the row stays as seeded for the double click that follows.
            driver.press(*shown, c.cancel);
            formClosed();
        } else {
            EXPECT_EQ(program.shown().size(), before) << "no menu";
            EXPECT_EQ(form(), nullptr);
        }

        // Posted to the list box as an alert key, the way the list receives a double click.
        key(keys::MouseLeftDouble);
        ui::Window* shown = form();
        if (c.doubleClickChanges) {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(title(*shown), c.changeTitle);
            driver.press(*shown, c.cancel);
            formClosed();
        } else {
            // Lists without the double click neither open a form nor show a box.
            EXPECT_EQ(shown, nullptr);
        }
        closeAll();
    }
}

} // namespace
} // namespace lookupstest

namespace lookupstest {
namespace {

// The salutation list with a browse toolbar declared on its window: the
// toolbar mirrors the buttons and forwards to them and to the list.
void salutationListWithToolbar()
{
    namespace tb = lookups::BrowseToolbar;
    // Declares the salutation list by hand. It uses the salutation window plus six toolbar
    // controls, and the salutation key, field, form and protection rule.
    core::Tables& t = core::tables();
    lookups::LookupListDecl decl;
    decl.procedure = "BrowseAnrede";
    decl.table = core::TableId::Anrede;
    decl.window = lookups::BrowseAnredeWindow();
    // Each toolbar control is a small button at the origin with the caption "T" plus its number.
    // Only the numbers matter to the forwarding.
    for (int control : {tb::Insert, tb::Change, tb::Delete, tb::Down, tb::Up, tb::History})
        decl.window.controls.push_back(lookups::Button(control, "T" + std::to_string(control), {}, {0, 0, 8, 8}));
    decl.key = &t.ANR.KEYANREDE;
    decl.field = &t.ANR.ANREDE;
    decl.updateForm = lookups::UpdateAnrede;
    // With this rule, "Herr" counts as protected, which disables Change and Delete on its row.
    decl.isProtected = lookups::IsBuiltInAnrede;
    decl.doubleClick = core::lists::DoubleClick::Nothing;
    decl.editMenu = false;
    decl.toolbar = true;
    // The declaration is moved in, and the call runs on the list's thread until its window closes.
    lookups::RunLookupList(std::move(decl));
}

// Two rows are seeded, "Dr." and the protected "Herr". The toolbar's tips are checked, its state
// is followed as the selection moves, and each edit control must open the same form the matching
// button opens.
TEST_F(LookupWindows, TheBrowseToolbarMirrorsTheButtonsAndForwardsToThem)
{
    namespace tb = lookups::BrowseToolbar;
    station.add<core::Anrede>({[](core::Anrede& r) { r.ANREDE = "Dr."; }, [](core::Anrede& r) { r.ANREDE = "Herr"; }});
    open(salutationListWithToolbar);
    EXPECT_EQ(text(*list, tb::Insert, ui::Property::Tip), "Insert a new Record");
    EXPECT_EQ(text(*list, tb::Down, ui::Property::Tip), "Go to the Next Record");
    EXPECT_EQ(text(*list, tb::Up, ui::Property::Tip), "Go to the Prior Record");
    EXPECT_FALSE(enabled(tb::History));

    // The toolbar takes the buttons' state at the next event it sees.
    selectRow(1);
    // The second selection is the event that carries over the button states the first one set.
    selectRow(1);
    EXPECT_TRUE(enabled(tb::Change));
    EXPECT_TRUE(enabled(tb::Delete));

    // Next record: the list moves to the protected "Herr", and the toolbar follows the buttons.
    press(tb::Down);
    EXPECT_EQ(list->choice(lookups::ListBox), 2);
    selectRow(2);
    EXPECT_FALSE(enabled(ChangeButton));
    EXPECT_FALSE(enabled(tb::Change));
    EXPECT_FALSE(enabled(tb::Delete));
    // Insert does not depend on the row, so it stays enabled on a protected one.
    EXPECT_TRUE(enabled(tb::Insert));
    press(tb::Up);
    EXPECT_EQ(list->choice(lookups::ListBox), 1);

    // The edit controls press the list's buttons.
    const struct {
        int control;
        const char* title;
    } edits[] = {{tb::Insert, "Anrede erfassen"}, {tb::Change, "Anrede bearbeiten"}, {tb::Delete, "Anrede löschen ?"}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.title);
        selectRow(1);
        // Selected twice again, so the toolbar has the button states before each press.
        selectRow(1);
        press(e.control);
        ui::Window* shown = form();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(title(*shown), e.title);
        driver.press(*shown, lookups::AnredeForm::Cancel);
        formClosed();
    }
    // All three windows were cancelled, so the file still holds exactly the seeded rows, in file
    // order.
    EXPECT_EQ(station.column<core::Anrede>("ANREDE"), (std::vector<std::string>{"Dr.", "Herr"}));
}

} // namespace
} // namespace lookupstest
