// Windows of their own (the print choice, the report's windows, the export,
// the calendar, the download page) belong to the frame and to the window
// they were opened from: the window system keeps them above the frame (under
// X they are transient for it), they open centred over their caller inside
// the free part of the screen unless a saved placement says otherwise, a
// click on the waiting caller or on the frame never hides them, and when
// they close the caller has the keyboard again.
//
// Offscreen these tests check what Qt is told; under a window manager
// (tests/wm/under_window_manager.sh) also what the window system made of it:
// the WM_TRANSIENT_FOR property, the framed geometry, the stacking after a
// real click and the keyboard focus.

#include <QApplication>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <utility>

#include "core/calendar.h"
#include "output/adressexport.h"
#include "output/download.h"
#include "output/previewreport.h"
#include "output/printchoice.h"
#include "output_fixture.h"

namespace {
using namespace outputtest;
namespace cc = output::PrintChoiceControl;

bool underWindowManager()
{
    return QGuiApplication::platformName() == "xcb";
}

// The X window `window` is transient for (its WM_TRANSIENT_FOR), 0 when none.
unsigned long transientFor(const QWidget& window)
{
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window.winId()), "WM_TRANSIENT_FOR"});
    xprop.waitForFinished(10000);
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    const qsizetype hash = out.indexOf("# ");
    return hash < 0 ? 0 : out.mid(hash + 2).trimmed().toULong(nullptr, 16);
}

using testsupport::clickOnScreen;

// A window of its own with its frame; a child window of the frame: its place on the screen.
QRect onScreen(const QWidget& w)
{
    if (!w.isWindow())
        return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
    return w.geometry().marginsAdded(w.windowHandle() ? w.windowHandle()->frameMargins() : QMargins());
}

constexpr int CallNo = 1;

class SeparateWindows : public OutputTest {
protected:
    SeparateWindows()
    {
        driver.start([this] {
            ui::WindowDecl decl;
            decl.label = "FRAME";
            decl.kind = ui::WindowKind::Frame;
            decl.title = "Rahmen";
            decl.at = {ui::Default, ui::Default, 440, 300};
            ui::Window window(decl);
            window.open();
            while (window.accept())
                if (window.event() == ui::EVENT::Accepted && frameWork)
                    std::exchange(frameWork, {})();
        });
        frame = &waitFor("FRAME");
        frame->topLevel()->move(40, 30);
        settleWindowSystem();
    }

    // Under a window manager windows are framed, placed and activated a moment later.
    void settleWindowSystem()
    {
        if (underWindowManager())
            QTest::qWait(300);
        driver.settle();
    }

    // A child window of the frame on a thread of its own, as a table window
    // is; its button runs `callerWork` on its thread.
    ui::Window& openCaller(const std::string& label, QPoint inFrame, QSize size = {160, 90})
    {
        driver.start([this, label, size] {
            ui::WindowDecl decl;
            decl.label = label;
            decl.kind = ui::WindowKind::MdiChild;
            decl.title = label;
            decl.at = {ui::Default, ui::Default, size.width(), size.height()};
            ui::ControlDecl call;
            call.number = CallNo;
            call.kind = ui::ControlKind::Button;
            call.text = "Aufrufen";
            call.at = {4, 70, 50, 14};
            decl.controls.push_back(call);
            ui::Window window(decl);
            window.open();
            while (window.accept())
                if (window.accepted() == CallNo && callerWork)
                    callerWork();
        });
        ui::Window& caller = waitFor(label);
        caller.topLevel()->move(inFrame);
        settleWindowSystem();
        return caller;
    }

