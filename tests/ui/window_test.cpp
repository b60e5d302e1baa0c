/*
 * Tests the runtime's windows: each window program runs on its own thread, started through the
 * driver or the Scheduler, and loops on accept() while reading EVENT() and FIELD(). The test
 * thread waits for the window by label, acts on its Qt widgets or actions, and pumps with runUntil
 * until a captured flag or vector shows the expected state. Locals captured by reference are
 * shared between the two sides, so each must outlive the window's loop. The cases cover the
 * accept-all pass, picture checks on typed input, disabled controls, per-window timers, placement
 * of windows of their own, tooltip text, the application frame with its menu, toolbar and status
 * zones, the closing order of MDI children, and operations on single controls and ranges.
 */
#include "runtime_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>

#include "runtime/ui/dialogs.h"

namespace runtime_test {
namespace {

// A form: entry 1 "@n3" on a number, entry 2 "@s5" on a text, check 3, and
// button 10 that starts the accept-all pass.
struct Form {
    // Starts at 7 so that a rejected pass can be seen to leave it untouched, as the storedAmount
    // of the rejecting cases expects.
    std::int64_t amount = 7;
    // Becomes "Neu" only when the pass gets as far as control 2; a rejection at control 1 leaves
    // "Alt", as the name check after the run expects.
    std::string name = "Alt";
    std::int64_t flag = 0;

