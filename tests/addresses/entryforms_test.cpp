// The forms of single child entries, the contact form and the postal
// address form, called as their lists call them.
#include "addresses/entryforms.h"

#include <QApplication>

#include <fstream>
#include <sstream>

#include "addressform_fixture.h"
#include "otherstation.h"
#include "addresses/adressadress.h"
#include "addresses/ansprechpartner.h"
#include "core/calendar.h"
#include "runtime/text/dates.h"
#include "lookups/benutzerfelder.h"

namespace addresstest {
namespace {

namespace ef = addresses::EntryForm;
namespace kf = addresses::KontaktForm;
namespace pf = addresses::AnschriftForm;

struct FormCase {
    const char* section;
    void (*form)();
    TableId table;
    int width, height;
    const char* insertTitle;
    const char* changeTitle;
    const char* deleteTitle; // nullptr: deletes without a window
    int cancel;
};

const FormCase kForms[] = {
    {"UpdateAdrTel", addresses::UpdateAdrTel, TableId::AdressPhone, 176, 84, "Telefonnummer erfassen",
     "Telefonnummer bearbeiten", "Telefonnummer löschen?", ef::Cancel},
    {"UpdateAdrFax", addresses::UpdateAdrFax, TableId::AdressFax, 176, 84, "Faxnummer erfassen",
     "Faxnummer bearbeiten", "Faxnummer löschen?", ef::Cancel},
    {"UpdateAdrEMail", addresses::UpdateAdrEMail, TableId::AdressEMail, 196, 84, "eMail Adresse erfassen",
     "eMail Adresse bearbeiten", "eMail Adresse löschen?", ef::Cancel},
    {"UpdateAdrWWW", addresses::UpdateAdrWWW, TableId::AdressWWW, 237, 132, "WWW Adresse erfassen",
     "WWW Adresse bearbeiten", "WWW Adresse löschen?", ef::Cancel},
    {"UpdateAdrBank", addresses::UpdateAdrBank, TableId::AdressBank, 173, 179, "Bankverbindung erfassen",
     "Bankverbindung bearbeiten", "Bankverbindung löschen ?", ef::Cancel},
    {"UpdateAdrEvent", addresses::UpdateAdrEvent, TableId::AdressDates, 156, 157, "Ereignis/Datum erfassen",
     "Ereignis/Datum bearbeiten", "Ereignis/Datum löschen ?", ef::Cancel},
    {"UpdateAdrUser", addresses::UpdateAdrUser, TableId::AdressUser, 196, 84, "Daten erfassen", "Daten bearbeiten",
     nullptr, ef::Cancel},
    {"UpdateAnsprechpartner", addresses::UpdateAnsprechpartner, TableId::Ansprechpartner, 220, 166,
     "Ansprechpartner-Daten erfassen  (New)", "Ansprechpartner-Daten bearbeiten  (Weber)",
     "Ansprechpartner-Daten löschen?  (Weber)", kf::Cancel},
    {"UpdateAdressAdress", addresses::UpdateAdressAdress, TableId::AdressAdress, 193, 190, "Anschrift erfassen",
     "Anschrift bearbeiten", "Anschrift löschen ?", pf::Cancel},
};

void PrintTo(const FormCase& c, std::ostream* out)
{
    *out << c.section;
}

struct EntryForms : AddressForms {
    // The address the entries belong to, stored as its lists find it: an
    // entry for an address that is gone is not written.
    EntryForms() { add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Weber"}}); }

    // Reads the first entry of address `number` in `table` into the buffer,
    // as the list does (the table is open).
    static std::function<void(Tables&)> readEntry(TableId table, std::int32_t number)
    {
        return [table, number](Tables& t) {
            t.record(table).findField("ADRESSNR")->setValue(std::int64_t(number));
            t.file(table).watch();
            ASSERT_EQ(t.file(table).get(*t.record(table).findKey("KEYADRESSNR")), 0);
        };
    }
    // Calls a form of `table` with `request` for an entry of address 5, as its list does.
    void callEntryForm(int request, void (*form)(), TableId table)
    {
        callForm(request, form, request == InsertRecord ? newEntry(table, 5) : readEntry(table, 5), table);
    }
    // The buffer as the list prepares an insert for address `number`.
    static std::function<void(Tables&)> newEntry(TableId table, std::int32_t number)
    {
        return [table, number](Tables& t) {
            t.file(table).get(0);
            t.record(table).clear();
            t.record(table).findField("ADRESSNR")->setValue(std::int64_t(number));
        };
    }
    ui::Window* formOpen(const std::string& title)
    {
        window = waitForForm(title);
        return window;
    }
    static std::string settings()
    {
        std::ifstream in("vmormin.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

struct EachForm : EntryForms, ::testing::WithParamInterface<FormCase> {};

// Title, size and placement section for each request; only the user-value
// form deletes without a window.
TEST_P(EachForm, OpensWithItsTitleForEachRequest)
{
    const FormCase& c = GetParam();
    FieldValues entry{{"ADRESSNR", std::int64_t(5)}};
    if (c.table == TableId::Ansprechpartner)
        entry.insert(entry.end(), {{"ANSPRECHPARTNERNR", std::int64_t(3)}, {"NAME", "Weber"}});
    if (c.table == TableId::AdressAdress)
        entry.push_back({"ADRADRID", std::int64_t(3)});
    add(c.table, entry);

    for (const int request : {InsertRecord, ChangeRecord, DeleteRecord}) {
        SCOPED_TRACE(request);
        const char* title = request == InsertRecord   ? c.insertTitle
                            : request == ChangeRecord ? c.changeTitle
                                                      : c.deleteTitle;
        callEntryForm(request, c.form, c.table);
        if (!title) {
            ASSERT_TRUE(finished());
            EXPECT_EQ(response, RequestCompleted);
            EXPECT_TRUE(column(c.table, "ADRESSNR").empty());
            EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
            continue;
        }
        ASSERT_NE(formOpen(title), nullptr);
        EXPECT_EQ(titleOf(*window), title);
        EXPECT_EQ(window->decl().at.width, c.width);
        EXPECT_EQ(window->decl().at.height, c.height);
        EXPECT_EQ(enabled(*window, ef::Sheet), request != DeleteRecord);
        // The numbers stand at the right edge of their entries, as their pictures place them.
        const std::vector<int> numbers = c.table == TableId::AdressAdress      ? std::vector<int>{pf::Id, pf::Number}
                                         : c.table == TableId::Ansprechpartner ? std::vector<int>{}
                                                                               : std::vector<int>{ef::Number};
        for (int number : numbers) {
            auto* entry = qobject_cast<QLineEdit*>(window->control(number)->widget());
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->alignment() & Qt::AlignRight) << number;
        }
        press(*window, c.cancel);
        ASSERT_TRUE(finished());
        EXPECT_EQ(response, RequestCancelled);
        window = nullptr;
        // A cancelled insert leaves nothing behind; the entry is still there.
        EXPECT_EQ(column(c.table, "ADRESSNR"), std::vector<std::string>{"5"});
        EXPECT_NE(settings().find(std::string("[") + c.section + "]"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, EachForm, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.section); });

TEST_F(EntryForms, ANewWebAddressStartsWithItsSchemeAndMemosHoldTheirSize)
{
    callForm(InsertRecord, addresses::UpdateAdrWWW, [](Tables& t) {
        t.ADRWEB.clear();
        t.ADRWEB.ADRESSNR = 5;
        t.ADRWEB.URL = "alt";
        t.ADRWEB.NOTIZEN = "vom letzten Eintrag";
    });
    ASSERT_NE(formOpen("WWW Adresse erfassen"), nullptr);
    EXPECT_EQ(shown(*window, ef::Field(1)), "http://");
    EXPECT_EQ(shown(*window, ef::Memo), "vom letzten Eintrag");
    press(*window, ef::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(column(TableId::AdressWWW, "URL"), std::vector<std::string>{"http://"});

    // The bank notes hold 200 characters: the box takes no more.
    callEntryForm(InsertRecord, addresses::UpdateAdrBank, TableId::AdressBank);
    ASSERT_NE(formOpen("Bankverbindung erfassen"), nullptr);
    auto* notes = qobject_cast<QPlainTextEdit*>(window->control(ef::Memo)->widget());
    ASSERT_NE(notes, nullptr);
    notes->insertPlainText(QString(250, u'ü'));
    EXPECT_EQ(notes->toPlainText().size(), 200);
    post(*window, ui::EVENT::Accepted, ef::Memo);
    press(*window, ef::Save);
    ASSERT_TRUE(finished());
    runtime::ThreadData reader;
    runtime::ScopedThreadData use(reader);
    Tables& r = tables();
    AcquireTable(TableId::AdressBank);
    r.file(TableId::AdressBank).set();
    ASSERT_EQ(r.file(TableId::AdressBank).next(), 0);
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += "ü";
    EXPECT_EQ(r.ADRBANK.NOTIZEN.get(), expected);
    ReleaseTable(TableId::AdressBank);
}

TEST_F(EntryForms, AnUnknownFieldNameGoesToTheFieldNameForm)
{
    add(TableId::AdressAddFields, {{"BESCHREIBUNG", "Hobby"}});
    add(TableId::AdressAddFields, {{"BESCHREIBUNG", "Geburtsort"}});
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "refused");
        const std::string name = stored ? "Verein" : "Sternzeichen";
        callEntryForm(InsertRecord, addresses::UpdateAdrUser, TableId::AdressUser);
        ASSERT_NE(formOpen("Daten erfassen"), nullptr);
        auto* box = qobject_cast<QComboBox*>(window->control(ef::Field(0))->widget());
        ASSERT_NE(box, nullptr);
        box->setEditText(QString::fromStdString(name));
        post(*window, ui::EVENT::Accepted, ef::Field(0));
        ui::Window* names = active();
        ASSERT_NE(names, window);
        EXPECT_EQ(shown(*names, lookups::SmallAddFieldsForm::Entry), name);
        press(*names, stored ? lookups::SmallAddFieldsForm::Save : lookups::SmallAddFieldsForm::Cancel);
        ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
        driver.settle();
        EXPECT_EQ(shown(*window, ef::Field(0)), name);
        if (stored) {
            EXPECT_EQ(entries(*window, ef::Field(0)), (std::vector<std::string>{"Geburtsort", "Hobby", "Verein"}));
            EXPECT_EQ(window->choice(ef::Field(0)), 3);
        }
        type(*window, ef::Field(1), "x");
        press(*window, ef::Save);
        ASSERT_TRUE(finished());
        EXPECT_EQ(response, RequestCompleted);
    }
    EXPECT_EQ(column(TableId::AdressUser, "BESCHREIBUNG"), (std::vector<std::string>{"Verein", "Sternzeichen"}));
    EXPECT_EQ(column(TableId::AdressAddFields, "BESCHREIBUNG"),
              (std::vector<std::string>{"Hobby", "Geburtsort", "Verein"}));
}

TEST_F(EntryForms, ANewContactGetsTheAddresssTelephoneAndTheNextNumber)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Ansprechpartner, {{"ANSPRECHPARTNERNR", std::int64_t(41)}, {"ADRESSNR", std::int64_t(2)}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(17)}});
    callForm(InsertRecord, addresses::UpdateAnsprechpartner, [](Tables& t) {
        t.ADR.TEL = "0211 4711";
        t.ANS12.clear();
        t.ANS12.ADRESSNR = 17;
    });
    ASSERT_NE(formOpen("Ansprechpartner-Daten erfassen"), nullptr);
    EXPECT_EQ(shown(*window, kf::Telefon), "0211 4711");
    EXPECT_EQ(shown(*window, kf::Number), "17");
    // Drawn and stored before anything is typed.
    EXPECT_EQ(column(TableId::Ansprechpartner, "ANSPRECHPARTNERNR"), (std::vector<std::string>{"41", "42"}));
    type(*window, kf::Name, "Weber");
    press(*window, kf::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Ansprechpartner, "NAME"), (std::vector<std::string>{"", "Weber"}));
    EXPECT_EQ(column(TableId::Ansprechpartner, "TELEFON"), (std::vector<std::string>{"", "0211 4711"}));
    EXPECT_EQ(column(TableId::Ansprechpartner, "ADRESSNR"), (std::vector<std::string>{"2", "17"}));
}

// Another station is still entering a new address (its form is open): it
// may yet give the address up, and every entry of it with it. So no entry
// is written for it from here: an entry form asks when it adds its record,
// at the save, and the contact and postal-address forms, which add theirs
// at once, when they open. The user is told as for any held record.
TEST_F(EntryForms, AnAddressAnotherStationIsStillEnteringTakesNoEntry)
{
    const struct {
        const char* what;
        void (*form)();
        TableId table;
        const char* title; // the form opens to be filled; nullptr: refused before it opens
        int field, save;
    } cases[] = {
        {"telephone", addresses::UpdateAdrTel, TableId::AdressPhone, "Telefonnummer erfassen", ef::Field(1), ef::Save},
        {"contact", addresses::UpdateAnsprechpartner, TableId::Ansprechpartner, nullptr, 0, 0},
        {"postal address", addresses::UpdateAdressAdress, TableId::AdressAdress, nullptr, 0, 0},
    };
    StationProcess other("enter-address");
    ASSERT_EQ(other.said(), "entering 6");
    std::vector<std::string> told;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        callForm(InsertRecord, c.form, newEntry(c.table, 6), c.table);
        if (c.title) {
            ASSERT_NE(formOpen(c.title), nullptr);
            type(*window, c.field, "0211 4711");
            press(*window, c.save);
        }
        ASSERT_TRUE(finished());
        window = nullptr;
        EXPECT_EQ(response, RequestCancelled);
        EXPECT_TRUE(column(c.table, "ADRESSNR").empty());
        told.push_back("Netzwerk-Nachricht: Datensatz ist in Bearbeitung...");
        EXPECT_EQ(boxes(), told);
    }
    other.tell("cancel");
    EXPECT_EQ(other.rest(), "ended 2\n");
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"5"});
}

