// Where the keyboard is: which window comes to the front and when it gains
// the focus (EVENT:GainFocus), a waiting window handing a click on to what
// it waits for, SELECT, and the control that gets the keyboard back after
// a wait, a disabled control or a destroyed one.

#include "runtime/ui/window.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

#include "runtime/ui/scheduler.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

namespace {

// Milliseconds after the frame's activation until a click that activated it
// has reached the control it was meant for.
constexpr int FrameActivationSettles = 150;
// The runtime thread whose window was activated last.
int lastActivatedThread = 0;

bool takesNoKeyboard(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
    case ControlKind::Box:
    case ControlKind::Line:
    case ControlKind::Group:
    case ControlKind::Image:
    case ControlKind::Progress:
    case ControlKind::Menu:
    case ControlKind::MenuItem:
    case ControlKind::ToolbarItem:
        return true;
    default:
        return false;
    }
}

} // namespace

// A window opened by the user's action comes to the front and takes the
// keyboard, so the control its procedure selects gets what is typed next.
void Window::activate()
{
    if (!top_ || top_->isMinimized())
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top_.data()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    QWidget* outer = top_->window();
    outer->raise();
    outer->activateWindow();
}

// A window gains the focus when it takes it over from another thread's
// window; one of its own thread's windows closing hands it back silently, so
// a list does not refresh itself just because its form has closed.
void Window::activated()
{
    if (!thread_)
        return;
    if (bringUpAwaited())
        return;
    if (decl_.kind == WindowKind::Frame && mdi_) {
        // The window manager may activate the frame on its own (the window
        // of its own that had the keyboard closed, the pointer rests on the
        // frame): while its active child window waits, what that window
        // waits for takes the keyboard. Asked a moment later, so that a
        // click that activated the frame has reached the child it was meant
        // for, and a menu it opened stays open.
        QTimer::singleShot(FrameActivationSettles, filter_.get(), [this] {
            if (!open_ || !mdi_ || QApplication::activeWindow() != top_ || QApplication::activePopupWidget())
                return;
            if (Window* child = childWindow(mdi_->activeSubWindow()))
                child->bringUpAwaited();
        });
    }
    const bool fromOtherThread = lastActivatedThread != thread_->number();
    lastActivatedThread = thread_->number();
    // While it opens, EVENT:OpenWindow stands for it.
    if (open_ && fromOtherThread && !hasQueued(EVENT::GainFocus))
        queueEvent(EVENT::GainFocus, 0);
}

// A window that waits hands a click on it on, as the owner of a modal
// dialog does: what it waits for (the dialog, or the newer window of its
// thread) comes to the front, so the window system never leaves it hidden
// behind the window that waits for it. False when it waits for nothing.
bool Window::bringUpAwaited()
{
    if (!open_ || blocked_ <= 0 || decl_.kind == WindowKind::Frame || !thread_)
        return false;
    if (QWidget* dialog = thread_->dialog; dialog && dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
        return true;
    }
    if (Window* newest = thread_->activeWindow(); newest && newest != this && newest->open_) {
        newest->activate();
        return true;
    }
    return false;
}

// The open window whose outer widget is `widget` (a sub-window of the frame), on any thread.
Window* Window::childWindow(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (RuntimeThread* thread : Scheduler::instance().threads())
        for (Window* w : thread->windows())
            if (w->top_ == widget)
                return w;
    return nullptr;
}

// The focused control's message text stands in the status bar; focus may
// sit in a part of a control's widget (a list inside its frame), and the
// control is the innermost one around it (a field, not its sheet). A
// child window hears of its activation from the MDI area.
void Window::followFocus()
{
    QObject::connect(qApp, &QApplication::focusChanged, filter_.get(), [this](QWidget*, QWidget* now) {
        if (!open_)
            return;
        for (QWidget* w = now; w; w = w->parentWidget()) {
            const auto found = std::find_if(controls_.begin(), controls_.end(),
                                            [w](const std::unique_ptr<Control>& c) { return c->widget() == w; });
            if (found != controls_.end()) {
                focused_ = (*found)->number();
                setStatusMessage(QString::fromStdString((*found)->decl().message));
                return;
            }
        }
        if (focused_ != 0 && (!now || !top_ || !top_->isAncestorOf(now)))
            setStatusMessage(QString());
    });
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top_.data()))
        QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, filter_.get(), [this](QMdiSubWindow* active) {
            if (active == top_)
                activated();
        });
}

void Window::select(int number)
{
    if (number == 0) {
        acceptAll_ = true;
        acceptAllNext_ = 0;
        Scheduler::instance().schedule();
        return;
    }
    acceptAll_ = false;
    Control* chosen = control(number);
    if (!chosen)
        return;
    if (!takesNoKeyboard(chosen->kind()) && chosen->isEnabled() && !chosen->isHidden() && chosen->widget()) {
        chosen->setFocus();
        focused_ = chosen->number();
        return;
    }
    // A prompt or a box stands for the field after it on the page it is
    // on: the focus never turns the sheet to another tab.
    for (Control* next = fieldAfter(number); next; next = fieldAfter(next->number())) {
        QWidget* w = next->widget();
        if (next->isEnabled() && !next->isHidden() && w && (!top_ || w->isVisibleTo(top_))) {
            next->setFocus();
            focused_ = next->number();
            return;
        }
    }
    // Nothing on that page takes the keyboard: the sheet it stands on does,
    // so the keys that turn its tabs work at once.
    for (Control* owner = control(chosen->decl().parent); owner; owner = control(owner->decl().parent)) {
        if (owner->kind() == ControlKind::Sheet && owner->isEnabled() && !owner->isHidden() && owner->widget()) {
            owner->setFocus();
            focused_ = owner->number();
            return;
        }
        if (owner->decl().parent == owner->number())
            break;
    }
}

