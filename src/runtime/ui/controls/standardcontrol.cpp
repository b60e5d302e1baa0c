#include "runtime/ui/controls/standardcontrol.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>
#include <deque>
#include <memory>

#include "runtime/text/pictures.h"
#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"

namespace runtime::ui {

namespace {
const char* const controlProperty = "korvControl";
// Set on a window's client area where it is not a window itself (the centre
// of a window with a toolbar).
const char* const windowContentProperty = "korvWindowContent";

// Every control that exists, for finding drop targets under the mouse (boxes
// let clicks through, so the widget under the mouse is not always theirs).
std::vector<StandardControl*>& allControls()
{
    static std::vector<StandardControl*> controls;
    return controls;
}

// Keys typed ahead of the program. The window system delivers every key it
// has at once, while the events the keys before them caused wait for their
// runtime thread: a key typed right after Tab would reach the field before
// the program has shown it as entered, and that redisplay would take the
// key away again. So a key for the control that has the keyboard waits
// while a run of the threads is due, and later keys wait behind it; each
// goes, in order, to whatever has the keyboard once the threads have taken
// what came first. Threads that keep each other busy hold no key for long.
class KeysTypedAhead : public QObject {
public:
    static KeysTypedAhead& instance()
    {
        static KeysTypedAhead* keys = new KeysTypedAhead; // lives as long as the event loop
        return *keys;
    }

    // Keeps the key when it must wait; true when it was kept.
    bool keep(QKeyEvent& key)
    {
        if (held_.empty() && !Scheduler::instance().dispatchPending())
            return false;
        held_.emplace_back(static_cast<QKeyEvent*>(key.clone()));
        postReplay();
        return true;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != ReplayEvent)
            return QObject::event(event);
        replayPosted_ = false;
        while (!held_.empty()) {
            if (Scheduler::instance().dispatchPending() && waitedRounds_ < MostRoundsWaited) {
                ++waitedRounds_;
                postReplay();
                return true;
            }
            waitedRounds_ = 0;
            std::unique_ptr<QKeyEvent> key = std::move(held_.front());
            held_.pop_front();
            // Sent, not spontaneous: it is not kept again.
            if (QWidget* target = QApplication::focusWidget())
                QApplication::sendEvent(target, key.get());
        }
        return true;
    }

private:
    static constexpr int MostRoundsWaited = 20;
    static inline const QEvent::Type ReplayEvent = QEvent::Type(QEvent::registerEventType());

    void postReplay()
    {
        if (replayPosted_)
            return;
        replayPosted_ = true;
        // Posted after the dispatcher's run, so it comes after it.
        QCoreApplication::postEvent(this, new QEvent(ReplayEvent));
    }

    std::deque<std::unique_ptr<QKeyEvent>> held_;
    bool replayPosted_ = false;
    int waitedRounds_ = 0;
};

} // namespace

std::optional<QColor> colourFromWindows(std::int64_t value)
{
    if (value < 0)
        return std::nullopt;
    const auto v = static_cast<std::uint32_t>(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QWidget* windowContentOf(QWidget* widget)
{
    QWidget* current = widget;
    while (current && !current->isWindow() && !current->property(windowContentProperty).toBool()) {
        QWidget* parent = current->parentWidget();
        if (!parent || qobject_cast<QMdiSubWindow*>(parent))
            break;
        current = parent;
    }
    return current;
}

QString captionText(const std::string& text)
{
    return QString::fromStdString(text);
}

QString plainCaption(const std::string& text)
{
    QString result;
    const QString caption = QString::fromStdString(text);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                result += u'&', ++i;
            continue;
        }
        result += caption[i];
    }
    return result;
}

LineRedisplay::LineRedisplay(QLineEdit& line)
    : line_(&line), wholeSelected_(!line.text().isEmpty() && line.selectedText() == line.text())
{
}

LineRedisplay::~LineRedisplay()
{
    if (wholeSelected_ && line_ && line_->selectedText() != line_->text())
        line_->selectAll();
}

void LineRedisplay::show(const QString& text)
{
    if (line_ && line_->text() != text)
        line_->setText(text);
}

StandardControl::StandardControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
    : Control(decl, host), parent_(parent)
{
    allControls().push_back(this);
}

StandardControl::~StandardControl()
{
    auto& controls = allControls();
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
    // Nothing the widgets do while they go may reach this control or its window.
    ++quiet_;
    dying_ = true;
    for (auto& object : watched_)
        if (object)
            object->removeEventFilter(this);
    // The widget belongs to this control even when a parent widget holds it.
    delete widget_.data();
}

void StandardControl::watch(QObject* object)
{
    object->installEventFilter(this);
    watched_.emplace_back(object);
}

