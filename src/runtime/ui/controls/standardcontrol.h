#pragma once
// The common part of every control built from a declaration.
//
// Positions: a declaration places a control in dialog units relative to the
// window, whatever sheet, tab or box it stands in. The widget itself is a
// child of its container (a tab page, an option box), so the control keeps its
// place in window pixels and maps it into its parent whenever the parent moves
// or is laid out. The X, Y, Width and Height properties are dialog units.
//
// Input: keys listed in the control's alert slots arrive as EVENT:AlertKey
// (and do nothing else); lists that alert every key also report each typed
// character that way. Gaining the focus from the user (Tab, mouse, hot key)
// queues EVENT:Selected; any focus shows the control's message text. A control only queues events: its variable changes
// when the window takes the event (Control::accept).

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

#include "runtime/ui/control.h"
#include "runtime/ui/events.h"
#include "runtime/ui/resize.h"

class QKeyEvent;
class QLineEdit;
class QMouseEvent;

namespace runtime::ui {

// A Windows colour value (0x00BBGGRR) as a QColor; nullopt for -1.
std::optional<QColor> colourFromWindows(std::int64_t value);

// The widget whose coordinates the window's positions are measured in: the
// topmost ancestor that is a window, or the content of an MDI sub-window.
QWidget* windowContentOf(QWidget* widget);

// The label text of a declared caption: "&" marks the hot key, "&&" is "&".
QString captionText(const std::string& text);
// The caption without its hot-key marks, for widgets that cannot show them.
QString plainCaption(const std::string& text);

// A redisplay of a line the user types into (an entry, an editable drop
// list, a spin box). Setting a line's text drops its selection and puts the
// cursor at the end, so a text that is already there is not set again: the
// field entered by Tab keeps its text selected to be typed over, the one
// clicked into its cursor where it was clicked. A line whose whole text was
// selected has the text it shows afterwards selected whole too (a value the
// program puts in as the field is entered).
class LineRedisplay {
public:
    explicit LineRedisplay(QLineEdit& line);
    ~LineRedisplay();
    LineRedisplay(const LineRedisplay&) = delete;
    LineRedisplay& operator=(const LineRedisplay&) = delete;
    // Shows `text`, when the line does not show it already.
    void show(const QString& text);

private:
    QPointer<QLineEdit> line_;
    bool wholeSelected_;
};

class StandardControl : public QObject, public Control, public Placeable {
public:
    StandardControl(const ControlDecl& decl, ControlHost& host, QWidget* parent);
    ~StandardControl() override;

    QWidget* widget() override { return widget_; }

    runtime::Value property(Property id, int index = 0) const override;
    void setProperty(Property id, const runtime::Value& value, int index = 0) override;

    // Placeable: the place in window pixels.
    QRect windowRect() const override { return windowRect_; }
    void setWindowRect(const QRect& rect) override;
    void placeAsDeclared() override;

    // The control that shows `widget`, when it is one of ours.
    static StandardControl* fromWidget(QWidget* widget);
    // The innermost visible, enabled control under a screen position that
    // takes drops from `source`; nullptr when none.
    static StandardControl* dropTargetAt(const QPoint& global, const StandardControl& source);

    // Disabled itself, or inside a disabled sheet, tab or box.
    bool isEnabled() const override;
    // SELECT: the program puts the user into the control (a form opened, an
    // input refused); a line to type into has its text selected, as when
    // it is entered by Tab.
    void setFocus() override;

    // Reports a key as the control's alert key when it is one; true when it was.
    bool reportAlertKey(int code, int character);

    // The texts the control shows now: captions, tab texts, headers and the
    // values shown, each with the font it is drawn in and its room.
    virtual std::vector<ShownText> shownTexts() const { return {}; }

protected:
    // Finishes the set-up: takes the widget over, applies the declared look and
    // places it. Every kind calls it once from its constructor.
    void adopt(QWidget* widget, QWidget* inputWidget = nullptr);
    virtual void place();
    QWidget* parentWidget() const { return parent_; }
    // Filters the object's events through this control until the control goes.
    void watch(QObject* object);

    // Hooks of a kind; return true when the event is used up.
    virtual bool keyPressed(QKeyEvent* event) { return false; }
    virtual bool mouseDoubleClicked(QMouseEvent* event);
    virtual void colourChanged();
    virtual QSize naturalSize() const;
    // The line the user types into, for kinds that have one.
    virtual QLineEdit* typingLine() const { return nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void queue(int event, const EventDetails& details = {}) { host_.queueEvent(event, number(), details); }
    // Events the program causes itself are not reported back.
    bool quiet() const { return quiet_ > 0; }
    struct Quiet {
        explicit Quiet(StandardControl& control) : control_(control) { ++control_.quiet_; }
        ~Quiet() { --control_.quiet_; }
        StandardControl& control_;
    };

    // The variable's value shown through the control's picture.
    QString formattedValue() const;

    QPointer<QWidget> widget_;
    QPointer<QWidget> parent_;
    QRect windowRect_;
    int quiet_ = 0;
    bool placedByParent_ = false; // a tab page: its sheet lays it out
    bool dying_ = false;          // being destroyed: its widgets report nothing

private:
    void applyColours();
    void applyFont();
    void finishDrag(QMouseEvent* event);

    std::vector<QPointer<QObject>> watched_;
    QPoint dragStart_;
    bool dragPressed_ = false;
    bool dragging_ = false;
};

} // namespace runtime::ui
