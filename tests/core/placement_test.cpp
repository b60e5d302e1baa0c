/*
 * Checks, through two fakes, how savePlacement writes a window's maximised flag, position and size
 * into one settings section and how restorePlacement reads them back. FakeWindow keeps its state
 * in public fields, so a test sets the starting window and then reads what the calls did.
 * FakeSettings stores values per section and key and logs every written key in order, which lets
 * tests check the write order and that restoring writes nothing. Table-driven cases pin down which
 * saved values restore applies. fitToArea is checked on its own and as the step restore runs
 * before it moves the window.
 */
#include "core/placement.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {
using namespace core;

// The defaults 10, 20, 300, 200 are the geometry a restore case expects whenever restorePlacement
// leaves the window as it was.
struct FakeWindow : PlacementWindow {
    bool isMaximized = false;
    bool isIconized = false;
    bool isResizable = true;
    int left = 10, top = 20, w = 300, h = 200;
    // Geometry of the normal state while maximised.
    bool maximized() const override { return isMaximized; }
    // Only the flag changes, so unmaximising during a save leaves the stored geometry alone, and a
    // restore case can end maximised with the old size.
    void setMaximized(bool value) override { isMaximized = value; }
    bool iconized() const override { return isIconized; }
    bool resizable() const override { return isResizable; }
    int x() const override { return left; }
    int y() const override { return top; }
    int width() const override { return w; }
    int height() const override { return h; }
    // This is restore's only way to move or resize the window, so the four fields show exactly
    // what it applied.
    void setPositionAndSize(int x, int y, int width, int height) override
    {
        left = x;
        top = y;
        w = width;
        h = height;
    }
    PlacementArea free; // unknown unless a test sets it
    // A default PlacementArea makes fitToArea return its input unchanged, so every test that
    // leaves free alone sees the saved values applied as read, such as the width 600 in
    // RestoreCases.
    PlacementArea area() const override { return free; }
};

struct FakeSettings : PlacementSettings {
    // The map key pairs section and key, so equal keys in two sections stay separate entries.
    std::map<std::pair<std::string, std::string>, std::string> values;
    // Holds keys only, without their section, in the order write was called; the restore tests
    // expect it to stay empty.
    std::vector<std::string> writtenKeys;
    std::string read(std::string_view section, std::string_view key) override
    {
        auto it = values.find({std::string(section), std::string(key)});
        // A missing key reads as an empty string, the same as an entry set to one.
        return it == values.end() ? std::string() : it->second;
    }
    void write(std::string_view section, std::string_view key, std::string_view value) override
    {
        values[{std::string(section), std::string(key)}] = std::string(value);
        writtenKeys.emplace_back(key);
    }
    // Both helpers work on the section "Adressen", the one most tests save to and restore from.
    void set(const char* key, const char* value) { values[{"Adressen", key}] = value; }
    std::string get(const char* key) { return read("Adressen", key); }
};

TEST(Placement, SaveWritesTheKeysInOrder)
{
    FakeWindow window;
    FakeSettings settings;
    savePlacement(window, settings, "Adressen");
    // Maximize comes first, then the four geometry keys, each value written as decimal text.
    EXPECT_EQ(settings.writtenKeys, (std::vector<std::string>{"Maximize", "XPosit", "YPosit", "Width", "Height"}));
    EXPECT_EQ(settings.get("Maximize"), "No");
    EXPECT_EQ(settings.get("XPosit"), "10");
    EXPECT_EQ(settings.get("YPosit"), "20");
    EXPECT_EQ(settings.get("Width"), "300");
    EXPECT_EQ(settings.get("Height"), "200");
}

TEST(Placement, MaximisedWindowStoresYesAndReopensMaximised)
{
    FakeWindow window;
    window.isMaximized = true;
    FakeSettings settings;
    savePlacement(window, settings, "Adressen");
    EXPECT_EQ(settings.get("Maximize"), "Yes");
    EXPECT_EQ(settings.get("XPosit"), "10");
    EXPECT_FALSE(window.isMaximized); // set to normal before reading the geometry

    FakeWindow next;
    // Starting at 1,1 rather than at the defaults shows that restore moved the window to the saved
    // 10,20.
    next.left = next.top = 1;
    restorePlacement(next, settings, "Adressen");
    EXPECT_TRUE(next.isMaximized);
    EXPECT_EQ(next.left, 10);
    EXPECT_EQ(next.top, 20);
    EXPECT_EQ(next.w, 300);
    EXPECT_EQ(next.h, 200);
}

