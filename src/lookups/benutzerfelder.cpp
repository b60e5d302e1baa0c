/*
 * Declares the list of user-defined field names over the AdressAddFields table and two update
 * forms for it. The list runs with the defaults of LookupListDecl and opens UpdateAdressAddFields.
 * UpdateAdrAddFields is a smaller resizable window without a sheet that uses the
 * SmallAddFieldsForm control numbers. Both forms start from addFieldsForm, so the key, the
 * required field and the insert title are set in one place, and each form adds its own change and
 * delete settings. All three windows are registered as resources.
 */
#include "lookups/benutzerfelder.h"

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"
#include "runtime/ui/resources.h"

namespace lookups {

namespace ui = runtime::ui;

ui::WindowDecl BrowseBenutzerfelderWindow()
{
    ui::WindowDecl window = QuickWindow("Anwender definierte Felder", 152, 168);
    window.controls.push_back(Sheet(5, {4, 4, 144, 140}));
    window.controls.push_back(Tab(6, 5, "Beschreibung"));
    window.controls.push_back(ListBoxControl("80L(2)|M~Beschreibung~C(0)@s20@", {10, 22, 132, 118}, 6));
    // A window 152 wide gives a gap of (152 - 120) / 4 = 8, so the buttons stand at x 8, 56 and
    // 104.
    AddEditButtons(window, 148, "Daten erfassen", "Daten berabeiten", "Daten löschen?");
    return window;
}

ui::WindowDecl UpdateAdressAddFieldsWindow()
{
    return OneFieldFormWindow("Update the AdressAddFields File", 159, 80, "Beschreibung:", 50,
                              core::tables().ADRADDFLD.BESCHREIBUNG, "@s20", 80);
}

// The control numbers come from SmallAddFieldsForm and must match the first, save, cancel and data
// controls that UpdateAdrAddFields declares.
ui::WindowDecl UpdateAdrAddFieldsWindow()
{
    namespace f = SmallAddFieldsForm;
    core::Tables& t = core::tables();
    ui::WindowDecl window = QuickWindow("Update the AdressAddFields File", 143, 45);
    window.resizable = true;
    window.controls.push_back(Prompt(f::Prompt, "Beschreibung:", {4, 8, 48, 10}));
    window.controls.push_back(Entry(f::Entry, t.ADRADDFLD.BESCHREIBUNG, "@s20", {52, 6, 86, 12}));
    core::SaveCancelIcons(window, f::Save, f::Cancel, 95, 24);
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
    // No filter, protection or toolbar is set, so a double click changes the row and the right
    // button shows the edit menu.
    decl.updateForm = UpdateAdressAddFields;
    RunLookupList(std::move(decl));
}

namespace {

// Both forms of the table share the key, its name in the duplicate message and the insert title.
core::RecordFormDecl addFieldsForm(std::string section)
{
    core::RecordFormDecl form = OneFieldFormDecl(std::move(section), core::TableId::AdressAddFields,
                                                 "KEYBESCHREIBUNG", "Beschreibung", "BESCHREIBUNG",
                                                 "Bitte eine Beschreibung eingeben !");
    form.insertTitle = "Daten erfassen";
    return form;
}

} // namespace

void UpdateAdressAddFields()
{
    core::RecordFormDecl form = addFieldsForm("UpdateAdressAddFields");
    form.changeTitle = "Daten berabeiten";
    form.deleteTitle = "Daten löschen?";
    core::RecordForm(UpdateAdressAddFieldsWindow(), std::move(form)).run();
}

void UpdateAdrAddFields()
{
    namespace f = SmallAddFieldsForm;
    core::RecordFormDecl form = addFieldsForm("UpdateAdrAddFields");
    form.firstControl = f::Prompt;
    form.changeTitle = "Daten bearbeiten";
    // No delete title is set here, and this window's resource lists only the insert and change
    // titles.
    form.deleteVariant = core::DeleteVariant::AtOpenConfirmed;
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = 0; // no sheet
    // The one entry is bound to the field BESCHREIBUNG by name.
    form.dataControls = {{f::Entry, "BESCHREIBUNG"}};
    form.resizable = true;
    core::RecordForm(UpdateAdrAddFieldsWindow(), std::move(form)).run();
}

namespace {
// The windows declared here, for whoever walks them all.
const ui::WindowResource listResource("BrowseBenutzerfelder", BrowseBenutzerfelderWindow);
const ui::WindowResource formResource("UpdateAdressAddFields", [] {
    return ui::DeclaredWindow{UpdateAdressAddFieldsWindow(), {}, {"Daten erfassen", "Daten berabeiten", "Daten löschen?"}, true};
});
const ui::WindowResource userFormResource("UpdateAdrAddFields", [] {
    return ui::DeclaredWindow{UpdateAdrAddFieldsWindow(), {}, {"Daten erfassen", "Daten bearbeiten"}, true};
});
} // namespace

} // namespace lookups
