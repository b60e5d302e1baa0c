/*
 * Drives runtime windows from tests on the main stack. It creates the application on demand, and
 * starts runtime threads through the scheduler, which then run only as the Qt event loop is
 * turned. It gives input two ways: as a person gives it, with the window brought to the front and
 * focus moved by Tab, hot key or click; or as key and mouse events sent straight to a control's
 * widget. Most helpers map a control number to its Qt widget and then to the part that takes
 * input, such as a line edit or a viewport. Problems a test should see are recorded with
 * ADD_FAILURE rather than thrown, so callers get false or nothing and the test goes on.
 */
#include "driver.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/ui/controls/factory.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"

namespace testsupport {

void ensureApplication()
{
    // Any existing application instance is reused, including a QCoreApplication created elsewhere,
    // so a second driver never constructs a second one.
    if (qApp)
        return;
    // argc and argv are static because QApplication keeps referring to them for its whole life,
    // long after this call returns.
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends, as the program's does
}

WindowDriver::WindowDriver()
{
    ensureApplication();
    // Windows are driven with the controls the program uses.
    runtime::ui::installStandardControls();
    // Shutting the scheduler down clears runtime threads a previous test may have left, so window
    // lookups see only this test's threads.
    runtime::ui::Scheduler::instance().shutdown();
}

WindowDriver::~WindowDriver()
{
    // Shutdown comes first so that the windows it closes have queued their deferred deletions
    // before the next line flushes them.
    runtime::ui::Scheduler::instance().shutdown();
    // Windows closed by the unwinding are deleted later; let that happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One final turn delivers whatever is still pending once the deletions are done.
    QCoreApplication::processEvents();
}

int WindowDriver::start(std::function<void()> procedure, std::size_t stackSize)
{
    return runtime::ui::Scheduler::instance().start(std::move(procedure), stackSize);
}

bool WindowDriver::runUntil(const std::function<bool()>& condition, int maxTurns)
{
    // A real window system answers in its own time: there a turn also gives
    // it a millisecond, and the wait is bounded by time, with room for a
    // window manager that a busy machine keeps waiting.
    static const bool realWindowSystem = QGuiApplication::platformName() != QLatin1String("offscreen");
    QElapsedTimer waited;
    waited.start();
    // The bound is fixed once per process. Offscreen it counts turns (maxTurns, 2000 by default).
    // Otherwise it counts elapsed milliseconds up to RealWindowSystemWait, however many turns that
    // takes.
    for (int turn = 0; realWindowSystem ? waited.elapsed() < RealWindowSystemWait : turn < maxTurns; ++turn) {
        // The condition is tested before each turn and once more after the bound, so one that
        // becomes true on the last turn still counts.
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents alone does not deliver deferred deletions, so they are flushed explicitly
        // each turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (realWindowSystem)
            QThread::msleep(1);
    }
    return condition();
}

void WindowDriver::settle(int turns)
{
    // A fixed number of turns with no condition and no deferred-delete flush: 50 by default, and 5
    // between characters in keys.
    for (int turn = 0; turn < turns; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

runtime::ui::Window* WindowDriver::window(const std::string& label) const
{
    runtime::ui::Window* found = nullptr;
    // The scan does not stop at the first match, so the last window with that label, in the order
    // threads() and windows() list them, wins; nullptr when none matches.
    for (runtime::ui::RuntimeThread* thread : runtime::ui::Scheduler::instance().threads())
        for (runtime::ui::Window* w : thread->windows())
            if (w->decl().label == label)
                found = w;
    return found;
}

runtime::ui::Window* WindowDriver::waitForWindow(const std::string& label)
{
    // Returns nullptr when runUntil gave up; the window is looked up again rather than captured
    // inside the condition.
    runUntil([&] { return window(label) != nullptr; });
    return window(label);
}

runtime::ui::Window* WindowDriver::openWindow(runtime::ui::WindowDecl decl, bool* ended)
{
    // The label is copied before decl is moved into the procedure, because it is needed afterwards
    // to find the window.
    const std::string label = decl.label;
    start([decl = std::move(decl), ended] {
        // The Window lives on the runtime thread's stack and is destroyed when the procedure ends,
        // so a caller must not keep the returned pointer past that; `ended` must outlive the
        // thread.
        runtime::ui::Window window(decl);
        window.open();
        while (window.accept()) {
        }
        if (ended)
            *ended = true;
    });
    return waitForWindow(label);
}

runtime::ui::WindowDecl frameDecl(const std::string& label, int width, int height)
{
    runtime::ui::WindowDecl decl;
    decl.label = label;
    decl.kind = runtime::ui::WindowKind::Frame;
    decl.title = "Rahmen";
    decl.at = {runtime::ui::Default, runtime::ui::Default, width, height};
    return decl;
}

void WindowDriver::post(runtime::ui::Window& window, int event, int control, const runtime::ui::EventDetails& details)
{
    // The event goes through the window's queue, not through Qt widgets, so focus and window
    // activation play no part.
    window.queueEvent(event, control, details);
}

namespace {

// True while the keyboard focus is in `widget` or in a part of it (the line
// of a drop list or a spin box).
bool focusIn(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

// Where a control's text stands: the line of an entry, of an editable drop
// list or of a spin box, the page of a multi-line text.
QWidget* textArea(QWidget* widget)
{
    // A drop list that is not editable has no line edit, so the combo itself is the target.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit() ? static_cast<QWidget*>(combo->lineEdit()) : combo;
    // A spin box without a line-edit child falls through the scroll-area test to itself.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        if (auto* line = spin->findChild<QLineEdit*>())
            return line;
    // Scroll areas such as a multi-line text take input in their viewport, not their frame.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->viewport();
    return widget;
}

std::string describe(runtime::ui::Window& window, int control)
{
    return "control " + std::to_string(control) + " of window " + window.decl().label;
}

// The hot key of the prompt that stands for `control`: Alt and the letter
// after its "&"; 0 when no prompt with a hot key leads there.
Qt::Key hotKeyOf(runtime::ui::Window& window, int control)
{
    for (const auto& c : window.controls()) {
        if (c->kind() != runtime::ui::ControlKind::Prompt)
            continue;
        // Only prompts whose following field is this control count; the first single '&' in such a
        // prompt's text gives the letter.
        const runtime::ui::Control* field = window.fieldAfter(c->number());
        if (!field || field->number() != control)
            continue;
        const QString text = QString::fromStdString(c->decl().text);
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&')
                continue;
            // '&&' stands for a literal ampersand and is skipped. For example, "Name && &Ort"
            // passes the pair and then yields Qt::Key_O from "&O". A trailing '&' is never
            // examined because of the i + 1 bound.
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            return Qt::Key(text[i + 1].toUpper().unicode());
        }
    }
    return Qt::Key(0);
}

} // namespace

void WindowDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget nothing is sent and the test fails.
    if (!focus) {
        ADD_FAILURE() << "nothing has the keyboard for key " << key;
        return;
    }
    QTest::keyClick(focus, key, modifiers);
    // Settling lets the runtime react to the key before the caller's next step.
    settle();
}

void WindowDriver::keys(const QString& characters)
{
    for (QChar character : characters) {
        // Focus is looked up again for each character, because a keystroke may move it.
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            ADD_FAILURE() << "nothing has the keyboard for " << characters.toStdString();
            return;
        }
        const QChar upper = character.toUpper();
        // A character is shifted when it equals its upper case but not its lower case: 'A' is
        // shifted, while 'a' and '1' are not. The key code is that of the upper case, and the
        // event's text keeps the character as typed.
        const bool shifted = character.isLetter() && character == upper && character != character.toLower();
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(upper.unicode()), QString(character),
                            shifted ? Qt::ShiftModifier : Qt::NoModifier);
        settle(5);
    }
    settle();
}

