#pragma once
// The common start of a control declaration in the output layer's windows.

#include <string>

#include "runtime/ui/control.h"

namespace output {

inline runtime::ui::ControlDecl DeclareControl(int number, runtime::ui::ControlKind kind, std::string text,
                                               runtime::ui::DialogRect at, std::string tip = {}, int parent = 0)
{
    runtime::ui::ControlDecl d;
    d.number = number;
    d.kind = kind;
    d.text = std::move(text);
    d.at = at;
    d.tip = std::move(tip);
    d.parent = parent;
    return d;
}

} // namespace output
