// The address list in the standard address table: its order tabs, title,
// locators, thumb, category filter, menu and the display strings under it.
#include "addresslist_fixture.h"
#include "fixedcolumns.h"
#include "resizing.h"

#include <QApplication>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include "addresses/addresslistrules.h"
#include "core/lists/thumbscale.h"
#include "runtime/storage/collation.h"

namespace addresstest {
namespace {

using addresses::AddressRow::AdressNr;
using addresses::AddressRow::Kategorie;

// Every name of the fixture in German order, letter case ignored.
std::vector<std::string> namesInOrder()
{
    std::vector<std::string> names;
    for (const Address& a : fixtureAddresses())
        names.push_back(a.name);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return st::compareKeyTexts(a, b) < 0; });
    return names;
}

TEST_F(AddressWindows, ANewWindowShowsTheNameOrderUnfilteredWithItsFirstRowSelected)
{
    fill();
    open();
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Name]    [Kategorie Aus]");
    EXPECT_EQ(currentTab(), addresses::NameTab);
    EXPECT_EQ(runtime::valueToNumber(window->property(w::tab(addresses::NameTab), ui::Property::FontColour)), 0x0000FF);
    EXPECT_EQ(shown(w::SortChoice), "Name");
    EXPECT_FALSE(hidden(w::FilterOff));
    EXPECT_TRUE(hidden(w::FilterOn));
    EXPECT_FALSE(enabled(w::Select)) << "the frame starts the window without a request";
    ASSERT_GT(rowCount(), 5);
    ASSERT_LT(rowCount(), 60) << "one page only";
    const std::vector<std::string> names = namesInOrder();
    EXPECT_EQ(shownNames(), std::vector<std::string>(names.begin(), names.begin() + rowCount()));
    EXPECT_EQ(selected(), 1);
    // The mark column is silver in every row; the category green.
    EXPECT_EQ(cell(1, 2), std::to_string(0xC0C0C0));
    EXPECT_EQ(cell(1, Kategorie + 1), std::to_string(0x008000));
}

// A key whose index is damaged passes the opening (which checks the file's
// declaration, not every page of its keys) and is found by the list's first
// read in that key: at the window's first page, or at the first read in the
// order of a tab chosen later. The list offers the rebuild that opening
// offers; the question is answered by clicking the real message box. Yes
// rebuilds the key and the list reads on; No ends the program, as at opening.
TEST_F(AddressWindows, AKeyFoundDamagedByTheListsFirstReadIsRebuiltWhenTheUserAgrees)
{
    const struct Case {
        const char* what;
        const char* key;
        int tab; // 0: the window's first page (name order)
        const char* answer;
    } cases[] = {
        {"the first page, damaged before the window opened", "KEYNAME", 0, "&Ja"},
        {"the first read in the town order, damaged while the window is open", "KEYORT", 8, "&Ja"},
        {"the first page, the rebuild refused", "KEYNAME", 0, "&Nein"},
    };
    fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program.halted = false;
        // Real message boxes from here on.
        ui::setDialogHook({});
        if (c.tab == 0) {
            damageKey(c.key);
            ++running;
            driver.start([this] {
                addresses::BrowseAdressen();
                --running;
            });
        } else {
            open();
            damageKey(c.key);
            clickTab(c.tab);
        }
        QMessageBox* box = nullptr;
        ASSERT_TRUE(driver.runUntil([&] { return (box = testsupport::visibleTopLevel<QMessageBox>()) != nullptr; }));
        EXPECT_EQ(box->windowTitle().toStdString(), "Invalid Key");
        EXPECT_EQ(box->text().toStdString(), "ADRESSEN.TPS key file is invalid.  Do you want to rebuild the key?");
        const auto click = [](QMessageBox& on, const char* text) {
            QAbstractButton* button = nullptr;
            for (QAbstractButton* shown : on.buttons())
                if (shown->text() == text)
                    button = shown;
            ASSERT_NE(button, nullptr) << text;
            QTest::mouseClick(button, Qt::LeftButton);
        };
        click(*box, c.answer);

        if (std::string(c.answer) == "&Nein") {
            ASSERT_TRUE(driver.runUntil([&] {
                box = testsupport::visibleTopLevel<QMessageBox>();
                return box && box->windowTitle() == "Halt";
            }));
            EXPECT_EQ(box->text().toStdString(), "Invalid Key!");
            click(*box, "OK");
            // The halt ends the window's thread where it stands.
            ASSERT_TRUE(driver.runUntil(
                [&] { return program.halted && driver.window(addresses::AdressenWindowLabel) == nullptr; }));
            --running;
            EXPECT_NE(integrityOfAddresses(), "ok") << "nothing rebuilt";
            continue;
        }
        driver.settle();
        window = driver.window(addresses::AdressenWindowLabel);
        ASSERT_NE(window, nullptr) << "the window stays";
        EXPECT_FALSE(program.halted);
        EXPECT_EQ(testsupport::visibleTopLevel<QMessageBox>(), nullptr) << "no further message";
        EXPECT_EQ(integrityOfAddresses(), "ok");
        if (c.tab == 0) {
            const std::vector<std::string> names = namesInOrder();
            ASSERT_GT(rowCount(), 5);
            EXPECT_EQ(shownNames(), std::vector<std::string>(names.begin(), names.begin() + rowCount()));
        } else {
            EXPECT_EQ(currentTab(), c.tab);
            EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Ort]    [Kategorie Aus]");
            ASSERT_GT(rowCount(), 5);
            for (int n = 2; n <= rowCount(); ++n)
                EXPECT_LE(st::compareKeyTexts(cell(n - 1, 30), cell(n, 30)), 0) << n;
        }
        closeAll();
    }
}

