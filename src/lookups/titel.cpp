#include "lookups/titel.h"

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"

namespace lookups {

namespace ui = runtime::ui;

ui::WindowDecl BrowseTitelWindow()
{
    ui::WindowDecl window = QuickWindow("Tabelle Anrede-Titel", 133, 172);
    window.controls.push_back(Sheet(5, {4, 4, 125, 144}));
    window.controls.push_back(Tab(6, 5, "Allgemein"));
    window.controls.push_back(ListBoxControl("80L(2)|M~Titel~C(0)@s20@", {10, 22, 113, 122}));
    AddEditButtons(window, 152, "Daten erfassen", "Daten bearbeiten", "Daten löschen?");
    return window;
}

ui::WindowDecl UpdateAnredeTitelWindow()
{
    namespace f = TitelForm;
    core::Tables& t = core::tables();
    ui::WindowDecl window = QuickWindow("Update the AnredeTitel File", 159, 61);
    window.controls.push_back(Sheet(f::Sheet, {4, 4, 151, 34}));
    window.controls.push_back(Tab(f::Tab, f::Sheet, "Allgemein"));
    window.controls.push_back(Prompt(f::Prompt, "Titel:", {12, 22, 26, 10}, f::Tab));
    window.controls.push_back(Entry(f::Entry, t.TIT.TITEL, "@s20", {40, 20, 100, 12}, f::Tab));
    window.controls.push_back(IconButton(f::Save, "save", "Daten speichern", {111, 41, 20, 16}));
    window.controls.push_back(IconButton(f::Cancel, "cancel", "Aktion abbrechen", {134, 41, 20, 16}));
    return window;
}

void BrowseTitel()
{
    const TitleListInstance instance;
    if (!instance.admitted()) {
        // A start while another title list is open takes its request and
        // hands back "cancelled", but opens nothing.
        core::WindowProcedure refused(BrowseTitelWindow(), {"BrowseTitel", {}, 0});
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
    decl.isProtected = IsBuiltInTitel;
    decl.editMenu = false;
    RunLookupList(std::move(decl));
}

void UpdateAnredeTitel()
{
    namespace f = TitelForm;
    core::RecordFormDecl form;
    form.section = "UpdateAnredeTitel";
    form.table = core::TableId::AnredeTitel;
    form.firstControl = f::Prompt;
    form.insertTitle = "Titel erfassen";
    form.changeTitle = "Titel bearbeiten";
    form.deleteTitle = "Titel löschen?";
    form.uniqueKeys = {{"KEYANREDETITEL", "AnredeTitel"}};
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.dataControls = {{f::Entry, "TITEL"}};
    core::RecordForm(UpdateAnredeTitelWindow(), std::move(form)).run();
}

} // namespace lookups
