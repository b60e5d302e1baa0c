// Events: what the user does to a window (close box, resize, activation,
// the window's alert keys, Esc and Enter no control used) becomes a queued
// runtime event; ACCEPT takes them in order, turning an accepted control's
// input into its variable, and runs the pass that accepts every control.
// Also the window's timer and the operations of the thread's active window
// (EVENT, FIELD, POST, PRESSKEY...).

#include "runtime/ui/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cassert>

#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

namespace {

// Set by setTimersFiredByHand and read only in applyTimer, so it decides the timers of windows
// whose timer is applied after it changes; a window whose timer already runs keeps it.
bool timersByHand = false;

// The control kinds whose accept() moves typed or chosen input into their variable; takeEvent and
// the accept-all pass call accept() only for these.
bool isDataControl(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::Combo:
    case ControlKind::DropList:
    case ControlKind::Spin:
        return true;
    default:
        return false;
    }
}

} // namespace

// Keys that reach the content widget unused by its controls. Esc without modifiers is always
// consumed here, while Enter is consumed only when a default button acted; otherwise it falls
// through to QWidget's own handling.
void WindowContent::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        window_.escapePressed();
        return;
    }
    // Enter that no list, multi-line text or focused button took.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && window_.enterPressed()) {
        event->accept();
        return;
    }
    // Ctrl+F4 closes an MDI child through its sub-window's close(), which the event filter turns
    // into EVENT:CloseWindow, just as the close box does.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::ControlModifier
        && window_.decl().kind == WindowKind::MdiChild && window_.topLevel()) {
        event->accept();
        window_.topLevel()->close(); // as its close box
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true swallows the event: only a close of the open window and a matching alert key are
// swallowed; resize, move and activation are observed and passed on.
bool Window::EventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // While open_ is set the close is ignored and only queued, so the widget stays until
        // ACCEPT calls close(); once close() clears open_, later Close events pass through.
        if (watched == window_.top_ && window_.open_) {
            // The window's own procedure decides; closing happens in its ACCEPT.
            event->ignore();
            window_.queueEvent(EVENT::CloseWindow, 0);
            return true;
        }
        break;
    case QEvent::Resize:
        // Only one Sized waits at a time: dragging an edge produces many resizes but the procedure
        // sees one EVENT:Sized until it takes that one.
        if (watched == window_.top_ && window_.open_ && !window_.hasQueued(EVENT::Sized))
            window_.queueEvent(EVENT::Sized, 0);
        [[fallthrough]];
    case QEvent::Move:
        // A thread waiting for the window system to place the window looks again.
        if (watched == window_.top_)
            Scheduler::instance().schedule();
        break;
    case QEvent::WindowActivate:
        // A sub-window hears of its frame's activation too; its own comes
        // from the MDI area.
        if (watched == window_.top_ && window_.top_->isWindow())
            window_.activated();
        break;
    case QEvent::KeyPress: {
        // Installed after each control's own filter, this one sees the
        // key first: the window's alert keys win over the control's.
        const auto& keys = window_.decl_.alertKeys;
        if (!window_.open_ || keys.empty())
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        // A code of 0 means the key has no runtime key code, so it goes on to the focused control.
        const int code = keyCodeFromEvent(*key);
        if (code == 0 || std::find(keys.begin(), keys.end(), code) == keys.end())
            break;
        EventDetails details;
        details.keyCode = code;
        // keyChar is filled only when the key's first character is printable; keyCode is always
        // set.
        if (const QString text = key->text(); !text.isEmpty() && text[0].isPrint())
            details.keyChar = int(text[0].unicode());
        window_.queueEvent(EVENT::AlertKey, 0, details);
        return true;
    }
    default:
        break;
    }
    return false;
}

// Nothing happens while the window's input is blocked (blocked_ > 0, waiting for a dialog). The
// first cancel button in controls_ order that is enabled and shown wins.
void Window::escapePressed()
{
    if (!open_ || blocked_ > 0)
        return;
    for (const auto& c : controls_)
        if (c->decl().has(CancelButton) && c->isEnabled() && !c->isHidden()) {
            queueEvent(EVENT::Accepted, c->number());
            return;
        }
    // top_->close() goes through the event filter, so the procedure receives EVENT:CloseWindow
    // rather than the window closing.
    if (top_)
        top_->close(); // the close box's own way: the procedure decides
}

