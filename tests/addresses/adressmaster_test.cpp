// The master-detail address table: nine child lists that follow the address
// selected in the main list, the "P" buttons that write the address at once,
// and child inserts that need a stored address.
#include "addresses/adressmaster.h"

#include <QComboBox>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../lookups/lookups_fixture.h"
#include "../support/lockingprocess.h"
#include "dialled.h"
#include "otherstation.h"
#include "fixedcolumns.h"
#include "resizing.h"
#include "addresses/addresslist.h"
#include "addresses/addresslistrules.h"
#include "addresses/entryforms.h"
#include "addresses/masterchildlists.h"
#include "core/calledwindows.h"
#include "core/integrity.h"
#include "core/lists/listengine.h"
#include "runtime/ui/keycodes.h"

namespace addresstest {
namespace {

using addresses::ChildKind;
using lookupstest::Station;
namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace w = addresses::MasterWindow;
namespace ef = addresses::EntryForm;

const char* const kMasterTitle = "Master-Detail";

class MasterWindows : public lookupstest::LookupWindows {
protected:
    ui::Window* window = nullptr;
    int masters = 0;

    // Addresses 17 ("Adler"), 5 ("Braun") and 9 ("Cramer"), in name order;
    // 17 and 5 have two entries of every kind, 9 none.
    void fill()
    {
        std::vector<std::function<void(core::AdressKategorie&)>> categories;
        for (const char* category : {"Aus", "Kunde", "Leer"})
            categories.push_back([category](core::AdressKategorie& r) { r.KATEGORIE = category; });
        station.add<core::AdressKategorie>(categories);
        const struct {
            int number;
            const char* name;
        } addresses[] = {{5, "Braun"}, {17, "Adler"}, {9, "Cramer"}};
        std::vector<std::function<void(core::Adressen&)>> records;
        for (const auto& a : addresses)
            records.push_back([a](core::Adressen& r) {
                r.ADRESSNR = a.number;
                r.NAME = a.name;
                r.VORNAME = "Vor" + std::to_string(a.number);
                r.FIRMA = a.number == 5 ? std::string("Braun & Co") : "Firma" + std::to_string(a.number);
                r.KATEGORIE = "Kunde";
                r.TEL = "0211 " + std::to_string(a.number);
            });
        station.add<core::Adressen>(records);
        int id = 1;
        for (int owner : {17, 5})
            for (int i = 1; i <= 2; ++i, ++id)
                addEntries(owner, owner * 10 + i, id);
    }
    // One entry of every kind for `owner`, its texts carrying `tag`.
    void addEntries(int owner, int tag, int id)
    {
        const std::string text = "E" + std::to_string(tag);
        const std::string number = "0" + std::to_string(tag) + " 4711";
        station.add<core::Ansprechpartner>({[&](core::Ansprechpartner& r) {
            r.ADRESSNR = owner;
            r.ANSPRECHPARTNERNR = id;
            r.ANREDE = text;
            r.NAME = text;
        }});
        station.add<core::AdressPhone>({[&](core::AdressPhone& r) {
            r.ADRESSNR = owner;
            r.BESCHREIBUNG = text;
            r.NUMMER = number;
        }});
        station.add<core::AdressFax>({[&](core::AdressFax& r) {
            r.ADRESSNR = owner;
            r.BESCHREIBUNG = text;
            r.NUMMER = number;
        }});
        station.add<core::AdressEMail>({[&](core::AdressEMail& r) {
            r.ADRESSNR = owner;
            r.BESCHREIBUNG = text;
            r.ADRESSE = text + "@example.org";
        }});
        station.add<core::AdressWWW>({[&](core::AdressWWW& r) {
            r.ADRESSNR = owner;
            r.KATEGORIE = text;
            r.URL = "www." + text + ".example";
        }});
        station.add<core::AdressDates>({[&](core::AdressDates& r) {
            r.ADRESSNR = owner;
            r.BESCHREIBUNG = text;
        }});
        station.add<core::AdressUser>({[&](core::AdressUser& r) {
            r.ADRESSNR = owner;
            r.BESCHREIBUNG = text;
        }});
        station.add<core::AdressBank>({[&](core::AdressBank& r) {
            r.ADRESSNR = owner;
            r.BANK = text;
            r.BLZ = "BLZ" + text;
            r.KONTONR = "KTO" + text;
        }});
        station.add<core::AdressAdress>({[&](core::AdressAdress& r) {
            r.ADRESSNR = owner;
            r.ADRADRID = id;
            r.LANDESID = "D";
            r.STRASSE = text;
            r.STRASSE2 = "Hinterhaus " + text;
            r.PLZ = "4" + std::to_string(tag);
            r.ORT = "Ort" + text;
            r.TYP = "Lieferung";
        }});
    }

    void TearDown() override
    {
        core::RegisterAddressForm({});
        core::RegisterAddressExport({});
        for (int guard = 0; guard < 10 && masters > 0; ++guard) {
            ui::Window* top = topWindow();
            if (!top)
                break;
            driver.closeBox(*top);
            driver.settle();
        }
        driver.runUntil([&] { return masters == 0; });
    }
    static std::string titleOf(ui::Window& of) { return runtime::valueToText(of.property(0, ui::Property::Title)); }
    // Whether `w` is one of the open windows (a closed one is gone).
    static bool stillOpen(const ui::Window* w)
    {
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* open : thread->windows())
                if (open == w && open->isOpen())
                    return true;
        return false;
    }
    ui::Window* topWindow() const
    {
        ui::Window* found = nullptr;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* open : thread->windows())
                if (open->isOpen())
                    found = open;
        return found;
    }
    void openMaster()
    {
        ++masters;
        driver.start([this] {
            addresses::AdressMaster();
            --masters;
        });
        driver.runUntil([&] {
            window = driver.window(core::QuickWindowLabel);
            return window != nullptr || masters == 0;
        });
        driver.settle();
        ASSERT_NE(window, nullptr) << ::testing::PrintToString(program.boxes());
    }

