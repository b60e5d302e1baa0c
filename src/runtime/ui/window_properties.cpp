// A window's properties as the program reads and sets them: title, timer,
// maximised and iconised state, position and size (of the outer frame,
// read back exactly as set), size limits, status texts and cursor.

#include "runtime/ui/window.h"

#include <QLabel>
#include <QWidget>

#include "runtime/ui/icons.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

// Reads a property: a nonzero number addresses that control, which answers for itself, and 0
// addresses the window. Any property without a case here reads back as an empty text.
runtime::Value Window::property(int number, Property id, int index)
{
    if (number != 0) {
        Control* c = control(number);
        // An unknown control number reads as an empty text rather than failing.
        return c ? c->property(id, index) : runtime::Value(std::string());
    }
    switch (id) {
    case Property::Title:
        return decl_.title;
    case Property::Timer:
        return std::int64_t(timer_);
    case Property::Maximize:
        // Before the top-level widget exists, the maximised and iconised states come from the
        // declaration; after that, from the widget itself.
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
        // The handle is the top-level widget's address taken as a number, so it is 0 while there
        // is no widget.
        return std::int64_t(reinterpret_cast<std::intptr_t>(top_.data()));
    case Property::StatusText:
        return statusText(index).toStdString();
    case Property::Cursor:
        // Only the wait cursor reads as 1; any other shape, or no widget, reads as 0.
        return std::int64_t(top_ && top_->cursor().shape() == Qt::WaitCursor);
    case Property::AcceptAll:
        return std::int64_t(acceptAll_);
    case Property::Alert:
        return std::int64_t(alertKeyInSlot(decl_.alertKeys, index));
    case Property::X:
        // X and Y are those of the outer frame, read through framePosition after awaitFrame, while
        // Width and Height are the widget's own size.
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
        // Client size is given in dialog units, not pixels: the content's whole pixel rectangle
        // from the origin is converted, and then one side is picked.
        const DialogRect client = toDialogUnits(QRect(QPoint(0, 0), content_->size()));
        return std::int64_t(id == Property::ClientWidth ? client.width : client.height);
    }
    default:
        return std::string();
    }
}

// Sets a property: a nonzero number goes to that control and is dropped if there is none. The
// value is read once as the number n for the numeric cases, while Title, Icon and StatusText read
// it as text instead.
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
            // fitTitle may shrink the title font or widen the window when the new title does not
            // fit its bar.
            fitTitle();
        }
        break;
    case Property::Timer:
        // A negative timer clamps to 0.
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
        // Status zones are numbered from 1; an index outside 1 to the zone count, or an empty zone
        // slot, is ignored.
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
        // Only a move waits for the frame first; a resize acts at once.
        if (id == Property::X || id == Property::Y)
            awaitFrame();
        if (top_) {
            // Each case changes one coordinate and keeps the other: setting X to 100 with the
            // frame at (30, 40) moves it to (100, 40).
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

} // namespace runtime::ui
