// The contacts list: every contact person with the address it belongs to,
// its two orders and locators, read-only keys and a single window.
#include "addresses/mitarbeiter.h"

#include <QLineEdit>
#include <QTabWidget>

#include "../lookups/lookups_fixture.h"
#include "resizing.h"
#include "core/instances.h"
#include "runtime/ui/scheduler.h"

namespace addresstest {
namespace {

using lookupstest::Station;
namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace keys = runtime::ui::KeyCodes;
namespace w = addresses::MitarbeiterWindow;

struct Contact {
    int number;
    int address;
    const char* name;
};

// Stored neither in number nor in name order; contact 4's address is gone.
const Contact kContacts[] = {
    {3, 2, "Nagel"}, {1, 3, "Zander"}, {5, 1, "Müller"}, {2, 1, "Maier"}, {4, 99, "Adam"},
};

class ContactsList : public lookupstest::LookupWindows {
protected:
    // Seeds addresses 1 to 3 with fields built from n, so address 2 gets "Vor2", "Adresse2" and
    // "Firma2". With contacts false, the contact table is given an empty record list.
    void fill(bool contacts = true)
    {
        std::vector<std::function<void(core::Adressen&)>> addresses;
        for (int n = 1; n <= 3; ++n)
            addresses.push_back([n](core::Adressen& r) {
                r.ADRESSNR = n;
                r.VORNAME = "Vor" + std::to_string(n);
                r.NAME = "Adresse" + std::to_string(n);
                r.FIRMA = "Firma" + std::to_string(n);
            });
        station.add<core::Adressen>(addresses);
        std::vector<std::function<void(core::Ansprechpartner&)>> records;
        if (contacts)
            for (const Contact& c : kContacts)
                records.push_back([c](core::Ansprechpartner& r) {
                    r.ANSPRECHPARTNERNR = c.number;
                    r.ADRESSNR = c.address;
                    r.NAME = c.name;
                });
        station.add<core::Ansprechpartner>(records);
    }
    // Up to five rounds close a quick window box that may still be blocking a started thread, then
    // settle. The guard keeps the loop finite if a box will not close; the final wait still needs
    // every started thread to finish.
    void TearDown() override
    {
        for (int guard = 0; guard < 5 && running > 0; ++guard) {
            if (ui::Window* open = driver.window(core::QuickWindowLabel))
                driver.closeBox(*open);
            driver.settle();
        }
        driver.runUntil([&] { return running == 0; });
    }

