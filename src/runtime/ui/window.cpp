#include "runtime/ui/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"

namespace runtime::ui {

namespace {
Window* openFrame = nullptr;
// The program's closing (the frame's closeOtherThreads): which round of it
// runs, and whether a window asked in it has refused to close.
int closingRound = 0;
bool closingRefused = false;
// Milliseconds after the frame's activation until a click that activated it
// has reached the control it was meant for.
constexpr int FrameActivationSettles = 150;
bool timersByHand = false;
// The runtime thread whose window was activated last.
int lastActivatedThread = 0;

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

bool isMenuOrToolbar(ControlKind kind)
{
    return kind == ControlKind::Menu || kind == ControlKind::MenuItem || kind == ControlKind::ToolbarItem;
}

} // namespace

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
    void keyPressEvent(QKeyEvent* event) override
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
        if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::ControlModifier
            && window_.decl().kind == WindowKind::MdiChild && window_.topLevel()) {
            event->accept();
            window_.topLevel()->close(); // as its close box
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    Window& window_;
};

// Turns what the user does to the window itself into runtime events.
class Window::EventFilter : public QObject {
public:
    explicit EventFilter(Window& window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            if (watched == window_.top_ && window_.open_) {
                // The window's own procedure decides; closing happens in its ACCEPT.
                event->ignore();
                window_.queueEvent(EVENT::CloseWindow, 0);
                return true;
            }
            break;
        case QEvent::Resize:
            if (watched == window_.top_ && window_.open_ && !window_.hasQueued(EVENT::Sized))
                window_.queueEvent(EVENT::Sized, 0);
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
            const int code = keyCodeFromEvent(*key);
            if (code == 0 || std::find(keys.begin(), keys.end(), code) == keys.end())
                break;
            EventDetails details;
            details.keyCode = code;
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

private:
    Window& window_;
};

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

Window* Window::frame()
{
    return openFrame;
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

void Window::escapePressed()
{
    if (!open_ || blocked_ > 0)
        return;
    for (const auto& c : controls_)
        if (c->decl().has(CancelButton) && c->isEnabled() && !c->isHidden()) {
            queueEvent(EVENT::Accepted, c->number());
            return;
        }
    if (top_)
        top_->close(); // the close box's own way: the procedure decides
}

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

void Window::build()
{
    filter_ = std::make_unique<EventFilter>(*this);
    QWidget* parentForControls = nullptr;
    if (decl_.kind == WindowKind::Frame) {
        auto* main = new QMainWindow;
        mdi_ = new QMdiArea(main);
        // A window larger than a small frame can still be scrolled into view.
        mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        main->setCentralWidget(mdi_);
        top_ = main;
        content_ = main;
        parentForControls = main;
    } else {
        auto* content = new WindowContent(*this);
        content_ = content;
        // Dialog units convert through the window's own font: the declared
        // size is measured in it, as the controls' places are.
        applyDeclaredFont();
        if (decl_.at.width > 0 && decl_.at.height > 0)
            content->declared = toPixels(decl_.at).size();
        Window* frameWindow = decl_.kind == WindowKind::MdiChild ? openFrame : nullptr;
        if (frameWindow && frameWindow->mdi_) {
            QMdiSubWindow* sub = frameWindow->mdi_->addSubWindow(content);
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            top_ = sub;
            // The sub-window's font is its title's; the content keeps its own.
            titleFont_ = sub->font();
            if (!content->testAttribute(Qt::WA_SetFont)) {
                QFont own = content->font();
                own.setFamily(own.family());
                content->setFont(own);
            }
        } else {
            // A window of its own is a dialog of the frame, never disabled
            // with the window that waits for it (the frame only loses its
            // menu and toolbar); open() puts it above that window. It has
            // no minimise button: minimised, it would leave its caller
            // waiting with nothing to show for it.
            QWidget* owner = openFrame && openFrame->top_ ? openFrame->top_.data() : nullptr;
            if (hasToolbar() || !decl_.statusZones.empty()) {
                // With a toolbar or a status bar: the content is the main
                // window's centre, the declared size its size.
                auto* main = new QMainWindow(owner);
                main->setCentralWidget(content);
                content->setProperty("korvWindowContent", true);
                top_ = main;
            } else {
                content->setParent(owner);
                top_ = content;
            }
            Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (decl_.resizable)
                flags |= Qt::WindowMaximizeButtonHint;
            top_->setWindowFlags(flags);
        }
        parentForControls = content;
    }
    if (auto* main = qobject_cast<QMainWindow*>(top_.data()); main && hasToolbar()) {
        auto* toolbar = main->addToolBar(QString());
        toolbar->setMovable(false);
        toolbar_ = toolbar;
    }
    applyDeclaredFont();
    if (toolbar_ && decl_.kind != WindowKind::Frame)
        toolbar_->setFont(content_->font());
    top_->setWindowTitle(QString::fromStdString(decl_.title));
    if (!decl_.icon.empty())
        top_->setWindowIcon(iconFor(decl_.icon));
    top_->installEventFilter(filter_.get());
    if (content_ != top_)
        content_->installEventFilter(filter_.get());
    // The focused control's message text stands in the status bar; focus may
    // sit in a part of a control's widget (a list inside its frame), and the
    // control is the innermost one around it (a field, not its sheet).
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

    for (const ControlDecl& controlDecl : decl_.controls)
        addControl(controlDecl, parentForControls);
    if (auto* main = qobject_cast<QMainWindow*>(top_.data()))
        buildFrame(main);

    const QRect size = toPixels(decl_.at);
    if (decl_.at.width > 0 && decl_.at.height > 0) {
        if (decl_.kind == WindowKind::Frame)
            top_->resize(size.size());
        else
            content_->resize(size.size());
        if (decl_.kind != WindowKind::Frame && qobject_cast<QMainWindow*>(top_.data()))
            top_->resize(top_->sizeHint()); // toolbar and status bar around the content, never cut to the screen
        else if (top_ != content_)
            top_->adjustSize(); // the sub-window around its content
    }
    if (decl_.at.x != Default && decl_.at.y != Default)
        top_->move(size.topLeft());
    applySizeLimits();
    fitTitle();
    if (decl_.waitCursor)
        top_->setCursor(Qt::WaitCursor);
}

namespace {

// Window managers title a window of their own in a font of their own,
// commonly a bold face of about twelve points, beside an icon and up to
// three buttons, each about as wide as the bar is high, with borders and
// padding around them: room for four such places is kept whatever buttons
// the window has.
QFont windowManagerTitleFont()
{
    QFont font = QApplication::font();
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

int windowManagerTitleFurniture(const QFont& font)
{
    return 4 * (QFontMetrics(font).height() + 8);
}

// Where a sub-window's bar puts its title: the bar stands inside the
// sub-window's border, and a title wider than its label is cut short.
QRect subWindowTitleRoom(const QMdiSubWindow& sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(&sub);
    const int border = sub.windowFlags() & Qt::FramelessWindowHint ? 0 : 4;
    option.rect = QRect(border, border, sub.width() - 2 * border,
                        sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &sub));
    option.titleBarFlags = sub.windowFlags();
    option.titleBarState = int(sub.windowState());
    option.subControls = QStyle::SC_All;
    option.icon = sub.windowIcon();
    option.text = sub.windowTitle();
    option.fontMetrics = QFontMetrics(sub.font());
    // The style cuts its title a few pixels short of the label's end.
    return sub.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &sub).adjusted(0, 0, -14, 0);
}

} // namespace

std::optional<ShownText> Window::shownTitle() const
{
    if (!top_)
        return std::nullopt;
    const QString title = top_->windowTitle();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top_.data()))
        return ShownText{title, sub->font(), subWindowTitleRoom(*sub)};
    const QFont font = windowManagerTitleFont();
    return ShownText{title, font,
                     QRect(0, 0, std::max(0, top_->width() - windowManagerTitleFurniture(font)),
                           QFontMetrics(font).height())};
}

