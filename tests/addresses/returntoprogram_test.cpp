// Coming back to the program from another program's window shows what other
// stations changed meanwhile: the active list refreshes itself, as it does
// when the user switches to it from another of the program's windows.
// Under a window manager only: offscreen no other program takes the keyboard.

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include "../support/driver.h"
#include "addresslist_fixture.h"
#include "otherstation.h"

namespace addresstest {
namespace {

class ReturnToTheProgram : public AddressWindows {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "another program's window takes the keyboard only under a window manager";
        frame = driver.openWindow(testsupport::frameDecl("FRAME", 480, 300), &frameEnded);
        ASSERT_NE(frame, nullptr);
        frame->topLevel()->move(0, 0);
        ASSERT_TRUE(driver.runUntil([&] { return testsupport::shownAndFramed(frame->topLevel()); }));
    }

    void TearDown() override
    {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(5000);
        }
        AddressWindows::TearDown();
        if (frame) {
            driver.closeBox(*frame);
            EXPECT_TRUE(driver.runUntil([&] { return frameEnded; }));
        }
    }

    // A real click on row `row` of the list, as the user comes back to it.
    void clickRowOnScreen(int row)
    {
        auto* table = qobject_cast<QTableView*>(window->control(w::List)->widget());
        const QRect cell = table->visualRect(table->model()->index(row - 1, 0));
        testsupport::clickOnScreen(table->viewport()->mapToGlobal(cell.center()));
    }

    static bool programActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

    ui::Window* frame = nullptr;
    bool frameEnded = false;
    QProcess other;
};

// Station B's list shows "Abel"; B works in another program while station
// A renames the address; B clicks on the row again and the list shows the
// new name, the row still selected.
TEST_F(ReturnToTheProgram, TheActiveListShowsWhatAnotherStationSavedMeanwhile)
{
    fill();
    open();
    ASSERT_EQ(cell(1, addresses::AddressRow::Name), "Abel");
    clickRowOnScreen(1);
    ASSERT_TRUE(driver.runUntil([&] { return programActive() && selectedName() == "Abel"; }));

    other.start("xmessage", {"-geometry", "+900+700", "Ein anderes Programm"});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_TRUE(driver.runUntil([&] {
        // The window manager gives a new window the keyboard; a click does, should it not.
        if (programActive())
            testsupport::clickOnScreen({960, 720});
        QTest::qWait(200);
        return !programActive();
    })) << "the other program never took the keyboard";

    ASSERT_EQ(otherStation("2 Abel2 0").substr(0, 6), "locked");
    driver.settle();
    EXPECT_EQ(cell(1, addresses::AddressRow::Name), "Abel") << "no refresh while the program is left";

    clickRowOnScreen(1);
    EXPECT_TRUE(driver.runUntil([&] { return cell(1, addresses::AddressRow::Name) == "Abel2"; }))
        << "the list still shows " << cell(1, addresses::AddressRow::Name);
    EXPECT_EQ(selectedName(), "Abel2");
}

} // namespace
} // namespace addresstest
