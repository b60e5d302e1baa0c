#pragma once
// The titles: the list BrowseTitel (one at a time in the whole program) and
// its form UpdateAnredeTitel.

#include "lookups/onefieldform.h"
#include "runtime/ui/window.h"

namespace lookups {

namespace TitelForm = OneFieldForm;

runtime::ui::WindowDecl BrowseTitelWindow();
runtime::ui::WindowDecl UpdateAnredeTitelWindow();

void BrowseTitel();
void UpdateAnredeTitel();

} // namespace lookups
