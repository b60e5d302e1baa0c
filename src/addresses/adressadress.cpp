/*
 * Builds and runs the record form that edits one further postal address of an address, held in
 * table AdressAdress. UpdateAdressAdressWindow lays out the controls on a single tab.
 * UpdateAdressAdress pairs those control numbers with field names, two lookup drop lists and the
 * auto-numbering key, then hands window and declaration to core::RecordForm and runs it. The same
 * window is also registered as a resource under the form's section name, together with the form's
 * three titles.
 */
#include "addresses/adressadress.h"

#include <utility>

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "addresses/childlists.h"
#include "addresses/entryforms.h"
#include "core/forms/controls.h"
#include "runtime/ui/resources.h"

namespace addresses {

namespace ui = runtime::ui;
namespace f = AnschriftForm;
using core::TableId;


ui::WindowDecl UpdateAdressAdressWindow()
{
    auto& r = core::tables().ADRADR;
    // The window is resizable, and the sheet fills it apart from the icon row at y 170.
    ui::WindowDecl window = core::QuickWindow("Update the AdressAdress File", 193, 190);
    window.resizable = true;
    window.controls.push_back(core::Sheet(f::Sheet, {4, 4, 185, 162}));
    window.controls.push_back(core::Tab(f::Tab, f::Sheet, "Allgemein"));
    constexpr int promptX = 12;
    constexpr int fieldX = 58;
    // Rows step down 13 dialog units from y = 22. Each prompt sits 2 units lower than its field so
    // that its text lines up with the field.
    int y = 22;
    // Captures `y` by reference, so each prompt lands on the row current at the call.
    auto prompt = [&](int number, const char* text) {
        window.controls.push_back(core::Prompt(number, text, {promptX, y + 2, 44, 10}, f::Tab));
    };
    prompt(f::IdPrompt, "Adr Adr ID:");
    // The id is shown read-only because the form assigns it through numberField and numberKey
    // below.
    window.controls.push_back(
        ShownNumber(f::Id, r.ADRADRID, "@n-14", {fieldX, y, 56, 12}, f::Tab, ui::ReadOnly | ui::RightAligned));
    y += 13;
    prompt(f::NumberPrompt, "Adress Nr:");
    window.controls.push_back(
        ShownNumber(f::Number, r.ADRESSNR, "@n-14", {fieldX, y, 56, 12}, f::Tab, ui::ReadOnly | ui::RightAligned));
    y += 13;
    prompt(f::LandPrompt, "Land:");
    window.controls.push_back(
        core::DropList(f::Land, r.LANDESID, "20L|M~LKZ~@s5@120L|M~Land~@s30@", {fieldX, y, 120, 12}, f::Tab));
    y += 13;
    prompt(f::BundeslandPrompt, "Bundesland:");
    window.controls.push_back(
        core::DropList(f::Bundesland, r.BUNDESLAND, "120L|M~Bundesland~@s30@", {fieldX, y, 120, 12}, f::Tab));
    // Each entry's control number is its prompt's number plus one. The AnschriftForm numbering
    // keeps this, for example StrassePrompt 11 and Strasse 12.
    const struct {
        int prompt;
        const char* text;
        runtime::VariableRef use;
        const char* picture;
        int width;
    } entries[] = {
        {f::StrassePrompt, "Strasse:", r.STRASSE, "@s30", 120},
        {f::Strasse2Prompt, "Strasse 2:", r.STRASSE2, "@s30", 120},
        {f::PlzPrompt, "PLZ:", r.PLZ, "@s5", 30},
        {f::PostfachPrompt, "Postfach:", r.POSTFACH, "@s10", 50},
        {f::OrtPrompt, "Ort:", r.ORT, "@s30", 120},
        {f::TypPrompt, "Typ:", r.TYP, "@s20", 90},
    };
    // Six rows follow the Bundesland row at 61: 74, 87, 100, 113, 126 and 139 for Typ. Typ
    // therefore ends at 151, inside the sheet, which ends at 166.
    for (const auto& entry : entries) {
        y += 13;
        prompt(entry.prompt, entry.text);
        window.controls.push_back(
            core::Entry(entry.prompt + 1, entry.use, entry.picture, {fieldX, y, entry.width, 12}, f::Tab));
    }
    // back() is the Typ entry, the last control the loop pushed, so these texts go to it alone.
    // These lines must stay directly after the loop.
    window.controls.back().tip = "Anschrift TYP z.B. Lieferanschrift etc.";
    window.controls.back().message = "Anschrift TYP z.B. Lieferanschrift etc.";
    core::SaveCancelIcons(window, f::Save, f::Cancel, 145, 170);
    return window;
}

void UpdateAdressAdress()
{
    core::Tables& t = core::tables();
    core::RecordFormDecl form;
    form.section = "UpdateAdressAdress";
    form.table = TableId::AdressAdress;
    // These tables are the ones the two drop lists below read from.
    form.otherTables = {TableId::Land, TableId::LstParam};
    form.firstControl = f::Land;
    form.insertTitle = "Anschrift erfassen";
    form.changeTitle = "Anschrift bearbeiten";
    form.deleteTitle = "Anschrift löschen ?";
    // The id must be unique under KEYADRADRID; numberField and numberKey name the field and key
    // used to number new records.
    form.uniqueKeys = {{"KEYADRADRID", "AdrAdrID"}};
    form.numberField = "ADRADRID";
    form.numberKey = "KEYADRADRID";
    // Added when the form opens, if its address takes it then.
    AskEntryOwner(form, TableId::AdressAdress);
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.resizable = true;
    // Binds each control number to its record field by name. Prompts and icons are not listed.
    form.dataControls = {{f::Id, "ADRADRID"},      {f::Number, "ADRESSNR"}, {f::Land, "LANDESID"},
                         {f::Bundesland, "BUNDESLAND"}, {f::Strasse, "STRASSE"}, {f::Strasse2, "STRASSE2"},
                         {f::Plz, "PLZ"},          {f::Postfach, "POSTFACH"}, {f::Ort, "ORT"},
                         {f::Typ, "TYP"}};
    // The state list takes its values from LstParam under KEYBUNDESLAND and writes the chosen
    // BUNDESLAND into the record's field.
    core::DropListDecl states;
    states.control = f::Bundesland;
    states.lookup = TableId::LstParam;
    states.key = "KEYBUNDESLAND";
    states.field = "BUNDESLAND";
    states.formField = t.ADRADR.BUNDESLAND;
    // The country list writes LANDESID and also reads LAND, matching the two columns in the Land
    // control's format.
    core::DropListDecl countries;
    countries.control = f::Land;
    countries.lookup = TableId::Land;
    countries.key = "KEYID";
    countries.field = "LANDESID";
    countries.moreFields = {"LAND"};
    countries.formField = t.ADRADR.LANDESID;
    form.dropLists = {states, countries};
    // The window is built afresh for the form, and `form` is moved in, so it must not be used
    // after this line.
    core::RecordForm(UpdateAdressAdressWindow(), std::move(form)).run();
}

namespace {
// The window as the form opens it, for whoever walks all windows.
const ui::WindowResource resource("UpdateAdressAdress", [] {
    // The titles are the same three texts the form uses for insert, change and delete.
    return ui::DeclaredWindow{UpdateAdressAdressWindow(), {},
                              {"Anschrift erfassen", "Anschrift bearbeiten", "Anschrift löschen ?"}, true};
});
} // namespace

} // namespace addresses