TEST_F(AddressWindows, TheIncrementalLocatorFindsNamesInGermanOrderWhateverTheirCase)
{
    fill();
    open();
    const struct {
        int code;
        char32_t typed;
        const char* name;    // selected afterwards
        const char* entry;   // what the tab's entry shows
    } steps[] = {
        {keys::KeyA + 'M' - 'A', U'm', "Maier", "m"},
        {keys::KeyA + 'E' - 'A', U'e', "mehring", "me"},
        {keys::Shift | (keys::KeyA + 'I' - 'A'), U'I', "Meier", "meI"},
        {keys::KeyA + 'S' - 'A', U's', "meise", "meIs"},
        {keys::KeyA + 'S' - 'A', U's', "Meißner", "meIss"}, // ß counts as ss
        {keys::Backspace, 8, "meise", "meIs"},
        {keys::Backspace, 8, "Meier", "meI"},
        {keys::Backspace, 8, "mehring", "me"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.entry);
        key(s.code, s.typed);
        EXPECT_EQ(selectedName(), s.name);
        EXPECT_EQ(shown(w::entry(addresses::NameTab)), s.entry);
    }
    // A page down leaves the typed text behind.
    post(ui::EVENT::PageDown, w::List);
    EXPECT_EQ(shown(w::entry(addresses::NameTab)), "");
    key(keys::KeyA + 'K' - 'A', U'k');
    EXPECT_EQ(selectedName(), "Kaiser");
}

TEST_F(AddressWindows, TheEntryLocatorOfAnOptionalKeyLocatesOnEnterAndABlankEntryDoesNothing)
{
    fill();
    open();
    clickTab(8); // Ort: the town key leaves addresses without a town out
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Ort]    [Kategorie Aus]");
    const int before = selectedNumber();
    typeInto(w::entry(8), "");
    EXPECT_EQ(selectedNumber(), before);
    typeInto(w::entry(8), "Kiel");
    ASSERT_GT(selected(), 0);
    EXPECT_EQ(cell(selected(), 30), "Kiel");
    // The first Kiel in the town order is the one stored first among equal towns.
    EXPECT_EQ(selectedNumber(), 31);
    EXPECT_EQ(shown(w::entry(8)), "Kiel");
    typeInto(w::entry(8), "kl");
    EXPECT_EQ(cell(selected(), 30), "Koblenz") << "case ignored, first town at or after KL";
}