    // Builds a fresh declaration whose controls are bound through use to this Form's members, so
    // the Form must outlive any window opened from it.
    WindowDecl decl()
    {
        WindowDecl d = buttonWindow("FORM", 0);
        ControlDecl entry;
        entry.number = 1;
        entry.kind = ControlKind::Entry;
        entry.picture = "@n3";
        entry.use = amount;
        entry.at = {4, 4, 40, 12};
        d.controls.push_back(entry);
        // The same ControlDecl is reused for the second entry: number, picture, use and position
        // are overwritten, and kind stays Entry.
        entry.number = 2;
        entry.picture = "@s5";
        entry.use = name;
        entry.at = {4, 20, 40, 12};
        d.controls.push_back(entry);
        ControlDecl check;
        check.number = 3;
        check.kind = ControlKind::Check;
        check.text = "Markiert";
        check.use = flag;
        check.at = {4, 36, 60, 12};
        d.controls.push_back(check);
        ControlDecl save;
        save.number = 10;
        save.kind = ControlKind::Button;
        save.text = "Speichern";
        save.at = {80, 60, 40, 14};
        d.controls.push_back(save);
        return d;
    }
};

// Changes only the widget's text; the bound variable changes later, when a pass accepts the
// control.
void setText(Window& window, int control, const char* text)
{
    qobject_cast<QLineEdit*>(window.control(control)->widget())->setText(QString::fromUtf8(text));
}

TEST_F(RuntimeTest, AcceptAllPassAcceptsEveryControlAndEndsCompleted)
{
    struct Case {
        const char* amount;
        std::vector<SeenEvent> events;
        int rejectCode;
        std::int64_t storedAmount;
    };
    // "42" fits "@n3", so the pass accepts controls 1, 2 and 3 in turn and then reports Completed
    // with field 0, storing 42 and "Neu".
    const Case cases[] = {
        {"42", {{EVENT::Accepted, 1}, {EVENT::Accepted, 2}, {EVENT::Accepted, 3}, {EVENT::Completed, 0}}, 0, 42},
        // Input the picture cannot read stops the pass at that control, and
        // its variable keeps its value.
        {"4x2", {{EVENT::Rejected, 1}}, RejectInvalidInput, 7},
        {"-5", {{EVENT::Rejected, 1}}, RejectInvalidInput, 7}, // "@n3" allows no sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Form form;
        std::vector<SeenEvent> seen;
        int rejectCode = 0;
        bool passRunning = false;
        bool ended = false;
        driver.start([&] {
            Window window(form.decl());
            window.open();
            while (window.accept()) {
                // Button 10 starts the pass through select() with no control; continue keeps the
                // button's own Accepted out of seen.
                if (EVENT() == EVENT::Accepted && ACCEPTED() == 10) {
                    window.select();
                    continue;
                }
                if (!interesting(EVENT()) || EVENT() == EVENT::OpenWindow)
                    continue;
                // The CloseWindow that this loop posts itself is not recorded; ended is set only
                // once accept() returns false.
                if (EVENT() == EVENT::CloseWindow)
                    continue;
                // Latches true if any recorded event arrived during the pass. In the rejecting
                // cases Rejected arrives outside it, which the last check expects.
                passRunning = passRunning || window.inAcceptAll();
                seen.push_back({EVENT(), FIELD()});
                // The reject code is read from details() while the Rejected event is current.
                if (EVENT() == EVENT::Rejected)
                    rejectCode = window.details().rejectCode;
                // Closing after the first Rejected or after Completed ends the loop, so runUntil
                // can see ended.
                if (EVENT() == EVENT::Completed || EVENT() == EVENT::Rejected)
                    POST(EVENT::CloseWindow);
            }
            ended = true;
        });
        Window* window = driver.waitForWindow("FORM");
        ASSERT_NE(window, nullptr);
        setText(*window, 1, c.amount);
        setText(*window, 2, "Neu");
        driver.press(*window, 10);
        // runUntil returns false if ended never turns true, and the ASSERT then stops this case.
        ASSERT_TRUE(driver.runUntil([&] { return ended; }));
        EXPECT_EQ(seen, c.events);
        EXPECT_EQ(rejectCode, c.rejectCode);
        EXPECT_EQ(form.amount, c.storedAmount);
        EXPECT_EQ(form.name, c.rejectCode ? "Alt" : "Neu");
        EXPECT_EQ(passRunning, c.rejectCode == 0) << "the controls' own events arrive inside the pass";
    }
}

// driver.type accepts control 1 outside any pass: "12" is stored, and "-5" is rejected with 12
// kept.
TEST_F(RuntimeTest, TypedInputReachesTheVariableOnlyWhenThePictureAcceptsIt)
{
    Form form;
    std::vector<SeenEvent> seen;
    driver.start([&] {
        Window window(form.decl());
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::Accepted || EVENT() == EVENT::Rejected)
                seen.push_back({EVENT(), FIELD()});
    });
    Window* window = driver.waitForWindow("FORM");
    ASSERT_NE(window, nullptr);
    driver.type(*window, 1, "12");
    ASSERT_TRUE(driver.runUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(form.amount, 12);
    driver.type(*window, 1, "-5"); // "@n3" allows no sign
    ASSERT_TRUE(driver.runUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(form.amount, 12);
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{EVENT::Accepted, 1}, {EVENT::Rejected, 1}}));
}

TEST_F(RuntimeTest, AcceptedForADisabledControlIsNeverDelivered)
{
    // Button 1 disabled by declaration, 2 by DISABLE, 3 inside a disabled
    // group; 4 stays enabled and shows that delivery works.
    WindowDecl decl = buttonWindow("BUTTONS", 4);
    // This flag is set before the group is inserted, while index 0 is still the first button.
    decl.controls[0].flags |= Disabled;
    ControlDecl group;
    group.number = 20;
    group.kind = ControlKind::Group;
    group.text = "Gruppe";
    group.at = {0, 0, 150, 50};
    // After the insert at the front every index shifts by one, so index 3 now holds what index 2
    // held before, the button the comment places in the group.
    decl.controls.insert(decl.controls.begin(), group);
    decl.controls[3].parent = 20;
    std::vector<SeenEvent> seen;
    bool ready = false;
    driver.start([&] {
        Window window(decl);
        window.open();
        window.disable(2);
        window.disable(20);
        // Set only after both disable calls, so the presses below come after all three buttons are
        // disabled.
        ready = true;
        while (window.accept())
            if (EVENT() == EVENT::Accepted)
                seen.push_back({EVENT(), FIELD()});
    });
    ASSERT_TRUE(driver.runUntil([&] { return ready; }));
    Window* window = driver.window("BUTTONS");
    for (int control : {1, 2, 3, 4})
        driver.press(*window, control);
    // This waits for button 4's delivery; settle(5) then leaves room for any late Accepted from
    // buttons 1 to 3 to show up before the comparison.
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    driver.settle(5);
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{EVENT::Accepted, 4}}));
    EXPECT_FALSE(window->control(3)->isEnabled()) << "disabling a group disables its contents";
}

