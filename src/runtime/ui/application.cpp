#include "runtime/ui/application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QMetaObject>

#include <memory>
#include <vector>

#include "runtime/ui/controls/factory.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/scheduler.h"

namespace runtime::ui {
namespace {
std::function<void()>& threadEndWork()
{
    static std::function<void()> work;
    return work;
}

std::vector<std::function<void()>>& programEndRoutines()
{
    static std::vector<std::function<void()>> routines;
    return routines;
}
} // namespace

void setThreadEndWork(std::function<void()> work)
{
    threadEndWork() = std::move(work);
}

void atProgramEnd(std::function<void()> routine)
{
    programEndRoutines().push_back(std::move(routine));
}

bool useGermanForQtTexts()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

int runApplication(std::function<void()> mainProgram)
{
    static int argc = 1;
    static char name[] = "korvindal";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> ownApplication;
    if (!QApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);
    // The program ends when its main procedure returns, not when its last
    // window happens to close (a window closes before the next one opens).
    QApplication::setQuitOnLastWindowClosed(false);
    useGermanForQtTexts();
    useProgramIconTheme();

    // Loaded here so no fiber ever pays for it on its own stack.
    QFontDatabase::families();
    installStandardControls();

    Scheduler& scheduler = Scheduler::instance();
    scheduler.setThreadEndHook([](RuntimeThread&) {
        if (threadEndWork())
            threadEndWork()();
    });
    // Main returning ends the program with 0; Main ended by an exception is a
    // failure and must not look like a normal end.
    int exitCode = 0;
    scheduler.setFirstThreadEndHook([&exitCode](RuntimeThread& first) {
        exitCode = first.failed() ? 1 : 0;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    scheduler.startFirst(std::move(mainProgram));
    QCoreApplication::exec();

    // Threads still waiting are unwound newest first; their end work runs.
    scheduler.shutdown();
    scheduler.setFirstThreadEndHook(nullptr);
    for (auto& routine : programEndRoutines())
        routine();
    programEndRoutines().clear();
    return exitCode;
}

} // namespace runtime::ui
