#include "lookups/anrede.h"

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"

namespace lookups {

namespace ui = runtime::ui;

ui::WindowDecl BrowseAnredeWindow()
{
    ui::WindowDecl window = QuickWindow("Tabelle Anrede", 130, 174);
    window.controls.push_back(Sheet(5, {4, 4, 122, 146}));
    window.controls.push_back(Tab(6, 5, "Allgemein"));
    window.controls.push_back(ListBoxControl("44L(2)|M~Anrede~C(0)@s10@", {10, 22, 110, 124}));
    AddEditButtons(window, 154, "Daten erfassen", "Daten bearbeiten", "Daten löschen");
    return window;
}

ui::WindowDecl UpdateAnredeWindow()
{
    namespace f = AnredeForm;
    core::Tables& t = core::tables();
    ui::WindowDecl window = QuickWindow("Update the Anrede File", 151, 59);
    window.controls.push_back(Sheet(f::Sheet, {4, 4, 143, 32}));
    window.controls.push_back(Tab(f::Tab, f::Sheet, "Allgemein"));
    window.controls.push_back(Prompt(f::Prompt, "Anrede:", {12, 22, 34, 10}, f::Tab));
    window.controls.push_back(Entry(f::Entry, t.ANR.ANREDE, "@s10", {50, 20, 60, 12}, f::Tab));
    window.controls.push_back(IconButton(f::Save, "save", "Daten speichern", {103, 39, 20, 16}));
    window.controls.push_back(IconButton(f::Cancel, "cancel", "Aktion abbrechen", {126, 39, 20, 16}));
    return window;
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
    decl.isProtected = IsBuiltInAnrede;
    // The salutation list changes a row only through its button or Ctrl+Enter.
    decl.doubleClickDoesNothing = true;
    decl.editMenu = false;
    decl.toolbar = true;
    RunLookupList(std::move(decl));
}

void UpdateAnrede()
{
    namespace f = AnredeForm;
    core::RecordFormDecl form;
    form.section = "UpdateAnrede";
    form.table = core::TableId::Anrede;
    form.firstControl = f::Prompt;
    form.insertTitle = "Anrede erfassen";
    form.changeTitle = "Anrede bearbeiten";
    form.deleteTitle = "Anrede löschen ?";
    form.uniqueKeys = {{"KEYANREDE", "Anrede"}};
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.dataControls = {{f::Entry, "ANREDE"}};
    core::RecordForm(UpdateAnredeWindow(), std::move(form)).run();
}

} // namespace lookups
