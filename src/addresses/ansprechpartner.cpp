/*
 * Declares the contact-person edit window and runs it as a record form over the Ansprechpartner
 * table. UpdateAnsprechpartnerWindow puts a column of prompts and fields on a general tab and a
 * memo on a notes tab. UpdateAnsprechpartner fills a RecordFormDecl with the table, the title
 * lookup table, the unique number key, the control-to-field pairs and the title drop list. It then
 * hands that declaration and a fresh window to core::RecordForm, whose run callback also handles a
 * title dropped onto the title list. A window resource registers the same window under the form's
 * section name with its three titles.
 */
#include "addresses/ansprechpartner.h"

#include <utility>

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "addresses/childlists.h"
#include "addresses/entryforms.h"
#include "core/forms/controls.h"
#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/events.h"
#include "runtime/ui/resources.h"

namespace addresses {

namespace ui = runtime::ui;
namespace f = KontaktForm;
using core::TableId;

namespace {

// Background colour of the notes memo.
constexpr int LightYellow = 0xE1FFFF;

} // namespace

ui::WindowDecl UpdateAnsprechpartnerWindow()
{
    auto& r = core::tables().ANS12;
    ui::WindowDecl window = core::QuickWindow("Update the Ansprechpartner File", 220, 166);
    window.controls.push_back(core::Sheet(f::Sheet, {4, 4, 212, 138}));
    window.controls.push_back(core::Tab(f::GeneralTab, f::Sheet, "&Allgemein"));
    window.controls.push_back(core::Tab(f::NotesTab, f::Sheet, "&Notizen"));

    // Prompts stand at x 12 and fields at x 62. Every row moves down by the pitch from y 20.
    // Adress Nr sits at 20, Titel at 20 + 2·12 = 44, and the tenth row, eMail, at 20 + 9·12 = 128.
    // Its 11-high field ends at 139, just inside the sheet that ends at 142.
    constexpr int promptX = 12;
    constexpr int fieldX = 62;
    // Ten rows must fit the tab above the buttons.
    constexpr int pitch = 12;
    int y = 20;
    // Captures y by reference, so each prompt lands on the current row. It is shifted down by 2 to
    // line up with its 11-high field.
    auto row = [&](int prompt, const char* text) {
        window.controls.push_back(core::Prompt(prompt, text, {promptX, y + 2, 48, 10}, f::GeneralTab));
    };
    row(f::NumberPrompt, "Adress Nr:");
    window.controls.push_back(
        ShownNumber(f::Number, r.ADRESSNR, "@n-13", {fieldX, y, 56, 11}, f::GeneralTab, ui::Disabled));
    y += pitch;
    row(f::AnredePrompt, "Anrede:");
    ui::ControlDecl anrede = core::DropList(f::Anrede, r.ANREDE, "", {fieldX, y, 60, 11}, f::GeneralTab);
    // The fixed choices of the Anrede list, separated by "|".
    anrede.value = "Herr|Frau";
    window.controls.push_back(anrede);
    y += pitch;
    row(f::TitelPrompt, "Titel");
    // Its choices are not fixed here. They come from the AnredeTitel lookup declared in
    // form.dropLists below.
    window.controls.push_back(core::DropList(f::Titel, r.TITEL, "80L@s20@", {fieldX, y, 90, 11}, f::GeneralTab));
    const struct {
        int prompt;
        const char* text;
        runtime::VariableRef use;
        const char* picture;
        int width;
    } entries[] = {
        {f::VornamePrompt, "Vorname:", r.VORNAME, "@s20", 90}, {f::NamePrompt, "Name:", r.NAME, "@s30", 130},
        {f::AbteilungPrompt, "Abteilung:", r.ABTEILUNG, "@s20", 90},
        {f::PositionPrompt, "Position:", r.POSITION, "@s20", 90},
        {f::TelefonPrompt, "Telefon:", r.TELEFON, "@s20", 90}, {f::FaxPrompt, "Fax", r.FAX, "@s20", 90},
        {f::EMailPrompt, "eMail", r.EMAIL, "@s40", 146},
    };
    // y is advanced before each row, so Vorname sits one pitch below Titel. Each field's number is
    // its prompt's number plus one, so VornamePrompt 10 gives Vorname 11.
    for (const auto& entry : entries) {
        y += pitch;
        row(entry.prompt, entry.text);
        window.controls.push_back(
            core::Entry(entry.prompt + 1, entry.use, entry.picture, {fieldX, y, entry.width, 11}, f::GeneralTab));
    }

    ui::ControlDecl notes = core::MemoBox(f::Notes, r.NOTIZEN, 1000, {10, 22, 200, 116}, f::NotesTab);
    notes.background = LightYellow;
    notes.flags |= ui::HorizontalScroll;
    window.controls.push_back(notes);

    // The contact's own number stays on the window but hidden. dataControls binds it to
    // ANSPRECHPARTNERNR.
    window.controls.push_back(
        ShownNumber(f::PartnerNumber, r.ANSPRECHPARTNERNR, "@n-13", {8, 148, 50, 12}, 0, ui::Hidden));
    // Starts hidden. It is handed to the form as form.deleteImage below.
    ui::ControlDecl image = core::Image(f::DeleteImage, "Delete.ico", {64, 146, 16, 16});
    image.flags = ui::Hidden;
    window.controls.push_back(image);
    core::SaveCancelIcons(window, f::Save, f::Cancel, 172, 146);
    return window;
}

void UpdateAnsprechpartner()
{
    core::Tables& t = core::tables();
    core::RecordFormDecl form;
    form.section = "UpdateAnsprechpartner";
    form.table = TableId::Ansprechpartner;
    form.otherTables = {TableId::AnredeTitel};
    form.firstControl = f::Anrede;
    form.insertTitle = "Ansprechpartner-Daten erfassen";
    form.changeTitle = "Ansprechpartner-Daten bearbeiten";
    form.deleteTitle = "Ansprechpartner-Daten löschen?";
    // Reads NAME when called, not when declared, so it gives the contact's current name.
    form.identifier = [&t] { return t.ANS12.NAME.get(); };
    form.uniqueKeys = {{"KEYANPRECHPARTNERNR", "PartnerNr"}};
    // The field that receives the form's generated number, and the key used with it.
    form.numberField = "ANSPRECHPARTNERNR";
    form.numberKey = "KEYANPRECHPARTNERNR";
    // A new contact is reached at the address's own number until told otherwise.
    form.prime = [&t] { t.ANS12.TELEFON = t.ADR.TEL.get(); };
    // Added when the form opens, if its address takes it then.
    AskEntryOwner(form, TableId::Ansprechpartner);
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.deleteImage = f::DeleteImage;
    // Pairs each control with its field name. Notes has an empty name.
    form.dataControls = {{f::Number, "ADRESSNR"},   {f::Anrede, "ANREDE"},   {f::Titel, "TITEL"},
                         {f::Vorname, "VORNAME"},   {f::Name, "NAME"},       {f::Abteilung, "ABTEILUNG"},
                         {f::Position, "POSITION"}, {f::Telefon, "TELEFON"}, {f::Fax, "FAX"},
                         {f::EMail, "EMAIL"},       {f::Notes, ""},          {f::PartnerNumber, "ANSPRECHPARTNERNR"}};
    // The Titel list shows TITEL from AnredeTitel through KEYANREDETITEL and writes the choice
    // into ANS12.TITEL.
    core::DropListDecl titles;
    titles.control = f::Titel;
    titles.lookup = TableId::AnredeTitel;
    titles.key = "KEYANREDETITEL";
    titles.field = "TITEL";
    titles.formField = t.ANS12.TITEL;
    form.dropLists = {titles};
    // The callback checks the window's current event. It only acts on a drop onto the title list.
    core::RecordForm(UpdateAnsprechpartnerWindow(), std::move(form)).run([&t](core::RecordForm& self) {
        ui::Window& w = self.window();
        // A title dropped on the list is stored as dropped, listed or not.
        if (w.event() == ui::EVENT::Drop && w.field() == f::Titel) {
            // The dropped text is stored first, and only then is the window redisplayed so the
            // field shows it. Focus then moves on to Vorname.
            t.ANS12.TITEL = ui::dropText();
            self.LoadDropQueue(0);
            self.procedure().RedisplayWindow();
            w.select(f::Vorname);
        }
    });
}

namespace {
// The window as the form opens it, for whoever walks all windows.
const ui::WindowResource resource("UpdateAnsprechpartner", [] {
    // The insert title here carries " (New)", unlike form.insertTitle.
    return ui::DeclaredWindow{UpdateAnsprechpartnerWindow(), {},
                              {"Ansprechpartner-Daten erfassen  (New)", "Ansprechpartner-Daten bearbeiten",
                               "Ansprechpartner-Daten löschen?"},
                              true};
});
} // namespace

} // namespace addresses