TEST_F(EntryForms, APostalAddressKeepsACountryCodeTheCountryListLacks)
{
    add(TableId::AdressAdress, {{"ADRADRID", std::int64_t(1)}, {"ADRESSNR", std::int64_t(5)}, {"LANDESID", "XK"},
                                {"BUNDESLAND", "Bayern"}, {"ORT", "Priština"}});
    callEntryForm(ChangeRecord, addresses::UpdateAdressAdress, TableId::AdressAdress);
    ASSERT_NE(formOpen("Anschrift bearbeiten"), nullptr);
    EXPECT_EQ(window->choice(pf::Land), 0);
    EXPECT_GT(window->choice(pf::Bundesland), 0);
    // The country list shows code and name.
    ASSERT_FALSE(entries(*window, pf::Land).empty());
    EXPECT_NE(entries(*window, pf::Land).front().find("  "), std::string::npos);
    type(*window, pf::Strasse, "Hauptstraße 3");
    press(*window, pf::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::AdressAdress, "LANDESID"), std::vector<std::string>{"XK"});
    EXPECT_EQ(column(TableId::AdressAdress, "STRASSE"), std::vector<std::string>{"Hauptstraße 3"});

    // Choosing a row by typing the beginning of its code stores its code:
    // "CH" picks Switzerland, not China ("CHN") after it.
    callEntryForm(ChangeRecord, addresses::UpdateAdressAdress, TableId::AdressAdress);
    ASSERT_NE(formOpen("Anschrift bearbeiten"), nullptr);
    ASSERT_TRUE(driver.enter(*window, pf::Land));
    driver.keys("CH");
    EXPECT_EQ(shown(*window, pf::Land), "CH  Schweiz");
    driver.key(Qt::Key_Tab);
    press(*window, pf::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(column(TableId::AdressAdress, "LANDESID"), std::vector<std::string>{"CH"});
}

