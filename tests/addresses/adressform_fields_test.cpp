// The address form's own controls: the combos that add a missing lookup
// value, the "P" buttons and dragging rows onto the primary fields, the
// letter salutation button and the highlighted tab.
#include "addresses/adressform.h"

#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include "addressform_fixture.h"
#include "dialled.h"
#include "otherstation.h"
#include "lookups/anrede.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "runtime/platform/addresses.h"
#include "runtime/platform/telephony.h"

namespace addresstest {
namespace {

struct AddressFields : AddressForms {
    void setCombo(int control, const std::string& text)
    {
        auto* box = qobject_cast<QComboBox*>(window->control(control)->widget());
        ASSERT_NE(box, nullptr);
        box->setEditText(QString::fromStdString(text));
        post(*window, ui::EVENT::Accepted, control);
    }
    // What the entry of an address field shows.
    std::string shownAddressField(const std::string& field)
    {
        const std::pair<const char*, int> controls[] = {{"TEL", af::Tel},         {"EMAIL", af::EMail},
                                                        {"LANDESID", af::Land},   {"BUNDESLAND", af::Bundesland},
                                                        {"STRASSE", af::Strasse}, {"STRASSE2", af::Strasse2},
                                                        {"PLZ", af::Plz},         {"POSTFACH", af::Postfach},
                                                        {"ORT", af::Ort},         {"BANKVERBINDUNG1", af::Bank},
                                                        {"BLZ1", af::Blz},        {"KTONR1", af::Konto}};
        for (const auto& [name, control] : controls)
            if (field == name)
                return shown(*window, control);
        return "?";
    }
    void showTab(int sheet, int tab)
    {
        window->setProperty(sheet, ui::Property::Selected, std::int64_t(tab));
        driver.settle();
    }
};

TEST_F(AddressFields, ACategoryTypedIntoTheComboIsMatchedOrAddedThroughTheCategoryForm)
{
    for (const char* category : {"Kunde", "Freund"})
        add(TableId::AdressKategorie, {{"KATEGORIE", category}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Meier"}, {"KATEGORIE", "Kunde"}});
    ASSERT_NE(openAddress(ChangeRecord, readAddress(5)), nullptr);

    // Another letter case names the listed entry: no form, the stored spelling.
    setCombo(af::Kategorie, "freund");
    EXPECT_EQ(active(), window);
    EXPECT_EQ(shown(*window, af::Kategorie), "Freund");

    // A new one goes to the category form, filled in; stored, it is listed and selected.
    setCombo(af::Kategorie, "Lieferant");
    ui::Window* category = active();
    ASSERT_NE(category, window);
    EXPECT_EQ(titleOf(*category), "Kategorie erfassen  (New)");
    EXPECT_EQ(shown(*category, lookups::KategorieForm::Entry), "Lieferant");
    press(*category, lookups::KategorieForm::Save);
    ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
    driver.settle();
    EXPECT_EQ(entries(*window, af::Kategorie), (std::vector<std::string>{"Freund", "Kunde", "Lieferant"}));
    EXPECT_EQ(shown(*window, af::Kategorie), "Lieferant");
    EXPECT_EQ(window->choice(af::Kategorie), 3);

    // Cancelled there, the typed text stays and is saved as typed.
    setCombo(af::Kategorie, "Partner");
    category = active();
    ASSERT_NE(category, window);
    press(*category, lookups::KategorieForm::Cancel);
    ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
    driver.settle();
    EXPECT_EQ(shown(*window, af::Kategorie), "Partner");
    EXPECT_EQ(column(TableId::AdressKategorie, "KATEGORIE"),
              (std::vector<std::string>{"Kunde", "Freund", "Lieferant"}));

    // The address form still changes (not inserts) its address.
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "KATEGORIE"), std::vector<std::string>{"Partner"});
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"5"});
}

