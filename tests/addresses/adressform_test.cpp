// The address form's insert, change and delete on real table files.
#include "addresses/adressform.h"

#include <QTest>

#include "addressform_fixture.h"
#include "otherstation.h"
#include "addresses/entryforms.h"
#include "runtime/text/dates.h"

namespace addresstest {
namespace {

// The fixed clock moment used by the tests below; while a ScopedTestClock holds it, the tests
// expect stamps equal to runtime::text::date(3, 5, 2026) and runtime::text::timeOf(10, 30, 15).
const runtime::text::LocalDateTime kMoment{2026, 3, 5, 10, 30, 15, 0};

// Extends the address-form fixture with the lookup rows the form's drop lists read, and with a
// helper that adds a telephone entry the way a user would.
struct AddressLifecycle : AddressForms {
    // Fills the category, salutation and title tables; the insert test expects the first value of
    // each sorted list as the form's default ("Freund", "Frau", "(KEIN)").
    void addLookups()
    {
        // "Aus" is stored so that the insert test can check it is left out of the category list.
        for (const char* category : {"Kunde", "Aus", "lieferant", "Freund"})
            add(TableId::AdressKategorie, {{"KATEGORIE", category}});
        for (const char* anrede : {"Herr", "Frau"})
            add(TableId::Anrede, {{"ANREDE", anrede}});
        for (const char* titel : {"Dr.", "(KEIN)"})
            add(TableId::AnredeTitel, {{"TITEL", titel}});
    }
    // Adds a telephone number through the form's telephone list.
    void addPhoneThroughTheList(const std::string& number)
    {
        // The telephone list's insert button sits on the communication tab, so that tab is
        // selected first.
        press(*window, af::CommunicationTab);
        press(*window, af::InsertButton(ChildKind::Phone));
        // The entry form runs as a window of its own; the helper finds it by its title and stops
        // if it never appears.
        ui::Window* phone = waitForForm("Telefonnummer erfassen");
        ASSERT_NE(phone, nullptr);
        // Field(1) takes the number; other tests type a description into Field(0).
        type(*phone, addresses::EntryForm::Field(1), number);
        press(*phone, addresses::EntryForm::Save);
        // Waits until the address form is active again, then settles so that the telephone list
        // has been reloaded before the caller reads its rows.
        driver.runUntil([&] { return active() == window; });
        driver.settle();
    }
};

TEST_F(AddressLifecycle, AnInsertStoresItsNumberFirstAndOpensWithTheFirstLookupValues)
{
    addLookups();
    // With address 16 already stored, the new address is expected to get 17.
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(16)}});
    // The clock is set before the form opens, because the insert test expects the creation stamps
    // to carry this moment.
    runtime::text::ScopedTestClock clock(kMoment);
    ASSERT_NE(openAddress(InsertRecord), nullptr);
    EXPECT_EQ(titleOf(*window), "Adresse erfassen  (New)");
    // Stored before anyone could add an entry to it.
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), (std::vector<std::string>{"16", "17"}));
    EXPECT_EQ(shown(*window, af::Number), "17");
    // German order, "Aus" never offered.
    EXPECT_EQ(entries(*window, af::Kategorie), (std::vector<std::string>{"Freund", "Kunde", "lieferant"}));
    EXPECT_EQ(shown(*window, af::Kategorie), "Freund");
    EXPECT_EQ(shown(*window, af::Anrede), "Frau");
    EXPECT_EQ(shown(*window, af::Titel), "(KEIN)");

    type(*window, af::Name, "Weber");
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    // Still two rows: saving rewrote the row stored when the form opened rather than adding a
    // third.
    ASSERT_EQ(contents(TableId::Adressen).size(), 2u);
    int found = 0;
    // The check reads on a thread data of its own, so its table buffers are separate from the ones
    // the form used.
    runtime::ThreadData reader;
    runtime::ScopedThreadData use(reader);
    AcquireTable(TableId::Adressen);
    Tables& r = tables();
    // Sets the key field, then gets by the number key; a return of 0 means the record was found.
    r.ADR.ADRESSNR = 17;
    ASSERT_EQ(r.file(TableId::Adressen).get(r.ADR.KEYADRESSNR), 0);
    EXPECT_EQ(r.ADR.NAME.get(), "Weber");
    EXPECT_EQ(r.ADR.KATEGORIE.get(), "Freund");
    EXPECT_EQ(r.ADR.ANREDE.get(), "Frau");
    EXPECT_EQ(r.ADR.ERFASSTAM, runtime::text::date(3, 5, 2026));
    EXPECT_EQ(r.ADR.ERFASSTUM, runtime::text::timeOf(10, 30, 15));
    // An insert leaves the change date at 0; only a later change stamps it.
    EXPECT_EQ(r.ADR.GEAENDERTAM, 0);
    ++found;
    ReleaseTable(TableId::Adressen);
    EXPECT_EQ(found, 1);
}

