// Menus, menu items and toolbar items: the frame places them in its menu bar
// and toolbar; each item queues EVENT:Accepted when chosen.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/events.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/keycodes.h"

namespace runtime::ui::controls {

namespace {

// Wraps a QMenu whose title is the declared text; the menu's items are placed and shown elsewhere,
// so display and accept have nothing to do.
class MenuControl : public Control {
public:
    MenuControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), menu_(new QMenu(QString::fromStdString(decl.text), parent))
    {
        // Shown while the menu is chosen in the menu bar, before any of its items is.
        menu_->menuAction()->setStatusTip(QString::fromStdString(decl.message));
    }
    QWidget* widget() override { return menu_; }
    void display() override {}
    int accept() override { return 0; }
    void setEnabled(bool enabled) override
    {
        disabled_ = !enabled;
        // The QPointer becomes null once the QMenu is deleted (it belongs to `parent`), so a later
        // call only records the state in disabled_.
        if (menu_)
            menu_->menuAction()->setEnabled(enabled);
    }

private:
    QPointer<QMenu> menu_;
};

// A menu item or toolbar item: it has no widget of its own, and its QAction is handed out through
// action() instead.
class ActionControl : public Control {
public:
    ActionControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), action_(new QAction(QString::fromStdString(decl.text), parent))
    {
        if (!decl.icon.empty())
            action_->setIcon(iconFor(decl.icon));
        // A toolbar item without text takes its tip as the action's text, so the button still has
        // a label, and QAction's default tooltip is its text.
        if (decl.kind == ControlKind::ToolbarItem && decl.text.empty())
            action_->setText(QString::fromStdString(decl.tip));
        // Only items declared Checked can be toggled, and they start checked.
        action_->setCheckable(decl.has(Checked));
        action_->setChecked(decl.has(Checked));
        action_->setStatusTip(QString::fromStdString(decl.message));
        // A shortcut is set only when the key code is non-zero and maps to a Qt key; the key and
        // modifiers are ORed into one combination.
        if (const auto press = qtKeyFromCode(decl.key); decl.key != 0 && press)
            action_->setShortcut(QKeySequence(press->key | press->modifiers));
        // The connection's context is a member, so it is cut when this control is destroyed, even
        // if the action lives on with its parent.
        QObject::connect(action_, &QAction::triggered, &context_, [this] { host_.queueEvent(EVENT::Accepted, number()); });
    }
    QWidget* widget() override { return nullptr; }
    QAction* action() override { return action_; }
    void display() override {}
    int accept() override { return 0; }
    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        Control::setProperty(id, value, index);
        // The base call has already stored the new value in decl_.icon; an empty name clears the
        // icon.
        if (id == Property::Icon && action_)
            action_->setIcon(decl_.icon.empty() ? QIcon() : iconFor(decl_.icon));
    }

private:
    QPointer<QAction> action_;
    QObject context_;
};

} // namespace

Built makeMenu(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<MenuControl>(decl, host, parent);
}

Built makeMenuItem(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ActionControl>(decl, host, parent);
}

} // namespace runtime::ui::controls