// Another station renames the category that a new address's form
// preselected (the held blank address has none yet, so the rename leaves it
// alone). The save looks the value up inside its own transaction: gone, it
// is not stored but offered to the category form, as a value typed into the
// list would be. Given up there, it stays in the field and is asked for at
// every save, never stored; the renamed category is listed and can be chosen.
TEST_F(AddressFields, ACategoryRenamedMeanwhileIsAskedForAndNeverStored)
{
    for (const char* category : {"Kunde", "Freund"})
        add(TableId::AdressKategorie, {{"KATEGORIE", category}});
    ASSERT_NE(openAddress(InsertRecord), nullptr);
    ASSERT_EQ(shown(*window, af::Kategorie), "Freund");
    type(*window, af::Name, "Weber");
    ASSERT_EQ(otherStation("rename-lookup AdressKategorie Freund Freunde"), "renamed 0\n");
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        showTab(af::Sheet, af::BankTab);
        press(*window, af::Save);
        ui::Window* category = active();
        ASSERT_NE(category, window) << ::testing::PrintToString(boxes());
        EXPECT_EQ(titleOf(*category), "Kategorie erfassen  (New)");
        EXPECT_EQ(shown(*category, lookups::KategorieForm::Entry), "Freund");
        press(*category, lookups::KategorieForm::Cancel);
        ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
        driver.settle();
        EXPECT_FALSE(done);
        EXPECT_EQ(column(TableId::Adressen, "KATEGORIE"), std::vector<std::string>{""}) << "nothing stored";
        EXPECT_EQ(entries(*window, af::Kategorie), (std::vector<std::string>{"Freunde", "Kunde"}));
        EXPECT_EQ(shown(*window, af::Kategorie), "Freund");
        EXPECT_EQ(window->property(af::Sheet, ui::Property::Selected), runtime::Value(std::int64_t(af::GeneralTab)))
            << "the field asked for is in view";
    }
    setCombo(af::Kategorie, "Freunde");
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "KATEGORIE"), std::vector<std::string>{"Freunde"});
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Weber"});
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

