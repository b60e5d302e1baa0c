#pragma once
// A headless driver for windows: it runs the Qt event loop on the main stack
// the way the program's event loop would, starts runtime threads, finds their
// windows and drives them through runtime events, and types into them as a
// person does: into a field by Tab or a click, with real keys, out by Tab.
//
// Offscreen, waiting is bounded by turns of the event loop, not by time:
// runUntil gives up after a fixed number of turns, so a hang fails the test
// instead of blocking it. A real window system (the tests that run under a
// window manager too) answers in its own time, later on a busy machine:
// there runUntil waits up to 30 seconds, however few turns that is.

#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <QString>

#include <functional>
#include <string>

#include "runtime/ui/window.h"

namespace testsupport {

// The process's QApplication (offscreen in the tests), created on first use.
void ensureApplication();

// An application frame titled "Rahmen", of that size in dialog units.
runtime::ui::WindowDecl frameDecl(const std::string& label, int width, int height);

class WindowDriver {
public:
    WindowDriver();  // ensures the application; starts from no runtime threads
    ~WindowDriver(); // unwinds every runtime thread still running
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // START from the main stack; the thread runs at the next turn.
    int start(std::function<void()> procedure, std::size_t stackSize = 0);

    // Turns the event loop until `condition` holds; false when it never did.
    // Offscreen at most `maxTurns` turns; under a real window system at most
    // RealWindowSystemWait milliseconds.
    bool runUntil(const std::function<bool()>& condition, int maxTurns = 2000);
    static constexpr int RealWindowSystemWait = 30000;
    // Turns the event loop until no runtime thread can go on.
    void settle(int turns = 50);

    // The open window declared with `label`, on any runtime thread (the newest such).
    runtime::ui::Window* window(const std::string& label) const;
    // Waits until a window with `label` is open and returns it (nullptr: it never opened).
    runtime::ui::Window* waitForWindow(const std::string& label);
    // Opens a window so declared on a runtime thread of its own, whose loop
    // takes its events until it closes; `ended`, when given, is set then.
    // The window once open (nullptr: it never opened).
    runtime::ui::Window* openWindow(runtime::ui::WindowDecl decl, bool* ended = nullptr);

    // What the user would do.
    void post(runtime::ui::Window& window, int event, int control = 0, const runtime::ui::EventDetails& details = {});
    void press(runtime::ui::Window& window, int control) { post(window, runtime::ui::EVENT::Accepted, control); }
    // Types `text` over what a control shows and leaves it, as a person does:
    // into the control by Tab from where the keyboard is (a control left out
    // of the Tab order by a click, a tab of a sheet clicked first), the keys
    // one by one, out by Tab. A control that is missing, hidden or disabled
    // fails the test.
    void type(runtime::ui::Window& window, int control, const std::string& text);

    // The ways a person moves the keyboard into a control: Tab or Shift+Tab
    // (pressed until it is there; already there, it is left and entered
    // again), the hot key of its prompt, or a click at the beginning of its
    // text. The window is brought to the front first, and takes what each
    // step caused before the next. False, and the test fails, when the
    // control is missing or cannot be reached that way.
    enum class Entering { Tab, Backtab, HotKey, Click };
    bool enter(runtime::ui::Window& window, int control, Entering how = Entering::Tab);
    // Keys pressed where the keyboard is, each given its time as a person types.
    void keys(const QString& characters);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void closeBox(runtime::ui::Window& window) { post(window, runtime::ui::EVENT::CloseWindow); }

    // The keyboard and the mouse at a control, delivered at once (no focus or
    // window activation needed, so nothing depends on the window system's timing).
    // A key by its key code (0x42 "B", 0x20D Ctrl+Enter); control 0: the window itself.
    void pressKey(runtime::ui::Window& window, int control, int code);
    // Characters as typed, each its own key press ("ü" included).
    void typeKeys(runtime::ui::Window& window, int control, const QString& characters);
    // A click (press and release) in the rows area of a list, half way across
    // and `y` pixels from its top (negative: from its bottom).
    void clickList(runtime::ui::Window& window, int control, int y, Qt::MouseButton button = Qt::LeftButton);
    // A mouse button let go at `at`, in pixels of the window's client area.
    void releaseMouse(runtime::ui::Window& window, int control, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // Drags control `from` with the left button and lets go over control `to`.
    void drag(runtime::ui::Window& window, int from, int to);
    // A click of the left button, as the user makes it: on a control (a
    // button), on row `row` (from 1) of a list, on the tab `tab` of a sheet.
    // False when there is nothing visible and enabled to click there.
    bool click(runtime::ui::Window& window, int control);
    bool clickRow(runtime::ui::Window& window, int list, int row);
    bool clickTab(runtime::ui::Window& window, int sheet, int tab);
};

// The shown top-level widget of type T (a message box, a popup menu), nullptr when none is.
template <class T>
T* visibleTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// True when the keyboard focus is in the control (or in a part of it, a list's rows).
bool hasKeyboardFocus(runtime::ui::Window& window, int control);

// True once the window system shows the window `widget` stands in and, for
// a window of its own under a window manager, has framed it: until then
// its frame and where the window manager put it are not known yet.
bool shownAndFramed(QWidget* widget);

// A real click of the left button at `at` on the screen, through the X
// server, held down as long as a person holds it: a window manager that
// grabs the pointer on a press in a title bar (to move the window) can
// miss a release that comes before its grab, and then waits in that grab.
void clickOnScreen(QPoint at);

} // namespace testsupport