StandardControl* StandardControl::dropTargetAt(const QPoint& global, const StandardControl& source)
{
    StandardControl* best = nullptr;
    long long bestArea = 0;
    for (StandardControl* control : allControls()) {
        if (control == &source || !control->widget_ || !control->widget_->isVisible() || !control->isEnabled())
            continue;
        if (matchingDropId(source.decl(), control->decl()).empty())
            continue;
        const QRect area(control->widget_->mapToGlobal(QPoint(0, 0)), control->widget_->size());
        if (!area.contains(global))
            continue;
        const long long size = static_cast<long long>(area.width()) * area.height();
        if (!best || size < bestArea) {
            best = control;
            bestArea = size;
        }
    }
    return best;
}

StandardControl* StandardControl::fromWidget(QWidget* widget)
{
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        const QVariant tag = current->property(controlProperty);
        if (tag.isValid())
            return static_cast<StandardControl*>(tag.value<void*>());
    }
    return nullptr;
}

void StandardControl::adopt(QWidget* widget, QWidget* inputWidget)
{
    widget_ = widget;
    widget->setProperty(controlProperty, QVariant::fromValue<void*>(this));
    watch(widget);
    if (inputWidget && inputWidget != widget)
        watch(inputWidget);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        watch(area->viewport());
    if (parent_)
        watch(parent_);

    widget->setToolTip(tooltipText(decl_));
    applyFont();
    applyColours();
    if (decl_.has(Skip))
        widget->setFocusPolicy(Qt::ClickFocus);
    if (decl_.has(Disabled))
        setEnabled(false);
    if (decl_.has(Hidden))
        setHidden(true);

    // The toolbar lays out what stands in it.
    if (decl_.has(InToolbar))
        placedByParent_ = true;
    placeAsDeclared();
}

void StandardControl::placeAsDeclared()
{
    if (!widget_)
        return;
    QRect rect = host_.toPixels(decl_.at);
    // In the toolbar, a declared width still holds.
    if (decl_.has(InToolbar) && decl_.at.width > 0)
        widget_->setFixedWidth(rect.width());
    const QSize natural = naturalSize();
    if (decl_.at.width == 0)
        rect.setWidth(natural.width());
    if (decl_.at.height == 0)
        rect.setHeight(natural.height());
    setWindowRect(rect);
}

QSize StandardControl::naturalSize() const
{
    return widget_ ? widget_->sizeHint() : QSize();
}

void StandardControl::setWindowRect(const QRect& rect)
{
    windowRect_ = rect;
    place();
}

bool StandardControl::isEnabled() const
{
    if (disabled_)
        return false;
    for (QWidget* current = widget_ ? widget_->parentWidget() : nullptr; current; current = current->parentWidget()) {
        const QVariant tag = current->property(controlProperty);
        if (tag.isValid() && static_cast<StandardControl*>(tag.value<void*>())->disabled_)
            return false;
    }
    return true;
}

void StandardControl::setFocus()
{
    Control::setFocus();
    if (QLineEdit* line = typingLine())
        line->selectAll();
}

void StandardControl::place()
{
    if (!widget_ || placedByParent_)
        return;
    QPoint offset;
    if (parent_) {
        QWidget* content = windowContentOf(parent_);
        if (content && content != parent_ && content->isAncestorOf(parent_))
            offset = parent_->mapTo(content, QPoint(0, 0));
    }
    widget_->setGeometry(windowRect_.translated(-offset));
}

void StandardControl::applyFont()
{
    if (!widget_)
        return;
    const FontDecl& f = decl_.font;
    if (f.face.empty() && f.size == 0 && !f.bold && !f.italic && !f.underline)
        return;
    widget_->setFont(declaredFont(widget_->font(), f));
}

void StandardControl::applyColours()
{
    if (!widget_)
        return;
    QPalette palette = widget_->palette();
    const auto background = colourFromWindows(decl_.background);
    const auto foreground = colourFromWindows(decl_.font.colour >= 0 ? decl_.font.colour : decl_.foreground);
    const QPalette standard = QApplication::palette(widget_);
    // Only the enabled groups take the declared colours: a disabled control
    // keeps the greyed colours of the style, so the user can tell it will not act.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(group, role, background.value_or(standard.color(group, role)));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, foreground.value_or(standard.color(group, role)));
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, standard.color(QPalette::Disabled, role));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(background.has_value());
    colourChanged();
}

void StandardControl::colourChanged()
{
}

QString StandardControl::formattedValue() const
{
    if (!decl_.use)
        return QString::fromStdString(decl_.text);
    const runtime::Value value = decl_.use.get();
    if (decl_.picture.empty())
        return QString::fromStdString(runtime::valueToText(value));
    return QString::fromStdString(runtime::text::format(value, decl_.picture));
}

runtime::Value StandardControl::property(Property id, int index) const
{
    switch (id) {
    case Property::X: return std::int64_t(decl_.at.x);
    case Property::Y: return std::int64_t(decl_.at.y);
    case Property::Width: return std::int64_t(decl_.at.width);
    case Property::Height: return std::int64_t(decl_.at.height);
    case Property::SelectedForeground: return std::int64_t(decl_.selectedForeground);
    case Property::SelectedBackground: return std::int64_t(decl_.selectedBackground);
    case Property::FontName: return decl_.font.face;
    case Property::FontSize: return std::int64_t(decl_.font.size);
    case Property::FontColour: return std::int64_t(decl_.font.colour);
    default: return Control::property(id, index);
    }
}