// Each of the three looked-up values, chosen in a change while another
// station renames or deletes it: the lookup's own form asks to add it, and
// added again it is stored. A rename that only changes letter case leaves
// the same value, which is stored as the table now spells it.
TEST_F(AddressFields, EveryLookedUpValueIsLookedUpAgainWhenTheAddressIsSaved)
{
    for (const char* category : {"Kunde", "Freund", "Partner"})
        add(TableId::AdressKategorie, {{"KATEGORIE", category}});
    for (const char* anrede : {"Herr", "Frau"})
        add(TableId::Anrede, {{"ANREDE", anrede}});
    for (const char* titel : {"(KEIN)", "Dr."})
        add(TableId::AnredeTitel, {{"TITEL", titel}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Meier"}, {"KATEGORIE", "Kunde"},
                            {"ANREDE", "Herr"}, {"TITEL", "(KEIN)"}});
    const struct {
        const char* what;
        int list;
        const char* field;
        const char* chosen;
        const char* other; // what the other station does meanwhile
        const char* form;  // the lookup form that asks; nullptr: none asks
        int entry, save;   // that form's entry and save button
        const char* stored;
    } cases[] = {
        {"category renamed", af::Kategorie, "KATEGORIE", "Freund", "rename-lookup AdressKategorie Freund Freunde",
         "Kategorie erfassen  (New)", lookups::KategorieForm::Entry, lookups::KategorieForm::Save, "Freund"},
        {"salutation deleted", af::Anrede, "ANREDE", "Frau", "delete-lookup Anrede Frau", "Anrede erfassen",
         lookups::AnredeForm::Entry, lookups::AnredeForm::Save, "Frau"},
        {"title renamed", af::Titel, "TITEL", "Dr.", "rename-lookup AnredeTitel Dr. Prof.", "Titel erfassen",
         lookups::TitelForm::Entry, lookups::TitelForm::Save, "Dr."},
        {"category's letters changed", af::Kategorie, "KATEGORIE", "Partner",
         "rename-lookup AdressKategorie Partner PARTNER", nullptr, 0, 0, "PARTNER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(openAddress(ChangeRecord, readAddress(5)), nullptr);
        setCombo(c.list, c.chosen);
        ASSERT_EQ(shown(*window, c.list), c.chosen);
        ASSERT_EQ(otherStation(c.other).substr(0, 8), c.other[0] == 'r' ? "renamed " : "deleted ");
        press(*window, af::Save);
        if (c.form) {
            ui::Window* lookup = active();
            ASSERT_NE(lookup, window) << ::testing::PrintToString(boxes());
            EXPECT_EQ(titleOf(*lookup), c.form);
            EXPECT_EQ(shown(*lookup, c.entry), c.chosen);
            EXPECT_NE(column(TableId::Adressen, c.field), std::vector<std::string>{c.chosen}) << "nothing stored";
            press(*lookup, c.save);
            ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
            driver.settle();
            EXPECT_FALSE(done);
            EXPECT_EQ(shown(*window, c.list), c.chosen);
            press(*window, af::Save);
        }
        ASSERT_TRUE(finished());
        window = nullptr;
        EXPECT_EQ(response, RequestCompleted);
        EXPECT_EQ(column(TableId::Adressen, c.field), std::vector<std::string>{c.stored});
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

struct PrimaryCase {
    const char* what;
    ChildKind kind;
    TableId table;
    FieldValues row;
    int tab;       // main tab
    int innerTab;  // inner tab of the communication tab, 0 none
    std::vector<std::pair<const char*, const char*>> expected; // ADR field, value
};

const std::string kPhone25 = "+49 (0)211 123456-7890123";   // 25 characters
const std::string kMail30 = "buchhaltung.nord@mueller-ag.de"; // 30 characters

std::vector<PrimaryCase> primaryCases()
{
    return {
        {"telephone cut to 20", ChildKind::Phone, TableId::AdressPhone, {{"NUMMER", kPhone25}}, af::CommunicationTab,
         af::PhoneFaxTab, {{"TEL", "+49 (0)211 123456-78"}}},
        {"e-mail whole", ChildKind::EMail, TableId::AdressEMail, {{"ADRESSE", kMail30}}, af::CommunicationTab,
         af::EMailTab, {{"EMAIL", kMail30.c_str()}}},
        {"postal with umlauts", ChildKind::Postal, TableId::AdressAdress,
         {{"ADRADRID", std::int64_t(1)}, {"LANDESID", "D"}, {"BUNDESLAND", "Baden-Württemberg"},
          {"STRASSE", "Königstraße 1"}, {"PLZ", "70173"}, {"ORT", "Stuttgart"}},
         af::PostalTab, 0,
         {{"LANDESID", "D"}, {"BUNDESLAND", "Baden-Württemberg"}, {"STRASSE", "Königstraße 1"}, {"STRASSE2", ""},
          {"PLZ", "70173"}, {"POSTFACH", ""}, {"ORT", "Stuttgart"}}},
        {"bank", ChildKind::Bank, TableId::AdressBank,
         {{"BANK", "Sparkasse Düsseldorf"}, {"BLZ", "30050110"}, {"KONTONR", "12345"}}, af::BankTab, 0,
         {{"BANKVERBINDUNG1", "Sparkasse Düsseldorf"}, {"BLZ1", "30050110"}, {"KTONR1", "12345"}}},
    };
}


// The "P" button and a drag onto the primary fields take the selected row
// alike: cut to the target's width by characters, umlauts whole.
TEST_F(AddressFields, PrimaryButtonsAndDropsTakeTheSelectedRow)
{
    // Two addresses with the same entries: one for the buttons, one for dragging.
    for (const std::int32_t number : {17, 18}) {
        for (const PrimaryCase& c : primaryCases()) {
            FieldValues row = c.row;
            row.push_back({"ADRESSNR", std::int64_t(number)});
            if (c.table == TableId::AdressAdress)
                row.front().second = std::int64_t(number);
            add(c.table, row);
        }
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(number)}, {"NAME", "Weber"}, {"FAX", "0211 999"},
                                {"LANDESID", "A"}, {"ORT", "Wien"}, {"POSTFACH", "12"}});
    }
    for (const bool byDrag : {false, true}) {
        SCOPED_TRACE(byDrag ? "drag" : "P");
        const auto stored = contents(TableId::Adressen);
        ASSERT_NE(openAddress(ChangeRecord, readAddress(byDrag ? 18 : 17)), nullptr);
        for (const PrimaryCase& c : primaryCases()) {
            SCOPED_TRACE(c.what);
            showTab(af::Sheet, c.tab);
            if (c.innerTab)
                showTab(af::InnerSheet, c.innerTab);
            if (byDrag) {
                const int target = c.kind == ChildKind::Phone    ? af::TelPrompt
                                   : c.kind == ChildKind::EMail  ? af::EMail
                                   : c.kind == ChildKind::Postal ? af::PostalBox
                                                                 : af::BankBox;
                driver.drag(*window, af::List(c.kind), target);
                driver.settle();
            } else {
                press(*window, af::PrimaryButton(c.kind));
            }
            // The form's thread's buffer, as the entries show it.
            for (const auto& [field, value] : c.expected)
                EXPECT_EQ(shownAddressField(field), value) << field;
        }
        if (!byDrag) {
            // Beside an empty list "P" blanks the primary field.
            showTab(af::Sheet, af::CommunicationTab);
            EXPECT_EQ(shown(*window, af::Fax), "0211 999");
            press(*window, af::PrimaryButton(ChildKind::Fax));
            EXPECT_EQ(shown(*window, af::Fax), "");
        } else {
            // The telephone entry itself takes no drop.
            showTab(af::Sheet, af::CommunicationTab);
            type(*window, af::Tel, "0");
            driver.drag(*window, af::List(ChildKind::Phone), af::Tel);
            driver.settle();
            EXPECT_EQ(shown(*window, af::Tel), "0");
        }
        // Nothing was written: the values wait for "Speichern".
        EXPECT_EQ(contents(TableId::Adressen), stored);
        press(*window, af::Save);
        ASSERT_TRUE(finished());
        const std::string state = "Baden-Württemberg";
        EXPECT_EQ(column(TableId::Adressen, "BUNDESLAND"), (std::vector<std::string>{state, byDrag ? state : ""}));
        EXPECT_EQ(column(TableId::Adressen, "EMAIL"), (std::vector<std::string>{kMail30, byDrag ? kMail30 : ""}));
    }
}