// The refresh when the window comes back to the front (or is resized)
// relocates at the selected address's town: the address chosen stays
// selected, also when more of that town come before it than a page shows.
TEST_F(AddressWindows, AnAddressChosenAmongManyOfOneTownStaysSelectedAfterARefresh)
{
    fill();
    open();
    clickTab(8);
    typeInto(w::entry(8), "Kiel");
    ASSERT_EQ(selectedNumber(), 31);
    auto* table = qobject_cast<QTableView*>(window->control(w::List)->widget());
    ASSERT_NE(table, nullptr);
    // The fourteen addresses in Kiel are more than the page shows.
    for (const int down : {1, 12}) {
        SCOPED_TRACE(down);
        typeInto(w::entry(8), "Kiel");
        table->setFocus();
        for (int n = 0; n < down; ++n) {
            QTest::keyClick(table, Qt::Key_Down);
            driver.settle();
        }
        ASSERT_EQ(cell(selected(), 30), "Kiel");
        const int chosen = selectedNumber();
        ASSERT_NE(chosen, 31);
        for (const int event : {ui::EVENT::GainFocus, ui::EVENT::Sized}) {
            post(event, 0);
            EXPECT_EQ(selectedNumber(), chosen) << event;
        }
    }
}

TEST_F(AddressWindows, OnTheNumberTabLettersDoNothingAndADigitLocates)
{
    fill();
    open();
    clickTab(addresses::NumberTab);
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel AdressNr.]    [Kategorie Aus]");
    selectRow(3);
    const int before = selectedNumber();
    typeLetters("mei");
    EXPECT_EQ(selectedNumber(), before);
    key(keys::Key0 + 4, U'4');
    EXPECT_EQ(selectedNumber(), 4);
    key(keys::Key0 + 5, U'5');
    EXPECT_EQ(selectedNumber(), 5);
    key(keys::Space, U' ');
    EXPECT_EQ(selectedNumber(), 5);
}

TEST_F(AddressWindows, ChangingTheOrderKeepsTheSelectedAddressAndStartsWithAnEmptyLocator)
{
    fill();
    open();
    typeLetters("sch");
    ASSERT_EQ(selectedName(), "Schäfer");
    const int number = selectedNumber();
    // By the sort drop list: "Ort" is its twelfth entry and the eighth tab.
    choose(w::SortChoice, "Ort");
    EXPECT_EQ(currentTab(), 8);
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Ort]    [Kategorie Aus]");
    EXPECT_EQ(shown(w::SortChoice), "Ort");
    EXPECT_EQ(selectedNumber(), number);
    EXPECT_EQ(cell(selected(), 30), "Schwerin");
    EXPECT_EQ(shown(w::entry(8)), "");
    // The old tab lost its colour, the new one has it.
    EXPECT_NE(runtime::valueToNumber(window->property(w::tab(addresses::NameTab), ui::Property::FontColour)), 0x0000FF);
    EXPECT_EQ(runtime::valueToNumber(window->property(w::tab(8), ui::Property::FontColour)), 0x0000FF);
    // By clicking a tab, then back to the names: still the same address.
    clickTab(addresses::NumberTab);
    EXPECT_EQ(selectedNumber(), number);
    clickTab(addresses::NameTab);
    EXPECT_EQ(selectedNumber(), number);
    EXPECT_EQ(shown(w::entry(addresses::NameTab)), "");
    // No address has an alias: the optional key leaves them all out, and
    // the empty page keeps no address for the next order.
    choose(w::SortChoice, "Alias"); // the fourteenth tab
    EXPECT_EQ(currentTab(), 14);
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Alias]    [Kategorie Aus]");
    EXPECT_EQ(rowCount(), 0);
    clickTab(addresses::NameTab);
    EXPECT_EQ(selectedName(), namesInOrder().front());
}