// Only a control of kind Button with DefaultButton counts; returning false lets keyPressEvent hand
// Enter on to QWidget.
bool Window::enterPressed()
{
    if (!open_ || blocked_ > 0)
        return false;
    for (const auto& c : controls_)
        if (c->decl().has(DefaultButton) && c->kind() == ControlKind::Button && c->isEnabled() && !c->isHidden()) {
            queueEvent(EVENT::Accepted, c->number());
            return true;
        }
    return false;
}

// Scans the thread's whole queue, which holds events of every window of the thread, keeping only
// this window's.
bool Window::hasQueued(int event) const
{
    if (!thread_)
        return false;
    return std::any_of(thread_->events_.begin(), thread_->events_.end(),
                       [&](const QueuedEvent& e) { return e.window == this && e.event == event; });
}

bool Window::hasEvent() const
{
    if (!thread_)
        return false;
    return std::any_of(thread_->events_.begin(), thread_->events_.end(),
                       [&](const QueuedEvent& e) { return e.window == this; });
}

// Events for a closed window or one without a thread are dropped silently; schedule() wakes a
// thread parked in waitUntil so it can check for the new event.
void Window::queueEvent(int event, int control, const EventDetails& details)
{
    if (!open_ || !thread_)
        return;
    thread_->events_.push_back(QueuedEvent{this, event, control, details});
    Scheduler::instance().schedule();
}

void Window::post(int event, int control, const EventDetails& details)
{
    queueEvent(event, control, details);
}

// Takes the first event of this window in queue order, leaving other windows' events in place. An
// Accepted for a missing or disabled control is discarded and the search goes on, so one call may
// drop several events.
bool Window::takeEvent(QueuedEvent& out)
{
    auto& queue = thread_->events_;
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->window != this) {
            ++it;
            continue;
        }
        QueuedEvent e = std::move(*it);
        it = queue.erase(it);
        if (e.event == EVENT::Accepted && e.control != 0) {
            Control* c = control(e.control);
            // A disabled control never acts, however its event was queued.
            if (!c || !c->isEnabled())
                continue;
            // A standard action that reports success is delivered as EVENT:CloseWindow for control
            // 0 instead of the Accepted.
            if (c->decl().action != StandardAction::None) {
                if (runStandardAction(*c)) {
                    e.event = EVENT::CloseWindow;
                    e.control = 0;
                }
            } else if (isDataControl(c->kind())) {
                // A nonzero code from accept() means the input was refused: the event becomes
                // EVENT:Rejected carrying that code.
                if (const int code = c->accept()) {
                    e.event = EVENT::Rejected;
                    e.details.rejectCode = code;
                }
            }
        } else if (e.event == EVENT::NewSelection && e.control != 0) {
            // A spin box's step reaches its variable with the new selection.
            Control* c = control(e.control);
            if (c && c->kind() == ControlKind::Spin && c->isEnabled())
                if (const int code = c->accept()) {
                    e.event = EVENT::Rejected;
                    e.details.rejectCode = code;
                }
        }
        out = std::move(e);
        return true;
    }
    return false;
}

// Yields one step per call, resuming at acceptAllNext_ in controls_ order and skipping non-data,
// disabled and hidden controls. Example: Entry 1, Button 2, Check 3 give Accepted 1, Accepted 3,
// Completed; if Check 3 refuses with code 5, Rejected with rejectCode 5 ends the pass. It always
// returns true.
bool Window::nextAcceptAllEvent(QueuedEvent& out)
{
    while (acceptAllNext_ < controls_.size()) {
        Control& c = *controls_[acceptAllNext_++];
        if (!isDataControl(c.kind()) || !c.isEnabled() || c.isHidden())
            continue;
        out = QueuedEvent{this, EVENT::Accepted, c.number(), {}};
        if (const int code = c.accept()) {
            acceptAll_ = false;
            out.event = EVENT::Rejected;
            out.details.rejectCode = code;
        }
        return true;
    }
    acceptAll_ = false;
    out = QueuedEvent{this, EVENT::Completed, 0, {}};
    return true;
}

