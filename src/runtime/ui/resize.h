#pragma once
// The window resizing service: remembers where every control stood when the
// window had its original size, and on EVENT:Sized moves and sizes each one
// for the new size of the window's client area.
//
// The room a window gains goes to the controls that show more when larger:
// lists, multi-line texts and page images. Along each axis the spans they
// cover stretch, and every other span keeps its length, so the controls
// above, below and beside a list keep their distance to it and to the
// window's edges instead of leaving growing empty bands between them. A tab
// page is laid out the same way inside its sheet, with the lists on that
// page; a window or page without such controls grows its sheets, and
// without those it scales everything in proportion.
//
// Controls of one text line (entries, buttons, prompts, check boxes, drop
// lists, spin boxes) keep their height and only move and widen; a taller
// entry would show nothing more. Everything else grows in both directions.
// Positions always come from the registered originals, never from the
// previous size, so repeated resizing does not accumulate rounding.

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

#include "runtime/ui/control.h"

namespace runtime::ui {

class Window;

enum class ResizeStrategy {
    Proportional, // move and size in both directions
    KeepHeight,   // move in both directions, widen, keep the height
    MoveOnly,     // keep the size, move the centre in proportion
    Fixed,        // stay where declared
};

ResizeStrategy defaultResizeStrategy(ControlKind kind);

// A control that keeps its place in window coordinates (it may stand inside a
// tab page or a box whose own position it maps through).
class Placeable {
public:
    virtual ~Placeable() = default;
    virtual QRect windowRect() const = 0;
    virtual void setWindowRect(const QRect& rect) = 0;
};

// Pure geometry: where a control that stood at `original` in a client area of
// size `from` stands when the area has size `to`, everything in proportion.
QRect scaleRect(const QRect& original, QSize from, QSize to, ResizeStrategy strategy);

// One axis of a resized area: the span [fromStart, fromEnd] becomes
// [toStart, toEnd]; the parts of it the zones cover (original positions)
// stretch or shrink alike and the rest keeps its length. Without zones, or
// when they cannot take the change (shrinking them below a quarter), the
// whole span scales. Positions outside the span move with its nearer end.
class AxisStretch {
public:
    AxisStretch(int fromStart, int fromEnd, int toStart, int toEnd, std::vector<std::pair<int, int>> zones);
    int map(int position) const;
    int unmap(int position) const;
    double mapExact(double position) const;
    double unmapExact(double position) const;

private:
    // (original, new) positions where the stretch changes, both increasing.
    std::vector<std::pair<double, double>> points_;
};

class ResizeService {
public:
    // The client size the registered positions belong to.
    void setOriginalSize(QSize size) { original_ = size; }
    QSize originalSize() const { return original_; }

    void registerControl(int number, QWidget* widget, ResizeStrategy strategy);
    // A control that places itself in window coordinates.
    void registerControl(int number, QWidget* widget, Placeable* placeable, ResizeStrategy strategy);
    void registerControl(int number, QWidget* widget, ControlKind kind);
    // Takes the window's client size as the original and registers every
    // control it has; on EVENT:Sized call resized(window).
    void attach(Window& window);
    void resized(Window& window);
    // Registers every control of a window whose controls are numbered in `numbers`.
    void registerControls(ControlHost& host, const std::vector<int>& numbers);
    void unregisterControl(int number) { entries_.erase(number); }
    // The program moved a control: take its current place as its new original,
    // scaled back to the original size.
    void controlMoved(int number, QSize current);
    bool isRegistered(int number) const { return entries_.count(number) != 0; }

    QRect placement(int number, QSize client) const;
    // Moves and sizes every registered control for the new client size.
    void resized(QSize client);

private:
    struct Entry {
        QPointer<QWidget> widget;
        Placeable* placeable = nullptr; // valid while `widget` lives
        QRect original;
        ResizeStrategy strategy = ResizeStrategy::Proportional;
        ControlKind kind = ControlKind::Box;
        int page = 0; // the tab the control stands on, 0 the window itself
    };
    struct Stretch {
        AxisStretch x, y;
    };
    void add(int number, Entry entry);
    // The axes of the window (page 0) or of a tab page for the client size.
    Stretch stretchOf(int page, QSize client, int depth = 0) const;
    QRect through(const Entry& entry, const QRect& rect, const Stretch& stretch, bool back) const;

    QSize original_;
    std::map<int, Entry> entries_;
    std::map<int, int> sheetOfPage_; // tab number -> its sheet's number
};

} // namespace runtime::ui
