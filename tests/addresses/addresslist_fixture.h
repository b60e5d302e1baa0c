/*
 * Stores a category table and the fixture addresses through a separate station, then starts the
 * address list on a driver thread and gives tests readers and actions over its window. fill() must
 * write the records before start() or open() shows the window. start() counts the thread in
 * `running` and waits for a new window with the list's label; closeAll() closes such windows and
 * waits for `running` to fall back to zero. Readers take rows from the list box's row source, and
 * every action posts through the driver and settles before it returns.
 */
#pragma once
// The standard address table on real table files in a temporary folder,
// started on a runtime thread of its own as the frame starts it and driven
// by posted events and by its real widgets. Sixty addresses with umlauts
// and mixed case; another workstation writes and reads beside it.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../lookups/lookups_fixture.h"
#include "../support/damagedkeys.h"
#include "addresses/addresslist.h"
#include "addresses/browseadressen.h"
#include "core/calledwindows.h"
#include "core/tables.h"
#include "runtime/storage/collation.h"

namespace addresstest {

namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace keys = runtime::ui::KeyCodes;
namespace w = addresses::AdressenWindow;
using lookupstest::Station;

// One fixture address as fill() stores it. An empty town or telephone is written as an empty text,
// and the number also yields the street, the postcode and the company.
struct Address {
    int number;
    const char* name;
    const char* firstName;
    const char* category;
    const char* town;
    const char* tel;
};

// Sixty addresses: names with umlauts, ß and small initials, some without a
// town (left out of the optional town key) or a telephone number; five
// emergencies. Stored in this order, which is neither a name nor a number order.
inline const std::vector<Address>& fixtureAddresses()
{
    // Built once, on the first call. Wagner (31) is stored first, and the town-order test expects
    // it as the first Kiel.
    static const std::vector<Address> addresses = {
        {31, "Wagner", "Jonas", "Kunde", "Kiel", "0431 1111"},
        {2, "Abel", "Anna", "Kunde", "Hamburg", "040 2222"},
        {47, "Müller", "Max", "Notfall", "Berlin", "030 3333"},
        {5, "Bäcker", "Bernd", "Freund", "köln", ""},
        {18, "Becker", "Bea", "Kunde", "Lübeck", "0451 4444"},
        {60, "Zimmermann", "Zoe", "Lieferant", "Kiel", "0431 5555"},
        {11, "mehring", "Mia", "Kunde", "", "0431 6666"},
        {12, "Meier", "Moritz", "Notfall", "Kiel", "0431 7777"},
        {13, "meise", "Marta", "Freund", "Kassel", ""},
        {14, "Meißner", "Malte", "Kunde", "Kiel", "0431 8888"},
        {15, "Merkel", "Mona", "Unbekannt", "Hamburg", "040 9999"},
        {1, "Adler", "Arno", "Kunde", "München", "089 1010"},
        {3, "Braun", "Britta", "Kunde", "Bremen", "0421 1212"},
        {4, "Brüning", "Boris", "Freund", "", ""},
        {6, "Dietrich", "Dora", "Kunde", "Kiel", "0431 1313"},
        {7, "Döring", "Dirk", "Notfall", "Kiel", "0431 1414"},
        {8, "Eber", "Emil", "Kunde", "Essen", "0201 1515"},
        {9, "Engel", "Eva", "Lieferant", "Erfurt", "0361 1616"},
        {10, "Fischer", "Fritz", "Kunde", "Flensburg", "0461 1717"},
        {16, "Frank", "Frieda", "Freund", "Frankfurt", ""},
        {17, "Günther", "Gerd", "Kunde", "Görlitz", "03581 1818"},
        {19, "Hahn", "Hanna", "Kunde", "Husum", "04841 1919"},
        {20, "Herrmann", "Hugo", "Lieferant", "Hannover", "0511 2020"},
        {21, "Hoffmann", "Helga", "Kunde", "Kiel", "0431 2121"},
        {22, "Huber", "Hans", "Notfall", "Hamburg", "040 2323"},
        {23, "Imhof", "Ida", "Kunde", "Ingolstadt", "0841 2424"},
        {24, "Jäger", "Jan", "Freund", "Jena", ""},
        {25, "Jung", "Julia", "Kunde", "Kiel", "0431 2525"},
        {26, "Kaiser", "Karl", "Kunde", "Kiel", "0431 2626"},
        {27, "Keller", "Klara", "Lieferant", "Koblenz", "0261 2727"},
        {28, "Klein", "Kurt", "Kunde", "Konstanz", "07531 2828"},
        {29, "König", "Katrin", "Kunde", "Kiel", "0431 2929"},
        {30, "Köhler", "Kai", "Freund", "Kiel", ""},
        {32, "Krüger", "Kim", "Kunde", "Krefeld", "02151 3232"},
        {33, "Lang", "Lea", "Kunde", "Leipzig", "0341 3434"},
        {34, "Lehmann", "Lars", "Unbekannt", "Lübeck", "0451 3535"},
        {35, "Ludwig", "Lina", "Kunde", "Lüneburg", "04131 3636"},
        {36, "Maier", "Marc", "Kunde", "Mainz", "06131 3737"},
        {37, "Mayer", "Maja", "Freund", "Mannheim", ""},
        {38, "Möller", "Mats", "Kunde", "Münster", "0251 3838"},
        {39, "mueller", "Mara", "Kunde", "Magdeburg", "0391 3939"},
        {40, "Neumann", "Nina", "Lieferant", "Nürnberg", "0911 4040"},
        {41, "Öztürk", "Oskar", "Notfall", "Oldenburg", "0441 4141"},
        {42, "Otto", "Olga", "Kunde", "Osnabrück", "0541 4242"},
        {43, "Peters", "Paul", "Kunde", "Potsdam", "0331 4343"},
        {44, "Pohl", "Petra", "Freund", "", ""},
        {45, "Richter", "Rita", "Kunde", "Rostock", "0381 4545"},
        {46, "Roth", "Rolf", "Kunde", "Regensburg", "0941 4646"},
        {48, "Schäfer", "Sara", "Lieferant", "Schwerin", "0385 4848"},
        {49, "Schmidt", "Sven", "Kunde", "Stuttgart", "0711 4949"},
        {50, "schneider", "Sina", "Kunde", "Kiel", "0431 5050"},
        {51, "Schulz", "Stefan", "Freund", "Saarbrücken", ""},
        {52, "Schwarz", "Silke", "Kunde", "Siegen", "0271 5252"},
        {53, "Sommer", "Simon", "Kunde", "Kiel", "0431 5353"},
        {54, "Stein", "Sabine", "Unbekannt", "Trier", "0651 5454"},
        {55, "Ulrich", "Uwe", "Kunde", "Ulm", "0731 5555"},
        {56, "Vogel", "Vera", "Kunde", "Kiel", "0431 5656"},
        {57, "Weber", "Willi", "Kunde", "Wismar", "03841 5757"},
        {58, "Wolf", "Wanda", "Lieferant", "Würzburg", "0931 5858"},
        {59, "Zander", "Zeno", "Kunde", "Zwickau", "0375 5959"},
    };
    return addresses;
}

// Categories of the drop list: "Leer" has no address.
inline const std::vector<const char*>& fixtureCategories()
{
    // fill() stores one category record for each entry, in this order. The tests choose "Aus" to
    // end a filter.
    static const std::vector<const char*> categories = {"Aus",       "Freund",    "Kunde", "Leer",
                                                        "Lieferant", "Notfall", "Unbekannt"};
    return categories;
}

// Each test gets its own temporary folder, scripted program, driver and station. `window` is the
// list window that the helpers use when no other is passed. `running` counts list threads that
// were started and have not yet returned.
class AddressWindows : public ::testing::Test {
public:
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    testsupport::WindowDriver driver;
    Station station;
    ui::Window* window = nullptr;
    int running = 0;