    // `window` is kept above the frame and stands centred on `caller` within
    // the free part of the screen.
    void expectBelongsTo(ui::Window& window, ui::Window& caller, const std::string& what)
    {
        settleWindowSystem();
        QWidget* top = window.topLevel();
        QWidget* owner = frame->topLevel();
        ASSERT_TRUE(top && top->isWindow()) << what;
        ASSERT_NE(top->windowHandle(), nullptr) << what;
        EXPECT_EQ(top->windowHandle()->transientParent(), owner->windowHandle()) << what;
        if (underWindowManager())
            EXPECT_EQ(transientFor(*top), owner->winId()) << what;
        const QRect placed = onScreen(*top);
        const QRect free = top->screen()->availableGeometry();
        EXPECT_TRUE(free.contains(placed)) << what << " at " << placed.x() << "," << placed.y();
        // Centred on each axis where that fits the free screen, else at its edge.
        const QRect over = onScreen(*caller.topLevel());
        auto expected = [](int centre, int size, int low, int high) {
            return std::clamp(centre - size / 2, low, std::max(low, high + 1 - size));
        };
        EXPECT_LE(std::abs(placed.x() - expected(over.center().x(), placed.width(), free.left(), free.right())), 2)
            << what << " at x " << placed.x() << " over " << over.x() << "+" << over.width();
        EXPECT_LE(std::abs(placed.y() - expected(over.center().y(), placed.height(), free.top(), free.bottom())), 2)
            << what << " at y " << placed.y() << " over " << over.y() << "+" << over.height();
    }

    // The window now on top at the centre of `window`, as the window system stacks them.
    static bool onTop(ui::Window& window)
    {
        return QGuiApplication::topLevelAt(onScreen(*window.topLevel()).center()) == window.topLevel()->windowHandle();
    }

    static bool hasKeyboard(ui::Window& window)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && window.topLevel() && QApplication::activeWindow() == window.topLevel()->window()
               && window.topLevel()->isAncestorOf(focus);
    }

    // Waits, for the window system too, until `window` has the keyboard.
    bool keyboardReaches(ui::Window& window)
    {
        return driver.runUntil([&] {
            settleWindowSystem();
            return hasKeyboard(window);
        }, 50);
    }

    void typeKey(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
        QTest::keyClick(focus, key);
        driver.settle();
    }

    // Print choice, destination "View Report", the pages built: the preview stands.
    ui::Window& openPreviewFrom(ui::Window& printChoice)
    {
        driver.press(printChoice, cc::Print);
        chooseDestination(output::ViewReport);
        runProgress();
        return waitFor("P1$PREVIEW:WINDOW");
    }

    ui::Window* frame = nullptr;
    std::function<void()> frameWork;
    std::function<void()> callerWork;
};

// Each window of its own, opened the way the program opens it, from the
// window that opens it there.
TEST_F(SeparateWindows, EachWindowOfItsOwnBelongsToItsCallerAndOpensCentredOverIt)
{
    addAddresses(3, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    ui::Window& caller = openCaller("ADRESSEN", {30, 20});

    callerWork = [] { output::AdressPrintWhat(1, 4); };
    driver.press(caller, CallNo);
    ui::Window& printChoice = waitFor("P1$WINDOW");
    expectBelongsTo(printChoice, caller, "print choice");

    driver.press(printChoice, cc::Print);
    ui::Window& destination = waitFor("P22$PRINTOPTWIN");
    expectBelongsTo(destination, printChoice, "report destination");
    driver.press(destination, 8); // Options
    ui::Window& options = waitFor("P22$PRINTXXXWINDOW");
    expectBelongsTo(options, destination, "print options");
    driver.press(options, 9); // OK
    driver.settle();
    clickRadio(destination, 3); // View Report
    driver.press(destination, 6); // OK
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    expectBelongsTo(progress, printChoice, "report progress");
    runProgress();
    ui::Window& preview = waitFor("P1$PREVIEW:WINDOW");
    expectBelongsTo(preview, printChoice, "preview");
    driver.closeBox(preview);
    driver.settle();
    driver.press(printChoice, cc::Cancel);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));

    callerWork = [] { output::AdressExport(); };
    driver.press(caller, CallNo);
    ui::Window& exportWindow = waitFor("P1$WINDOW");
    expectBelongsTo(exportWindow, caller, "export");
    driver.closeBox(exportWindow);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));

    callerWork = [] { core::PickDate("Kalender", 0, 0, 0); };
    driver.press(caller, CallNo);
    ui::Window& calendar = waitFor(core::CalendarWindowLabel);
    expectBelongsTo(calendar, caller, "calendar");
    driver.closeBox(calendar);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen(core::CalendarWindowLabel); }));

    // The frame starts the download page on a thread of its own.
    std::ofstream(dir.file("info.txt")) << "Zeile 1\r\nZeile 2\r\n";
    frameWork = [] { ui::START(output::Download); };
    driver.post(*frame, ui::EVENT::Accepted);
    ui::Window& loading = waitFor("P1$PROGRESSWINDOW");
    ui::Window& page = waitFor("P1$WINDOW");
    expectBelongsTo(loading, page, "download progress");
    runProgress();
    expectBelongsTo(page, *frame, "download page");
    driver.closeBox(page);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));
}