// However the insert is given up, the address goes and with it every entry
// added to it meanwhile; the next new address starts clean.
TEST_F(AddressLifecycle, AGivenUpInsertTakesItsNewEntriesAlong)
{
    addLookups();
    // An entry of another address, 3, which every give-up must leave in place.
    addChild(TableId::AdressPhone, 3, {{"NUMMER", "030 1"}});
    // Each case closes the insert form in a different way: by the Abbrechen button, by the close
    // box, or by the frame closing down.
    const struct {
        const char* what;
        int event;   // posted to the form
        int control; // its control
    } cases[] = {
        {"Abbrechen", ui::EVENT::Accepted, af::Cancel},
        {"close box", ui::EVENT::CloseWindow, 0},
        {"frame closing", ui::EVENT::CloseDown, 0},
    };
    // Each pass opens a new insert; because the previous address was removed, the new one gets
    // number 1 again, as the "3", "1" checks show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(openAddress(InsertRecord), nullptr);
        addPhoneThroughTheList("0211 12345");
        EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), (std::vector<std::string>{"3", "1"}));
        EXPECT_EQ(rows(*window, af::List(ChildKind::Phone), 1), std::vector<std::string>{"0211 12345"});
        if (c.event != ui::EVENT::Accepted) {
            // The new entry is input too: the close box and the program's
            // closing ask, and "Nein" keeps it all.
            responder.script(ButtonNo);
            post(*window, c.event, c.control);
            driver.settle();
            // After "Nein" the form is still open, and the new telephone entry is still stored.
            EXPECT_FALSE(done);
            EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), (std::vector<std::string>{"3", "1"}));
            responder.script(ButtonYes);
        }
        post(*window, c.event, c.control);
        ASSERT_TRUE(finished());
        EXPECT_EQ(response, RequestCancelled);
        // The given-up address is gone and only address 3's entry remains.
        EXPECT_TRUE(column(TableId::Adressen, "ADRESSNR").empty());
        EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), std::vector<std::string>{"3"});
        // The closed form's pointer is cleared before the next pass opens another form.
        window = nullptr;
    }
    // Four boxes in all, one for each post of the close box and of the frame closing (answered
    // "Nein", then "Ja"), so Abbrechen asks nothing.
    EXPECT_EQ(boxes(), std::vector<std::string>(4, "Adresse erfassen: Änderungen verwerfen?"));
}

TEST_F(AddressLifecycle, AGivenUpInsertWhoseEntriesCannotGoSaysSo)
{
    addLookups();
    ASSERT_NE(openAddress(InsertRecord), nullptr);
    addPhoneThroughTheList("0211 12345");
    // Another workstation holds the new number's telephone entry.
    OtherStation other;
    // The other station opens the telephone file shared and sets a hold before the get, so the get
    // leaves address 1's entry held by that station.
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::AdressPhone).open(SharedOpenMode), 0);
        o.ADRPHO.ADRESSNR = 1;
        o.file(TableId::AdressPhone).hold(0);
        ASSERT_EQ(o.file(TableId::AdressPhone).get(o.ADRPHO.KEYADRESSNR), 0);
    });
    press(*window, af::Cancel);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCancelled);
    ASSERT_EQ(responder.asked().size(), 1u);
    EXPECT_EQ(responder.asked().front().caption, "Delete Operation Error");
    // Because its entry could not be deleted, the address stays stored as well, and exactly one
    // error box is shown.
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"1"});
    EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), std::vector<std::string>{"1"});
}