TEST_F(AddressWindows, TheThumbLocatesOnOrdersWithATableAndOnlyJumpsToTheEndsOnOthers)
{
    fill();
    open();
    const std::vector<std::string> names = namesInOrder();
    core::lists::KeyTable nameTable = core::lists::KeyTable::text(30);
    nameTable.build(names.front(), names.back());
    const std::string middleName = nameTable.textEntry(50);
    const struct {
        const char* what;
        int tab;
        int thumb;
        std::function<void(AddressWindows&)> check;
    } cases[] = {
        {"number order, middle", addresses::NumberTab, 50,
         [](AddressWindows& f) { EXPECT_EQ(f.selectedNumber(), 30) << "1 + 59 * 49 / 99, truncated"; }},
        {"number order, top", addresses::NumberTab, 1, [](AddressWindows& f) { EXPECT_EQ(f.selectedNumber(), 1); }},
        {"number order, bottom", addresses::NumberTab, 100,
         [](AddressWindows& f) { EXPECT_EQ(f.selectedNumber(), 60); }},
        {"name order, middle", addresses::NameTab, 50,
         [&](AddressWindows& f) {
             EXPECT_GE(st::compareKeyTexts(f.selectedName(), middleName), 0);
             const auto at = std::find(names.begin(), names.end(), f.selectedName());
             ASSERT_NE(at, names.begin());
             EXPECT_LT(st::compareKeyTexts(*(at - 1), middleName), 0) << "the first name not below entry 50";
         }},
        {"postcode order, middle: nothing", 7, 50, [](AddressWindows& f) { EXPECT_EQ(f.selectedNumber(), 7); }},
        {"postcode order, bottom", 7, 100, [](AddressWindows& f) { EXPECT_EQ(f.selectedNumber(), 60); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickTab(c.tab);
        // From the same place each time: the seventh address in every order.
        clickTab(addresses::NumberTab);
        key(keys::Key0 + 7, U'7');
        clickTab(c.tab);
        ASSERT_EQ(selectedNumber(), 7);
        window->setProperty(w::List, ui::Property::VScrollPos, std::int64_t(c.thumb));
        post(ui::EVENT::ScrollDrag, w::List);
        c.check(*this);
    }
}

TEST_F(AddressWindows, TheEmergencyBoxShowsOnlyEmergenciesUntilItIsClearedAgain)
{
    fill();
    open();
    clickCheck(w::Emergency);
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Name]    [Kategorie Notfall]");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Döring", "Huber", "Meier", "Müller", "Öztürk"}));
    EXPECT_TRUE(hidden(w::FilterOff));
    EXPECT_FALSE(hidden(w::FilterOn));
    EXPECT_EQ(shown(w::CategoryChoice), "Notfall");
    // Choosing another category clears the box and filters by that one.
    choose(w::CategoryChoice, "Unbekannt");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Lehmann", "Merkel", "Stein"}));
    EXPECT_EQ(runtime::valueToNumber(window->control(w::Emergency)->property(ui::Property::Selected)), 0);
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Name]    [Kategorie Unbekannt]");
    choose(w::CategoryChoice, "Notfall");
    EXPECT_EQ(rowCount(), 5);
    selectRow(3);
    clickCheck(w::Emergency);
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Name]    [Kategorie Aus]");
    // All addresses again, from the one selected in the filtered list on.
    EXPECT_EQ(selectedName(), "Meier");
    EXPECT_EQ(shownNames().front(), "Meier");
    EXPECT_EQ(shownNames().at(1), "meise");
    EXPECT_FALSE(hidden(w::FilterOff));
    EXPECT_TRUE(hidden(w::FilterOn));
}

TEST_F(AddressWindows, ACategoryWithoutAddressesEmptiesTheListAndDisablesWhatNeedsARow)
{
    core::RegisterAddressForm([] {});
    fill();
    open();
    EXPECT_TRUE(enabled(w::Change));
    EXPECT_TRUE(enabled(w::entry(addresses::NameTab)));
    choose(w::CategoryChoice, "Leer");
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Name]    [Kategorie Leer]");
    EXPECT_EQ(rowCount(), 0);
    for (const int control : {w::Change, w::Delete, w::entry(addresses::NameTab), w::Dial})
        EXPECT_FALSE(enabled(control)) << control;
    EXPECT_TRUE(enabled(w::Insert));
    EXPECT_EQ(shown(w::FullName), "");
    // Typing does nothing on an empty page; the filter's end brings the rows back.
    typeLetters("m");
    EXPECT_EQ(rowCount(), 0);
    choose(w::CategoryChoice, "Aus");
    EXPECT_GT(rowCount(), 0);
    EXPECT_TRUE(enabled(w::Change));
    EXPECT_TRUE(enabled(w::entry(addresses::NameTab)));
}

TEST_F(AddressWindows, NoCategoriesLeaveTheDropListEmptyAndTheTitleWithoutACategory)
{
    station.add<core::Adressen>({[](core::Adressen& r) {
        r.ADRESSNR = 1;
        r.NAME = "Allein";
    }});
    open();
    EXPECT_EQ(title(), " Tabelle Adressen [Schlüssel Name]    [Kategorie ]");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Allein"});
}

