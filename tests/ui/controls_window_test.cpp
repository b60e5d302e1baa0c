// The controls inside a real window: events reach the window procedure
// through ACCEPT, variables change when the window takes EVENT:Accepted, and
// what stands on a disabled sheet never acts.

#include <QApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include "../support/driver.h"
#include "controls_fixture.h"
#include "runtime/ui/controls/factory.h"
#include "runtime/ui/resize.h"
#include "runtime/ui/window.h"

using namespace runtime::ui;
using controls_test::TableSource;

namespace {

// Windows build every control with the full set of kinds, as the program's do.
struct StandardControlsInstalled {
    // Being the fixture's first member, this runs installStandardControls before the driver, the
    // form and the window thread are built, because members are initialised in declaration order.
    StandardControlsInstalled() { installStandardControls(); }
};

// One event as the window procedure saw it: the event number, the field it came from, and a code
// that is the reject code for EVENT:Rejected and the key code for every other event. The defaulted
// equality lets a test compare whole records.
struct Seen {
    int event;
    int field;
    int code;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a mismatched Seen as {event,field,code} instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{" << s.event << "," << s.field << "," << s.code << "}";
}

// The numbers run from 1, so SheetNo is 1 and ListNo is 6. decl() gives each control one of these,
// and the tests click, post and read by them.
enum : int { SheetNo = 1, TabNo, CountNo, NameNo, OkNo, ListNo };

// Holds what the controls USE and what the list shows. The tests read count and name back to see
// what the window stored.
struct Form {
    std::int32_t count = 5;
    std::string name = "Alt";
    TableSource rows{{{std::string("Anna")}, {std::string("Ben")}, {std::string("Cem")}}};

    // A sheet with one tab holds a spin limited to 1..10, an entry and an OK button. A list over
    // rows stands beside the sheet.
    WindowDecl decl()
    {
        WindowDecl w;
        w.label = "CONTROLS";
        w.title = "Controls";
        w.at = {Default, Default, 240, 160};
        ControlDecl sheet;
        sheet.number = SheetNo;
        sheet.kind = ControlKind::Sheet;
        sheet.at = {4, 4, 150, 100};
        w.controls.push_back(sheet);
        ControlDecl tab;
        tab.number = TabNo;
        tab.kind = ControlKind::Tab;
        tab.text = "Allgemein";
        // The tab hangs under the sheet, and the spin, entry and button hang under the tab.
        // Disabling SheetNo reaches all three through this chain.
        tab.parent = SheetNo;
        w.controls.push_back(tab);
        ControlDecl spin;
        spin.number = CountNo;
        spin.kind = ControlKind::Spin;
        spin.at = {10, 30, 40, 12};
        spin.use = count;
        spin.rangeLow = 1;
        spin.rangeHigh = 10;
        spin.parent = TabNo;
        w.controls.push_back(spin);
        ControlDecl entry;
        entry.number = NameNo;
        entry.kind = ControlKind::Entry;
        entry.at = {10, 50, 80, 12};
        entry.use = name;
        entry.picture = "@s20";
        entry.parent = TabNo;
        w.controls.push_back(entry);
        ControlDecl button;
        button.number = OkNo;
        button.kind = ControlKind::Button;
        button.text = "OK";
        button.at = {10, 70, 40, 14};
        button.parent = TabNo;
        w.controls.push_back(button);
        ControlDecl list;
        list.number = ListNo;
        list.kind = ControlKind::List;
        // x 160 lies right of the sheet's edge at 4 + 150 = 154, so the list and the sheet never
        // overlap.
        list.at = {160, 4, 76, 100};
        list.format = "70L(1)|M~Name~@s20@";
        list.from = &rows;
        // These flags are what the list-keys test relies on to see ScrollDown and AlertKey events
        // reported for the list.
        list.flags = Immediate | AlertAllKeys;
        w.controls.push_back(list);
        return w;
    }
};

class ControlsWindow : public ::testing::Test {
protected:
    StandardControlsInstalled installed;
    testsupport::WindowDriver driver;
    Form form;
    std::vector<Seen> seen;
    Window* window = nullptr;
    bool passDone = false;
    ResizeService resize;
    int sized = 0;

    // Runs the program's ACCEPT loop on the driver's thread. SetUp then waits until the window
    // labelled CONTROLS exists, so no test touches a window that is not open yet.
    void SetUp() override
    {
        driver.start([this] {
            Window w(form.decl());
            w.open();
            resize.attach(w);
            while (w.accept()) {
                const int e = w.event();
                // Sized goes to the resize service and is counted in sized, which the growth test
                // waits on.
                if (e == EVENT::Sized) {
                    resize.resized(w);
                    ++sized;
                }
                // Opening, focus, size and selection events are left out of seen. An empty seen
                // therefore means that nothing acted.
                if (e == EVENT::OpenWindow || e == EVENT::GainFocus || e == EVENT::Sized || e == EVENT::Selected)
                    continue;
                seen.push_back({e, w.field(), e == EVENT::Rejected ? w.details().rejectCode : w.details().keyCode});
                if (e == EVENT::Completed)
                    passDone = true;
            }
        });
        window = driver.waitForWindow("CONTROLS");
        ASSERT_NE(window, nullptr);
    }

