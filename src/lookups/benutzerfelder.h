#pragma once
// The names of the user-defined fields: the list BrowseBenutzerfelder, its
// form UpdateAdressAddFields and the small form UpdateAdrAddFields that the
// value form calls for a name typed into its drop list.

#include "lookups/onefieldform.h"
#include "runtime/ui/window.h"

namespace lookups {

namespace AddFieldsForm = OneFieldForm;

namespace SmallAddFieldsForm {
inline constexpr int Prompt = 1;
inline constexpr int Entry = 2;
inline constexpr int Save = 3;
inline constexpr int Cancel = 4;
} // namespace SmallAddFieldsForm

runtime::ui::WindowDecl BrowseBenutzerfelderWindow();
runtime::ui::WindowDecl UpdateAdressAddFieldsWindow();
runtime::ui::WindowDecl UpdateAdrAddFieldsWindow();

void BrowseBenutzerfelder();
void UpdateAdressAddFields();
void UpdateAdrAddFields();

} // namespace lookups
