// Windows of their own with a toolbar holding controls and a status bar,
// controls created and destroyed while the window is open, the page image
// control and spin boxes that report every step.

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include "../support/driver.h"
#include "../support/tempdir.h"
#include "runtime/report/pagefile.h"
#include "runtime/ui/controls/factory.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window.h"

using namespace runtime::ui;

namespace {

enum : int { PrintItem = 1, AcrossPrompt, AcrossSpin, Canvas };

struct Seen {
    int event;
    int field;
    int code;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{" << s.event << "," << s.field << "," << s.code << "}";
}

class ToolbarWindow : public ::testing::Test {
protected:
    std::int32_t across = 1;

    WindowDecl decl()
    {
        WindowDecl w;
        w.label = "PREVIEWLIKE";
        w.title = "Preview";
        w.at = {Default, Default, 316, 200};
        w.statusZones = {60, 60, 40, 40, -1};
        ControlDecl print;
        print.number = PrintItem;
        print.kind = ControlKind::ToolbarItem;
        print.tip = "Print The Report";
        print.icon = "Print.ico";
        w.controls.push_back(print);
        ControlDecl prompt;
        prompt.number = AcrossPrompt;
        prompt.kind = ControlKind::Prompt;
        prompt.text = "&Across:";
        prompt.flags = InToolbar;
        w.controls.push_back(prompt);
        ControlDecl spin;
        spin.number = AcrossSpin;
        spin.kind = ControlKind::Spin;
        spin.at = {0, 0, 24, 12};
        spin.use = across;
        spin.rangeLow = 1;
        spin.rangeHigh = 10;
        spin.flags = InToolbar | Immediate;
        w.controls.push_back(spin);
        return w;
    }

    void SetUp() override
    {
        installStandardControls();
        driver.start([this] {
            Window w(decl());
            w.open();
            while (w.accept()) {
                const int e = w.event();
                if (e == EVENT::OpenWindow || e == EVENT::GainFocus || e == EVENT::Sized || e == EVENT::Selected)
                    continue;
                seen.push_back({e, w.field(), w.details().keyCode});
                if (e == EVENT::NewSelection)
                    acrossAtSelection = across;
                if (action)
                    action(w);
            }
        });
        window = driver.waitForWindow("PREVIEWLIKE");
        ASSERT_NE(window, nullptr);
    }

    // Runs `step` on the window's own thread at its next event.
    void onWindow(std::function<void(Window&)> step)
    {
        bool done = false;
        action = [&, step](Window& w) {
            step(w);
            done = true;
            action = nullptr;
        };
        driver.post(*window, EVENT::Accepted, 0);
        ASSERT_TRUE(driver.runUntil([&] { return done; }));
        seen.clear();
    }

    testsupport::WindowDriver driver;
    Window* window = nullptr;
    std::vector<Seen> seen;
    std::int32_t acrossAtSelection = 0;
    std::function<void(Window&)> action;
};

TEST_F(ToolbarWindow, ToolbarHoldsItsItemsAndControlsAndTheStatusBarItsZones)
{
    auto* main = qobject_cast<QMainWindow*>(window->topLevel());
    ASSERT_NE(main, nullptr);
    auto* toolbar = main->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    QWidget* spin = window->control(AcrossSpin)->widget();
    EXPECT_TRUE(toolbar->isAncestorOf(spin));
    EXPECT_TRUE(toolbar->isAncestorOf(window->control(AcrossPrompt)->widget()));
    EXPECT_EQ(toolbar->actions().size(), 3); // the item, the prompt, the spin, in declared order
    EXPECT_EQ(toolbar->actions().front(), window->control(PrintItem)->action());

    // The client area is the declared size, below the toolbar and above the status bar.
    EXPECT_NEAR(runtime::valueToNumber(window->property(0, Property::ClientWidth)), 316, 1);
    EXPECT_NEAR(runtime::valueToNumber(window->property(0, Property::ClientHeight)), 200, 1);

    window->setProperty(0, Property::StatusText, std::string("No Zoom"), 2);
    window->setProperty(0, Property::StatusText, std::string("Page 1 of 3"), 5);
    EXPECT_EQ(window->statusText(2), "No Zoom");
    EXPECT_EQ(window->statusText(5), "Page 1 of 3");

    window->control(PrintItem)->action()->trigger();
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), (Seen{EVENT::Accepted, PrintItem, 0}));

    // The item's icon and help text change while the window is open.
    window->setProperty(PrintItem, Property::Icon, std::string("Delete.ico"));
    window->setProperty(PrintItem, Property::Tip, std::string("Unmark Page"));
    EXPECT_EQ(window->control(PrintItem)->action()->toolTip(), "Unmark Page");
    EXPECT_FALSE(window->control(PrintItem)->action()->icon().isNull());
}

