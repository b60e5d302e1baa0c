// Placement of real windows through the settings file in the working folder.
#include "core/placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/driver.h"
#include "../support/responder.h"
#include "../support/tempdir.h"
#include "runtime/settings/inifile.h"
#include "runtime/ui/window.h"

namespace {
using namespace core;
namespace ui = runtime::ui;
namespace settings = runtime::settings;

struct WindowPlacement : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::WindowDriver driver;
    testsupport::ScriptedResponder responder;

    struct Seen {
        int x = 0, y = 0, width = 0, height = 0;
        bool maximized = false;
    };

    // A window procedure as every window has it: restore after opening, save
    // before closing. `whileOpen` runs on the window's thread once it is open.
    Seen runWindow(bool resizable, const std::function<void(ui::Window&)>& whileOpen = {})
    {
        Seen seen;
        bool done = false;
        driver.start([&] {
            ui::WindowDecl decl;
            decl.label = "PLACED";
            decl.title = "Placed";
            decl.kind = ui::WindowKind::Normal;
            decl.at = {ui::Default, ui::Default, 160, 80};
            decl.resizable = resizable;
            ui::Window window(decl);
            window.open();
            RestoreWindowPlacement(PlacementFile, "Adressen");
            auto number = [&](ui::Property p) { return int(runtime::valueToNumber(window.property(0, p))); };
            seen = {number(ui::Property::X), number(ui::Property::Y), number(ui::Property::Width),
                    number(ui::Property::Height), number(ui::Property::Maximize) != 0};
            if (whileOpen)
                whileOpen(window);
            SaveWindowPlacement(PlacementFile, "Adressen");
            window.close();
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return done; }));
        return seen;
    }

    static std::string get(const char* key) { return settings::GETINI("Adressen", key, "", PlacementFile); }
    static void put(const char* key, const char* value) { settings::PUTINI("Adressen", key, value, PlacementFile); }
};

// Positions are compared with what the window reports, the units the runtime
// reports and sets them in; sizes and the maximised state must come back as set.
TEST_F(WindowPlacement, SavedPlacementComesBackNextTime)
{
    Seen reported;
    runWindow(true, [&](ui::Window& w) {
        w.setProperty(0, ui::Property::X, std::int64_t(120));
        w.setProperty(0, ui::Property::Y, std::int64_t(90));
        w.setProperty(0, ui::Property::Width, std::int64_t(400));
        w.setProperty(0, ui::Property::Height, std::int64_t(300));
        reported.x = int(runtime::valueToNumber(w.property(0, ui::Property::X)));
        reported.y = int(runtime::valueToNumber(w.property(0, ui::Property::Y)));
    });
    EXPECT_TRUE(std::filesystem::exists("vmormin.ini"));
    EXPECT_EQ(get("Maximize"), "No");
    EXPECT_EQ(get("XPosit"), std::to_string(reported.x));
    EXPECT_EQ(get("YPosit"), std::to_string(reported.y));
    EXPECT_EQ(get("Width"), "400");
    EXPECT_EQ(get("Height"), "300");

    const Seen seen = runWindow(true);
    EXPECT_EQ(seen.width, 400);
    EXPECT_EQ(seen.height, 300);
    EXPECT_FALSE(seen.maximized);
}

TEST_F(WindowPlacement, MinimisedWindowWritesNothing)
{
    runWindow(true, [](ui::Window& w) { w.setProperty(0, ui::Property::Iconize, std::int64_t(1)); });
    EXPECT_FALSE(std::filesystem::exists("vmormin.ini"));
}

TEST_F(WindowPlacement, NonResizableWindowKeepsItsSize)
{
    put("XPosit", "70");
    put("YPosit", "60");
    put("Width", "999");
    put("Height", "888");
    const Seen declared = [&] {
        testsupport::TempDir elsewhere; // no settings file there
        return runWindow(false);
    }();
    const Seen seen = runWindow(false);
    EXPECT_EQ(seen.width, declared.width);
    EXPECT_EQ(seen.height, declared.height);
}

TEST_F(WindowPlacement, MaximisedWindowStoresYesAndItsNormalSize)
{
    runWindow(true, [](ui::Window& w) {
        w.setProperty(0, ui::Property::X, std::int64_t(50));
        w.setProperty(0, ui::Property::Y, std::int64_t(40));
        w.setProperty(0, ui::Property::Width, std::int64_t(250));
        w.setProperty(0, ui::Property::Height, std::int64_t(150));
        w.setProperty(0, ui::Property::Maximize, std::int64_t(1));
    });
    EXPECT_EQ(get("Maximize"), "Yes");
    EXPECT_EQ(get("Width"), "250");
    EXPECT_EQ(get("Height"), "150");
    EXPECT_NE(get("XPosit"), "0");
    EXPECT_TRUE(runWindow(true).maximized);

    // Position 0: nothing is applied, not even "Maximize".
    put("XPosit", "0");
    EXPECT_FALSE(runWindow(true).maximized);
}

} // namespace