// With a caller near the screen's corner, the window stays whole on the free
// part of the screen (never under a panel); a placement saved for it wins
// over the centring.
TEST_F(SeparateWindows, NearTheScreensCornerItStaysOnTheFreeScreenAndASavedPlacementWins)
{
    const QRect free = frame->topLevel()->screen()->availableGeometry();
    const QRect frameOnScreen = onScreen(*frame->topLevel());
    frame->topLevel()->move(free.right() - frameOnScreen.width() + 1, free.bottom() - frameOnScreen.height() + 1);
    settleWindowSystem();
    QMdiArea* area = frame->mdiArea();
    ui::Window& caller = openCaller("ADRESSEN", {0, 0});
    QWidget* sub = caller.topLevel();
    sub->move(area->viewport()->width() - sub->width(), area->viewport()->height() - sub->height());
    settleWindowSystem();

    callerWork = [] { output::AdressPrintWhat(1, 4); };
    driver.press(caller, CallNo);
    ui::Window& printChoice = waitFor("P1$WINDOW");
    settleWindowSystem();
    const QRect placed = onScreen(*printChoice.topLevel());
    EXPECT_TRUE(free.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height() << " outside " << free.width() << "x" << free.height();
    EXPECT_LT(std::abs(placed.center().x() - onScreen(*sub).center().x()), placed.width()) << "near its caller";
    driver.press(printChoice, cc::Cancel);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));

    std::ofstream(dir.file("vmormin.ini")) << "[AdressPrintWhat]\r\nMaximize=No\r\nXPosit=90\r\nYPosit=70\r\n"
                                              "Width=300\r\nHeight=300\r\n";
    driver.press(caller, CallNo);
    ui::Window& placedBefore = waitFor("P1$WINDOW");
    settleWindowSystem();
    EXPECT_EQ(placedBefore.property(0, ui::Property::X), runtime::Value(std::int64_t(90)));
    EXPECT_EQ(placedBefore.property(0, ui::Property::Y), runtime::Value(std::int64_t(70)));
    driver.press(placedBefore, cc::Cancel);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));
}

