#pragma once
// Shared by the window's own source files (window*.cpp) only.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QWidget>

#include "runtime/ui/window.h"

class QKeyEvent;

namespace runtime::ui {

// The open application frame (Window::frame()).
extern Window* openFrame;

// Set when a window that the program's closing asked to close stays
// (Window::cycle): the frame then stops closing (window_frame.cpp).
extern bool programClosingRefused;

inline bool isMenuOrToolbar(ControlKind kind)
{
    return kind == ControlKind::Menu || kind == ControlKind::MenuItem || kind == ControlKind::ToolbarItem;
}

// The window's client area: its declared size is its size hint, so the
// window system (an MDI sub-window, a window of its own) sizes around it.
class WindowContent : public QWidget {
public:
    explicit WindowContent(Window& window) : window_(window) {}
    QSize sizeHint() const override { return declared.isValid() ? declared : QWidget::sizeHint(); }
    QSize declared;

protected:
    // Keys no control used come up here. Ctrl+F4 closes a child window
    // where the platform's own close key for it is another one (Ctrl+W).
    void keyPressEvent(QKeyEvent* event) override;

private:
    Window& window_;
};

// Turns what the user does to the window itself into runtime events.
class Window::EventFilter : public QObject {
public:
    explicit EventFilter(Window& window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window& window_;
};

// The font a window's content is declared in (window_build.cpp).
FontDecl contentFont(const WindowDecl& decl);

// The window system's frame around a top-level widget, and X and Y of a
// window as those of its outer frame (window_geometry.cpp).
QMargins frameMargins(const QWidget& widget);
QPoint framePosition(const QWidget& widget);
void moveFrameTo(QWidget& widget, QPoint position);

} // namespace runtime::ui
