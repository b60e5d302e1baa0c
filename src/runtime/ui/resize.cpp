#include "runtime/ui/resize.h"

#include "runtime/ui/dialogunits.h"
#include "runtime/ui/window.h"

namespace runtime::ui {

ResizeStrategy defaultResizeStrategy(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
    case ControlKind::Entry:
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Combo:
    case ControlKind::DropList:
    case ControlKind::Spin:
    case ControlKind::Progress:
        return ResizeStrategy::KeepHeight;
    case ControlKind::Line:
        return ResizeStrategy::Proportional;
    case ControlKind::Menu:
    case ControlKind::MenuItem:
    case ControlKind::ToolbarItem:
    case ControlKind::Tab:
        return ResizeStrategy::Fixed;
    default:
        return ResizeStrategy::Proportional;
    }
}

QRect scaleRect(const QRect& original, QSize from, QSize to, ResizeStrategy strategy)
{
    if (strategy == ResizeStrategy::Fixed || from.width() <= 0 || from.height() <= 0)
        return original;
    const int left = mulDiv(original.x(), to.width(), from.width());
    const int top = mulDiv(original.y(), to.height(), from.height());
    // Scaling both edges keeps neighbours that touched touching.
    const int right = mulDiv(original.x() + original.width(), to.width(), from.width());
    const int bottom = mulDiv(original.y() + original.height(), to.height(), from.height());
    switch (strategy) {
    case ResizeStrategy::Proportional:
        return QRect(left, top, right - left, bottom - top);
    case ResizeStrategy::KeepHeight: {
        const int centre = mulDiv(2 * original.y() + original.height(), to.height(), 2 * from.height());
        return QRect(left, centre - original.height() / 2, right - left, original.height());
    }
    case ResizeStrategy::MoveOnly: {
        const int centreX = mulDiv(2 * original.x() + original.width(), to.width(), 2 * from.width());
        const int centreY = mulDiv(2 * original.y() + original.height(), to.height(), 2 * from.height());
        return QRect(centreX - original.width() / 2, centreY - original.height() / 2, original.width(),
                     original.height());
    }
    case ResizeStrategy::Fixed:
        break;
    }
    return original;
}

void ResizeService::registerControl(int number, QWidget* widget, ResizeStrategy strategy)
{
    if (!widget)
        return;
    entries_[number] = Entry{widget, nullptr, widget->geometry(), strategy};
}

void ResizeService::registerControl(int number, QWidget* widget, Placeable* placeable, ResizeStrategy strategy)
{
    if (!widget || !placeable)
        return;
    entries_[number] = Entry{widget, placeable, placeable->windowRect(), strategy};
}

void ResizeService::registerControls(ControlHost& host, const std::vector<int>& numbers)
{
    for (int number : numbers) {
        Control* control = host.control(number);
        if (!control || !control->widget())
            continue;
        if (auto* placeable = dynamic_cast<Placeable*>(control))
            registerControl(number, control->widget(), placeable, defaultResizeStrategy(control->kind()));
        else
            registerControl(number, control->widget(), control->kind());
    }
}

namespace {
QRect currentPlace(QWidget* widget, Placeable* placeable)
{
    return placeable ? placeable->windowRect() : widget->geometry();
}
void setPlace(QWidget* widget, Placeable* placeable, const QRect& rect)
{
    if (placeable)
        placeable->setWindowRect(rect);
    else
        widget->setGeometry(rect);
}
} // namespace

void ResizeService::attach(Window& window)
{
    if (QWidget* content = window.widget())
        setOriginalSize(content->size());
    std::vector<int> numbers;
    for (const auto& control : window.controls())
        if (defaultResizeStrategy(control->kind()) != ResizeStrategy::Fixed)
            numbers.push_back(control->number());
    registerControls(window, numbers);
}

void ResizeService::resized(Window& window)
{
    if (QWidget* content = window.widget())
        resized(content->size());
}

void ResizeService::controlMoved(int number, QSize current)
{
    auto it = entries_.find(number);
    if (it == entries_.end() || !it->second.widget)
        return;
    it->second.original =
        scaleRect(currentPlace(it->second.widget, it->second.placeable), current, original_, it->second.strategy);
}

QRect ResizeService::placement(int number, QSize client) const
{
    auto it = entries_.find(number);
    if (it == entries_.end())
        return {};
    return scaleRect(it->second.original, original_, client, it->second.strategy);
}

void ResizeService::resized(QSize client)
{
    for (auto& [number, entry] : entries_)
        if (entry.widget)
            setPlace(entry.widget, entry.placeable, scaleRect(entry.original, original_, client, entry.strategy));
}

} // namespace runtime::ui
