#pragma once
// The titles: the list BrowseTitel (one at a time in the whole program) and
// its form UpdateAnredeTitel.

#include "runtime/ui/window.h"

namespace lookups {

namespace TitelForm {
inline constexpr int Sheet = 1;
inline constexpr int Tab = 2;
inline constexpr int Prompt = 3;
inline constexpr int Entry = 4;
inline constexpr int Save = 5;
inline constexpr int Cancel = 6;
} // namespace TitelForm

runtime::ui::WindowDecl BrowseTitelWindow();
runtime::ui::WindowDecl UpdateAnredeTitelWindow();

void BrowseTitel();
void UpdateAnredeTitel();

} // namespace lookups
