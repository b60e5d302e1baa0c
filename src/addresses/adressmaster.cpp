/*
 * Builds and runs the master-detail address window: a main address list on four tabs, with nine
 * child lists (contacts, phone, fax, eMail, web, dates, user data, bank, postal) that follow
 * whichever address is selected. The window builders lay out the controls. MasterLists owns the
 * main AddressList and the AdressChildList objects, adds their sources to the declaration, and
 * chains into the procedure's hooks so that every child list redisplays after the main list moves.
 * The selected address lives in the shared record buffers from core::tables(), which both the
 * children and the read-only detail fields read. AdressMaster declares the window, builds the
 * procedure, attaches the lists, and then routes each event to the sheet, a child list, the local
 * buttons or the main list, in that order.
 */
#include "addresses/adressmaster.h"

#include <memory>
#include <vector>

#include "addresses/addresslist.h"
#include "addresses/addresslistrules.h"
#include "addresses/dialling.h"
#include "addresses/masterchildlists.h"
#include "addresses/primary.h"
#include "core/forms/controls.h"
#include "core/forms/procedure.h"
#include "core/information.h"
#include "core/tables.h"
#include "runtime/storage/errors.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/resources.h"

namespace addresses {

namespace st = runtime::storage;
namespace ui = runtime::ui;
namespace w = MasterWindow;
using core::TableId;

namespace MasterWindow {

// Maps each child kind to its list control and its insert button; the change and delete buttons
// follow from the insert number. Phone, for example, gives list PhoneList with buttons 91, 92 and
// 93. Every list needs an existing owning address before it takes entries.
ChildListControls ChildControls(ChildKind kind)
{
    ChildListControls c;
    c.label = MasterChildList(kind).label;
    c.ownerMustExist = true;
    switch (kind) {
    case ChildKind::Contact: c.list = ContactList; c.insertButton = 16; break;
    case ChildKind::Phone: c.list = PhoneList; c.insertButton = 91; break;
    case ChildKind::Fax: c.list = FaxList; c.insertButton = 95; break;
    case ChildKind::EMail: c.list = EMailList; c.insertButton = 105; break;
    case ChildKind::Web: c.list = WebList; c.insertButton = 108; break;
    case ChildKind::Date: c.list = DateList; c.insertButton = 157; break;
    case ChildKind::User: c.list = UserList; c.insertButton = 160; break;
    case ChildKind::Bank: c.list = BankList; c.insertButton = 133; break;
    case ChildKind::Postal: c.list = PostalList; c.insertButton = 118; break;
    }
    // The three buttons of a list are numbered in a row.
    c.changeButton = c.insertButton + 1;
    c.deleteButton = c.insertButton + 2;
    return c;
}

// Gives the "P" (take as primary) button of a kind. Contact, Date and User have none, so they get
// 0, and the event loop skips 0 before it compares a field.
int PrimaryButton(ChildKind kind)
{
    switch (kind) {
    case ChildKind::Phone: return PrimaryPhone;
    case ChildKind::Fax: return PrimaryFax;
    case ChildKind::EMail: return PrimaryEMail;
    case ChildKind::Web: return PrimaryWeb;
    case ChildKind::Postal: return PrimaryPostal;
    case ChildKind::Bank: return PrimaryBank;
    default: return 0;
    }
}

} // namespace MasterWindow

namespace {

// Bare control of the given kind, with no text, flags or icon.
ui::ControlDecl control(int number, ui::ControlKind kind, ui::DialogRect at, int parent)
{
    ui::ControlDecl decl;
    decl.number = number;
    decl.kind = kind;
    decl.at = at;
    decl.parent = parent;
    return decl;
}

// A core::Button with an icon, placed under the given parent tab.
ui::ControlDecl button(int number, std::string text, std::string tip, std::string icon, ui::DialogRect at, int parent)
{
    ui::ControlDecl decl = core::Button(number, std::move(text), std::move(tip), at);
    decl.icon = std::move(icon);
    decl.parent = parent;
    return decl;
}

// An entry that shows a value of the selected address and takes no typing.
ui::ControlDecl display(int number, runtime::VariableRef use, std::string picture, ui::DialogRect at, int parent)
{
    ui::ControlDecl entry = core::Entry(number, std::move(use), std::move(picture), at, parent);
    // The entries are only shown: typing is refused, and Skip keeps the focus from stopping on
    // them.
    entry.flags |= ui::ReadOnly | ui::Skip;
    return entry;
}

// A child list box; the list gives it its format, rows and message.
ui::ControlDecl childList(ChildKind kind, ui::DialogRect at, int parent)
{
    // The format and message come from the kind's list declaration, and the control number from
    // ChildControls. Rows are supplied later, when MasterLists::declare sets the control's source.
    const AdressChildListDecl& decl = MasterChildList(kind);
    ui::ControlDecl list = control(w::ChildControls(kind).list, ui::ControlKind::List, at, parent);
    list.format = decl.format;
    list.message = decl.message;
    // Immediate lets the list report a new selection at once, so the dependent displays can follow
    // it.
    list.flags = ui::Immediate | ui::VerticalScroll | ui::HorizontalScroll;
    return list;
}

// Captions and tool tips for the insert, change and delete buttons of one child list.
struct ButtonTexts {
    const char* insert;
    const char* insertTip;
    const char* change;
    const char* changeTip;
    const char* remove;
    const char* removeTip;
};

// Puts a child list's three buttons either in a row (width 50, two units apart: x, x+52, x+104) or
// stacked (width 56, 16 units apart). Contacts are stacked at 370/179, so their buttons sit at y
// 179, 195 and 211.
void childButtons(std::vector<ui::ControlDecl>& c, ChildKind kind, const ButtonTexts& texts, int x, int y, int parent,
                  bool stacked = false)
{
    const ChildListControls controls = w::ChildControls(kind);
    // Stacked beside a list, a button may be as wide as its caption asks.
    const int width = stacked ? 56 : 50;
    const auto at = [&](int i) -> ui::DialogRect {
        return stacked ? ui::DialogRect{x, y + 16 * i, width, 14} : ui::DialogRect{x + (width + 2) * i, y, width, 14};
    };
    c.push_back(button(controls.insertButton, texts.insert, texts.insertTip, "Insert.ico", at(0), parent));
    c.push_back(button(controls.changeButton, texts.change, texts.changeTip, "Edit.ico", at(1), parent));
    c.push_back(button(controls.deleteButton, texts.remove, texts.removeTip, "Delete.ico", at(2), parent));
}

ui::ControlDecl primaryButton(ChildKind kind, std::string tip, ui::DialogRect at, int parent)
{
    return button(w::PrimaryButton(kind), "P", std::move(tip), "", at, parent);
}

// The address list with its sort tabs and sort choice, the category filter, the mark and edit
// buttons, the contact list, and the bottom row of action buttons.
void generalTab(std::vector<ui::ControlDecl>& c)
{
    const int tab = w::GeneralTab;
    // Eighteen tabs could never stand side by side: they scroll.
    ui::ControlDecl sortSheet = core::Sheet(w::SortSheet, {6, 18, 300, 32});
    sortSheet.flags = ui::HorizontalScroll;
    c.push_back(sortSheet);
    // Core::Sheet takes no parent, so the tab is set on the element just pushed.
    c.back().parent = tab;
    for (int sort = 1; sort <= SortTabCount; ++sort) {
        c.push_back(core::Tab(w::sortTab(sort), w::SortSheet, {}));
        c.push_back(core::Entry(w::sortEntry(sort), {}, {}, {12, 34, 120, 11}, w::sortTab(sort)));
    }
    c.push_back(control(w::SortPanel, ui::ControlKind::Group, {308, 16, 118, 34}, tab));
    ui::ControlDecl key = control(w::KeyImage, ui::ControlKind::Image, {312, 30, 12, 12}, tab);
    key.icon = "Key.ico";
    c.push_back(key);
    ui::ControlDecl sort = control(w::SortChoice, ui::ControlKind::DropList, {326, 30, 96, 12}, tab);
    sort.visibleRows = 18;
    c.push_back(sort);

    c.push_back(control(w::List, ui::ControlKind::List, {6, 52, 420, 80}, tab));

    c.push_back(control(w::FilterPanel, ui::ControlKind::Group, {4, 132, 424, 20}, tab));
    c.push_back(core::Prompt(w::FilterLabel, "Kategorie-Filter", {8, 139, 58, 9}, tab));
    ui::ControlDecl find = control(w::FindImage, ui::ControlKind::Image, {66, 138, 10, 10}, tab);
    find.icon = "C:\\ICONS\\Find.ico";
    c.push_back(find);
    ui::ControlDecl category = control(w::CategoryChoice, ui::ControlKind::DropList, {78, 137, 90, 12}, tab);
    category.tip = "Kategoriefilter ";
    category.visibleRows = 15;
    c.push_back(category);
    // Both filter images share one place; which of the two is visible is left to the address list,
    // which receives both numbers through listControls.
    for (const auto& [number, icon] : {std::pair{w::FilterOff, "OFF.ICO"}, std::pair{w::FilterOn, "ON.ICO"}}) {
        ui::ControlDecl image = control(number, ui::ControlKind::Image, {170, 138, 10, 10}, tab);
        image.icon = icon;
        c.push_back(image);
    }
    ui::ControlDecl emergency = control(w::Emergency, ui::ControlKind::Check, {186, 137, 56, 12}, tab);
    emergency.text = "Notfall";
    emergency.tip = "Notfall Adressen";
    emergency.icon = "Mark2.ico";
    c.push_back(emergency);

    // Editing and marking the addresses; printing and export stand in the
    // bottom row, so each caption has the width it needs.
    const int y = 154;
    c.push_back(button(w::Insert, "&Einfügen", "Daten erfassen", "Insert.ico", {6, y, 50, 14}, tab));
    c.push_back(button(w::Change, "&Bearbeiten", "Daten bearbeiten", "Edit.ico", {58, y, 56, 14}, tab));
    c.push_back(button(w::Delete, "&Löschen", "Daten löschen", "Delete.ico", {116, y, 50, 14}, tab));
    c.push_back(button(w::Mark, "Markieren", "Markieren", "Vcrdown.ico", {190, y, 54, 14}, tab));
    c.push_back(button(w::Unmark, "Mark.entf.", "Markeirung entfernen", "Vcrup.ico", {246, y, 56, 14}, tab));
    c.push_back(button(w::MarkAll, "Alle Mark.", "Alle Markieren", "Next.ico", {304, y, 54, 14}, tab));
    c.push_back(button(w::UnmarkAll, "Alle entf.", "Alle Markierungen entfernen", "Vcrprior.ico", {360, y, 52, 14}, tab));

    c.push_back(core::Prompt(w::ContactsLabel, "Ansprechpartner/Kontakte", {6, 170, 120, 9}, tab));
    c.push_back(childList(ChildKind::Contact, {6, 179, 362, 52}, tab));
    childButtons(c, ChildKind::Contact,
                 {"&Einfügen", "Mitarbeiter/Kontakt erfassen", "&Bearbeiten", "Kontakt/Mitarbeiter- Daten bearbeiten",
                  "&Löschen", "Kontakt/Mitarbeiterdaten löschen?"},
                 370, 179, tab, true);

    const int y2 = 234;
    c.push_back(button(w::Dial, "Anrufen", "Anrufen", "Clear.ico", {6, y2, 48, 14}, tab));
    c.push_back(button(w::Select, "&Uebernehmen", "Aktuellen Datensatz übernehmen", "Select.ico", {56, y2, 72, 14}, tab));
    c.push_back(button(w::Refresh, "Ref.", "Tabellen- Refresh", "Refresh.ico", {130, y2, 36, 14}, tab));
    c.push_back(button(w::WordStart, "Word starten", "", "", {168, y2, 54, 14}, tab));
    c.push_back(button(w::WordEnd, "Word beenden", "", "", {224, y2, 56, 14}, tab));
    c.push_back(button(w::Export, "Export", "Markierte Daten exportieren", "Last.ico", {282, y2, 44, 14}, tab));
    c.push_back(button(w::Print, "Drucken", "Drucken", "Print.ico", {328, y2, 46, 14}, tab));
    ui::ControlDecl exit = button(w::Exit, "Exit", "Fenster schließen", "Exit3.ico", {376, y2, 50, 14}, tab);
    // Close is the standard action, so Exit needs no case in the event loop.
    exit.action = ui::StandardAction::Close;
    c.push_back(exit);
}

// Primary communication values of the selected address, then the phone, fax, eMail and web lists.
// Tel, Fax and eMail show the copies in MasterDisplay, which rowLoaded refreshes; WWW is bound
// straight to the ADR record buffer.
void communicationTab(std::vector<ui::ControlDecl>& c, MasterDisplay& shown)
{
    core::Tables& t = core::tables();
    const int tab = w::CommunicationTab;
    c.push_back(core::Group(w::PrimaryGroup, "", {6, 18, 420, 52}, tab));
    // The numbers are wide enough for twenty digits.
    c.push_back(core::Prompt(74, "Tel:", {12, 30, 24, 9}, tab));
    c.push_back(display(w::PTel, shown.PTEL, "@s20", {38, 29, 90, 10}, tab));
    c.push_back(core::Prompt(76, "Fax:", {134, 30, 20, 9}, tab));
    c.push_back(display(w::PFax, shown.PFAX, "@s20", {156, 29, 90, 10}, tab));
    c.push_back(core::Prompt(78, "eMail:", {12, 43, 24, 9}, tab));
    c.push_back(display(w::PEmail, shown.PEMAIL, "@s40", {38, 42, 208, 10}, tab));
    c.push_back(core::Prompt(81, "WWW:", {12, 56, 24, 9}, tab));
    ui::ControlDecl www = display(w::Www, t.ADR.WWW, "@s100", {38, 55, 380, 10}, tab);
    www.tip = "Primäre WEB Adresse";
    www.message = "Primäre WEB Adresse";
    c.push_back(www);
    c.push_back(control(80, ui::ControlKind::Box, {252, 27, 170, 26}, tab));
    c.push_back(core::Prompt(82, "Kommunikation (Primäre Nummern und Adressen)", {256, 35, 164, 9}, tab));

    // The four lists in two rows of two: heading with its image, the list,
    // "P" beside it and its three buttons under it.
    const struct {
        ChildKind kind;
        int prompt;
        const char* heading;
        int image;
        const char* icon;
        int x, y, height;
        const char* primaryTip;
        ButtonTexts buttons;
    } blocks[] = {
        {ChildKind::Phone, 83, "Telefon:", 86, "Phone4.ico", 6, 74, 60, "Primäre Telefon-Nummer",
         {"&Einfügen", "Telefon-Nummern erfassen", "&Bearbeiten", "Telefonnummer bearbeiten", "&Löschen",
          "Telefon Nummer löschen?"}},
        {ChildKind::Fax, 87, "Fax:", 85, "Fax2.ico", 220, 74, 60, "Primäre Fax-Nummer",
         {"&Einfügen", "Fax-Nummer erfassen", "&Bearbeiten", "Fax-Nummer bearbeiten", "&Löschen", "Fax-Nummer löschen"}},
        {ChildKind::EMail, 98, "eMail:", 100, "Mail4.ico", 6, 164, 54, "Primäre eMail Adresse",
         {"&Einfügen", "eMail Adresse erfassen", "&Bearbeiten", "eMail Adresse bearbeiten", "&Löschen",
          "eMail Adresse löschen?"}},
        {ChildKind::Web, 101, "World Wide Web:", 99, "Globe6.ico", 220, 164, 54, "Primäre Web Adresse",
         {"&Einfügen", "Web Adresse erfassen", "&Bearbeiten", "Web Adresse bearbeiten", "&Löschen",
          "Web Adresse löschen?"}},
    };
    // Each block places its heading 14 units right of its 10-wide image. The list sits 10 units
    // below the heading, the 14-wide "P" button 2 units right of the 190-wide list, and the
    // buttons 2 units below the list. For the phone block at 6/74 with height 60, that gives a
    // list at y 84 and buttons at y 146.
    for (const auto& b : blocks) {
        c.push_back(core::Prompt(b.prompt, b.heading, {b.x + 14, b.y, 80, 9}, tab));
        ui::ControlDecl image = control(b.image, ui::ControlKind::Image, {b.x, b.y - 1, 10, 10}, tab);
        image.icon = b.icon;
        c.push_back(image);
        c.push_back(childList(b.kind, {b.x, b.y + 10, 190, b.height}, tab));
        c.push_back(primaryButton(b.kind, b.primaryTip, {b.x + 192, b.y + 10, 14, 14}, tab));
        childButtons(c, b.kind, b.buttons, b.x, b.y + 12 + b.height, tab);
    }
    // Beside the telephone list's own buttons.
    c.push_back(button(w::DialPhone, "Anrufen", "Anrufen/Verbindung herstellen", "Clear.ico", {162, 146, 52, 14}, tab));
    // The browser opens the selected web entry; it sits at the right end of the web list's button
    // row (y 164+12+54 = 230).
    c.push_back(button(w::Browser, "Browser", "Browser starten", "", {378, 230, 48, 14}, tab));
}

// Left group: the primary postal address, with seven display lines from y 30 in steps of 12,
// ending at y 102. Right group: the primary bank details. Below them come the postal and bank
// child lists, with the bank entry's notes.
void postalTab(std::vector<ui::ControlDecl>& c, MasterDisplay& shown)
{
    core::Tables& t = core::tables();
    auto& adr = t.ADR;
    const int tab = w::PostalTab;
    c.push_back(core::Group(114, "[Primäre Anschrift]", {6, 18, 206, 98}, tab));
    struct Line {
        int prompt;
        const char* text;
        int entry;
        runtime::VariableRef use;
        const char* picture;
        int width;
    };
    const Line address[] = {
        {136, "Land:", w::Land, adr.LANDESID, "@s5", 30},
        {138, "Bundesland:", w::Bundesland, adr.BUNDESLAND, "@s30", 140},
        {140, "Strasse:", w::Strasse, adr.STRASSE, "@s30", 140},
        {142, "Strasse 2:", w::Strasse2, adr.STRASSE2, "@s30", 140},
        {115, "PLZ:", w::PPlz, shown.PPLZ, "@s5", 30},
        {144, "Postf:", w::Postfach, adr.POSTFACH, "@s10", 60},
        {146, "Ort:", w::POrt, shown.PORT, "@s30", 140},
    };
    int y = 30;
    for (const Line& line : address) {
        c.push_back(core::Prompt(line.prompt, line.text, {12, y + 1, 48, 9}, tab));
        c.push_back(display(line.entry, line.use, line.picture, {62, y, line.width, 10}, tab));
        y += 12;
    }
    // The postal code entry was pushed by the loop above, so it is found in the vector and given
    // its tip and message there.
    for (ui::ControlDecl& decl : c)
        if (decl.number == w::PPlz)
            decl.tip = decl.message = "Pseudo PLZ";

    c.push_back(core::Group(121, "[Primäre Bankverbindung]", {218, 18, 208, 98}, tab));
    const Line bank[] = {
        {123, "Bank :", w::Bank, adr.BANKVERBINDUNG1, "@s30", 140},
        {125, "BLZ :", w::Blz, adr.BLZ1, "@s20", 90},
        {129, "Kto Nr :", w::KontoNr, adr.KTONR1, "@s20", 90},
    };
    // The bank lines start again at the top of their group: y 30, 42 and 54.
    y = 30;
    for (const Line& line : bank) {
        c.push_back(core::Prompt(line.prompt, line.text, {224, y + 1, 40, 9}, tab));
        c.push_back(display(line.entry, line.use, line.picture, {266, y, line.width, 10}, tab));
        y += 12;
    }
    c.push_back(control(131, ui::ControlKind::Box, {224, 70, 196, 40}, tab));
    c.push_back(core::Prompt(132, "Primäre Bankverbindung", {230, 86, 120, 9}, tab));

    c.push_back(childList(ChildKind::Postal, {6, 120, 190, 104}, tab));
    c.push_back(primaryButton(ChildKind::Postal, "Primäre Adresse", {198, 120, 14, 14}, tab));
    childButtons(c, ChildKind::Postal,
                 {"Einfügen", "Anschrift erfassen", "Bearbeiten", "Anschrift bearbeiten", "Löschen",
                  "Anschrift löschen ?"},
                 6, 228, tab);

    c.push_back(childList(ChildKind::Bank, {218, 120, 190, 64}, tab));
    c.push_back(primaryButton(ChildKind::Bank, "Primäre Bankverbindung", {410, 120, 14, 14}, tab));
    // The notes of the bank entry in the ADRBANK buffer (up to 200 characters), shown and skipped
    // like the display entries.
    ui::ControlDecl notes = core::MemoBox(w::BankNotes, t.ADRBANK.NOTIZEN, 200, {218, 186, 208, 38}, tab);
    notes.tip = "Konto Anmerkungen";
    notes.flags |= ui::ReadOnly | ui::Skip;
    c.push_back(notes);
    childButtons(c, ChildKind::Bank,
                 {"Erfassen", "Bankverbindung erfassen", "Bearbeiten", "Bankverbindung bearbeiten", "Löschen",
                  "Bankverbindung löschen?"},
                 218, 228, tab);
}

// Events and user-defined data as two side-by-side child lists, with the address's notes
// underneath.
void otherTab(std::vector<ui::ControlDecl>& c)
{
    core::Tables& t = core::tables();
    const int tab = w::OtherTab;
    c.push_back(control(150, ui::ControlKind::Group, {4, 16, 424, 232}, tab));
    const struct {
        int image;
        const char* icon;
        int text;
        const char* label;
        int x;
    } heads[] = {{151, "Birthd1.ico", 152, "Ereignisse/Events", 6}, {154, "Cube1.ico", 153, "Benutzerdefinierte Daten", 218}};
    for (const auto& head : heads) {
        ui::ControlDecl image = control(head.image, ui::ControlKind::Image, {head.x, 20, 10, 10}, tab);
        image.icon = head.icon;
        c.push_back(image);
        c.push_back(core::Prompt(head.text, head.label, {head.x + 14, 21, 120, 9}, tab));
    }
    c.push_back(childList(ChildKind::Date, {6, 32, 206, 96}, tab));
    childButtons(c, ChildKind::Date,
                 {"Einfügen", "Ereignis erfassen", "Bearbeiten", "Ereignis bearbeiten", "Löschen",
                  "Ereignis löschen?"},
                 6, 130, tab);
    c.push_back(childList(ChildKind::User, {218, 32, 208, 96}, tab));
    childButtons(c, ChildKind::User,
                 {"Einfügen", "Benutzerdefinierte Daten erfassen", "Bearbeiten", "Benutzerdefinierte Daten bearbeiten",
                  "Löschen", "Benutzerdefinierte Daten löschen ?"},
                 218, 130, tab);
    ui::ControlDecl memo = control(163, ui::ControlKind::Image, {6, 150, 10, 10}, tab);
    memo.icon = "Memo.ico";
    c.push_back(memo);
    c.push_back(core::Prompt(164, "Notizen (beliebig)", {20, 151, 120, 9}, tab));
    // Address notes of up to 1000 characters; read-only, yet unlike the bank notes still reachable
    // with the tab key.
    ui::ControlDecl notes = core::MemoBox(w::Notes, t.ADR.NOTIZEN, 1000, {6, 162, 420, 82}, tab);
    notes.flags |= ui::ReadOnly;
    c.push_back(notes);
}

// Hands the address list the numbers of the controls it drives, so it can find them in this
// window's layout.
AddressListControls listControls()
{
    AddressListControls c;
    c.list = w::List;
    c.sheet = w::SortSheet;
    // Sort tab numbers start at 1, while the arrays start at 0.
    for (int tab = 1; tab <= SortTabCount; ++tab) {
        c.tabs[std::size_t(tab - 1)] = w::sortTab(tab);
        c.entries[std::size_t(tab - 1)] = w::sortEntry(tab);
    }
    c.sortChoice = w::SortChoice;
    c.categoryChoice = w::CategoryChoice;
    c.emergency = w::Emergency;
    c.filterOff = w::FilterOff;
    c.filterOn = w::FilterOn;
    c.insertButton = w::Insert;
    c.changeButton = w::Change;
    c.deleteButton = w::Delete;
    c.selectButton = w::Select;
    c.markButton = w::Mark;
    c.unmarkButton = w::Unmark;
    c.markAllButton = w::MarkAll;
    c.unmarkAllButton = w::UnmarkAll;
    c.exportButton = w::Export;
    c.printButton = w::Print;
    c.dialButton = w::Dial;
    return c;
}

// Strips trailing blanks. If the text is all blanks, find_last_not_of gives npos and npos+1 wraps
// to 0, so the string becomes empty: "Meier  " gives "Meier", "   " gives "".
std::string clipped(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

// Builds the window declaration with controls only: rows, sources and columns are added later by
// MasterLists::declare. The display entries are bound to members of shown, so shown must outlive
// the window.
ui::WindowDecl AdressMasterWindow(MasterDisplay& shown)
{
    ui::WindowDecl window = core::QuickWindow("Master-Detail Tabelle Adressen", 432, 252);
    window.font.face = "Arial";
    window.font.size = 8;
    window.icon = "Phone3.ico";
    window.timer = 500;
    auto& c = window.controls;
    // Tab order follows push order: the Kommunikation tab comes before Anschrift/Bank, although
    // the builders below run in a different order.
    c.push_back(core::Sheet(w::Sheet, {2, 2, 428, 248}));
    c.push_back(core::Tab(w::GeneralTab, w::Sheet, "&Allgemein"));
    c.push_back(core::Tab(w::CommunicationTab, w::Sheet, "&Kommunikation"));
    c.push_back(core::Tab(w::PostalTab, w::Sheet, "Anschrift/&Bank"));
    c.push_back(core::Tab(w::OtherTab, w::Sheet, "&Sonstiges"));
    generalTab(c);
    communicationTab(c, shown);
    postalTab(c, shown);
    otherTab(c);
    return window;
}

// The extra columns load these detail fields together with each row, so that selecting a row fills
// the ADR buffer for the read-only detail entries.
MasterLists::MasterLists()
{
    core::Tables& t = core::tables();
    AddressListOptions options;
    options.controls = listControls();
    // The detail fields of the address that the row does not carry anyway.
    for (runtime::storage::FieldBase* field :
         std::initializer_list<runtime::storage::FieldBase*>{&t.ADR.WWW, &t.ADR.LANDESID, &t.ADR.BUNDESLAND,
                                                             &t.ADR.STRASSE2, &t.ADR.POSTFACH, &t.ADR.BANKVERBINDUNG1,
                                                             &t.ADR.BLZ1, &t.ADR.KTONR1, &t.ADR.NOTIZEN})
        options.extraColumns.push_back({field, {}});
    // This window never picks an address for a caller, so the select menu item and button are
    // hidden.
    options.menuSelectItem = false;
    options.hideSelectButton = true;
    // Captures this; the list is owned by list_, so it never outlives the callback's target.
    options.rowLoaded = [this](const core::lists::ListRow* row) { rowLoaded(row); };
    list_ = std::make_unique<AddressList>(std::move(options));
    // The children are kept in MasterListOrder, which also sets the order in which they take
    // events and redisplay.
    for (const ChildKind kind : MasterListOrder)
        children_.push_back(std::make_unique<AdressChildList>(MasterChildList(kind), w::ChildControls(kind)));
}

MasterLists::~MasterLists() = default;

// Finds the child list of a kind by linear search; a kind not in the list falls back to the first
// child.
AdressChildList& MasterLists::child(ChildKind kind)
{
    for (auto& c : children_)
        if (c->decl().kind == kind)
            return *c;
    return *children_.front();
}

// The primary values and the caption follow the selected address.
void MasterLists::rowLoaded(const core::lists::ListRow* row)
{
    // Copies the primary values from the ADR buffer, which the main list has just filled, into the
    // variables that the communication and postal tabs display.
    core::Tables& t = core::tables();
    shown_.PTEL = t.ADR.TEL.get();
    shown_.PFAX = t.ADR.FAX.get();
    shown_.PEMAIL = t.ADR.EMAIL.get();
    shown_.PPLZ = t.ADR.PLZ.get();
    shown_.PORT = t.ADR.ORT.get();
    // The caption is only set once the window exists; rows can load during setup before that.
    if (procedure_ && procedure_->window().isOpen()) {
        std::string caption = "[";
        // An ampersand in a name is text here, not a hot key.
        for (const char ch : row ? clipped(runtime::valueToText(row->columns[AddressRow::FullName])) : "")
            caption += ch == '&' ? std::string("&&") : std::string(1, ch);
        // With row "Müller & Sohn  " the group reads "[Müller && Sohn]", so the ampersand shows
        // instead of turning into a hot key. With no row it reads "[]".
        procedure_->window().setProperty(w::PrimaryGroup, ui::Property::Text, caption + "]");
    }
}

// Must run after the window declaration is built, because it sets the source only on child list
// controls already present in decl.controls.
void MasterLists::declare(ui::WindowDecl& decl)
{
    list_->declare(decl);
    for (ui::ControlDecl& control : decl.controls)
        for (auto& c : children_)
            if (control.number == c->controls().list)
                control.from = c->source();
}

// Stores the procedure for rowLoaded, then attaches the main list and each child. The procedure's
// hooks are replaced with wrappers that call the previous hook first.
void MasterLists::attach(core::WindowProcedure& procedure)
{
    procedure_ = &procedure;
    list_->attach(procedure);
    for (auto& c : children_)
        c->attach(procedure);
    // The child lists follow the main list: its step leaves the selected
    // address in the record buffer, from which each takes its owner.
    const std::function<void()> mainCheck = procedure.checkLists;
    // The previous checkLists and syncLists are called without a test, so they must be set by the
    // time attach runs; setUp is tested and may be empty.
    procedure.checkLists = [this, mainCheck] {
        mainCheck();
        followSelection();
    };
    // After a sync, each child list reads its selected record again into its own buffer.
    const std::function<void()> mainSync = procedure.syncLists;
    procedure.syncLists = [this, mainSync] {
        mainSync();
        for (auto& c : children_)
            c->FetchSelectedRecord();
    };
    // Keys can be bound only once the window is set up, so the children attach them here instead
    // of in attach.
    const std::function<void()> setUpMore = procedure.setUp;
    procedure.setUp = [this, setUpMore] {
        if (setUpMore)
            setUpMore();
        for (auto& c : children_)
            c->attachKeys();
    };
}

// Binds the names of the main list first, then those of each child.
void MasterLists::BindNames()
{
    list_->BindNames();
    for (auto& c : children_)
        c->BindNames();
}

// The main list steps first, because its step leaves the address in the record buffer from which
// the children take their owner.
void MasterLists::RedisplayStep()
{
    list_->engine().RedisplayStep();
    followSelection();
}

// Redisplays every child list for the address currently in the buffer.
void MasterLists::followSelection()
{
    for (auto& c : children_)
        c->RedisplayStep();
}

// Runs the window until it closes. lists must stay alive for the whole loop, since the procedure's
// hooks and the display entries refer to it.
void AdressMaster()
{
    core::Tables& t = core::tables();
    MasterLists lists;
    AddressList& list = lists.list();
    const auto& children = lists.children();
    auto child = [&](ChildKind kind) -> AdressChildList& { return lists.child(kind); };

    ui::WindowDecl decl = AdressMasterWindow(lists.shown());
    // Sources are set before the procedure takes the declaration by move.
    lists.declare(decl);

    // The procedure is opened with every table that the main list and its child lists read.
    core::WindowProcedure procedure(
        std::move(decl),
        {"AdressMaster",
         {TableId::AdressAdress, TableId::AdressBank, TableId::AdressDates, TableId::AdressEMail, TableId::AdressFax,
          TableId::AdressKategorie, TableId::AdressPhone, TableId::AdressUser, TableId::AdressWWW, TableId::Adressen,
          TableId::Ansprechpartner, TableId::Familie},
         0,
         true});
    // Attaching only after construction lets the lists wrap hooks the procedure has already set.
    lists.attach(procedure);

    // ForceRefresh makes the redisplay reload the rows instead of reusing the ones on hand.
    auto refresh = [&] {
        procedure.ForceRefresh = true;
        procedure.RedisplayWindow();
    };
    // The frame has read the selected records again before a button acts.
    // When one is gone or unreadable its buffer holds no stored record: the
    // button acts on nothing, and a record that is gone leaves its list.
    auto reread = [&](std::initializer_list<core::lists::ListEngine*> reads) {
        // Stops at the first record that cannot be read again, so a later list is not read for an
        // address that has vanished. The main list is passed first for this reason.
        for (core::lists::ListEngine* read : reads)
            if (!read->SelectedRecordRead(refresh))
                return false;
        return true;
    };
    // An empty child list has no entry to take, so the user gets a message and nothing is written.
    auto takeAsPrimary = [&](ChildKind kind) {
        core::lists::ListEngine& entries = child(kind).engine();
        if (entries.RecordsInQueue() == 0) {
            ui::MESSAGE(NoDataMessage, NoDataCaption);
            return;
        }
        if (!reread({&list.engine(), &entries}))
            return;
        // Works from the selected address and entry now in the buffers; the refresh then shows the
        // new primary values in the main list and on the tabs.
        StorePrimary(kind, t);
        refresh();
    };

    procedure.OpenProcedureWindow();
    // If the window could not open, there is no loop to run.
    if (!procedure.windowOpened())
        return;
    while (procedure.accept()) {
        ui::Window& window = procedure.window();
        const int event = ui::EVENT();
        const int field = ui::FIELD();
        // Sheet events only redisplay the window. Switching to the first tab also moves the focus
        // back to the address list.
        if (field == w::Sheet) {
            if (event == ui::EVENT::Accepted || event == ui::EVENT::NewSelection || event == ui::EVENT::TabChanging
                || event == ui::EVENT::Selected)
                procedure.RedisplayWindow();
            if (event == ui::EVENT::NewSelection
                && runtime::valueToNumber(window.property(w::Sheet, ui::Property::Selected)) == w::GeneralTab)
                window.select(w::List);
            continue;
        }
        // Each child list gets the event first; the first one that takes it ends the handling.
        bool taken = false;
        for (auto& c : children)
            if (c->TakeEvent()) {
                taken = true;
                break;
            }
        if (taken)
            continue;
        if (event == ui::EVENT::Accepted) {
            bool primary = false;
            // Primary buttons are compared only when non-zero, so kinds without a "P" button never
            // match field 0.
            for (const ChildKind kind : MasterListOrder)
                if (w::PrimaryButton(kind) != 0 && field == w::PrimaryButton(kind)) {
                    takeAsPrimary(kind);
                    primary = true;
                }
            if (primary)
                continue;
            switch (field) {
            case w::Refresh: refresh(); continue;
            // Both only re-read the selected records, which the frame has done.
            case w::WordStart:
            case w::WordEnd: continue;
            // Dials the selected phone entry's number from the ADRPHO buffer, but only when the
            // phone list has rows and that row can be read again.
            case w::DialPhone:
                if (child(ChildKind::Phone).engine().RecordsInQueue() > 0 && reread({&child(ChildKind::Phone).engine()}))
                    Dial(t.ADRPHO.NUMMER.get(), core::VersionText);
                continue;
            // Opens the selected web entry's URL from the ADRWEB buffer, under the same conditions
            // as dialling.
            case w::Browser:
                if (child(ChildKind::Web).engine().RecordsInQueue() > 0 && reread({&child(ChildKind::Web).engine()}))
                    OpenWebAddress(t.ADRWEB.URL.get());
                continue;
            default: break;
            }
        }
        // Every event not taken above, accepted or not, goes to the main address list.
        list.TakeEvent();
    }
}

namespace {
// The window with the lists' tabs and columns, as its procedure opens it,
// for whoever walks all windows.
const ui::WindowResource resource("AdressMaster", [] {
    // The shared pointer keeps the lists, and with them the MasterDisplay the display entries are
    // bound to, alive as long as the declared window.
    auto lists = std::make_shared<MasterLists>();
    ui::DeclaredWindow declared{AdressMasterWindow(lists->shown()), lists};
    // Declared in the same order as in AdressMaster, so the walked window carries the same list
    // sources.
    lists->declare(declared.decl);
    return declared;
});
} // namespace

} // namespace addresses