    // ---- Reading ---------------------------------------------------------
    const ui::ListSource& source(int list) const
    {
        for (const ui::ControlDecl& control : window->decl().controls)
            if (control.number == list)
                return *control.from;
        throw std::logic_error("no list " + std::to_string(list));
    }
    static std::string clip(std::string text)
    {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::string cell(int list, int row, int column) const
    {
        return clip(runtime::valueToText(source(list).field(row - 1, column)));
    }
    // The column of each kind's rows that carries the entry's text.
    static int textColumn(ChildKind kind)
    {
        switch (kind) {
        case ChildKind::Contact: return 0;
        case ChildKind::Postal: return 2;
        default: return 0;
        }
    }
    std::vector<std::string> texts(ChildKind kind) const
    {
        const int list = w::ChildControls(kind).list;
        std::vector<std::string> values;
        for (int row = 1; row <= source(list).rowCount(); ++row)
            values.push_back(cell(list, row, textColumn(kind)));
        return values;
    }
    int selectedNumber() const
    {
        const int n = window->choice(w::List);
        return n > 0 ? std::stoi(cell(w::List, n, addresses::AddressRow::AdressNr)) : 0;
    }
    std::string shown(int control) const
    {
        auto* edit = qobject_cast<QLineEdit*>(window->control(control)->widget());
        return edit ? clip(edit->text().toStdString()) : std::string("?");
    }
    std::string caption(int control) const
    {
        return runtime::valueToText(window->property(control, ui::Property::Text));
    }

    // ---- Doing -----------------------------------------------------------
    void post(int event, int control)
    {
        driver.post(*window, event, control);
        driver.settle();
    }
    void press(int button)
    {
        driver.press(*window, button);
        driver.settle();
    }
    void pick(int row)
    {
        window->control(w::List)->setChoice(row);
        post(ui::EVENT::NewSelection, w::List);
    }
    template <class R>
    std::string stored(int number, const char* field)
    {
        std::string value;
        station.find<R>("ADRESSNR", std::to_string(number), [&](R& r) {
            value = clip(runtime::valueToText(r.findField(field)->value()));
        });
        return value;
    }
    std::string fileBytes(const char* name)
    {
        std::ifstream in(dir.file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every stored address with all its fields, in file order.
    std::vector<std::string> storedAddresses()
    {
        runtime::ThreadData reader;
        runtime::ScopedThreadData use(reader);
        st::TableFile& file = st::tableFor<core::Adressen>();
        EXPECT_EQ(file.open(core::SharedOpenMode), 0);
        std::vector<std::string> rows;
        file.set();
        while (file.next() == 0) {
            std::string row;
            for (const st::FieldBase* field : file.record().fields())
                row += clip(runtime::valueToText(field->value())) + "|";
            rows.push_back(row);
        }
        file.close();
        return rows;
    }
    // The main list's row of the address named `name`; 0 when none shows it.
    int rowOf(const std::string& name) const
    {
        for (int row = 1; row <= source(w::List).rowCount(); ++row)
            if (cell(w::List, row, addresses::AddressRow::Name) == name)
                return row;
        return 0;
    }
    std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (int row = 1; row <= source(w::List).rowCount(); ++row)
            names.push_back(cell(w::List, row, addresses::AddressRow::Name));
        return names;
    }

    // ---- The mouse, as the user has it ------------------------------------
    void clickRow(int list, int row)
    {
        ASSERT_TRUE(driver.clickRow(*window, list, row));
        driver.settle();
        ASSERT_EQ(window->choice(list), row);
    }
    void clickTab(int tab)
    {
        ASSERT_TRUE(driver.clickTab(*window, w::Sheet, tab));
        driver.settle();
    }
    void click(int button)
    {
        ASSERT_TRUE(driver.click(*window, button));
        driver.settle();
    }

    // The user's other window: a second master window, on a thread of its
    // own; `window` stays the first one.
    ui::Window* openOtherWindow()
    {
        ui::Window* const here = window;
        openMaster();
        window = here;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* open : thread->windows())
                if (open->isOpen() && open != here && open->decl().label == here->decl().label)
                    return open;
        return nullptr;
    }
    // The window system activates `of`, as a click on it does.
    void bringForward(ui::Window& of)
    {
        QWidget* top = of.control(w::List)->widget()->window();
        top->raise();
        top->activateWindow();
        driver.runUntil([top] { return QApplication::activeWindow() == top; });
        driver.settle();
    }

    static std::string retrievalError(const char* table)
    {
        return std::string("Record Retrieval Error: Error: (Record Not Available (33)) attempting to access a "
                           "record from the ")
            + table + " file.  Returning to previous window.";
    }
};

TEST_F(MasterWindows, EveryMoveInTheMainListReloadsTheNineListsFromTheirFirstEntry)
{
    fill();
    openMaster();
    ASSERT_EQ(selectedNumber(), 17) << "the name order starts at Adler";
    const auto expectEntriesOf = [&](int owner, const std::string& shownCaption) {
        SCOPED_TRACE(owner);
        for (const ChildKind kind : addresses::MasterListOrder) {
            SCOPED_TRACE(addresses::MasterChildList(kind).label);
            const int list = w::ChildControls(kind).list;
            if (owner == 9) {
                EXPECT_EQ(source(list).rowCount(), 0);
                EXPECT_TRUE(window->control(w::ChildControls(kind).insertButton)->isEnabled());
                EXPECT_FALSE(window->control(w::ChildControls(kind).changeButton)->isEnabled());
                continue;
            }
            ASSERT_EQ(source(list).rowCount(), 2);
            EXPECT_EQ(window->choice(list), 1);
            // Every list ends with the owning number.
            const int last = kind == ChildKind::Postal ? 7 : kind == ChildKind::Contact ? 9 : kind == ChildKind::Bank ? 3 : 2;
            EXPECT_EQ(cell(list, 2, last), std::to_string(owner));
        }
        EXPECT_EQ(caption(w::PrimaryGroup), shownCaption);
        EXPECT_EQ(shown(w::PTel), "0211 " + std::to_string(owner));
        EXPECT_TRUE(window->control(w::Dial)->isEnabled()) << "the address has a number";
    };
    expectEntriesOf(17, "[Vor17 Adler Firma17]");
    EXPECT_EQ(texts(ChildKind::Phone), (std::vector<std::string>{"E171", "E172"}));

    // A child list's own selection is forgotten when the address changes.
    window->control(w::PhoneList)->setChoice(2);
    post(ui::EVENT::NewSelection, w::PhoneList);
    post(ui::EVENT::ScrollDown, w::List);
    ASSERT_EQ(selectedNumber(), 5);
    expectEntriesOf(5, "[Vor5 Braun Braun && Co]"); // the ampersand is no hot key
    EXPECT_EQ(texts(ChildKind::Phone), (std::vector<std::string>{"E51", "E52"}));
    pick(3);
    ASSERT_EQ(selectedNumber(), 9);
    expectEntriesOf(9, "[Vor9 Cramer Firma9]");
    post(ui::EVENT::PageUp, w::List);
    ASSERT_EQ(selectedNumber(), 17);
    expectEntriesOf(17, "[Vor17 Adler Firma17]");
    // The name order's locator: a typed "b" finds Braun.
    ui::EventDetails typed;
    typed.keyCode = runtime::ui::KeyCodes::KeyA + 1;
    typed.keyChar = 'b';
    driver.post(*window, ui::EVENT::AlertKey, w::List, typed);
    driver.settle();
    ASSERT_EQ(selectedNumber(), 5);
    expectEntriesOf(5, "[Vor5 Braun Braun && Co]");
    EXPECT_TRUE(program.boxes().empty());
}

TEST_F(MasterWindows, PTakesTheSelectedEntryAsThePrimaryValueAndWritesTheAddress)
{
    fill();
    // A 25-character number; only its first 20 fit the address.
    station.add<core::AdressPhone>({[](core::AdressPhone& r) {
        r.ADRESSNR = 17;
        r.BESCHREIBUNG = "A-Lang";
        r.NUMMER = "0049 211 123456789 - 1234";
    }});
    openMaster();
    ASSERT_EQ(selectedNumber(), 17);
    ASSERT_EQ(texts(ChildKind::Phone).back(), "A-Lang");
    window->control(w::PhoneList)->setChoice(3);
    post(ui::EVENT::NewSelection, w::PhoneList);
    // Another station renames the address before the button is pressed.
    station.find<core::Adressen>("ADRESSNR", "17", [](core::Adressen&) {});
    {
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<core::Adressen>();
        ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        file.record<core::Adressen>().ADRESSNR = 17;
        ASSERT_EQ(file.get(file.record<core::Adressen>().KEYADRESSNR), 0);
        file.record<core::Adressen>().NAME = "Adler-Neu";
        ASSERT_EQ(file.put(), 0);
        file.close();
    }

    press(w::PrimaryPhone);

    EXPECT_TRUE(program.boxes().empty());
    EXPECT_EQ(stored<core::Adressen>(17, "TEL"), "0049 211 123456789 -");
    EXPECT_EQ(stored<core::Adressen>(17, "NAME"), "Adler-Neu");
    EXPECT_NE(stored<core::Adressen>(17, "GEÄNDERTAM"), "0");
    EXPECT_EQ(shown(w::PTel), "0049 211 123456789 -");
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Tel), "0049 211 123456789 -");

    // The postal address with its second street line but not its type,
    // from the selected row.
    window->control(w::PostalList)->setChoice(2);
    post(ui::EVENT::NewSelection, w::PostalList);
    press(w::PrimaryPostal);
    EXPECT_EQ(stored<core::Adressen>(17, "STRASSE2"), "Hinterhaus E172");
    EXPECT_EQ(stored<core::Adressen>(17, "ORT"), "OrtE172");
    EXPECT_EQ(shown(w::POrt), "OrtE172");
    EXPECT_EQ(shown(w::PPlz), "4172");
    EXPECT_EQ(window->choice(w::PostalList), 1) << "every list starts at its first entry again";

    press(w::PrimaryBank);
    EXPECT_EQ(shown(w::Bank), "E171");
    EXPECT_EQ(shown(w::KontoNr), "KTOE171");
    EXPECT_TRUE(program.boxes().empty());
}

