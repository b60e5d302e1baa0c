// The address table and the address form together, wired as the program
// wires them: the list's buttons, keys and double click open the real form,
// and what the user does there comes back in the list and in the files.
#include "addresses/adressmaster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <map>

#include "addressform_fixture.h"
#include "addresslist_fixture.h"
#include "../support/readonlyfolder.h"
#include "addresses/entryforms.h"
#include "core/mainframe.h"
#include "core/marks.h"
#include "runtime/text/dates.h"

namespace addresstest {
namespace {

namespace af = addresses::AdressForm;

const runtime::text::LocalDateTime kMoment{2026, 3, 5, 10, 30, 15, 0};

class ListAndForm : public AddressWindows {
public:
    runtime::text::ScopedTestClock clock{kMoment};
    const std::string today = std::to_string(runtime::text::date(3, 5, 2026));
    const std::string now = std::to_string(runtime::text::timeOf(10, 30, 15));

    ListAndForm()
    {
        core::makeShippedTables(shippedDataDir().string(), dir.path().string());
        std::vector<std::function<void(core::Anrede&)>> salutations;
        for (const char* anrede : {"Herr", "Frau"})
            salutations.push_back([anrede](core::Anrede& r) { r.ANREDE = anrede; });
        station.add<core::Anrede>(salutations);
        core::RegisterAddressForm(addresses::UpdateAdressen);
        fill();
    }

    // The open address form, nullptr when none is.
    ui::Window* form() const
    {
        ui::Window* found = nullptr;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* open : thread->windows())
                if (open->isOpen() && AddressForms::titleOf(*open).rfind("Adresse ", 0) == 0)
                    found = open;
        return found;
    }
    void type(ui::Window& into, int entry, const std::string& text)
    {
        driver.type(into, entry, text);
        driver.settle();
    }
    // The user's keystrokes, one key press per character, ended with Enter.
    void typeKeys(ui::Window& into, int entry, const std::string& text)
    {
        driver.typeKeys(into, entry, QString::fromStdString(text));
        driver.pressKey(into, entry, keys::Enter);
        driver.settle();
    }
    // Adds a telephone number through the open form's telephone list.
    void addPhone(ui::Window& on, const std::string& number)
    {
        press(af::CommunicationTab, &on);
        press(af::InsertButton(ChildKind::Phone), &on);
        ui::Window* phone = driver.waitForWindow(core::QuickWindowLabel);
        ASSERT_NE(phone, nullptr);
        ASSERT_EQ(AddressForms::titleOf(*phone), "Telefonnummer erfassen");
        type(*phone, addresses::EntryForm::Field(1), number);
        press(addresses::EntryForm::Save, phone);
        ASSERT_EQ(form(), &on);
    }

