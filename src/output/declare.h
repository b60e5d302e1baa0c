#pragma once
// The common start of a control declaration in the output layer's windows,
// and what their spins do with a number typed beyond their range.

#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/ui/control.h"
#include "runtime/ui/window.h"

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

// After EVENT:Rejected of a spin running from 1 to `high`: a number typed
// beyond its range stands for the nearest bound, so 12 across gives 10 and
// page 99 of 28 gives 28. Dropped, it would leave the old value standing.
inline void TakeNearestBound(runtime::ui::Window& window, std::int32_t high)
{
    const bool above = window.details().rejectCode == runtime::ui::RejectAboveRange;
    window.changeControl(window.field(), std::int64_t(above ? std::max<std::int32_t>(1, high) : 1));
}

} // namespace output