TEST(Placement, MinimisedWindowLeavesTheSectionUnchanged)
{
    FakeWindow window;
    window.isIconized = true;
    window.isMaximized = true;
    FakeSettings settings;
    settings.set("XPosit", "5");
    savePlacement(window, settings, "Adressen");
    // A minimised window writes no key at all, not even Maximize, and the earlier XPosit of 5
    // survives.
    EXPECT_TRUE(settings.writtenKeys.empty());
    EXPECT_EQ(settings.get("XPosit"), "5");
}

// Each case starts from a fresh FakeWindow at 10, 20, 300, 200, so an expected geometry equal to
// that means restore kept it. Together the cases show the following. XPosit 0 or a non-numeric
// XPosit skips the whole section, Maximize included. YPosit 0 or a missing Width keeps the
// geometry but still applies Maximize. Only the exact text "Yes" maximises; a missing or different
// value leaves the window normal, even one that started maximised. A window already maximised
// keeps its geometry.
TEST(Placement, RestoreCases)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> section;
        bool resizable;
        bool startMaximized;
        int x, y, w, h;
        bool maximized;
    } cases[] = {
        {"all keys", {{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "600"}, {"Height", "400"}, {"Maximize", "No"}},
         true, false, 40, 50, 600, 400, false},
        {"missing section", {}, true, false, 10, 20, 300, 200, false},
        {"position 0 ignores everything",
         {{"XPosit", "0"}, {"YPosit", "50"}, {"Width", "600"}, {"Height", "400"}, {"Maximize", "Yes"}}, true, false,
         10, 20, 300, 200, false},
        {"position 0 leaves a maximised window maximised", {{"XPosit", "0"}, {"Maximize", "No"}}, true, true, 10, 20,
         300, 200, true},
        {"not a number counts as 0", {{"XPosit", "links"}, {"Maximize", "Yes"}}, true, false, 10, 20, 300, 200, false},
        {"leading number counts", {{"XPosit", "40px"}, {"YPosit", "50"}, {"Width", "600"}, {"Height", "400"}}, true,
         false, 40, 50, 600, 400, false},
        {"vertical 0 keeps geometry, Maximize still read", {{"XPosit", "40"}, {"YPosit", "0"}, {"Maximize", "Yes"}},
         true, false, 10, 20, 300, 200, true},
        {"width missing keeps geometry", {{"XPosit", "40"}, {"YPosit", "50"}, {"Height", "400"}}, true, false, 10, 20,
         300, 200, false},
        {"non-resizable keeps its size, takes its position",
         {{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "600"}, {"Height", "400"}}, false, false, 40, 50, 300, 200,
         false},
        {"non-resizable needs no size", {{"XPosit", "40"}, {"YPosit", "50"}}, false, false, 40, 50, 300, 200, false},
        {"negative position is a position", {{"XPosit", "-8"}, {"YPosit", "-8"}, {"Width", "600"}, {"Height", "400"}},
         true, false, -8, -8, 600, 400, false},
        {"already maximised keeps geometry",
         {{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "600"}, {"Height", "400"}, {"Maximize", "No"}}, true, true, 10,
         20, 300, 200, false},
        {"Maximize yes in lower case", {{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "6"}, {"Height", "4"}, {"Maximize", "yes"}},
         true, false, 40, 50, 6, 4, false},
        {"Maximize 1", {{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "6"}, {"Height", "4"}, {"Maximize", "1"}}, true,
         false, 40, 50, 6, 4, false},
        {"Maximize Yesterday", {{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "6"}, {"Height", "4"}, {"Maximize", "Yesterday"}},
         true, false, 40, 50, 6, 4, false},
        {"Maximize missing", {{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "6"}, {"Height", "4"}}, true, true, 10, 20,
         300, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window;
        window.isResizable = c.resizable;
        window.isMaximized = c.startMaximized;
        FakeSettings settings;
        // Copies the case's map into section "Adressen"; an empty map leaves the section missing.
        for (const auto& [key, value] : c.section)
            settings.set(key.c_str(), value.c_str());
        restorePlacement(window, settings, "Adressen");
        EXPECT_EQ(window.left, c.x);
        EXPECT_EQ(window.top, c.y);
        EXPECT_EQ(window.w, c.w);
        EXPECT_EQ(window.h, c.h);
        EXPECT_EQ(window.isMaximized, c.maximized);
        // Restoring never writes back, whatever it skipped.
        EXPECT_TRUE(settings.writtenKeys.empty());
    }
}