Control* Window::fieldAfter(int number)
{
    auto it = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c->number() == number; });
    if (it == controls_.end())
        return nullptr;
    for (++it; it != controls_.end(); ++it)
        if (!takesNoKeyboard((*it)->kind()) && (*it)->kind() != ControlKind::Tab && (*it)->widget())
            return it->get();
    return nullptr;
}

// Disabling the control that has the keyboard focus leaves the focus with
// the window itself. Qt would hand it to the next control, and a key meant
// for the disabled one (Enter on "Exportieren") would press that one
// ("Beenden") instead.
void Window::keepFocusOffOthers(Control& disabled)
{
    QWidget* widget = disabled.widget();
    if (!widget || !content_ || !top_ || content_ == widget)
        return;
    QWidget* focus = top_->window()->focusWidget();
    if (focus && (focus == widget || widget->isAncestorOf(focus)))
        content_->setFocus(Qt::OtherFocusReason);
}

// The keyboard focus (or the focus the window gives back when it is
// activated again) leaves controls about to go for the next control in the
// Tab order that stays, else the window itself: a window whose focused
// control went still takes keys.
void Window::moveFocusFrom(const std::vector<std::unique_ptr<Control>>& leaving)
{
    auto inLeaving = [&](const QWidget* widget) {
        for (const auto& c : leaving)
            if (QWidget* w = c->widget(); w && (w == widget || w->isAncestorOf(widget)))
                return true;
        return false;
    };
    QWidget* focus = QApplication::focusWidget();
    if ((!focus || !inLeaving(focus)) && top_)
        focus = top_->focusWidget();
    if (!focus || !inLeaving(focus))
        return;
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain()) {
        if (!top_ || !top_->isAncestorOf(next) || inLeaving(next))
            continue;
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (content_ && !inLeaving(content_))
        content_->setFocus(Qt::OtherFocusReason);
}

void Window::setInputBlocked(bool blocked)
{
    const bool wasEnabled = blocked_ <= 0;
    blocked_ += blocked ? 1 : -1;
    const bool enabled = blocked_ <= 0;
    if (!top_)
        return;
    if (wasEnabled && !enabled) {
        // Disabling moves the focus away; it comes back when the wait ends.
        // The frame's own focus only: its children belong to other windows.
        QWidget* focus = QApplication::focusWidget();
        const bool own = focus && top_->isAncestorOf(focus) && !(mdi_ && mdi_->isAncestorOf(focus));
        focusBeforeBlock_ = own ? focus : nullptr;
        // The frame keeps the keyboard of a child window that waits in its
        // client area, not in the next child's control: Qt would move it
        // there, or give it there when the frame is activated again, and
        // the keys meant for the waiting window (Esc) would act on another.
        QWidget* frameFocus = top_->window()->focusWidget();
        if (decl_.kind == WindowKind::MdiChild && openFrame && openFrame->mdi_ && frameFocus
            && top_->isAncestorOf(frameFocus))
            openFrame->mdi_->setFocus(Qt::OtherFocusReason);
    }
    if (auto* main = qobject_cast<QMainWindow*>(top_.data()); main && decl_.kind == WindowKind::Frame) {
        // The frame carries other threads' windows: block only its own menu and toolbar.
        main->menuBar()->setEnabled(enabled);
        for (QToolBar* bar : main->findChildren<QToolBar*>())
            bar->setEnabled(enabled);
    } else {
        top_->setEnabled(enabled);
    }
    if (!wasEnabled && enabled && open_ && thread_ && thread_->activeWindow() == this)
        takeFocusBack();
}

// The window its thread waited in comes to the front again with the
// keyboard where it was. The focus may not have reached it before the wait
// began (a window closed and the next one opened at once, before the window
// system activated this one): then its control that had the focus last gets it.
void Window::takeFocusBack()
{
    QPointer<QWidget> focus = focusBeforeBlock_;
    focusBeforeBlock_ = nullptr;
    auto usable = [](const QWidget* w) { return w && w->isEnabled() && w->isVisible(); };
    if (!usable(focus))
        if (Control* c = control(focused_); c && usable(c->widget()))
            focus = c->widget();
    if (!open_ || !top_)
        return;
    activate();
    if (usable(focus))
        focus->setFocus(Qt::OtherFocusReason);
}

QWidget* Window::keyboardTarget()
{
    if (Control* c = control(focused_); c && c->widget())
        return c->widget();
    QWidget* focus = QApplication::focusWidget();
    if (focus && top_ && top_->isAncestorOf(focus))
        return focus;
    return content_;
}

} // namespace runtime::ui
