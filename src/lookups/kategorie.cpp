/*
 * Declares the address category list and its update form over the AdressKategorie table. The list
 * shows only rows that pass KategorieFilter and opens UpdateAdressKategorie, whose window carries
 * the category entry plus read-only insert and change stamps. Before the form saves,
 * StampKategorie compares the record with a snapshot taken as the form opened. For that reason the
 * snapshot and the save hook must live as long as the form runs. Both windows are registered as
 * resources.
 */
#include "lookups/kategorie.h"

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"
#include "runtime/text/dates.h"
#include "runtime/ui/resources.h"

namespace lookups {

namespace ui = runtime::ui;

namespace {

// The stamps are shown, never typed.
ui::ControlDecl StampEntry(int number, runtime::VariableRef use, std::string picture, ui::DialogRect at)
{
    ui::ControlDecl entry = Entry(number, std::move(use), std::move(picture), at, KategorieForm::Tab);
    entry.flags |= ui::ReadOnly | ui::Skip;
    entry.background = 0xC0C0C0;
    return entry;
}

} // namespace

ui::WindowDecl BrowseAdressKategorieWindow()
{
    ui::WindowDecl window = QuickWindow("Adress-Kategorien", 139, 177);
    window.controls.push_back(ListBoxControl("80L(2)|M~Kategorie~C(0)@s20@", {4, 4, 131, 150}));
    // With width 139 the gap is (139 - 120) / 4 = 4 after integer division, which puts the buttons
    // at x 4, 48 and 92.
    AddEditButtons(window, 158, "Kategorie erfassen", "Daten bearbeiten", "Kategorie löschen");
    return window;
}

ui::WindowDecl UpdateAdressKategorieWindow()
{
    namespace f = KategorieForm;
    core::Tables& t = core::tables();
    ui::WindowDecl window = QuickWindow("Update the AdressKategorie File", 182, 104);
    window.controls.push_back(Sheet(f::Sheet, {4, 4, 174, 76}));
    window.controls.push_back(Tab(f::Tab, f::Sheet, "Allgemein"));
    window.controls.push_back(Prompt(f::Prompt, "Kategorie:", {12, 22, 40, 10}, f::Tab));
    window.controls.push_back(Entry(f::Entry, t.ADR1.KATEGORIE, "@s20", {56, 20, 100, 12}, f::Tab));
    // A frame on the tab around the two stamp rows at y 46 and 60.
    ui::ControlDecl group;
    group.number = f::StampGroup;
    group.kind = ui::ControlKind::Group;
    group.at = {10, 38, 162, 38};
    group.parent = f::Tab;
    window.controls.push_back(group);
    window.controls.push_back(Prompt(f::InsertedPrompt, "Erfasst :", {16, 48, 38, 10}, f::Tab));
    window.controls.push_back(StampEntry(f::InsertDate, t.ADR1.INSERTDATE, "@D6.B", {56, 46, 52, 12}));
    window.controls.push_back(StampEntry(f::InsertTime, t.ADR1.INSERTTIME, "@T4B", {112, 46, 52, 12}));
    window.controls.push_back(Prompt(f::ChangedPrompt, "Geändert :", {16, 62, 38, 10}, f::Tab));
    window.controls.push_back(StampEntry(f::ChangeDate, t.ADR1.CHANGEDATE, "@D6.B", {56, 60, 52, 12}));
    window.controls.push_back(StampEntry(f::ChangeTime, t.ADR1.CHANGETIME, "@T4B", {112, 60, 52, 12}));
    core::SaveCancelIcons(window, f::Save, f::Cancel, 134, 84);
    // The image starts hidden, and the form declaration hands its number to RecordForm as
    // deleteImage.
    ui::ControlDecl image;
    image.number = f::DeleteImage;
    image.kind = ui::ControlKind::Image;
    image.icon = "Delete.ico";
    image.at = {8, 84, 16, 16};
    image.flags = ui::Hidden;
    window.controls.push_back(image);
    return window;
}

void BrowseAdressKategorie()
{
    core::Tables& t = core::tables();
    LookupListDecl decl;
    decl.procedure = "BrowseAdressKategorie";
    decl.table = core::TableId::AdressKategorie;
    decl.window = BrowseAdressKategorieWindow();
    decl.key = &t.ADR1.KEYKATEGORIE;
    decl.field = &t.ADR1.KATEGORIE;
    decl.fixedFilter = std::string(KategorieFilter);
    decl.updateForm = UpdateAdressKategorie;
    RunLookupList(std::move(decl));
}

void UpdateAdressKategorie()
{
    namespace f = KategorieForm;
    core::Tables& t = core::tables();
    // The record as the caller prepared it is what the form opens with: the
    // stamps compare the saved record against it.
    std::vector<runtime::Value> opened;
    // The snapshot is taken in fields() order, the same order StampKategorie reads the current
    // record in, so the two vectors compare field by field.
    for (const runtime::storage::FieldBase* field : t.ADR1.fields())
        opened.push_back(field->value());

    core::RecordFormDecl form;
    form.section = "UpdateAdressKategorie";
    form.table = core::TableId::AdressKategorie;
    form.firstControl = f::Prompt;
    form.insertTitle = "Kategorie erfassen";
    form.changeTitle = "Kategorie bearbeiten";
    form.deleteTitle = "Kategorie löschen?";
    // The resource below carries this text after the change and delete titles, and "(New)" after
    // the insert title.
    form.identifier = [] { return std::string("Adresskategorie"); };
    form.uniqueKeys = {{"KEYKATEGORIE", "Kategorie"}};
    form.requiredFields = {{"KATEGORIE", "Bitte eine Kategorie eingeben !"}};
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.deleteImage = f::DeleteImage;
    form.dataControls = {{f::Entry, "KATEGORIE"},   {f::InsertDate, "INSERTDATE"}, {f::InsertTime, "INSERTTIME"},
                         {f::ChangeDate, "CHANGEDATE"}, {f::ChangeTime, "CHANGETIME"}};
    // The hook captures the tables and the snapshot by reference, which works because run()
    // returns before this function does. For a new record opened with zero stamps, filling
    // INSERTDATE makes the record differ from the snapshot, so the change stamps also get the same
    // date and time.
    form.beforeSave = [&t, &opened] {
        StampKategorie(t.ADR1, opened, runtime::text::today(), runtime::text::clockTime());
    };
    core::RecordForm(UpdateAdressKategorieWindow(), std::move(form)).run();
}

namespace {
// The windows declared here, for whoever walks them all.
const ui::WindowResource listResource("BrowseAdressKategorie", BrowseAdressKategorieWindow);
const ui::WindowResource formResource("UpdateAdressKategorie", [] {
    // Keep these titles in step with the form's titles and its identifier.
    return ui::DeclaredWindow{UpdateAdressKategorieWindow(), {}, {"Kategorie erfassen  (New)", "Kategorie bearbeiten  (Adresskategorie)", "Kategorie löschen?  (Adresskategorie)"}, true};
});
} // namespace

} // namespace lookups