// The calendar replaces the date with the one chosen; stopped, it leaves the
// date as it was, and blanking the entry still clears it. However it is
// left, the keyboard is back in the date field.
TEST_F(EntryForms, TheDateFormTakesTheCalendarsDateAndKeepsItsOwnWhenStopped)
{
    namespace cal = core::CalendarControl;
    const std::int32_t stored = runtime::text::date(5, 17, 1990);
    add(TableId::AdressDates, {{"ADRESSNR", std::int64_t(5)}, {"BESCHREIBUNG", "Geburtstag"},
                               {"DATUM", std::int64_t(stored)}});
    runtime::text::ScopedTestClock clock({2026, 3, 5, 9, 0, 0, 0});
    callEntryForm(ChangeRecord, addresses::UpdateAdrEvent, TableId::AdressDates);
    ASSERT_NE(formOpen("Ereignis/Datum bearbeiten"), nullptr);
    EXPECT_EQ(shown(*window, ef::Field(1)), "17.05.1990");
    const struct {
        const char* what;
        int button;
        const char* shown;
    } steps[] = {
        {"Stop", cal::Stop, "17.05.1990"},
        {"close box", 0, "17.05.1990"},
        {"Heute, OK", cal::Today, "05.03.2026"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        press(*window, ef::Calendar);
        ui::Window* calendar = driver.window(core::CalendarWindowLabel);
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(titleOf(*calendar), "Kalender");
        // As a person does, with the calendar shown and holding the keyboard.
        ASSERT_TRUE(driver.runUntil([&] { return QApplication::activeWindow() == calendar->topLevel()->window(); }));
        if (step.button == 0) {
            driver.closeBox(*calendar);
        } else {
            driver.press(*calendar, step.button);
            if (step.button == cal::Today)
                driver.press(*calendar, cal::Ok);
        }
        ASSERT_TRUE(driver.runUntil([&] { return driver.window(core::CalendarWindowLabel) == nullptr; }));
        driver.settle();
        EXPECT_EQ(shown(*window, ef::Field(1)), step.shown);
        EXPECT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(*window, ef::Field(1)); }))
            << "the keyboard is back in the date";
    }
    press(*window, ef::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(column(TableId::AdressDates, "DATUM"),
              std::vector<std::string>{std::to_string(runtime::text::date(3, 5, 2026))});

    // Blanking the entry clears the date.
    callEntryForm(ChangeRecord, addresses::UpdateAdrEvent, TableId::AdressDates);
    ASSERT_NE(formOpen("Ereignis/Datum bearbeiten"), nullptr);
    type(*window, ef::Field(1), "");
    press(*window, ef::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(column(TableId::AdressDates, "DATUM"), std::vector<std::string>{"0"});
}

} // namespace
} // namespace addresstest
