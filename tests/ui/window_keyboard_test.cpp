// The keyboard as a person uses it, on real widgets: a window opened from the
// frame takes the keyboard with the control its procedure selects; Esc acts
// as the close box, Enter presses the focused button, Ctrl+F4 closes the
// active child window and a menu item's key chooses it from anywhere in the
// frame; after a popup menu or a message the focus is back where it was.

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/keycodes.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

using controls_test::TableSource;

enum : int { ListNo = 1, PromptNo, NameNo, CheckNo, OkNo, OtherNo, CancelNo };
constexpr int HelpMenuNo = -1;
constexpr int HelpItemNo = -2;

using testsupport::visibleTopLevel;
constexpr auto holdsFocus = testsupport::hasKeyboardFocus;

class Keyboard : public ::testing::Test {
protected:
    struct Child {
        std::vector<SeenEvent> seen;
        bool ended = false;
        std::function<void(Window&)> onEvent; // runs on the child's thread for every event
        std::string name;
    };

    Keyboard()
    {
        driver.start([this] {
            WindowDecl decl;
            decl.label = "FRAME";
            decl.kind = WindowKind::Frame;
            decl.title = "Rahmen";
            decl.at = {Default, Default, 400, 260};
            ControlDecl menu;
            menu.number = HelpMenuNo;
            menu.kind = ControlKind::Menu;
            menu.text = "&Hilfe";
            ControlDecl item;
            item.number = HelpItemNo;
            item.kind = ControlKind::MenuItem;
            item.parent = HelpMenuNo;
            item.text = "&Inhalt";
            item.key = KeyCodes::F1;
            decl.controls = {menu, item};
            Window window(decl);
            window.open();
            while (window.accept())
                if (EVENT() == EVENT::Accepted)
                    frameChoices.push_back(FIELD());
        });
        frame = driver.waitForWindow("FRAME");
    }

    static WindowDecl childDecl(const std::string& label, TableSource& rows, std::string& name, bool cancelButton)
    {
        WindowDecl w;
        w.label = label;
        w.kind = WindowKind::MdiChild;
        w.title = label;
        w.at = {Default, Default, 200, 120};
        auto add = [&](int number, ControlKind kind, DialogRect at, std::string text = {}) -> ControlDecl& {
            ControlDecl c;
            c.number = number;
            c.kind = kind;
            c.at = at;
            c.text = std::move(text);
            w.controls.push_back(c);
            return w.controls.back();
        };
        ControlDecl& list = add(ListNo, ControlKind::List, {4, 4, 90, 60});
        list.format = "80L(1)|M~Name~@s20@";
        list.from = &rows;
        list.flags = AlertAllKeys;
        list.alertKeys = {KeyCodes::MouseRight, KeyCodes::Insert};
        add(PromptNo, ControlKind::Prompt, {100, 4, 30, 12}, "&Name:");
        ControlDecl& entry = add(NameNo, ControlKind::Entry, {130, 4, 60, 12});
        entry.picture = "@s20";
        entry.use = name;
        add(CheckNo, ControlKind::Check, {100, 20, 90, 12}, "Aktiv");
        add(OkNo, ControlKind::Button, {100, 100, 40, 14}, "OK");
        add(OtherNo, ControlKind::Button, {150, 100, 40, 14}, "Weiter");
        if (cancelButton)
            add(CancelNo, ControlKind::Button, {4, 100, 40, 14}, "Abbrechen").flags = CancelButton;
        return w;
    }

    // A child window on a thread of its own, as the frame starts one; its
    // procedure selects `first` when the window has opened.
    Window* openChild(const std::string& label, Child& child, int first, bool cancelButton = false)
    {
        driver.start([this, label, &child, first, cancelButton] {
            Window window(childDecl(label, rows, child.name, cancelButton));
            window.open();
            while (window.accept()) {
                child.seen.push_back({EVENT(), FIELD()});
                if (EVENT() == EVENT::OpenWindow)
                    window.select(first);
                if (child.onEvent)
                    child.onEvent(window);
            }
            child.ended = true;
        });
        Window* window = driver.waitForWindow(label);
        if (window)
            driver.runUntil([&] { return holdsFocus(*window, first); });
        return window;
    }

    static bool saw(const Child& child, int event, int field = 0)
    {
        return std::find(child.seen.begin(), child.seen.end(), SeenEvent{event, field}) != child.seen.end();
    }

    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
        QTest::keyClick(focus, Qt::Key(qtKey), modifiers);
    }

    testsupport::WindowDriver driver;
    TableSource rows{{{std::string("Anna")}, {std::string("Ben")}}};
    Window* frame = nullptr;
    std::vector<int> frameChoices;
};