void Window::fitTitle()
{
    if (!top_ || !content_ || decl_.kind == WindowKind::Frame)
        return;
    const QString title = top_->windowTitle();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top_.data())) {
        const int room = subWindowTitleRoom(*sub).width();
        const QFont fitted = fittingFont(titleFont_, title, room);
        if (sub->font() != fitted)
            sub->setFont(fitted);
        // Too long even in the smallest size: the window grows to its title.
        if (const int missing = textWidth(fitted, title) - room; missing > 0 && decl_.at.width > 0)
            widen(content_->width() + missing);
        return;
    }
    const QFont font = windowManagerTitleFont();
    const int needed = textWidth(font, title) + windowManagerTitleFurniture(font);
    if (needed > top_->width() && decl_.at.width > 0)
        widen(content_->width() + needed - top_->width());
}

// A window too narrow for its title grows, its dialog units wider and its
// controls laid out over the new width.
void Window::widen(int contentWidth)
{
    const double unstretched = content_->width() / stretch_;
    if (unstretched <= 0)
        return;
    const int widthBefore = top_->width();
    stretch_ = contentWidth / unstretched;
    const QSize size = toPixels(decl_.at).size();
    if (auto* content = dynamic_cast<WindowContent*>(content_.data()))
        content->declared = size;
    applySizeLimits();
    if (!decl_.resizable)
        content_->setFixedSize(size);
    else
        content_->resize(size);
    for (const auto& control : controls_)
        control->placeAsDeclared();
    // The frame around the content follows it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top_.data())) {
        if (!decl_.resizable)
            sub->setFixedSize(sub->sizeHint());
        else
            sub->resize(sub->sizeHint());
    } else if (qobject_cast<QMainWindow*>(top_.data())) {
        top_->resize(top_->sizeHint());
    }
    // A window of its own already shown grows on both sides, so it stays
    // where it was placed (centred over its caller), inside the screen.
    if (open_ && top_->isWindow()) {
        QRect placed = top_->geometry().translated(-(top_->width() - widthBefore) / 2, 0);
        if (QScreen* screen = top_->screen()) {
            const QRect free = screen->availableGeometry();
            placed.moveLeft(std::max(free.left(), std::min(placed.left(), free.right() + 1 - placed.width())));
        }
        top_->setGeometry(placed);
    }
}

