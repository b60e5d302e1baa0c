#pragma once
// Window placement kept in the settings file, one section per window.
//
// A window closing writes whether it was maximised and its normal position and
// size; a window opening reads them back. A minimised window writes nothing, a
// section without a horizontal position (or with 0 there) is ignored as a
// whole, and a window that cannot be resized keeps its declared size. What
// is read back is fitted to the area the window may stand in now (a smaller
// screen than the one it was saved on); otherwise it is applied exactly.

#include <string>
#include <string_view>

namespace core {

// The settings file every window uses, in the working folder.
inline constexpr std::string_view PlacementFile = ".\\vmormin.ini";

// A window's position and size, in the units the runtime reports and sets.
struct PlacementRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PlacementRect&) const = default;
};

// Where a window may stand, in the units of its position and size, and what
// the window system's frame adds to its width and height. An area without a
// width or height is unknown: nothing is fitted to it.
struct PlacementArea {
    int x = 0, y = 0, width = 0, height = 0;
    int frameWidth = 0, frameHeight = 0;
};

// The placement moved and, for a resizable window, shrunk so that the
// window with its frame lies inside the area; one that fits is unchanged.
PlacementRect fitToArea(PlacementRect placed, const PlacementArea& area, bool resizable);

// What placement needs of a window, in the units the runtime reports and sets.
class PlacementWindow {
public:
    virtual ~PlacementWindow() = default;
    virtual bool maximized() const = 0;
    virtual void setMaximized(bool maximized) = 0;
    virtual bool iconized() const = 0;
    virtual bool resizable() const = 0;
    virtual int x() const = 0;
    virtual int y() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setPositionAndSize(int x, int y, int width, int height) = 0;
    virtual PlacementArea area() const = 0;
};

// What placement needs of the settings file: one key read or written at a time.
class PlacementSettings {
public:
    virtual ~PlacementSettings() = default;
    // The key's value, empty when missing.
    virtual std::string read(std::string_view section, std::string_view key) = 0;
    virtual void write(std::string_view section, std::string_view key, std::string_view value) = 0;
};

void savePlacement(PlacementWindow& window, PlacementSettings& settings, std::string_view section);
void restorePlacement(PlacementWindow& window, PlacementSettings& settings, std::string_view section);

// The window of the calling procedure, through the runtime's settings file access.
void SaveWindowPlacement(std::string_view fileName, std::string_view section);
void RestoreWindowPlacement(std::string_view fileName, std::string_view section);

// Whether the section keeps a placement that restoring applies (a
// horizontal position other than 0): false on the program's first start.
bool PlacementKept(std::string_view fileName, std::string_view section);

} // namespace core