TEST_F(MasterWindows, PBesideAnEmptyListReportsItAndLeavesTheFileAsItWas)
{
    fill();
    openMaster();
    pick(3); // Cramer: no entries
    ASSERT_EQ(selectedNumber(), 9);
    const std::string before = fileBytes("ADRESSEN.TPS");
    std::vector<std::string> expected;
    for (const ChildKind kind : {ChildKind::Phone, ChildKind::Fax, ChildKind::EMail, ChildKind::Web,
                                 ChildKind::Postal, ChildKind::Bank}) {
        SCOPED_TRACE(addresses::MasterChildList(kind).label);
        press(w::PrimaryButton(kind));
        expected.push_back("Achtung: Keine Daten vorhanden !");
        EXPECT_EQ(program.boxes(), expected);
    }
    EXPECT_EQ(fileBytes("ADRESSEN.TPS"), before);
}

TEST_F(MasterWindows, PWhileAnotherStationLocksTheAddressesWritesNothing)
{
    fill();
    openMaster();
    const std::string before = fileBytes("ADRESSEN.TPS");
    testsupport::LockingProcess exporter(dir.file("ADRESSEN.TPS"));
    ASSERT_TRUE(exporter.locked());
    const auto start = std::chrono::steady_clock::now();
    press(w::PrimaryFax);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    EXPECT_EQ(program.boxes(),
              std::vector<std::string>{"Transaktions Fehler: Daten konten nicht geschrieben werden"});
    EXPECT_EQ(fileBytes("ADRESSEN.TPS"), before);
    EXPECT_EQ(shown(w::PFax), "") << "the stored value is shown again";
}

