/*
 * Runs the title list and its edit form through the shared lookup list and one-field form.
 * BrowseTitel hands RunLookupList the table, key, field and UpdateAnredeTitel as the form it
 * opens. The file's end registers both windows under their procedure names.
 */
#include "lookups/titel.h"

#include "core/forms/recordform.h"
#include "core/instances.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"
#include "runtime/ui/resources.h"

namespace lookups {

namespace ui = runtime::ui;

ui::WindowDecl BrowseTitelWindow()
{
    ui::WindowDecl window = QuickWindow("Tabelle Anrede-Titel", 133, 172);
    window.controls.push_back(Sheet(5, {4, 4, 125, 144}));
    window.controls.push_back(Tab(6, 5, "Allgemein"));
    window.controls.push_back(ListBoxControl("80L(2)|M~Titel~C(0)@s20@", {10, 22, 113, 122}, 6));
    AddEditButtons(window, 152, "Daten erfassen", "Daten bearbeiten", "Daten löschen?");
    return window;
}

ui::WindowDecl UpdateAnredeTitelWindow()
{
    // With height 61 the entry sits at y 21 and starts at x 16 + 26 = 42, right after the 26-wide
    // prompt.
    return OneFieldFormWindow("Update the AnredeTitel File", 159, 61, "Titel:", 26, core::tables().TIT.TITEL, "@s20",
                              100);
}

void BrowseTitel()
{
    // Only one title list may be admitted at a time across the whole program.
    const core::SingleInstance instance(TitleListKind);
    if (!instance.admitted()) {
        // A start while another title list is open takes its request and
        // hands back "cancelled", but opens nothing.
        core::WindowProcedure refused(BrowseTitelWindow(), {"BrowseTitel", {}, 0});
        // The refused start still builds and closes its procedure window, so the caller's request
        // is answered as cancelled.
        refused.CloseProcedureWindow();
        return;
    }
    core::Tables& t = core::tables();
    LookupListDecl decl;
    decl.procedure = "BrowseTitel";
    decl.table = core::TableId::AnredeTitel;
    decl.window = BrowseTitelWindow();
    decl.key = &t.TIT.KEYANREDETITEL;
    decl.field = &t.TIT.TITEL;
    decl.updateForm = UpdateAnredeTitel;
    // Titles this predicate accepts are passed to the list as protected.
    decl.isProtected = IsBuiltInTitel;
    decl.editMenu = false;
    RunLookupList(std::move(decl));
}

void UpdateAnredeTitel()
{
    core::RecordFormDecl form =
        OneFieldFormDecl("UpdateAnredeTitel", core::TableId::AnredeTitel, "KEYANREDETITEL", "AnredeTitel", "TITEL",
                         "Bitte einen Titel eingeben !");
    form.insertTitle = "Titel erfassen";
    form.changeTitle = "Titel bearbeiten";
    form.deleteTitle = "Titel löschen?";
    core::RecordForm(UpdateAnredeTitelWindow(), std::move(form)).run();
}

namespace {
// The windows declared here, for whoever walks them all.
const ui::WindowResource listResource("BrowseTitel", BrowseTitelWindow);
const ui::WindowResource formResource("UpdateAnredeTitel", [] {
    // These three titles must stay the same as the ones UpdateAnredeTitel sets on its form.
    return ui::DeclaredWindow{UpdateAnredeTitelWindow(), {}, {"Titel erfassen", "Titel bearbeiten", "Titel löschen?"}, true};
});
} // namespace

} // namespace lookups
