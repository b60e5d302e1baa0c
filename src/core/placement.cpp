#include "core/placement.h"

#include <cmath>

#include "runtime/base/variable.h"
#include "runtime/text/characters.h"

namespace core {
namespace {

// Text that is not a number counts as 0, which means "missing".
int numberOf(const std::string& text)
{
    const double value = runtime::valueToNumber(runtime::Value(text));
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return int(std::trunc(value));
}

} // namespace

void savePlacement(PlacementWindow& window, PlacementSettings& settings, std::string_view section)
{
    const bool wasMaximized = window.maximized();
    // Position and size are those of the normal state.
    window.setMaximized(false);
    if (window.iconized())
        return;
    settings.write(section, "Maximize", wasMaximized ? "Yes" : "No");
    settings.write(section, "XPosit", std::to_string(window.x()));
    settings.write(section, "YPosit", std::to_string(window.y()));
    settings.write(section, "Width", std::to_string(window.width()));
    settings.write(section, "Height", std::to_string(window.height()));
}

void restorePlacement(PlacementWindow& window, PlacementSettings& settings, std::string_view section)
{
    if (numberOf(settings.read(section, "XPosit")) == 0)
        return;
    if (!window.maximized()) {
        const int x = numberOf(settings.read(section, "XPosit"));
        const int y = numberOf(settings.read(section, "YPosit"));
        if (x != 0 && y != 0) {
            int width = window.width();
            int height = window.height();
            bool sizeKnown = true;
            if (window.resizable()) {
                width = numberOf(settings.read(section, "Width"));
                height = numberOf(settings.read(section, "Height"));
                sizeKnown = width != 0 && height != 0;
            }
            if (sizeKnown)
                window.setPositionAndSize(x, y, width, height);
        }
    }
    window.setMaximized(runtime::text::clip(settings.read(section, "Maximize")) == "Yes");
}

} // namespace core
