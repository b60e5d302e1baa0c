#pragma once
// The salutations: the list BrowseAnrede and its form UpdateAnrede.

#include "lookups/onefieldform.h"
#include "runtime/ui/window.h"

namespace lookups {

namespace AnredeForm = OneFieldForm;

runtime::ui::WindowDecl BrowseAnredeWindow();
// Names the running thread's record buffer: build it on the form's thread.
runtime::ui::WindowDecl UpdateAnredeWindow();

void BrowseAnrede();
void UpdateAnrede();

} // namespace lookups
