// Placement of real windows through the settings file in the working folder.
#include "core/placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWindow>
#include <QTest>
#include <QWidget>

#include "../support/driver.h"
#include "../support/responder.h"
#include "../support/tempdir.h"
#include "runtime/settings/inifile.h"
#include "runtime/ui/window.h"

namespace {
using namespace core;
namespace ui = runtime::ui;
namespace settings = runtime::settings;

struct WindowPlacement : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::WindowDriver driver;
    testsupport::ScriptedResponder responder;

    struct Seen {
        int x = 0, y = 0, width = 0, height = 0;
        bool maximized = false;
    };

    // A window procedure as every window has it: restore after opening, save
    // before closing. `whileOpen` runs on the window's thread once it is open.
    Seen runWindow(bool resizable, const std::function<void(ui::Window&)>& whileOpen = {})
    {
        Seen seen;
        bool done = false;
        driver.start([&] {
            ui::WindowDecl decl;
            decl.label = "PLACED";
            decl.title = "Placed";
            decl.kind = ui::WindowKind::Normal;
            decl.at = {ui::Default, ui::Default, 160, 80};
            decl.resizable = resizable;
            ui::Window window(decl);
            window.open();
            RestoreWindowPlacement(PlacementFile, "Adressen");
            auto number = [&](ui::Property p) { return int(runtime::valueToNumber(window.property(0, p))); };
            seen = {number(ui::Property::X), number(ui::Property::Y), number(ui::Property::Width),
                    number(ui::Property::Height), number(ui::Property::Maximize) != 0};
            if (whileOpen)
                whileOpen(window);
            SaveWindowPlacement(PlacementFile, "Adressen");
            window.close();
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return done; }));
        return seen;
    }

    static std::string get(const char* key) { return settings::GETINI("Adressen", key, "", PlacementFile); }
    static void put(const char* key, const char* value) { settings::PUTINI("Adressen", key, value, PlacementFile); }
};

// Positions are compared with what the window reports, the units the runtime
// reports and sets them in; sizes and the maximised state must come back as set.
TEST_F(WindowPlacement, SavedPlacementComesBackNextTime)
{
    Seen reported;
    runWindow(true, [&](ui::Window& w) {
        w.setProperty(0, ui::Property::X, std::int64_t(120));
        w.setProperty(0, ui::Property::Y, std::int64_t(90));
        w.setProperty(0, ui::Property::Width, std::int64_t(400));
        w.setProperty(0, ui::Property::Height, std::int64_t(300));
        reported.x = int(runtime::valueToNumber(w.property(0, ui::Property::X)));
        reported.y = int(runtime::valueToNumber(w.property(0, ui::Property::Y)));
    });
    EXPECT_TRUE(std::filesystem::exists("vmormin.ini"));
    EXPECT_EQ(get("Maximize"), "No");
    EXPECT_EQ(get("XPosit"), std::to_string(reported.x));
    EXPECT_EQ(get("YPosit"), std::to_string(reported.y));
    EXPECT_EQ(get("Width"), "400");
    EXPECT_EQ(get("Height"), "300");

    const Seen seen = runWindow(true);
    EXPECT_EQ(seen.width, 400);
    EXPECT_EQ(seen.height, 300);
    EXPECT_FALSE(seen.maximized);
}

TEST_F(WindowPlacement, MinimisedWindowWritesNothing)
{
    runWindow(true, [](ui::Window& w) { w.setProperty(0, ui::Property::Iconize, std::int64_t(1)); });
    EXPECT_FALSE(std::filesystem::exists("vmormin.ini"));
}

TEST_F(WindowPlacement, NonResizableWindowKeepsItsSize)
{
    put("XPosit", "70");
    put("YPosit", "60");
    put("Width", "999");
    put("Height", "888");
    const Seen declared = [&] {
        testsupport::TempDir elsewhere; // no settings file there
        return runWindow(false);
    }();
    const Seen seen = runWindow(false);
    EXPECT_EQ(seen.width, declared.width);
    EXPECT_EQ(seen.height, declared.height);
}