TEST_F(MasterWindows, PAfterAnotherStationRewroteTheReReadAddressWritesNothingAndShowsTheStoredValues)
{
    fill();
    openMaster();
    ASSERT_EQ(selectedNumber(), 17);
    // Another station locks the address table and, a second later, renames
    // the address: by then "P" has re-read it and waits for the lock.
    const std::string command = std::string(KORV_OTHERSTATION) + " 17 Adler-Neu 1000";
    FILE* other = popen(command.c_str(), "r");
    ASSERT_NE(other, nullptr);
    char line[64] = {};
    const bool locked = std::fgets(line, sizeof line, other) != nullptr && std::string(line) == "locked\n";
    if (!locked)
        pclose(other);
    ASSERT_TRUE(locked) << line;

    // The box is held open, so its moment is the refusal's, not that of the
    // refresh after it.
    program.responder.hold(true);
    driver.post(*window, ui::EVENT::Accepted, w::PrimaryPhone);
    ASSERT_TRUE(driver.runUntil([&] { return !program.responder.pending().empty(); }));
    const auto refused = std::chrono::steady_clock::now().time_since_epoch();
    std::string said;
    while (std::fgets(line, sizeof line, other))
        said += line;
    EXPECT_EQ(pclose(other), 0) << said;
    long long unlocked = 0;
    ASSERT_EQ(std::sscanf(said.c_str(), "put 0\nunlocked %lld\n", &unlocked), 1) << said;
    program.responder.answerPending(ui::BUTTON::OK);
    program.responder.hold(false);
    driver.settle();

    // Refused by the write after the other station let go, not by the end of
    // the wait for its lock, however slowly a busy machine ran either side.
    EXPECT_GT(std::chrono::nanoseconds(refused).count(), unlocked);
    EXPECT_EQ(program.boxes(),
              std::vector<std::string>{"Transaktions Fehler: Daten konten nicht geschrieben werden"});
    EXPECT_EQ(stored<core::Adressen>(17, "NAME"), "Adler-Neu");
    EXPECT_EQ(stored<core::Adressen>(17, "TEL"), "0211 17");
    EXPECT_EQ(stored<core::Adressen>(17, "GEÄNDERTAM"), "0");
    // The window shows the address as stored again, the other's name with it.
    EXPECT_EQ(shown(w::PTel), "0211 17");
    ASSERT_EQ(selectedNumber(), 17);
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Name), "Adler-Neu");
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Tel), "0211 17");
}

TEST_F(MasterWindows, AChildEntryIsFiledUnderTheSelectedAddress)
{
    fill();
    openMaster();
    ASSERT_EQ(selectedNumber(), 17);
    press(w::ChildControls(ChildKind::Fax).insertButton);
    ui::Window* form = topWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form, window) << ::testing::PrintToString(program.boxes());
    EXPECT_EQ(titleOf(*form), "Faxnummer erfassen");
    driver.type(*form, ef::Field(0), "A-Neu");
    driver.type(*form, ef::Field(1), "0211 99");
    driver.press(*form, ef::Save);
    driver.runUntil([&] { return topWindow() == window; });
    driver.settle();
    EXPECT_EQ(stored<core::AdressFax>(17, "ADRESSNR"), "17");
    EXPECT_EQ(texts(ChildKind::Fax), (std::vector<std::string>{"E171", "E172", "A-Neu"}));
    EXPECT_EQ(window->choice(w::FaxList), 3);
}

// Another station deletes the address while an entry for it is being typed:
// saved, the entry would belong to no address, and later to the next one
// given that number. Nothing is written and the user is told.
TEST_F(MasterWindows, AnEntryForAnAddressAnotherStationDeletedMeanwhileIsNotWritten)
{
    fill();
    openMaster();
    const struct {
        ChildKind kind;
        const char* name;    // the address selected
        const char* command; // what the other station does while the form is open
        std::function<std::vector<std::string>()> owners;
    } cases[] = {
        {ChildKind::Phone, "Adler", "delete-address 17", [this] { return station.column<core::AdressPhone>("ADRESSNR"); }},
        {ChildKind::EMail, "Braun", "delete-address 5", [this] { return station.column<core::AdressEMail>("ADRESSNR"); }},
        {ChildKind::Bank, "Cramer", "delete-address 9", [this] { return station.column<core::AdressBank>("ADRESSNR"); }},
    };
    std::vector<std::string> boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickTab(w::GeneralTab);
        clickRow(w::List, rowOf(c.name));
        press(w::ChildControls(c.kind).insertButton);
        ui::Window* form = topWindow();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form, window) << ::testing::PrintToString(program.boxes());
        ASSERT_EQ(otherStation(c.command), "deleted 0\n");
        const std::vector<std::string> owners = c.owners();

        driver.type(*form, ef::Field(0), "Neu");
        driver.press(*form, ef::Save);
        driver.runUntil([&] { return topWindow() == window; });
        driver.settle();

        EXPECT_EQ(c.owners(), owners) << "no entry written";
        boxes.push_back("Achtung: Die Adresse ist nicht mehr vorhanden !");
        EXPECT_EQ(program.boxes(), boxes);
    }
    EXPECT_TRUE(listedNames().empty()) << ::testing::PrintToString(listedNames());
}