// Opened from the frame, a window is the active one and the control its
// procedure selects has the keyboard: typing lands there at once, in a list
// window and in a window the first one opens (a form after Insert, which
// selects the prompt of its first field), and when that closes the keyboard
// is back in the window below.
TEST_F(Keyboard, AnOpenedWindowTakesTheKeyboardAtItsSelectedControl)
{
    ASSERT_NE(frame, nullptr);
    Child list;
    Child form;
    Window* nestedWindow = nullptr;
    list.onEvent = [&](Window& w) {
        if (EVENT() == EVENT::AlertKey && w.details().keyCode == KeyCodes::Insert) {
            // The form runs on the list's thread, nested in its loop.
            Window nested(childDecl("FORM", rows, form.name, false));
            nested.open();
            nestedWindow = &nested;
            while (nested.accept()) {
                form.seen.push_back({EVENT(), FIELD()});
                if (EVENT() == EVENT::OpenWindow)
                    nested.select(PromptNo);
            }
            nestedWindow = nullptr;
        }
    };
    Window* listWindow = openChild("LIST", list, ListNo);
    ASSERT_NE(listWindow, nullptr);
    EXPECT_TRUE(holdsFocus(*listWindow, ListNo));
    EXPECT_EQ(QApplication::activeWindow(), frame->topLevel());
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), listWindow->topLevel());

    key(Qt::Key_Insert);
    ASSERT_TRUE(driver.runUntil([&] { return nestedWindow && holdsFocus(*nestedWindow, NameNo); }))
        << "the form's first field has the keyboard";
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), nestedWindow->topLevel());
    QTest::keyClicks(QApplication::focusWidget(), "Dr");
    auto* edit = qobject_cast<QLineEdit*>(nestedWindow->control(NameNo)->widget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Dr");

    list.seen.clear();
    key(Qt::Key_Escape);
    ASSERT_TRUE(driver.runUntil([&] { return nestedWindow == nullptr; }));
    EXPECT_TRUE(saw(form, EVENT::CloseWindow));
    ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*listWindow, ListNo); }))
        << "the list has the keyboard again once the form has closed";
    driver.settle();
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), listWindow->topLevel());
    EXPECT_FALSE(saw(list, EVENT::GainFocus)) << "its own form closing is no focus gained from another thread";
}

// Esc in a window acts as its close box whatever control has the focus; a
// window that declares a cancel button has that button pressed instead.
TEST_F(Keyboard, EscActsAsTheCloseBoxOrTheCancelButton)
{
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* what;
        int focused;
        bool cancelButton;
    };
    const Case cases[] = {
        {"entry", NameNo, false},  {"list", ListNo, false},  {"check box", CheckNo, false},
        {"button", OkNo, false},   {"entry, cancel button", NameNo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child child;
        const std::string label = std::string("ESC ") + c.what;
        Window* window = openChild(label, child, c.focused, c.cancelButton);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(holdsFocus(*window, c.focused));
        key(Qt::Key_Escape);
        if (c.cancelButton) {
            ASSERT_TRUE(driver.runUntil([&] { return saw(child, EVENT::Accepted, CancelNo); }));
            EXPECT_FALSE(saw(child, EVENT::CloseWindow));
            driver.closeBox(*window);
        } else {
            ASSERT_TRUE(driver.runUntil([&] { return child.ended; }));
            EXPECT_TRUE(saw(child, EVENT::CloseWindow));
        }
        ASSERT_TRUE(driver.runUntil([&] { return child.ended; }));
    }
}

TEST_F(Keyboard, EnterPressesTheFocusedButton)
{
    ASSERT_NE(frame, nullptr);
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        Child child;
        Window* window = openChild("ENTER", child, OtherNo);
        ASSERT_NE(window, nullptr);
        key(enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(driver.runUntil([&] { return saw(child, EVENT::Accepted, OtherNo); }));
        EXPECT_FALSE(saw(child, EVENT::Accepted, OkNo));
        driver.closeBox(*window);
        ASSERT_TRUE(driver.runUntil([&] { return child.ended; }));
    }
}