TEST_F(AddressWindows, TheStringsUnderTheListShowTheSelectedAddress)
{
    fill();
    open();
    typeLetters("ad");
    ASSERT_EQ(selectedName(), "Adler");
    EXPECT_EQ(shown(w::FullName), "Arno Adler Firma Adler");
    EXPECT_EQ(shown(w::FullAddress), "Hafenstr. 1 D24001 München");
}

// Tab with real key presses from the list: the entries that hand the focus
// straight back to the list (tabs AdressNr, Name and Vorname) are passed
// over, so the sort drop list is reached; an entry that takes a locator
// text (tab Ort) is reached as well.
TEST_F(AddressWindows, TabReachesTheSortDropListOnEveryTab)
{
    fill();
    open();
    // The innermost control the focus is in (an entry, not its tab or sheet).
    const auto focusedControl = [&] {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            for (const auto& control : window->controls())
                if (control->widget() == w)
                    return control->number();
        return 0;
    };
    const struct {
        int tab;
        bool entryReached;
    } cases[] = {{addresses::NameTab, false}, {5, false}, {addresses::NumberTab, false}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        clickTab(c.tab);
        ASSERT_TRUE(driver.runUntil([&] { return focusedControl() == w::List; }));
        std::vector<int> reached;
        for (int presses = 0; presses < 40 && reached.size() < 2 * window->controls().size(); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            driver.settle();
            reached.push_back(focusedControl());
            if (reached.back() == w::List)
                break; // once round
        }
        const auto was = [&](int control) { return std::find(reached.begin(), reached.end(), control) != reached.end(); };
        EXPECT_TRUE(was(w::SortChoice)) << ::testing::PrintToString(reached);
        EXPECT_TRUE(was(w::CategoryChoice)) << ::testing::PrintToString(reached);
        EXPECT_EQ(was(w::entry(c.tab)), c.entryReached) << ::testing::PrintToString(reached);
        EXPECT_EQ(reached.back(), w::List) << "Tab comes round to the list";
    }
}

// Clicked with the right button, on a row or in a list without rows.
TEST_F(AddressWindows, TheRightButtonMenuOffersTheSelectItemDisabledOutsideSelectMode)
{
    fill();
    open();
    program.answer({0});
    driver.clickList(*window, w::List, 5, Qt::RightButton);
    driver.settle();
    ASSERT_FALSE(program.shown().empty());
    EXPECT_EQ(program.shown().back().text, "Einfügen|&Bearbeiten|&Löschen|-|~&Uebernehmen");
    choose(w::CategoryChoice, "Leer");
    ASSERT_TRUE(shownNames().empty());
    const std::size_t before = program.shown().size();
    program.answer({0});
    driver.clickList(*window, w::List, -5, Qt::RightButton);
    driver.settle();
    ASSERT_EQ(program.shown().size(), before + 1) << "the empty list has its menu too";
    EXPECT_EQ(program.shown().back().text, "Einfügen|~&Bearbeiten|~&Löschen|-|~&Uebernehmen");
}

} // namespace
} // namespace addresstest

