#include "core/familiendaten.h"

#include <string>

#include "core/forms/controls.h"
#include "core/forms/recordform.h"
#include "core/integrity.h"
#include "core/stockmessages.h"
#include "core/tables.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/resources.h"

namespace core {

namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace of = OwnerForm;

namespace {

// How long making the owner record waits for another station's transaction.
constexpr double kOwnerWaitSeconds = 2;

ui::WindowDecl ownerWindow()
{
    Tables& t = tables();
    ui::WindowDecl w = QuickWindow("Setup", 248, 203);
    auto& c = w.controls;
    c.push_back(Sheet(of::Sheet, {4, 4, 240, 176}));
    c.push_back(Tab(of::GeneralTab, of::Sheet, "Allgemein"));

    constexpr int promptX = 12, fieldX = 60, rowHeight = 15;
    int y = 24;
    // A prompt at `x` and its field on the current row.
    auto add = [&](int prompt, const char* text, int x, int width, ui::ControlDecl field) {
        c.push_back(Prompt(prompt, text, {x, y + 2, width, 10}, of::GeneralTab));
        c.push_back(std::move(field));
    };
    auto entry = [&](int number, runtime::VariableRef use, const char* picture, int x, int width) {
        return Entry(number, std::move(use), picture, {x, y, width, 12}, of::GeneralTab);
    };

    ui::ControlDecl sysId = entry(of::SysId, t.FAM.SYSID, "@n-13", fieldX, 56);
    sysId.flags = ui::Disabled | ui::Skip;
    add(of::SysIdPrompt, "Sys ID:", promptX, 46, sysId);
    y += rowHeight;

    ui::ControlDecl anrede = entry(of::Anrede, t.FAM.ANREDE, "@s10", fieldX, 60);
    anrede.kind = ui::ControlKind::Combo;
    anrede.value = "Herr|Frau";
    add(of::AnredePrompt, "Anrede:", promptX, 46, anrede);
    y += rowHeight;

    ui::ControlDecl land = entry(of::Bundesland, t.FAM.BUNDESLAND, "@s30", fieldX, 120);
    land.kind = ui::ControlKind::DropList;
    land.format = "120L(1)~Bundesland~@s30@";
    add(of::BundeslandPrompt, "Bundesland:", promptX, 46, land);
    c[c.size() - 2].kind = ui::ControlKind::String;
    y += rowHeight;

    struct TextRow {
        int prompt;
        const char* text;
        int field;
        runtime::VariableRef use;
        const char* picture;
        int width;
    };
    auto textRows = [&](std::initializer_list<TextRow> rows) {
        for (const TextRow& r : rows) {
            add(r.prompt, r.text, promptX, 46, entry(r.field, r.use, r.picture, fieldX, r.width));
            y += rowHeight;
        }
    };
    textRows({
        {of::VornamePrompt, "Vorname:", of::Vorname, t.FAM.VORNAME, "@s20", 90},
        {of::NamePrompt, "Name:", of::Name, t.FAM.NAME, "@s20", 90},
        {of::StrassePrompt, "Strasse:", of::Strasse, t.FAM.STRASSE, "@s25", 110},
    });

    // Postcode and town share a row, as on an envelope.
    ui::ControlDecl plz = entry(of::Plz, t.FAM.PLZ, "@s5", fieldX, 30);
    plz.tip = "Postleitzahl";
    add(of::PlzPrompt, "PLZ:", promptX, 46, plz);
    add(of::OrtPrompt, "Ort:", fieldX + 38, 16, entry(of::Ort, t.FAM.ORT, "@s25", fieldX + 56, 110));
    y += rowHeight;

    textRows({
        {of::TelPrompt, "Tel:", of::Tel, t.FAM.TEL, "@s20", 90},
        {of::FaxPrompt, "Fax:", of::Fax, t.FAM.FAX, "@s20", 90},
        {of::EmailPrompt, "e Mail:", of::Email, t.FAM.EMAIL, "@s40", 170},
    });

    ui::ControlDecl defaults = Tab(of::DefaultsTab, of::Sheet, "Vorgaben");
    defaults.flags = ui::Hidden;
    c.push_back(defaults);
    c.push_back(Button(of::Ok, "OK", {}, {150, 184, 45, 14}));
    // Esc presses "Abbrechen", which (as the close box) still writes the fields.
    c.push_back(Button(of::Cancel, "Abbrechen", {}, {199, 184, 45, 14}));
    c.back().flags |= ui::CancelButton;
    return w;
}

// The owner record into the buffer for the form, watched.
void readOwnerRecord(RecordForm& form)
{
    // Whatever the caller asked for, the one record is changed.
    form.procedure().LocalRequest = form.procedure().OpeningRequest = ChangeRecord;
    switch (ReadOwnerRecord()) {
    case OwnerRead: return;
    case OwnerReadFailed:
        // A read that failed must neither make a second owner record nor let
        // the form write its older buffer over the stored one.
        KeepLastError();
        ShowStockMessage1(35, tableLabel(TableId::Familie));
        break;
    default: ui::STOP(st::ERROR()); break;
    }
    form.GiveUpAtOpen();
}

// Writes the fields once more when the form closes, the one with the focus
// included, unless they hold what the file held when the form last read or
// wrote it.
void writeAtClosing(RecordForm& form)
{
    form.procedure().LocalResponse = RequestCancelled;
    if (!form.givenUp())
        form.TakeFocusedInput();
    if (form.givenUp() || !form.RecordChangedSinceRead())
        return;
    form.setWaitCursor(true);
    UpdateRelatedFamilie(0);
    form.setWaitCursor(false);
}

const ui::WindowResource resource("FamilienDaten", [] { return ui::DeclaredWindow{ownerWindow()}; });

// Sets the error a step failed with again after the rollback that ended
// its transaction (which clears it), so its message can show it.
int rolledBack(int code)
{
    const std::string driverCode = st::FILEERRORCODE(), driverText = st::FILEERROR();
    st::ROLLBACK();
    return st::setError(code, driverCode, driverText);
}

} // namespace

int ReadOwnerRecord()
{
    Tables& t = tables();
    st::TableFile& file = t.file(TableId::Familie);
    const auto readFirst = [&file] {
        file.set();
        file.watch();
        return file.next();
    };
    const int read = readFirst();
    if (read == st::NoError)
        return OwnerRead;
    // Only an empty table lacks the record.
    if (read != st::RecordNotAvailable)
        return OwnerReadFailed;
    // Looked for again and made inside one transaction: of stations that
    // found the table empty at once, the first makes the record and the
    // others, waiting for it, find it.
    if (st::LOGOUT(kOwnerWaitSeconds, {&file}) != st::NoError)
        return OwnerNotMade;
    file.set();
    int code = file.next();
    if (code == st::RecordNotAvailable) {
        t.FAM.clear();
        t.FAM.ANREDE = "Herr";
        t.FAM.EURODM = 1;
        code = file.add();
    }
    if (code != st::NoError) {
        rolledBack(code);
        return OwnerNotMade;
    }
    if (st::COMMIT() != st::NoError || readFirst() != st::NoError)
        return OwnerNotMade;
    return OwnerRead;
}

void FamilienDaten()
{
    Tables& t = tables();
    RecordFormDecl form;
    form.section = "FamilienDaten";
    form.table = TableId::Familie;
    form.otherTables = {TableId::LstParam};
    form.firstControl = of::SysIdPrompt;
    form.changeTitle = "Record Will Be Changed";
    form.keepWindowTitle = true;
    form.saveButton = of::Ok;
    form.cancelButton = of::Cancel;
    form.dataControls = {{of::SysId, "SYSID"},     {of::Anrede, "ANREDE"}, {of::Bundesland, "BUNDESLAND"},
                         {of::Vorname, "VORNAME"}, {of::Name, "NAME"},     {of::Strasse, "STRASSE"},
                         {of::Plz, "PLZ"},         {of::Ort, "ORT"},       {of::Tel, "TEL"},
                         {of::Fax, "FAX"},         {of::Email, "EMAIL"}};
    DropListDecl states;
    states.control = of::Bundesland;
    states.lookup = TableId::LstParam;
    states.key = "KEYBUNDESLAND";
    states.field = "BUNDESLAND";
    states.formField = t.FAM.BUNDESLAND;
    states.blankTakesFirst = true;
    // The state shown for a blank one is what OK stores. A form left
    // untouched otherwise writes nothing, so another station's form meets
    // no collision.
    states.takenFirstIsChange = false;
    form.dropLists = {states};
    form.opening = readOwnerRecord;
    form.closing = writeAtClosing;
    RecordForm(ownerWindow(), std::move(form)).run();
}

} // namespace core