// Another station deletes the entry whose form is open here. Saving it then
// cannot succeed however often it is tried: the form says that another
// station deleted the record, asks nothing, closes, and the list no longer
// shows the entry; nothing is written.
TEST_F(MasterWindows, SavingAnEntryAnotherStationDeletedMeanwhileSaysSoAndAsksNothing)
{
    fill();
    openMaster();
    const struct {
        const char* what;
        ChildKind kind;
        int row;              // of Braun's entries
        int button;           // that opens the form
        const char* command;  // what the other station does while the form is open
        std::vector<std::string> textsAfter;
    } cases[] = {
        {"a change of a telephone entry", ChildKind::Phone, 2, w::ChildControls(ChildKind::Phone).changeButton,
         "delete-phone 5 '052 4711'", {"E51"}},
        {"a delete of a fax entry", ChildKind::Fax, 1, w::ChildControls(ChildKind::Fax).deleteButton,
         "delete-fax 5 '051 4711'", {"E52"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickTab(w::GeneralTab);
        clickRow(w::List, rowOf("Braun"));
        clickTab(w::CommunicationTab);
        clickRow(w::ChildControls(c.kind).list, c.row);
        click(c.button);
        ui::Window* form = topWindow();
        ASSERT_NE(form, window) << ::testing::PrintToString(program.boxes());
        if (c.kind == ChildKind::Phone) {
            driver.type(*form, ef::Field(1), "0999 1");
            driver.settle();
        }
        ASSERT_EQ(otherStation(c.command), "deleted 0\n");
        const auto phones = station.column<core::AdressPhone>("NUMMER");
        const auto faxes = station.column<core::AdressFax>("NUMMER");
        const std::size_t boxes = program.boxes().size();

        ASSERT_TRUE(driver.click(*form, ef::Save));
        driver.runUntil([&] { return topWindow() == window; });
        driver.settle();

        ASSERT_EQ(topWindow(), window) << "the form closed";
        const std::vector<std::string> shown = program.boxes();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + std::ptrdiff_t(boxes), shown.end()),
                  std::vector<std::string>{std::string(core::RecordGoneCaption) + ": " + core::RecordGoneMessage});
        EXPECT_EQ(texts(c.kind), c.textsAfter);
        EXPECT_EQ(window->choice(w::ChildControls(c.kind).list), 1);
        EXPECT_EQ(station.column<core::AdressPhone>("NUMMER"), phones) << "nothing written";
        EXPECT_EQ(station.column<core::AdressFax>("NUMMER"), faxes) << "nothing written";
    }
}

// Another station is entering a new address: its form is open, the blank
// address stored and held. That station may yet give the address up, and
// every entry of it with it, so this window adds no entry to it and says
// why, as for any held record. Once given up, nothing of it is left and
// nothing of the other addresses lost; once saved, it takes entries as any.
TEST_F(MasterWindows, AnAddressAnotherStationIsStillEnteringTakesNoEntries)
{
    fill();
    openMaster();
    const auto entries = [this] {
        return std::vector<std::vector<std::string>>{
            station.column<core::Ansprechpartner>("ADRESSNR"), station.column<core::AdressPhone>("ADRESSNR"),
            station.column<core::AdressFax>("ADRESSNR"),       station.column<core::AdressEMail>("ADRESSNR"),
            station.column<core::AdressWWW>("ADRESSNR"),       station.column<core::AdressBank>("ADRESSNR"),
            station.column<core::AdressUser>("ADRESSNR"),      station.column<core::AdressDates>("ADRESSNR"),
            station.column<core::AdressAdress>("ADRESSNR")};
    };
    const auto before = entries();
    {
        StationProcess other("enter-address");
        ASSERT_EQ(other.said(), "entering 18");
        post(ui::EVENT::ScrollTop, w::List);
        ASSERT_EQ(listedNames(), (std::vector<std::string>{"", "Adler", "Braun", "Cramer"}));
        clickRow(w::List, 1);
        ASSERT_EQ(selectedNumber(), 18);
        std::vector<std::string> told;
        for (const ChildKind kind : addresses::MasterListOrder) {
            SCOPED_TRACE(addresses::MasterChildList(kind).label);
            press(w::ChildControls(kind).insertButton);
            EXPECT_EQ(topWindow(), window) << "no form";
            told.push_back("Netzwerk-Nachricht: Datensatz ist in Bearbeitung...");
            EXPECT_EQ(program.boxes(), told);
            EXPECT_EQ(selectedNumber(), 18);
        }
        other.tell("cancel");
        EXPECT_EQ(other.rest(), "ended 2\n");
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(stored<core::Adressen>(18, "ADRESSNR"), "");

    StationProcess again("enter-address");
    ASSERT_EQ(again.said(), "entering 18");
    again.tell("save Neu");
    EXPECT_EQ(again.rest(), "ended 1\n");
    post(ui::EVENT::ScrollTop, w::List);
    clickRow(w::List, rowOf("Neu"));
    ASSERT_EQ(selectedNumber(), 18);
    press(w::ChildControls(ChildKind::Fax).insertButton);
    ui::Window* form = topWindow();
    ASSERT_NE(form, window) << ::testing::PrintToString(program.boxes());
    driver.type(*form, ef::Field(1), "0211 18");
    driver.press(*form, ef::Save);
    driver.runUntil([&] { return topWindow() == window; });
    driver.settle();
    EXPECT_EQ(stored<core::AdressFax>(18, "NUMMER"), "0211 18");
}

// Without a window (benchmarks drive them so) the lists follow the main
// list's step alike: every child list reloads for the new address from its
// first entry, and the primary values follow.
TEST_F(MasterWindows, WithoutAWindowTheChildListsFollowTheMainListsStep)
{
    fill();
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    core::Tables& t = core::tables();
    std::vector<core::TableId> tables{core::TableId::Adressen};
    for (const ChildKind kind : addresses::MasterListOrder)
        tables.push_back(addresses::MasterChildList(kind).table);
    for (const core::TableId id : tables)
        ASSERT_EQ(t.file(id).open(core::SharedOpenMode), 0);
    {
        addresses::MasterLists lists;
        lists.BindNames();
        const auto expectEntriesOf = [&](int owner, int entries) {
            SCOPED_TRACE(owner);
            ASSERT_EQ(t.ADR.ADRESSNR.get(), owner);
            EXPECT_EQ(lists.shown().PTEL, "0211 " + std::to_string(owner));
            for (const ChildKind kind : addresses::MasterListOrder) {
                SCOPED_TRACE(addresses::MasterChildList(kind).label);
                const auto& decl = addresses::MasterChildList(kind);
                EXPECT_EQ(lists.child(kind).engine().RecordsInQueue(), entries);
                EXPECT_EQ(lists.child(kind).engine().CurrentChoice(), entries > 0 ? 1 : 0);
                if (entries > 0)
                    EXPECT_EQ(runtime::valueToNumber(decl.owner(t).value()), owner) << "the first entry in the buffer";
            }
        };
        lists.RedisplayStep();
        expectEntriesOf(17, 2);
        EXPECT_EQ(clip(t.ADRPHO.BESCHREIBUNG.get()), "E171");
        for (const auto& [owner, entries] : {std::pair{5, 2}, std::pair{9, 0}}) {
            lists.list().engine().HandleScrollEvent(core::lists::ScrollRowDown);
            lists.list().engine().RowSelected();
            lists.RedisplayStep();
            expectEntriesOf(owner, entries);
        }
    }
    for (const core::TableId id : tables)
        t.file(id).close();
    EXPECT_TRUE(program.boxes().empty());
}

// Without an address in the main list, or with one another station deleted
// meanwhile, a new entry would belong to no address.
TEST_F(MasterWindows, AChildInsertNeedsAStoredSelectedAddress)
{
    fill();
    openMaster();
    // Another station deletes the selected address.
    {
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<core::Adressen>();
        ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        file.record<core::Adressen>().ADRESSNR = 17;
        ASSERT_EQ(file.get(file.record<core::Adressen>().KEYADRESSNR), 0);
        ASSERT_EQ(file.del(), 0);
        file.close();
    }
    const auto faxes = station.column<core::AdressFax>("ADRESSNR");
    press(w::ChildControls(ChildKind::Fax).insertButton);
    EXPECT_EQ(topWindow(), window) << "no form";
    EXPECT_EQ(program.boxes(), std::vector<std::string>{"Achtung: Die Adresse ist nicht mehr vorhanden !"});
    EXPECT_EQ(selectedNumber(), 5) << "the refresh moved on to a stored address";

    // A category that no address has: the main list is empty.
    auto* box = qobject_cast<QComboBox*>(window->control(w::CategoryChoice)->widget());
    ASSERT_NE(box, nullptr);
    const int leer = box->findText("Leer");
    ASSERT_GE(leer, 0);
    box->setCurrentIndex(leer);
    emit box->activated(leer);
    driver.settle();
    ASSERT_EQ(source(w::List).rowCount(), 0);
    press(w::ChildControls(ChildKind::Phone).insertButton);
    EXPECT_EQ(topWindow(), window) << "no form";
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{"Achtung: Die Adresse ist nicht mehr vorhanden !",
                                                         "Achtung: Keine Adresse ausgewählt !"}));
    EXPECT_EQ(station.column<core::AdressFax>("ADRESSNR"), faxes);
}