// A button that disables itself when pressed (a run that starts) leaves the
// keyboard with its window: the next Enter presses neither the button after
// it nor the cancel button, and the window stays.
TEST_F(Keyboard, DisablingTheFocusedButtonHandsTheKeyboardToNoOtherControl)
{
    ASSERT_NE(frame, nullptr);
    Child child;
    child.onEvent = [](Window& w) {
        if (EVENT() == EVENT::Accepted && FIELD() == OkNo)
            w.disable(OkNo);
    };
    Window* window = openChild("RUN", child, OkNo, true);
    ASSERT_NE(window, nullptr);
    key(Qt::Key_Return);
    ASSERT_TRUE(driver.runUntil([&] { return saw(child, EVENT::Accepted, OkNo); }));
    driver.settle();
    for (int other : {OtherNo, CancelNo, NameNo})
        EXPECT_FALSE(holdsFocus(*window, other)) << other;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(window->topLevel()->isAncestorOf(focus)) << "the window keeps the keyboard";
    key(Qt::Key_Return);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    driver.settle();
    EXPECT_FALSE(saw(child, EVENT::Accepted, OtherNo));
    EXPECT_FALSE(saw(child, EVENT::Accepted, CancelNo));
    EXPECT_FALSE(child.ended);
    driver.closeBox(*window);
    ASSERT_TRUE(driver.runUntil([&] { return child.ended; }));
}

// Ctrl+F4 closes the active child window, wherever its focus is, and only it.
TEST_F(Keyboard, CtrlF4ClosesTheActiveChildWindow)
{
    ASSERT_NE(frame, nullptr);
    Child first, second;
    Window* firstWindow = openChild("FIRST", first, NameNo);
    ASSERT_NE(firstWindow, nullptr);
    Window* secondWindow = openChild("SECOND", second, ListNo);
    ASSERT_NE(secondWindow, nullptr);
    first.seen.clear();
    key(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(driver.runUntil([&] { return second.ended; }));
    EXPECT_TRUE(saw(second, EVENT::CloseWindow));
    EXPECT_FALSE(saw(first, EVENT::CloseWindow));
    EXPECT_TRUE(driver.runUntil([&] { return saw(first, EVENT::GainFocus); }))
        << "the window below, another thread's, gains the focus";

    frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(firstWindow->topLevel()));
    ASSERT_TRUE(driver.runUntil([&] { return QApplication::focusWidget() != nullptr; }));
    key(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(driver.runUntil([&] { return first.ended; }));
}

// A menu item declared with a key is chosen by it from any child window, and
// by the program pressing that key (the toolbar's help button presses F1).
TEST_F(Keyboard, AMenuItemsKeyChoosesItFromAnyChildWindow)
{
    ASSERT_NE(frame, nullptr);
    Child child;
    child.onEvent = [](Window&) {
        if (EVENT() == EVENT::Accepted && FIELD() == OkNo)
            PRESSKEY(KeyCodes::F1);
    };
    Window* window = openChild("HELPING", child, NameNo);
    ASSERT_NE(window, nullptr);
    key(Qt::Key_F1);
    ASSERT_TRUE(driver.runUntil([&] { return frameChoices.size() == 1; }));
    EXPECT_EQ(frameChoices[0], HelpItemNo);

    driver.press(*window, OkNo);
    ASSERT_TRUE(driver.runUntil([&] { return frameChoices.size() == 2; }));
    EXPECT_EQ(frameChoices[1], HelpItemNo);
    driver.closeBox(*window);
    ASSERT_TRUE(driver.runUntil([&] { return child.ended; }));
}

// The thread's windows take no input while it waits for a popup menu or a
// message box, which moves the focus away; when the wait ends the control
// that had the focus has it again.
TEST_F(Keyboard, TheFocusComesBackAfterAPopupMenuAndAMessage)
{
    ASSERT_NE(frame, nullptr);
    Child child;
    int chosen = -1, answered = -1;
    child.onEvent = [&](Window& w) {
        if (EVENT() == EVENT::AlertKey && w.details().keyCode == KeyCodes::MouseRight)
            chosen = POPUP("&Einfügen|&Bearbeiten");
        if (EVENT() == EVENT::Accepted && FIELD() == OkNo)
            answered = MESSAGE("Wirklich?", "Frage", MessageIcon::Question, BUTTON::YES | BUTTON::NO, BUTTON::NO);
    };
    Window* window = openChild("POPPING", child, ListNo);
    ASSERT_NE(window, nullptr);

    EventDetails right;
    right.keyCode = KeyCodes::MouseRight;
    driver.post(*window, EVENT::AlertKey, ListNo, right);
    QMenu* menu = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (menu = visibleTopLevel<QMenu>()) != nullptr; }));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(driver.runUntil([&] { return chosen == 0; }));
    ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*window, ListNo); })) << "after the popup menu";

    driver.press(*window, OkNo);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(driver.runUntil([&] { return answered == BUTTON::NO; }));
    ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*window, ListNo); })) << "after the message";

    driver.closeBox(*window);
    ASSERT_TRUE(driver.runUntil([&] { return child.ended; }));
}

} // namespace
} // namespace runtime_test
