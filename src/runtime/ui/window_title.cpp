// A title that fits its bar: how much room a title bar leaves the title,
// and a window widened for a title that does not fit even so.

#include "runtime/ui/window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

#include "runtime/ui/fonts.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

namespace {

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
    const int needed = windowManagerTitleWidth(title);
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

} // namespace runtime::ui