TEST_F(WindowPlacement, MaximisedWindowStoresYesAndItsNormalSize)
{
    runWindow(true, [](ui::Window& w) {
        w.setProperty(0, ui::Property::X, std::int64_t(50));
        w.setProperty(0, ui::Property::Y, std::int64_t(40));
        w.setProperty(0, ui::Property::Width, std::int64_t(250));
        w.setProperty(0, ui::Property::Height, std::int64_t(150));
        w.setProperty(0, ui::Property::Maximize, std::int64_t(1));
    });
    EXPECT_EQ(get("Maximize"), "Yes");
    EXPECT_EQ(get("Width"), "250");
    EXPECT_EQ(get("Height"), "150");
    EXPECT_NE(get("XPosit"), "0");
    EXPECT_TRUE(runWindow(true).maximized);

    // Position 0: nothing is applied, not even "Maximize".
    put("XPosit", "0");
    EXPECT_FALSE(runWindow(true).maximized);
}

// Real windows saved and restored the way every window procedure does it:
// restore right after opening, save right before closing. The window system
// gets time to apply what was set before it is read back; under a window
// manager (the same tests run there too) that is when a frame counted twice
// shows. A frame stays open throughout for the child windows.
struct PlacementRoundTrip : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::WindowDriver driver;
    testsupport::ScriptedResponder responder;
    ui::Window* frame = nullptr;

    struct Seen {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Seen&) const = default;
    };

    static ui::WindowDecl declared(ui::WindowKind kind, const std::string& label)
    {
        ui::WindowDecl decl;
        decl.label = label;
        decl.title = label;
        decl.kind = kind;
        decl.at = {ui::Default, ui::Default, 160, 80};
        return decl;
    }

    void openFrame()
    {
        driver.start([this] {
            ui::WindowDecl decl = declared(ui::WindowKind::Frame, "FRAME");
            decl.at = {ui::Default, ui::Default, 400, 300}; // room for the child windows
            ui::Window window(decl);
            window.open();
            while (window.accept()) {
            }
        });
        frame = driver.waitForWindow("FRAME");
        ASSERT_NE(frame, nullptr);
        settleWindowSystem(*frame);
    }

    // Lets the window system answer what was asked of it. A window manager
    // frames a new window and carries out a move a moment later, much later
    // on a busy machine: under one this waits until the window is shown and
    // framed, then until `answered` holds (without one, a short while), each
    // for as long as the driver waits for anything.
    void settleWindowSystem(ui::Window& w, const std::function<bool()>& answered = {})
    {
        const bool realWindowSystem = QGuiApplication::platformName() != "offscreen";
        QWidget* top = w.topLevel();
        EXPECT_TRUE(driver.runUntil([top] { return testsupport::shownAndFramed(top); }))
            << "the window manager never framed the window";
        if (answered)
            EXPECT_TRUE(driver.runUntil(answered)) << "the window system never carried it out";
        else
            QTest::qWait(realWindowSystem ? 400 : 20);
    }

    static Seen seen(ui::Window& w)
    {
        auto number = [&](ui::Property p) { return int(runtime::valueToNumber(w.property(0, p))); };
        return {number(ui::Property::X), number(ui::Property::Y), number(ui::Property::Width),
                number(ui::Property::Height)};
    }

    // One opening of the window: restore, let the window system settle, `whileOpen`
    // (on the main stack), save, close. Returns the placement the window had
    // once settled; with `placed`, once that holds of the window.
    Seen cycle(ui::WindowKind kind, const std::string& section, const std::function<void(ui::Window&)>& whileOpen = {},
               const std::function<bool(ui::Window&)>& placed = {})
    {
        bool restored = false, proceed = false, done = false;
        const std::string label = "PLACED " + section;
        driver.start([&] {
            ui::Window window(declared(kind, label));
            window.open();
            RestoreWindowPlacement(PlacementFile, section);
            restored = true;
            ui::Scheduler::instance().waitUntil([&] { return proceed; });
            SaveWindowPlacement(PlacementFile, section);
            window.close();
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return restored; }));
        ui::Window* window = driver.window(label);
        Seen result;
        if (window) {
            std::function<bool()> answered;
            if (placed)
                answered = [&] { return placed(*window); };
            settleWindowSystem(*window, whileOpen ? std::function<bool()>() : answered);
            if (whileOpen) {
                whileOpen(*window);
                settleWindowSystem(*window, answered);
            }
            result = seen(*window);
        }
        proceed = true;
        ui::Scheduler::instance().schedule();
        EXPECT_TRUE(driver.runUntil([&] { return done; }));
        return result;
    }

    static std::function<bool(ui::Window&)> placedAt(Seen placement)
    {
        return [placement](ui::Window& w) { return seen(w) == placement; };
    }

    static std::string get(const std::string& section, const char* key)
    {
        return settings::GETINI(section, key, "", PlacementFile);
    }

    // A frame, a window of its own and a child window, each with a placement
    // of its own (its section is named by `what`).
    struct PlacedKind {
        const char* what;
        ui::WindowKind kind;
        Seen placed;
    };
    static constexpr PlacedKind kinds[] = {
        {"frame", ui::WindowKind::Frame, {130, 90, 520, 360}},
        {"window of its own", ui::WindowKind::Normal, {60, 70, 300, 200}},
        {"child window", ui::WindowKind::MdiChild, {25, 15, 280, 190}},
    };

    static void place(ui::Window& w, const Seen& placed)
    {
        w.setProperty(0, ui::Property::X, std::int64_t(placed.x));
        w.setProperty(0, ui::Property::Y, std::int64_t(placed.y));
        w.setProperty(0, ui::Property::Width, std::int64_t(placed.width));
        w.setProperty(0, ui::Property::Height, std::int64_t(placed.height));
    }
};

