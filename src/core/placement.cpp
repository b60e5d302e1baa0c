/*
 * Saves a window's maximised state and normal position and size as keys in one settings-file
 * section, and restores them later, fitted to the area the window may stand in. savePlacement and
 * restorePlacement work only through the PlacementWindow and PlacementSettings interfaces.
 * RuntimeWindow adapts the first to the runtime's window properties, and SettingsFile adapts the
 * second to GETINI and PUTINI on one named file. SaveWindowPlacement and RestoreWindowPlacement
 * wrap the active window and the file for one call, and do nothing when no window is active. An
 * XPosit of 0 marks a section as holding no placement, which is why fitToArea never leaves a
 * window at coordinate 0.
 */
#include "core/placement.h"

#include <algorithm>
#include <cmath>

#include "runtime/base/variable.h"
#include "runtime/settings/inifile.h"
#include "runtime/text/characters.h"
#include "runtime/ui/window.h"

namespace core {
namespace {

// Text that is not a number counts as 0, which means "missing".
int numberOf(const std::string& text)
{
    // Anything non-finite or outside the int range also becomes 0, so the cast below cannot
    // overflow. The fraction is cut toward zero: "12.7" gives 12 and "-3.9" gives -3.
    const double value = runtime::valueToNumber(runtime::Value(text));
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return int(std::trunc(value));
}

namespace ui = runtime::ui;

// The calling procedure's window through its properties.
class RuntimeWindow : public PlacementWindow {
public:
    explicit RuntimeWindow(ui::Window& window) : window_(window) {}
    bool maximized() const override { return flag(ui::Property::Maximize); }
    void setMaximized(bool maximized) override
    {
        // Restoring a minimised window would show it again: leave it minimised.
        if (maximized == this->maximized() || iconized())
            return;
        // Writes the Maximize property as 1 or 0.
        window_.setProperty(0, ui::Property::Maximize, std::int64_t(maximized));
    }
    bool iconized() const override { return flag(ui::Property::Iconize); }
    bool resizable() const override { return flag(ui::Property::Resize); }
    int x() const override { return number(ui::Property::X); }
    int y() const override { return number(ui::Property::Y); }
    int width() const override { return number(ui::Property::Width); }
    int height() const override { return number(ui::Property::Height); }
    PlacementArea area() const override
    {
        const ui::Window::Area a = window_.availableArea();
        return {a.x, a.y, a.width, a.height, a.frameWidth, a.frameHeight};
    }
    void setPositionAndSize(int x, int y, int width, int height) override
    {
        window_.setProperty(0, ui::Property::X, std::int64_t(x));
        window_.setProperty(0, ui::Property::Y, std::int64_t(y));
        window_.setProperty(0, ui::Property::Width, std::int64_t(width));
        window_.setProperty(0, ui::Property::Height, std::int64_t(height));
    }

private:
    // Each property is read as a runtime value and converted to int; a flag is set when that
    // number is anything but 0.
    int number(ui::Property id) const { return int(runtime::valueToNumber(window_.property(0, id))); }
    bool flag(ui::Property id) const { return number(id) != 0; }
    ui::Window& window_;
};

class SettingsFile : public PlacementSettings {
public:
    explicit SettingsFile(std::string_view fileName) : fileName_(fileName) {}
    std::string read(std::string_view section, std::string_view key) override
    {
        return runtime::settings::GETINI(section, key, "", fileName_);
    }
    void write(std::string_view section, std::string_view key, std::string_view value) override
    {
        runtime::settings::PUTINI(section, key, value, fileName_);
    }

private:
    std::string fileName_;
};

} // namespace

PlacementRect fitToArea(PlacementRect placed, const PlacementArea& area, bool resizable)
{
    // With an unknown area the placement goes back unchanged, even with a 0 position.
    if (area.width <= 0 || area.height <= 0)
        return placed;
    // Position 0 reads as "no position" next time, and the whole placement
    // would be lost: a window fitted to an edge at 0 stands one pixel off it.
    const int left = area.x == 0 ? 1 : area.x;
    const int top = area.y == 0 ? 1 : area.y;
    // right and bottom lie one past the area's last coordinate. Example: area 0,0 1024x768 with
    // frame 8x30, resizable window at 900,100 sized 400x300: left=1, width stays
    // min(400,1015)=400, x=max(1,min(900,616))=616, y=max(1,min(100,438))=100.
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    if (resizable) {
        // A resizable window is shrunk to the room between the edges less its frame, but never
        // below 1.
        placed.width = std::max(1, std::min(placed.width, right - left - area.frameWidth));
        placed.height = std::max(1, std::min(placed.height, bottom - top - area.frameHeight));
    }
    // Past the right or bottom edge first, so a window larger than the area
    // still keeps its top left corner inside it.
    placed.x = std::max(left, std::min(placed.x, right - placed.width - area.frameWidth));
    placed.y = std::max(top, std::min(placed.y, bottom - placed.height - area.frameHeight));
    return placed;
}

void savePlacement(PlacementWindow& window, PlacementSettings& settings, std::string_view section)
{
    // Read before the window is restored, because setMaximized(false) changes what maximized()
    // reports. The window is left in its normal state afterwards.
    const bool wasMaximized = window.maximized();
    // Position and size are those of the normal state.
    window.setMaximized(false);
    if (window.iconized())
        return;
    // Maximize is written as "Yes" or "No"; restorePlacement compares it after clipping. Numbers
    // are written as decimal text.
    settings.write(section, "Maximize", wasMaximized ? "Yes" : "No");
    settings.write(section, "XPosit", std::to_string(window.x()));
    settings.write(section, "YPosit", std::to_string(window.y()));
    settings.write(section, "Width", std::to_string(window.width()));
    settings.write(section, "Height", std::to_string(window.height()));
}

void restorePlacement(PlacementWindow& window, PlacementSettings& settings, std::string_view section)
{
    // A missing, non-numeric or 0 XPosit skips the whole section, Maximize included.
    if (numberOf(settings.read(section, "XPosit")) == 0)
        return;
    // A window that is already maximised keeps its position and size; only the Maximize key below
    // is applied to it.
    if (!window.maximized()) {
        const int x = numberOf(settings.read(section, "XPosit"));
        const int y = numberOf(settings.read(section, "YPosit"));
        // A 0 YPosit skips position and size but still lets Maximize apply.
        if (x != 0 && y != 0) {
            int width = window.width();
            int height = window.height();
            bool sizeKnown = true;
            // A fixed-size window keeps its current width and height. A resizable one takes the
            // saved size, and a 0 in either value skips positioning.
            if (window.resizable()) {
                width = numberOf(settings.read(section, "Width"));
                height = numberOf(settings.read(section, "Height"));
                sizeKnown = width != 0 && height != 0;
            }
            if (sizeKnown) {
                const PlacementRect fitted = fitToArea({x, y, width, height}, window.area(), window.resizable());
                window.setPositionAndSize(fitted.x, fitted.y, fitted.width, fitted.height);
            }
        }
    }
    // Any value other than "Yes" asks for the normal state; setMaximized ignores an unchanged
    // state or a minimised window.
    window.setMaximized(runtime::text::clip(settings.read(section, "Maximize")) == "Yes");
}

namespace {

// Both act on the window of the calling procedure; without one there is nothing to do.
void onActiveWindow(std::string_view fileName, std::string_view section,
                    void (*action)(PlacementWindow&, PlacementSettings&, std::string_view))
{
    // No active window means nothing to save or restore.
    ui::Window* window = ui::Window::active();
    if (!window)
        return;
    // Both adapters live only for this call, and RuntimeWindow holds the window by reference.
    RuntimeWindow target(*window);
    SettingsFile settings(fileName);
    action(target, settings, section);
}

} // namespace

void SaveWindowPlacement(std::string_view fileName, std::string_view section)
{
    onActiveWindow(fileName, section, savePlacement);
}

void RestoreWindowPlacement(std::string_view fileName, std::string_view section)
{
    onActiveWindow(fileName, section, restorePlacement);
}

bool PlacementKept(std::string_view fileName, std::string_view section)
{
    SettingsFile settings(fileName);
    // The same XPosit test that restorePlacement uses to decide whether to apply anything.
    return numberOf(settings.read(section, "XPosit")) != 0;
}

} // namespace core