void StandardControl::setProperty(Property id, const runtime::Value& value, int index)
{
    const int number = int(runtime::valueToNumber(value));
    switch (id) {
    case Property::X:
    case Property::Y:
    case Property::Width:
    case Property::Height: {
        DialogRect& at = decl_.at;
        if (id == Property::X)
            at.x = number;
        else if (id == Property::Y)
            at.y = number;
        else if (id == Property::Width)
            at.width = number;
        else
            at.height = number;
        // Only the changed coordinate moves; the rest of the place stays as it is now
        // (the window may have been resized since the control was declared).
        const QRect pixels = host_.toPixels(at);
        QRect rect = windowRect_;
        if (id == Property::X)
            rect.moveLeft(pixels.x());
        else if (id == Property::Y)
            rect.moveTop(pixels.y());
        else if (id == Property::Width)
            rect.setWidth(pixels.width());
        else
            rect.setHeight(pixels.height());
        setWindowRect(rect);
        break;
    }
    case Property::Background:
        decl_.background = number;
        applyColours();
        break;
    case Property::Foreground:
        decl_.foreground = number;
        applyColours();
        break;
    case Property::FontColour:
        decl_.font.colour = number;
        applyColours();
        break;
    case Property::SelectedForeground:
        decl_.selectedForeground = number;
        colourChanged();
        break;
    case Property::SelectedBackground:
        decl_.selectedBackground = number;
        colourChanged();
        break;
    case Property::FontName:
        decl_.font.face = runtime::valueToText(value);
        applyFont();
        break;
    case Property::FontSize:
        decl_.font.size = number;
        applyFont();
        break;
    default:
        Control::setProperty(id, value, index);
        break;
    }
}

bool StandardControl::reportAlertKey(int code, int character)
{
    if (code == 0)
        return false;
    if (std::find(decl_.alertKeys.begin(), decl_.alertKeys.end(), code) == decl_.alertKeys.end())
        return false;
    EventDetails details;
    details.keyCode = code;
    details.keyChar = character;
    queue(EVENT::AlertKey, details);
    return true;
}

bool StandardControl::mouseDoubleClicked(QMouseEvent* event)
{
    return false;
}

bool StandardControl::eventFilter(QObject* watched, QEvent* event)
{
    if (dying_)
        return false;
    if (watched == parent_ && watched != widget_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ParentChange:
            place();
            break;
        default:
            break;
        }
        return false;
    }
    // Typed at the control that has the keyboard, before the key goes on to
    // the widgets around it (the keys the program sends itself, as PRESSKEY
    // does, go at once).
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && event->spontaneous()
        && watched == QApplication::focusWidget() && KeysTypedAhead::instance().keep(*static_cast<QKeyEvent*>(event)))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = keyCodeFromEvent(*key);
        const QString text = key->text();
        int character = 0;
        if (code == KeyCodes::Backspace)
            character = 8;
        else if (!text.isEmpty() && text[0].isPrint())
            character = int(text[0].unicode());
        if (reportAlertKey(code, character))
            return true;
        // Lists declared to alert every key report each typed character.
        if (decl_.has(AlertAllKeys) && character != 0 && !(code & (KeyCodes::Ctrl | KeyCodes::Alt))) {
            EventDetails details;
            details.keyCode = code;
            details.keyChar = character;
            queue(EVENT::AlertKey, details);
            return true;
        }
        return keyPressed(key);
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (reportAlertKey(mouseCode(mouse->button(), true), 0))
            return true;
        return mouseDoubleClicked(mouse);
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!decl_.dragId.empty() && mouse->button() == Qt::LeftButton) {
            dragPressed_ = true;
            dragging_ = false;
            dragStart_ = mouse->globalPosition().toPoint();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragPressed_ && !dragging_
            && (mouse->globalPosition().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            QApplication::setOverrideCursor(Qt::DragMoveCursor);
        }
        return dragging_;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragPressed_ && mouse->button() == Qt::LeftButton) {
            dragPressed_ = false;
            if (dragging_) {
                dragging_ = false;
                QApplication::restoreOverrideCursor();
                finishDrag(mouse);
                return true;
            }
        }
        return false;
    }
    case QEvent::FocusIn: {
        host_.setStatusMessage(QString::fromStdString(decl_.message));
        // The user moved to the control (Tab, mouse, hot key); the window
        // coming back to the front or a popup closing selects nothing.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            if (!quiet())
                queue(EVENT::Selected);
            break;
        default:
            break;
        }
        return false;
    }
    case QEvent::FocusOut:
        host_.setStatusMessage(QString());
        return false;
    default:
        return false;
    }
}

void StandardControl::finishDrag(QMouseEvent* event)
{
    if (StandardControl* target = dropTargetAt(event->globalPosition().toPoint(), *this))
        deliverDrop(*this, *target);
}

} // namespace runtime::ui
