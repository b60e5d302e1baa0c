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

#include <algorithm>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/tiling.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

bool programClosingRefused = false;

namespace {
// Which round of the program's closing runs (each Beenden is one).
int closingRound = 0;
} // namespace

Window* Window::frame()
{
    return openFrame;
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
    // The other threads are asked to close one at a time, newest first, each
    // thread's windows newest first, and the frame closes once they have all
    // ended. A window a thread opens meanwhile is asked too. Only a window
    // that stays (cycle() after EVENT:CloseDown) stops the closing: the
    // frame's own events (its clock's tick, a click on its menu) wait until
    // the closing is over, however long the user takes to answer a window's
    // question.
    Scheduler& scheduler = Scheduler::instance();
    const int round = ++closingRound;
    programClosingRefused = false;
    const auto unasked = [round](const RuntimeThread& other) {
        return std::any_of(other.windows().begin(), other.windows().end(),
                           [round](const Window* w) { return w->closingRound_ != round; });
    };
    std::vector<RuntimeThread*> others = scheduler.threads();
    std::erase(others, thread_);
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
        const int number = (*it)->number();
        while (RuntimeThread* other = scheduler.thread(number)) {
            if (programClosingRefused)
                return false;
            std::vector<Window*> windows(other->windows().rbegin(), other->windows().rend());
            for (Window* w : windows)
                if (w->closingRound_ != round) {
                    w->closingRound_ = round;
                    w->queueEvent(EVENT::CloseDown, 0);
                }
            scheduler.waitUntil([&] {
                const RuntimeThread* waited = scheduler.thread(number);
                return !waited || programClosingRefused || unasked(*waited);
            });
        }
    }
    return !programClosingRefused;
}

// Qt's own tiling moves a window that may not be resized to its tile's
// corner at its full size, past the client area's edges when the tile is
// smaller: the tiles here keep every window inside it.
void Window::tileChildWindows()
{
    if (!mdi_)
        return;
    std::vector<QMdiSubWindow*> tiled;
    std::vector<TiledWindow> windows;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible() || sub->isMinimized())
            continue;
        if (sub->isMaximized())
            sub->showNormal();
        Window* child = childWindow(sub);
        tiled.push_back(sub);
        windows.push_back({sub->size(), sub->minimumSizeHint().expandedTo(sub->minimumSize()),
                           !child || child->decl_.resizable});
    }
    const std::vector<QRect> places = tilePlaces(mdi_->viewport()->rect(), windows);
    for (std::size_t i = 0; i < tiled.size(); ++i)
        tiled[i]->setGeometry(places[i]);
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
        tileChildWindows();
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