// The new address is held while its form is open, as a change holds its
// record: another station can neither change nor delete it, and so cannot
// leave the entries added to it meanwhile to the next address that takes
// its number. Once the form has closed, the address is free again.
TEST_F(AddressLifecycle, ANewAddressIsHeldWhileItsFormIsOpen)
{
    addLookups();
    const struct {
        const char* what;
        int control; // pressed to close the form
        int response;
        const char* number;     // the new address's
        const char* afterwards; // the other station's hold of it then
        std::vector<std::string> names;
    } cases[] = {
        {"Speichern", af::Save, RequestCompleted, "1", "held 0\n", {"Weber"}},
        {"Abbrechen", af::Cancel, RequestCancelled, "2", "held 33\n", {"Weber"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The other station tries to hold the new address by its number. The first case saves
        // address 1, so the second case's new address is 2.
        const std::string hold = std::string("hold-address ") + c.number;
        ASSERT_NE(openAddress(InsertRecord), nullptr);
        addPhoneThroughTheList("0211 12345");
        // While the form is open, both cases get the same refusal code.
        EXPECT_EQ(otherStation(hold), "held 43\n");

        type(*window, af::Name, "Weber");
        press(*window, c.control);
        ASSERT_TRUE(finished());
        window = nullptr;
        EXPECT_EQ(response, c.response);
        // After Save, the other station's hold now succeeds (0, as in the other successful calls
        // here). After Abbrechen it gets a different code, since that address has gone.
        EXPECT_EQ(otherStation(hold), c.afterwards);
        // Only the saved "Weber" remains; the cancelled address took its row and its telephone
        // entry with it.
        EXPECT_EQ(column(TableId::Adressen, "NAME"), c.names);
        EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), std::vector<std::string>{"1"})
            << "the saved address keeps its entry, the given-up one takes its own along";
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

// The user saves from another tab an Intern ID another address has: the
// message names the key, and its field comes forward, selected, with its
// tab marked, so that the next key typed goes where the fault is.
TEST_F(AddressLifecycle, ADuplicateKeyBringsItsFieldForward)
{
    addLookups();
    // An existing address has the Intern ID "K-17"; the lower-case "k-17" typed below is expected
    // to collide with it.
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"INTERNID", "K-17"}});
    ASSERT_NE(openAddress(InsertRecord), nullptr);
    type(*window, af::InternId, "k-17");
    type(*window, af::Name, "Weber");
    // Moving to the communication tab and its inner web tab hides the Intern ID field before
    // saving, so the test can check that the field is brought back into view.
    ASSERT_TRUE(driver.clickTab(*window, af::Sheet, af::CommunicationTab));
    driver.settle();
    ASSERT_TRUE(driver.clickTab(*window, af::InnerSheet, af::WebTab));
    driver.settle();
    press(*window, af::Save);
    // The message names the key as FremdID.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Duplicate Key Error: Adding this record creates a duplicate entry "
                                                "for the key:FremdID"});
    EXPECT_FALSE(done);
    // The sheet is back on the general tab, which gets a font colour of its own while the
    // communication tab keeps -1.
    EXPECT_EQ(window->property(af::Sheet, ui::Property::Selected), runtime::Value(std::int64_t(af::GeneralTab)));
    EXPECT_EQ(runtime::valueToNumber(window->property(af::GeneralTab, ui::Property::FontColour)), 0x0000FF);
    EXPECT_EQ(runtime::valueToNumber(window->property(af::CommunicationTab, ui::Property::FontColour)), -1);
    // Focus, the keyboard target and the visible widget must all be the Intern ID field, or the
    // keys below would go elsewhere.
    EXPECT_EQ(window->focus(), af::InternId);
    QWidget* keyboard = window->keyboardTarget();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard, window->control(af::InternId)->widget());
    EXPECT_TRUE(keyboard->isVisible());
    // The next keys typed go into that field.
    QTest::keyClicks(keyboard, "-2");
    driver.settle();
    // Only the last two characters are checked; this holds whether the keys replaced the selected
    // text or were added to it.
    const std::string typed = shown(*window, af::InternId);
    EXPECT_EQ(typed.substr(typed.size() - 2), "-2");
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    // The second save succeeds, with a value no longer equal to "K-17".
    EXPECT_EQ(column(TableId::Adressen, "INTERNID"), (std::vector<std::string>{"K-17", typed}));
}