// A screen of 1024 x 768 with a 30-pixel panel at the top; the window
// system's frame adds 10 to the width and 30 to the height.
TEST(Placement, FittingToTheArea)
{
    // Traced through the cases: the window may use 1024 - 10 = 1014 pixels of width and 738 - 30 =
    // 708 of height, so at x 1 it may be 1013 wide. Past the right edge x becomes 1024 - 10 - 300
    // = 714, and past the bottom y becomes 30 + 738 - 30 - 200 = 538.
    const PlacementArea screen{0, 30, 1024, 738, 10, 30};
    struct Case {
        const char* name;
        PlacementRect saved;
        bool resizable;
        PlacementRect fitted;
    } cases[] = {
        {"inside stays exactly", {100, 80, 600, 400}, true, {100, 80, 600, 400}},
        {"touching the edges stays", {1, 30, 1013, 708}, true, {1, 30, 1013, 708}},
        // Fitted to the left edge at 0 it stands at 1: position 0 would read as none next time.
        {"larger than the screen shrinks to it", {40, 50, 1600, 1200}, true, {1, 30, 1013, 708}},
        {"past the right and bottom edge moves back", {900, 700, 300, 200}, true, {714, 538, 300, 200}},
        {"above and left of the area moves in", {-50, 5, 300, 200}, true, {1, 30, 300, 200}},
        {"a fixed size is kept, only moved", {40, 50, 1600, 1200}, false, {1, 30, 1600, 1200}},
        {"another screen's position comes onto this one", {2000, 100, 300, 200}, true, {714, 100, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With resizable false the size is never shrunk, so 1600 x 1200 only moves to 1, 30. A
        // position on another screen, x 2000, comes back to 714, while y 100 already fits and
        // stays.
        const PlacementRect fitted = fitToArea(c.saved, screen, c.resizable);
        EXPECT_EQ(fitted.x, c.fitted.x);
        EXPECT_EQ(fitted.y, c.fitted.y);
        EXPECT_EQ(fitted.width, c.fitted.width);
        EXPECT_EQ(fitted.height, c.fitted.height);
    }
    // For an unknown area, even a 7000 x 8000 window at 5, 6 is returned as given.
    EXPECT_EQ(fitToArea({5, 6, 7000, 8000}, PlacementArea{}, true), (PlacementRect{5, 6, 7000, 8000}))
        << "an unknown area fits nothing";
    // An area at 0,0 with no frame still moves a position of -5 to 1 on both axes, not to 0.
    EXPECT_EQ(fitToArea({-5, -5, 300, 200}, PlacementArea{0, 0, 800, 600, 0, 0}, true), (PlacementRect{1, 1, 300, 200}))
        << "a child window in the frame's client area";

    // Restoring applies the fitted placement; what was saved stays in the file.
    FakeWindow window;
    window.free = screen;
    FakeSettings settings;
    // The saved section is larger than the screen: restore applies the fitted 1, 30, 1013, 708 but
    // leaves Width 1600 in the settings.
    for (auto [key, value] : {std::pair{"XPosit", "40"}, {"YPosit", "50"}, {"Width", "1600"}, {"Height", "1200"}})
        settings.set(key, value);
    restorePlacement(window, settings, "Adressen");
    EXPECT_EQ(window.left, 1);
    EXPECT_EQ(window.top, 30);
    EXPECT_EQ(window.w, 1013);
    EXPECT_EQ(window.h, 708);
    EXPECT_EQ(settings.get("Width"), "1600");
}

// Two windows share one settings store, each under its own section; restoring the same window from
// each section in turn gives each saved left value, 10 and then 77.
TEST(Placement, SectionsAreKeptApart)
{
    FakeSettings settings;
    FakeWindow list;
    savePlacement(list, settings, "Adressen");
    FakeWindow form;
    form.left = 77;
    savePlacement(form, settings, "UpdateAdressen");

    FakeWindow reopened;
    restorePlacement(reopened, settings, "Adressen");
    EXPECT_EQ(reopened.left, 10);
    restorePlacement(reopened, settings, "UpdateAdressen");
    EXPECT_EQ(reopened.left, 77);
}

} // namespace
