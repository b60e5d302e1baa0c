#include "addresses/ansprechpartner.h"

#include <utility>

#include "core/forms/recordform.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"
#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/events.h"

namespace addresses {

namespace ui = runtime::ui;
namespace f = KontaktForm;
using core::TableId;

namespace {

constexpr int Grey = 0xC0C0C0;
constexpr int LightYellow = 0xE1FFFF;

ui::ControlDecl numberEntry(int number, runtime::VariableRef use, ui::DialogRect at, int parent)
{
    ui::ControlDecl entry = lookups::Entry(number, std::move(use), "@n-13", at, parent);
    entry.flags |= ui::Disabled | ui::Skip;
    entry.background = Grey;
    return entry;
}

ui::ControlDecl dropList(int number, runtime::VariableRef use, ui::DialogRect at)
{
    ui::ControlDecl list;
    list.number = number;
    list.kind = ui::ControlKind::DropList;
    list.use = std::move(use);
    list.at = at;
    list.parent = f::GeneralTab;
    return list;
}

} // namespace

ui::WindowDecl UpdateAnsprechpartnerWindow()
{
    auto& r = core::tables().ANS12;
    ui::WindowDecl window = lookups::QuickWindow("Update the Ansprechpartner File", 220, 166);
    window.controls.push_back(lookups::Sheet(f::Sheet, {4, 4, 212, 138}));
    window.controls.push_back(lookups::Tab(f::GeneralTab, f::Sheet, "&Allgemein"));
    window.controls.push_back(lookups::Tab(f::NotesTab, f::Sheet, "&Notizen"));

    constexpr int promptX = 12;
    constexpr int fieldX = 62;
    int y = 22;
    auto row = [&](int prompt, const char* text) {
        window.controls.push_back(lookups::Prompt(prompt, text, {promptX, y + 2, 48, 10}, f::GeneralTab));
    };
    row(f::NumberPrompt, "Adress Nr:");
    window.controls.push_back(numberEntry(f::Number, r.ADRESSNR, {fieldX, y, 56, 12}, f::GeneralTab));
    y += 13;
    row(f::AnredePrompt, "Anrede:");
    ui::ControlDecl anrede = dropList(f::Anrede, r.ANREDE, {fieldX, y, 60, 12});
    anrede.value = "Herr|Frau";
    window.controls.push_back(anrede);
    y += 13;
    row(f::TitelPrompt, "Titel");
    ui::ControlDecl titel = dropList(f::Titel, r.TITEL, {fieldX, y, 90, 12});
    titel.format = "80L@s20@";
    window.controls.push_back(titel);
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
    for (const auto& entry : entries) {
        y += 13;
        row(entry.prompt, entry.text);
        window.controls.push_back(
            lookups::Entry(entry.prompt + 1, entry.use, entry.picture, {fieldX, y, entry.width, 12}, f::GeneralTab));
    }

    ui::ControlDecl notes;
    notes.number = f::Notes;
    notes.kind = ui::ControlKind::Text;
    notes.use = r.NOTIZEN;
    notes.picture = "@s1000";
    notes.background = LightYellow;
    notes.flags = ui::VerticalScroll | ui::HorizontalScroll;
    notes.parent = f::NotesTab;
    notes.at = {10, 22, 200, 116};
    window.controls.push_back(notes);

    ui::ControlDecl partner = numberEntry(f::PartnerNumber, r.ANSPRECHPARTNERNR, {8, 148, 50, 12}, 0);
    partner.flags = ui::Hidden;
    window.controls.push_back(partner);
    ui::ControlDecl image;
    image.number = f::DeleteImage;
    image.kind = ui::ControlKind::Image;
    image.icon = "Delete.ico";
    image.at = {64, 146, 16, 16};
    image.flags = ui::Hidden;
    window.controls.push_back(image);
    window.controls.push_back(lookups::IconButton(f::Save, "save", "Daten speichern", {172, 146, 20, 16}));
    window.controls.push_back(lookups::IconButton(f::Cancel, "cancel", "Aktion abbrechen", {195, 146, 20, 16}));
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
    form.identifier = [&t] { return t.ANS12.NAME.get(); };
    form.uniqueKeys = {{"KEYANPRECHPARTNERNR", "PartnerNr"}};
    form.numberField = "ANSPRECHPARTNERNR";
    form.numberKey = "KEYANPRECHPARTNERNR";
    // A new contact is reached at the address's own number until told otherwise.
    form.prime = [&t] { t.ANS12.TELEFON = t.ADR.TEL.get(); };
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.deleteImage = f::DeleteImage;
    form.dataControls = {{f::Number, "ADRESSNR"},    {f::Anrede, "ANREDE"},     {f::Titel, "TITEL"},
                         {f::Vorname, "VORNAME"},    {f::Name, "NAME"},         {f::Abteilung, "ABTEILUNG"},
                         {f::Position, "POSITION"},  {f::Telefon, "TELEFON"},   {f::Fax, "FAX"},
                         {f::EMail, "EMAIL"},        {f::Notes, ""},            {f::PartnerNumber, "ANSPRECHPARTNERNR"}};
    core::DropListDecl titles;
    titles.control = f::Titel;
    titles.lookup = TableId::AnredeTitel;
    titles.key = "KEYANREDETITEL";
    titles.field = "TITEL";
    titles.formField = t.ANS12.TITEL;
    form.dropLists = {titles};
    core::RecordForm(UpdateAnsprechpartnerWindow(), std::move(form)).run([&t](core::RecordForm& self) {
        ui::Window& w = self.window();
        // A title dropped on the list is stored as dropped, listed or not.
        if (w.event() == ui::EVENT::Drop && w.field() == f::Titel) {
            t.ANS12.TITEL = ui::dropText();
            self.LoadDropQueue(0);
            self.procedure().RedisplayWindow();
            w.select(f::Vorname);
        }
    });
}

} // namespace addresses