bool WindowDriver::enter(runtime::ui::Window& window, int control, Entering how)
{
    using runtime::ui::ControlKind;
    runtime::ui::Control* c = window.control(control);
    QWidget* field = c ? c->widget() : nullptr;
    if (!field) {
        ADD_FAILURE() << "there is no " << describe(window, control) << " to type into";
        return false;
    }
    // The tabs of the sheets it stands on (a tab, a box in a tab, a sheet
    // in a tab ...), the outermost last.
    std::vector<std::pair<int, int>> tabs;
    runtime::ui::Control* p = window.control(c->decl().parent);
    // The parent chain is walked at most 10 levels. Each Tab control found is recorded as (its
    // sheet, its own number), innermost first.
    for (int depth = 0; p && depth < 10; ++depth, p = window.control(p->decl().parent))
        if (p->kind() == ControlKind::Tab)
            tabs.emplace_back(p->decl().parent, p->number());
    // Tabs are opened outermost first, since an inner tab bar shows only once its outer tab does;
    // a tab whose sheet already reports it Selected is skipped.
    for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab) {
        const runtime::Value shown = window.property(tab->first, runtime::ui::Property::Selected);
        if (runtime::valueToNumber(shown) == tab->second)
            continue;
        if (!clickTab(window, tab->first, tab->second)) {
            ADD_FAILURE() << "the tab " << tab->second << " that shows " << describe(window, control)
                          << " is not there to click";
            return false;
        }
        settle();
    }
    QWidget* top = window.topLevel();
    // Both the Qt widget and the runtime control must be enabled, and the widget must be visible
    // within its top-level window.
    if (!top || !field->isVisibleTo(top->window()) || !field->isEnabled() || !c->isEnabled()) {
        ADD_FAILURE() << "a person cannot reach " << describe(window, control) << ": it is hidden or disabled";
        return false;
    }
    // The window to the front, as a click on its title bar brings it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top); sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
        sub->mdiArea()->setActiveSubWindow(sub);
    if (QApplication::activeWindow() != top->window())
        top->window()->activateWindow();
    // Activation is asynchronous under a real window system, so it is waited for rather than
    // assumed.
    if (!runUntil([&] { return QApplication::activeWindow() == top->window(); })) {
        ADD_FAILURE() << "the window of " << describe(window, control) << " never came to the front";
        return false;
    }
    settle();

    switch (how) {
    case Entering::Click: {
        QWidget* area = textArea(field);
        // The click lands 3 pixels from the left edge at half the height, where the text begins.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(3, area->height() / 2));
        settle();
        break;
    }
    case Entering::HotKey: {
        const Qt::Key letter = hotKeyOf(window, control);
        if (letter == 0) {
            ADD_FAILURE() << "no prompt with a hot key leads to " << describe(window, control);
            return false;
        }
        key(letter, Qt::AltModifier);
        break;
    }
    case Entering::Tab:
    case Entering::Backtab: {
        const bool forward = how == Entering::Tab;
        const auto press = [&](bool ahead) {
            key(ahead ? Qt::Key_Tab : Qt::Key_Backtab, ahead ? Qt::NoModifier : Qt::ShiftModifier);
        };
        // Already there: out and in again, as its neighbour is left for it.
        if (focusIn(field))
            press(!forward);
        // Once round the window at most.
        int stops = 2;
        // The bound is two plus every widget in the window that accepts Tab focus, enough for one
        // full round; the loop also stops if focus disappears.
        for (QWidget* w : top->window()->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus)
                ++stops;
        for (int n = 0; n < stops && !focusIn(field) && QApplication::focusWidget(); ++n)
            press(forward);
        break;
    }
    }
    if (!focusIn(field)) {
        // This array is indexed by the enum's value, so its order must stay that of Entering: Tab,
        // Backtab, HotKey, Click.
        static const char* const ways[] = {"Tab", "Shift+Tab", "its hot key", "a click"};
        ADD_FAILURE() << ways[int(how)] << " never brings the keyboard into " << describe(window, control);
        return false;
    }
    return true;
}

