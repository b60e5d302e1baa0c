#pragma once
// The controls of every kind a window declares; menus and toolbar items have
// an action instead of a widget, which the frame places.

#include <memory>

#include "runtime/ui/control.h"

class QWidget;

namespace runtime::ui {

// The control for `decl`.
std::unique_ptr<Control> createStandardControl(const ControlDecl& decl, ControlHost& host, QWidget* parent);

// Makes createControl build every kind with createStandardControl (it does
// so anyway when no other factory is installed).
void installStandardControls();

} // namespace runtime::ui