    // The stored address `number`, field by field; empty when there is none.
    std::map<std::string, std::string> stored(int number)
    {
        std::map<std::string, std::string> fields;
        station.find<core::Adressen>("ADRESSNR", std::to_string(number), [&](core::Adressen& r) {
            for (const char* name : {"NAME", "VORNAME", "FIRMA", "ORT", "TEL", "KATEGORIE", "ERFASSTAM",
                                     "ERFASSTUM", "GEÄNDERTAM", "GEÄNDERTUM"})
                fields[name] = text(r.findField(name)->value());
        });
        return fields;
    }
    std::vector<std::string> storedNumbers() { return station.column<core::Adressen>("ADRESSNR"); }
    std::vector<std::string> phoneOwners() { return station.column<core::AdressPhone>("ADRESSNR"); }
};

TEST_F(ListAndForm, AnInsertTypedIntoTheFormIsStoredAndSelectedInTheList)
{
    open();
    const struct {
        const char* how;
        bool byKey; // the Insert key in the list, else "Einfügen"
        const char* name;
        const char* firstName;
        const char* company;
        int number; // the next free one
    } cases[] = {
        {"Einfügen", false, "Neumeier", "Nora", "Neu & Söhne", 61},
        {"Insert key", true, "Aachen", "Ägidius", "", 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.byKey)
            driver.pressKey(*window, w::List, keys::Insert);
        else
            driver.press(*window, w::Insert);
        driver.settle();
        ui::Window* shownForm = form();
        ASSERT_NE(shownForm, nullptr) << ::testing::PrintToString(program.boxes());
        EXPECT_EQ(AddressForms::titleOf(*shownForm), "Adresse erfassen  (New)");
        EXPECT_EQ(AddressForms::shown(*shownForm, af::Number), std::to_string(c.number));
        typeKeys(*shownForm, af::Name, c.name);
        type(*shownForm, af::Vorname, c.firstName);
        type(*shownForm, af::Firma1, c.company);
        press(af::Save, shownForm);
        EXPECT_EQ(form(), nullptr) << "the form closes";
        EXPECT_TRUE(program.boxes().empty()) << ::testing::PrintToString(program.boxes());

        EXPECT_EQ(selectedNumber(), c.number);
        EXPECT_EQ(selectedName(), c.name);
        EXPECT_EQ(shown(w::FullName), text(std::string(c.firstName) + " " + c.name + " " + c.company));
        const std::map<std::string, std::string> expected = {
            {"NAME", c.name},     {"VORNAME", c.firstName}, {"FIRMA", c.company}, {"ORT", ""},
            {"TEL", ""},          {"KATEGORIE", "Freund"},  {"ERFASSTAM", today},  {"ERFASSTUM", now},
            {"GEÄNDERTAM", "0"},  {"GEÄNDERTUM", "0"},
        };
        EXPECT_EQ(stored(c.number), expected);
    }
    EXPECT_EQ(storedNumbers().size(), fixtureAddresses().size() + 2);
    // The list goes on from the new addresses like from any other.
    typeLetters("zan");
    EXPECT_EQ(selectedName(), "Zander");
}

TEST_F(ListAndForm, AChangeShowsInTheListRowAndStampsOnlyTheAddressChanged)
{
    open();
    const struct {
        const char* how;
        const char* typed; // the locator's letters to reach the address
        int number;
        int field;         // the form's entry changed
        const char* value;
        const char* storedField;
    } cases[] = {
        {"Bearbeiten", "meie", 12, af::Name, "Meierhof", "NAME"},
        {"double click", "hoff", 21, af::Vorname, "Henrike", "VORNAME"},
    };
    const auto untouched = stored(31);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        post(ui::EVENT::ScrollTop, w::List); // Home: typing starts afresh
        typeLetters(c.typed);
        ASSERT_EQ(selectedNumber(), c.number);
        auto expected = stored(c.number);
        if (std::string(c.how) == "double click") {
            ui::EventDetails twice;
            twice.keyCode = keys::MouseLeftDouble;
            post(ui::EVENT::AlertKey, w::List, twice);
        } else {
            press(w::Change);
        }
        ui::Window* shownForm = form();
        ASSERT_NE(shownForm, nullptr) << ::testing::PrintToString(program.boxes());
        EXPECT_EQ(AddressForms::titleOf(*shownForm), "Adresse bearbeiten  (" + expected["NAME"] + ")");
        EXPECT_EQ(AddressForms::shown(*shownForm, af::Vorname), expected["VORNAME"]);
        type(*shownForm, c.field, c.value);
        press(af::Save, shownForm);
        EXPECT_EQ(form(), nullptr);
        EXPECT_TRUE(program.boxes().empty()) << ::testing::PrintToString(program.boxes());

        expected[c.storedField] = c.value;
        expected["GEÄNDERTAM"] = today;
        expected["GEÄNDERTUM"] = now;
        // Stored before stamps were kept: the change fills the creation stamp.
        expected["ERFASSTAM"] = today;
        expected["ERFASSTUM"] = now;
        EXPECT_EQ(stored(c.number), expected);
        EXPECT_EQ(selectedNumber(), c.number) << "the changed address stays selected";
        EXPECT_EQ(cell(selected(), addresses::AddressRow::Name), expected["NAME"]);
        EXPECT_EQ(shown(w::FullName), text(expected["VORNAME"] + " " + expected["NAME"] + " " + expected["FIRMA"]));
    }
    EXPECT_EQ(stored(31), untouched);
}