void Window::applyDeclaredFont()
{
    if (!content_)
        return;
    FontDecl font = decl_.font;
    // Without a face of its own a window takes the system's dialog font;
    // the frame keeps the desktop's font for its menus and bars.
    if (font.face.empty() && decl_.kind != WindowKind::Frame) {
        font.face = DialogFontFace;
        if (font.size == 0)
            font.size = DialogFontSize;
    }
    if (!font.face.empty() || font.size > 0)
        content_->setFont(declaredFont(content_->font(), font));
}

bool Window::hasToolbar() const
{
    return std::any_of(decl_.controls.begin(), decl_.controls.end(), [](const ControlDecl& c) {
        return c.kind == ControlKind::ToolbarItem || c.has(InToolbar);
    });
}

void Window::addControl(const ControlDecl& controlDecl, QWidget* parentForControls)
{
    // Controls stand in their tab, option box or group when it has a
    // widget; each control places itself from its dialog-unit rectangle.
    QWidget* parent = parentForControls;
    if (controlDecl.has(InToolbar) && toolbar_)
        parent = toolbar_;
    else if (controlDecl.parent != 0 && !isMenuOrToolbar(controlDecl.kind))
        if (Control* owner = control(controlDecl.parent); owner && owner->widget())
            parent = owner->widget();
    auto control = createControl(controlDecl, *this, parent);
    if (!control)
        return;
    if (QWidget* w = control->widget(); w && !isMenuOrToolbar(controlDecl.kind)) {
        w->setToolTip(Control::tooltipText(controlDecl));
        w->installEventFilter(filter_.get());
        if (!controlDecl.cursor.empty())
            w->setCursor(cursorFor(controlDecl.cursor));
    } else if (control->action()) {
        control->action()->setToolTip(Control::tooltipText(controlDecl));
    }
    if (controlDecl.has(Disabled))
        control->setEnabled(false);
    if (controlDecl.has(Hidden))
        control->setHidden(true);
    controls_.push_back(std::move(control));
}

