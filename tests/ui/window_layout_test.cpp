// Windows in their declared fonts: a window is as large as its declaration in
// the font it is shown in (the Windows faces through their stand-ins, the
// dialog font where none is declared), so its controls fill it; a title too
// long for its bar is drawn smaller in a child window and widens a window of
// its own.

#include "runtime_fixture.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMdiSubWindow>

#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/dialogunits.h"

namespace runtime_test {
namespace {

WindowDecl frame()
{
    WindowDecl decl;
    decl.label = "FRAME";
    decl.kind = WindowKind::Frame;
    decl.title = "Frame";
    decl.at = {0, 0, 600, 400};
    return decl;
}

// A window of `width` by 100 units whose button stands in its bottom right corner.
WindowDecl cornered(WindowKind kind, FontDecl font, int width = 200, std::string title = "Ecke")
{
    WindowDecl decl;
    decl.label = "CORNER";
    decl.kind = kind;
    decl.title = std::move(title);
    decl.at = {Default, Default, width, 100};
    decl.font = std::move(font);
    decl.resizable = false;
    ControlDecl button;
    button.number = 1;
    button.kind = ControlKind::Button;
    button.text = "OK";
    button.at = {width - 50, 80, 46, 16};
    decl.controls.push_back(button);
    return decl;
}

class WindowLayout : public RuntimeTest {
protected:
    // Opens the frame (for child windows) and then the window; both stay open.
    Window* open(WindowDecl decl)
    {
        if (decl.kind == WindowKind::MdiChild) {
            driver.start([] {
                Window w(frame());
                w.open();
                while (w.accept()) {
                }
            });
            if (!driver.waitForWindow("FRAME"))
                return nullptr;
        }
        const std::string label = decl.label;
        driver.start([decl = std::move(decl)] {
            Window w(decl);
            w.open();
            while (w.accept()) {
            }
        });
        Window* window = driver.waitForWindow(label);
        driver.settle();
        return window;
    }
};

TEST_F(WindowLayout, AWindowIsItsDeclaredSizeInTheFontItIsShownIn)
{
    struct Case {
        const char* name;
        WindowKind kind;
        FontDecl font;
    };
    const Case cases[] = {
        {"child in Arial", WindowKind::MdiChild, {"Arial", 8}},
        {"child in the dialog font", WindowKind::MdiChild, {}},
        {"window of its own in MS Sans Serif", WindowKind::Normal, {"MS Sans Serif", 10}},
        {"window of its own in the dialog font", WindowKind::Normal, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window* window = open(cornered(c.kind, c.font));
        ASSERT_NE(window, nullptr);
        QWidget* content = window->widget();
        // The declared Windows faces and the dialog font show in their stand-in.
        EXPECT_EQ(QFontInfo(content->font()).family(), "Liberation Sans");
        EXPECT_EQ(content->font().pointSize(), c.font.size ? c.font.size : 8);
        const QSize declared = dialogToPixels(200, 100, baseUnitsOf(content->font()));
        EXPECT_EQ(content->size(), declared);
        // No band beside or below the controls: the corner button ends where
        // the window does (4 units short of its edges).
        const QRect button = window->control(1)->widget()->geometry();
        EXPECT_NEAR(content->width() - (button.x() + button.width()), dialogXToPixels(4, baseUnitsOf(content->font())), 1);
        EXPECT_NEAR(content->height() - (button.y() + button.height()), dialogYToPixels(4, baseUnitsOf(content->font())), 1);
        if (c.kind == WindowKind::MdiChild) {
            // The sub-window stands around its content, no band inside it.
            auto* sub = qobject_cast<QMdiSubWindow*>(window->topLevel());
            ASSERT_NE(sub, nullptr);
            const QRect inside = sub->widget()->geometry();
            EXPECT_EQ(inside.size(), declared);
            EXPECT_EQ(sub->width() - inside.right() - 1, inside.left());
            EXPECT_EQ(sub->height() - inside.bottom() - 1, inside.left());
        }
        Scheduler::instance().shutdown();
    }
}

bool titleFits(const Window& window)
{
    const std::optional<ShownText> title = window.shownTitle();
    return title && QFontMetricsF(title->font).horizontalAdvance(title->text) <= title->room.width() + 0.01;
}

TEST_F(WindowLayout, ATitleTooLongForItsBarIsShownWhole)
{
    const std::string title = "Change the Report Display";

    // A window of its own grows with its dialog units: its controls are laid
    // out over the new width, the corner button stays in the corner.
    Window* own = open(cornered(WindowKind::Normal, {"MS Sans Serif", 8}, 100, title));
    ASSERT_NE(own, nullptr);
    QWidget* content = own->widget();
    const QSize declared = dialogToPixels(100, 100, baseUnitsOf(content->font()));
    EXPECT_TRUE(titleFits(*own));
    EXPECT_GT(content->width(), declared.width());
    EXPECT_EQ(content->height(), declared.height());
    const QRect button = own->control(1)->widget()->geometry();
    EXPECT_NEAR(content->width() - (button.x() + button.width()), 6 * content->width() / declared.width(), 2);
    EXPECT_EQ(runtime::valueToNumber(own->property(0, Property::ClientWidth)), 100);
    // A longer title set later widens it further.
    const int before = content->width();
    own->setProperty(0, Property::Title, title + " and Something More");
    // A window manager answers the new size in its own time.
    EXPECT_TRUE(driver.runUntil([&] { return content->width() > before; }));
    EXPECT_TRUE(titleFits(*own));
    Scheduler::instance().shutdown();

    // A child window keeps its size and draws the title in a smaller size of
    // its font: the window is as wide as the title needs at about 90 % of it.
    Window* child = open(cornered(WindowKind::MdiChild, {"MS Sans Serif", 8}, 175, "Update the AdressKategorie File"));
    ASSERT_NE(child, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(child->topLevel());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(titleFits(*child));
    EXPECT_LT(sub->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_EQ(child->widget()->width(), dialogToPixels(175, 100, baseUnitsOf(child->widget()->font())).width());
    // The content keeps its own font whatever its title's becomes.
    EXPECT_EQ(child->widget()->font().pointSize(), 8);
    // A short title is drawn in the full size again.
    child->setProperty(0, Property::Title, std::string("Kurz"));
    driver.settle();
    EXPECT_EQ(sub->font().pointSizeF(), QApplication::font().pointSizeF());
    // One too long even in the smallest size widens the child window.
    const int narrow = child->widget()->width();
    child->setProperty(0, Property::Title, std::string("Kategorie bearbeiten  (Adresskategorie) und noch mehr"));
    EXPECT_TRUE(driver.runUntil([&] { return child->widget()->width() > narrow; }));
    EXPECT_TRUE(titleFits(*child));
    EXPECT_EQ(sub->widget()->geometry().left(), sub->width() - sub->widget()->geometry().right() - 1);
}

} // namespace
} // namespace runtime_test