TEST_F(ListAndForm, AnInsertGivenUpAfterTypingLeavesNothingStoredAndTheListAsItWas)
{
    open();
    typeLetters("kel");
    ASSERT_EQ(selectedName(), "Keller");
    const auto names = shownNames();
    const auto numbers = storedNumbers();
    press(w::Insert);
    ui::Window* shownForm = form();
    ASSERT_NE(shownForm, nullptr);
    type(*shownForm, af::Name, "Vergessen");
    type(*shownForm, af::Vorname, "Vera");
    addPhone(*shownForm, "0211 12345");
    ASSERT_EQ(phoneOwners(), std::vector<std::string>{"61"}) << "the entry is stored at once";
    press(af::Cancel, shownForm);
    EXPECT_EQ(form(), nullptr);
    EXPECT_TRUE(program.boxes().empty()) << ::testing::PrintToString(program.boxes());

    EXPECT_EQ(storedNumbers(), numbers);
    EXPECT_TRUE(phoneOwners().empty());
    EXPECT_EQ(shownNames(), names);
    EXPECT_EQ(selectedName(), "Keller");
    // The given-up number is free again for the next address.
    press(w::Insert);
    shownForm = form();
    ASSERT_NE(shownForm, nullptr);
    EXPECT_EQ(AddressForms::shown(*shownForm, af::Number), "61");
    press(af::Cancel, shownForm);
}

TEST_F(ListAndForm, ADeleteConfirmedInTheFormTakesTheAddressWithItsEntriesOutOfTheList)
{
    station.add<core::AdressPhone>({[](core::AdressPhone& r) {
                                        r.ADRESSNR = 12;
                                        r.NUMMER = "0431 7777";
                                    },
                                    [](core::AdressPhone& r) {
                                        r.ADRESSNR = 13;
                                        r.NUMMER = "0431 8888";
                                    }});
    open();
    const struct {
        const char* how;
        bool confirm;
    } cases[] = {{"Abbrechen", false}, {"Löschen", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        typeLetters("meie");
        ASSERT_EQ(selectedName(), "Meier");
        press(w::Delete);
        ui::Window* shownForm = form();
        ASSERT_NE(shownForm, nullptr) << ::testing::PrintToString(program.boxes());
        EXPECT_EQ(AddressForms::titleOf(*shownForm), "Adresse löschen ?  (Meier)");
        EXPECT_EQ(AddressForms::rows(*shownForm, af::List(ChildKind::Phone), 1), std::vector<std::string>{"0431 7777"});
        press(c.confirm ? af::Save : af::Cancel, shownForm);
        EXPECT_EQ(form(), nullptr);
        EXPECT_TRUE(program.boxes().empty()) << ::testing::PrintToString(program.boxes());
    }
    const auto names = shownNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "Meier"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "meise"), names.end());
    EXPECT_EQ(rowCount(), int(names.size()));
    EXPECT_TRUE(stored(12).empty());
    EXPECT_EQ(stored(13)["NAME"], "meise");
    EXPECT_EQ(phoneOwners(), std::vector<std::string>{"13"});
    EXPECT_EQ(storedNumbers().size(), fixtureAddresses().size() - 1);
    EXPECT_EQ(selectedName(), "meise") << "the next address takes its place";
}

