// Where a window stands and how large it is: X and Y of its outer frame as
// the window manager frames it, the area it may stand in, the size limits
// of a window that may or may not be resized, dialog units to pixels, and
// the placement of a window of its own over the window that opens it.

#include "runtime/ui/window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "runtime/ui/dialogunits.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

// The window system's frame around a top-level widget, asked of the platform
// window itself: QWidget's own copy of it is learnt late, so positions read
// through it differ from the positions set, and a placement saved and
// restored would creep by the frame on every cycle.
QMargins frameMargins(const QWidget& widget)
{
    if (!widget.isWindow() || !widget.windowHandle())
        return {};
    return widget.windowHandle()->frameMargins();
}

// X and Y of a window are those of its outer frame; a sub-window's are its
// place in the frame's client area.
QPoint framePosition(const QWidget& widget)
{
    const QMargins frame = frameMargins(widget);
    return widget.geometry().topLeft() - QPoint(frame.left(), frame.top());
}

void moveFrameTo(QWidget& widget, QPoint position)
{
    const QMargins frame = frameMargins(widget);
    QRect client = widget.geometry();
    client.moveTopLeft(position + QPoint(frame.left(), frame.top()));
    widget.setGeometry(client);
}

// The window manager frames a window a moment after it is shown; until then
// the frame's size is unknown and a position set or read through it would be
// off by the frame (a placement saved and restored would creep by it at
// every start, or be saved at 0 and lost). A window manager that a busy
// machine keeps waiting frames a window seconds late, so the wait allows for
// that. Only the window's own thread waits, only while the window is not yet
// shown; offscreen there is no frame and the window is exposed at once.
void Window::awaitFrame()
{
    if (!top_ || !top_->isWindow() || !top_->isVisible() || top_->isMinimized())
        return;
    if (Scheduler::instance().current() != thread_ || !thread_)
        return;
    auto exposed = [this] { return top_ && top_->windowHandle() && top_->windowHandle()->isExposed(); };
    if (exposed())
        return;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] { Scheduler::instance().schedule(); });
    poll.start(10);
    Scheduler::instance().waitUntil([&] { return !top_ || exposed() || waited.elapsed() > 5000; });
}

Window::Area Window::availableArea()
{
    Area area;
    if (!top_)
        return area;
    if (!top_->isWindow()) {
        // A child window stands in the frame's client area.
        if (QWidget* inside = top_->parentWidget()) {
            area.width = inside->width();
            area.height = inside->height();
        }
        return area;
    }
    awaitFrame();
    QScreen* screen = top_->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return area;
    const QRect free = screen->availableGeometry();
    const QMargins frame = frameMargins(*top_);
    area = {free.x(), free.y(), free.width(), free.height(), frame.left() + frame.right(), frame.top() + frame.bottom()};
    return area;
}

void Window::applySizeLimits()
{
    // A window that may not be resized keeps its declared size, or the size
    // it has when that changes while it is open; one that may is held only by
    // its minimum size. The frame always stays resizable.
    if (!content_)
        return;
    // A child window's frame in the frame window takes a drag of its edges
    // whatever its content allows, so it is held to its size as well; Qt
    // still shrinks it to its title when it is minimised.
    auto* sub = qobject_cast<QMdiSubWindow*>(top_.data());
    if (!decl_.resizable && decl_.kind != WindowKind::Frame && (open_ || decl_.at.width > 0)) {
        // Before it opens, a frame smaller than the window has already
        // squeezed the content to the frame's size: held there, it would
        // cut off its lower controls and stand off-centre in its
        // sub-window. The declared size holds, and the sub-window is sized
        // around it.
        const bool atDeclared = !open_ && decl_.at.width > 0 && decl_.at.height > 0;
        content_->setFixedSize(atDeclared ? toPixels(decl_.at).size() : content_->size());
        if (sub && !(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            sub->setFixedSize(atDeclared ? sub->sizeHint() : sub->size());
        return;
    }
    content_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    content_->setMinimumSize(toPixels({0, 0, decl_.minWidth, decl_.minHeight}).size());
    if (sub) {
        sub->setMinimumSize(0, 0);
        sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QRect Window::toPixels(const DialogRect& rect) const
{
    DialogRect r = rect;
    if (r.x == Default)
        r.x = 0;
    if (r.y == Default)
        r.y = 0;
    QRect pixels = dialogToPixels(r, baseUnitsOf(content_ ? content_->font() : QApplication::font()));
    if (stretch_ != 1.0) {
        // Both edges stretch, so neighbours that touched still touch.
        const int left = int(std::lround(pixels.left() * stretch_));
        const int right = int(std::lround((pixels.left() + pixels.width()) * stretch_));
        pixels.setLeft(left);
        pixels.setWidth(right - left);
    }
    return pixels;
}

DialogRect Window::toDialogUnits(const QRect& pixels) const
{
    QRect unstretched = pixels;
    if (stretch_ != 1.0) {
        const int left = int(std::lround(pixels.left() / stretch_));
        const int right = int(std::lround((pixels.left() + pixels.width()) / stretch_));
        unstretched.setLeft(left);
        unstretched.setWidth(right - left);
    }
    return pixelsToDialog(unstretched, baseUnitsOf(content_ ? content_->font() : QApplication::font()));
}

// Centred over the window it was opened from, as a dialog is; a saved
// placement, restored after opening, wins over this.
void Window::placeOverOpener(Window* caller)
{
    if (!top_ || !top_->isWindow() || (decl_.at.x != Default && decl_.at.y != Default))
        return;
    centreOver(*top_, caller ? caller->top_.data() : nullptr);
}

void keepAbove(QWidget& window, const QWidget* over)
{
    if (!over || !window.isWindow())
        return;
    const QWidget* outer = over->window();
    if (!outer->windowHandle() || outer == &window)
        return;
    window.winId(); // the platform window, to name its owner before it shows
    if (QWindow* handle = window.windowHandle())
        handle->setTransientParent(outer->windowHandle());
}

QPoint centredWithin(QSize outer, const QRect& over, const QRect& free)
{
    QPoint at = over.topLeft() + QPoint((over.width() - outer.width()) / 2, (over.height() - outer.height()) / 2);
    if (free.isValid()) {
        at.setX(std::max(free.left(), std::min(at.x(), free.right() + 1 - outer.width())));
        at.setY(std::max(free.top(), std::min(at.y(), free.bottom() + 1 - outer.height())));
    }
    return at;
}

void centreOver(QWidget& window, const QWidget* over)
{
    // The window manager frames the window as it framed the window below,
    // so that window's frame stands for the new one's before it has one.
    const QWidget* outer = over && over->isVisible() ? over->window() : nullptr;
    const QMargins frame = outer ? frameMargins(*outer) : frameMargins(window);
    QScreen* screen = outer ? outer->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    QRect below = free;
    if (outer)
        below = over->isWindow() ? over->geometry().marginsAdded(frame)
                                 : QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
    const QPoint at = centredWithin(window.size().grownBy(frame), below, free);
    window.setGeometry(QRect(at + QPoint(frame.left(), frame.top()), window.size()));
}

} // namespace runtime::ui
