#pragma once
// The salutations: the list BrowseAnrede and its form UpdateAnrede.

#include "runtime/ui/window.h"

namespace lookups {

// Controls of the form.
namespace AnredeForm {
inline constexpr int Sheet = 1;
inline constexpr int Tab = 2;
inline constexpr int Prompt = 3;
inline constexpr int Entry = 4;
inline constexpr int Save = 5;
inline constexpr int Cancel = 6;
} // namespace AnredeForm

runtime::ui::WindowDecl BrowseAnredeWindow();
// Names the running thread's record buffer: build it on the form's thread.
runtime::ui::WindowDecl UpdateAnredeWindow();

void BrowseAnrede();
void UpdateAnrede();

} // namespace lookups
