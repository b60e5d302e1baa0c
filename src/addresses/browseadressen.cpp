/*
 * Declares and runs the address browse window. BrowseAdressenWindow lays out the sort sheet, the
 * list, the filter row and the buttons. An AddressList built from listControls() maps its roles to
 * those control numbers and declares its tabs and columns into the window. It then attaches to a
 * WindowProcedure over the category, address and family tables and takes each accepted event. The
 * two display strings belong to the caller and are bound by reference, so the rowLoaded callback
 * that rewrites them changes what the window shows. A window resource builds the same window,
 * keeping the list and strings alive in a shared holder.
 */
#include "addresses/browseadressen.h"

#include "addresses/addresslist.h"
#include "addresses/addresslistrules.h"
#include "core/forms/controls.h"
#include "core/forms/procedure.h"
#include "core/tables.h"
#include "runtime/ui/resources.h"

namespace addresses {

namespace ui = runtime::ui;
namespace w = AdressenWindow;

namespace {

// A bare declaration with only number, kind and position set. Every other member keeps its
// default.
ui::ControlDecl control(int number, ui::ControlKind kind, ui::DialogRect at)
{
    ui::ControlDecl decl;
    decl.number = number;
    decl.kind = kind;
    decl.at = at;
    return decl;
}

ui::ControlDecl button(int number, std::string text, std::string tip, std::string icon, ui::DialogRect at)
{
    ui::ControlDecl decl = core::Button(number, std::move(text), std::move(tip), at);
    decl.icon = std::move(icon);
    return decl;
}

ui::ControlDecl image(int number, std::string icon, ui::DialogRect at)
{
    ui::ControlDecl decl = control(number, ui::ControlKind::Image, at);
    decl.icon = std::move(icon);
    return decl;
}

// Maps each list role to this window's control numbers. Tabs are numbered from 1 but the arrays
// from 0, so tab 1 goes to index 0.
AddressListControls listControls()
{
    AddressListControls c;
    c.list = w::List;
    c.sheet = w::Sheet;
    for (int tab = 1; tab <= SortTabCount; ++tab) {
        c.tabs[std::size_t(tab - 1)] = w::tab(tab);
        c.entries[std::size_t(tab - 1)] = w::entry(tab);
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

// A column value as text, without trailing blanks. For an all-blank text, find_last_not_of gives
// npos, and npos + 1 wraps to 0, so the whole string is erased.
std::string clippedText(const runtime::Value& value)
{
    std::string text = runtime::valueToText(value);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

ui::WindowDecl BrowseAdressenWindow(std::string& fullAddress, std::string& fullName)
{
    ui::WindowDecl window = core::QuickWindow("Tabelle Adressen", 413, 243);
    window.font.face = "Arial";
    window.font.size = 8;
    window.icon = "Phone3.ico";
    window.timer = 500;
    auto& c = window.controls;

    // The sort sheet with one entry on each tab (the list gives the tabs
    // their texts and the entries their variables), and the sort drop list.
    // Eighteen tabs could never stand side by side: they scroll.
    ui::ControlDecl sheet = core::Sheet(w::Sheet, {4, 2, 300, 32});
    sheet.flags = ui::HorizontalScroll;
    c.push_back(sheet);
    for (int tab = 1; tab <= SortTabCount; ++tab) {
        // Tab texts stay empty and entries unbound here. list.declare fills them in later.
        c.push_back(core::Tab(w::tab(tab), w::Sheet, {}));
        c.push_back(core::Entry(w::entry(tab), {}, {}, {10, 18, 120, 11}, w::tab(tab)));
    }
    c.push_back(control(w::SortPanel, ui::ControlKind::Group, {308, 0, 101, 34}));
    c.push_back(image(w::KeyImage, "Key.ico", {312, 12, 12, 12}));
    ui::ControlDecl sort = control(w::SortChoice, ui::ControlKind::DropList, {326, 12, 79, 12});
    sort.visibleRows = 18;
    c.push_back(sort);

    c.push_back(control(w::List, ui::ControlKind::List, {4, 36, 405, 150}));

    // Under the list: the selected address, and the category filter.
    c.push_back(control(w::FilterPanel, ui::ControlKind::Group, {2, 186, 409, 24}));
    ui::ControlDecl address = control(w::FullAddress, ui::ControlKind::String, {8, 190, 190, 9});
    address.picture = "@s50";
    // Binds the caller's string, not a copy of it. That string must outlive the window.
    address.use = fullAddress;
    c.push_back(address);
    ui::ControlDecl name = control(w::FullName, ui::ControlKind::String, {8, 199, 190, 9});
    name.picture = "@s50";
    name.use = fullName;
    c.push_back(name);
    c.push_back(core::Prompt(w::FilterLabel, "Kategorie-Filter", {204, 189, 70, 9}));
    c.push_back(image(w::FindImage, "C:\\ICONS\\Find.ico", {204, 198, 10, 10}));
    ui::ControlDecl category = control(w::CategoryChoice, ui::ControlKind::DropList, {216, 197, 84, 12});
    category.tip = "Kategoriefilter ";
    category.visibleRows = 15;
    c.push_back(category);
    // The off and on images share one rectangle.
    c.push_back(image(w::FilterOff, "OFF.ICO", {302, 197, 10, 10}));
    c.push_back(image(w::FilterOn, "ON.ICO", {302, 197, 10, 10}));
    ui::ControlDecl emergency = control(w::Emergency, ui::ControlKind::Check, {318, 196, 60, 12});
    emergency.text = "Notfall";
    emergency.tip = "Notfall Adressen";
    emergency.icon = "Mark2.ico";
    c.push_back(emergency);

    // The buttons, each wide enough for its icon and caption: editing and
    // marking above, the others below.
    c.push_back(control(w::ButtonPanel, ui::ControlKind::Group, {2, 209, 409, 34}));
    const int y = 212;
    c.push_back(button(w::Insert, "Einfügen", "Daten erfassen", "Insert.ico", {4, y, 50, 14}));
    c.push_back(button(w::Change, "&Bearbeiten", "Daten bearbeiten", "Edit.ico", {56, y, 56, 14}));
    c.push_back(button(w::Delete, "&Löschen", "Daten löschen", "Delete.ico", {114, y, 50, 14}));
    c.push_back(button(w::Mark, "Markieren", "Markieren", "Vcrdown.ico", {190, y, 54, 14}));
    c.push_back(button(w::Unmark, "Mark.entf", "Markierung entfernen", "Vcrup.ico", {246, y, 52, 14}));
    c.push_back(button(w::MarkAll, "Alle Mark.", "Alle Markieren", "Vcrnext.ico", {300, y, 54, 14}));
    c.push_back(button(w::UnmarkAll, "Alle entf.", "Alle Markierungen entfernen", "Vcrprior.ico", {356, y, 52, 14}));
    const int y2 = 227;
    c.push_back(button(w::Dial, "Anrufen", "Anrufen/Verbindung herstellen", "Clear.ico", {4, y2, 50, 14}));
    c.push_back(button(w::Select, "&Uebernehmen", "Aktuellen Datensatz übernehmen", "Select.ico", {56, y2, 72, 14}));
    c.push_back(button(w::Export, "Export", "Markierte Daten exportieren", "Vcrlast.ico", {258, y2, 48, 14}));
    c.push_back(button(w::Print, "Drucken", "Drucken", "Print.ico", {308, y2, 50, 14}));
    ui::ControlDecl exit = button(w::Exit, "Exit", "Fenster schließen", "Exit3.ico", {360, y2, 48, 14});
    // Closes the window through a standard action, with no handler of its own.
    exit.action = ui::StandardAction::Close;
    c.push_back(exit);
    return window;
}

void BrowseAdressen()
{
    std::string fullAddress;
    std::string fullName;
    AddressListOptions options;
    options.controls = listControls();
    // The two display strings follow the selected row.
    options.rowLoaded = [&](const core::lists::ListRow* row) {
        // With no row, both strings are cleared rather than left showing the previous address.
        fullAddress = row ? clippedText(row->columns[AddressRow::FullAddress]) : std::string();
        fullName = row ? clippedText(row->columns[AddressRow::FullName]) : std::string();
    };
    // The rowLoaded lambda refers to the two locals, which live until the event loop ends.
    AddressList list(std::move(options));
    ui::WindowDecl decl = BrowseAdressenWindow(fullAddress, fullName);
    // Runs before the declaration moves into the procedure, so the list's tabs and columns are
    // part of it.
    list.declare(decl);
    core::WindowProcedure procedure(
        std::move(decl),
        {"Adressen", {core::TableId::AdressKategorie, core::TableId::Adressen, core::TableId::Familie}, 0, true});
    list.attach(procedure);
    procedure.OpenProcedureWindow();
    // Every accepted event goes to the list until accept returns false.
    while (procedure.accept())
        list.TakeEvent();
}

namespace {
// The window with the list's tabs and columns, as its procedure opens it,
// for whoever walks all windows.
struct DeclaredBrowse {
    std::string fullAddress;
    std::string fullName;
    std::unique_ptr<AddressList> list;
};
const ui::WindowResource resource("BrowseAdressen", [] {
    // Shared, so the strings and the list outlive this lambda together with the window built from
    // them. No rowLoaded is set, so the strings stay empty.
    auto declared = std::make_shared<DeclaredBrowse>();
    AddressListOptions options;
    options.controls = listControls();
    declared->list = std::make_unique<AddressList>(std::move(options));
    ui::DeclaredWindow window{BrowseAdressenWindow(declared->fullAddress, declared->fullName), declared};
    // Declares into the window already stored in DeclaredWindow, so that copy carries the tabs and
    // columns.
    declared->list->declare(window.decl);
    return window;
});
} // namespace

} // namespace addresses
