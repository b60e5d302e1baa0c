// Maximised windows in the frame and of their own: only a window that may be
// resized can be maximised, a window opened over a maximised one leaves it
// maximised, and the frame's "tile" keeps every window inside its client area.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/ui/tiling.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

class MaximisedWindows : public RuntimeTest {
protected:
    void SetUp() override
    {
        WindowDecl decl = testsupport::frameDecl("FRAME", 500, 320);
        ControlDecl tile;
        tile.number = -1;
        tile.kind = ControlKind::Menu;
        tile.text = "&Fenster";
        decl.controls.push_back(tile);
        tile.number = -2;
        tile.kind = ControlKind::MenuItem;
        tile.parent = -1;
        tile.text = "&Kacheln";
        tile.action = StandardAction::Tile;
        decl.controls.push_back(tile);
        frame = driver.openWindow(decl, &frameEnded);
        ASSERT_NE(frame, nullptr);
    }

    void TearDown() override
    {
        if (frame) {
            driver.closeBox(*frame);
            EXPECT_TRUE(driver.runUntil([&] { return frameEnded; }));
        }
    }

    // A window on a thread of its own, open until the test closes it.
    Window& open(const std::string& label, WindowKind kind, bool resizable, DialogRect at = {Default, Default, 160, 80})
    {
        WindowDecl decl = buttonWindow(label, 1, kind);
        decl.resizable = resizable;
        decl.at = at;
        Window* window = driver.openWindow(decl);
        EXPECT_NE(window, nullptr) << label;
        driver.settle(5);
        return *window;
    }

    void close(Window& window)
    {
        const std::string label = window.decl().label;
        driver.closeBox(window);
        EXPECT_TRUE(driver.runUntil([&] { return driver.window(label) == nullptr; })) << label;
    }

    // A double click on a child window's title bar, as the user maximises it.
    static void doubleClickTitle(QMdiSubWindow& sub)
    {
        QStyleOptionTitleBar option;
        option.initFrom(&sub);
        const int height = sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &sub);
        const QPoint title(sub.width() / 3, height / 2);
        // The pointer comes over the title bar first, as a person's does.
        QMouseEvent move(QEvent::MouseMove, QPointF(title), QPointF(sub.mapToGlobal(title)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&sub, &move);
        QTest::mouseDClick(&sub, Qt::LeftButton, {}, title);
    }

    static bool maximised(Window& window)
    {
        return runtime::valueToNumber(window.property(0, Property::Maximize)) != 0;
    }

    Window* frame = nullptr;
    bool frameEnded = false;
};

// A window that may not be resized has no maximise button, and neither a
// double click on its title bar nor the program (a placement saved as
// maximised) maximises it; made resizable, it offers maximise.
TEST_F(MaximisedWindows, OnlyAWindowThatMayBeResizedCanBeMaximised)
{
    const struct {
        const char* what;
        WindowKind kind;
        bool resizable;
    } cases[] = {
        {"fixed child window", WindowKind::MdiChild, false},
        {"resizable child window", WindowKind::MdiChild, true},
        {"fixed window of its own", WindowKind::Normal, false},
        {"resizable window of its own", WindowKind::Normal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window& window = open("WINDOW", c.kind, c.resizable);
        QWidget* top = window.topLevel();
        EXPECT_EQ(bool(top->windowFlags() & Qt::WindowMaximizeButtonHint), c.resizable);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(top)) {
            doubleClickTitle(*sub);
            driver.settle(5);
            EXPECT_EQ(maximised(window), c.resizable) << "after a double click on the title bar";
            window.setProperty(0, Property::Maximize, std::int64_t(0));
            driver.settle(5);
        }
        window.setProperty(0, Property::Maximize, std::int64_t(1));
        driver.settle(5);
        EXPECT_EQ(maximised(window), c.resizable) << "maximised by the program";
        window.setProperty(0, Property::Maximize, std::int64_t(0));
        driver.settle(5);
        EXPECT_FALSE(maximised(window));
        if (!c.resizable) {
            window.setProperty(0, Property::Resize, std::int64_t(1));
            driver.settle(5);
            EXPECT_TRUE(window.topLevel()->windowFlags() & Qt::WindowMaximizeButtonHint) << "made resizable";
            EXPECT_TRUE(window.topLevel()->isVisible());
            window.setProperty(0, Property::Maximize, std::int64_t(1));
            driver.settle(5);
            EXPECT_TRUE(maximised(window)) << "made resizable";
        }
        close(window);
    }
}