// Closing a window of its own hands the keyboard to the window that opened
// it, with keys typed where the focus really is: Esc in the preview leaves
// the print choice with the keyboard (not the other address window), the
// next Esc closes the print choice and the address window that called it
// has the keyboard; the export and the calendar likewise.
TEST_F(SeparateWindows, ClosingHandsTheKeyboardBackToTheCaller)
{
    addAddresses(2, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    ui::Window& caller = openCaller("ADRESSEN", {10, 10});
    openCaller("MASTER", {200, 120}); // the other address window that must not get the keyboard
    struct Case {
        const char* what;
        std::function<void()> work;
        std::string label;
    };
    const Case cases[] = {
        {"print choice", [] { output::AdressPrintWhat(1, 4); }, "P1$WINDOW"},
        {"export", [] { output::AdressExport(); }, "P1$WINDOW"},
        {"calendar", [] { core::PickDate("Kalender", 0, 0, 0); }, core::CalendarWindowLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        callerWork = c.work;
        driver.press(caller, CallNo);
        ui::Window& window = waitFor(c.label);
        ASSERT_TRUE(keyboardReaches(window)) << "the window opened has the keyboard";
        if (std::string(c.what) == "print choice") {
            ui::Window& preview = openPreviewFrom(window);
            ASSERT_TRUE(keyboardReaches(preview));
            typeKey(Qt::Key_Escape);
            ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$PREVIEW:WINDOW"); }));
            ASSERT_TRUE(keyboardReaches(window)) << "the print choice has the keyboard after the preview";
        }
        typeKey(Qt::Key_Escape);
        ASSERT_TRUE(driver.runUntil([&] { return !isOpen(c.label); }));
        EXPECT_TRUE(keyboardReaches(caller)) << "the caller has the keyboard again";
        EXPECT_EQ(frame->mdiArea()->activeSubWindow(), caller.topLevel());
        EXPECT_TRUE(isOpen("ADRESSEN"));
        EXPECT_TRUE(isOpen("MASTER"));
    }

    // The download page runs on a thread of its own that the frame started:
    // closed, it leaves the frame with the keyboard.
    std::ofstream(dir.file("info.txt")) << "Zeile 1\r\n";
    frameWork = [] { ui::START(output::Download); };
    driver.post(*frame, ui::EVENT::Accepted);
    runProgress();
    ui::Window& page = waitFor("P1$WINDOW");
    ASSERT_TRUE(keyboardReaches(page));
    typeKey(Qt::Key_Escape);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));
    EXPECT_TRUE(driver.runUntil([&] {
        settleWindowSystem();
        return QApplication::activeWindow() == frame->topLevel();
    }, 50)) << "the frame has the keyboard again";
    EXPECT_TRUE(isOpen("MASTER"));
}

