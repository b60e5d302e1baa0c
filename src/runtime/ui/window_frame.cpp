// The application frame: its menu bar, toolbar and status bar zones, the
// standard actions of its menu (tile, cascade, window list, print setup),
// the status text of the focused control, and closing the other threads
// before the frame closes.

#include "runtime/ui/window.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

Window* Window::frame()
{
    return openFrame;
}

void Window::goOnClosingProgram()
{
    if (openFrame)
        openFrame->post(EVENT::CloseWindow);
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

bool Window::closeOtherThreads()
{
    // The other threads are asked to close one at a time, newest first, and
    // the frame closes once they have all ended. A new event for the frame
    // meanwhile (a window that refused to close) cancels the frame's closing.
    Scheduler& scheduler = Scheduler::instance();
    std::vector<RuntimeThread*> others = scheduler.threads();
    std::erase(others, thread_);
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
        const int number = (*it)->number();
        RuntimeThread* other = scheduler.thread(number);
        if (!other)
            continue;
        std::vector<Window*> windows(other->windows().rbegin(), other->windows().rend());
        for (Window* w : windows)
            w->queueEvent(EVENT::CloseDown, 0);
        scheduler.waitUntil([&] { return !scheduler.thread(number) || hasEvent(); });
        if (scheduler.thread(number))
            return false;
    }
    return true;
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

} // namespace runtime::ui