// The master-detail window's main list calls the same form; its child lists
// follow the address the form leaves selected.
TEST_F(ListAndForm, TheMasterDetailWindowInsertsChangesAndDeletesThroughTheForm)
{
    namespace m = addresses::MasterWindow;
    // Every address has a telephone entry that names it.
    std::vector<std::function<void(core::AdressPhone&)>> entries;
    for (const Address& a : fixtureAddresses())
        entries.push_back([a](core::AdressPhone& r) {
            r.ADRESSNR = a.number;
            r.NUMMER = "Nr " + std::to_string(a.number);
        });
    station.add<core::AdressPhone>(entries);
    ++running;
    driver.start([this] {
        addresses::AdressMaster();
        --running;
    });
    ui::Window* master = driver.waitForWindow(core::QuickWindowLabel);
    ASSERT_NE(master, nullptr) << ::testing::PrintToString(program.boxes());
    driver.settle();
    const ui::ListSource* source = nullptr;
    for (const ui::ControlDecl& control : master->decl().controls)
        if (control.number == m::List)
            source = control.from;
    ASSERT_NE(source, nullptr);
    const auto selectedRow = [&] {
        const int row = master->choice(m::List);
        return row > 0 ? text(source->field(row - 1, addresses::AddressRow::AdressNr)) + " "
                             + text(source->field(row - 1, addresses::AddressRow::Name))
                       : std::string();
    };
    const auto phones = [&] { return AddressForms::rows(*master, m::PhoneList, 1); };

    press(m::Insert, master);
    ui::Window* shownForm = form();
    ASSERT_NE(shownForm, nullptr) << ::testing::PrintToString(program.boxes());
    type(*shownForm, af::Name, "Neumeier");
    type(*shownForm, af::Vorname, "Nora");
    addPhone(*shownForm, "0211 12345");
    press(af::Save, shownForm);
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(stored(61)["NAME"], "Neumeier");
    EXPECT_EQ(stored(61)["ERFASSTAM"], today);
    EXPECT_EQ(selectedRow(), "61 Neumeier");
    EXPECT_EQ(phones(), std::vector<std::string>{"0211 12345"});

    press(m::Change, master);
    shownForm = form();
    ASSERT_NE(shownForm, nullptr);
    EXPECT_EQ(AddressForms::titleOf(*shownForm), "Adresse bearbeiten  (Neumeier)");
    type(*shownForm, af::Name, "Neumeier-Roth");
    press(af::Save, shownForm);
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(stored(61)["NAME"], "Neumeier-Roth");
    EXPECT_EQ(stored(61)["VORNAME"], "Nora");
    EXPECT_EQ(stored(61)["GEÄNDERTAM"], today);
    EXPECT_EQ(selectedRow(), "61 Neumeier-Roth");
    EXPECT_EQ(phones(), std::vector<std::string>{"0211 12345"});

    press(m::Delete, master);
    shownForm = form();
    ASSERT_NE(shownForm, nullptr);
    EXPECT_EQ(AddressForms::titleOf(*shownForm), "Adresse löschen ?  (Neumeier-Roth)");
    press(af::Save, shownForm);
    EXPECT_EQ(form(), nullptr);
    EXPECT_TRUE(stored(61).empty());
    EXPECT_EQ(phoneOwners().size(), fixtureAddresses().size());
    const std::string after = selectedRow();
    ASSERT_NE(after, "");
    EXPECT_EQ(after.rfind("61 ", 0), std::string::npos) << after;
    EXPECT_EQ(phones(), std::vector<std::string>{"Nr " + after.substr(0, after.find(' '))})
        << "the lists follow the address now selected";
    EXPECT_TRUE(program.boxes().empty()) << ::testing::PrintToString(program.boxes());
}

// Real key presses and clicks, with the keyboard focus where the user has it:
// an entry's text reaches the address only when the focus leaves it. Esc on
// an untouched new address gives it up at once; with a name typed it asks
// "Änderungen verwerfen?" in a real message box, where a click on "Nein"
// keeps the form as it was and a click on "Ja" gives the address up.
TEST_F(ListAndForm, KeysAndClicksAloneInsertAnAddressAndEscGivesItUp)
{
    open();
    // Message boxes show on the screen, as for the user.
    ui::setDialogHook({});
    const auto numbers = storedNumbers();
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto click = [&](QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        driver.settle();
    };
    // The question's button `text`, once the box shows; nullptr when it never does.
    const auto answerButton = [&](const char* text) -> QAbstractButton* {
        QMessageBox* box = nullptr;
        if (!driver.runUntil([&] { return (box = testsupport::visibleTopLevel<QMessageBox>()) != nullptr; }))
            return nullptr;
        EXPECT_EQ(box->text(), "Änderungen verwerfen?");
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QString::fromUtf8(text))
                return button;
        return nullptr;
    };
    const struct {
        const char* how;
        bool typed;
        bool save; // a click on "Speichern", else Esc
    } cases[] = {{"Esc untouched", false, false}, {"Esc", true, false}, {"Speichern", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(*window, w::List); }))
            << "the list has the keyboard";
        QTest::keyClick(focused(), Qt::Key_Insert);
        driver.settle();
        ui::Window* shownForm = form();
        ASSERT_NE(shownForm, nullptr);
        if (c.typed) {
            click(shownForm->control(af::Name)->widget());
            ASSERT_TRUE(testsupport::hasKeyboardFocus(*shownForm, af::Name));
            driver.typeKeys(*shownForm, af::Name, QString::fromUtf8("Müller-Neu"));
            click(shownForm->control(af::Vorname)->widget());
            QTest::keyClicks(focused(), "Nora");
        }
        if (c.save) {
            click(shownForm->control(af::Save)->widget());
        } else {
            QTest::keyClick(focused(), Qt::Key_Escape);
            if (c.typed) {
                QAbstractButton* no = answerButton("&Nein");
                ASSERT_NE(no, nullptr);
                click(no);
                ASSERT_EQ(form(), shownForm) << "Nein keeps the form";
                const auto text = [&](int entry) {
                    return qobject_cast<QLineEdit*>(shownForm->control(entry)->widget())->text().toStdString();
                };
                EXPECT_EQ(text(af::Name), "Müller-Neu");
                EXPECT_EQ(text(af::Vorname), "Nora");
                ASSERT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(*shownForm, af::Vorname); }))
                    << "the keyboard is back where it was";
                QTest::keyClick(focused(), Qt::Key_Escape);
                QAbstractButton* yes = answerButton("&Ja");
                ASSERT_NE(yes, nullptr);
                click(yes);
            }
        }
        driver.settle();
        EXPECT_EQ(form(), nullptr);
        EXPECT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(*window, w::List); }))
            << "the list has the keyboard again";
    }
    EXPECT_EQ(testsupport::visibleTopLevel<QMessageBox>(), nullptr);
    EXPECT_EQ(storedNumbers().size(), numbers.size() + 1);
    EXPECT_EQ(stored(61)["NAME"], "Müller-Neu") << "the given-up numbers are free again";
    EXPECT_EQ(stored(61)["VORNAME"], "Nora");
    EXPECT_EQ(selectedNumber(), 61);
    EXPECT_EQ(selectedName(), "Müller-Neu");
}