    AddressWindows()
    {
        // `other` is made current for the rest of the constructor, so the DATETIME table is
        // created outside the test thread's own table state; create() is expected to return zero.
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        EXPECT_EQ(st::tableFor<core::DATETIME>().create(), 0);
    }

    // The fixture's tables; `addresses` false leaves the address table empty.
    void fill(bool addresses = true)
    {
        // Each entry is a lambda that fills one record, and the station receives the whole list in
        // a single add() call.
        std::vector<std::function<void(core::AdressKategorie&)>> categories;
        for (const char* category : fixtureCategories())
            categories.push_back([category](core::AdressKategorie& r) { r.KATEGORIE = category; });
        station.add<core::AdressKategorie>(categories);
        std::vector<std::function<void(core::Adressen&)>> records;
        // With `addresses` false the record list stays empty, but add() is still called with it.
        if (addresses)
            for (const Address& a : fixtureAddresses())
                records.push_back([a](core::Adressen& r) {
                    r.ADRESSNR = a.number;
                    r.NAME = a.name;
                    r.VORNAME = a.firstName;
                    r.KATEGORIE = a.category;
                    r.ORT = a.town;
                    r.TEL = a.tel;
                    // Address 1 (Adler) gets "Firma Adler", "Hafenstr. 1" and postcode "24001",
                    // which the display strings show as "Hafenstr. 1 D24001 München".
                    r.FIRMA = std::string("Firma ") + a.name;
                    r.STRASSE = "Hafenstr. " + std::to_string(a.number);
                    r.LANDESID = "D";
                    r.PLZ = std::to_string(24000 + a.number);
                });
        station.add<core::Adressen>(records);
    }

