#pragma once
// What the benchmarks that open the program's windows share: the
// application on the offscreen platform, ended by main (endApplication)
// after the runtime threads and before the process exits, dialogs answered
// with their defaults, turning the event loop, finding an open window by
// its label, and the clock: the windows' runtime threads are fibers on the
// main thread, so its processor time is theirs.

#include <QApplication>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "runtime/ui/controls/factory.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"

namespace benchwindows {

inline std::unique_ptr<QApplication>& applicationHolder()
{
    static std::unique_ptr<QApplication> app;
    return app;
}

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication>& app = applicationHolder();
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The offscreen platform warns on every window it sizes; the figures drown in it.
        setenv("QT_LOGGING_RULES", "default.warning=false", 0);
        app = std::make_unique<QApplication>(argc, argv);
        runtime::ui::installStandardControls();
    }
    return *app;
}

// Unwinds the runtime threads, then ends the application.
inline void endApplication()
{
    runtime::ui::Scheduler::instance().shutdown();
    applicationHolder().reset();
}

// No one answers dialogs in a benchmark: each takes its default at once.
inline void answerDialogsWithTheirDefaults()
{
    runtime::ui::setDialogHook([](const std::shared_ptr<runtime::ui::PendingDialog>& dialog) {
        dialog->answer(dialog->request().defaultButton);
    });
}

// Turns the event loop until `done` holds (a million turns at the most).
inline void turnUntil(const std::function<bool()>& done)
{
    for (int turn = 0; turn < 1000000 && !done(); ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        runtime::ui::Scheduler::instance().dispatch();
    }
}

// Processor seconds of the calling thread and wall-clock seconds.
struct Seconds {
    double processor = 0;
    double wall = 0;
};

inline Seconds now()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return {double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9,
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
}

inline Seconds since(const Seconds& begin)
{
    const Seconds end = now();
    return {end.processor - begin.processor, end.wall - begin.wall};
}

// Keeps the shorter of each kind in `kept` (nothing kept yet: zero).
inline void keepShorter(Seconds& kept, const Seconds& took)
{
    if (kept.processor <= 0 || took.processor < kept.processor)
        kept.processor = took.processor;
    if (kept.wall <= 0 || took.wall < kept.wall)
        kept.wall = took.wall;
}

// The open window of that label: one that is built but not open yet drops
// the events posted to it and the clicks on its controls.
inline runtime::ui::Window* openWindow(const char* label)
{
    for (runtime::ui::RuntimeThread* thread : runtime::ui::Scheduler::instance().threads())
        for (runtime::ui::Window* window : thread->windows())
            if (window->decl().label == label && window->isOpen())
                return window;
    return nullptr;
}

} // namespace benchwindows