TEST_F(AddressLifecycle, AChangeShowsTheNameStampsOnlyWhatChangedAndFillsABlankCategory)
{
    addLookups();
    // Address 5 has a blank category and no creation stamps; address 6 has both stamps and a
    // category.
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Meier"}, {"ANREDE", "Herr"},
                            {"TITEL", "Dr."}, {"KATEGORIE", ""}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(6)}, {"NAME", "Schulz"}, {"ANREDE", "Frau"},
                            {"TITEL", "Dr."}, {"KATEGORIE", "Kunde"}, {"ERFASSTAM", std::int64_t(80000)},
                            {"ERFASSTUM", std::int64_t(100)}});
    runtime::text::ScopedTestClock clock(kMoment);
    const std::int64_t today = runtime::text::date(3, 5, 2026);
    const std::int64_t now = runtime::text::timeOf(10, 30, 15);

    // Nothing changed: nothing written, and still completed.
    const auto before = contents(TableId::Adressen);
    // The first save changes nothing, so the file's contents must stay byte for byte as they were.
    ASSERT_NE(openAddress(ChangeRecord, readAddress(6)), nullptr);
    EXPECT_EQ(titleOf(*window), "Adresse bearbeiten  (Schulz)");
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(contents(TableId::Adressen), before);

    // A blank category becomes "Unbekannt", which counts as a change; the
    // missing creation stamp is filled too.
    ASSERT_NE(openAddress(ChangeRecord, readAddress(5)), nullptr);
    EXPECT_EQ(titleOf(*window), "Adresse bearbeiten  (Meier)");
    EXPECT_EQ(shown(*window, af::Kategorie), "Unbekannt");
    press(*window, af::Save);
    ASSERT_TRUE(finished()) << titleOf(*active()) << ::testing::PrintToString(boxes());
    EXPECT_EQ(response, RequestCompleted);
    // Rows are in file order, 5 then 6; only address 5 is stamped, with both its creation date and
    // its change stamps set to this moment.
    EXPECT_EQ(column(TableId::Adressen, "KATEGORIE"), (std::vector<std::string>{"Unbekannt", "Kunde"}));
    EXPECT_EQ(column(TableId::Adressen, "ERFASSTAM"), (std::vector<std::string>{std::to_string(today), "80000"}));
    EXPECT_EQ(column(TableId::Adressen, "GEÄNDERTAM"), (std::vector<std::string>{std::to_string(today), "0"}));
    EXPECT_EQ(column(TableId::Adressen, "GEÄNDERTUM"), (std::vector<std::string>{std::to_string(now), "0"}));

    // A real edit of an address with its stamps sets the change stamps only.
    ASSERT_NE(openAddress(ChangeRecord, readAddress(6)), nullptr);
    // A real edit of address 6 sets its change date, while its creation date of 80000 stays.
    type(*window, af::Vorname, "Anna");
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(column(TableId::Adressen, "VORNAME"), (std::vector<std::string>{"", "Anna"}));
    EXPECT_EQ(column(TableId::Adressen, "ERFASSTAM"), (std::vector<std::string>{std::to_string(today), "80000"}));
    EXPECT_EQ(column(TableId::Adressen, "GEÄNDERTAM"),
              (std::vector<std::string>{std::to_string(today), std::to_string(today)}));
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