int Window::create(ControlDecl decl)
{
    if (!open_ || !content_ || isMenuOrToolbar(decl.kind) || decl.has(InToolbar))
        return 0;
    if (decl.number == 0) {
        int highest = 0;
        for (const auto& c : controls_)
            highest = std::max(highest, c->number());
        decl.number = highest + 1;
    } else if (control(decl.number)) {
        return 0;
    }
    const int number = decl.number;
    const std::size_t before = controls_.size();
    addControl(decl, content_);
    if (controls_.size() == before)
        return 0;
    Control& made = *controls_.back();
    if (QWidget* w = made.widget(); w && !decl.has(Hidden))
        w->show();
    made.display();
    return number;
}

void Window::destroy(int first, int last)
{
    std::vector<int> numbers;
    forControls(first, last, [&](Control& c) { numbers.push_back(c.number()); });
    if (numbers.empty())
        return;
    if (std::find(numbers.begin(), numbers.end(), focused_) != numbers.end())
        focused_ = 0;
    // Controls standing in a destroyed one (the radios of an option box) go with it.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        for (int inner : containedIn(numbers[i]))
            if (std::find(numbers.begin(), numbers.end(), inner) == numbers.end())
                numbers.push_back(inner);
    // The controls leave the window before any of them goes: a widget that
    // goes with the focus moves it, and whatever that reports walks the
    // window's controls, which must then be whole. Innermost first, so no
    // control outlives the widget it stands in.
    std::vector<std::unique_ptr<Control>> leaving;
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        auto found = std::find_if(controls_.begin(), controls_.end(),
                                  [n = *it](const std::unique_ptr<Control>& c) { return c->number() == n; });
        if (found == controls_.end())
            continue;
        leaving.push_back(std::move(*found));
        controls_.erase(found);
    }
    const std::size_t queuedBefore = thread_ ? thread_->events_.size() : 0;
    moveFocusFrom(leaving);
    for (auto& c : leaving)
        c.reset();
    // What the controls reported on their way out is dropped: their numbers
    // may soon name new controls.
    if (thread_ && thread_->events_.size() > queuedBefore) {
        auto& queue = thread_->events_;
        queue.erase(std::remove_if(queue.begin() + std::ptrdiff_t(queuedBefore), queue.end(),
                                   [&](const QueuedEvent& e) {
                                       return e.window == this
                                              && std::find(numbers.begin(), numbers.end(), e.control) != numbers.end();
                                   }),
                    queue.end());
    }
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

void Window::fillWindowListOnShow(QMenu* menu)
{
    // The open child windows follow the menu's own items, the active one checked.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        for (QAction* action : menu->actions())
            if (action->property("korvWindowList").toBool())
                delete action;
        if (!mdi_)
            return;
        const auto windows = mdi_->subWindowList();
        if (!windows.isEmpty() && !menu->actions().isEmpty())
            menu->addSeparator()->setProperty("korvWindowList", true);
        int n = 0;
        for (QMdiSubWindow* sub : windows) {
            QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
            action->setProperty("korvWindowList", true);
            action->setCheckable(true);
            action->setChecked(sub == mdi_->activeSubWindow());
            QObject::connect(action, &QAction::triggered, mdi_, [area = mdi_, sub] { area->setActiveSubWindow(sub); });
        }
    });
}

