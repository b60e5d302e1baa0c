#include "driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "runtime/ui/controls/factory.h"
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
    for (int turn = 0; turn < maxTurns; ++turn) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

} // namespace testsupport