    // Looks up the list control in the window's declaration and returns the source feeding its
    // rows. Throws logic_error when no declared control has the list's number.
    const ui::ListSource& source() const
    {
        for (const ui::ControlDecl& control : list->decl().controls)
            if (control.number == w::List)
                return *control.from;
        throw std::logic_error("no list");
    }
    // Strips trailing blanks, so "Nagel   " becomes "Nagel". An all-blank text makes
    // find_last_not_of return npos, and npos + 1 wraps to 0, so the whole text is erased.
    static std::string clip(std::string text)
    {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // Column `column` of every row: 0 the address number, 4 the name, 13 the contact number.
    std::vector<std::string> shownColumn(int column) const
    {
        std::vector<std::string> values;
        for (int row = 0; row < source().rowCount(); ++row)
            values.push_back(clip(runtime::valueToText(source().field(row, column))));
        return values;
    }
    std::string selectedName() const
    {
        const int n = list->choice(w::List);
        // The choice is 1-based and 0 means no row is selected. Row n therefore reads source row n
        // - 1, and no selection yields an empty name.
        return n > 0 ? clip(runtime::valueToText(source().field(n - 1, 4))) : std::string();
    }
    std::string shown(int control) const
    {
        auto* edit = qobject_cast<QLineEdit*>(list->control(control)->widget());
        // A control that is not a line edit yields "?", so asking for the wrong control fails the
        // comparison instead of crashing.
        return edit ? clip(edit->text().toStdString()) : std::string("?");
    }
    void clickTab(int index)
    {
        auto* tabs = qobject_cast<QTabWidget*>(list->control(w::Sheet)->widget());
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(index);
        driver.settle();
    }
    void pick(int row)
    {
        // The choice is set first and NewSelection is posted after it, so the window reacts to the
        // new row as it would to a user's click.
        list->control(w::List)->setChoice(row);
        post(*list, ui::EVENT::NewSelection, w::List);
    }
    // Sends a key to the list as an AlertKey event: the key code plus the typed character, which
    // stays 0 for keys that type nothing.
    void alert(int code, char32_t typed = 0)
    {
        ui::EventDetails details;
        details.keyCode = code;
        details.keyChar = int(typed);
        post(*list, ui::EVENT::AlertKey, w::List, details);
    }
    // Counts open windows titled "Ansprechpartner/Kontakte" on every runtime thread. A result
    // above 1 means a second list or a form was opened.
    static int openContactLists()
    {
        int count = 0;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* window : thread->windows())
                if (window->isOpen()
                    && runtime::valueToText(window->property(0, ui::Property::Title)) == "Ansprechpartner/Kontakte")
                    ++count;
        return count;
    }
};

TEST_F(ContactsList, OpensInContactNumberOrderWithEachContactsAddressAndTheOrphanBlank)
{
    fill();
    open(addresses::BrowseMitarbeiter);
    // The contact's own number orders the rows; the first column shows the address's.
    EXPECT_EQ(shownColumn(13), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Sorted by contact number 1 to 5, the stored pairs give the address numbers 3, 1, 2, 99, 1.
    // Contact 4 points at the missing address 99, so its address name is blank.
    EXPECT_EQ(shownColumn(0), (std::vector<std::string>{"3", "1", "2", "99", "1"}));
    EXPECT_EQ(shownColumn(10), (std::vector<std::string>{"Adresse3", "Adresse1", "Adresse2", "", "Adresse1"}));

    const struct {
        int row;
        const char* firstName;
        const char* name;
        const char* company;
    } cases[] = {{3, "Vor2", "Adresse2", "Firma2"}, {4, "", "", ""}, {5, "Vor1", "Adresse1", "Firma1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        pick(c.row);
        EXPECT_EQ(shown(w::Vorname), c.firstName);
        EXPECT_EQ(shown(w::Name), c.name);
        EXPECT_EQ(shown(w::Firma), c.company);
    }
    // The address fields only display data and cannot be edited.
    EXPECT_FALSE(list->control(w::Vorname)->isEnabled());
    EXPECT_TRUE(program.boxes().empty());
}

TEST_F(ContactsList, TypedLettersFindANameInTheNameOrderAndScrollingForgetsThem)
{
    fill();
    open(addresses::BrowseMitarbeiter);
    clickTab(1);
    EXPECT_EQ(shownColumn(4), (std::vector<std::string>{"Adam", "Maier", "Müller", "Nagel", "Zander"}));
    // In name order the typed "m" lands on the first name starting with m, "Maier". Adding "Ü"
    // gives "mÜ", which finds "Müller", so the match ignores case while the locator keeps the
    // characters as typed.
    alert(keys::KeyA + 12, U'm');
    EXPECT_EQ(selectedName(), "Maier");
    alert(0, U'Ü');
    EXPECT_EQ(selectedName(), "Müller");
    EXPECT_EQ(shown(w::Locator), "mÜ");
    alert(keys::Backspace);
    EXPECT_EQ(shown(w::Locator), "m");
    // Another order forgets what was typed.
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(shown(w::Locator), "");
    alert(keys::KeyA + 25, U'z');
    EXPECT_EQ(selectedName(), "Zander");
    post(*list, ui::EVENT::ScrollUp, w::List);
    EXPECT_EQ(shown(w::Locator), "");
    // Back in number order the first character finds a contact number.
    clickTab(0);
    // In number order, typing '4' finds contact number 4, which is Adam.
    alert(keys::Key0 + 4, U'4');
    EXPECT_EQ(selectedName(), "Adam");
}

TEST_F(ContactsList, NothingCanBeChangedFromTheList)
{
    fill();
    open(addresses::BrowseMitarbeiter);
    pick(2);
    alert(keys::MouseLeftDouble);
    // The double click only reselects: the row and its address stay shown.
    EXPECT_EQ(list->choice(w::List), 2);
    EXPECT_EQ(shown(w::Name), "Adresse1");
    alert(keys::Delete);
    alert(keys::Insert);
    alert(keys::CtrlEnter);
    EXPECT_EQ(openContactLists(), 1) << "no form opened";
    // The contact names are still in stored order and complete, so Delete, Insert and Ctrl+Enter
    // left every row untouched.
    EXPECT_EQ(station.column<core::Ansprechpartner>("NAME"),
              (std::vector<std::string>{"Nagel", "Zander", "Müller", "Maier", "Adam"}));
    EXPECT_TRUE(program.boxes().empty());
}

TEST_F(ContactsList, ASecondStartOpensNothingWhileTheListIsOpen)
{
    fill();
    open(addresses::BrowseMitarbeiter);
    ASSERT_EQ(core::InstanceCounter(addresses::MitarbeiterKind), 1);
    // running is raised before the second start so the waits and TearDown count that thread. The
    // thread lowers it again once BrowseMitarbeiter returns.
    ++running;
    driver.start([this] {
        addresses::BrowseMitarbeiter();
        --running;
    });
    // Reaching 1 again means the second call has already returned while the first list is still
    // open. The instance count staying at 1 shows nothing new was opened.
    driver.runUntil([&] { return running == 1; });
    driver.settle();
    EXPECT_EQ(openContactLists(), 1);
    EXPECT_EQ(core::InstanceCounter(addresses::MitarbeiterKind), 1);
    // Closing the list ends the first call, which brings running and the instance count down to 0.
    driver.closeBox(*list);
    driver.runUntil([&] { return running == 0; });
    EXPECT_EQ(core::InstanceCounter(addresses::MitarbeiterKind), 0);
}

TEST_F(ContactsList, WithoutContactsTheListTheLocatorAndTheAddressAreEmpty)
{
    fill(false);
    open(addresses::BrowseMitarbeiter);
    clickTab(1);
    EXPECT_EQ(source().rowCount(), 0);
    // With no rows, the locator is disabled and the address fields stay empty.
    EXPECT_FALSE(list->control(w::Locator)->isEnabled());
    EXPECT_EQ(shown(w::Name), "");
    EXPECT_TRUE(program.boxes().empty());
}

TEST_F(ContactsList, AResizedOrMaximisedListGrowsWithItsWindow)
{
    fill();
    // The frame is opened before the list, so the list opens inside that child window frame.
    const ChildWindowFrame frame(driver);
    ASSERT_TRUE(frame.open());
    open(addresses::BrowseMitarbeiter);
    // The row-count callback lets the helper read how many rows the list holds at each size it
    // checks.
    expectListsFollowTheWindowsSize(driver, *list, w::List, w::Close, [&] { return source().rowCount(); }, false);
}

} // namespace
} // namespace addresstest