// An address changed while a creation stamp is 0 gets it, and with it the
// change stamps, even when the user changed nothing else.
TEST_F(AddressLifecycle, AChangeFillingAMissingCreationStampAlsoStampsTheChange)
{
    addLookups();
    runtime::text::ScopedTestClock clock(kMoment);
    const std::string today = std::to_string(runtime::text::date(3, 5, 2026));
    const std::string now = std::to_string(runtime::text::timeOf(10, 30, 15));
    const struct {
        const char* what;
        std::int64_t createdOn, createdAt;
        const char* storedOn;
        const char* storedAt;
    } cases[] = {
        {"neither", 0, 0, nullptr, nullptr},
        {"no date", 0, 100, nullptr, "100"},
        {"no time", 80000, 0, "80000", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty address file; the assertion checks that nothing still has
        // the file locked.
        ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(7)}, {"NAME", "Roth"}, {"ANREDE", "Herr"},
                                {"TITEL", "Dr."}, {"KATEGORIE", "Kunde"}, {"ERFASSTAM", c.createdOn},
                                {"ERFASSTUM", c.createdAt}});
        ASSERT_NE(openAddress(ChangeRecord, readAddress(7)), nullptr);
        press(*window, af::Save);
        ASSERT_TRUE(finished());
        EXPECT_EQ(response, RequestCompleted);
        // A null expectation means that the missing stamp gets the clock's value. For example, "no
        // date" stores today's date but keeps the time 100.
        EXPECT_EQ(column(TableId::Adressen, "ERFASSTAM"), std::vector<std::string>{c.storedOn ? c.storedOn : today});
        EXPECT_EQ(column(TableId::Adressen, "ERFASSTUM"), std::vector<std::string>{c.storedAt ? c.storedAt : now});
        EXPECT_EQ(column(TableId::Adressen, "GEÄNDERTAM"), std::vector<std::string>{today});
        EXPECT_EQ(column(TableId::Adressen, "GEÄNDERTUM"), std::vector<std::string>{now});
        window = nullptr;
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

// Names of 30 characters stored by another station (the entries once took
// 20) come back whole after the form saved another change.
TEST_F(AddressLifecycle, ThirtyCharacterNamesSurviveOpeningAndSaving)
{
    addLookups();
    // Counted in characters: the umlauts take more than one byte each in this string.
    const std::string name = "Müller-Lüdenscheidt-Überlänge"; // 29 characters
    const std::string longName = name + "n";
    const std::string firstName = "Anna-Katharina Friederike Mar"; // 29
    // Each name is 30 characters long, one more than its 29-character base.
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", longName}, {"VORNAME", firstName + "y"},
                            {"KATEGORIE", "Kunde"}, {"ANREDE", "Frau"}, {"TITEL", "Dr."}});
    ASSERT_NE(openAddress(ChangeRecord, readAddress(5)), nullptr);
    EXPECT_EQ(shown(*window, af::Name), longName);
    // Changing the Intern ID makes the save write the record, so the names pass through the form's
    // buffers on the way back.
    type(*window, af::InternId, "K-17");
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{longName});
    EXPECT_EQ(column(TableId::Adressen, "VORNAME"), std::vector<std::string>{firstName + "y"});
    EXPECT_EQ(column(TableId::Adressen, "INTERNID"), std::vector<std::string>{"K-17"});
}

struct AddressDeletes : AddressLifecycle {
    // Stores address `number` named "Weg<number>", two entries in each of seven child tables, and
    // one postal and one contact entry keyed by number * 10 (70 for address 7), which makes nine
    // kinds in all.
    void addAddressWithEverything(std::int32_t number)
    {
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(number)}, {"NAME", "Weg" + std::to_string(number)}});
        for (TableId child : {TableId::AdressBank, TableId::AdressDates, TableId::AdressEMail, TableId::AdressFax,
                              TableId::AdressPhone, TableId::AdressUser, TableId::AdressWWW}) {
            addChild(child, number);
            addChild(child, number);
        }
        addChild(TableId::AdressAdress, number, {{"ADRADRID", std::int64_t(number * 10)}});
        addChild(TableId::Ansprechpartner, number, {{"ANSPRECHPARTNERNR", std::int64_t(number * 10)}});
    }
};

