#pragma once
// Windows declared as data, their event loop (ACCEPT) and the operations the
// program's window procedures use on them.
//
// A window procedure declares a Window from a WindowDecl, opens it and runs
//
//     while (window.accept()) { switch (EVENT()) { ... } }
//
// accept() delivers the next event queued for this window, giving up the turn
// while there is none, and returns false once the window has closed.
//
// Invariants:
//  - A Window belongs to the runtime thread that opened it; its events are
//    taken only by that thread's ACCEPT.
//  - Only the active (most recently opened) window of a thread takes input;
//    the thread's other windows are disabled while it is open, and all of
//    them while the thread waits for a dialog (for the frame: only its menu
//    and toolbar, because the frame also carries other threads' windows).
//  - An EVENT:Accepted for a disabled control is dropped, however it was queued.
//  - A widget's input reaches its variable only when its EVENT:Accepted is
//    taken by ACCEPT, on the window's own thread.

#include <QFont>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/control.h"
#include "runtime/ui/events.h"
#include "runtime/ui/scheduler.h"

class QWidget;
class QMainWindow;
class QMdiArea;
class QMenu;
class QTimer;
class QLabel;

namespace runtime::ui {

class RuntimeThread;

enum class WindowKind {
    Frame,    // the application frame: MDI parent with menu bar, toolbar and status bar
    MdiChild, // a child window inside the frame
    Normal,   // a window of its own
};

// A rectangle whose x or y is Default is placed by the window system.
inline constexpr int Default = -0x7fff;

struct WindowDecl {
    std::string label;                // resource label, e.g. "P1$APPFRAME"
    WindowKind kind = WindowKind::Normal;
    std::string title;
    DialogRect at{Default, Default, 200, 100};
    std::string icon;
    FontDecl font;                    // empty face: the system's dialog font
    int timer = 0;                    // hundredths of a second, 0 none
    bool maximised = false;
    bool iconised = false;
    bool resizable = true;
    int minWidth = 0;                 // dialog units
    int minHeight = 0;
    std::vector<int> statusZones;     // widths in dialog units, -1 the remaining width
    bool waitCursor = false;
    // Keys the window takes wherever the focus is in it: each arrives as
    // EVENT:AlertKey for control 0 instead of reaching the focused control.
    std::vector<int> alertKeys;
    std::vector<ControlDecl> controls;
};

class Window : public ControlHost {
public:
    explicit Window(WindowDecl decl);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const WindowDecl& decl() const { return decl_; }

    // OPEN: builds the widgets, shows the window on the current runtime thread
    // and queues EVENT:OpenWindow.
    void open();
    // CLOSE: hides the window and releases its widgets; its queued events are dropped.
    void close();
    bool isOpen() const { return open_; }

    // ACCEPT: the next event of this window; false once the window is closed.
    bool accept();
    // After EVENT:CloseWindow or EVENT:CloseDown: keep the window open (the
    // loop goes on). A window that stays when the program closes keeps its
    // whole thread: the close requests queued for the thread's other windows
    // (the window that called it) are dropped too, and the program stays open.
    // Only this stops the program's closing: a window that closes after
    // asking the user lets it go on.
    void cycle();

    int event() const { return event_; }
    int field() const { return field_; }
    int accepted() const { return event_ == EVENT::Accepted ? field_ : 0; }
    // FOCUS: the control the keyboard focus went to last, 0 none.
    int focus() const { return focused_; }
    const EventDetails& details() const { return details_; }

    // POST to this window (from any runtime thread or from the main stack).
    void post(int event, int control = 0, const EventDetails& details = {});

    // SELECT: focus to a control (a prompt or another control that takes no
    // keyboard input passes it to the next control that does); 0 starts the
    // pass that accepts every control in turn and ends with EVENT:Completed
    // (or EVENT:Rejected).
    void select(int control = 0);
    bool inAcceptAll() const { return acceptAll_; }

    // Operations on a control or a range of controls (last 0: only `first`;
    // first 0: every control).
    void display(int first = 0, int last = 0);
    void enable(int first, int last = 0);
    void disable(int first, int last = 0);
    void hide(int first, int last = 0);
    void unhide(int first, int last = 0);

