// A window's life: OPEN shows it as its thread's active window and blocks
// the window below it; CLOSE hands the keyboard back to that window, or to
// the window of the thread that opened it. Which window opened which
// (opener) is decided here; building, placement, focus and events each
// have a file of their own (window_*.cpp).

#include "runtime/ui/window.h"

#include <QMdiArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cassert>

#include "runtime/ui/scheduler.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

Window* openFrame = nullptr;

Window::Window(WindowDecl decl) : decl_(std::move(decl)), timer_(decl_.timer) {}

Window::~Window()
{
    if (open_)
        close();
}

Window* Window::active()
{
    RuntimeThread* thread = Scheduler::instance().current();
    return thread ? thread->activeWindow() : nullptr;
}

void Window::open()
{
    if (open_)
        return;
    thread_ = Scheduler::instance().current();
    assert(thread_ && "windows are opened by runtime threads");
    if (!thread_)
        return;
    Window* caller = opener();
    if (Window* previous = thread_->activeWindow())
        previous->setInputBlocked(true);
    build();
    closeRequested_ = false;
    thread_->windows_.push_back(this);
    if (decl_.kind == WindowKind::Frame && !openFrame)
        openFrame = this;
    if (decl_.kind == WindowKind::Normal) {
        // Every window of its own is the frame's, however deeply nested: the
        // window manager raises a window's own windows with it, but not their
        // windows in turn, and a click on the frame would leave the preview
        // behind the print choice that waits for it.
        if (openFrame && openFrame->top_)
            keepAbove(*top_, openFrame->top_);
        else if (caller)
            keepAbove(*top_, caller->top_);
        placeOverOpener(caller);
    }
    // Shown before it counts as open, so the showing's own resize is no EVENT:Sized.
    if (decl_.maximised)
        top_->showMaximized();
    else if (decl_.iconised)
        top_->showMinimized();
    else
        top_->show();
    activate();
    open_ = true;
    display();
    applyTimer();
    queueEvent(EVENT::OpenWindow, 0);
}

void Window::close()
{
    if (!open_)
        return;
    open_ = false;
    acceptAll_ = false;
    if (qtimer_)
        qtimer_->stop();
    if (thread_) {
        std::erase_if(thread_->events_, [this](const QueuedEvent& e) { return e.window == this; });
        std::erase(thread_->windows_, this);
    }
    if (openFrame == this)
        openFrame = nullptr;
    // Hidden before the controls go: hiding moves the focus, and the focus
    // leaving a control still reaches it.
    if (top_) {
        top_->removeEventFilter(filter_.get());
        top_->hide();
        top_->deleteLater();
    }
    controls_.clear();
    zones_.clear();
    toolbar_ = nullptr;
    top_ = nullptr;
    content_ = nullptr;
    mdi_ = nullptr;
    qtimer_.reset();
    filter_.reset();
    if (thread_) {
        if (Window* previous = thread_->activeWindow()) {
            previous->setInputBlocked(false);
        } else if (decl_.kind == WindowKind::Normal) {
            // The last window of its thread: the window of the thread that
            // opened it takes the keyboard back, not whichever window the
            // window system picks.
            if (Window* caller = opener(); caller && caller->blocked_ <= 0)
                caller->takeFocusBack();
        }
    }
    Scheduler::instance().schedule();
}

Window* Window::opener() const
{
    if (!thread_)
        return nullptr;
    const auto& windows = thread_->windows_;
    const auto self = std::find(windows.begin(), windows.end(), this);
    if (self == windows.end() && !windows.empty())
        return windows.back();
    if (self != windows.end() && self != windows.begin())
        return *(self - 1);
    if (RuntimeThread* starter = Scheduler::instance().thread(thread_->startedBy()))
        if (Window* w = starter->activeWindow(); w && w != this)
            return w;
    return openFrame != this ? openFrame : nullptr;
}

Control* Window::control(int number)
{
    for (const auto& c : controls_)
        if (c->number() == number)
            return c.get();
    return nullptr;
}

QWidget* Window::widget() const
{
    return content_;
}

QWidget* Window::topLevel() const
{
    return top_;
}

QMdiArea* Window::mdiArea() const
{
    return mdi_;
}

} // namespace runtime::ui
