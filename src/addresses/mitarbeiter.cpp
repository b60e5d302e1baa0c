/*
 * Shows every contact in one list. BrowseMitarbeiter first admits one instance. It then wires a
 * ListEngine over the contact table, joined to the addresses by ADRESSNR, and a ListEdit with a
 * name locator and a number locator. A TabMarking follows the sheet, and the accept loop runs
 * after these. The sheet's selected tab decides the order: the Name tab gives order 1, any other
 * tab order 2, and a change of order clears the locator. The locator entry only takes text;
 * accepting it positions the list on that name.
 */
#include "addresses/mitarbeiter.h"

#include "core/forms/controls.h"
#include "core/forms/procedure.h"
#include "core/forms/tabmarking.h"
#include "core/instances.h"
#include "core/lists/listedit.h"
#include "core/lists/listengine.h"
#include "core/tables.h"
#include "runtime/storage/record.h"
#include "runtime/ui/events.h"
#include "runtime/ui/resources.h"

namespace addresses {

namespace ui = runtime::ui;
namespace w = MitarbeiterWindow;
using core::lists::LocatorKind;

namespace {

// The position of KEYNAME in options.orders, counted from 1; KEYANPRECHPARTNERNR is order 2.
constexpr int NameOrder = 1;

// The contact's address number white on green; the department and the
// position keep their colours but for the selected row.
constexpr const char* ListFormat =
    "40L(1)|FM~Adress Nr~@n-13@E(0FFFFFFH,08000H)35L(1)|FM~Anrede~@s10@33L(1)|FM~Titel~@s19@"
    "65L(1)|FM~Vorname~@s20@65L(1)|FM~Name~@s30@56L(1)|M~Abteilung~@s20@E(,,0FFFFFFH,0FF0000H)"
    "80L(1)|M~Position~@s20@E(,,0FFFFFFH,08000H)60L(1)|M~Telefon~@s20@60L(1)|M~Fax~@s20@60L(1)|M~eMail~@s40@";

// The group's entries show the joined address of the selected contact; Disabled and Skip keep them
// out of editing and out of the Tab sequence.
ui::ControlDecl addressEntry(int number, runtime::VariableRef use, std::string picture, ui::DialogRect at)
{
    ui::ControlDecl entry = core::Entry(number, std::move(use), std::move(picture), at, w::AddressGroup);
    entry.flags |= ui::Disabled | ui::Skip;
    return entry;
}

} // namespace

ui::WindowDecl BrowseMitarbeiterWindow()
{
    core::Tables& t = core::tables();
    ui::WindowDecl window = core::QuickWindow("Ansprechpartner/Kontakte", 312, 211);
    window.icon = "Man1.ico";
    auto& c = window.controls;
    c.push_back(core::Group(w::AddressGroup, "Adressen-Zugehörigkeit", {4, 2, 304, 26}));
    c.push_back(core::Image(w::FindImage, "Find.ico", {10, 12, 10, 10}, w::AddressGroup));
    c.push_back(addressEntry(w::Vorname, t.ADR.VORNAME, "@s30", {24, 12, 80, 10}));
    c.push_back(addressEntry(w::Name, t.ADR.NAME, "@s20", {108, 12, 80, 10}));
    c.push_back(addressEntry(w::Firma, t.ADR.FIRMA, "@s40", {192, 12, 110, 10}));
    c.push_back(core::Sheet(w::Sheet, {4, 30, 304, 160}));
    c.push_back(core::Tab(w::NumberTab, w::Sheet, "AdressNr"));
    c.push_back(core::Tab(w::NameTab, w::Sheet, "Name"));
    // It starts with no variable; BrowseMitarbeiter later binds a getter and setter to it in place
    // of one.
    ui::ControlDecl locator = core::Entry(w::Locator, {}, "@s30", {10, 48, 120, 10}, w::NameTab);
    locator.flags |= ui::ReadOnly;
    locator.background = 0xC0C0C0; // grey: it shows what was typed, it takes no typing
    c.push_back(locator);

    ui::ControlDecl list;
    list.number = w::List;
    list.kind = ui::ControlKind::List;
    list.format = ListFormat;
    list.at = {10, 62, 292, 124};
    list.message = "Browsing Records";
    list.flags = ui::Immediate | ui::VerticalScroll | ui::HorizontalScroll | ui::AlertAllKeys;
    c.push_back(list);

    ui::ControlDecl close = core::IconButton(w::Close, "Exit3.ico", "Fenster schließen", {286, 193, 22, 16});
    close.action = ui::StandardAction::Close;
    c.push_back(close);
    return window;
}

void BrowseMitarbeiter()
{
    const core::SingleInstance instance(MitarbeiterKind);
    if (!instance.admitted()) {
        // The open contacts list stays the only one; this start hands back
        // its response and shows nothing.
        core::WindowProcedure refused(BrowseMitarbeiterWindow(), {"BrowseMitarbeiter", {}, 0});
        refused.CloseProcedureWindow();
        return;
    }
    core::Tables& t = core::tables();
    auto& ans = t.ANS12;
    auto& adr = t.ADR;
    ui::WindowDecl decl = BrowseMitarbeiterWindow();

    // These pointers start as null because the lambdas below are built before the procedure and
    // the ListEdit exist; every lambda checks for null.
    core::WindowProcedure* self = nullptr;
    core::lists::ListEdit* edit = nullptr;
    std::string typed; // the locator entry's text as last accepted
    // It is false until the window is open, so the engine's first order is 2; after that it is
    // true only while NameTab is the selected tab.
    auto nameOrder = [&self] {
        return self && self->window().isOpen()
               && runtime::valueToNumber(self->window().property(w::Sheet, ui::Property::Selected)) == w::NameTab;
    };

    core::lists::ListOptions options;
    options.listControl = w::List;
    // The contact fields come first, then the joined address's NAME, VORNAME and FIRMA, which the
    // disabled entries show, then the two key numbers.
    options.displayFields = {&ans.ADRESSNR, &ans.ANREDE, &ans.TITEL,    &ans.VORNAME,  &ans.NAME,
                             &ans.ABTEILUNG, &ans.POSITION, &ans.TELEFON, &ans.FAX,     &ans.EMAIL,
                             &adr.NAME,      &adr.VORNAME,  &adr.FIRMA,   &ans.ANSPRECHPARTNERNR, &adr.ADRESSNR};
    options.orders = {{&ans.KEYNAME, true}, {&ans.KEYANPRECHPARTNERNR, true}};
    options.selectedOrder = [&] { return nameOrder() ? NameOrder : 2; };
    // For each contact row, the join reads the address whose KEYADRESSNR matches the contact's
    // ADRESSNR into t.ADR.
    options.joinTable = &t.file(core::TableId::Adressen);
    options.joinKey = &adr.KEYADRESSNR;
    options.joinLink = {&ans.ADRESSNR};
    // Another order starts its locator afresh.
    options.orderChanged = [&] {
        if (edit)
            edit->clearLocator();
    };
    core::lists::ListEngine list(t.file(core::TableId::Ansprechpartner), options);

    // Adds what the static declaration cannot hold: the engine as the list's source and the
    // locator's getter and setter.
    for (ui::ControlDecl& control : decl.controls) {
        if (control.number == w::List)
            control.from = &list;
        if (control.number == w::Locator)
            control.use = runtime::VariableRef(
                [&]() -> runtime::Value {
                    // The getter shows the locator text only while the locator belongs to the name
                    // order, so in number order the entry is blank; the setter only records the
                    // text for the Accepted handler.
                    return edit && edit->locatorOrder() == NameOrder ? edit->locator().text() : std::string();
                },
                [&](const runtime::Value& v) { typed = runtime::valueToText(v); });
    }

    core::WindowProcedure procedure(std::move(decl),
                                    {"BrowseMitarbeiter", {core::TableId::Adressen, core::TableId::Ansprechpartner},
                                     w::List, true});
    // Set here, before attach, so nameOrder and selectedOrder can see the window from this point
    // on.
    self = &procedure;
    list.attach(procedure.window(), [&] { return procedure.ForceRefresh; }, [&] { procedure.RedisplayWindow(); });
    procedure.checkLists = [&] { list.RedisplayStep(); };
    procedure.syncLists = [&] { core::lists::SyncAllLists({&list}); };

    core::lists::ListEditOptions editOptions;
    editOptions.listControl = w::List;
    editOptions.doubleClick = core::lists::DoubleClick::NewSelection;
    editOptions.editMenu = false;
    // In the same sequence as options.orders: an incremental locator on NAME for order 1 and a
    // first-letter locator on ANSPRECHPARTNERNR for order 2.
    editOptions.locators = {{LocatorKind::Incremental, &ans.NAME}, {LocatorKind::FirstLetter, &ans.ANSPRECHPARTNERNR}};
    core::lists::ListEdit listEdit(list, t.file(core::TableId::Ansprechpartner), procedure, editOptions);
    edit = &listEdit;

    core::TabMarking marking(procedure.window(), w::Sheet);
    procedure.setUp = [&] {
        // The list opens in number order.
        procedure.window().setProperty(w::Sheet, ui::Property::Selected, std::int64_t(w::NumberTab));
        marking.mark();
        listEdit.attach();
    };
    procedure.OpenProcedureWindow();
    if (!procedure.windowOpened())
        return;

    while (procedure.accept()) {
        ui::Window& window = procedure.window();
        const int event = ui::EVENT();
        const int field = ui::FIELD();
        // A tab change can change the order; RedisplayWindow lets the engine pick it up, and on a
        // new selection the focus goes back to the list.
        if (field == w::Sheet) {
            if (event == ui::EVENT::NewSelection) {
                marking.moved();
                procedure.RedisplayWindow();
                window.select(w::List);
            } else if (event == ui::EVENT::Accepted || event == ui::EVENT::TabChanging
                       || event == ui::EVENT::Selected) {
                procedure.RedisplayWindow();
            }
            // Sheet events never reach ListEdit.
            continue;
        }
        if (field == w::Locator && event == ui::EVENT::Accepted) {
            // fitText fits the typed text to NAME's width; a text of blanks only is ignored, so
            // accepting an empty entry leaves the list where it was.
            const std::string text = runtime::storage::fitText(typed, ans.NAME.size());
            if (text.find_first_not_of(' ') != std::string::npos) {
                // The name is put into the buffer before PositionList, which is given no other key
                // value.
                ans.NAME = text;
                list.PositionList(2);
                // Keeps the ListEdit locator in step, so the entry's getter shows the accepted
                // text.
                listEdit.setLocatorText(text);
                window.select(w::List);
                list.QueueRowSelected();
            }
            continue;
        }
        // Every other event goes to ListEdit.
        listEdit.TakeEvent();
        // The locator entry takes typing only while the name order has rows.
        if (procedure.window().isOpen() && nameOrder()) {
            // In number order, the entry's enabled state is left as it was.
            if (list.RecordsInQueue() > 0)
                procedure.window().enable(w::Locator);
            else
                procedure.window().disable(w::Locator);
        }
    }
}

namespace {
// The window as its procedure opens it, for whoever walks all windows.
const ui::WindowResource resource("BrowseMitarbeiter", BrowseMitarbeiterWindow);
} // namespace

} // namespace addresses