    // Windows close first, while any hooks a test registered are still in place. Then each hook is
    // reset to an empty function, so the next test starts without them.
    void TearDown() override
    {
        closeAll();
        core::RegisterAddressExport({});
        core::RegisterPrintChoice({});
        core::RegisterAddressForm({});
    }

    // Starts a standard address table as the frame does and waits for it.
    ui::Window* start()
    {
        // The window already carrying the label is remembered, so an older list is not taken for
        // the new one. The wait ends when a different window appears or when every started thread
        // has returned, and then nullptr is returned.
        ui::Window* before = driver.window(addresses::AdressenWindowLabel);
        // Counted before the thread starts, so the wait cannot see zero before the thread body has
        // run.
        ++running;
        driver.start([this] {
            addresses::BrowseAdressen();
            --running;
        });
        ui::Window* shown = nullptr;
        driver.runUntil([&] {
            shown = driver.window(addresses::AdressenWindowLabel);
            return (shown != nullptr && shown != before) || running == 0;
        });
        driver.settle();
        return shown != before ? shown : nullptr;
    }
    void open()
    {
        // A failed ASSERT returns only from open(). Its message lists the boxes the program has
        // shown.
        window = start();
        ASSERT_NE(window, nullptr) << ::testing::PrintToString(program.boxes());
    }

    void closeAll()
    {
        // Closes one labelled window at a time, at most ten, so a window that stays open cannot
        // loop forever. It then waits until every started thread has returned.
        for (int guard = 0; guard < 10; ++guard) {
            ui::Window* open = driver.window(addresses::AdressenWindowLabel);
            if (!open)
                break;
            driver.closeBox(*open);
            driver.settle();
        }
        driver.runUntil([&] { return running == 0; });
        window = nullptr;
    }

    // Writes garbage over the root page of the index of `key` ("KEYNAME"), as
    // a damaged disk or a write cut short leaves it: the file still opens,
    // and the first read in that key finds the damage.
    static void damageKey(const std::string& key) { testsupport::overwriteKeyRoot("ADRESSEN.TPS", key); }
    // What SQLite's own check of the address table says ("ok" when whole).
    static std::string integrityOfAddresses() { return testsupport::integrityOf("ADRESSEN.TPS"); }