TEST_F(RuntimeTest, TimerEventsBelongToTheirWindow)
{
    std::vector<int> ticks(2);
    std::vector<int> timerProperty(2);
    for (int i = 0; i < 2; ++i)
        driver.start([&, i] {
            WindowDecl decl = buttonWindow("T" + std::to_string(i));
            // With timer 0 the Timer property reads back 0, and ticks come only from fireTimer.
            decl.timer = 0;
            Window window(decl);
            window.open();
            timerProperty[i] = int(runtime::valueToNumber(window.property(0, Property::Timer)));
            while (window.accept())
                if (EVENT() == EVENT::Timer)
                    ++ticks[i];
        });
    Window* first = driver.waitForWindow("T0");
    Window* second = driver.waitForWindow("T1");
    ASSERT_TRUE(first && second);
    first->fireTimer();
    // Because the two fires coalesce, three fires on the first window yield ticks[0] == 2, not 3.
    first->fireTimer(); // a tick not yet taken is not queued twice
    ASSERT_TRUE(driver.runUntil([&] { return ticks[0] == 1; }));
    second->fireTimer();
    ASSERT_TRUE(driver.runUntil([&] { return ticks[1] == 1; }));
    first->fireTimer();
    ASSERT_TRUE(driver.runUntil([&] { return ticks[0] == 2; }));
    EXPECT_EQ(ticks, (std::vector<int>{2, 1}));
    EXPECT_EQ(timerProperty, (std::vector<int>{0, 0}));
}

