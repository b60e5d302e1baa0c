/*
 * Declares the salutation list and its one-field update form, and runs the list through
 * RunLookupList with the built-in salutations protected, no double-click action, no right-button
 * menu and the browse toolbar forwarded. The form's window is built only inside UpdateAnrede. Both
 * windows are also registered as resources that build them on demand.
 */
#include "lookups/anrede.h"

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"
#include "runtime/ui/resources.h"

namespace lookups {

namespace ui = runtime::ui;

ui::WindowDecl BrowseAnredeWindow()
{
    ui::WindowDecl window = QuickWindow("Tabelle Anrede", 130, 174);
    window.controls.push_back(Sheet(5, {4, 4, 122, 146}));
    window.controls.push_back(Tab(6, 5, "Allgemein"));
    window.controls.push_back(ListBoxControl("44L(2)|M~Anrede~C(0)@s10@", {10, 22, 110, 124}, 6));
    // The tips go in order to the insert, change and delete buttons, and the row at y 154 sits
    // just below the sheet, which ends at y 150.
    AddEditButtons(window, 154, "Daten erfassen", "Daten bearbeiten", "Daten löschen");
    return window;
}

ui::WindowDecl UpdateAnredeWindow()
{
    return OneFieldFormWindow("Update the Anrede File", 151, 59, "Anrede:", 34, core::tables().ANR.ANREDE, "@s10", 60);
}

void BrowseAnrede()
{
    core::Tables& t = core::tables();
    LookupListDecl decl;
    decl.procedure = "BrowseAnrede";
    decl.table = core::TableId::Anrede;
    decl.window = BrowseAnredeWindow();
    decl.key = &t.ANR.KEYANREDE;
    decl.field = &t.ANR.ANREDE;
    decl.updateForm = UpdateAnrede;
    // A row such as "herr " counts as built in, so selecting it disables the change and delete
    // buttons.
    decl.isProtected = IsBuiltInAnrede;
    // The salutation list changes a row only through its button or Ctrl+Enter.
    decl.doubleClick = core::lists::DoubleClick::Nothing;
    decl.editMenu = false;
    decl.toolbar = true;
    RunLookupList(std::move(decl));
}

void UpdateAnrede()
{
    core::RecordFormDecl form = OneFieldFormDecl("UpdateAnrede", core::TableId::Anrede, "KEYANREDE", "Anrede", "ANREDE",
                                                 "Bitte eine Anrede eingeben !");
    form.insertTitle = "Anrede erfassen";
    form.changeTitle = "Anrede bearbeiten";
    form.deleteTitle = "Anrede löschen ?";
    core::RecordForm(UpdateAnredeWindow(), std::move(form)).run();
}

namespace {
// The windows declared here, for whoever walks them all.
const ui::WindowResource listResource("BrowseAnrede", BrowseAnredeWindow);
const ui::WindowResource formResource("UpdateAnrede", [] {
    // These titles must stay the ones UpdateAnrede gives its form for insert, change and delete.
    return ui::DeclaredWindow{UpdateAnredeWindow(), {}, {"Anrede erfassen", "Anrede bearbeiten", "Anrede löschen ?"}, true};
});
} // namespace

} // namespace lookups