// Ten starts in a row: every window comes back exactly where and as large
// as it was left, and the settings file keeps the same values.
TEST_F(PlacementRoundTrip, TenSavesAndRestoresLeaveThePlacementUnchanged)
{
    openFrame();
    for (const PlacedKind& c : kinds) {
        SCOPED_TRACE(c.what);
        const std::string section = c.what;
        const Seen first = cycle(c.kind, section, [&](ui::Window& w) { place(w, c.placed); }, placedAt(c.placed));
        EXPECT_EQ(first, c.placed) << "placed at " << first.x << "," << first.y << " " << first.width << "x"
                                   << first.height;
        const std::string savedX = get(section, "XPosit"), savedY = get(section, "YPosit");
        EXPECT_EQ(savedX, std::to_string(c.placed.x));
        EXPECT_EQ(savedY, std::to_string(c.placed.y));
        for (int start = 2; start <= 10; ++start) {
            const Seen again = cycle(c.kind, section, {}, placedAt(c.placed));
            ASSERT_EQ(again, c.placed) << "start " << start << ": " << again.x << "," << again.y << " "
                                       << again.width << "x" << again.height;
        }
        EXPECT_EQ(get(section, "XPosit"), savedX);
        EXPECT_EQ(get(section, "YPosit"), savedY);
        EXPECT_EQ(get(section, "Width"), std::to_string(c.placed.width));
        EXPECT_EQ(get(section, "Height"), std::to_string(c.placed.height));
    }
}

// Maximised the way the user does it, with a double click on the title bar:
// under a window manager the window manager maximises the frame itself (Qt
// learns of it afterwards); a child window's bar is the frame's own. A
// window of its own is a dialog of the frame, which window managers
// commonly offer no maximising: the program maximises it.
void maximiseByTitleBar(ui::Window& w)
{
    if (w.decl().kind == ui::WindowKind::Normal) {
        w.setProperty(0, ui::Property::Maximize, std::int64_t(1));
        return;
    }
    QWidget* top = w.topLevel();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top)) {
        QStyleOptionTitleBar option;
        option.initFrom(sub);
        const QPoint title(sub->width() / 3, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub) / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(title), QPointF(sub->mapToGlobal(title)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &move);
        QTest::mouseDClick(sub, Qt::LeftButton, {}, title);
        return;
    }
    if (QGuiApplication::platformName() == "offscreen") {
        top->showMaximized();
        return;
    }
    const QMargins frame = top->windowHandle()->frameMargins();
    const QPoint title = top->geometry().topLeft() + QPoint(top->width() / 3, -frame.top() / 2);
    QProcess::execute("xdotool", {"mousemove", QString::number(title.x()), QString::number(title.y()), "click",
                                  "--repeat", "2", "--delay", "80", "1"});
}