// Another station deletes the telephone entry selected here: neither "P" nor
// "Anrufen" may use the number that is no longer stored, and the list lets
// the entry go.
TEST_F(AddressFields, PAndAnrufenForAnEntryAnotherStationDeletedUseNothing)
{
    const Dialled dial;
    const std::vector<std::string>& dialled = dial.numbers;
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(17)}, {"NAME", "Weber"}, {"TEL", "0211 1"}});
    addChild(TableId::AdressPhone, 17, {{"BESCHREIBUNG", "Büro"}, {"NUMMER", "0211 100"}});
    for (const int button : {af::PrimaryButton(ChildKind::Phone), int(af::DialButton)}) {
        SCOPED_TRACE(button);
        addChild(TableId::AdressPhone, 17, {{"BESCHREIBUNG", "Lager"}, {"NUMMER", "0211 200"}});
        ASSERT_NE(openAddress(ChangeRecord, readAddress(17)), nullptr);
        ASSERT_TRUE(driver.clickTab(*window, af::Sheet, af::CommunicationTab));
        driver.settle();
        ASSERT_TRUE(driver.clickRow(*window, af::List(ChildKind::Phone), 2));
        driver.settle();
        ASSERT_EQ(window->choice(af::List(ChildKind::Phone)), 2);

        FILE* other = popen((std::string(KORV_OTHERSTATION) + " delete-phone 17 '0211 200'").c_str(), "r");
        ASSERT_NE(other, nullptr);
        char said[64] = {};
        const bool answered = std::fgets(said, sizeof said, other) != nullptr;
        pclose(other);
        ASSERT_TRUE(answered);
        ASSERT_EQ(std::string(said), "deleted 0\n");

        const std::vector<std::string> before = boxes();
        ASSERT_TRUE(driver.click(*window, button));
        driver.settle();
        const std::vector<std::string> after = boxes();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back(), "Record Retrieval Error: Error: (Record Not Available (33)) attempting to access a "
                                "record from the AdressPhone file.  Returning to previous window.");
        EXPECT_TRUE(dialled.empty()) << "dialled " << dialled.front();
        EXPECT_EQ(shown(*window, af::Tel), "0211 1");
        EXPECT_EQ(rows(*window, af::List(ChildKind::Phone)), std::vector<std::string>{"Büro"});

        // Saved, the address keeps its number.
        ASSERT_TRUE(driver.click(*window, af::Save));
        ASSERT_TRUE(finished());
        EXPECT_EQ(column(TableId::Adressen, "TEL"), std::vector<std::string>{"0211 1"});
    }
}