void Window::buildFrame(QMainWindow* main)
{
    auto* toolbar = qobject_cast<QToolBar*>(toolbar_.data());
    for (const auto& control : controls_) {
        const ControlDecl& d = control->decl();
        if (d.kind == ControlKind::Menu) {
            auto* menu = qobject_cast<QMenu*>(control->widget());
            if (!menu)
                continue;
            Control* parent = d.parent ? this->control(d.parent) : nullptr;
            if (parent && qobject_cast<QMenu*>(parent->widget()))
                qobject_cast<QMenu*>(parent->widget())->addMenu(menu);
            else
                main->menuBar()->addMenu(menu);
            if (d.action == StandardAction::WindowList)
                fillWindowListOnShow(menu);
        } else if (d.kind == ControlKind::MenuItem && control->action()) {
            Control* parent = this->control(d.parent);
            QMenu* menu = parent ? qobject_cast<QMenu*>(parent->widget()) : nullptr;
            if (!menu)
                continue;
            if (d.has(SeparatorBefore))
                menu->addSeparator();
            menu->addAction(control->action());
        } else if (d.has(InToolbar) && toolbar && control->widget()) {
            toolbar->addWidget(control->widget());
        } else if (d.kind == ControlKind::ToolbarItem && control->action() && toolbar) {
            toolbar->addAction(control->action());
            if (!d.cursor.empty())
                if (QWidget* button = toolbar->widgetForAction(control->action()))
                    button->setCursor(cursorFor(d.cursor));
        }
    }
    if (!decl_.statusZones.empty()) {
        QStatusBar* bar = main->statusBar();
        for (int width : decl_.statusZones) {
            auto* label = new QLabel(bar);
            if (width < 0)
                bar->addWidget(label, 1);
            else {
                label->setMinimumWidth(toPixels({0, 0, width, 0}).width());
                bar->addPermanentWidget(label);
            }
            zones_.emplace_back(label);
        }
    }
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
            if (c->decl().action != StandardAction::None) {
                if (runStandardAction(*c)) {
                    e.event = EVENT::CloseWindow;
                    e.control = 0;
                }
            } else if (isDataControl(c->kind())) {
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
        if (closeRequested_) {
            if (decl_.kind == WindowKind::Frame && !closeOtherThreads()) {
                closeRequested_ = false;
                continue;
            }
            close();
            return false;
        }
        QueuedEvent e;
        if (takeEvent(e) || (acceptAll_ && nextAcceptAllEvent(e))) {
            event_ = e.event;
            field_ = e.control;
            details_ = std::move(e.details);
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
        Scheduler::instance().waitUntil([this] { return !open_ || hasEvent() || acceptAll_; });
        if (!open_)
            return false;
    }
}

bool Window::closeOtherThreads()
{
    // The other threads are asked to close one at a time, newest first, each
    // thread's windows newest first, and the frame closes once they have all
    // ended. A window a thread opens meanwhile is asked too. Only a window
    // that stays (cycle() after EVENT:CloseDown) stops the closing: the
    // frame's own events (its clock's tick, a click on its menu) wait until
    // the closing is over, however long the user takes to answer a window's
    // question.
    Scheduler& scheduler = Scheduler::instance();
    const int round = ++closingRound;
    closingRefused = false;
    const auto unasked = [round](const RuntimeThread& other) {
        return std::any_of(other.windows().begin(), other.windows().end(),
                           [round](const Window* w) { return w->closingRound_ != round; });
    };
    std::vector<RuntimeThread*> others = scheduler.threads();
    std::erase(others, thread_);
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
        const int number = (*it)->number();
        while (RuntimeThread* other = scheduler.thread(number)) {
            if (closingRefused)
                return false;
            std::vector<Window*> windows(other->windows().rbegin(), other->windows().rend());
            for (Window* w : windows)
                if (w->closingRound_ != round) {
                    w->closingRound_ = round;
                    w->queueEvent(EVENT::CloseDown, 0);
                }
            scheduler.waitUntil([&] {
                const RuntimeThread* waited = scheduler.thread(number);
                return !waited || closingRefused || unasked(*waited);
            });
        }
    }
    return !closingRefused;
}