// Another station deletes the address, or the telephone entry, selected
// here; "P" beside the phone list then must write nothing: not the address
// (the file's current record was another one, the last row the list read)
// and not a number that is no longer stored.
TEST_F(MasterWindows, PForAnAddressOrEntryAnotherStationDeletedWritesNothing)
{
    fill();
    openMaster();
    const struct {
        const char* what;
        const char* name;    // the address selected
        const char* command; // what the other station does
        const char* table;   // whose record could not be read again
        std::vector<std::string> namesAfter;
        std::vector<std::string> phonesAfter; // of the address then selected
    } cases[] = {
        {"the telephone entry", "Adler", "delete-phone 17 '0172 4711'", "AdressPhone", {"Adler", "Braun", "Cramer"},
         {"E171"}},
        {"the address", "Braun", "delete-address 5", "Adressen", {"Adler", "Cramer"}, {}},
    };
    std::vector<std::string> boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickTab(w::GeneralTab);
        clickRow(w::List, rowOf(c.name));
        clickTab(w::CommunicationTab);
        clickRow(w::PhoneList, 2);
        ASSERT_EQ(otherStation(c.command), "deleted 0\n");
        const std::vector<std::string> stored = storedAddresses();

        click(w::PrimaryPhone);

        boxes.push_back(retrievalError(c.table));
        EXPECT_EQ(program.boxes(), boxes);
        EXPECT_EQ(storedAddresses(), stored) << "no address written";
        EXPECT_EQ(listedNames(), c.namesAfter);
        if (!c.phonesAfter.empty()) {
            EXPECT_EQ(texts(ChildKind::Phone), c.phonesAfter) << "the deleted entry has left the list";
        }
    }
    // What is still stored is as it was: Cramer, the last row of the page,
    // kept its own values.
    EXPECT_EQ(stored<core::Adressen>(9, "NAME"), "Cramer");
    EXPECT_EQ(stored<core::Adressen>(9, "TEL"), "0211 9");
    EXPECT_EQ(stored<core::Adressen>(17, "TEL"), "0211 17");
}

// Another station writes thousands of addresses in one transaction (a
// category renamed) and keeps it open: this station reads on. "Ref." shows
// the addresses as stored, then, once the other station has committed, its
// change; the window keeps its selection and its marks throughout.
TEST_F(MasterWindows, RefReadsOnWhileAnotherStationHoldsALongWrite)
{
    fill();
    std::vector<std::function<void(core::Adressen&)>> many;
    for (int i = 1; i <= 12000; ++i)
        many.push_back([i](core::Adressen& r) {
            r.ADRESSNR = 100 + i;
            r.NAME = "Zander " + std::to_string(10000 + i);
            r.VORNAME = "Vor" + std::to_string(i);
            r.ORT = "Kiel";
            r.KATEGORIE = "Kunde";
        });
    station.add<core::Adressen>(many);
    openMaster();
    clickRow(w::List, rowOf("Braun"));
    click(w::Mark);
    const int braun = rowOf("Braun");
    ASSERT_EQ(cell(w::List, braun, addresses::AddressRow::Mark), "1");
    const std::size_t boxes = program.boxes().size();

    StationProcess other("long-write Kunde Stammkunde");
    ASSERT_EQ(other.said(), "written 12003");
    // The pages it changed (their old contents are in its journal) are many
    // more than a connection's cache held before it wrote them out early.
    EXPECT_GT(std::filesystem::file_size(dir.file("ADRESSEN.TPS-journal")), std::uintmax_t(4) << 20);
    click(w::Refresh);
    ASSERT_TRUE(stillOpen(window)) << ::testing::PrintToString(program.boxes());
    EXPECT_EQ(program.boxes().size(), boxes) << ::testing::PrintToString(program.boxes());
    EXPECT_EQ(window->choice(w::List), braun);
    EXPECT_EQ(cell(w::List, braun, addresses::AddressRow::Mark), "1");
    EXPECT_EQ(cell(w::List, braun, addresses::AddressRow::Kategorie), "Kunde") << "as stored until the commit";

    other.tell("commit");
    ASSERT_EQ(other.said(), "committed 0");
    click(w::Refresh);
    EXPECT_EQ(program.boxes().size(), boxes);
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Name), "Braun");
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Kategorie), "Stammkunde");
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Mark), "1");
}