TEST_F(AddressFields, TheSalutationButtonFillsTheLineAndTheSelectedTabIsRed)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Anrede, {{"ANREDE", "Frau"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(3)}, {"NAME", "Weber"}, {"ANREDE", "Frau"},
                            {"TITEL", "Dr."}, {"KATEGORIE", "Kunde"}});
    ASSERT_NE(openAddress(ChangeRecord, readAddress(3)), nullptr);
    press(*window, af::GenerateBriefanrede);
    EXPECT_EQ(shown(*window, af::Briefanrede), "Sehr geehrte Frau Dr. Weber,");

    auto colour = [&](int tab) { return runtime::valueToNumber(window->property(tab, ui::Property::FontColour)); };
    EXPECT_EQ(colour(af::GeneralTab), 0x0000FF);
    EXPECT_EQ(colour(af::BankTab), -1);
    window->setProperty(af::Sheet, ui::Property::Selected, std::int64_t(af::BankTab));
    post(*window, ui::EVENT::NewSelection, af::Sheet);
    EXPECT_EQ(colour(af::GeneralTab), -1);
    EXPECT_EQ(colour(af::BankTab), 0x0000FF);
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(column(TableId::Adressen, "BRIEFANREDE"), std::vector<std::string>{"Sehr geehrte Frau Dr. Weber,"});
}

// The dial button hands on the selected telephone row with the product name;
// the web button the selected web row, or a row dropped on it.
TEST_F(AddressFields, TheDialAndWebButtonsHandOnTheSelectedOrDroppedRow)
{
    namespace platform = runtime::platform;
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> opened;
    platform::ScopedCommandLauncher launcher{
        [&](const std::string& program, const std::vector<std::string>& arguments) {
            std::vector<std::string> call{program};
            call.insert(call.end(), arguments.begin(), arguments.end());
            launched.push_back(call);
            return true;
        }};
    platform::ScopedAddressOpener opener{[&](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    }};
    const testsupport::ScopedEnvironment dialCommand("KORVINDAL_DIAL_COMMAND", "dial");

    add(TableId::Familie, {{"SYSID", std::int64_t(0)}, {"NAME", "Korte"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(17)}, {"NAME", "Weber"}, {"TEL", "0211 000"}});
    for (const char* number : {"0211 111", "0211 222"})
        addChild(TableId::AdressPhone, 17, {{"NUMMER", number}});
    for (const char* url : {"http://eins.example", "http://zwei.example"})
        addChild(TableId::AdressWWW, 17, {{"URL", url}});
    ASSERT_NE(openAddress(ChangeRecord, readAddress(17)), nullptr);
    showTab(af::Sheet, af::CommunicationTab);
    selectRow(*window, af::List(ChildKind::Phone), 2);
    press(*window, af::DialButton);
    EXPECT_EQ(launched,
              (std::vector<std::vector<std::string>>{{"dial", "--", "0211 222", "Korte", "Weber", "Korvindal 2000"}}));

    showTab(af::InnerSheet, af::WebTab);
    selectRow(*window, af::List(ChildKind::Web), 2);
    press(*window, af::WebButton);
    // The drag takes the first row, under the mouse.
    driver.drag(*window, af::List(ChildKind::Web), af::WebButton);
    driver.settle();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://zwei.example", "http://eins.example"}));
    press(*window, af::Cancel);
    ASSERT_TRUE(finished());
}

} // namespace
} // namespace addresstest
