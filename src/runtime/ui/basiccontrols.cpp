#include "runtime/ui/control.h"

namespace runtime::ui {

std::unique_ptr<Control> createBasicControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return nullptr;
}

} // namespace runtime::ui