// The program with its frame, whose "Adress-Tabelle (Standard)" opens an
// address window; new addresses typed into their forms; the questions that
// closing asks, answered by a click.
class ClosingTheProgram : public ListAndForm {
protected:
    bool ended = false;
    ui::Window* frame = nullptr;

    ClosingTheProgram()
    {
        ui::setDialogHook({});
        core::RegisterFrameWindow("BrowseAdressen", [this] {
            ++running;
            addresses::BrowseAdressen();
            --running;
        });
    }
    ~ClosingTheProgram() override { core::RegisterFrameWindow("BrowseAdressen", {}); }

    void startProgram()
    {
        ended = false;
        driver.start([this] {
            core::Main();
            ended = true;
        });
        frame = driver.waitForWindow("P1$APPFRAME");
        ASSERT_NE(frame, nullptr);
    }
    // Another address window from the frame's menu, with a new address
    // typed into its form; the form.
    ui::Window* addressBeingTyped()
    {
        const int before = running;
        driver.press(*frame, core::FrameControl::StandardTable);
        if (!driver.runUntil([&] { return running == before + 1; }))
            return nullptr;
        window = driver.waitForWindow(addresses::AdressenWindowLabel);
        if (!window)
            return nullptr;
        driver.settle();
        press(w::Insert);
        ui::Window* shownForm = form();
        if (!shownForm)
            return nullptr;
        QTest::mouseClick(shownForm->control(af::Name)->widget(), Qt::LeftButton);
        driver.settle();
        EXPECT_TRUE(testsupport::hasKeyboardFocus(*shownForm, af::Name));
        QTest::keyClicks(QApplication::focusWidget(), "Neumann");
        return shownForm;
    }
    // The question now shown, answered with `answer` once the frame's clock
    // has ticked (the user takes a while).
    void answer(const char* answer)
    {
        QMessageBox* box = nullptr;
        ASSERT_TRUE(driver.runUntil([&] { return (box = testsupport::visibleTopLevel<QMessageBox>()) != nullptr; }));
        EXPECT_EQ(box->text(), "Änderungen verwerfen?");
        frame->fireTimer();
        driver.settle();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QString::fromUtf8(answer))
                QTest::mouseClick(button, Qt::LeftButton);
        driver.settle();
    }
};

// The program's close box with a new address typed into the form asks as Esc
// does: "Nein" keeps the form with its input, and the program with it;
// "Ja" gives the address up and the program ends.
TEST_F(ClosingTheProgram, WithInputInAFormItAsksFirst)
{
    startProgram();
    const auto numbers = storedNumbers();
    ui::Window* shownForm = addressBeingTyped();
    ASSERT_NE(shownForm, nullptr);

    frame->topLevel()->close(); // as its close box
    answer("&Nein");
    ASSERT_EQ(form(), shownForm) << "Nein keeps the form";
    EXPECT_EQ(qobject_cast<QLineEdit*>(shownForm->control(af::Name)->widget())->text(), "Neumann");
    EXPECT_TRUE(window->isOpen());
    EXPECT_FALSE(ended) << "and the program";
    // The frame takes the next request: a second list opens.
    driver.press(*frame, core::FrameControl::StandardTable);
    ASSERT_TRUE(driver.runUntil([&] { return running == 2; }));

    frame->topLevel()->close();
    answer("&Ja");
    ASSERT_TRUE(driver.runUntil([&] { return ended; }));
    EXPECT_EQ(storedNumbers(), numbers) << "the address given up";
}

