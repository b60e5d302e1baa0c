#pragma once
// What the tests of window procedures, the frame and the information window
// share: a working folder with the shipped tables (every window loads the
// date names when it starts), a driver, scripted message boxes, and the date
// name store put back afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "../support/tempdir.h"
#include "core/datenames.h"
#include "core/shippedtables.h"
#include "runtime/settings/inifile.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"
#include "scriptedprogram.h"

namespace frametest {

namespace ui = runtime::ui;

inline std::filesystem::path shippedDataDir()
{
    return std::filesystem::path(KORV_SOURCE_DIR) / "data";
}

class FrameTest : public ::testing::Test {
protected:
    FrameTest() { core::makeShippedTables(shippedDataDir().string(), dir.path().string()); }
    ~FrameTest() override { core::dateNames() = savedNames; }

    // Every open window with this label, oldest thread first.
    std::vector<ui::Window*> windows(const std::string& label) const
    {
        std::vector<ui::Window*> found;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* w : thread->windows())
                if (w->decl().label == label)
                    found.push_back(w);
        return found;
    }

    bool threadEnded(int number) const { return ui::Scheduler::instance().thread(number) == nullptr; }

    static std::string setting(const std::string& section, const std::string& key)
    {
        return runtime::settings::GETINI(section, key, "", ".\\vmormin.ini");
    }

    static int number(ui::Window& window, ui::Property id, int control = 0)
    {
        return int(runtime::valueToNumber(window.property(control, id)));
    }

    core::DateNameStore savedNames = core::dateNames();
    testsupport::TempDir dir;
    testsupport::WindowDriver driver;
    coretest::ScriptedProgram program;
};

} // namespace frametest