// A form of the frame, the second window on its thread, opens the calendar
// from its button; closed with Enter, Esc or "OK", the calendar hands the
// keyboard back to the form, so that the keys typed next reach it: Tab
// goes on from the button to the entry and the letters land there. The
// window manager is asked to activate the frame again even while Qt still
// counts the closed calendar's window as its active one.
TEST_F(SeparateWindows, AfterTheCalendarClosesTheKeysReachTheFormThatOpenedIt)
{
    if (!underWindowManager())
        GTEST_SKIP() << "the keyboard's window and real keys are the window manager's";
    constexpr int CalendarButton = 1, Entry = 2;
    std::string typed;
    callerWork = [&typed] {
        ui::WindowDecl decl;
        decl.label = "FORM";
        decl.kind = ui::WindowKind::MdiChild;
        decl.title = "Ereignis";
        decl.at = {ui::Default, ui::Default, 160, 60};
        ui::ControlDecl button;
        button.number = CalendarButton;
        button.kind = ui::ControlKind::Button;
        button.text = "...";
        button.at = {4, 4, 20, 14};
        ui::ControlDecl entry;
        entry.number = Entry;
        entry.kind = ui::ControlKind::Entry;
        entry.picture = "@s20";
        entry.use = typed;
        entry.at = {30, 4, 100, 12};
        decl.controls = {button, entry};
        ui::Window form(decl);
        form.open();
        while (form.accept())
            if (form.accepted() == CalendarButton)
                core::PickDate("Kalender", 0, 0, 0);
    };
    ui::Window& caller = openCaller("ADRESSEN", {10, 10});
    driver.press(caller, CallNo);
    ui::Window& form = waitFor("FORM");
    form.topLevel()->move(200, 20);
    ASSERT_TRUE(keyboardReaches(form));
    auto entryText = [&] {
        return qobject_cast<QLineEdit*>(form.control(Entry)->widget())->text().toStdString();
    };
    const struct {
        const char* way;
        const char* letter;
    } ways[] = {{"Return", "a"}, {"Escape", "b"}, {"OK", "c"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        QWidget* button = form.control(CalendarButton)->widget();
        clickOnScreen(button->mapToGlobal(button->rect().center()));
        ui::Window& calendar = waitFor(core::CalendarWindowLabel);
        // Beside the frame, with the pointer on it: once the calendar is
        // gone, nothing but the program's own asking activates the frame.
        calendar.topLevel()->move(onScreen(*frame->topLevel()).right() + 10, 30);
        ASSERT_TRUE(keyboardReaches(calendar));
        QWidget* ok = calendar.control(core::CalendarControl::Ok)->widget();
        const QPoint okOnScreen = ok->mapToGlobal(ok->rect().center());
        if (std::string(way.way) == "OK") {
            clickOnScreen(okOnScreen);
        } else {
            QProcess::execute("xdotool", {"mousemove", QString::number(okOnScreen.x()), QString::number(okOnScreen.y())});
            QProcess::execute("xdotool", {"key", way.way});
        }
        ASSERT_TRUE(driver.runUntil([&] { return !isOpen(core::CalendarWindowLabel); }));
        EXPECT_TRUE(keyboardReaches(form)) << "the form has the keyboard again";
        QProcess::execute("xdotool", {"key", "Tab"});
        QProcess::execute("xdotool", {"type", way.letter});
        // The entry may select its text as Tab reaches it: the letter is its last.
        EXPECT_TRUE(driver.runUntil([&] {
            settleWindowSystem();
            return !entryText().empty() && entryText().back() == way.letter[0];
        }, 50)) << "typed after the calendar closed: \"" << entryText() << "\"";
        // Back to the button for the next round.
        QProcess::execute("xdotool", {"key", "shift+Tab"});
        settleWindowSystem();
    }
    driver.closeBox(form);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("FORM"); }));
}

// A window that makes its caller wait stays above it: a real click on the
// disabled caller or on the frame leaves it on top.
TEST_F(SeparateWindows, AClickOnTheWaitingCallerOrTheFrameNeverHidesIt)
{
    if (!underWindowManager())
        GTEST_SKIP() << "the stacking after a click is the window manager's";
    addAddresses(2, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    ui::Window& caller = openCaller("ADRESSEN", {5, 5}, {300, 190});
    // Clicks where each waiting window shows beside `top`; `top` stays on
    // top where it overlaps the window clicked.
    auto clickBeside = [&](ui::Window& top, std::vector<QWidget*> waiting) {
        const QRect covered = onScreen(*top.topLevel());
        waiting.push_back(frame->mdiArea());
        for (QWidget* clicked : waiting) {
            const QRect target = onScreen(*clicked);
            const QRect overlap = target.intersected(covered);
            ASSERT_FALSE(overlap.isEmpty()) << clicked->windowTitle().toStdString();
            QPoint spot = target.bottomRight() - QPoint(12, 12);
            if (covered.contains(spot))
                spot = target.topLeft() + QPoint(12, 40);
            ASSERT_FALSE(covered.contains(spot)) << clicked->windowTitle().toStdString();
            clickOnScreen(spot);
            settleWindowSystem();
            QWindow* shown = QGuiApplication::topLevelAt(overlap.center());
            EXPECT_EQ(shown, top.topLevel()->windowHandle())
                << top.decl().title << " after a click on " << clicked->windowTitle().toStdString() << " at "
                << spot.x() << "," << spot.y() << "; on top: " << (shown ? shown->title().toStdString() : "nothing");
        }
    };

    callerWork = [] { output::AdressExport(); };
    driver.press(caller, CallNo);
    ui::Window& exportWindow = waitFor("P1$WINDOW");
    settleWindowSystem();
    clickBeside(exportWindow, {caller.topLevel()});
    driver.closeBox(exportWindow);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));

    callerWork = [] { output::AdressPrintWhat(1, 4); };
    driver.press(caller, CallNo);
    ui::Window& printChoice = waitFor("P1$WINDOW");
    ui::Window& preview = openPreviewFrom(printChoice);
    settleWindowSystem();
    // Moved aside so that it covers the print choice only in part.
    const QRect choice = onScreen(*printChoice.topLevel());
    preview.topLevel()->move(choice.left() + 60 - onScreen(*preview.topLevel()).width(), choice.top() + 30);
    settleWindowSystem();
    clickBeside(preview, {printChoice.topLevel(), caller.topLevel()});
    driver.closeBox(preview);
    driver.settle();
    driver.press(printChoice, cc::Cancel);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));
}