    // CREATE at run time: builds the control (number 0: the next free number
    // above every control's) and returns its number; 0 when it cannot be
    // built. It stands in the window's content, unhidden unless declared Hidden.
    int create(ControlDecl decl);
    // DESTROY of a control or a range of controls made by create or declared.
    void destroy(int first, int last = 0);

    // CHOICE: the selected row of a list, counted from 1 (0: the control of the current event).
    int choice(int control = 0);
    // Whether a control that can take input holds some its variable has not
    // taken yet (typed, but the control not left).
    bool inputPending() const;
    // ChangeControl: puts the value into the control's variable and redisplays it.
    void changeControl(int control, const runtime::Value& value);

    // Properties of a control (number != 0) or of the window (number 0). A
    // window's X and Y are those of its outer frame in pixels (a child's: its
    // place in the frame), read back exactly as set; Width and Height its size
    // inside the window system's frame. A window of its own learns its frame
    // from the window manager a moment after it is shown: on its own thread,
    // reading or setting X and Y waits for that (a second at most).
    runtime::Value property(int control, Property id, int index = 0);
    void setProperty(int control, Property id, const runtime::Value& value, int index = 0);

    // Where the window may stand, in the units of its X, Y, Width and Height:
    // the screen without its panels for a window of its own, the frame's
    // client area for a child window; `frameWidth` and `frameHeight` are what
    // the window system's frame adds to Width and Height.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        int frameWidth = 0, frameHeight = 0;
    };
    Area availableArea();

    // The frame on a first start (no placement kept): it grows, as far as
    // the free part of its screen allows, until its client area holds each
    // of these child windows at its declared size, and stands centred on
    // that screen.
    void holdChildWindows(const std::vector<WindowDecl>& children);

    // The timer's tick, as the window's timer delivers it; tests call it by hand.
    void fireTimer();
    // While set (tests), windows opened from then on get no running timer:
    // their ticks come only from fireTimer.
    static void setTimersFiredByHand(bool byHand);

    // ControlHost
    void queueEvent(int event, int control, const EventDetails& details = {}) override;
    QRect toPixels(const DialogRect& rect) const override;
    // Pixels of the window's client area in dialog units.
    DialogRect toDialogUnits(const QRect& pixels) const;
    void setStatusMessage(const QString& text) override;
    Control* control(int number) override;
    // The first control declared after `number` that takes keyboard input
    // (a tab is a page, not a field); nullptr when none does.
    Control* fieldAfter(int number) override;

    QWidget* widget() const;          // the window's content widget
    QWidget* topLevel() const;        // the widget the window system shows (frame, sub-window, window)
    QMdiArea* mdiArea() const;        // the frame's MDI area, nullptr otherwise
    RuntimeThread* thread() const { return thread_; }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    QString statusText(int zone) const;
    // The widget that takes typed keys: the control given the focus last, else the window.
    QWidget* keyboardTarget();

    // The thread's window that takes events now (its most recently opened one).
    static Window* active();
    // The open application frame, nullptr when none.
    static Window* frame();

    // Modality per runtime thread: disables the window's input while its
    // thread waits (nested window, dialog). Unblocked, the window's control
    // that had the keyboard focus gets it back.
    void setInputBlocked(bool blocked);

    // Esc typed in the window and used by none of its controls: the window's
    // cancel button when it declares one, else the close box.
    void escapePressed();
    // Enter typed in the window and used by none of its controls (a list, a
    // multi-line text and a focused button use it): the window's default
    // button, when it declares one that can act now. False when none did.
    bool enterPressed();

    // The window this one was opened from: the window below it on its
    // thread, else the window the thread that started it shows, else the
    // frame; nullptr when there is none.
    Window* opener() const;

