/*
 * Runs a program's main body through runApplication and checks how the program ends. The first two
 * tests register per-thread end work with setThreadEndWork and clear it again afterwards, because
 * the callbacks capture locals of the test. A Marker slot in ThreadData tells each callback which
 * thread it runs for. The last test checks that Qt's own menus and dialogs come up in German.
 */
#include "runtime_fixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>
#include <stdexcept>

#include "runtime/base/threaddata.h"
#include "runtime/ui/application.h"

namespace runtime_test {
namespace {

// Per-thread tag kept in ThreadData: main sets it to 1 and the started thread sets it to 2, so
// each end-work callback can name its thread.
struct Marker {
    int value = 0;
};

TEST(Application, MainReturningEndsTheProgramAfterEveryThreadsEndWork)
{
    testsupport::ensureApplication();
    std::vector<std::string> steps;
    setThreadEndWork([&] {
        // Runs with the ending thread's data current: that is where its
        // tables and its transaction live.
        steps.push_back("end work of thread " + std::to_string(runtime::ThreadData::current().slot<Marker>().value));
    });
    atProgramEnd([&] { steps.push_back("program end"); });
    // Expected order: main returns, then the main thread's end work, then the started thread's,
    // and last the program-end callback, with exit code 0.
    const int exitCode = runApplication([&] {
        runtime::ThreadData::current().slot<Marker>().value = 1;
        // The started thread's own code never closes its window, so its end work running before
        // "program end" shows that main returning also ends threads still in their accept loop.
        START([&] {
            runtime::ThreadData::current().slot<Marker>().value = 2;
            Window window(buttonWindow("STILL OPEN"));
            window.open();
            while (window.accept()) {
            }
        });
        Window frame(buttonWindow("MAIN"));
        frame.open();
        // Closing as soon as the window opens lets the main loop end after one round.
        while (frame.accept())
            if (EVENT() == EVENT::OpenWindow)
                POST(EVENT::CloseWindow);
        steps.push_back("main returns");
    });
    // Cleared before the asserts, so a failing expectation cannot leave a callback that points at
    // the dead `steps` vector.
    setThreadEndWork(nullptr);
    // Resets the main thread's tag so later tests in this executable start from 0.
    runtime::ThreadData::current().slot<Marker>().value = 0;
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"main returns", "end work of thread 1", "end work of thread 2",
                                               "program end"}));
}

TEST(Application, MainEndedByAnExceptionIsNoNormalEnd)
{
    testsupport::ensureApplication();
    int endWork = 0;
    setThreadEndWork([&] { ++endWork; });
    // Stderr is captured before the run because the exception's message is reported while
    // runApplication ends.
    testing::internal::CaptureStderr();
    const int exitCode = runApplication([] { throw std::runtime_error("main failed"); });
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    setThreadEndWork(nullptr);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(endWork, 1) << "the thread's end work still runs";
    EXPECT_NE(diagnostics.find("main failed"), std::string::npos);
}

// Qt's own dialogs and menus speak German with the program: a text field's
// context menu and the file dialog, as the system's translations give them.
TEST(Application, QtsOwnMenusAndDialogsSpeakGerman)
{
    testsupport::ensureApplication();
    // Asserted, not expected: without the translations every text check below would fail for an
    // unrelated reason.
    ASSERT_TRUE(useGermanForQtTexts()) << "Qt's German translations are not installed";
    EXPECT_EQ(QLocale().language(), QLocale::German);

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text().section('\t', 0, 0); // without its shortcut
    EXPECT_TRUE(items.contains("&Rückgängig")) << items.join(" | ").toStdString();
    EXPECT_TRUE(items.contains("Alles auswählen")) << items.join(" | ").toStdString();

    QFileDialog dialog(nullptr, "Export");
    // A Qt-built dialog has QLabel and QPushButton children that findChildren can reach; a native
    // one does not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        labels << button->text();
    EXPECT_TRUE(labels.contains("Suchen in:")) << labels.join(" | ").toStdString();
    EXPECT_TRUE(labels.contains("Abbrechen")) << labels.join(" | ").toStdString();
}

} // namespace
} // namespace runtime_test