bool Window::accept()
{
    if (!open_)
        return false;
    assert(Scheduler::instance().current() == thread_ && "ACCEPT runs on the window's thread");
    for (;;) {
        // Set when the previous ACCEPT delivered CloseWindow or CloseDown and cycle() was not
        // called since. The frame first asks the other threads; if they refuse, the close is
        // cancelled and the loop goes on.
        if (closeRequested_) {
            if (decl_.kind == WindowKind::Frame && !closeOtherThreads()) {
                closeRequested_ = false;
                continue;
            }
            close();
            return false;
        }
        QueuedEvent e;
        // Queued events come before the accept-all pass, so an event queued during the pass is
        // delivered between its steps.
        if (takeEvent(e) || (acceptAll_ && nextAcceptAllEvent(e))) {
            event_ = e.event;
            field_ = e.control;
            details_ = std::move(e.details);
            // The thread's key code changes only for events that carry one, so KeyCode() keeps the
            // last key across events without a key.
            if (details_.keyCode != 0)
                thread_->keyCode = details_.keyCode;
            if (event_ == EVENT::CloseWindow || event_ == EVENT::CloseDown)
                closeRequested_ = true;
            return true;
        }
        if (thread_->unwinding()) {
            close();
            return false;
        }
        // Parks the thread until the window closes, gets an event or starts an accept-all pass;
        // after waking, the loop checks everything again from the pending close on.
        Scheduler::instance().waitUntil([this] { return !open_ || hasEvent() || acceptAll_; });
        if (!open_)
            return false;
    }
}

void Window::cycle()
{
    closeRequested_ = false;
    // Refusing a program close removes every CloseDown queued on this thread, for all of its
    // windows, not only this one.
    if (event_ == EVENT::CloseDown && thread_) {
        std::erase_if(thread_->events_, [](const QueuedEvent& e) { return e.event == EVENT::CloseDown; });
        programClosingRefused = true;
    }
}

void Window::setTimersFiredByHand(bool byHand)
{
    timersByHand = byHand;
}

void Window::applyTimer()
{
    if (!open_)
        return;
    if (timer_ <= 0 || timersByHand) {
        qtimer_.reset();
        return;
    }
    if (!qtimer_) {
        qtimer_ = std::make_unique<QTimer>();
        QObject::connect(qtimer_.get(), &QTimer::timeout, [this] {
            if (!hasQueued(EVENT::Timer))
                queueEvent(EVENT::Timer, 0);
        });
    }
    // timer_ is in hundredths of a second, so 50 gives 500 ms. A tick is skipped while a Timer is
    // still queued, so a slow loop has at most one pending.
    qtimer_->start(timer_ * 10);
}

void Window::fireTimer()
{
    if (!hasQueued(EVENT::Timer))
        queueEvent(EVENT::Timer, 0);
}

// --- the operations of the current thread's active window ---------------

int EVENT()
{
    // EVENT, FIELD and ACCEPTED return 0 when the current thread has no active window.
    Window* w = Window::active();
    return w ? w->event() : 0;
}

int FIELD()
{
    Window* w = Window::active();
    return w ? w->field() : 0;
}

int ACCEPTED()
{
    Window* w = Window::active();
    return w ? w->accepted() : 0;
}

// The key code belongs to the runtime thread, not to a window, so all of the thread's windows
// share it.
int KeyCode()
{
    RuntimeThread* t = Scheduler::instance().current();
    return t ? t->keyCode : 0;
}

void SetKeyCode(int code)
{
    if (RuntimeThread* t = Scheduler::instance().current())
        t->keyCode = code;
}

int MouseX()
{
    Window* w = Window::active();
    // The mouse point becomes a zero-size rectangle so that toDialogUnits can convert it; only its
    // corner is used.
    return w ? w->toDialogUnits(QRect(w->details().mouse, QSize(0, 0))).x : 0;
}

int MouseY()
{
    Window* w = Window::active();
    return w ? w->toDialogUnits(QRect(w->details().mouse, QSize(0, 0))).y : 0;
}

// Thread 0 means the current thread. An unknown thread number or a thread without an active window
// posts nothing; the event carries no details.
void POST(int event, int control, int thread)
{
    Window* target = nullptr;
    if (thread == 0)
        target = Window::active();
    else if (RuntimeThread* t = Scheduler::instance().thread(thread))
        target = t->activeWindow();
    if (target)
        target->post(event, control);
}

int START(std::function<void()> procedure, std::size_t stackSize)
{
    return Scheduler::instance().start(std::move(procedure), stackSize);
}

// An unknown code does nothing. Press and release are posted, not sent, so the key arrives only
// when Qt's event loop next runs. Without an active window the application's focus widget receives
// it.
void PRESSKEY(int code)
{
    const auto press = qtKeyFromCode(code);
    if (!press)
        return;
    Window* w = Window::active();
    QWidget* target = w ? w->keyboardTarget() : QApplication::focusWidget();
    if (!target)
        return;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, press->key, press->modifiers, press->text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, press->key, press->modifiers, press->text));
}

} // namespace runtime::ui
