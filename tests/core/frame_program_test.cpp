// The program as the executable runs it: start, the frame, and the end of
// every runtime thread.
#include "core/mainprogram.h"

#include <QTimer>

#include "core/forms/procedure.h"
#include "core/mainframe.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "frame_fixture.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"

namespace {

using namespace core;
using frametest::FrameTest;
namespace ui = runtime::ui;
namespace st = runtime::storage;

using ProgramRun = FrameTest;

// A thread that ends while its transaction is still open gets it committed,
// not rolled back; closing the frame then ends the program with exit code 0.
TEST_F(ProgramRun, EndsWithZeroAfterCommittingWhatAnEndingThreadLeftOpen)
{
    bool wrote = false;
    RegisterFrameWindow("BrowseAnrede", [&] {
        AcquireTable(TableId::Anrede);
        st::TableFile& file = tables().file(TableId::Anrede);
        if (st::LOGOUT(2, {&file}) != 0)
            return;
        tables().ANR.ANREDE = "Frau";
        wrote = file.add() == 0;
    });

    // Drives the frame from the main stack the way a user would.
    int turns = 0;
    bool asked = false;
    QTimer driving;
    QObject::connect(&driving, &QTimer::timeout, [&] {
        ui::Window* frame = ui::Window::frame();
        if (!frame)
            return;
        if (!asked) {
            frame->post(ui::EVENT::Accepted, FrameControl::Salutations);
            asked = true;
        } else if (wrote || ++turns > 200) {
            frame->post(ui::EVENT::Accepted, FrameControl::Quit);
            driving.stop();
        }
    });
    driving.start(10);
    const int exitCode = RunProgram();
    RegisterFrameWindow("BrowseAnrede", {});

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(wrote);
    EXPECT_EQ(dateNames().firstWeekday, 0);
    EXPECT_EQ(dateNames().dateOption, 7);

    runtime::ThreadData station;
    runtime::ScopedThreadData current(station);
    st::TableFile& file = st::tableFor<Anrede>();
    ASSERT_EQ(file.open(), 0);
    Anrede& record = file.record<Anrede>();
    record.ANREDE = "Frau";
    EXPECT_EQ(file.get(record.KEYANREDE), 0);
    file.close();
}

} // namespace
