/*
 * Builds and runs the main address form: a seven-tab window over the Adressen record. Its tabs
 * hold the record's own fields next to child lists of postal addresses, phones, faxes, e-mails,
 * web addresses, bank accounts, contacts, user data and dates. UpdateAdressenWindow lays out the
 * controls through per-tab helpers. UpdateAdressen creates one AdressChildList per declared list,
 * binds each list control to that list's source, fills a RecordFormDecl and runs core::RecordForm
 * with an event handler. The lists attach to the form's procedure, which calls them to redisplay
 * and to refetch their selections. The handler lets the lists take each event first, then deals
 * with the tab highlight, the salutation button, dialling, the browser, the "P" buttons and drops
 * that make a child row primary.
 */
#include "addresses/adressform.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "addresses/briefanrede.h"
#include "addresses/dialling.h"
#include "addresses/primary.h"
#include "addresses/stamps.h"
#include "core/forms/recordform.h"
#include "core/forms/tabmarking.h"
#include "core/information.h"
#include "core/integrity.h"
#include "core/tables.h"
#include "lookups/anrede.h"
#include "lookups/kategorie.h"
#include "core/forms/controls.h"
#include "lookups/titel.h"
#include "runtime/storage/errors.h"
#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/events.h"
#include "runtime/ui/resources.h"