    // ---- Reading the window ------------------------------------------------
    static const ui::ListSource& rows(ui::Window& of)
    {
        // Returns the row source declared for the control numbered w::List, and throws if the
        // window has no such control.
        for (const ui::ControlDecl& control : of.decl().controls)
            if (control.number == w::List)
                return *control.from;
        throw std::logic_error("no list box");
    }
    static std::string text(const runtime::Value& value)
    {
        // Only trailing blanks are cut, since fixed-width fields come padded. For an all-blank
        // text, find_last_not_of gives npos, npos + 1 wraps to zero, and everything is erased.
        std::string t = runtime::valueToText(value);
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
    std::string cell(int row, int column, ui::Window* of = nullptr) const
    {
        // Rows count from one here, as selected() reports them, but from zero in the source:
        // cell(1, c) reads field(0, c).
        return text(rows(of ? *of : *window).field(row - 1, column));
    }
    int rowCount(ui::Window* of = nullptr) const { return rows(of ? *of : *window).rowCount(); }
    int selected(ui::Window* of = nullptr) const { return (of ? of : window)->choice(w::List); }
    // The selected row's name and number.
    std::string selectedName(ui::Window* of = nullptr) const
    {
        // A choice of zero means that no row is selected, which gives an empty name here and
        // number 0 below.
        return selected(of) > 0 ? cell(selected(of), addresses::AddressRow::Name, of) : std::string();
    }
    int selectedNumber(ui::Window* of = nullptr) const
    {
        return selected(of) > 0 ? std::stoi(cell(selected(of), addresses::AddressRow::AdressNr, of)) : 0;
    }
    std::vector<std::string> shownNames(ui::Window* of = nullptr) const
    {
        std::vector<std::string> names;
        for (int n = 1; n <= rowCount(of); ++n)
            names.push_back(cell(n, addresses::AddressRow::Name, of));
        return names;
    }
    std::string title(ui::Window* of = nullptr) const
    {
        return runtime::valueToText((of ? of : window)->property(0, ui::Property::Title));
    }
    // What a control shows on the screen.
    std::string shown(int control, ui::Window* of = nullptr) const
    {
        // Line edits, drop lists and labels are read. Any other widget gives an empty text, and
        // the result is trimmed like a field.
        QWidget* widget = (of ? of : window)->control(control)->widget();
        QString shownText;
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            shownText = edit->text();
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            shownText = box->currentText();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            shownText = label->text();
        return text(shownText.toStdString());
    }
    bool enabled(int control, ui::Window* of = nullptr) const
    {
        return (of ? of : window)->control(control)->isEnabled();
    }
    // Always asks the default window, never another one.
    bool hidden(int control) const { return window->control(control)->isHidden(); }

    // ---- Doing things ------------------------------------------------------
    void post(int event, int control, const ui::EventDetails& details = {}, ui::Window* to = nullptr)
    {
        // Settling after each post lets the window handle the event before the test reads
        // anything.
        driver.post(to ? *to : *window, event, control, details);
        driver.settle();
    }
    void key(int code, char32_t typed = 0, ui::Window* to = nullptr)
    {
        // Keys reach the list as AlertKey with a key code and a typed character. A typed value of
        // 0 is for keys that type nothing.
        ui::EventDetails details;
        details.keyCode = code;
        details.keyChar = int(typed);
        post(ui::EVENT::AlertKey, w::List, details, to);
    }
    void typeLetters(const std::string& letters)
    {
        // Each letter maps by its offset from KeyA after upper-casing: 'm' gives KeyA + 12 with
        // 'm' as the typed character.
        for (char c : letters)
            key(keys::KeyA + (std::toupper(static_cast<unsigned char>(c)) - 'A'), char32_t(c));
    }
    void press(int button, ui::Window* to = nullptr)
    {
        driver.press(to ? *to : *window, button);
        driver.settle();
    }
    void selectRow(int n)
    {
        // The choice is set first and NewSelection is posted afterwards, as the list would see it
        // after a click.
        window->control(w::List)->setChoice(n);
        post(ui::EVENT::NewSelection, w::List);
    }
    // Clicks a sort tab as the user does.
    void clickTab(int tab, ui::Window* on = nullptr)
    {
        auto* tabs = qobject_cast<QTabWidget*>((on ? on : window)->control(w::Sheet)->widget());
        ASSERT_NE(tabs, nullptr);
        // Tabs count from one and the widget's indices from zero, so tab 8 sets index 7. The index
        // change reaches the window as a user's click does.
        tabs->setCurrentIndex(tab - 1);
        driver.settle();
    }
    int currentTab(ui::Window* on = nullptr) const
    {
        auto* tabs = qobject_cast<QTabWidget*>((on ? on : window)->control(w::Sheet)->widget());
        // Gives 0 when the sheet control is not a tab widget.
        return tabs ? tabs->currentIndex() + 1 : 0;
    }
    // Chooses an entry of a drop list as the user does.
    void choose(int control, const std::string& entry)
    {
        auto* box = qobject_cast<QComboBox*>(window->control(control)->widget());
        ASSERT_NE(box, nullptr);
        const int index = box->findText(QString::fromStdString(entry));
        ASSERT_GE(index, 0) << entry;
        // activated is emitted by hand because Qt raises it only for a user's choice, never for
        // setCurrentIndex.
        box->setCurrentIndex(index);
        emit box->activated(index);
        driver.settle();
    }
    void clickCheck(int control)
    {
        auto* box = qobject_cast<QAbstractButton*>(window->control(control)->widget());
        ASSERT_NE(box, nullptr);
        // click() toggles a checkable button and emits the same signals as a mouse click.
        box->click();
        driver.settle();
    }
    void typeInto(int entry, const std::string& text)
    {
        // The driver types the text into the entry, and settling lets the locator act on it before
        // the test reads the selection.
        driver.type(*window, entry, text);
        driver.settle();
    }
};

} // namespace addresstest