bool Window::runStandardAction(Control& c)
{
    switch (c.decl().action) {
    case StandardAction::Close:
        return true;
    case StandardAction::PrintSetup:
        printerSetup();
        break;
    case StandardAction::Tile:
        if (mdi_)
            mdi_->tileSubWindows();
        break;
    case StandardAction::Cascade:
        if (mdi_)
            mdi_->cascadeSubWindows();
        break;
    case StandardAction::ArrangeIcons:
        if (mdi_)
            for (QMdiSubWindow* sub : mdi_->subWindowList())
                if (sub->isMinimized())
                    sub->showMinimized();
        break;
    case StandardAction::Help:
    case StandardAction::HelpOnHelp:
        MESSAGE("Zu diesem Programm ist keine Hilfedatei installiert.", "Hilfe");
        break;
    case StandardAction::WindowList:
    case StandardAction::None:
        break;
    }
    return false;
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

void Window::forControls(int first, int last, const std::function<void(Control&)>& action)
{
    for (const auto& c : controls_) {
        const int n = c->number();
        const bool inRange = first == 0 || (last == 0 ? n == first : (n >= std::min(first, last) && n <= std::max(first, last)));
        if (inRange)
            action(*c);
    }
}

std::vector<int> Window::containedIn(int number) const
{
    // Controls whose parent chain leads to `number` (a sheet's tabs and their contents).
    std::vector<int> result;
    std::vector<int> parents{number};
    for (std::size_t i = 0; i < parents.size(); ++i)
        for (const auto& c : controls_)
            if (c->decl().parent == parents[i] && c->number() != number &&
                std::find(parents.begin(), parents.end(), c->number()) == parents.end()) {
                parents.push_back(c->number());
                result.push_back(c->number());
            }
    return result;
}

void Window::display(int first, int last)
{
    forControls(first, last, [](Control& c) { c.display(); });
}

void Window::enable(int first, int last)
{
    forControls(first, last, [this](Control& c) {
        c.setEnabled(true);
        for (int inner : containedIn(c.number()))
            if (Control* ic = control(inner); ic && !ic->decl().has(Disabled))
                ic->setEnabled(true);
    });
}

void Window::disable(int first, int last)
{
    forControls(first, last, [this](Control& c) {
        keepFocusOffOthers(c);
        c.setEnabled(false);
        for (int inner : containedIn(c.number()))
            if (Control* ic = control(inner)) {
                keepFocusOffOthers(*ic);
                ic->setEnabled(false);
            }
    });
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

void Window::cycle()
{
    closeRequested_ = false;
    if (event_ == EVENT::CloseDown && thread_) {
        std::erase_if(thread_->events_, [](const QueuedEvent& e) { return e.event == EVENT::CloseDown; });
        closingRefused = true;
    }
}

void Window::hide(int first, int last)
{
    forControls(first, last, [](Control& c) { c.setHidden(true); });
}

void Window::unhide(int first, int last)
{
    forControls(first, last, [](Control& c) { c.setHidden(false); });
}

bool Window::inputPending() const
{
    return std::any_of(controls_.begin(), controls_.end(),
                       [](const auto& c) { return c->isEnabled() && !c->isHidden() && c->inputPending(); });
}

int Window::choice(int number)
{
    if (number == 0)
        number = field_;
    Control* c = control(number);
    return c ? c->choice() : 0;
}

void Window::changeControl(int number, const runtime::Value& value)
{
    if (Control* c = control(number)) {
        c->decl().use.set(value);
        c->display();
    }
}

runtime::Value Window::property(int number, Property id, int index)
{
    if (number != 0) {
        Control* c = control(number);
        return c ? c->property(id, index) : runtime::Value(std::string());
    }
    switch (id) {
    case Property::Title:
        return decl_.title;
    case Property::Timer:
        return std::int64_t(timer_);
    case Property::Maximize:
        return std::int64_t(top_ ? top_->isMaximized() : decl_.maximised);
    case Property::Iconize:
        return std::int64_t(top_ ? top_->isMinimized() : decl_.iconised);
    case Property::Resize:
        return std::int64_t(decl_.resizable);
    case Property::Icon:
        return decl_.icon;
    case Property::MinWidth:
        return std::int64_t(decl_.minWidth);
    case Property::MinHeight:
        return std::int64_t(decl_.minHeight);
    case Property::Handle:
        return std::int64_t(reinterpret_cast<std::intptr_t>(top_.data()));
    case Property::StatusText:
        return statusText(index).toStdString();
    case Property::Cursor:
        return std::int64_t(top_ && top_->cursor().shape() == Qt::WaitCursor);
    case Property::AcceptAll:
        return std::int64_t(acceptAll_);
    case Property::Alert:
        return std::int64_t(alertKeyInSlot(decl_.alertKeys, index));
    case Property::X:
        awaitFrame();
        return std::int64_t(top_ ? framePosition(*top_).x() : 0);
    case Property::Y:
        awaitFrame();
        return std::int64_t(top_ ? framePosition(*top_).y() : 0);
    case Property::Width:
        return std::int64_t(top_ ? top_->width() : 0);
    case Property::Height:
        return std::int64_t(top_ ? top_->height() : 0);
    case Property::ClientWidth:
    case Property::ClientHeight: {
        if (!content_)
            return std::int64_t(0);
        const DialogRect client = toDialogUnits(QRect(QPoint(0, 0), content_->size()));
        return std::int64_t(id == Property::ClientWidth ? client.width : client.height);
    }
    default:
        return std::string();
    }
}

void Window::setProperty(int number, Property id, const runtime::Value& value, int index)
{
    if (number != 0) {
        if (Control* c = control(number))
            c->setProperty(id, value, index);
        return;
    }
    const int n = int(runtime::valueToNumber(value));
    switch (id) {
    case Property::Title:
        decl_.title = runtime::valueToText(value);
        if (top_) {
            top_->setWindowTitle(QString::fromStdString(decl_.title));
            fitTitle();
        }
        break;
    case Property::Timer:
        timer_ = std::max(0, n);
        applyTimer();
        break;
    case Property::Maximize:
        if (top_)
            n ? top_->showMaximized() : top_->showNormal();
        break;
    case Property::Iconize:
        if (top_)
            n ? top_->showMinimized() : top_->showNormal();
        break;
    case Property::Resize:
        decl_.resizable = n != 0;
        applySizeLimits();
        break;
    case Property::Icon:
        decl_.icon = runtime::valueToText(value);
        if (top_)
            top_->setWindowIcon(iconFor(decl_.icon));
        break;
    case Property::MinWidth:
    case Property::MinHeight:
        (id == Property::MinWidth ? decl_.minWidth : decl_.minHeight) = n;
        applySizeLimits();
        break;
    case Property::StatusText:
        if (index >= 1 && index <= int(zones_.size()) && zones_[index - 1])
            zones_[index - 1]->setText(QString::fromStdString(runtime::valueToText(value)));
        break;
    case Property::Alert:
        setAlertKeyInSlot(decl_.alertKeys, n, index);
        break;
    case Property::Cursor:
        if (top_) {
            if (n)
                top_->setCursor(Qt::WaitCursor);
            else
                top_->unsetCursor();
        }
        break;
    case Property::X:
    case Property::Y:
    case Property::Width:
    case Property::Height:
        if (id == Property::X || id == Property::Y)
            awaitFrame();
        if (top_) {
            const QRect r = top_->geometry();
            const QPoint at = framePosition(*top_);
            if (id == Property::X)
                moveFrameTo(*top_, {n, at.y()});
            else if (id == Property::Y)
                moveFrameTo(*top_, {at.x(), n});
            else if (id == Property::Width)
                top_->resize(n, r.height());
            else
                top_->resize(r.width(), n);
        }
        break;
    default:
        break;
    }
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
    qtimer_->start(timer_ * 10);
}

void Window::fireTimer()
{
    if (!hasQueued(EVENT::Timer))
        queueEvent(EVENT::Timer, 0);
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

void Window::setStatusMessage(const QString& text)
{
    // The message goes into the first zone of this window's status bar, or of
    // the frame's when the window has none.
    Window* target = zones_.empty() && openFrame ? openFrame : this;
    if (!target->zones_.empty() && target->zones_.front())
        target->zones_.front()->setText(text);
}

QString Window::statusText(int zone) const
{
    if (zone >= 1 && zone <= int(zones_.size()) && zones_[zone - 1])
        return zones_[zone - 1]->text();
    return QString();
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

// --- the operations of the current thread's active window ---------------

int EVENT()
{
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
    return w ? w->toDialogUnits(QRect(w->details().mouse, QSize(0, 0))).x : 0;
}

int MouseY()
{
    Window* w = Window::active();
    return w ? w->toDialogUnits(QRect(w->details().mouse, QSize(0, 0))).y : 0;
}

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

QWidget* Window::keyboardTarget()
{
    if (Control* c = control(focused_); c && c->widget())
        return c->widget();
    QWidget* focus = QApplication::focusWidget();
    if (focus && top_ && top_->isAncestorOf(focus))
        return focus;
    return content_;
}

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