namespace addresses {

namespace st = runtime::storage;
namespace ui = runtime::ui;
namespace f = AdressForm;
using core::TableId;
using core::Button;
using core::Entry;
using core::Group;
using core::Image;
using core::Prompt;

namespace {

// Every combo is parented to GeneralTab. `picture` sets the entry's own picture, apart from
// `format`, which lays out the drop-down.
ui::ControlDecl combo(int number, runtime::VariableRef use, std::string picture, std::string format, ui::DialogRect at)
{
    ui::ControlDecl box = core::DropList(number, std::move(use), std::move(format), at, f::GeneralTab, true);
    box.picture = std::move(picture);
    return box;
}

// An empty `tip` leaves the tab with an empty tip.
ui::ControlDecl tab(int number, int sheet, std::string text, std::string tip = {})
{
    ui::ControlDecl t = core::Tab(number, sheet, std::move(text));
    t.tip = std::move(tip);
    return t;
}

// Sets `id` as the control's only drop id, replacing any it had. What a drop on the control does
// is chosen through kDropTargets and the WebButton case in UpdateAdressen.
ui::ControlDecl withDrop(ui::ControlDecl control, const char* id)
{
    control.dropIds = {id};
    return control;
}

// Sets the parent number, which places the control on that tab or sheet page.
ui::ControlDecl onTab(ui::ControlDecl control, int parent)
{
    control.parent = parent;
    return control;
}

// A child list with its buttons. `buttonsY` is the row of the buttons
// below it; `primaryTip` empty: no "P" button.
struct ListPlace {
    // Picks the list's declaration through ChildList and its control numbers through f::List and
    // the f::...Button functions.
    ChildKind kind;
    int parent;
    ui::DialogRect list;
    // The buttons' y; their x starts at the list's left edge.
    int buttonsY;
    const char* insertTip;
    const char* changeTip;
    const char* deleteTip;
    const char* primaryTip;
    bool primaryFirst; // the "P" button stands before the edit buttons
    const char* deleteText = "&Löschen";
};

// Pushes the list control first, then its buttons from left to right, each placed 2 units after
// the one before.
void addList(ui::WindowDecl& window, const ListPlace& place)
{
    const AdressChildListDecl& decl = ChildList(place.kind);
    ui::ControlDecl list;
    list.number = f::List(place.kind);
    list.kind = ui::ControlKind::List;
    list.format = decl.format;
    list.at = place.list;
    list.parent = place.parent;
    list.message = decl.message;
    // Combines immediate event reporting, a vertical scroll bar and reporting of all keys.
    list.flags = ui::Immediate | ui::VerticalScroll | ui::AlertAllKeys;
    list.dragId = decl.dragId;
    window.controls.push_back(list);

    int x = place.list.x;
    const int y = place.buttonsY;
    // `primaryTip` must point to a string; an empty one means no "P" button.
    const bool primary = place.primaryTip[0] != '\0';
    // Example for the phone list at x 10 with P first: P at 10 (width 14), Einfügen at 26,
    // Bearbeiten at 68 and Löschen at 110, ending at 150, the list's right edge.
    auto add = [&](ui::ControlDecl button, int width) {
        button.at = {x, y, width, 14};
        button.parent = place.parent;
        window.controls.push_back(button);
        x += width + 2;
    };
    if (primary && place.primaryFirst)
        add(Button(f::PrimaryButton(place.kind), "P", place.primaryTip, {}), 14);
    add(Button(f::InsertButton(place.kind), "&Einfügen", place.insertTip, {}), 40);
    add(Button(f::ChangeButton(place.kind), "&Bearbeiten", place.changeTip, {}), 40);
    add(Button(f::DeleteButton(place.kind), place.deleteText, place.deleteTip, {}), 40);
    if (primary && !place.primaryFirst)
        add(Button(f::PrimaryButton(place.kind), "P", place.primaryTip, {}), 14);
}

void generalTab(ui::WindowDecl& w, core::Adressen& r)
{
    // All controls here go on the general tab.
    const int p = f::GeneralTab;
    w.controls.push_back(Prompt(f::NumberPrompt, "System ID", {10, 24, 40, 10}, p));
    ui::ControlDecl number = Entry(f::Number, r.ADRESSNR, "@n-13", {52, 22, 56, 12}, p);
    // The address number is shown but cannot be typed over; the form numbers it under KEYADRESSNR.
    number.flags |= ui::ReadOnly;
    w.controls.push_back(number);
    w.controls.push_back(Prompt(f::InternIdPrompt, "Intern ID", {150, 24, 40, 10}, p));
    ui::ControlDecl internId = Entry(f::InternId, r.INTERNID, "@s20", {192, 22, 90, 12}, p);
    internId.message = "Interne Nummer";
    w.controls.push_back(internId);
    w.controls.push_back(Prompt(f::KategoriePrompt, "Kategorie", {10, 38, 40, 10}, p));
    w.controls.push_back(combo(f::Kategorie, r.KATEGORIE, "@s20", "80L@s20@", {52, 36, 96, 12}));

    w.controls.push_back(Group(f::FirmaBox, "Firma", {6, 50, 290, 64}, p));
    const int firmaPrompts[] = {f::Firma1Prompt, f::Firma2Prompt, f::Firma3Prompt, f::Firma4Prompt};
    const char* firmaTexts[] = {"Firma 1", "Firma 2", "Firma 3:", "Firma 4:"};
    runtime::VariableRef firmaFields[] = {r.FIRMA, r.FIRMA2, r.FIRMA3, r.FIRMA4};
    // The Firma rows step 13 from y 60, so Firma 4 sits at 99, inside the Firma group, which spans
    // 50 to 114.
    for (int i = 0; i < 4; ++i) {
        const int y = 60 + 13 * i;
        w.controls.push_back(Prompt(firmaPrompts[i], firmaTexts[i], {12, y + 2, 38, 10}, p));
        // The entry's number is its prompt's number plus one, as AdressForm numbers them.
        w.controls.push_back(Entry(firmaPrompts[i] + 1, firmaFields[i], "@s40", {52, y, 170, 12}, p));
    }

    w.controls.push_back(Group(f::PersonBox, "Group 8", {6, 114, 290, 66}, p));
    w.controls.push_back(Prompt(f::AnredePrompt, "Anrede", {12, 124, 38, 10}, p));
    w.controls.push_back(combo(f::Anrede, r.ANREDE, "@s10", "40L@s10@", {52, 122, 60, 12}));
    w.controls.push_back(Prompt(f::TitelPrompt, "Titel", {130, 124, 24, 10}, p));
    w.controls.push_back(combo(f::Titel, r.TITEL, "@s20", "80L@s20@", {156, 122, 96, 12}));
    // First name and name take as many characters as the fields hold: a
    // narrower entry would show a stored longer name cut.
    w.controls.push_back(Prompt(f::VornamePrompt, "Vorname", {12, 138, 38, 10}, p));
    w.controls.push_back(Entry(f::Vorname, r.VORNAME, "@s30", {52, 136, 100, 12}, p));
    w.controls.push_back(Prompt(f::NamePrompt, "Name", {160, 138, 24, 10}, p));
    w.controls.push_back(Entry(f::Name, r.NAME, "@s30", {186, 136, 106, 12}, p));
    w.controls.push_back(Prompt(f::AliasPrompt, "Alias", {12, 152, 38, 10}, p));
    w.controls.push_back(Entry(f::Alias, r.BUDDY, "@s20", {52, 150, 100, 12}, p));
    w.controls.push_back(Prompt(f::BriefanredePrompt, "Briefanrede", {12, 166, 38, 10}, p));
    w.controls.push_back(Entry(f::Briefanrede, r.BRIEFANREDE, "@s50", {52, 164, 218, 12}, p));
    // In UpdateAdressen, an Accepted event on this button runs GeneriereBriefanrede and redisplays
    // the Briefanrede entry.
    w.controls.push_back(onTab(Button(f::GenerateBriefanrede, "...", "Generiere Briefanrede", {274, 164, 16, 12}), p));

    const int suchPrompts[] = {f::Such1Prompt, f::Such2Prompt, f::Such3Prompt};
    const char* suchTexts[] = {"Suchbegriff 1:", "Suchbegriff 2:", "Suchbegriff 3:"};
    runtime::VariableRef suchFields[] = {r.SUCHBEGRIFF1, r.SUCHBEGRIFF2, r.SUCHBEGRIFF3};
    // Lays out three entries in two columns. i / 2 gives the rows 186, 186 and 199, and i % 2
    // gives the columns 10, 152 and 10. Example: Suchbegriff 3 sits at x 10, y 199.
    for (int i = 0; i < 3; ++i) {
        const int y = 186 + 13 * (i / 2);
        const int x = i % 2 == 0 ? 10 : 152;
        w.controls.push_back(Prompt(suchPrompts[i], suchTexts[i], {x, y + 2, 48, 10}, p));
        w.controls.push_back(Entry(suchPrompts[i] + 1, suchFields[i], "@s20", {x + 50, y, 86, 12}, p));
    }
}

void postalTab(ui::WindowDecl& w, core::Adressen& r)
{
    const int p = f::PostalTab;
    // The group accepts drops with the postal list's drop id. A drop there goes to DropAsPrimary
    // through kDropTargets.
    w.controls.push_back(withDrop(Group(f::PostalBox, "Primäre Anschrift", {6, 20, 290, 76}, p), "FromAdrAdrList"));
    const struct {
        int prompt;
        const char* text;
        runtime::VariableRef use;
        const char* picture;
        ui::DialogRect at;
        int promptX;
    } fields[] = {
        {f::LandPrompt, "Land", r.LANDESID, "@s5", {56, 30, 30, 12}, 12},
        {f::BundeslandPrompt, "Bundesland", r.BUNDESLAND, "@s30", {150, 30, 120, 12}, 104},
        {f::StrassePrompt, "Strasse", r.STRASSE, "@s30", {56, 43, 120, 12}, 12},
        {f::Strasse2Prompt, "Strasse 2:", r.STRASSE2, "@s30", {56, 56, 120, 12}, 12},
        {f::PlzPrompt, "PLZ", r.PLZ, "@s5", {56, 69, 30, 12}, 12},
        {f::PostfachPrompt, "Postfach", r.POSTFACH, "@s10", {150, 69, 50, 12}, 104},
        {f::OrtPrompt, "Ort", r.ORT, "@s30", {56, 82, 120, 12}, 12},
    };
    // Each prompt sits 2 units below its entry at its own x. The entry takes the prompt's number
    // plus one.
    for (const auto& field : fields) {
        w.controls.push_back(Prompt(field.prompt, field.text, {field.promptX, field.at.y + 2, 42, 10}, p));
        w.controls.push_back(Entry(field.prompt + 1, field.use, field.picture, field.at, p));
    }
    w.controls.push_back(Image(f::PostalImage, "Files5.ico", {8, 100, 16, 16}, p));
    w.controls.push_back(Prompt(f::PostalText, "Anschriften", {28, 104, 80, 10}, p));
    // The postal list puts its "P" button after the three edit buttons.
    addList(w, {ChildKind::Postal, p, {6, 118, 290, 74}, 196, "Anschrift erfassen", "Anschrift bearbeiten",
                "Anschrift löschen", "Primäre Anschrift", false});
}

void communicationTab(ui::WindowDecl& w, core::Adressen& r)
{
    const int p = f::CommunicationTab;
    w.controls.push_back(Group(f::CommunicationBox, "Kommunikation (primär)", {6, 20, 290, 62}, p));
    // Four lines inside the box, their prompts as wide as "WWW Adresse:" needs.
    // The telephone's prompt takes a dropped number; the entry itself does not.
    w.controls.push_back(withDrop(Prompt(f::TelPrompt, "Telefon", {12, 32, 52, 10}, p), "FromTelList"));
    w.controls.push_back(Entry(f::Tel, r.TEL, "@s20", {66, 30, 100, 12}, p));
    w.controls.push_back(withDrop(Prompt(f::FaxPrompt, "Fax", {12, 44, 52, 10}, p), "FromFaxList"));
    w.controls.push_back(withDrop(Entry(f::Fax, r.FAX, "@s20", {66, 42, 100, 12}, p), "FromFaxList"));
    w.controls.push_back(withDrop(Prompt(f::EMailPrompt, "eMail", {12, 56, 52, 10}, p), "FromEMailList"));
    w.controls.push_back(withDrop(Entry(f::EMail, r.EMAIL, "@s40", {66, 54, 170, 12}, p), "FromEMailList"));
    w.controls.push_back(withDrop(Prompt(f::WwwPrompt, "WWW Adresse:", {12, 68, 52, 10}, p), "FromWWWList"));
    ui::ControlDecl www = withDrop(Entry(f::Www, r.WWW, "@s100", {66, 66, 224, 12}, p), "FromWWWList");
    www.message = www.tip = "Primäre WEB Adresse";
    w.controls.push_back(www);

    // A second sheet inside the communication tab. It holds the Tel/Fax, eMail and WWW pages, each
    // parented to this inner sheet.
    ui::ControlDecl inner = core::Sheet(f::InnerSheet, {6, 86, 290, 126});
    inner.parent = p;
    w.controls.push_back(inner);
    w.controls.push_back(tab(f::PhoneFaxTab, f::InnerSheet, "Tel/&Fax"));
    w.controls.push_back(tab(f::EMailTab, f::InnerSheet, "&eMail"));
    w.controls.push_back(tab(f::WebTab, f::InnerSheet, "&WWW"));

    const int tf = f::PhoneFaxTab;
    w.controls.push_back(Image(f::PhoneImage, "Phone4.ico", {10, 102, 16, 14}, tf));
    w.controls.push_back(
        onTab(core::IconButton(f::DialButton, "Phone1.ico", "Verbindung herstellen", {28, 102, 18, 14}), tf));
    w.controls.push_back(Prompt(f::PhoneText, "Telefon-Liste", {50, 105, 80, 10}, tf));
    w.controls.push_back(Image(f::FaxImage, "Fax2.ico", {152, 102, 16, 14}, tf));
    w.controls.push_back(Prompt(f::FaxText, "Fax-Liste", {172, 105, 80, 10}, tf));
    // The phone and fax lists sit side by side at 140 units each, both with their "P" buttons
    // first and their buttons at y 194.
    addList(w, {ChildKind::Phone, tf, {10, 118, 140, 72}, 194, "Telefonnummer erfassen", "Telefonnummer bearbeiten",
                "Telefonnummer löschen?", "Primäre Telefon-Nummer", true});
    addList(w, {ChildKind::Fax, tf, {152, 118, 140, 72}, 194, "Faxnummer erfassen", "Faxnummer bearbeiten",
                "Faxnummer löschen?", "Primäre Fax-Nummer", true, "&Löschen "});

    const int te = f::EMailTab;
    w.controls.push_back(Image(f::MailImage, "Mail4.ico", {10, 102, 16, 14}, te));
    w.controls.push_back(Prompt(f::MailText, "eMail-Liste", {30, 105, 80, 10}, te));
    addList(w, {ChildKind::EMail, te, {10, 118, 282, 72}, 194, "eMail Adresse erfassen", "eMail Adresse bearbeiten",
                "eMail Adresse löschen?", "Primäre eMail Adresse", false});

    const int tw = f::WebTab;
    // The browser button also accepts drops from the web list. UpdateAdressen opens the dropped
    // text before it looks at the other drop targets.
    w.controls.push_back(
        withDrop(onTab(core::IconButton(f::WebButton, "Internet.ico", "WWW Browser starten", {10, 102, 18, 14}), tw),
                 "FromWWWList"));
    w.controls.push_back(Image(f::GlobeImage, "Globe6.ico", {32, 102, 16, 14}, tw));
    w.controls.push_back(Prompt(f::WebText, "WWW Adressen", {52, 105, 80, 10}, tw));
    addList(w, {ChildKind::Web, tw, {10, 118, 282, 72}, 194, "WWW Adresse erfassen", "WWW Adresse bearbeiten",
                "WWW Adresse löschen?", "Primäre Web-Site", false});
}

void bankTab(ui::WindowDecl& w, core::Adressen& r)
{
    const int p = f::BankTab;
    // The bank group takes drops from the bank list, which makes the dropped row the primary bank
    // account.
    w.controls.push_back(withDrop(Group(f::BankBox, "Primäre Bankverbindung", {6, 20, 290, 54}, p), "FromBankList"));
    w.controls.push_back(Prompt(f::BankPrompt, "Kreditinstitut", {12, 32, 54, 10}, p));
    w.controls.push_back(Entry(f::Bank, r.BANKVERBINDUNG1, "@s30", {70, 30, 130, 12}, p));
    w.controls.push_back(Prompt(f::BlzPrompt, "Bankleitzahl", {12, 45, 54, 10}, p));
    w.controls.push_back(Entry(f::Blz, r.BLZ1, "@s20", {70, 43, 90, 12}, p));
    w.controls.push_back(Prompt(f::KontoPrompt, "Konto Nr.", {12, 58, 54, 10}, p));
    w.controls.push_back(Entry(f::Konto, r.KTONR1, "@s20", {70, 56, 90, 12}, p));
    w.controls.push_back(Image(f::BankImage, "Home1.ico", {8, 78, 16, 16}, p));
    w.controls.push_back(Prompt(f::BankText, "Bankverbindungen", {28, 82, 80, 10}, p));
    // The bank list has the "P" button first, like phone and fax.
    addList(w, {ChildKind::Bank, p, {6, 96, 290, 96}, 196, "Bankverbindung erfassen", "Bankverbindung bearbeiten",
                "Bankverbindung löschen?", "Primäre Bankverbindung", true});
}

void otherTabs(ui::WindowDecl& w, core::Adressen& r)
{
    w.controls.push_back(Image(f::ContactImage, "Man1.ico", {8, 20, 16, 16}, f::ContactsTab));
    w.controls.push_back(Prompt(f::ContactText, "Kontakte/Ansprechpartner", {28, 24, 120, 10}, f::ContactsTab));
    // The empty primary tip gives the contacts, user and date lists no "P" button.
    addList(w, {ChildKind::Contact, f::ContactsTab, {6, 40, 290, 152}, 196, "Ansprechpartner/Kontakt erfassen",
                "Ansprechpartner/Kontakt bearbeiten", "Ansprechpartner/Kontakt löschen ?", "", false});

    w.controls.push_back(Image(f::UserImage, "Cube1.ico", {8, 20, 16, 16}, f::OtherTab));
    w.controls.push_back(Image(f::DateImage, "Birthd1.ico", {154, 20, 16, 16}, f::OtherTab));
    w.controls.push_back(Prompt(f::UserText, "Benutzer-definierte Daten", {28, 24, 120, 10}, f::OtherTab));
    w.controls.push_back(Prompt(f::DateText, "Ereignisse", {174, 24, 100, 10}, f::OtherTab));
    addList(w, {ChildKind::User, f::OtherTab, {6, 40, 144, 152}, 196, "Benutzer-definierte Daten erfassen",
                "Benutzer-definierte Daten bearbeiten", "Benutzer-definierte Daten löschen ?", "", false});
    addList(w, {ChildKind::Date, f::OtherTab, {154, 40, 142, 152}, 196, "Ereignisse erfassen", "Ereignisse bearbeiten",
                "Ereignisse löschen", "", false});

    w.controls.push_back(Image(f::NotesImage, "Memo.ico", {8, 20, 16, 16}, f::NotesTab));
    // No more than the memo holds.
    w.controls.push_back(core::MemoBox(f::Notes, r.NOTIZEN, 1000, {6, 40, 290, 170}, f::NotesTab));
}

// The six kinds that have a "P" button. The handler tries them in this order against the pressed
// button.
const ChildKind kPrimaryKinds[] = {ChildKind::Postal, ChildKind::Phone, ChildKind::Fax,
                                   ChildKind::EMail,  ChildKind::Web,   ChildKind::Bank};

// The drop targets of the primary fields: control, id, the kind of row.
struct DropTarget {
    int control;
    ChildKind kind;
};
// The Telefon prompt is a target but the Tel entry is not, matching the withDrop calls in
// communicationTab. Fax, e-mail and web take drops on both prompt and entry.
const DropTarget kDropTargets[] = {
    {f::PostalBox, ChildKind::Postal}, {f::TelPrompt, ChildKind::Phone}, {f::FaxPrompt, ChildKind::Fax},
    {f::Fax, ChildKind::Fax},          {f::EMailPrompt, ChildKind::EMail}, {f::EMail, ChildKind::EMail},
    {f::WwwPrompt, ChildKind::Web},    {f::Www, ChildKind::Web},         {f::BankBox, ChildKind::Bank},
};

} // namespace

// The seven tabs are pushed before the per-tab helpers add controls parented to them. The Save and
// Cancel buttons and the trash image lie below the sheet at y 222.
ui::WindowDecl UpdateAdressenWindow()
{
    core::Adressen& r = core::tables().ADR;
    ui::WindowDecl window = core::QuickWindow("Update the Adressen File", 308, 240);
    window.resizable = true;
    window.controls.push_back(core::Sheet(f::Sheet, {4, 4, 300, 214}));
    window.controls.push_back(tab(f::GeneralTab, f::Sheet, "&Allgemein", "Firmen- undf Personendaten"));
    window.controls.push_back(tab(f::PostalTab, f::Sheet, "An&schrift", "Anschriften"));
    window.controls.push_back(tab(f::CommunicationTab, f::Sheet, "&Kommunikation", "Tel, Fax, eMail, WWW"));
    window.controls.push_back(tab(f::BankTab, f::Sheet, "&Bank", "Notizen, Ansprechpartner etc.."));
    window.controls.push_back(tab(f::ContactsTab, f::Sheet, "Ansprech&partner"));
    window.controls.push_back(tab(f::OtherTab, f::Sheet, "&Sonstiges"));
    window.controls.push_back(tab(f::NotesTab, f::Sheet, "&Notizen"));
    generalTab(window, r);
    postalTab(window, r);
    communicationTab(window, r);
    bankTab(window, r);
    otherTabs(window, r);
    window.controls.push_back(Button(f::Save, "Speichern", "Daten speichern", {192, 222, 52, 15}));
    window.controls.push_back(Button(f::Cancel, "Abbrechen", "Aktion abbrechen", {250, 222, 52, 15}));
    // Parent 0 puts the image outside the sheet. It starts hidden and is handed to the form as
    // deleteImage.
    ui::ControlDecl trash = Image(f::TrashImage, "TRASH1A.ICO", {8, 222, 16, 16}, 0);
    trash.flags = ui::Hidden;
    window.controls.push_back(trash);
    return window;
}

void UpdateAdressen()
{
    core::Tables& t = core::tables();

    // One list per ChildLists() entry, in that order. reread below indexes `lists` by
    // size_t(kind), which relies on ChildLists() coming in ChildKind order.
    std::vector<std::unique_ptr<AdressChildList>> lists;
    for (const AdressChildListDecl& decl : ChildLists())
        lists.push_back(std::make_unique<AdressChildList>(
            decl, ChildListControls{"", f::List(decl.kind), f::InsertButton(decl.kind), f::ChangeButton(decl.kind),
                                    f::DeleteButton(decl.kind)}));
    ui::WindowDecl window = UpdateAdressenWindow();
    // Binds each list control to its list's source before the window is moved into the form.
    for (ui::ControlDecl& control : window.controls)
        for (const auto& list : lists)
            if (control.number == list->controls().list)
                control.from = list->source();

    // Stays null until recordForm exists. The callbacks below dereference it, so they must not run
    // before it is set.
    core::RecordForm* self = nullptr;
    // Created in afterOpen; it can stay null until then, which the handler checks.
    std::unique_ptr<core::TabMarking> highlight;

    core::RecordFormDecl form;
    form.section = "UpdateAdressen";
    form.table = TableId::Adressen;
    form.otherTables = {TableId::AdressAdress,     TableId::AdressBank,  TableId::AdressDates, TableId::AdressEMail,
                        TableId::AdressFax,        TableId::AdressKategorie, TableId::AdressPhone,
                        TableId::AdressUser,       TableId::AdressWWW,   TableId::Anrede,      TableId::AnredeTitel,
                        TableId::Ansprechpartner,  TableId::Familie};
    form.firstControl = f::Number;
    form.insertTitle = "Adresse erfassen";
    form.changeTitle = "Adresse bearbeiten";
    form.deleteTitle = "Adresse löschen ?";
    // The record is identified by its NAME field.
    form.identifier = [&t] { return t.ADR.NAME.get(); };
    // Both the address number and the foreign id must be unique.
    form.uniqueKeys = {{"KEYADRESSNR", "AdressNr"}, {"KEYFREMDID", "FremdID"}};
    form.numberField = "ADRESSNR";
    form.numberKey = "KEYADRESSNR";
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.deleteImage = f::TrashImage;
    form.deleteSaveText = "Löschen";
    form.resizable = true;
    form.dataControls = {
        {f::Number, "ADRESSNR"},       {f::InternId, "INTERNID"},     {f::Kategorie, "KATEGORIE"},
        {f::Firma1, "FIRMA"},          {f::Firma2, "FIRMA2"},         {f::Firma3, "FIRMA3"},
        {f::Firma4, "FIRMA4"},         {f::Anrede, "ANREDE"},         {f::Titel, "TITEL"},
        {f::Vorname, "VORNAME"},       {f::Name, "NAME"},             {f::Alias, "BUDDY"},
        {f::Briefanrede, "BRIEFANREDE"}, {f::Such1, "SUCHBEGRIFF1"}, {f::Such2, "SUCHBEGRIFF2"},
        {f::Such3, "SUCHBEGRIFF3"},    {f::Land, "LANDESID"},         {f::Bundesland, "BUNDESLAND"},
        {f::Strasse, "STRASSE"},       {f::Strasse2, "STRASSE2"},     {f::Plz, "PLZ"},
        {f::Postfach, "POSTFACH"},     {f::Ort, "ORT"},               {f::Tel, "TEL"},
        {f::Fax, "FAX"},               {f::EMail, "EMAIL"},           {f::Www, "WWW"},
        {f::Bank, "BANKVERBINDUNG1"},  {f::Blz, "BLZ1"},              {f::Konto, "KTONR1"},
        {f::Notes, ""},
    };
    // The three general-tab combos share the same list setup: sorted, blank taking the first
    // entry, and an add form for new values.
    const struct {
        int control;
        TableId lookup;
        const char* key;
        const char* field;
        runtime::VariableRef use;
        const char* filter;
        void (*addForm)();
    } drops[] = {
        {f::Kategorie, TableId::AdressKategorie, "KEYKATEGORIE", "KATEGORIE", t.ADR.KATEGORIE,
         "UPPER(CLIP(ADR1:Kategorie)) <> 'AUS'", lookups::UpdateAdressKategorie},
        {f::Anrede, TableId::Anrede, "KEYANREDE", "ANREDE", t.ADR.ANREDE, "", lookups::UpdateAnrede},
        {f::Titel, TableId::AnredeTitel, "KEYANREDETITEL", "TITEL", t.ADR.TITEL, "", lookups::UpdateAnredeTitel},
    };
    for (const auto& drop : drops) {
        core::DropListDecl list;
        list.control = drop.control;
        list.lookup = drop.lookup;
        list.key = drop.key;
        list.field = drop.field;
        list.formField = drop.use;
        list.filter = drop.filter;
        list.sorted = true;
        list.blankTakesFirst = true;
        list.addForm = drop.addForm;
        form.dropLists.push_back(std::move(list));
    }
    // Stamps the record before saving, passing the current request and a callback that reports
    // whether the record changed.
    form.beforeSave = [&t, &self] {
        StampAddress(t.ADR, self->procedure().LocalRequest, [&self] { return self->RecordChanged(); });
    };
    // Runs once the form is open and `self` is set. It sets up the tab highlight and lets every
    // list attach its keys.
    form.afterOpen = [&] {
        core::WindowProcedure& procedure = self->procedure();
        // An address from before categories were kept gets one; it counts as a change.
        if (procedure.LocalRequest == core::ChangeRecord && t.ADR.KATEGORIE.empty())
            t.ADR.KATEGORIE = "Unbekannt";
        highlight = std::make_unique<core::TabMarking>(self->window(), f::Sheet);
        highlight->mark();
        for (const auto& list : lists)
            list->attachKeys();
    };
    // A new address given up goes with every entry added to it meanwhile.
    form.dropPrimed = [] { core::DeleteRelatedAdressen(); };
    // Those entries are the user's input as much as the fields are.
    form.holdsInput = [&lists, &self] {
        // Counts only on insert; a single row in any one list is enough.
        return self->procedure().OpeningRequest == core::InsertRecord
               && std::any_of(lists.begin(), lists.end(), [](const auto& list) { return list->source()->rowCount() > 0; });
    };

    core::RecordForm recordForm(std::move(window), std::move(form));
    // Must follow construction directly, so the callbacks see the form.
    self = &recordForm;
    core::WindowProcedure& procedure = recordForm.procedure();
    // Each list joins the form's procedure before the form runs.
    for (const auto& list : lists)
        list->attach(procedure);
    // The procedure calls this to let every list take its redisplay step.
    procedure.checkLists = [&lists] {
        for (const auto& list : lists)
            list->RedisplayStep();
    };
    // The procedure calls this to refetch every list's selected record.
    procedure.syncLists = [&lists] {
        for (const auto& list : lists)
            list->FetchSelectedRecord();
    };

    recordForm.run([&](core::RecordForm& form) {
        ui::Window& w = form.window();
        // The lists see each event first; once one takes it, the handler stops.
        for (const auto& list : lists)
            if (list->TakeEvent())
                return;
        const int event = w.event();
        const int field = w.field();
        // A change of the main sheet's tab moves the highlight. Before afterOpen, `highlight` is
        // null and nothing happens.
        if (event == ui::EVENT::NewSelection && field == f::Sheet) {
            if (highlight)
                highlight->moved();
            return;
        }
        if (event == ui::EVENT::Accepted) {
            if (field == f::GenerateBriefanrede) {
                // The generated text is then shown at once in the Briefanrede entry.
                GeneriereBriefanrede();
                w.display(f::Briefanrede);
                return;
            }
            // The lists' selected records were read again before a button
            // acts. An entry that could not be read again is not used; one
            // that another station deleted leaves its list.
            const auto reread = [&](ChildKind kind) {
                // Rereads the kind's selected record. On failure the callback forces a full
                // refresh and redisplay, and false is returned so that the caller does nothing.
                return lists[std::size_t(kind)]->engine().SelectedRecordRead([&] {
                    form.procedure().ForceRefresh = true;
                    form.procedure().RedisplayWindow();
                });
            };
            if (field == f::DialButton) {
                // Dials the number from the phone buffer that the reread has just filled.
                if (reread(ChildKind::Phone))
                    Dial(t.ADRPHO.NUMMER.get(), core::ProgramNameText);
                return;
            }
            if (field == f::WebButton) {
                if (reread(ChildKind::Web))
                    OpenWebAddress(t.ADRWEB.URL.get());
                return;
            }
            // A "P" button makes the reread row primary. The whole window is redisplayed because
            // several primary fields change at once.
            for (const ChildKind kind : kPrimaryKinds)
                if (field == f::PrimaryButton(kind)) {
                    if (!reread(kind))
                        return;
                    TakeAsPrimary(kind, t);
                    w.display();
                    return;
                }
            return;
        }
        // Handled before the generic targets, so a drop on the browser button opens the dropped
        // text.
        if (event == ui::EVENT::Drop && field == f::WebButton) {
            OpenWebAddress(ui::dropText());
            return;
        }
        if (event == ui::EVENT::Drop) {
            // A drop on a kDropTargets control copies the dropped text into that kind's primary
            // fields, then redisplays.
            for (const DropTarget& target : kDropTargets)
                if (field == target.control) {
                    DropAsPrimary(target.kind, ui::dropText(), t);
                    w.display();
                    return;
                }
        }
    });
}

namespace {
// The window as the form opens it, for whoever walks all windows.
const ui::WindowResource resource("UpdateAdressen", [] {
    // The title for new records carries "(New)" and differs from form.insertTitle; the other two
    // match.
    return ui::DeclaredWindow{UpdateAdressenWindow(), {},
                              {"Adresse erfassen  (New)", "Adresse bearbeiten", "Adresse löschen ?"}, true};
});
} // namespace

} // namespace addresses