// A form opened over a maximised list leaves the list maximised, laid out
// for the frame's whole client area, and opens at its own size on top of
// it; so does a window opened from the frame meanwhile. Closed, the list is
// still maximised.
TEST_F(MaximisedWindows, AWindowOpenedOverAMaximisedOneLeavesItMaximised)
{
    Window& list = open("LIST", WindowKind::MdiChild, true);
    list.setProperty(0, Property::Maximize, std::int64_t(1));
    driver.settle(5);
    ASSERT_TRUE(maximised(list));
    QMdiArea* area = frame->mdiArea();
    const QSize maximisedSize = list.widget()->size();
    ASSERT_GT(maximisedSize.width(), list.toPixels(list.decl().at).width());

    for (const bool resizable : {false, true}) {
        SCOPED_TRACE(resizable ? "resizable form" : "fixed form");
        Window& form = open("FORM", WindowKind::MdiChild, resizable);
        auto* sub = qobject_cast<QMdiSubWindow*>(form.topLevel());
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(maximised(list)) << "the list stays maximised";
        EXPECT_EQ(list.widget()->size(), maximisedSize);
        EXPECT_FALSE(maximised(form));
        EXPECT_EQ(area->activeSubWindow(), sub) << "the form is the active window, on top";
        EXPECT_EQ(form.widget()->size(), form.toPixels(form.decl().at).size()) << "at its own size";
        EXPECT_TRUE(sub->isVisible());
        close(form);
        EXPECT_TRUE(maximised(list)) << "and is still maximised after the form closed";
        EXPECT_EQ(list.widget()->size(), maximisedSize);
    }
    close(list);
}

// On a first start the frame grows until its client area holds the largest
// child window declared, no further than the free screen, and stands
// centred there; a frame that holds them already keeps its size (unless
// that is larger than the screen).
TEST_F(MaximisedWindows, AFramesFirstSizeHoldsItsChildWindowsOnTheScreen)
{
    QWidget* top = frame->topLevel();
    QMdiArea* area = frame->mdiArea();
    const QSize before = top->size();
    const QRect free = top->screen()->availableGeometry();
    auto child = [](int width, int height) {
        WindowDecl decl = buttonWindow("CHILD", 1, WindowKind::MdiChild);
        decl.at = {Default, Default, width, height};
        return decl;
    };
    frame->holdChildWindows({child(100, 60), buttonWindow("OWN", 1, WindowKind::Normal)});
    driver.settle(5);
    const QSize framing = top->frameGeometry().size() - top->size();
    EXPECT_EQ(top->size(), before.boundedTo(free.size() - framing - QSize(2, 2)))
        << "large enough already, as far as the screen holds it";

    const WindowDecl large = child(420, 330);
    frame->holdChildWindows({child(100, 60), large});
    driver.settle(5);
    Window& opened = open("LARGE", WindowKind::MdiChild, false, large.at);
    EXPECT_TRUE(area->viewport()->rect().contains(opened.topLevel()->geometry()))
        << opened.topLevel()->width() << "x" << opened.topLevel()->height() << " in " << area->viewport()->width()
        << "x" << area->viewport()->height();
    close(opened);

    frame->holdChildWindows({child(4000, 3000)});
    driver.settle(5);
    const QRect outer = top->frameGeometry();
    EXPECT_TRUE(free.contains(outer)) << outer.width() << "x" << outer.height();
    EXPECT_GE(outer.width(), free.width() - 4);
    EXPECT_LE(std::abs(outer.center().x() - free.center().x()), 2);
    EXPECT_LE(std::abs(outer.center().y() - free.center().y()), 2);
}