// A window closed while maximised stores "Yes" with the place and size it
// had before it was maximised, and opens maximised next time; un-maximised
// there, it stands where it stood before. The window manager puts a window
// back a moment after it was asked to: the place saved is not the
// maximised one it still had at that moment.
TEST_F(PlacementRoundTrip, AWindowClosedMaximisedKeepsItsNormalPlaceAndOpensMaximised)
{
    openFrame();
    for (const PlacedKind& c : kinds) {
        SCOPED_TRACE(c.what);
        const std::string section = c.what;
        // Maximised on the screen; a dialog the window manager will not
        // maximise counts as maximised once it was asked to be.
        auto isMaximised = [&](ui::Window& w) {
            const bool dialogUnderWindowManager =
                c.kind == ui::WindowKind::Normal && QGuiApplication::platformName() != "offscreen";
            return w.topLevel()->isMaximized() && (dialogUnderWindowManager || w.topLevel()->width() > c.placed.width);
        };
        cycle(
            c.kind, section,
            [&](ui::Window& w) {
                place(w, c.placed);
                settleWindowSystem(w, [&] { return seen(w) == c.placed; });
                // A busy machine may stretch a double click into two clicks:
                // the user clicks again.
                for (int attempt = 0; attempt < 3 && !isMaximised(w); ++attempt) {
                    maximiseByTitleBar(w);
                    for (int wait = 0; wait < 50 && !isMaximised(w); ++wait)
                        QTest::qWait(100);
                }
            },
            isMaximised);
        EXPECT_EQ(get(section, "Maximize"), "Yes");
        EXPECT_EQ(get(section, "XPosit"), std::to_string(c.placed.x));
        EXPECT_EQ(get(section, "YPosit"), std::to_string(c.placed.y));
        EXPECT_EQ(get(section, "Width"), std::to_string(c.placed.width));
        EXPECT_EQ(get(section, "Height"), std::to_string(c.placed.height));

        bool openedMaximised = false;
        const Seen normal = cycle(
            c.kind, section,
            [&](ui::Window& w) {
                settleWindowSystem(w, [&] { return isMaximised(w); });
                openedMaximised = runtime::valueToNumber(w.property(0, ui::Property::Maximize)) != 0;
                w.setProperty(0, ui::Property::Maximize, std::int64_t(0));
            },
            placedAt(c.placed));
        EXPECT_TRUE(openedMaximised);
        EXPECT_EQ(normal, c.placed) << "un-maximised at " << normal.x << "," << normal.y << " " << normal.width << "x"
                                    << normal.height;
        EXPECT_EQ(get(section, "Maximize"), "No");
    }
}

// A placement saved on a larger screen (or a frame since made smaller)
// comes back inside the screen or the frame, as large as fits, and stays so
// at the next start.
TEST_F(PlacementRoundTrip, APlacementLargerThanTheScreenIsFittedToIt)
{
    openFrame();
    for (ui::WindowKind kind : {ui::WindowKind::Frame, ui::WindowKind::MdiChild}) {
        const std::string section = kind == ui::WindowKind::Frame ? "Main" : "Child";
        SCOPED_TRACE(section);
        settings::PUTINI(section, "XPosit", "3000", PlacementFile);
        settings::PUTINI(section, "YPosit", "2500", PlacementFile);
        settings::PUTINI(section, "Width", "5000", PlacementFile);
        settings::PUTINI(section, "Height", "4000", PlacementFile);
        QRect outer, area;
        const auto measure = [&](ui::Window& w) {
            QWidget* top = w.topLevel();
            outer = top->isWindow() ? top->frameGeometry() : top->geometry();
            area = top->isWindow() ? top->screen()->availableGeometry() : top->parentWidget()->rect();
        };
        const Seen fitted = cycle(kind, section, {}, [&](ui::Window& w) {
            measure(w);
            return area.contains(outer) && outer.width() >= area.width() * 9 / 10
                && outer.height() >= area.height() * 9 / 10;
        });
        EXPECT_TRUE(area.contains(outer)) << "window " << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                          << outer.height() << " in " << area.width() << "x" << area.height();
        EXPECT_GE(outer.width(), area.width() * 9 / 10) << "as wide as fits";
        EXPECT_GE(outer.height(), area.height() * 9 / 10) << "as high as fits";
        EXPECT_EQ(cycle(kind, section, {}, placedAt(fitted)), fitted) << "the fitted placement was saved and comes back";
    }
}

} // namespace