namespace addresstest {
namespace {

TEST_F(AddressWindows, StartedForSelectionTheListOpensAtTheCallersNumberAndHandsBackTheChosenAddress)
{
    fill();
    int response = 0;
    std::int32_t chosen = 0;
    bool done = false;
    driver.start([&] {
        core::requests().GlobalRequest = core::SelectRecord;
        core::tables().ADR.ADRESSNR = 30;
        addresses::BrowseAdressen();
        response = core::requests().GlobalResponse;
        chosen = core::tables().ADR.ADRESSNR;
        done = true;
    });
    window = driver.waitForWindow(addresses::AdressenWindowLabel);
    ASSERT_NE(window, nullptr);
    driver.settle();
    EXPECT_EQ(currentTab(), addresses::NumberTab);
    EXPECT_EQ(selectedNumber(), 30);
    EXPECT_TRUE(enabled(w::Select));
    program.answer({0});
    ui::EventDetails right;
    right.keyCode = keys::MouseRight;
    post(ui::EVENT::NewSelection, w::List, right);
    EXPECT_EQ(program.shown().back().text, "Einfügen|&Bearbeiten|&Löschen|-|&Uebernehmen");
    post(ui::EVENT::ScrollDown, w::List);
    ASSERT_EQ(selectedNumber(), 31);
    // The double click takes the address over.
    ui::EventDetails twice;
    twice.keyCode = keys::MouseLeftDouble;
    post(ui::EVENT::AlertKey, w::List, twice);
    ASSERT_TRUE(driver.runUntil([&] { return done; }));
    window = nullptr;
    EXPECT_EQ(response, core::RequestCompleted);
    EXPECT_EQ(chosen, 31);
}

TEST_F(AddressWindows, InsertAndChangeGoThroughTheAddressFormAndAHeldAddressIsNotChanged)
{
    std::vector<std::pair<int, std::string>> calls; // request, the name the form found
    core::RegisterAddressForm([&calls] {
        core::Tables& t = core::tables();
        calls.emplace_back(core::requests().GlobalRequest, t.ADR.NAME.get());
        if (core::requests().GlobalRequest == core::InsertRecord) {
            t.ADR.ADRESSNR = 61;
            t.ADR.NAME = "Neumeier";
            core::requests().GlobalResponse = t.file(core::TableId::Adressen).add() == 0 ? core::RequestCompleted
                                                                                            : core::RequestCancelled;
        } else {
            core::requests().GlobalResponse = core::RequestCancelled;
        }
    });
    fill();
    open();
    press(w::Insert);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<int, std::string>{core::InsertRecord, ""})) << "a cleared buffer";
    EXPECT_EQ(selectedName(), "Neumeier") << "the page starts at the new address";
    EXPECT_EQ(cell(1, addresses::AddressRow::Name), "Neumeier");
    // Another workstation holds Meier: after a second the list says so and calls no form.
    typeLetters("meie");
    ASSERT_EQ(selectedName(), "Meier");
    runtime::ThreadData other;
    {
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<core::Adressen>();
        ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        file.record<core::Adressen>().ADRESSNR = 12;
        file.hold(0);
        ASSERT_EQ(file.get(file.record<core::Adressen>().KEYADRESSNR), 0);
    }
    press(w::Change);
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_FALSE(program.boxes().empty());
    EXPECT_EQ(program.boxes().back(), "Netzwerk-Nachricht: Datensatz ist in Bearbeitung...");
    {
        runtime::ScopedThreadData use(other);
        st::tableFor<core::Adressen>().close();
    }
    press(w::Change);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], (std::pair<int, std::string>{core::ChangeRecord, "Meier"}));
    EXPECT_EQ(selectedName(), "Meier") << "a cancelled change keeps the page";
}

// A table of a million addresses shows their numbers whole, not as "#".
TEST_F(AddressWindows, TheListShowsAddressNumbersOfSevenDigitsWhole)
{
    fill();
    station.add<core::Adressen>({[](core::Adressen& r) {
        r.ADRESSNR = 1234567;
        r.NAME = "Aaronson";
    }});
    open();
    ASSERT_EQ(selectedName(), "Aaronson");
    auto* table = qobject_cast<QTableView*>(window->control(w::List)->widget());
    ASSERT_NE(table, nullptr);
    QStringList shown;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        shown << table->model()->index(0, column).data(Qt::DisplayRole).toString().trimmed();
    EXPECT_TRUE(shown.contains("1,234,567")) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.join('|').contains('#')) << shown.join('|').toStdString();
}

TEST_F(AddressWindows, ScrolledSidewaysTheListKeepsItsIdentifyingColumnsInView)
{
    fill();
    open();
    auto* table = qobject_cast<QTableView*>(window->control(w::List)->widget());
    ASSERT_NE(table, nullptr);
    expectIdentifyingColumnsStayInPlace(driver, *table);
}

TEST_F(AddressWindows, AResizedOrMaximisedAddressListShowsMoreRows)
{
    fill();
    const ChildWindowFrame frame(driver);
    ASSERT_TRUE(frame.open());
    open();
    // Sixty addresses: the taller page holds more of them.
    expectListsFollowTheWindowsSize(driver, *window, w::List, w::Exit, [&] { return rowCount(); }, true);
}

} // namespace
} // namespace addresstest
