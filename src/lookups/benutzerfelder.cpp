#include "lookups/benutzerfelder.h"

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"

namespace lookups {

namespace ui = runtime::ui;

ui::WindowDecl BrowseBenutzerfelderWindow()
{
    ui::WindowDecl window = QuickWindow("Anwender definierte Felder", 152, 168);
    window.controls.push_back(Sheet(5, {4, 4, 144, 140}));
    window.controls.push_back(Tab(6, 5, "Beschreibung"));
    window.controls.push_back(ListBoxControl("80L(2)|M~Beschreibung~C(0)@s20@", {10, 22, 132, 118}));
    AddEditButtons(window, 148, "Daten erfassen", "Daten berabeiten", "Daten löschen?");
    return window;
}

ui::WindowDecl UpdateAdressAddFieldsWindow()
{
    namespace f = AddFieldsForm;
    core::Tables& t = core::tables();
    ui::WindowDecl window = QuickWindow("Update the AdressAddFields File", 159, 80);
    window.controls.push_back(Sheet(f::Sheet, {4, 4, 151, 52}));
    window.controls.push_back(Tab(f::Tab, f::Sheet, "Allgemein"));
    window.controls.push_back(Prompt(f::Prompt, "Beschreibung:", {10, 24, 50, 10}, f::Tab));
    window.controls.push_back(Entry(f::Entry, t.ADRADDFLD.BESCHREIBUNG, "@s20", {62, 22, 88, 12}, f::Tab));
    window.controls.push_back(IconButton(f::Save, "save", "Daten speichern", {111, 60, 20, 16}));
    window.controls.push_back(IconButton(f::Cancel, "cancel", "Aktion abbrechen", {134, 60, 20, 16}));
    return window;
}

ui::WindowDecl UpdateAdrAddFieldsWindow()
{
    namespace f = SmallAddFieldsForm;
    core::Tables& t = core::tables();
    ui::WindowDecl window = QuickWindow("Update the AdressAddFields File", 143, 45);
    window.resizable = true;
    window.controls.push_back(Prompt(f::Prompt, "Beschreibung:", {4, 8, 48, 10}));
    window.controls.push_back(Entry(f::Entry, t.ADRADDFLD.BESCHREIBUNG, "@s20", {52, 6, 86, 12}));
    window.controls.push_back(IconButton(f::Save, "save", "Daten speichern", {95, 24, 20, 16}));
    window.controls.push_back(IconButton(f::Cancel, "cancel", "Aktion abbrechen", {118, 24, 20, 16}));
    return window;
}

void BrowseBenutzerfelder()
{
    core::Tables& t = core::tables();
    LookupListDecl decl;
    decl.procedure = "BrowseBenutzerfelder";
    decl.table = core::TableId::AdressAddFields;
    decl.window = BrowseBenutzerfelderWindow();
    decl.key = &t.ADRADDFLD.KEYBESCHREIBUNG;
    decl.field = &t.ADRADDFLD.BESCHREIBUNG;
    decl.updateForm = UpdateAdressAddFields;
    RunLookupList(std::move(decl));
}

namespace {

core::RecordFormDecl addFieldsForm(std::string section)
{
    core::RecordFormDecl form;
    form.section = std::move(section);
    form.table = core::TableId::AdressAddFields;
    form.insertTitle = "Daten erfassen";
    form.uniqueKeys = {{"KEYBESCHREIBUNG", "Beschreibung"}};
    return form;
}

} // namespace

void UpdateAdressAddFields()
{
    namespace f = AddFieldsForm;
    core::RecordFormDecl form = addFieldsForm("UpdateAdressAddFields");
    form.firstControl = f::Prompt;
    form.changeTitle = "Daten berabeiten";
    form.deleteTitle = "Daten löschen?";
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.dataControls = {{f::Entry, "BESCHREIBUNG"}};
    core::RecordForm(UpdateAdressAddFieldsWindow(), std::move(form)).run();
}

void UpdateAdrAddFields()
{
    namespace f = SmallAddFieldsForm;
    core::RecordFormDecl form = addFieldsForm("UpdateAdrAddFields");
    form.firstControl = f::Prompt;
    form.changeTitle = "Daten bearbeiten";
    form.deleteVariant = core::DeleteVariant::AtOpenConfirmed;
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataControls = {{f::Entry, "BESCHREIBUNG"}};
    form.resizable = true;
    core::RecordForm(UpdateAdrAddFieldsWindow(), std::move(form)).run();
}

} // namespace lookups
