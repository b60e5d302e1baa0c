/*
 * Wires startup: MainProgram sets the date names and options before running the frame, and
 * RunProgram installs the thread-end hook before runApplication, so the hook also covers the first
 * thread.
 */
#include "core/mainprogram.h"

#include "core/datenames.h"
#include "core/mainframe.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/application.h"

namespace core {

void MainProgram()
{
    SetDateNameDefaults();
    SetFirstWeekday(0);
    SetDateOption(7);
    Main();
}

int RunProgram()
{
    runtime::ui::setThreadEndWork([] { runtime::storage::closeAllForThread(runtime::ThreadData::current()); });
    return runtime::ui::runApplication(MainProgram);
}

} // namespace core
