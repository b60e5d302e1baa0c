#pragma once
// The widgets of every control kind a window declares, except the menus and
// the toolbar, which belong to the window's frame.

#include <memory>

#include "runtime/ui/control.h"

class QWidget;

namespace runtime::ui {

// The control for `decl`, or nullptr for menus, menu items and toolbar items.
std::unique_ptr<Control> createStandardControl(const ControlDecl& decl, ControlHost& host, QWidget* parent);

// Makes createControl build every kind with createStandardControl.
void installStandardControls();

} // namespace runtime::ui
