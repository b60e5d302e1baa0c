/*
 * Builds the detail forms for the address child tables from one description each. An
 * EntryWindowDecl holds the titles, size, tab text, owning number field, prompt-entry rows and an
 * optional memo. EntryFormWindow lays these out on one tab, and EntryFormDecl turns the same
 * description into the record form's settings, with each entry tied to a field name and the owning
 * address checked before insert. The Update*Window functions give the declared windows, two of
 * them adjusted afterwards; the Update* functions run the forms; and the WindowResource objects
 * expose the same windows by name.
 */
#include "addresses/entryforms.h"

#include <algorithm>
#include <utility>

#include "addresses/childlists.h"
#include "core/calendar.h"
#include "core/tables.h"
#include "lookups/benutzerfelder.h"
#include "core/forms/controls.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/resources.h"

namespace addresses {

namespace ui = runtime::ui;
namespace f = EntryForm;
using core::TableId;

namespace {

constexpr int LightYellow = 0xE1FFFF; // Windows colour values: 00BBGGRR
constexpr int Grey = 0xC0C0C0;
constexpr int RowHeight = 13;
constexpr int FirstRowY = 21;
constexpr int PromptX = 10;
constexpr int PromptWidth = 48;
// Entries start at x 60, two units right of the prompts.
constexpr int EntryX = PromptX + PromptWidth + 2;

// Roughly four dialog units per character, at most what the tab leaves.
int entryWidth(const EntryRow& row, int available)
{
    // A row width of 0 takes all the space left. In the telephone form (width 176) that space is
    // 104, so the number's 104 fits exactly and the description keeps its 70.
    if (row.width > 0)
        return std::min(row.width, available);
    return available;
}

} // namespace

ui::ControlDecl ShownNumber(int number, runtime::VariableRef use, std::string picture, ui::DialogRect at, int parent,
                            std::uint32_t flags)
{
    ui::ControlDecl entry = core::Entry(number, std::move(use), std::move(picture), at, parent);
    // Skip is always added, whatever flags the caller passes, so Tab passes over the field.
    entry.flags |= flags | ui::Skip;
    entry.background = Grey;
    return entry;
}

ui::WindowDecl EntryFormWindow(EntryWindowDecl decl)
{
    // The sheet ends 23 units above the window's bottom, above the save and cancel icons placed at
    // height - 20. available is the entry width up to the sheet's right edge: for the web form
    // (237 wide) it is 229 - 56 - 8 = 165.
    const int sheetWidth = decl.width - 8;
    const int sheetHeight = decl.height - 27;
    const int available = sheetWidth - (EntryX - 4) - 8;
    ui::WindowDecl window = core::QuickWindow(decl.title, decl.width, decl.height);
    window.controls.push_back(core::Sheet(f::Sheet, {4, 4, sheetWidth, sheetHeight}));
    window.controls.push_back(core::Tab(f::Tab, f::Sheet, decl.tab));

    int y = FirstRowY;
    window.controls.push_back(core::Prompt(f::NumberPrompt, "Adress Nr:", {PromptX, y + 2, PromptWidth, 10}, f::Tab));
    // It shows which address the entry belongs to; nobody changes that here.
    window.controls.push_back(
        ShownNumber(f::Number, decl.number, "@n-14", {EntryX, y, 60, 12}, f::Tab, ui::Disabled | ui::RightAligned));

    for (std::size_t i = 0; i < decl.rows.size(); ++i) {
        y += RowHeight;
        const EntryRow& row = decl.rows[i];
        // Row i gets control FirstField + 2i for its prompt and the next number for its entry. The
        // number row sits at y 21 and each row 13 lower, so the telephone form's rows are at 34
        // and 47.
        const int prompt = f::FirstField + 2 * int(i);
        window.controls.push_back(core::Prompt(prompt, row.prompt, {PromptX, y + 2, PromptWidth, 10}, f::Tab));
        window.controls.push_back(
            core::Entry(prompt + 1, row.use, row.picture, {EntryX, y, entryWidth(row, available), 12}, f::Tab));
    }
    // The memo fills the sheet below the rows. In the web form it starts at 62, moves to 72 under
    // its prompt, and is 105 - 72 = 33 high and 217 wide.
    if (decl.memo) {
        y += RowHeight + 2;
        int top = y;
        if (!decl.memo->prompt.empty()) {
            window.controls.push_back(core::Prompt(f::MemoPrompt, decl.memo->prompt, {PromptX, y, 60, 10}, f::Tab));
            top += 10;
        }
        ui::ControlDecl memo = core::MemoBox(f::Memo, decl.memo->use, decl.memo->size,
                                             {PromptX, top, sheetWidth - 12, sheetHeight - top}, f::Tab);
        memo.message = decl.memo->message;
        memo.background = LightYellow;
        memo.flags |= ui::HorizontalScroll;
        window.controls.push_back(memo);
    }
    core::SaveCancelIcons(window, f::Save, f::Cancel, decl.width - 48, decl.height - 20);
    return window;
}

core::RecordFormDecl EntryFormDecl(const EntryWindowDecl& window)
{
    core::RecordFormDecl form;
    form.section = window.section;
    form.table = window.table;
    // A form without rows starts on the number field.
    form.firstControl = window.rows.empty() ? f::Number : f::Field(0);
    form.insertTitle = window.title;
    form.changeTitle = window.changeTitle;
    form.deleteTitle = window.deleteTitle;
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    // Another station may have deleted the address while the entry was
    // typed, or still be entering it: added then, the entry would belong to
    // no address, and later to the next address given that number.
    AskEntryOwner(form, window.table);
    // Each control is paired with its field by name; the number is always the first data control.
    form.dataControls.push_back({f::Number, "ADRESSNR"});
    for (std::size_t i = 0; i < window.rows.size(); ++i)
        form.dataControls.push_back({f::Field(int(i)), window.rows[i].field});
    // The memo box takes the key too, but the history holds no memo.
    if (window.memo)
        form.dataControls.push_back({f::Memo, ""});
    return form;
}

// ---- The seven forms ------------------------------------------------------------

namespace {

// Each call takes its field references from the calling thread's tables, so the description binds
// to that thread's buffers.
EntryWindowDecl telWindow()
{
    auto& r = core::tables().ADRPHO;
    return {
        "UpdateAdrTel",
        TableId::AdressPhone,
        "Telefonnummer erfassen",
        "Telefonnummer bearbeiten",
        "Telefonnummer löschen?",
        176,
        84,
        "Allgemein",
        r.ADRESSNR,
        {{"Beschreibung:", r.BESCHREIBUNG, "@s15", "BESCHREIBUNG", 70}, {"Nummer:", r.NUMMER, "@s25", "NUMMER", 104}},
        std::nullopt};
}

EntryWindowDecl faxWindow()
{
    auto& r = core::tables().ADRFAX;
    // The fax form uses the telephone form's size, rows and widths.
    return {"UpdateAdrFax", TableId::AdressFax, "Faxnummer erfassen", "Faxnummer bearbeiten", "Faxnummer löschen?",
            176, 84, "Allgemein", r.ADRESSNR,
            {{"Beschreibung:", r.BESCHREIBUNG, "@s15", "BESCHREIBUNG", 70},
             {"Nummer:", r.NUMMER, "@s25", "NUMMER", 104}},
            std::nullopt};
}

EntryWindowDecl emailWindow()
{
    // The address row has width 0, so it takes everything left: 196 - 8 - 56 - 8 = 124.
    auto& r = core::tables().ADREMA;
    return {"UpdateAdrEMail", TableId::AdressEMail, "eMail Adresse erfassen", "eMail Adresse bearbeiten",
            "eMail Adresse löschen?", 196, 84, "Allgemein", r.ADRESSNR,
            {{"Beschreibung:", r.BESCHREIBUNG, "@s15", "BESCHREIBUNG", 70},
             {"Adresse:", r.ADRESSE, "@s30", "ADRESSE", 0}},
            std::nullopt};
}

EntryWindowDecl wwwWindow()
{
    auto& r = core::tables().ADRWEB;
    return {"UpdateAdrWWW",
            TableId::AdressWWW,
            "WWW Adresse erfassen",
            "WWW Adresse bearbeiten",
            "WWW Adresse löschen?",
            237,
            132,
            "Allgemein",
            r.ADRESSNR,
            {{"Kategorie:", r.KATEGORIE, "@s30", "KATEGORIE", 0}, {"URL:", r.URL, "@s100", "URL", 0}},
            EntryMemo{"Notizen:", "Zusatzinfo", r.NOTIZEN, 1000}};
}

EntryWindowDecl bankWindow()
{
    // The bank memo has no prompt, so it starts right below the three rows, at 75, and runs 152 -
    // 75 = 77 high.
    auto& r = core::tables().ADRBANK;
    return {"UpdateAdrBank",
            TableId::AdressBank,
            "Bankverbindung erfassen",
            "Bankverbindung bearbeiten",
            "Bankverbindung löschen ?",
            173,
            179,
            "Allgemein",
            r.ADRESSNR,
            {{"Bank:", r.BANK, "@s30", "BANK", 0},
             {"BLZ:", r.BLZ, "@s20", "BLZ", 0},
             {"Konto Nr:", r.KONTONR, "@s20", "KONTONR", 0}},
            EntryMemo{"", "Konto Anmerkungen", r.NOTIZEN, 200}};
}

EntryWindowDecl eventWindow()
{
    auto& r = core::tables().ADRDAT;
    // The date row keeps 50 units, leaving room to its right for the calendar button that
    // UpdateAdrEventWindow adds.
    return {"UpdateAdrEvent",
            TableId::AdressDates,
            "Ereignis/Datum erfassen",
            "Ereignis/Datum bearbeiten",
            "Ereignis/Datum löschen ?",
            156,
            157,
            "Allfgemein",
            r.ADRESSNR,
            {{"Beschreibung:", r.BESCHREIBUNG, "@s20", "BESCHREIBUNG", 0}, {"Datum:", r.DATUM, "@D6.B", "DATUM", 50}},
            EntryMemo{"Notizen:", "", r.NOTIZEN, 1000}};
}

EntryWindowDecl userWindow()
{
    auto& r = core::tables().ADRUSER;
    return {"UpdateAdrUser", TableId::AdressUser, "Daten erfassen", "Daten bearbeiten", "",
            196, 84, "Allgemein", r.ADRESSNR,
            {{"Beschreibung:", r.BESCHREIBUNG, "@s20", "BESCHREIBUNG", 90}, {"Inhalt:", r.INHALT, "@s30", "INHALT", 0}},
            std::nullopt};
}

} // namespace

ui::WindowDecl UpdateAdrTelWindow()
{
    return EntryFormWindow(telWindow());
}

ui::WindowDecl UpdateAdrFaxWindow()
{
    return EntryFormWindow(faxWindow());
}

ui::WindowDecl UpdateAdrEMailWindow()
{
    return EntryFormWindow(emailWindow());
}

ui::WindowDecl UpdateAdrWWWWindow()
{
    return EntryFormWindow(wwwWindow());
}

ui::WindowDecl UpdateAdrBankWindow()
{
    return EntryFormWindow(bankWindow());
}

ui::WindowDecl UpdateAdrEventWindow()
{
    // The calendar button goes 2 units right of the date entry, on the same row. The date is 50
    // wide at x 60, so the button sits at x 112, y 47, and is 14 wide.
    ui::WindowDecl window = EntryFormWindow(eventWindow());
    const ui::ControlDecl* date = nullptr;
    for (const ui::ControlDecl& control : window.controls)
        if (control.number == f::Field(1))
            date = &control;
    const ui::DialogRect at{date->at.x + date->at.width + 2, date->at.y, 14, 12};
    ui::ControlDecl calendar = core::Button(f::Calendar, "...", "", at);
    calendar.parent = f::Tab;
    window.controls.push_back(calendar);
    return window;
}

ui::WindowDecl UpdateAdrUserWindow()
{
    ui::WindowDecl window = EntryFormWindow(userWindow());
    // The description entry becomes a combo; UpdateAdrUser fills its drop list from
    // AdressAddFields.
    for (ui::ControlDecl& control : window.controls)
        if (control.number == f::Field(0)) {
            control.kind = ui::ControlKind::Combo;
            control.format = "80L@s20@";
        }
    return window;
}

namespace {

// The window and the form come from the same description, so their control numbers agree.
void runEntryForm(const EntryWindowDecl& window)
{
    core::RecordForm(EntryFormWindow(window), EntryFormDecl(window)).run();
}

} // namespace

void UpdateAdrTel()
{
    runEntryForm(telWindow());
}

void UpdateAdrFax()
{
    runEntryForm(faxWindow());
}

void UpdateAdrEMail()
{
    runEntryForm(emailWindow());
}

void UpdateAdrWWW()
{
    core::RecordFormDecl form = EntryFormDecl(wwwWindow());
    // A new web address starts with its scheme, whatever the list left there.
    form.prime = [] { core::tables().ADRWEB.URL = "http://"; };
    core::RecordForm(UpdateAdrWWWWindow(), std::move(form)).run();
}

void UpdateAdrBank()
{
    runEntryForm(bankWindow());
}

void UpdateAdrEvent()
{
    core::RecordFormDecl form = EntryFormDecl(eventWindow());
    form.resizable = true;
    // The handler acts only on the calendar button and leaves other accepted controls to the form.
    core::RecordForm(UpdateAdrEventWindow(), std::move(form)).run([](core::RecordForm& self) {
        ui::Window& w = self.window();
        if (w.accepted() != f::Calendar)
            return;
        core::LongField& date = core::tables().ADRDAT.DATUM;
        // A calendar left with "Stop" answers 0: the date stays as it was
        // (blanking the entry still clears it).
        if (const std::int32_t chosen = core::PickDate("Kalender", 0, std::int32_t(date), 0))
            date = chosen;
        // display redraws the entry, which would otherwise still show the old date.
        w.display(f::Field(1));
        // The keyboard goes back to the date, not to the calendar's button:
        // what is typed next changes the date, and Tab goes on from it.
        w.select(f::Field(1));
    });
}

void UpdateAdrUser()
{
    core::Tables& t = core::tables();
    core::RecordFormDecl form = EntryFormDecl(userWindow());
    // The lookup table is used along with ADRUSER, since the drop list reads its BESCHREIBUNG
    // values and offers UpdateAdrAddFields as its add form.
    form.otherTables = {TableId::AdressAddFields};
    form.deleteVariant = core::DeleteVariant::AtOpenUnasked;
    form.resizable = true;
    core::DropListDecl names;
    names.control = f::Field(0);
    names.lookup = TableId::AdressAddFields;
    names.field = "BESCHREIBUNG";
    names.formField = t.ADRUSER.BESCHREIBUNG;
    names.addForm = lookups::UpdateAdrAddFields;
    form.dropLists = {names};
    core::RecordForm(UpdateAdrUserWindow(), std::move(form)).run();
}

namespace {
// The windows as the forms open them, for whoever walks all windows.
ui::DeclaredWindow declaredEntryForm(ui::WindowDecl (*window)(), const EntryWindowDecl& texts)
{
    // The titles come from the same description the running form uses, so the declared texts match
    // what it shows.
    return {window(), {}, {texts.title, texts.changeTitle, texts.deleteTitle}, true};
}
// Registered at program start. Each lambda builds its window only when asked, using the asking
// thread's tables.
const ui::WindowResource telResource("UpdateAdrTel", [] { return declaredEntryForm(UpdateAdrTelWindow, telWindow()); });
const ui::WindowResource faxResource("UpdateAdrFax", [] { return declaredEntryForm(UpdateAdrFaxWindow, faxWindow()); });
const ui::WindowResource emailResource("UpdateAdrEMail",
                                       [] { return declaredEntryForm(UpdateAdrEMailWindow, emailWindow()); });
const ui::WindowResource wwwResource("UpdateAdrWWW", [] { return declaredEntryForm(UpdateAdrWWWWindow, wwwWindow()); });
const ui::WindowResource bankResource("UpdateAdrBank",
                                      [] { return declaredEntryForm(UpdateAdrBankWindow, bankWindow()); });
const ui::WindowResource eventResource("UpdateAdrEvent",
                                       [] { return declaredEntryForm(UpdateAdrEventWindow, eventWindow()); });
const ui::WindowResource userResource("UpdateAdrUser",
                                      [] { return declaredEntryForm(UpdateAdrUserWindow, userWindow()); });
} // namespace

} // namespace addresses