TEST_F(AddressDeletes, TheDeleteFormShowsEverythingDisabledAndDeletesAllNineKinds)
{
    addAddressWithEverything(7);
    addAddressWithEverything(8);
    ASSERT_NE(openAddress(DeleteRecord, readAddress(7)), nullptr);
    // The title carries the address's name.
    EXPECT_EQ(titleOf(*window), "Adresse löschen ?  (Weg7)");
    EXPECT_FALSE(enabled(*window, af::Sheet));
    for (int tab : {af::GeneralTab, af::PostalTab, af::CommunicationTab, af::BankTab, af::ContactsTab, af::OtherTab,
                    af::NotesTab})
        EXPECT_FALSE(enabled(*window, tab)) << tab;
    // Still on its first page, where the name stands.
    EXPECT_EQ(runtime::valueToNumber(window->property(af::Sheet, ui::Property::Selected)), af::GeneralTab);
    EXPECT_FALSE(enabled(*window, af::Name));
    // In delete mode the save button becomes the delete button, with its own text and tip, and the
    // trash image shows.
    EXPECT_EQ(runtime::valueToText(window->property(af::Save, ui::Property::Text)), "Löschen");
    EXPECT_EQ(runtime::valueToText(window->property(af::Save, ui::Property::Tip)), "Datensatz löschen !");
    EXPECT_FALSE(window->control(af::TrashImage)->isHidden());
    // The lists still show what goes with the address.
    EXPECT_EQ(rows(*window, af::List(ChildKind::Phone)).size(), 2u);

    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    // No row of any address file may still begin with address 7's number.
    for (const auto& file : addressFiles())
        for (const std::string& row : file)
            EXPECT_EQ(row.rfind("7|", 0), std::string::npos) << row;
    // Address 8 keeps its row and all its entries.
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"8"});
    EXPECT_EQ(column(TableId::Ansprechpartner, "ADRESSNR"), std::vector<std::string>{"8"});
    EXPECT_EQ(column(TableId::AdressAdress, "ADRESSNR"), std::vector<std::string>{"8"});
    EXPECT_EQ(column(TableId::AdressWWW, "ADRESSNR"), (std::vector<std::string>{"8", "8"}));
}

TEST_F(AddressDeletes, AFailureInTheMiddleLeavesEveryFileAsItWas)
{
    addAddressWithEverything(7);
    addAddressWithEverything(8);
    // Another workstation holds one of the address's e-mail entries: the
    // transaction fails after other children have gone.
    OtherStation other;
    // The other station holds one of address 7's e-mail entries, so the delete fails partway
    // through.
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::AdressEMail).open(SharedOpenMode), 0);
        o.ADREMA.ADRESSNR = 7;
        o.file(TableId::AdressEMail).hold(0);
        ASSERT_EQ(o.file(TableId::AdressEMail).get(o.ADREMA.KEYADRESSNR), 0);
    });
    // A snapshot of every address file, compared after the failure.
    const auto before = addressFiles();
    ASSERT_NE(openAddress(DeleteRecord, readAddress(7)), nullptr);
    responder.script(ButtonOk); // the delete function's message
    responder.script(ButtonNo); // message 18: give up
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCancelled);
    std::vector<std::string> captions;
    for (const auto& box : responder.asked())
        captions.push_back(box.caption);
    // The delete function's own message comes first, then the transaction's question.
    EXPECT_EQ(captions, (std::vector<std::string>{"Delete Operation Error", "Record Update Error"}));
    // Every file is as it was, including the children deleted before the failure.
    EXPECT_EQ(addressFiles(), before);
}

} // namespace
} // namespace addresstest