TEST(Tiling, EveryWindowInItsTileAndInsideTheArea)
{
    const QRect area(0, 0, 400, 300);
    const TiledWindow resizable{{100, 80}, {0, 0}, true};
    auto fixed = [](int width, int height) { return TiledWindow{{width, height}, {0, 0}, false}; };
    const struct {
        const char* what;
        QRect area;
        std::vector<TiledWindow> windows;
        std::vector<QRect> expected;
    } cases[] = {
        {"four in a square", area, {resizable, resizable, resizable, resizable},
         {{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 200, 150}, {200, 150, 200, 150}}},
        {"the last row shares the whole width", area, {resizable, resizable, resizable},
         {{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 400, 150}}},
        {"a fixed window larger than its tile keeps its size", area, {fixed(300, 200), resizable},
         {{0, 0, 300, 200}, {200, 0, 200, 300}}},
        {"a fixed window in the last tile stays inside the right edge", area, {resizable, fixed(300, 100)},
         {{0, 0, 200, 300}, {100, 0, 300, 100}}},
        {"a fixed window larger than the area stands at its top left", area, {fixed(500, 400)}, {{0, 0, 500, 400}}},
        {"a minimum size larger than the tile", area,
         {resizable, resizable, resizable, TiledWindow{{100, 80}, {250, 100}, true}},
         {{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 200, 150}, {150, 150, 250, 150}}},
        {"an area that does not start at 0", QRect(10, 20, 300, 100), {resizable, fixed(200, 50)},
         {{10, 20, 150, 100}, {110, 20, 200, 50}}},
        {"no windows", area, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tilePlaces(c.area, c.windows), c.expected) << c.what;
}

// "Tile" places every child window inside the frame's client area: a window
// that may be resized fills its tile, a fixed one keeps its size and stands
// in its tile as far as the area lets it, never past the area's edges.
TEST_F(MaximisedWindows, TilingKeepsEveryWindowInsideTheFramesClientArea)
{
    std::vector<Window*> windows{&open("BIG FIXED", WindowKind::MdiChild, false, {Default, Default, 300, 200}),
                                 &open("SMALL FIXED", WindowKind::MdiChild, false, {Default, Default, 100, 60}),
                                 &open("RESIZABLE 1", WindowKind::MdiChild, true),
                                 &open("RESIZABLE 2", WindowKind::MdiChild, true)};
    windows[2]->setProperty(0, Property::Maximize, std::int64_t(1));
    driver.settle(5);
    QMdiArea* area = frame->mdiArea();
    const QSize fixedSize = windows[0]->topLevel()->size();
    ASSERT_GT(fixedSize.width(), area->viewport()->width() / 2) << "larger than its tile";
    driver.press(*frame, -2);
    driver.settle(5);
    const QRect inside = area->viewport()->rect();
    std::vector<QRect> placed;
    for (Window* w : windows) {
        SCOPED_TRACE(w->decl().label);
        QWidget* sub = w->topLevel();
        EXPECT_FALSE(maximised(*w));
        EXPECT_TRUE(inside.contains(sub->geometry()))
            << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height() << " in " << inside.width()
            << "x" << inside.height();
        placed.push_back(sub->geometry());
    }
    EXPECT_EQ(windows[0]->topLevel()->size(), fixedSize) << "a fixed window keeps its size";
    // The resizable windows fill tiles of their own, side by side.
    EXPECT_FALSE(placed[2].intersects(placed[3]));
    EXPECT_GE(placed[2].width() + placed[3].width(), inside.width() * 9 / 10);
    for (Window* w : windows)
        close(*w);
}

} // namespace
} // namespace runtime_test
