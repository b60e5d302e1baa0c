/*
 * Implements the part every Control shares: the generic property get and set, the enabled and
 * hidden state, tooltips, alert key slots, and the choice of builder in createControl. Most
 * properties only read or write fields of the control's own copy of its declaration, decl_. Text
 * and Tip also reach the widget or action. Hide and Disable go through the virtual setters, so a
 * subclass can replace them. Position and size go straight to the widget's geometry. createControl
 * asks the factory set by setControlFactory first, then falls back to createStandardControl.
 */
#include "runtime/ui/control.h"

#include <QAction>
#include <QWidget>

#include "runtime/ui/controls/factory.h"

namespace runtime::ui {
namespace {
// A function-local static, built on first use; it stays empty until setControlFactory fills it.
ControlFactory& installedFactory()
{
    static ControlFactory factory;
    return factory;
}
} // namespace

// Reads most values from the declaration copy. Hide, Disable and Selected read the control's
// state, and X, Y, Width and Height read the widget. Anything else reads as an empty string.
runtime::Value Control::property(Property id, int index) const
{
    switch (id) {
    case Property::Text:
        return decl_.text;
    case Property::Tip:
        return decl_.tip;
    case Property::Hide:
        return std::int64_t(isHidden());
    case Property::Disable:
        return std::int64_t(!isEnabled());
    case Property::Icon:
        return decl_.icon;
    case Property::RangeLow:
        return std::int64_t(decl_.rangeLow);
    case Property::RangeHigh:
        return std::int64_t(decl_.rangeHigh);
    case Property::Background:
        return std::int64_t(decl_.background);
    case Property::Foreground:
        return std::int64_t(decl_.foreground);
    case Property::Format:
        return decl_.format;
    case Property::DragId:
        return decl_.dragId;
    case Property::DropId:
        // Drop ids count from 1. With two ids, index 3 (or 0) reads "".
        return index >= 1 && index <= int(decl_.dropIds.size()) ? decl_.dropIds[index - 1] : std::string();
    case Property::Alert:
        return std::int64_t(alertKeyInSlot(decl_.alertKeys, index));
    case Property::Selected:
        return std::int64_t(choice());
    case Property::X:
    case Property::Y:
    case Property::Width:
    case Property::Height: {
        // widget() is not const, hence the cast. The geometry is in pixels relative to the parent,
        // not in dialog units; a control without a widget reads 0.
        QWidget* w = const_cast<Control*>(this)->widget();
        if (!w)
            return std::int64_t(0);
        const QRect r = w->geometry();
        return std::int64_t(id == Property::X ? r.x() : id == Property::Y ? r.y() : id == Property::Width ? r.width() : r.height());
    }
    default:
        return std::string();
    }
}

void Control::setProperty(Property id, const runtime::Value& value, int index)
{
    // The value is converted both ways once, and each case uses the form it needs.
    const std::string text = runtime::valueToText(value);
    const int number = int(runtime::valueToNumber(value));
    switch (id) {
    case Property::Text:
        decl_.text = text;
        if (QAction* a = action())
            a->setText(QString::fromStdString(text));
        // display lets the subclass show the new text, as buttons do with their caption.
        display();
        break;
    case Property::Tip:
        decl_.tip = text;
        // Recomputed from both tip and message, because a tip beginning with "~" or an empty tip
        // shows the message instead.
        if (QWidget* w = widget())
            w->setToolTip(tooltipText(decl_));
        if (QAction* a = action())
            a->setToolTip(tooltipText(decl_));
        break;
    case Property::Hide:
        setHidden(number != 0);
        break;
    case Property::Disable:
        setEnabled(number == 0);
        break;
    case Property::Icon:
        // Icon, range, colours, format and drag id only change the stored declaration here.
        decl_.icon = text;
        break;
    case Property::RangeLow:
        decl_.rangeLow = number;
        break;
    case Property::RangeHigh:
        decl_.rangeHigh = number;
        break;
    case Property::Background:
        decl_.background = number;
        break;
    case Property::Foreground:
        decl_.foreground = number;
        break;
    case Property::Format:
        decl_.format = text;
        break;
    case Property::DragId:
        decl_.dragId = text;
        break;
    case Property::DropId:
        // Index 0 or less is ignored. The list grows with empty ids, so setting index 3 on an
        // empty list gives "", "" and the text.
        if (index >= 1) {
            if (int(decl_.dropIds.size()) < index)
                decl_.dropIds.resize(index);
            decl_.dropIds[index - 1] = text;
        }
        break;
    case Property::Alert:
        setAlertKeyInSlot(decl_.alertKeys, number, index);
        break;
    case Property::Selected:
        // The base setChoice does nothing; lists and other subclasses move their selection.
        setChoice(number);
        break;
    case Property::X:
    case Property::Y:
    case Property::Width:
    case Property::Height:
        // Pixels again, changing one coordinate at a time; a control without a widget ignores
        // these.
        if (QWidget* w = widget()) {
            QRect r = w->geometry();
            if (id == Property::X)
                r.moveLeft(number);
            else if (id == Property::Y)
                r.moveTop(number);
            else if (id == Property::Width)
                r.setWidth(number);
            else
                r.setHeight(number);
            w->setGeometry(r);
        }
        break;
    default:
        break;
    }
}

int alertKeyInSlot(const std::vector<int>& keys, int slot)
{
    // A slot outside 1..size reads 0.
    return slot >= 1 && slot <= int(keys.size()) ? keys[std::size_t(slot - 1)] : 0;
}

void setAlertKeyInSlot(std::vector<int>& keys, int code, int slot)
{
    // A slot of 0 or less appends after the last slot, so {5, 0} gets the code in slot 3. Slots
    // 1..255 grow the vector as needed, filling gaps with 0; higher slots are ignored.
    if (slot <= 0) {
        keys.push_back(code);
    } else if (slot <= 255) {
        if (int(keys.size()) < slot)
            keys.resize(std::size_t(slot));
        keys[std::size_t(slot - 1)] = code;
    }
}

void Control::setEnabled(bool enabled)
{
    // The flag is kept apart from the widget, so isEnabled answers for controls whose widget is
    // gone or absent.
    disabled_ = !enabled;
    if (QWidget* w = widget())
        w->setEnabled(enabled);
    if (QAction* a = action())
        a->setEnabled(enabled);
}

bool Control::isEnabled() const
{
    return !disabled_;
}

void Control::setHidden(bool hidden)
{
    hidden_ = hidden;
    if (QWidget* w = widget())
        w->setVisible(!hidden);
    if (QAction* a = action())
        a->setVisible(!hidden);
}

bool Control::isHidden() const
{
    return hidden_;
}

void Control::setFocus()
{
    if (QWidget* w = widget())
        w->setFocus(Qt::OtherFocusReason);
}

QString Control::tooltipText(const ControlDecl& decl)
{
    if (decl.tip.empty() || decl.tip.front() == '~')
        return QString::fromStdString(decl.message);
    return QString::fromStdString(decl.tip);
}

// A factory that returns nullptr passes the kind on to createStandardControl.
std::unique_ptr<Control> createControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    if (installedFactory())
        if (auto control = installedFactory()(decl, host, parent))
            return control;
    return createStandardControl(decl, host, parent);
}

void setControlFactory(ControlFactory factory)
{
    installedFactory() = std::move(factory);
}

} // namespace runtime::ui