// A window of its own opens centred on its caller and is moved, as far as
// it fits, onto the free part of the screen (here above a panel at the
// bottom): never past an edge; larger than the free part, its top left wins.
TEST(WindowOfItsOwn, CentredOnItsCallerWithinTheFreeScreen)
{
    // The free part of the screen: 1280 wide and 992 high, leaving out the panel at the bottom.
    const QRect free(0, 0, 1280, 992);
    struct Case {
        const char* what;
        QSize outer;
        QRect over;
        QPoint expected;
    };
    // Traces: centring 200x100 on (100,100,400,300) gives (200,200). For the right edge, 300x200
    // centred on (1100,900,160,80) gives (1030,840), clamped to (1280-300, 992-200) = (980,792).
    // Above the top-left corner, (-150,-110) clamps to (0,0).
    const Case cases[] = {
        {"inside", {200, 100}, {100, 100, 400, 300}, {200, 200}},
        {"over the frame's client area", {300, 200}, {640, 400, 400, 300}, {690, 450}},
        {"past the right edge and onto the panel", {300, 200}, {1100, 900, 160, 80}, {980, 792}},
        {"past the left and top edges", {300, 200}, {-50, -40, 100, 60}, {0, 0}},
        {"larger than the free screen", {1400, 1100}, {100, 100, 400, 300}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredWithin(c.outer, c.over, free), c.expected) << c.what;
    // With an empty QRect there is no free area to clamp to, so plain centring gives (200,200).
    EXPECT_EQ(centredWithin({200, 100}, {100, 100, 400, 300}, QRect()), QPoint(200, 200)) << "no screen known";
}

TEST(Tooltip, TipOrMessageText)
{
    struct Case {
        const char* tip;
        const char* message;
        const char* shown;
    };
    // A non-empty tip is shown unless it starts with '~'; otherwise the message is shown; both
    // empty gives an empty tooltip.
    const Case cases[] = {
        {"Speichern", "Datensatz speichern", "Speichern"},
        {"", "Datensatz speichern", "Datensatz speichern"},
        {"~Speichern", "Datensatz speichern", "Datensatz speichern"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ControlDecl decl;
        decl.tip = c.tip;
        decl.message = c.message;
        EXPECT_EQ(Control::tooltipText(decl).toStdString(), c.shown) << "tip '" << c.tip << "'";
    }
}

WindowDecl frameDecl()
{
    WindowDecl decl;
    decl.label = "P1$APPFRAME";
    decl.kind = WindowKind::Frame;
    decl.title = "  Korvindal 2000  V4.0";
    // Default leaves the position open; only the size is fixed.
    decl.at = {Default, Default, 414, 268};
    // The status bar gets four zones; zone 1 shows the focused control's message and zone 3 the
    // text set after opening.
    decl.statusZones = {-1, 80, 120, 45};
    // The returned pointer into decl.controls is used only within the same statement, before the
    // next push_back can reallocate the vector.
    auto add = [&](int number, ControlKind kind, const char* text, int parent = 0) {
        ControlDecl c;
        c.number = number;
        c.kind = kind;
        c.text = text;
        c.parent = parent;
        decl.controls.push_back(c);
        return &decl.controls.back();
    };
    // Menu and toolbar items carry negative numbers; the parent argument -1 puts items -2 and -3
    // under this menu.
    add(-1, ControlKind::Menu, "&Datei");
    add(-2, ControlKind::MenuItem, "&Drucker einrichten", -1)->message = "Setup Printer";
    add(-3, ControlKind::MenuItem, "B&eenden", -1)->action = StandardAction::Close;
    add(-21, ControlKind::ToolbarItem, "")->tip = "Beenden";
    ControlDecl entry;
    entry.number = 5;
    entry.kind = ControlKind::Entry;
    entry.message = "Name eingeben";
    entry.at = {4, 4, 60, 12};
    decl.controls.push_back(entry);
    return decl;
}

TEST_F(RuntimeTest, FrameCarriesMenuToolbarAndStatusZones)
{
    std::vector<SeenEvent> seen;
    bool ended = false;
    Scheduler::instance().startFirst([&] {
        Window frame(frameDecl());
        frame.open();
        // The last argument picks status zone 3, read back by statusText(3).
        frame.setProperty(0, Property::StatusText, std::string("Freitag, 13.02.2026"), 3);
        while (frame.accept()) {
            if (interesting(EVENT()) && EVENT() != EVENT::OpenWindow)
                seen.push_back({EVENT(), FIELD()});
            // MESSAGE blocks the frame's thread until the message box is answered, which the test
            // uses to look at the blocked menu and toolbar.
            if (EVENT() == EVENT::Accepted && ACCEPTED() == -21)
                MESSAGE("Beenden?", "Frage", MessageIcon::Question, BUTTON::YES | BUTTON::NO);
        }
        ended = true;
    });
    Window* frame = driver.waitForWindow("P1$APPFRAME");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Window::frame(), frame);
    auto* main = qobject_cast<QMainWindow*>(frame->topLevel());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "  Korvindal 2000  V4.0");
    EXPECT_EQ(frame->statusText(3), "Freitag, 13.02.2026");

    // The menu item and the toolbar button report their negative numbers.
    QAction* printer = frame->control(-2)->action();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->text(), "&Drucker einrichten");
    printer->trigger();
    ASSERT_TRUE(driver.runUntil([&] { return seen.size() == 1; }));

    // While the frame's thread waits for a message box, only its menu and
    // toolbar are blocked: the frame itself carries other threads' windows.
    responder.hold(true);
    frame->control(-21)->action()->trigger();
    ASSERT_TRUE(driver.runUntil([&] { return responder.pending().size() == 1; }));
    EXPECT_FALSE(main->menuBar()->isEnabled());
    EXPECT_FALSE(main->findChild<QToolBar*>()->isEnabled());
    EXPECT_TRUE(main->isEnabled());
    // Answering NO lets MESSAGE return, and the menu bar is enabled again.
    responder.answerPending(BUTTON::NO);
    ASSERT_TRUE(driver.runUntil([&] { return main->menuBar()->isEnabled(); }));

    // The focused control's message text stands in the first status zone.
    QWidget* entry = frame->control(5)->widget();
    // Making the frame active lets setFocus actually move focus, which is what updates status zone
    // 1.
    QApplication::setActiveWindow(main);
    entry->setFocus();
    ASSERT_TRUE(driver.runUntil([&] { return frame->statusText(1) == "Name eingeben"; }));
    entry->clearFocus();
    ASSERT_TRUE(driver.runUntil([&] { return frame->statusText(1).isEmpty(); }));

    // "B&eenden" closes the frame without program code.
    frame->control(-3)->action()->trigger();
    ASSERT_TRUE(driver.runUntil([&] { return ended; }));
    // Accepted -21 is recorded before MESSAGE runs; CloseWindow comes from the Close action of -3.
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{EVENT::Accepted, -2}, {EVENT::Accepted, -21}, {EVENT::CloseWindow, 0}}));
}