TEST_F(ToolbarWindow, AnImmediateSpinReportsEveryStepWithItsNewValue)
{
    auto* spin = qobject_cast<QSpinBox*>(window->control(AcrossSpin)->widget());
    ASSERT_NE(spin, nullptr);
    spin->stepUp();
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), (Seen{EVENT::NewSelection, AcrossSpin, 0}));
    EXPECT_EQ(acrossAtSelection, 2);
    EXPECT_EQ(across, 2);
    spin->stepUp();
    ASSERT_TRUE(driver.runUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(across, 3);

    // At the top of its range a step changes nothing and reports nothing.
    seen.clear();
    onWindow([&](Window& w) { w.changeControl(AcrossSpin, std::int64_t(10)); });
    spin->stepUp();
    driver.settle();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(across, 10);

    // A redisplay before the window takes a step (the window manager
    // activating the window, say) neither undoes the step nor loses it.
    spin->stepDown();
    window->display();
    EXPECT_EQ(spin->value(), 9);
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), (Seen{EVENT::NewSelection, AcrossSpin, 0}));
    EXPECT_EQ(across, 9);
    // Once taken, a redisplay shows the variable again.
    onWindow([&](Window& w) { w.changeControl(AcrossSpin, std::int64_t(4)); });
    EXPECT_EQ(spin->value(), 4);
}

TEST_F(ToolbarWindow, ControlsCreatedAndDestroyedWhileTheWindowIsOpen)
{
    int box = 0, image = 0, taken = 0;
    onWindow([&](Window& w) {
        ControlDecl d;
        d.kind = ControlKind::Box;
        d.at = {1, 1, 50, 70};
        d.background = 0xFFFFFF;
        box = w.create(d);
        d.kind = ControlKind::PageImage;
        image = w.create(d);
        d.number = box;
        taken = w.create(d); // a number in use makes nothing
    });
    EXPECT_EQ(box, Canvas);
    EXPECT_EQ(image, Canvas + 1);
    EXPECT_EQ(taken, 0);
    ASSERT_NE(window->control(image), nullptr);
    QWidget* widget = window->control(image)->widget();
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->geometry(), window->toPixels({1, 1, 50, 70}));

    // Moved and sized in dialog units like declared controls.
    window->setProperty(image, Property::X, std::int64_t(60));
    window->setProperty(image, Property::Width, std::int64_t(80));
    EXPECT_EQ(widget->geometry(), window->toPixels({60, 1, 80, 70}));

    onWindow([&](Window& w) { w.destroy(box, image); });
    EXPECT_EQ(window->control(box), nullptr);
    EXPECT_EQ(window->control(image), nullptr);
    // Numbers are free again; an event queued for a destroyed control does no harm.
    driver.post(*window, EVENT::AlertKey, image);
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    int again = 0;
    onWindow([&](Window& w) {
        ControlDecl d;
        d.kind = ControlKind::Box;
        again = w.create(d);
    });
    EXPECT_EQ(again, Canvas);
}

// A page image shows a page file at any size, reports its natural size and
// its scroll positions in dialog units, and a left click as its alert key.
TEST_F(ToolbarWindow, APageImageShowsAPageFileAndReportsClicks)
{
    testsupport::TempDir dir;
    runtime::report::Page page;
    page.width = 8268;
    page.height = 11693;
    ASSERT_TRUE(runtime::report::writePageFile(dir.file("page.kpg"), page));

    int image = 0;
    onWindow([&](Window& w) {
        ControlDecl d;
        d.kind = ControlKind::PageImage;
        d.at = {0, 0, 300, 180};
        d.text = dir.file("page.kpg");
        d.flags = VerticalScroll | HorizontalScroll;
        d.alertKeys = {KeyCodes::MouseLeft, KeyCodes::Down};
        image = w.create(d);
    });
    ASSERT_NE(image, 0);
    QWidget* widget = window->control(image)->widget();
    const DialogBaseUnits units = baseUnitsOf(window->widget()->font());
    const int naturalPixels = int(std::lround(8.268 * widget->logicalDpiX()));
    EXPECT_EQ(runtime::valueToNumber(window->property(image, Property::NaturalWidth)),
              pixelsToDialogX(naturalPixels, units));
    EXPECT_GT(runtime::valueToNumber(window->property(image, Property::NaturalHeight)),
              runtime::valueToNumber(window->property(image, Property::NaturalWidth)));

    // Shown at 300 by 424 units in a control 180 high: the vertical bar scrolls it.
    window->setProperty(image, Property::DisplayWidth, std::int64_t(300));
    window->setProperty(image, Property::DisplayHeight, std::int64_t(424));
    QApplication::processEvents();
    auto* area = qobject_cast<QScrollArea*>(widget);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget()->size(), dialogToPixels(300, 424, units));
    window->setProperty(image, Property::VScrollPos, std::int64_t(51));
    EXPECT_NEAR(runtime::valueToNumber(window->property(image, Property::VScrollPos)), 51, 1);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    window->setProperty(image, Property::VScroll, std::int64_t(0));
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    QWidget* canvas = area->widget();
    const QPointF at(20, 20);
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), (Seen{EVENT::AlertKey, image, KeyCodes::MouseLeft}));

    // Without the alert key a click reports nothing.
    seen.clear();
    window->setProperty(image, Property::Alert, std::int64_t(0), 1);
    QApplication::sendEvent(canvas, &release);
    driver.settle();
    EXPECT_TRUE(seen.empty());

    // A name that is no page shows an empty page and has no natural size.
    window->setProperty(image, Property::Text, dir.file("missing.kpg"));
    EXPECT_EQ(runtime::valueToNumber(window->property(image, Property::NaturalWidth)), 0);
}

} // namespace
