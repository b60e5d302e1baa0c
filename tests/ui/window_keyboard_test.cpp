// The keyboard as a person uses it, on real widgets: a window opened from the
// frame takes the keyboard with the control its procedure selects; Esc acts
// as the close box, Enter presses the focused button, Ctrl+F4 closes the
// active child window and a menu item's key chooses it from anywhere in the
// frame; after a popup menu or a message the focus is back where it was; a
// control destroyed while it holds the focus leaves a window that still
// takes keys.

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

#include "controls_fixture.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/keycodes.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

using controls_test::TableSource;

enum : int { ListNo = 1, PromptNo, NameNo, CheckNo, OkNo, OtherNo, CancelNo, MemoNo };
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

    static WindowDecl childDecl(const std::string& label, TableSource& rows, std::string& name, bool cancelButton,
                                bool defaultButton = false)
    {
        WindowDecl w;
        w.label = label;
        w.kind = WindowKind::MdiChild;
        w.title = label;
        w.at = {Default, Default, 200, 120};
        auto add = [&](int number, ControlKind kind, DialogRect at, std::string text = {}) -> ControlDecl& {
            w.controls.push_back(controls_test::declare(number, kind, at, std::move(text)));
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
        add(OkNo, ControlKind::Button, {100, 100, 40, 14}, "OK").flags = defaultButton ? DefaultButton : 0;
        add(OtherNo, ControlKind::Button, {150, 100, 40, 14}, "Weiter");
        if (cancelButton)
            add(CancelNo, ControlKind::Button, {4, 100, 40, 14}, "Abbrechen").flags = CancelButton;
        if (defaultButton)
            add(MemoNo, ControlKind::Text, {100, 36, 90, 30}).use = name;
        return w;
    }

    // A child window on a thread of its own, as the frame starts one; its
    // procedure selects `first` when the window has opened.
    Window* openChild(const std::string& label, Child& child, int first, bool cancelButton = false,
                      bool defaultButton = false)
    {
        driver.start([this, label, &child, first, cancelButton, defaultButton] {
            Window window(childDecl(label, rows, child.name, cancelButton, defaultButton));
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
    // Typed before the form had taken its opening, the keys wait for it.
    EXPECT_TRUE(driver.runUntil([&] { return edit->text() == "Dr"; })) << edit->text().toStdString();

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

// A window that declares a default button has it pressed by Enter wherever
// the focus is, after the focused entry has taken what was typed; a list,
// a multi-line text and another focused button keep Enter for themselves,
// and a disabled default button is not pressed.
TEST_F(Keyboard, EnterPressesTheDefaultButtonWhereverTheFocusIs)
{
    ASSERT_NE(frame, nullptr);
    const struct {
        const char* what;
        int focused;
        bool okDisabled;
        std::vector<SeenEvent> accepted; // the Accepted events Enter causes, in order
    } cases[] = {
        {"entry", NameNo, false, {{EVENT::Accepted, NameNo}, {EVENT::Accepted, OkNo}}},
        {"check box", CheckNo, false, {{EVENT::Accepted, OkNo}}},
        {"the default button", OkNo, false, {{EVENT::Accepted, OkNo}}},
        {"another button", OtherNo, false, {{EVENT::Accepted, OtherNo}}},
        {"list", ListNo, false, {{EVENT::Accepted, ListNo}}},
        {"multi-line text", MemoNo, false, {}},
        {"entry, default button disabled", NameNo, true, {{EVENT::Accepted, NameNo}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Child child;
        const std::string label = std::string("DEFAULT ") + c.what;
        Window* window = openChild(label, child, c.focused, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(holdsFocus(*window, c.focused));
        if (c.okDisabled)
            window->disable(OkNo);
        if (c.focused == NameNo)
            QTest::keyClicks(QApplication::focusWidget(), "Anna");
        child.seen.clear();
        key(Qt::Key_Return);
        const auto accepted = [&] {
            std::vector<SeenEvent> seen;
            for (const SeenEvent& e : child.seen)
                if (e.event == EVENT::Accepted)
                    seen.push_back(e);
            return seen;
        };
        driver.runUntil([&] { return accepted().size() >= c.accepted.size(); });
        driver.settle();
        EXPECT_EQ(accepted(), c.accepted);
        if (c.focused == NameNo)
            EXPECT_EQ(child.name.substr(0, 4), "Anna") << "the entry took its text before the button acted";
        if (c.focused == MemoNo)
            EXPECT_TRUE(holdsFocus(*window, MemoNo)) << "Enter stays in the text as a new line";
        driver.closeBox(*window);
        ASSERT_TRUE(driver.runUntil([&] { return child.ended; }));
    }
}

// A prompt or a box stands for the field declared after it, whatever its
// number: SELECT of it and the prompt's hot key reach that field, but only
// on the page the sheet shows. A page with nothing that takes the keyboard
// leaves it to the sheet, which stays on that page.
TEST_F(Keyboard, APromptOrABoxLeadsToTheFieldDeclaredAfterItOnItsOwnPage)
{
    ASSERT_NE(frame, nullptr);
    enum : int { SheetNo = 1, FirstTab, Note, SecondTab, NamePrompt, Name, SearchPrompt = 90, Search = 30 };
    std::string name, search;
    std::vector<SeenEvent> seen;
    int selectNow = 0;
    bool ended = false;
    driver.start([&] {
        WindowDecl w;
        w.label = "PAGES";
        w.kind = WindowKind::MdiChild;
        w.title = "Seiten";
        w.at = {Default, Default, 220, 120};
        auto add = [&](int number, ControlKind kind, DialogRect at, std::string text, int parent) -> ControlDecl& {
            w.controls.push_back(controls_test::declare(number, kind, at, std::move(text), parent));
            return w.controls.back();
        };
        add(SearchPrompt, ControlKind::Prompt, {10, 6, 40, 10}, "&Suche:", 0);
        add(Search, ControlKind::Entry, {52, 4, 90, 12}, {}, 0).use = search;
        add(SheetNo, ControlKind::Sheet, {4, 20, 212, 80}, {}, 0);
        add(FirstTab, ControlKind::Tab, {}, "&Hinweis", SheetNo);
        add(Note, ControlKind::Group, {10, 36, 190, 40}, "Nur zum Lesen", FirstTab);
        add(SecondTab, ControlKind::Tab, {}, "&Daten", SheetNo);
        add(NamePrompt, ControlKind::Prompt, {10, 40, 40, 10}, "&Name:", SecondTab);
        add(Name, ControlKind::Entry, {52, 38, 90, 12}, {}, SecondTab).use = name;
        Window window(w);
        window.open();
        while (window.accept()) {
            seen.push_back({EVENT(), FIELD()});
            if (EVENT() == EVENT::OpenWindow)
                window.select(Note);
            if (EVENT() == EVENT::Accepted && FIELD() == Search && selectNow)
                window.select(std::exchange(selectNow, 0));
        }
        ended = true;
    });
    Window* window = driver.waitForWindow("PAGES");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*window, SheetNo); }))
        << "the first page has nothing for the keyboard: the sheet has it";
    EXPECT_EQ(window->property(SheetNo, Property::Selected), runtime::Value(std::int64_t(FirstTab)))
        << "and shows that page still";

    key(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*window, Search); }))
        << "the hot key of a prompt numbered apart from its field";

    // The program selects the prompt of a field on the page not shown: the
    // sheet keeps its page, and has the keyboard.
    selectNow = NamePrompt;
    QTest::keyClicks(QApplication::focusWidget(), "x");
    key(Qt::Key_Tab);
    ASSERT_TRUE(driver.runUntil([&] { return selectNow == 0; }));
    driver.settle();
    EXPECT_EQ(window->property(SheetNo, Property::Selected), runtime::Value(std::int64_t(FirstTab)));
    EXPECT_TRUE(holdsFocus(*window, SheetNo));

    window->setProperty(SheetNo, Property::Selected, std::int64_t(SecondTab));
    driver.settle();
    window->select(NamePrompt);
    EXPECT_TRUE(holdsFocus(*window, Name)) << "on its own page the prompt leads to its field";
    driver.closeBox(*window);
    ASSERT_TRUE(driver.runUntil([&] { return ended; }));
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

// A control of any kind destroyed at run time while the keyboard focus is in
// it (reached by Tab, something typed into it) leaves the focus on a control
// that stays, and the window takes keys as before, in a child window of the
// frame and in a window of its own. What the control reported on its way out
// never reaches a new control given its number at once.
TEST_F(Keyboard, DestroyingTheFocusedControlLeavesAWindowThatTakesKeys)
{
    ASSERT_NE(frame, nullptr);
    enum : int { StayEntry = 1, StayButton, Made = 10, After = 30 };
    std::string stay = "Bleibt";
    std::string text = "Alt";
    std::int32_t number = 3;
    auto made = [&](int n, ControlKind kind, int parent = 0) {
        ControlDecl c;
        c.number = n;
        c.kind = kind;
        c.parent = parent;
        c.at = {100, 4 + 16 * (n - Made), 90, 14};
        c.text = "Teil";
        switch (kind) {
        case ControlKind::Entry:
        case ControlKind::Text:
        case ControlKind::Combo:
            c.use = text;
            c.picture = "@s20";
            c.value = "Herr|Frau";
            break;
        case ControlKind::DropList:
        case ControlKind::List:
            c.use = text;
            c.from = &rows;
            c.format = "80L(1)|M~Name~@s20@";
            break;
        case ControlKind::Check:
        case ControlKind::Option:
        case ControlKind::Spin:
        case ControlKind::Progress:
            c.use = number;
            c.rangeLow = 1;
            c.rangeHigh = 10;
            break;
        case ControlKind::Sheet:
        case ControlKind::Group:
        case ControlKind::Box:
            c.at.height = 60;
            break;
        default:
            break;
        }
        return c;
    };
    using K = ControlKind;
    struct Case {
        const char* what;
        std::vector<ControlDecl> controls;
        int destroyed;
        int focused; // the control Tab brings the focus to; 0: none takes it
    };
    const Case cases[] = {
        {"entry", {made(Made, K::Entry)}, Made, Made},
        {"text", {made(Made, K::Text)}, Made, Made},
        {"button", {made(Made, K::Button)}, Made, Made},
        {"check box", {made(Made, K::Check)}, Made, Made},
        {"combo", {made(Made, K::Combo)}, Made, Made},
        {"drop list", {made(Made, K::DropList)}, Made, Made},
        {"list", {made(Made, K::List)}, Made, Made},
        {"spin", {made(Made, K::Spin)}, Made, Made},
        {"page image", {made(Made, K::PageImage)}, Made, Made},
        {"option box", {made(Made, K::Option), made(Made + 1, K::Radio, Made), made(Made + 2, K::Radio, Made)}, Made,
         Made + 1},
        {"radio", {made(Made, K::Option), made(Made + 1, K::Radio, Made), made(Made + 2, K::Radio, Made)}, Made + 1,
         Made + 1},
        {"sheet", {made(Made, K::Sheet), made(Made + 1, K::Tab, Made), made(Made + 2, K::Entry, Made + 1)}, Made,
         Made + 2},
        {"tab", {made(Made, K::Sheet), made(Made + 1, K::Tab, Made), made(Made + 2, K::Entry, Made + 1)}, Made + 1,
         Made + 2},
        {"group", {made(Made, K::Group), made(Made + 1, K::Entry, Made)}, Made, Made + 1},
        {"box", {made(Made, K::Box), made(Made + 1, K::Entry, Made)}, Made, Made + 1},
        {"prompt", {made(Made, K::Prompt)}, Made, 0},
        {"string", {made(Made, K::String)}, Made, 0},
        {"line", {made(Made, K::Line)}, Made, 0},
        {"image", {made(Made, K::Image)}, Made, 0},
        {"progress", {made(Made, K::Progress)}, Made, 0},
        {"region", {made(Made, K::Region)}, Made, 0},
    };
    for (WindowKind kind : {WindowKind::MdiChild, WindowKind::Normal}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == WindowKind::Normal ? ", window of its own" : ", child window"));
            WindowDecl decl;
            decl.label = "DESTROYING";
            decl.kind = kind;
            decl.title = c.what;
            decl.at = {Default, Default, 200, 150};
            ControlDecl entry;
            entry.number = StayEntry;
            entry.kind = ControlKind::Entry;
            entry.at = {4, 4, 80, 12};
            entry.picture = "@s20";
            entry.use = stay;
            ControlDecl button;
            button.number = StayButton;
            button.kind = ControlKind::Button;
            button.text = "OK";
            button.at = {4, 130, 40, 14};
            decl.controls = {entry, button};

            std::vector<SeenEvent> seen;
            std::function<void(Window&)> step;
            bool ended = false;
            driver.start([&] {
                Window window(decl);
                window.open();
                while (window.accept()) {
                    if (EVENT() == EVENT::OpenWindow)
                        window.select(StayEntry);
                    if (EVENT() == EVENT::Timer && step) {
                        std::exchange(step, nullptr)(window);
                        continue;
                    }
                    if (interesting(EVENT()))
                        seen.push_back({EVENT(), FIELD()});
                }
                ended = true;
            });
            Window* window = driver.waitForWindow("DESTROYING");
            ASSERT_NE(window, nullptr);
            auto onWindow = [&](std::function<void(Window&)> action) {
                step = std::move(action);
                driver.post(*window, EVENT::Timer);
                ASSERT_TRUE(driver.runUntil([&] { return !step; }));
            };
            ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*window, StayEntry); }));
            // A control made after them stands behind them in the window.
            onWindow([&](Window& w) {
                for (const ControlDecl& control : c.controls)
                    ASSERT_EQ(w.create(control), control.number);
                ControlDecl after = made(After, K::Button);
                after.at.y = 110;
                ASSERT_EQ(w.create(after), After);
            });
            if (c.focused) {
                for (int tab = 0; tab < 8 && !holdsFocus(*window, c.focused); ++tab) {
                    key(Qt::Key_Tab);
                    driver.settle(5);
                }
                ASSERT_TRUE(holdsFocus(*window, c.focused)) << "Tab reaches the control";
                key(Qt::Key_7);
            }
            driver.settle();
            seen.clear();

            // Destroyed, and a new entry takes its number within the same turn.
            std::string fresh = "Neu";
            onWindow([&](Window& w) {
                w.destroy(c.destroyed);
                ControlDecl next = made(c.destroyed, K::Entry);
                next.use = fresh;
                next.parent = 0;
                ASSERT_EQ(w.create(next), c.destroyed);
            });
            driver.settle();
            // What stands in the destroyed control went with it; the rest stays.
            std::vector<int> gone{c.destroyed};
            for (const ControlDecl& control : c.controls)
                if (std::find(gone.begin(), gone.end(), control.parent) != gone.end())
                    gone.push_back(control.number);
            for (const ControlDecl& control : c.controls)
                if (control.number != c.destroyed)
                    EXPECT_EQ(window->control(control.number) == nullptr,
                              std::find(gone.begin(), gone.end(), control.number) != gone.end())
                        << control.number;
            EXPECT_NE(window->control(After), nullptr);
            bool focusStays = false;
            for (const auto& control : window->controls())
                focusStays = focusStays || holdsFocus(*window, control->number());
            EXPECT_TRUE(focusStays) << "the focus is on a control of the window";
            for (const SeenEvent& e : seen)
                EXPECT_NE(e.field, c.destroyed) << "event " << e.event << " of the destroyed control";
            EXPECT_EQ(fresh, "Neu");

            // The window takes keys: Tab goes round to the entry that stayed, typing lands there.
            for (int tab = 0; tab < 12 && !holdsFocus(*window, StayEntry); ++tab) {
                key(Qt::Key_Tab);
                driver.settle(5);
            }
            ASSERT_TRUE(holdsFocus(*window, StayEntry));
            auto* edit = qobject_cast<QLineEdit*>(window->control(StayEntry)->widget());
            ASSERT_NE(edit, nullptr);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, "Z");
            EXPECT_TRUE(edit->text().endsWith("Z"));

            driver.closeBox(*window);
            ASSERT_TRUE(driver.runUntil([&] { return ended; }));
        }
    }
}

} // namespace
} // namespace runtime_test