TEST_F(RuntimeTest, ClosingTheFrameClosesOtherThreadsWindowsFirst)
{
    std::vector<std::string> closed;
    Scheduler::instance().startFirst([&] {
        Window frame(frameDecl());
        frame.open();
        while (frame.accept()) {
        }
        closed.push_back("frame");
    });
    ASSERT_NE(driver.waitForWindow("P1$APPFRAME"), nullptr);
    for (const char* label : {"CHILD1", "CHILD2"})
        driver.start([&, label] {
            Window child(buttonWindow(label, 1, WindowKind::MdiChild));
            child.open();
            while (child.accept()) {
            }
            closed.push_back(label); // the child's closing routine runs
        });
    Window* child = driver.waitForWindow("CHILD2");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(driver.waitForWindow("CHILD1"), nullptr);
    // An MDI child's topLevel is the sub-window that wraps its widget.
    EXPECT_NE(child->topLevel(), child->widget()) << "an MDI child stands in the frame";
    const QSize declared = child->toPixels(child->decl().at).size();
    EXPECT_GE(child->topLevel()->width(), declared.width()) << "the sub-window holds the declared client area";
    EXPECT_GT(child->topLevel()->height(), declared.height()) << "and its title bar";
    driver.closeBox(*driver.window("P1$APPFRAME"));
    ASSERT_TRUE(driver.runUntil([&] { return closed.size() == 3; }));
    // Here CHILD2, started second, closes before CHILD1, and the frame's loop ends last.
    EXPECT_EQ(closed, (std::vector<std::string>{"CHILD2", "CHILD1", "frame"}));
}

