// Every form as a person fills it in: a field that shows a stored value is
// entered by Tab, by Shift+Tab or by a click, typed at with real keys and
// left by Tab, the form saved, and the stored record read back. Entered by
// Tab either way the field's text is typed over; a click at its beginning
// puts what is typed before it.

#include <algorithm>

#include "addressform_fixture.h"
#include "addresses/adressadress.h"
#include "addresses/ansprechpartner.h"
#include "addresses/entryforms.h"
#include "core/familiendaten.h"
#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "runtime/text/dates.h"
#include "runtime/text/pictures.h"

namespace addresstest {
namespace {

namespace ef = addresses::EntryForm;
namespace kf = addresses::KontaktForm;
namespace pf = addresses::AnschriftForm;
namespace of = core::OwnerForm;
using Entering = testsupport::WindowDriver::Entering;

// One row per form field under test: which form to run, the record it edits, how that record is
// read back, which control to type into, and the three texts typed in turn.
struct FormField {
    const char* what;
    void (*form)();
    TableId table;
    FieldValues record;  // the record the form changes, the field filled
    // nullptr for the owner form, which finds its record without a key; the setup in the test then
    // reads nothing into the buffer.
    const char* key;     // the key its list reads it by, with the record's values
    int control;
    const char* field;
    // "" for a text field; otherwise the stored number is formatted with this picture before it is
    // compared with what the field shows.
    const char* picture; // a number field: the stored value shown so
    int save;
    // Typed after Tab, then after Shift+Tab; then typed after a click at
    // the beginning (none: a drop list, whose text no click goes into).
    const char* typed;
    const char* typedBack;
    // nullptr for a drop list, whose ways after Tab and Shift+Tab must be values the fixture
    // stores in the Anrede and AnredeTitel tables.
    const char* typedAtClick;
};

// The stored value of the date row, a number that stored() turns into shown text through the row's
// picture.
const std::int64_t Pi = runtime::text::date(3, 14, 2024);

// Each row's values chain: the stored value is typed over by typed after Tab, that by typedBack
// after Shift+Tab, and a click puts typedAtClick before typedBack. For the owner, "Bauer" becomes
// "Braun", then "Bäcker", then "Dr. Bäcker".
const FormField kFields[] = {
    {"owner", core::FamilienDaten, TableId::Familie, {{"NAME", "Bauer"}, {"ANREDE", "Herr"}}, nullptr, of::Name,
     "NAME", "", of::Ok, "Braun", "Bäcker", "Dr. "},
    {"owner's salutation", core::FamilienDaten, TableId::Familie, {{"NAME", "Bauer"}, {"ANREDE", "Herr"}}, nullptr,
     of::Anrede, "ANREDE", "", of::Ok, "Frau", "Herr", nullptr},
    {"salutation", lookups::UpdateAnrede, TableId::Anrede, {{"ANREDE", "Dame"}}, "KEYANREDE",
     lookups::AnredeForm::Entry, "ANREDE", "", lookups::AnredeForm::Save, "Madame", "Signora", "La "},
    {"title", lookups::UpdateAnredeTitel, TableId::AnredeTitel, {{"TITEL", "Mag."}}, "KEYANREDETITEL",
     lookups::TitelForm::Entry, "TITEL", "", lookups::TitelForm::Save, "Dipl.-Kfm.", "Ing.", "Dr. "},
    {"category", lookups::UpdateAdressKategorie, TableId::AdressKategorie, {{"KATEGORIE", "Kunde"}}, "KEYKATEGORIE",
     lookups::KategorieForm::Entry, "KATEGORIE", "", lookups::KategorieForm::Save, "Lieferant", "Partner", "Alt-"},
    {"field name", lookups::UpdateAdressAddFields, TableId::AdressAddFields, {{"BESCHREIBUNG", "Hobby"}},
     "KEYBESCHREIBUNG", lookups::AddFieldsForm::Entry, "BESCHREIBUNG", "", lookups::AddFieldsForm::Save,
     "Geburtsort", "Haustier", "Lieblings-"},
    {"address", addresses::UpdateAdressen, TableId::Adressen,
     {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Bauer"}, {"ANREDE", "Frau"}}, "KEYADRESSNR", af::Name, "NAME", "",
     af::Save, "Braun", "Bäcker", "von "},
    {"address's salutation", addresses::UpdateAdressen, TableId::Adressen,
     {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Bauer"}, {"ANREDE", "Frau"}}, "KEYADRESSNR", af::Anrede, "ANREDE", "",
     af::Save, "Herr", "Frau", nullptr},
    {"telephone", addresses::UpdateAdrTel, TableId::AdressPhone,
     {{"ADRESSNR", std::int64_t(5)}, {"NUMMER", "0171 555666"}}, "KEYADRESSNR", ef::Field(1), "NUMMER", "", ef::Save,
     "0431 777", "0211 99", "+49 "},
    {"fax", addresses::UpdateAdrFax, TableId::AdressFax, {{"ADRESSNR", std::int64_t(5)}, {"NUMMER", "0171 555667"}},
     "KEYADRESSNR", ef::Field(1), "NUMMER", "", ef::Save, "0431 778", "0211 98", "+49 "},
    {"e-mail", addresses::UpdateAdrEMail, TableId::AdressEMail,
     {{"ADRESSNR", std::int64_t(5)}, {"ADRESSE", "anna@example.org"}}, "KEYADRESSNR", ef::Field(1), "ADRESSE", "",
     ef::Save, "bauer@example.org", "info@example.org", "x"},
    {"web", addresses::UpdateAdrWWW, TableId::AdressWWW,
     {{"ADRESSNR", std::int64_t(5)}, {"URL", "http://example.org"}}, "KEYADRESSNR", ef::Field(1), "URL", "",
     ef::Save, "https://example.net", "https://example.com", "view-source:"},
    {"bank", addresses::UpdateAdrBank, TableId::AdressBank, {{"ADRESSNR", std::int64_t(5)}, {"BANK", "Sparkasse"}},
     "KEYADRESSNR", ef::Field(0), "BANK", "", ef::Save, "Volksbank", "Postbank", "Kreis"},
    {"date", addresses::UpdateAdrEvent, TableId::AdressDates,
     {{"ADRESSNR", std::int64_t(5)}, {"BESCHREIBUNG", "Geburtstag"}, {"DATUM", Pi}}, "KEYADRESSNR", ef::Field(1),
     "DATUM", "@D6.", ef::Save, "01.02.2025", "24.12.2026", nullptr},
    {"user value", addresses::UpdateAdrUser, TableId::AdressUser,
     {{"ADRESSNR", std::int64_t(5)}, {"BESCHREIBUNG", "Hobby"}, {"INHALT", "Segeln"}}, "KEYADRESSNR", ef::Field(1),
     "INHALT", "", ef::Save, "Rudern", "Wandern", "Nacht"},
    {"contact", addresses::UpdateAnsprechpartner, TableId::Ansprechpartner,
     {{"ADRESSNR", std::int64_t(5)}, {"ANSPRECHPARTNERNR", std::int64_t(3)}, {"NAME", "Kunz"},
      {"TELEFON", "0171 555666"}},
     "KEYADRESSNR", kf::Telefon, "TELEFON", "", kf::Save, "0431 777", "0211 99", "+49 "},
    {"contact's title", addresses::UpdateAnsprechpartner, TableId::Ansprechpartner,
     {{"ADRESSNR", std::int64_t(5)}, {"ANSPRECHPARTNERNR", std::int64_t(3)}, {"NAME", "Kunz"}, {"TITEL", "Dr."}},
     "KEYADRESSNR", kf::Titel, "TITEL", "", kf::Save, "Prof.", "Dr.", nullptr},
    {"postal address", addresses::UpdateAdressAdress, TableId::AdressAdress,
     {{"ADRESSNR", std::int64_t(5)}, {"ADRADRID", std::int64_t(3)}, {"STRASSE", "Hauptstraße 3"}}, "KEYADRESSNR",
     pf::Strasse, "STRASSE", "", pf::Save, "Marktplatz 1", "Am Ring 7", "Alte "},
};

// Lets gtest name each parameter in failure output by its what text instead of its bytes.
void PrintTo(const FormField& f, std::ostream* out)
{
    *out << f.what;
}

// The constructor stores Frau, Herr, Dr. and Prof., the values the salutation and title drop lists
// offer and the values their rows type.
struct TypingOver : AddressForms, ::testing::WithParamInterface<FormField> {
    TypingOver()
    {
        // What the drop lists offer, and the address the entries belong to.
        for (const char* anrede : {"Frau", "Herr"})
            add(TableId::Anrede, {{"ANREDE", anrede}});
        for (const char* titel : {"Dr.", "Prof."})
            add(TableId::AnredeTitel, {{"TITEL", titel}});
        // The address table's own rows bring address 5 as their record; every other form needs it
        // stored as the parent of its entry.
        if (GetParam().table != TableId::Adressen)
            add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Weber"}});
    }

    // The field's stored values, as the form shows them.
    std::vector<std::string> stored() const
    {
        const FormField& f = GetParam();
        // A table may hold more rows than the one under test, such as the seeded salutations, so
        // all values of the column are returned.
        std::vector<std::string> values = column(f.table, f.field);
        for (std::string& value : values) {
            if (*f.picture)
                value = runtime::text::format(std::int64_t(std::stoll(value)), f.picture);
            // Trailing blanks are cut; a value of blanks only becomes empty, since npos + 1 wraps
            // to 0.
            value.erase(value.find_last_not_of(' ') + 1);
        }
        return values;
    }
};

TEST_P(TypingOver, AFilledFieldEnteredByTabShiftTabOrAClickTakesWhatIsTypedAndStoresIt)
{
    const FormField& f = GetParam();
    add(f.table, f.record);
    // A std::string, so the click's expected text can be built by adding it to the const char*
    // typedAtClick.
    const std::string typedBack = f.typedBack;
    const struct {
        Entering how;
        const char* typed;
        std::string expected;
    } ways[] = {
        {Entering::Tab, f.typed, f.typed},
        {Entering::Backtab, f.typedBack, f.typedBack},
        {Entering::Click, f.typedAtClick, f.typedAtClick ? f.typedAtClick + typedBack : ""},
    };
    // The value the field shows before the first way; after each way it becomes that way's
    // expected text, so every way types over what the previous one stored.
    std::string before = stored().front();
    for (const auto& way : ways) {
        // Drop-list rows have no click text, and only their Tab and Shift+Tab ways run.
        if (!way.typed)
            continue;
        SCOPED_TRACE(int(way.how));
        // The record read into the buffer by its key, as its list reads it.
        callForm(ChangeRecord, f.form,
                 [&f, before](Tables& t) {
                     if (!f.key)
                         return;
                     Record& record = t.record(f.table);
                     // The buffer is rebuilt from the row's record, since a previous way may have
                     // left other values in it.
                     record.clear();
                     for (const auto& [name, value] : f.record)
                         record.findField(name)->setValue(value);
                     // A lookup value is its own key.
                     const auto& keyFields = record.findKey(f.key)->fields();
                     // When the field is part of the key, as for a lookup, the record is now
                     // stored under the previous way's value, so the key is set to before or the
                     // get would not find it.
                     if (std::find(keyFields.begin(), keyFields.end(), record.findField(f.field)) != keyFields.end())
                         record.findField(f.field)->setValue(before);
                     t.file(f.table).watch();
                     ASSERT_EQ(t.file(f.table).get(*record.findKey(f.key)), 0);
                 },
                 f.table);
        // An empty label takes whichever form opens.
        window = waitForForm("");
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(shown(*window, f.control), before) << "the field shows the stored value";
        ASSERT_TRUE(driver.enter(*window, f.control, way.how));
        driver.keys(QString::fromUtf8(way.typed));
        // Tab leaves the field so the typed text is taken into it before Save is pressed.
        driver.key(Qt::Key_Tab);
        press(*window, f.save);
        ASSERT_TRUE(finished());
        window = nullptr;
        const std::vector<std::string> values = stored();
        // The new text must be stored and the old one gone, so the field was typed over and no
        // second record was added beside it.
        EXPECT_NE(std::find(values.begin(), values.end(), way.expected), values.end())
            << ::testing::PrintToString(values);
        EXPECT_EQ(std::find(values.begin(), values.end(), before), values.end()) << ::testing::PrintToString(values);
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        before = way.expected;
    }
}

// Runs the test once for each row of kFields.
INSTANTIATE_TEST_SUITE_P(EveryForm, TypingOver, ::testing::ValuesIn(kFields));

} // namespace
} // namespace addresstest