// Datei -> Beenden with a new address typed into the forms of two address
// windows: every form asks, and each "Ja" lets the program go on closing,
// however long the user takes (the frame's clock ticks meanwhile) and also
// when a form was already asking because the user had pressed Esc in it.
TEST_F(ClosingTheProgram, ItClosesEveryWindowItAskedAbout)
{
    const auto numbers = storedNumbers();
    for (const bool escFirst : {false, true}) {
        SCOPED_TRACE(escFirst ? "Esc in the newest form first" : "Beenden alone");
        startProgram();
        std::vector<ui::Window*> forms;
        for (int n = 1; n <= 2; ++n) {
            forms.push_back(addressBeingTyped());
            ASSERT_NE(forms.back(), nullptr);
        }
        if (escFirst) {
            driver.closeBox(*forms.back());
            ASSERT_TRUE(driver.runUntil([&] { return testsupport::visibleTopLevel<QMessageBox>() != nullptr; }));
        }
        driver.press(*frame, core::FrameControl::Quit);
        answer("&Ja");
        answer("&Ja");
        ASSERT_TRUE(driver.runUntil([&] { return ended; })) << running << " windows left open";
        EXPECT_EQ(running, 0);
        EXPECT_EQ(storedNumbers(), numbers) << "both addresses given up";
    }
}

// Marks outlive the addresses they name. Deleting the last shown address
// leaves an empty list whose marks must still go with "Alle entf." (without a
// filter: every mark), or the export would be called for marks that name
// nothing. Everything by clicks on the real buttons.
TEST_F(ListAndForm, MarksOfAddressesDeletedInTheFormAreRemovedByRemovingAllEvenFromAnEmptyList)
{
    ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
    station.add<core::Adressen>({[](core::Adressen& r) {
                                     r.ADRESSNR = 2;
                                     r.NAME = "Abel";
                                     r.KATEGORIE = "Kunde";
                                 },
                                 [](core::Adressen& r) {
                                     r.ADRESSNR = 12;
                                     r.NAME = "Meier";
                                     r.KATEGORIE = "Notfall";
                                 }});
    std::vector<std::vector<std::int32_t>> exports;
    core::RegisterAddressExport([&exports] {
        const auto numbers = core::ThreadMarkQueue().numbers();
        exports.emplace_back(numbers.begin(), numbers.end());
    });
    open();
    const auto click = [&](ui::Window& on, int control) {
        QTest::mouseClick(on.control(control)->widget(), Qt::LeftButton);
        driver.settle();
    };
    const auto deleteSelected = [&](const std::string& name) {
        ASSERT_EQ(selectedName(), name);
        click(*window, w::Delete);
        ui::Window* shownForm = form();
        ASSERT_NE(shownForm, nullptr) << ::testing::PrintToString(program.boxes());
        click(*shownForm, af::Save);
        ASSERT_EQ(form(), nullptr);
    };

    click(*window, w::MarkAll);
    deleteSelected("Abel");
    ASSERT_EQ(shownNames(), std::vector<std::string>{"Meier"});
    clickCheck(w::Emergency);
    deleteSelected("Meier");
    ASSERT_EQ(rowCount(), 0);
    ASSERT_TRUE(storedNumbers().empty());

    // Under the filter only the marks of what the filtered view delivers go:
    // here none, so both marks stay and the export still gets them.
    click(*window, w::UnmarkAll);
    click(*window, w::Export);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports.back(), (std::vector<std::int32_t>{2, 12}));
    // Without a filter every mark goes, though no row is shown.
    clickCheck(w::Emergency);
    ASSERT_EQ(rowCount(), 0);
    click(*window, w::UnmarkAll);
    click(*window, w::Export);
    EXPECT_EQ(exports.size(), 1u) << "no export without marks";
    ASSERT_FALSE(program.boxes().empty());
    EXPECT_EQ(program.boxes().back(), "DatenExport: Keine Datensätze markiert");
}