// Another station's commit keeps the address file busy for longer than a
// read waits: "Ref." and a scroll say that the data is busy, and the window
// stays as it was, with its rows, selection and marks; the refresh of the
// window gaining the focus keeps it silently. Once the commit is over, "Ref."
// reads again.
TEST_F(MasterWindows, AListThatCannotBeReadForAnotherStationsCommitKeepsItsWindow)
{
    fill();
    openMaster();
    ui::Window* const elsewhere = openOtherWindow();
    ASSERT_NE(elsewhere, nullptr);
    bringForward(*window);
    clickRow(w::List, rowOf("Braun"));
    click(w::Mark);
    const std::vector<std::string> names = listedNames();
    const int braun = rowOf("Braun");
    const std::string busy = std::string(core::lists::DataBusyCaption) + ": " + core::lists::DataBusyMessage;
    {
        testsupport::LockingProcess committing({testsupport::LockingProcess::fileBusy("ADRESSEN.TPS")});
        ASSERT_TRUE(committing.locked());
        const struct {
            const char* what;
            std::function<void()> act;
            bool told;
        } cases[] = {
            {"Ref.", [&] { click(w::Refresh); }, true},
            {"page down", [&] { post(ui::EVENT::PageDown, w::List); }, true},
            {"the window gaining the focus", [&] { bringForward(*elsewhere); bringForward(*window); }, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const std::size_t boxes = program.boxes().size();
            c.act();
            ASSERT_TRUE(stillOpen(window)) << ::testing::PrintToString(program.boxes());
            if (c.told) {
                ASSERT_EQ(program.boxes().size(), boxes + 1) << ::testing::PrintToString(program.boxes());
                EXPECT_EQ(program.boxes().back(), busy);
            } else {
                EXPECT_EQ(program.boxes().size(), boxes) << ::testing::PrintToString(program.boxes());
            }
            EXPECT_EQ(listedNames(), names);
            EXPECT_EQ(window->choice(w::List), braun);
            EXPECT_EQ(cell(w::List, braun, addresses::AddressRow::Mark), "1");
        }
    }
    const std::size_t boxes = program.boxes().size();
    ASSERT_EQ(otherStation("delete-address 9"), "deleted 0\n");
    click(w::Refresh);
    EXPECT_EQ(program.boxes().size(), boxes);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Adler", "Braun"})) << "read again";
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Name), "Braun");
    EXPECT_EQ(cell(w::List, window->choice(w::List), addresses::AddressRow::Mark), "1");
}

// A change, delete, mark or dial of a record another station deleted meanwhile is
// refused, and the list then no longer shows the record.
TEST_F(MasterWindows, AnEditOfARecordAnotherStationDeletedIsRefusedAndItsRowGoes)
{
    fill();
    int formCalls = 0;
    core::RegisterAddressForm([&formCalls] { ++formCalls; });
    int exports = 0;
    core::RegisterAddressExport([&exports] { ++exports; });
    const Dialled dial;
    const std::vector<std::string>& dialled = dial.numbers;
    openMaster();
    const struct {
        const char* what;
        int tab;
        int list;
        const char* address; // selected in the main list first
        int row;             // then selected in `list`
        const char* command;
        int button;
        const char* table;
        std::function<void()> expectAfter;
    } cases[] = {
        {"Bearbeiten of a telephone entry", w::CommunicationTab, w::PhoneList, "Braun", 2, "delete-phone 5 '052 4711'",
         w::ChildControls(ChildKind::Phone).changeButton, "AdressPhone",
         [&] {
             EXPECT_EQ(texts(ChildKind::Phone), std::vector<std::string>{"E51"});
             EXPECT_EQ(window->choice(w::PhoneList), 1);
         }},
        {"Löschen of a telephone entry", w::CommunicationTab, w::PhoneList, "Braun", 1, "delete-phone 5 '051 4711'",
         w::ChildControls(ChildKind::Phone).deleteButton, "AdressPhone",
         [&] {
             EXPECT_TRUE(texts(ChildKind::Phone).empty());
             EXPECT_FALSE(window->control(w::ChildControls(ChildKind::Phone).changeButton)->isEnabled());
         }},
        {"Bearbeiten of an address", w::GeneralTab, w::List, "Braun", 0, "delete-address 5", w::Change, "Adressen",
         [&] {
             EXPECT_EQ(listedNames(), (std::vector<std::string>{"Adler", "Cramer"}));
             EXPECT_EQ(selectedNumber(), 9) << "the row that took its place";
         }},
        {"Anrufen of a telephone entry", w::CommunicationTab, w::PhoneList, "Adler", 2, "delete-phone 17 '0172 4711'",
         w::DialPhone, "AdressPhone",
         [&] {
             EXPECT_EQ(texts(ChildKind::Phone), std::vector<std::string>{"E171"});
             EXPECT_TRUE(dialled.empty()) << "the deleted number was dialled: " << dialled.front();
         }},
        {"Markieren of an address", w::GeneralTab, w::List, "Adler", 0, "delete-address 17", w::Mark, "Adressen",
         [&] {
             EXPECT_EQ(listedNames(), std::vector<std::string>{"Cramer"});
             click(w::Export);
             EXPECT_EQ(program.boxes().back(), "DatenExport: Keine Datensätze markiert") << "nothing was marked";
             EXPECT_EQ(exports, 0);
         }},
        {"Anrufen of an address", w::GeneralTab, w::List, "Cramer", 0, "delete-address 9", w::Dial, "Adressen",
         [&] {
             EXPECT_TRUE(listedNames().empty());
             EXPECT_TRUE(dialled.empty()) << "the deleted address was dialled: " << dialled.front();
         }},
    };
    std::size_t boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickTab(w::GeneralTab);
        clickRow(w::List, rowOf(c.address));
        clickTab(c.tab);
        if (c.row != 0)
            clickRow(c.list, c.row);
        ASSERT_EQ(otherStation(c.command), "deleted 0\n");

        click(c.button);

        EXPECT_EQ(topWindow(), window) << "no form";
        EXPECT_EQ(formCalls, 0) << "no form";
        ASSERT_GT(program.boxes().size(), boxes);
        EXPECT_EQ(program.boxes()[boxes], retrievalError(c.table));
        c.expectAfter();
        boxes = program.boxes().size();
    }
}