    // Sets the spin widget directly and then posts EVENT:Accepted for it, as leaving the field
    // would. The window then checks the value against 1..10 and either stores it in form.count or
    // rejects it.
    void typeSpin(int value)
    {
        qobject_cast<QSpinBox*>(window->control(CountNo)->widget())->setValue(value);
        driver.post(*window, EVENT::Accepted, CountNo);
    }
};

} // namespace

TEST_F(ControlsWindow, SpinRejectsOutsideItsRangeThroughTheWindow)
{
    struct Case {
        int typed;
        Seen event;
        int stored;
    };
    // 11 lies above 1..10 and 0 lies below it; both are rejected and count keeps its 5. 7 lies
    // inside the range and is stored.
    const Case cases[] = {
        {11, {EVENT::Rejected, CountNo, RejectAboveRange}, 5},
        {0, {EVENT::Rejected, CountNo, RejectBelowRange}, 5},
        {7, {EVENT::Accepted, CountNo, 0}, 7},
    };
    for (const auto& c : cases) {
        seen.clear();
        typeSpin(c.typed);
        ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); })) << c.typed;
        EXPECT_EQ(seen.front(), c.event) << c.typed;
        EXPECT_EQ(form.count, c.stored) << c.typed;
    }
}

TEST_F(ControlsWindow, ControlsOnADisabledSheetNeverAct)
{
    // The disabled sheet reaches the entry and the button through their parent tab.
    window->disable(SheetNo);
    // Nobody can click into the name now, and what was queued for it
    // before the sheet was disabled is dropped.
    EXPECT_FALSE(driver.click(*window, NameNo));
    EXPECT_FALSE(testsupport::hasKeyboardFocus(*window, NameNo));
    driver.press(*window, OkNo);
    driver.press(*window, NameNo);
    driver.settle();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(form.name, "Alt");
    // With the sheet enabled again, the same entry takes typing. This shows that the earlier
    // silence came from the disabled sheet.
    window->enable(SheetNo);
    driver.type(*window, NameNo, "Neu");
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), (Seen{EVENT::Accepted, NameNo, 0}));
    EXPECT_EQ(form.name, "Neu");
}

TEST_F(ControlsWindow, TheAcceptAllPassStopsAtASpinOutOfRange)
{
    // 12 is above the spin's upper limit of 10.
    qobject_cast<QSpinBox*>(window->control(CountNo)->widget())->setValue(12);
    // select(0) starts the accept-all pass. The out-of-range spin stops it with Rejected, so
    // Completed never comes and passDone stays false.
    window->select(0);
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty() && seen.back().event == EVENT::Rejected; }));
    EXPECT_EQ(seen.back(), (Seen{EVENT::Rejected, CountNo, RejectAboveRange}));
    EXPECT_FALSE(passDone);

    seen.clear();
    // With 3, which lies inside 1..10, the pass runs through to Completed and stores 3.
    qobject_cast<QSpinBox*>(window->control(CountNo)->widget())->setValue(3);
    window->select(0);
    ASSERT_TRUE(driver.runUntil([&] { return passDone; }));
    EXPECT_EQ(form.count, 3);
}

TEST_F(ControlsWindow, ListKeysArriveAsEventsOfTheList)
{
    QTableView* table = qobject_cast<QTableView*>(window->control(ListNo)->widget());
    ASSERT_NE(table, nullptr);
    // The keys go straight to the list's table widget. Down is expected to come back as ScrollDown
    // and the letter as AlertKey, each with the list's field number.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(table, &down);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(table, &letter);
    ASSERT_TRUE(driver.runUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0], (Seen{EVENT::ScrollDown, ListNo, 0x28}));
    EXPECT_EQ(seen[1], (Seen{EVENT::AlertKey, ListNo, 0x42}));
    EXPECT_EQ(window->choice(ListNo), 1);
    // Items counts at least the three rows held in form.rows.
    EXPECT_GE(runtime::valueToNumber(window->property(ListNo, Property::Items)), 3);
}

TEST_F(ControlsWindow, ControlsGrowWithTheWindow)
{
    QWidget* content = window->widget();
    QWidget* list = window->control(ListNo)->widget();
    QWidget* name = window->control(NameNo)->widget();
    const QSize before = content->size();
    const QRect listBefore = list->geometry();
    const int nameHeight = name->height();
    // Adding the content size to the top level's size grows the content area by exactly its own
    // size. The next assertion checks that it doubled.
    window->topLevel()->resize(window->topLevel()->size() + before);
    ASSERT_TRUE(driver.runUntil([&] { return sized > 0; }));
    ASSERT_EQ(content->size(), before * 2);
    // Twice the window: the list, the one control that shows more when
    // larger, takes all the room gained and stays where it stood; the sheet
    // beside it keeps its width; the one-line entry keeps its height.
    QWidget* sheet = window->control(SheetNo)->widget();
    EXPECT_NEAR(list->x(), listBefore.x(), 1);
    EXPECT_NEAR(list->width(), listBefore.width() + before.width(), 2);
    EXPECT_NEAR(list->height(), listBefore.height() + before.height(), 2);
    // The sheet keeps its declared width of 150 units converted to pixels, so the growth went to
    // the list alone.
    EXPECT_EQ(sheet->width(), window->toPixels(form.decl().controls.front().at).width());
    EXPECT_EQ(name->height(), nameHeight);
}
