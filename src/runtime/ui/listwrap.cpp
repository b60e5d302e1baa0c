/*
 * Breaks text lines to the width that a list control's first column gives its text, so a list of
 * fixed width shows each line whole. The list's delegate reports that room, the view's own font
 * measures each candidate piece, and runtime::text::wrapLine decides the breaks.
 */
#include "runtime/ui/listwrap.h"

#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include "runtime/text/wrap.h"
#include "runtime/ui/controls/listbox.h"
#include "runtime/ui/window.h"

namespace runtime::ui {

std::vector<std::string> wrapToList(Window& window, int control, const std::vector<std::string>& lines)
{
    Control* list = window.control(control);
    // Only a list backed by a QTableView with this program's delegate and model can be measured;
    // anything else falls through and gets its lines back untouched.
    auto* view = list && list->kind() == ControlKind::List ? qobject_cast<QTableView*>(list->widget()) : nullptr;
    const auto* delegate = view ? dynamic_cast<const ListDelegate*>(view->itemDelegate()) : nullptr;
    const auto* model = view ? dynamic_cast<const ListModel*>(view->model()) : nullptr;
    if (!delegate || !model)
        return lines;
    const int indent = model->format().columns.empty() ? 0 : model->format().columns.front().indent;
    // The scroll bar is counted whether it shows yet or not: a long text needs it.
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    // Width inside both frame edges minus the scroll bar; one font line of height is enough
    // because only the width of the text room is used.
    const int visible = view->width() - 2 * view->frameWidth() - bar;
    const int room = delegate->textRoomAt(*view, QRect(0, 0, visible, view->fontMetrics().height()), indent).width();
    if (room <= 0)
        return lines;
    const QFontMetrics metrics(view->font());
    const auto fits = [&](std::string_view line) {
        return metrics.horizontalAdvance(QString::fromUtf8(line.data(), qsizetype(line.size()))) <= room;
    };
    std::vector<std::string> wrapped;
    for (const std::string& line : lines)
        for (std::string& part : runtime::text::wrapLine(line, fits))
            wrapped.push_back(std::move(part));
    return wrapped;
}

} // namespace runtime::ui