// In a folder this station may only read, "Bearbeiten" and "Löschen" say
// what keeps them from working - this station may not write there - as
// "Einfügen" does, and never that someone else edits the record. No form
// stays open and nothing is written.
TEST_F(ListAndForm, InAFolderThatMayOnlyBeReadTheButtonsNameTheRealCause)
{
    {
        // Every table the windows need exists.
        runtime::ThreadData maker;
        runtime::ScopedThreadData use(maker);
        for (int table = 0; table < core::CountedTableCount; ++table) {
            core::AcquireTable(core::TableId(table));
            core::ReleaseTable(core::TableId(table));
        }
    }
    const auto numbers = storedNumbers();
    testsupport::ReadOnlyFolder readOnly(dir.path());
    ASSERT_TRUE(readOnly.active());
    open();
    const std::string refused = st::systemErrorText(EACCES) + " (" + std::to_string(EACCES) + ")";
    const struct {
        const char* what;
        int button;
        std::string box;
    } cases[] = {
        {"Einfügen", w::Insert,
         "Auto Increment Error: Attempts to automatically number this record have failed.  Error: attempt to write a "
         "readonly database (8)."},
        {"Bearbeiten", w::Change,
         "Update Operation Error: An error (" + refused
             + ") was experienced when attempting to update a record from the file.  Probable Cause: Adressen."},
        {"Löschen", w::Delete,
         "Delete Operation Error: An error (" + refused
             + ") was experienced when attempting to delete a record from the file Adressen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = program.boxes().size();
        ASSERT_TRUE(driver.click(*window, c.button));
        driver.settle();
        const std::vector<std::string> boxes = program.boxes();
        ASSERT_EQ(boxes.size(), before + 1) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes.back(), c.box);
        EXPECT_EQ(form(), nullptr);
    }
    EXPECT_EQ(storedNumbers(), numbers);
}

// The town key damaged so that reading does not notice (its order finds one
// address of all): a change of a town or a delete in the form meets the
// damage. It offers the rebuild that opening offers, and once the key is
// rebuilt the write goes through, with no retry question that could only
// fail again.
TEST_F(ListAndForm, AKeyDamagedUnnoticedByReadingIsRebuiltWhenAChangeOrDeleteMeetsIt)
{
    open();
    // Addresses with a town, as the town order finds them.
    const auto inTownOrder = [] {
        runtime::ThreadData reader;
        runtime::ScopedThreadData use(reader);
        st::TableFile& file = st::tableFor<core::Adressen>();
        int found = 0;
        if (file.open(core::SharedOpenMode) == 0) {
            file.set(file.record<core::Adressen>().KEYORT);
            while (file.next() == 0)
                ++found;
            file.close();
        }
        return found;
    };
    const int towns = inTownOrder();
    const struct {
        const char* how;
        const char* typed;
        int number;
        bool remove;
    } cases[] = {
        {"a town changed", "meie", 12, false},
        {"an address deleted", "hoff", 21, true},
    };
    int removed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::dropKeyEntries("ADRESSEN.TPS", "KEYORT");
        ASSERT_EQ(inTownOrder(), 1) << "reading does not notice";
        post(ui::EVENT::ScrollTop, w::List);
        typeLetters(c.typed);
        ASSERT_EQ(selectedNumber(), c.number);
        press(c.remove ? w::Delete : w::Change);
        ui::Window* shownForm = form();
        ASSERT_NE(shownForm, nullptr) << ::testing::PrintToString(program.boxes());
        if (!c.remove)
            type(*shownForm, af::Ort, "Kassel");
        const std::size_t earlier = program.boxes().size();
        press(af::Save, shownForm);
        EXPECT_EQ(form(), nullptr) << "the form closes";
        const std::vector<std::string> boxes = program.boxes();
        EXPECT_EQ(std::vector<std::string>(boxes.begin() + long(std::min(earlier, boxes.size())), boxes.end()),
                  std::vector<std::string>{"Invalid Key: ADRESSEN.TPS key file is invalid.  Do you "
                                           "want to rebuild the key?"});
        if (c.remove) {
            EXPECT_TRUE(stored(c.number).empty());
            ++removed;
        } else {
            EXPECT_EQ(stored(c.number)["ORT"], "Kassel");
        }
        EXPECT_EQ(inTownOrder(), towns - removed) << "the key is whole again";
    }
}

} // namespace
} // namespace addresstest
