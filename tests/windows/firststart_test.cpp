// The program's first start in a folder without a settings file: the frame
// opens large enough for the windows it opens, as far as the screen it
// stands on allows, and centred there.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include "../core/scriptedprogram.h"
#include "../support/driver.h"
#include "../support/tempdir.h"
#include "app/program.h"
#include "core/mainframe.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/window.h"

namespace {

namespace ui = runtime::ui;
namespace fc = core::FrameControl;

// Each of the address windows opened from the frame on a first start stands
// whole in the frame's client area, with no scroll bar to reach it; the
// frame stands whole and centred on the free part of its screen.
TEST(FirstStart, TheFrameHoldsTheAddressWindowsItOpens)
{
    app::RegisterProgram();
    testsupport::TempDir dir;
    testsupport::WindowDriver driver;
    coretest::ScriptedProgram program;
    {
        // The date names ship with the program; the other tables are made as they are first opened.
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        ASSERT_EQ(runtime::storage::tableFor<core::DATETIME>().create(), 0);
    }
    bool ended = false;
    driver.start([&] {
        core::Main();
        ended = true;
    });
    ui::Window* frame = driver.waitForWindow("P1$APPFRAME");
    ASSERT_NE(frame, nullptr);
    QWidget* top = frame->topLevel();
    QMdiArea* area = frame->mdiArea();
    ASSERT_TRUE(driver.runUntil([&] { return testsupport::shownAndFramed(top); }));
    const QRect free = top->screen()->availableGeometry();
    const auto outer = [&] { return top->geometry().marginsAdded(top->windowHandle()->frameMargins()); };
    EXPECT_TRUE(driver.runUntil([&] {
        const QPoint off = outer().center() - free.center();
        return std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2;
    })) << "frame at " << outer().x() << "," << outer().y() << " " << outer().width() << "x" << outer().height();
    EXPECT_TRUE(free.contains(outer()));

    for (const int table : {fc::StandardTable, fc::MasterTable}) {
        SCOPED_TRACE(table);
        driver.press(*frame, table);
        ASSERT_TRUE(driver.runUntil([&] { return area->subWindowList().size() == 1; }));
        driver.settle();
        QMdiSubWindow* sub = area->subWindowList().front();
        EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
            << "window " << sub->width() << "x" << sub->height() << " in " << area->viewport()->width() << "x"
            << area->viewport()->height();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        sub->close();
        ASSERT_TRUE(driver.runUntil([&] { return area->subWindowList().isEmpty(); }));
    }
    driver.press(*frame, fc::Quit);
    EXPECT_TRUE(driver.runUntil([&] { return ended; }));
    EXPECT_FALSE(program.halted);
    EXPECT_TRUE(program.boxes().empty()) << ::testing::PrintToString(program.boxes());
}

} // namespace