// The user works in another window while another station deletes what is
// selected here; the click on a button of this window brings it forward, and
// its refresh on gaining the focus selects the row that took the deleted
// record's place before the click arrives. The click must act on nothing:
// not write the neighbour's values, not open a form on it.
TEST_F(MasterWindows, AClickThatBringsTheWindowForwardNeverActsOnTheRowThatTookADeletedRecordsPlace)
{
    fill();
    int formCalls = 0;
    core::RegisterAddressForm([&formCalls] { ++formCalls; });
    openMaster();
    ui::Window* const here = window;
    ui::Window* const elsewhere = openOtherWindow();
    ASSERT_NE(elsewhere, nullptr);
    const struct {
        const char* what;
        const char* address; // selected here
        int phoneRow;        // then selected in the phone list; 0: stay on the general tab
        const char* command; // the other station's
        int button;
        const char* table;   // whose record the message names
        const char* selectedAfter;
        std::vector<std::string> phonesAfter;
        bool clickAgain; // the row now selected is the user's: a second click acts on it
    } cases[] = {
        {"P of a telephone entry", "Braun", 2, "delete-phone 5 '052 4711'", w::PrimaryPhone, "AdressPhone", "Braun",
         {"E51"}, true},
        {"P of an address", "Adler", 2, "delete-address 17", w::PrimaryPhone, "Adressen", "Braun", {"E51"}, false},
        {"Bearbeiten of an address", "Braun", 0, "delete-address 5", w::Change, "Adressen", "Cramer", {}, false},
    };
    std::size_t boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickTab(w::GeneralTab);
        clickRow(w::List, rowOf(c.address));
        if (c.phoneRow != 0) {
            clickTab(w::CommunicationTab);
            clickRow(w::PhoneList, c.phoneRow);
        }
        bringForward(*elsewhere);
        driver.settle();
        ASSERT_EQ(otherStation(c.command), "deleted 0\n");
        const std::vector<std::string> before = storedAddresses();

        bringForward(*here);
        driver.settle();
        ASSERT_EQ(rowOf(c.selectedAfter), window->choice(w::List)) << "the refresh took the deleted row away";
        click(c.button);

        EXPECT_EQ(storedAddresses(), before) << "nothing written";
        EXPECT_EQ(formCalls, 0) << "no form";
        ASSERT_GT(program.boxes().size(), boxes);
        EXPECT_EQ(program.boxes()[boxes], retrievalError(c.table));
        EXPECT_EQ(program.boxes().size(), boxes + 1);
        boxes = program.boxes().size();
        EXPECT_EQ(texts(ChildKind::Phone), c.phonesAfter);
        if (c.clickAgain) {
            click(c.button);
            EXPECT_EQ(program.boxes().size(), boxes);
            EXPECT_EQ(stored<core::Adressen>(5, "TEL"), "051 4711");
        }
    }
}

TEST_F(MasterWindows, ScrolledSidewaysTheMainListKeepsItsIdentifyingColumnsInView)
{
    fill();
    openMaster();
    auto* table = qobject_cast<QTableView*>(window->control(w::List)->widget());
    ASSERT_NE(table, nullptr);
    expectIdentifyingColumnsStayInPlace(driver, *table);
}

TEST_F(MasterWindows, AResizedOrMaximisedWindowGrowsItsLists)
{
    fill();
    const ChildWindowFrame frame(driver);
    ASSERT_TRUE(frame.open());
    openMaster();
    expectListsFollowTheWindowsSize(driver, *window, w::List, w::Insert, [&] { return source(w::List).rowCount(); },
                                    false);
}

// The user selects the second telephone entry, works in another window and
// comes back with a click on "P": the refresh of the window gaining the
// focus keeps the entry selected, and "P" takes it, not the first one.
TEST_F(MasterWindows, AClickOnPThatBringsTheWindowForwardTakesTheEntryTheUserSelected)
{
    fill();
    openMaster();
    ui::Window* const elsewhere = openOtherWindow();
    ASSERT_NE(elsewhere, nullptr);
    clickRow(w::List, rowOf("Adler"));
    clickTab(w::CommunicationTab);
    clickRow(w::PhoneList, 2);
    bringForward(*elsewhere);
    bringForward(*window);
    EXPECT_EQ(window->choice(w::PhoneList), 2);
    click(w::PrimaryPhone);
    EXPECT_TRUE(program.boxes().empty()) << ::testing::PrintToString(program.boxes());
    EXPECT_EQ(stored<core::Adressen>(17, "TEL"), "0172 4711");
}

} // namespace
} // namespace addresstest
