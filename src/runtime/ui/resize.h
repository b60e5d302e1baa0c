#pragma once
// The window resizing service: remembers where every control stood when the
// window had its original size, and on EVENT:Sized moves and sizes each one
// in proportion to the new size of the window's client area.
//
// Controls of one text line (entries, buttons, prompts, check boxes, drop
// lists, spin boxes) keep their height and only move and widen; a taller
// entry would show nothing more. Everything else grows in both directions.
// Positions always scale from the registered originals, never from the
// previous size, so repeated resizing does not accumulate rounding.

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <map>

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
// size `from` stands when the area has size `to`.
QRect scaleRect(const QRect& original, QSize from, QSize to, ResizeStrategy strategy);

class ResizeService {
public:
    // The client size the registered positions belong to.
    void setOriginalSize(QSize size) { original_ = size; }
    QSize originalSize() const { return original_; }

    void registerControl(int number, QWidget* widget, ResizeStrategy strategy);
    // A control that places itself in window coordinates.
    void registerControl(int number, QWidget* widget, Placeable* placeable, ResizeStrategy strategy);
    void registerControl(int number, QWidget* widget, ControlKind kind)
    {
        registerControl(number, widget, defaultResizeStrategy(kind));
    }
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
    };
    QSize original_;
    std::map<int, Entry> entries_;
};

} // namespace runtime::ui