// While a child window of the frame waits for a window it opened, the
// keyboard never lands in another child window's control: Qt would move it
// there when the waiting window is disabled, and Esc meant for the awaited
// window would close the other one. When the frame is activated with the
// waiting window as its active child (a real click on the frame's empty
// area or on the waiting window, the keyboard's window closing), what it
// waits for takes the keyboard back; a click on another child window keeps
// the keyboard there.
TEST_F(SeparateWindows, AWaitingChildWindowsKeyboardGoesToWhatItWaitsForNeverToAnotherChild)
{
    if (!underWindowManager())
        GTEST_SKIP() << "activation by a click and the keyboard's window are the window manager's";
    addAddresses(2, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    ui::Window& caller = openCaller("ADRESSEN", {5, 5}, {200, 120});
    ui::Window& other = openCaller("MASTER", {5, 230}, {200, 120});
    QMdiArea* area = frame->mdiArea();
    const QRect areaOnScreen = onScreen(*area->viewport());
    const QPoint emptyArea = areaOnScreen.bottomRight() - QPoint(20, 20);
    auto keyOnScreen = [&](const char* key) {
        QProcess::execute("xdotool", {"key", key});
        settleWindowSystem();
    };
    auto clickButton = [&](ui::Window& window) {
        QWidget* button = window.control(CallNo)->widget();
        clickOnScreen(button->mapToGlobal(button->rect().center()));
        settleWindowSystem();
    };
    // Only the other child window's own thread could know: its focus, its window.
    auto otherHasNoFocus = [&] {
        QWidget* focus = frame->topLevel()->focusWidget();
        return !(focus && other.topLevel()->isAncestorOf(focus)) && area->activeSubWindow() != other.topLevel();
    };

    struct Case {
        const char* what;
        std::function<void()> work;
        std::string label;
        bool preview; // the print choice waits for its preview in turn
    };
    const Case cases[] = {
        {"export", [] { output::AdressExport(); }, "P1$WINDOW", false},
        {"print choice", [] { output::AdressPrintWhat(1, 4); }, "P1$WINDOW", false},
        {"preview", [] { output::AdressPrintWhat(1, 4); }, "P1$WINDOW", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        callerWork = c.work;
        clickButton(caller);
        ui::Window* awaited = &waitFor(c.label);
        if (c.preview)
            awaited = &openPreviewFrom(*awaited);
        // Beside the frame, so that every click below reaches what it aims at.
        // The pointer stays on the caller's button: a window manager whose
        // focus follows the pointer activates the frame then.
        awaited->topLevel()->move(onScreen(*frame->topLevel()).right() + 10, 30);
        ASSERT_TRUE(keyboardReaches(*awaited));
        EXPECT_TRUE(otherHasNoFocus()) << "the other child window took the frame's keyboard";

        // A real click on the frame's empty area, then on the waiting window.
        for (const QPoint at : {emptyArea, onScreen(*caller.topLevel()).topLeft() + QPoint(20, 40)}) {
            clickOnScreen(at);
            EXPECT_TRUE(keyboardReaches(*awaited)) << "after a click at " << at.x() << "," << at.y();
            EXPECT_TRUE(otherHasNoFocus());
        }

        // A click on the other child window's title bar: it keeps the keyboard.
        clickOnScreen(onScreen(*other.topLevel()).topLeft() + QPoint(60, 8));
        QTest::qWait(600); // well past the moment the frame's activation is looked at again
        settleWindowSystem();
        EXPECT_TRUE(hasKeyboard(other)) << "the clicked child window lost the keyboard";
        EXPECT_EQ(area->activeSubWindow(), other.topLevel());

        // Back to the awaited window, and Esc typed there closes it, not the other.
        const QWidget* awaitedTop = awaited->topLevel();
        clickOnScreen({onScreen(*awaitedTop).center().x(),
                       awaitedTop->geometry().top() - awaitedTop->windowHandle()->frameMargins().top() / 2});
        ASSERT_TRUE(keyboardReaches(*awaited));
        keyOnScreen("Escape");
        if (c.preview) {
            ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$PREVIEW:WINDOW"); }));
            ASSERT_TRUE(keyboardReaches(waitFor("P1$WINDOW")));
            keyOnScreen("Escape");
        }
        ASSERT_TRUE(driver.runUntil([&] { return !isOpen(c.label); }));
        EXPECT_TRUE(isOpen("MASTER")) << "Esc closed the other child window";
        EXPECT_TRUE(isOpen("ADRESSEN"));
        EXPECT_TRUE(keyboardReaches(caller)) << "the caller has the keyboard again";
    }

    // The window of its own that had the keyboard closes while the caller
    // waits: the frame is activated and hands the keyboard on to what waits.
    callerWork = [] { output::AdressPrintWhat(1, 4); };
    clickButton(caller);
    ui::Window& printChoice = waitFor("P1$WINDOW");
    ASSERT_TRUE(keyboardReaches(printChoice));
    std::ofstream(dir.file("info.txt")) << "Zeile 1\r\n";
    frameWork = [] { ui::START(output::Download); };
    driver.post(*frame, ui::EVENT::Accepted);
    runProgress();
    // The page has the print choice's label: the newer window of that name.
    ui::Window* page = nullptr;
    ASSERT_TRUE(driver.runUntil([&] {
        page = driver.window("P1$WINDOW");
        return page && page != &printChoice;
    }));
    ASSERT_TRUE(keyboardReaches(*page));
    keyOnScreen("Escape");
    ASSERT_TRUE(driver.runUntil([&] { return driver.window("P1$WINDOW") == &printChoice; }));
    EXPECT_TRUE(keyboardReaches(printChoice)) << "the print choice has the keyboard after the page closed";
    EXPECT_TRUE(otherHasNoFocus());
    keyOnScreen("Escape");
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));
    EXPECT_TRUE(isOpen("MASTER"));
}

// Nothing waits: a real click on the frame's empty area leaves the keyboard
// in the frame, with the child window the user last worked in.
TEST_F(SeparateWindows, WithNothingAwaitedAClickOnTheFrameLeavesTheKeyboardThere)
{
    if (!underWindowManager())
        GTEST_SKIP() << "activation by a click is the window manager's";
    ui::Window& caller = openCaller("ADRESSEN", {5, 5}, {200, 120});
    QWidget* button = caller.control(CallNo)->widget();
    clickOnScreen(button->mapToGlobal(button->rect().center()));
    ASSERT_TRUE(keyboardReaches(caller));
    clickOnScreen(onScreen(*frame->mdiArea()->viewport()).bottomRight() - QPoint(20, 20));
    QTest::qWait(600);
    settleWindowSystem();
    EXPECT_EQ(QApplication::activeWindow(), frame->topLevel());
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), caller.topLevel());
}

} // namespace