    // The title as its title bar shows it: the font and the room the bar
    // leaves it. A child window's bar is the frame's own; a window of its
    // own is titled by the window manager, in the font and with the buttons
    // window managers commonly use. A title does not fit its bar: a child
    // window draws it in a smaller size of its font, and any window too
    // narrow for it even so grows to its width.
    std::optional<ShownText> shownTitle() const;

private:
    class EventFilter;
    friend class EventFilter;
    void build();
    void followFocus();
    void applyDeclaredFont();
    // The title fits its bar: a child window's is drawn in a smaller size of
    // its font (and the window grows where even that is too wide), a window
    // of its own grows as wide as its title needs.
    void fitTitle();
    void widen(int contentWidth);
    void buildFrame(QMainWindow* main);
    void addControl(const ControlDecl& decl, QWidget* parentForControls);
    bool hasToolbar() const;
    void fillWindowListOnShow(QMenu* menu);
    void applyTimer();
    void applySizeLimits();
    bool takeEvent(QueuedEvent& out);
    bool nextAcceptAllEvent(QueuedEvent& out);
    void forControls(int first, int last, const std::function<void(Control&)>& action);
    std::vector<int> containedIn(int number) const;
    void keepFocusOffOthers(Control& disabled);
    bool runStandardAction(Control& control);
    void tileChildWindows();
    bool closeOtherThreads();
    bool hasQueued(int event) const;
    bool hasEvent() const;
    void userClose();
    void activate();
    void activated();
    bool bringUpAwaited();
    static Window* childWindow(const QWidget* widget);
    void awaitFrame();
    void awaitWindowSystem(const std::function<bool()>& answered, int milliseconds);
    void showNormalPlace();
    void offerMaximise();
    QSize childWindowSize(const WindowDecl& child) const;
    void placeOverOpener(Window* opener);
    void takeFocusBack();
    void moveFocusFrom(const std::vector<std::unique_ptr<Control>>& leaving);

    WindowDecl decl_;
    RuntimeThread* thread_ = nullptr;
    bool open_ = false;
    bool closeRequested_ = false;
    int closingRound_ = 0; // the round of the program's closing that asked this window to close
    bool acceptAll_ = false;
    std::size_t acceptAllNext_ = 0;
    int event_ = 0;
    int field_ = 0;
    EventDetails details_;
    int focused_ = 0;
    int timer_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    QPointer<QWidget> top_;
    QPointer<QWidget> content_;
    QPointer<QMdiArea> mdi_;
    QPointer<QWidget> toolbar_;
    std::vector<QPointer<QLabel>> zones_;
    std::unique_ptr<QTimer> qtimer_;
    std::unique_ptr<EventFilter> filter_;
    int blocked_ = 0;
    QPointer<QWidget> focusBeforeBlock_;
    // Horizontal dialog units of a window widened for its title are this
    // much wider than its font makes them.
    double stretch_ = 1.0;
    QFont titleFont_; // a child window's title font before fitting
};

// Windows of their own (separate windows, message boxes, file dialogs)
// belong to the frame and open over the window that opens them:
// The window system keeps `window` above `over`'s outer window (under X it
// is transient for it), so a click there never hides it.
void keepAbove(QWidget& window, const QWidget* over);
// Centres `window`'s outer frame on `over` (a child window of the frame
// counts with its own rectangle), inside the free part of the screen:
// never under a panel, never past an edge.
void centreOver(QWidget& window, const QWidget* over);
// The top left corner of an outer frame of size `outer` centred on `over`
// and moved into `free` as far as it fits there (the top left edge wins).
QPoint centredWithin(QSize outer, const QRect& over, const QRect& free);

// The operations of the current runtime thread's active window, as the
// program's code names them.
int EVENT();
int FIELD();
int ACCEPTED();
int KeyCode();
void SetKeyCode(int code);
// The mouse position of the current event, in dialog units of the window's client area.
int MouseX();
int MouseY();
// POST to the active window of this thread, or of runtime thread `thread`.
void POST(int event, int control = 0, int thread = 0);
// START: see Scheduler::start.
int START(std::function<void()> procedure, std::size_t stackSize = 0);
// PRESSKEY: puts a key into the keyboard input of the focused control.
void PRESSKEY(int code);

} // namespace runtime::ui