void WindowDriver::type(runtime::ui::Window& window, int control, const std::string& text)
{
    using runtime::ui::ControlKind;
    runtime::ui::Control* c = window.control(control);
    // A control left out of the Tab order is clicked.
    const bool click = c && c->decl().has(runtime::ui::Skip);
    // When enter succeeds, c is non-null, because enter fails for a missing control.
    if (!enter(window, control, click ? Entering::Click : Entering::Tab))
        return;
    // What a click or Tab into a multi-line text leaves unselected is
    // selected to be typed over.
    if (click || c->kind() == ControlKind::Text)
        key(Qt::Key_A, Qt::ControlModifier);
    // For empty text, Delete removes the selection; otherwise the typed characters replace it.
    if (text.empty())
        key(Qt::Key_Delete);
    else
        keys(QString::fromStdString(text));
    // Tab leaves the control, so the runtime sees the field left as a person would leave it.
    key(Qt::Key_Tab);
}

namespace {

// The widget a control takes the keyboard and the mouse in: a list's rows
// stand in its viewport.
QWidget* inputWidget(runtime::ui::Window& window, int control, bool mouse)
{
    // Control 0 stands for the window's own widget. For a scroll area, mouse input goes to the
    // viewport and keys go to the area itself.
    if (control == 0)
        return window.widget();
    runtime::ui::Control* c = window.control(control);
    if (!c || !c->widget())
        return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(c->widget()); area && mouse)
        return area->viewport();
    return c->widget();
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Press and release are sent synchronously with sendEvent, bypassing focus and the event
    // queue.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

void WindowDriver::pressKey(runtime::ui::Window& window, int control, int code)
{
    QWidget* target = inputWidget(window, control, false);
    const auto press = runtime::ui::qtKeyFromCode(code);
    // A code that qtKeyFromCode cannot translate, or a missing target, sends nothing.
    if (target && press)
        sendKey(target, press->key, press->modifiers, press->text);
}

void WindowDriver::typeKeys(runtime::ui::Window& window, int control, const QString& characters)
{
    QWidget* target = inputWidget(window, control, false);
    if (!target)
        return;
    for (QChar character : characters) {
        const QChar upper = character.toUpper();
        const bool shifted = character.isLetter() && character == upper && character != character.toLower();
        // Characters are delivered one after another with no turns of the event loop between them.
        sendKey(target, upper.unicode(), shifted ? Qt::ShiftModifier : Qt::NoModifier, QString(character));
    }
}

void WindowDriver::clickList(runtime::ui::Window& window, int control, int y, Qt::MouseButton button)
{
    QWidget* rows = inputWidget(window, control, true);
    if (!rows)
        return;
    // A negative y counts from the bottom: y = -5 on a viewport 200 pixels high clicks at 195.
    QTest::mouseClick(rows, button, Qt::NoModifier, QPoint(rows->width() / 2, y < 0 ? rows->height() + y : y));
}

void WindowDriver::releaseMouse(runtime::ui::Window& window, int control, QPoint at, Qt::MouseButton button)
{
    QWidget* target = inputWidget(window, control, true);
    if (!target || !window.widget())
        return;
    // `at` is in the window widget's coordinates; passing through global coordinates converts it
    // into the target's own.
    const QPoint global = window.widget()->mapToGlobal(at);
    QMouseEvent release(QEvent::MouseButtonRelease, target->mapFromGlobal(global), global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void WindowDriver::drag(runtime::ui::Window& window, int from, int to)
{
    QWidget* source = inputWidget(window, from, true);
    QWidget* target = inputWidget(window, to, true);
    if (!source || !target)
        return;
    // The press is at (4, 4) in the source and the release at the target's centre. All three
    // events go to the source, with the move and release positions expressed in the source's
    // coordinates even though they lie over the target.
    const QPoint start(4, 4);
    const QPoint globalStart = source->mapToGlobal(start);
    const QPoint globalEnd = target->mapToGlobal(target->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, start, globalStart, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &press);
    const QPoint endLocal = source->mapFromGlobal(globalEnd);
    QMouseEvent move(QEvent::MouseMove, endLocal, globalEnd, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, endLocal, globalEnd, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(source, &release);
}

bool WindowDriver::click(runtime::ui::Window& window, int control)
{
    QWidget* target = inputWidget(window, control, true);
    // Returns false without recording a failure, leaving the verdict to the caller.
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    QTest::mouseClick(target, Qt::LeftButton);
    return true;
}

bool WindowDriver::clickRow(runtime::ui::Window& window, int list, int row)
{
    runtime::ui::Control* c = window.control(list);
    auto* table = c ? qobject_cast<QTableView*>(c->widget()) : nullptr;
    if (!table || !table->isVisible())
        return false;
    // Rows count from 1 while model rows count from 0. An out-of-range row gives an invalid index,
    // hence an invalid rect, and false.
    const QRect cell = table->visualRect(table->model()->index(row - 1, 0));
    if (!cell.isValid())
        return false;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    return true;
}

bool WindowDriver::clickTab(runtime::ui::Window& window, int sheet, int tab)
{
    runtime::ui::Control* c = window.control(sheet);
    runtime::ui::Control* page = window.control(tab);
    auto* tabs = c ? qobject_cast<QTabWidget*>(c->widget()) : nullptr;
    // The tab's index is found from its page widget, not from its runtime number; a hidden tab bar
    // also gives false.
    const int index = tabs && page ? tabs->indexOf(page->widget()) : -1;
    if (index < 0 || !tabs->tabBar()->isVisible())
        return false;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    return true;
}

bool hasKeyboardFocus(runtime::ui::Window& window, int control)
{
    runtime::ui::Control* c = window.control(control);
    QWidget* focus = QApplication::focusWidget();
    return c && c->widget() && focus && (c->widget() == focus || c->widget()->isAncestorOf(focus));
}

bool shownAndFramed(QWidget* widget)
{
    if (!widget)
        return false;
    const QWindow* shown = widget->window()->windowHandle();
    if (!shown || !shown->isExposed())
        return false;
    const bool windowManager = QGuiApplication::platformName() != QLatin1String("offscreen");
    // Offscreen, exposure alone suffices, and so it does for a widget that is not a window of its
    // own. Under a window manager, a top-level window also needs non-null frame margins, which
    // appear once it has been framed.
    return !windowManager || !widget->isWindow() || !shown->frameMargins().isNull();
}

void clickOnScreen(QPoint at)
{
    // QProcess::execute blocks until xdotool finishes, so the button, held 0.1 seconds, is already
    // up when this returns.
    QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1",
                                  "sleep", "0.1", "mouseup", "1"});
}

} // namespace testsupport