// A first start opens the frame smaller than the address windows: a window
// of fixed size keeps its whole declared client area all the same (the frame
// scrolls or clips it, never the window itself), and its sub-window fits
// tightly around it instead of leaving bands above and below.
TEST_F(RuntimeTest, AFixedSizeChildWindowInASmallerFrameKeepsItsDeclaredSize)
{
    bool ended = false;
    Scheduler::instance().startFirst([&] {
        Window frame(frameDecl());
        frame.open();
        while (frame.accept()) {
        }
        ended = true;
    });
    Window* frame = driver.waitForWindow("P1$APPFRAME");
    ASSERT_NE(frame, nullptr);
    WindowDecl decl = buttonWindow("LARGE", 1, WindowKind::MdiChild);
    decl.at = {Default, Default, 432, 252};
    decl.resizable = false;
    const QSize declared = frame->toPixels(decl.at).size();
    // Shrinking the frame to two thirds of the child's pixel size makes its MDI viewport narrower
    // than the child, as the ASSERT below checks.
    frame->topLevel()->resize(declared.width() * 2 / 3, declared.height() * 2 / 3);
    driver.settle();
    bool childEnded = false;
    driver.start([&] {
        Window child(decl);
        child.open();
        while (child.accept()) {
        }
        childEnded = true;
    });
    Window* child = driver.waitForWindow("LARGE");
    ASSERT_NE(child, nullptr);
    driver.settle();
    auto* sub = qobject_cast<QMdiSubWindow*>(child->topLevel());
    ASSERT_NE(sub, nullptr);
    ASSERT_LT(sub->mdiArea()->viewport()->width(), declared.width()) << "the frame is smaller than the window";
    EXPECT_EQ(child->widget()->size(), child->toPixels(decl.at).size());
    // A sub-window equal to its size hint has no bands above or below the widget.
    EXPECT_EQ(sub->size(), sub->sizeHint());
    // Closing the frame ends both loops, and runUntil waits for both flags.
    driver.closeBox(*frame);
    ASSERT_TRUE(driver.runUntil([&] { return ended && childEnded; }));
}

} // namespace
} // namespace runtime_test

namespace runtime_test {
namespace {

TEST_F(RuntimeTest, ControlOperationsOnSingleControlsAndRanges)
{
    std::string name = "Meier";
    WindowDecl decl = buttonWindow("OPS", 4);
    ControlDecl entry;
    entry.number = 5;
    entry.kind = ControlKind::Entry;
    entry.picture = "@s20";
    entry.use = name;
    entry.at = {4, 4, 80, 12};
    decl.controls.push_back(entry);
    struct Snapshot {
        std::vector<bool> hidden;
        std::string shown;
        std::string typed;
    } snapshot;
    bool done = false;
    driver.start([&] {
        Window window(decl);
        window.open();
        // hide(2, 4) hides controls 2 through 4, and unhide(3) shows 3 again, giving {false, true,
        // false, true} for controls 1 to 4.
        window.hide(2, 4);
        window.unhide(3);
        // Sets both the entry's text and the bound variable name to "Schulze".
        window.changeControl(5, std::string("Schulze"));
        window.select(5);
        PRESSKEY(0x41); // "A" with Shift released: the key types "a"
        window.setProperty(1, Property::Text, std::string("Neu"));
        // Stops at the first OpenWindow; the snapshot is then taken on the window's own thread,
        // and done publishes it to the test.
        while (window.accept())
            if (EVENT() == EVENT::OpenWindow)
                break;
        for (int n = 1; n <= 4; ++n)
            snapshot.hidden.push_back(window.control(n)->isHidden());
        snapshot.shown = runtime::valueToText(window.property(1, Property::Text));
        done = true;
        // The loop keeps the window open so that the test can still inspect the entry afterwards.
        while (window.accept()) {
        }
    });
    ASSERT_TRUE(driver.runUntil([&] { return done; }));
    EXPECT_EQ(snapshot.hidden, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(name, "Schulze") << "ChangeControl puts the value into the variable";
    EXPECT_EQ(snapshot.shown, "Neu");
    Window* window = driver.window("OPS");
    auto* edit = qobject_cast<QLineEdit*>(window->control(5)->widget());
    ASSERT_NE(edit, nullptr);
    // SELECT selected the text ChangeControl put there, as Tab would have.
    ASSERT_TRUE(driver.runUntil([&] { return edit->text() != "Schulze"; }));
    // toUpper makes the check independent of the letter's case.
    EXPECT_EQ(edit->text().toUpper(), "A") << "PRESSKEY typed over the text of the selected control";
}

} // namespace
} // namespace runtime_test
