#include "driver.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "runtime/ui/controls/factory.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"

namespace testsupport {

void ensureApplication()
{
    if (qApp)
        return;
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
    runtime::ui::Scheduler::instance().shutdown();
}

WindowDriver::~WindowDriver()
{
    runtime::ui::Scheduler::instance().shutdown();
    // Windows closed by the unwinding are deleted later; let that happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    for (int turn = 0; realWindowSystem ? waited.elapsed() < RealWindowSystemWait : turn < maxTurns; ++turn) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (realWindowSystem)
            QThread::msleep(1);
    }
    return condition();
}

void WindowDriver::settle(int turns)
{
    for (int turn = 0; turn < turns; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

runtime::ui::Window* WindowDriver::window(const std::string& label) const
{
    runtime::ui::Window* found = nullptr;
    for (runtime::ui::RuntimeThread* thread : runtime::ui::Scheduler::instance().threads())
        for (runtime::ui::Window* w : thread->windows())
            if (w->decl().label == label)
                found = w;
    return found;
}

runtime::ui::Window* WindowDriver::waitForWindow(const std::string& label)
{
    runUntil([&] { return window(label) != nullptr; });
    return window(label);
}

runtime::ui::Window* WindowDriver::openWindow(runtime::ui::WindowDecl decl, bool* ended)
{
    const std::string label = decl.label;
    start([decl = std::move(decl), ended] {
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
    window.queueEvent(event, control, details);
}

void WindowDriver::type(runtime::ui::Window& window, int control, const std::string& text)
{
    runtime::ui::Control* c = window.control(control);
    if (!c || !c->widget())
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(c->widget()))
        edit->setText(QString::fromStdString(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(c->widget()))
        plain->setPlainText(QString::fromStdString(text));
    post(window, runtime::ui::EVENT::Accepted, control);
}

namespace {

// The widget a control takes the keyboard and the mouse in: a list's rows
// stand in its viewport.
QWidget* inputWidget(runtime::ui::Window& window, int control, bool mouse)
{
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
        sendKey(target, upper.unicode(), shifted ? Qt::ShiftModifier : Qt::NoModifier, QString(character));
    }
}

void WindowDriver::clickList(runtime::ui::Window& window, int control, int y, Qt::MouseButton button)
{
    QWidget* rows = inputWidget(window, control, true);
    if (!rows)
        return;
    QTest::mouseClick(rows, button, Qt::NoModifier, QPoint(rows->width() / 2, y < 0 ? rows->height() + y : y));
}

void WindowDriver::releaseMouse(runtime::ui::Window& window, int control, QPoint at, Qt::MouseButton button)
{
    QWidget* target = inputWidget(window, control, true);
    if (!target || !window.widget())
        return;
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
    return !windowManager || !widget->isWindow() || !shown->frameMargins().isNull();
}

void clickOnScreen(QPoint at)
{
    QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1",
                                  "sleep", "0.1", "mouseup", "1"});
}

} // namespace testsupport
