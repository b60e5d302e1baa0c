/*
 * Builds and runs the application frame: MainWindowDecl declares the menus, toolbar and status
 * zones, and Main runs the frame's event loop. A process-wide registry maps procedure names to
 * callables. FrameStartItems ties control numbers to those names, so building the declaration
 * disables any item whose name has no callable. When such a control is accepted, its registered
 * callable starts on a new runtime thread with the listed stack size. A timer rewrites the date
 * and time zones on each tick, and the help items open HelpWindow, a read-only text window built
 * by helpWindowDecl.
 */
#include "core/mainframe.h"

#include <map>
#include <memory>

#include "core/forms/procedure.h"
#include "core/information.h"
#include "core/placement.h"
#include "runtime/platform/addresses.h"
#include "runtime/text/characters.h"
#include "runtime/text/dates.h"
#include "runtime/text/pictures.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/resources.h"

namespace core {

namespace ui = runtime::ui;
namespace fc = FrameControl;

namespace {

// Seven names of nine characters each, blank-padded, back to back.
constexpr std::string_view DayNameTable = "Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ";
constexpr std::size_t DayNameWidth = 9;
// Guards the slicing in DayName: a name edited to anything other than nine characters would shift
// every later slot.
static_assert(DayNameTable.size() == 7 * DayNameWidth);

// Stack size for every start item except the About menu entry, which gets 10000.
constexpr int DefaultStack = 25000;

// Built on the first call, so a registration from any part of the program finds the map ready.
// std::less<> lets find take a string_view without first building a std::string.
std::map<std::string, std::function<void()>, std::less<>>& registry()
{
    // The information window is the frame's own; the others come from the
    // parts of the program that build them.
    static std::map<std::string, std::function<void()>, std::less<>> procedures{
        {"InformationWindow", [] { InformationWindow(); }},
    };
    return procedures;
}

// The declaration helpers fill only the fields their kind uses and leave the rest at ControlDecl's
// defaults, so MainWindowDecl can list one control per line.
ui::ControlDecl menu(int number, std::string text, std::string message = {})
{
    ui::ControlDecl d;
    d.number = number;
    d.kind = ui::ControlKind::Menu;
    d.text = std::move(text);
    d.message = std::move(message);
    return d;
}

ui::ControlDecl item(int number, int parent, std::string text, ui::StandardAction action = ui::StandardAction::None,
                     bool separatorBefore = false, std::string message = {})
{
    ui::ControlDecl d;
    d.number = number;
    d.kind = ui::ControlKind::MenuItem;
    d.parent = parent;
    d.text = std::move(text);
    d.action = action;
    d.message = std::move(message);
    // ORed rather than assigned, so any default flags are kept; MainWindowDecl later ORs Disabled
    // into the same field.
    if (separatorBefore)
        d.flags |= ui::SeparatorBefore;
    return d;
}

ui::ControlDecl button(int number, std::string tip, std::string icon, ui::StandardAction action = ui::StandardAction::None)
{
    ui::ControlDecl d;
    d.number = number;
    d.kind = ui::ControlKind::ToolbarItem;
    d.tip = std::move(tip);
    d.icon = std::move(icon);
    d.action = action;
    return d;
}

// Takes the declaration by value and returns it, so it can wrap a button(...) call inside the
// control list.
ui::ControlDecl withCursor(ui::ControlDecl d, std::string cursor)
{
    d.cursor = std::move(cursor);
    return d;
}

// Called once in setUp and on every timer tick, so the date and time show before the first tick
// arrives.
void writeStatusZones(ui::Window& window)
{
    window.setProperty(0, ui::Property::StatusText, DayAndDateText(runtime::text::today()), DayAndDateZone);
    window.setProperty(0, ui::Property::StatusText, TimeText(runtime::text::clockTime()), TimeZone);
}

// A linear scan by control number. A procedure may appear under several controls, but each control
// number is listed once, and nullptr means the control starts no window.
const FrameStartItem* startItem(int control)
{
    for (const FrameStartItem& entry : FrameStartItems())
        if (entry.control == control)
            return &entry;
    return nullptr;
}

// Does nothing for a name that is absent or holds an empty function. Such items are declared
// Disabled, so this is only a guard.
void startWindow(const FrameStartItem& entry)
{
    auto found = registry().find(entry.procedure);
    if (found == registry().end() || !found->second)
        return;
    ui::START(found->second, entry.stackSize);
}

} // namespace

int FrameTimerInterval(int declared)
{
    // For example, the frame declares 0, which gives 100; 50 stays 50; 250 gives 100.
    return declared < 1 || declared > 100 ? 100 : declared;
}

std::string DayName(std::int32_t dayNumber)
{
    // Day numbers are never negative in the program; one that is still names a day.
    const int weekday = int(((dayNumber % 7) + 7) % 7);
    // Takes the nine-character slot starting at weekday*9 and clips its padding; day 3 takes
    // characters 27 to 35.
    return std::string(runtime::text::clip(DayNameTable.substr(std::size_t(weekday) * DayNameWidth, DayNameWidth)));
}

std::string DayAndDateText(std::int32_t dayNumber)
{
    return DayName(dayNumber) + ", " + runtime::text::format(std::int64_t(dayNumber), "@D6");
}

std::string TimeText(std::int32_t time)
{
    return runtime::text::format(std::int64_t(time), "@T4");
}

void RegisterFrameWindow(std::string_view procedureName, std::function<void()> procedure)
{
    // operator[] replaces any earlier callable under the same name. An empty function erases the
    // entry instead of storing it, so the registry never holds an empty callable added through
    // this call.
    if (procedure)
        registry()[std::string(procedureName)] = std::move(procedure);
    else if (auto found = registry().find(procedureName); found != registry().end())
        registry().erase(found);
}

bool FrameWindowRegistered(std::string_view procedureName)
{
    auto found = registry().find(procedureName);
    return found != registry().end() && found->second;
}

// Several procedures appear twice, once for a menu item and once for a toolbar button. The list is
// built once on the first call and returned by reference for the life of the process.
const std::vector<FrameStartItem>& FrameStartItems()
{
    static const std::vector<FrameStartItem> items{
        {fc::MasterTable, "AdressMaster", DefaultStack},
        {fc::StandardTable, "BrowseAdressen", DefaultStack},
        {fc::StaffTable, "BrowseMitarbeiter", DefaultStack},
        {fc::Categories, "BrowseAdressKategorie", DefaultStack},
        {fc::Salutations, "BrowseAnrede", DefaultStack},
        {fc::Titles, "BrowseTitel", DefaultStack},
        {fc::UserFields, "BrowseBenutzerfelder", DefaultStack},
        {fc::About, "InformationWindow", 10000},
        {fc::DownloadButton, "Download", DefaultStack},
        {fc::MasterButton, "AdressMaster", DefaultStack},
        {fc::UserFieldsButton, "BrowseBenutzerfelder", DefaultStack},
        {fc::CategoriesButton, "BrowseAdressKategorie", DefaultStack},
        {fc::SalutationsButton, "BrowseAnrede", DefaultStack},
        {fc::InformationButton, "InformationWindow", DefaultStack},
        {fc::OwnerButton, "FamilienDaten", DefaultStack},
        {fc::AddressesButton, "BrowseAdressen", DefaultStack},
        {fc::StaffButton, "BrowseMitarbeiter", DefaultStack},
        {fc::TitlesButton, "BrowseTitel", DefaultStack},
    };
    return items;
}

ui::WindowDecl MainWindowDecl()
{
    using A = ui::StandardAction;
    ui::WindowDecl w;
    w.label = "P1$APPFRAME";
    w.kind = ui::WindowKind::Frame;
    w.title = std::string(FrameTitle);
    w.at = {ui::Default, ui::Default, 414, 268};
    w.icon = "Network3.ico";
    // Declared as 0 here; Main's setUp replaces it with 100 through FrameTimerInterval.
    w.timer = 0;
    w.statusZones = {-1, 80, 120, 45};

    ui::ControlDecl windowMenu = menu(fc::WindowMenu, "&Fenster");
    // The action sits on the menu itself, so the menu lists the open child windows.
    windowMenu.action = A::WindowList;
    // F1 anywhere in the frame opens the help, as the browse toolbar's help button does.
    ui::ControlDecl helpContents = item(fc::HelpContents, fc::HelpMenu, "&Inhalt");
    helpContents.key = ui::KeyCodes::F1;
    w.controls = {
        menu(fc::FileMenu, "&Datei"),
        item(fc::PrinterSetup, fc::FileMenu, "&Drucker einrichten", A::PrintSetup, true, "Setup Printer"),
        item(fc::Quit, fc::FileMenu, "B&eenden", A::Close, true),
        menu(fc::TablesMenu, "&Tabellen"),
        item(fc::MasterTable, fc::TablesMenu, "Adress-Tabelle (&Master)"),
        item(fc::StandardTable, fc::TablesMenu, "Adress-Tabelle (&Standard)"),
        item(fc::StaffTable, fc::TablesMenu, "Mit&arbeiter (Read only)", A::None, true),
        item(fc::Categories, fc::TablesMenu, "Adress-&Kategorien", A::None, true),
        item(fc::Salutations, fc::TablesMenu, "An&rede"),
        item(fc::Titles, fc::TablesMenu, "&Titel"),
        item(fc::UserFields, fc::TablesMenu, "Benuzter-Definierte Felder"),
        windowMenu,
        item(fc::Tile, fc::WindowMenu, "&Kacheln", A::Tile),
        item(fc::Cascade, fc::WindowMenu, "&Stapeln", A::Cascade),
        item(fc::ArrangeIcons, fc::WindowMenu, "&Icons anordnen", A::ArrangeIcons),
        menu(fc::HelpMenu, "&Hilfe", "Windows Help"),
        // The help items show our own help window instead of a help file.
        helpContents,
        item(fc::HelpSearch, fc::HelpMenu, "&Suchen"),
        item(fc::HelpOnHelp, fc::HelpMenu, "&Hilfe über Hilfe", A::None, true),
        item(fc::About, fc::HelpMenu, "Über Tarvo Adress", A::None, true),
        button(fc::QuitButton, "Tarvo Adress 2000 beenden", "C:\\ICONS\\EXIT2.ICO", A::Close),
        button(fc::DownloadButton, "Weitere Tarvo Programme downloaden", "Network.ico"),
        button(fc::MasterButton, "Master Adress-Tabelle", "Address3.ico"),
        withCursor(button(fc::HomePageButton, "Besuchen Sie unsere Hompage", "Internet.ico"), "C:\\CURSOR\\Airplane.cur"),
        button(fc::UserFieldsButton, "Benutzer definierte  Felder", "Cube1.ico"),
        button(fc::CategoriesButton, "Tabelle Adresskategorien", "Category.ico"),
        button(fc::SalutationsButton, "Tabelle Anrede", "Pencil3.ico"),
        button(fc::InformationButton, "Programm- Autor- Information", "Info.ico"),
        button(fc::OwnerButton, "Eigene Anschrift", "Home1.ico"),
        button(fc::AddressesButton, "Adress-Tabelle", "PHONE3.ICO"),
        button(fc::StaffButton, "Mitarbeiter-Tabelle", "Man1.ico"),
        button(fc::TitlesButton, "Tabelle Titel", "Shield1.ico"),
    };
    // Runs after the whole list is built and reads the registry at call time, so windows must be
    // registered before this declaration is made. Menus, standard-action items and the home page
    // button are never start items and stay enabled.
    for (ui::ControlDecl& control : w.controls)
        if (const FrameStartItem* entry = startItem(control.number); entry && !FrameWindowRegistered(entry->procedure))
            control.flags |= ui::Disabled;
    return w;
}

void Main()
{
    WindowProcedure procedure(MainWindowDecl(), {"Main", {TableId::Familie}, 0});
    ui::Window& window = procedure.window();
    // Assigned before OpenProcedureWindow. It captures window by reference, and that reference
    // stays valid because procedure lives until Main returns.
    procedure.setUp = [&] {
        // Reads back the declared timer (0) and writes the clamped value, 100, so the clock zones
        // refresh about once a second.
        const int declared = int(runtime::valueToNumber(window.property(0, ui::Property::Timer)));
        window.setProperty(0, ui::Property::Timer, std::int64_t(FrameTimerInterval(declared)));
        writeStatusZones(window);
        // The first start: the frame opens large enough for the program's
        // windows, or as large as the screen allows, instead of at a size
        // that shows the address windows with scroll bars at once.
        if (!PlacementKept(PlacementFile, "Main"))
            window.holdChildWindows(ui::declaredWindows(ui::WindowKind::MdiChild));
    };
    procedure.OpenProcedureWindow();
    // The loop ends when accept returns false, and Main returns with it.
    while (procedure.accept()) {
        switch (window.event()) {
        case ui::EVENT::Timer:
            writeStatusZones(window);
            break;
        case ui::EVENT::Accepted: {
            const int control = window.accepted();
            // Start items are tested first. Accepted controls not named below, such as those with
            // standard actions, pass with no effect here.
            if (const FrameStartItem* entry = startItem(control))
                startWindow(*entry);
            else if (control == fc::HomePageButton)
                runtime::platform::openAddress(HomePageAddress);
            else if (control == fc::HelpContents)
                ui::START([] { HelpWindow(HelpTopic::Contents); });
            else if (control == fc::HelpOnHelp)
                ui::START([] { HelpWindow(HelpTopic::HelpOnHelp); });
            break;
        }
        default:
            break;
        }
    }
}

// Returns views of string literals, valid for the whole program; a value outside the enum gives an
// empty view.
std::string_view HelpText(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::Contents:
        return "Korvindal 2000 verwaltet die Adressen von Firmen und Personen.\n\n"
               "Tabellen: Über das Menü \"Tabellen\" und die Symbolleiste öffnen Sie die "
               "Adress-Tabellen und die Tabellen der Kategorien, Anreden, Titel und "
               "benutzerdefinierten Felder. Jedes Fenster arbeitet für sich; mehrere, auch "
               "gleiche, können zugleich offen sein.\n\n"
               "Fenster: Über das Menü \"Fenster\" ordnen Sie die offenen Fenster "
               "nebeneinander (Kacheln) oder hintereinander (Stapeln) an.\n\n"
               "Statusleiste: Rechts stehen Wochentag, Datum und Uhrzeit.\n\n"
               "Beenden: \"Datei / Beenden\" schließt zuerst alle offenen Fenster und "
               "dann das Programm. Lage und Größe der Fenster werden in der Datei "
               "vmormin.ini im Arbeitsordner gespeichert und beim nächsten Öffnen "
               "wiederhergestellt.";
    case HelpTopic::HelpOnHelp:
        return "So benutzen Sie die Hilfe:\n\n"
               "\"Hilfe / Inhalt\" zeigt eine Übersicht über das Programm.\n\n"
               "Ruht der Mauszeiger auf einer Schaltfläche der Symbolleiste, nennt ein "
               "Tipp ihre Aufgabe; zu Menüpunkten und Eingabefeldern erscheint ein "
               "Hinweis in der Statusleiste.\n\n"
               "Ein Hilfefenster schließen Sie mit \"Schließen\" oder über das "
               "Schließfeld des Fensters.";
    }
    return {};
}

namespace {

// Takes the text by non-const reference and assigns it to the body's use field. Both callers keep
// that string alive next to the declaration: a local in HelpWindow and a shared_ptr in
// helpResource.
ui::WindowDecl helpWindowDecl(HelpTopic topic, std::string& text)
{
    ui::WindowDecl w;
    w.label = "HILFE";
    w.kind = ui::WindowKind::MdiChild;
    // Any topic other than Contents gets the help-on-help title.
    w.title = topic == HelpTopic::Contents ? "Hilfe - Inhalt" : "Hilfe über Hilfe";
    w.at = {ui::Default, ui::Default, 240, 160};
    w.icon = "Info.ico";

    ui::ControlDecl body;
    body.number = 1;
    body.kind = ui::ControlKind::Text;
    // The body starts at x=4 and is 232 wide, which leaves a 4-unit margin on each side of the
    // 240-wide window. It ends at y=136.
    body.at = {4, 4, 232, 132};
    body.use = text;
    body.flags = ui::ReadOnly | ui::VerticalScroll;
    ui::ControlDecl close;
    close.number = 2;
    close.kind = ui::ControlKind::Button;
    close.text = "&Schließen";
    // 186 plus 50 gives 236, so the button lines up with the body's right edge, and y=140 puts it
    // just below the body.
    close.at = {186, 140, 50, 14};
    close.action = ui::StandardAction::Close;
    close.flags = ui::DefaultButton | ui::CancelButton;
    w.controls = {body, close};
    return w;
}

// The program's windows declared here, for whoever walks them all.
const ui::WindowResource frameResource("Main", [] { return ui::DeclaredWindow{MainWindowDecl()}; });
// The text lives in a shared_ptr handed to DeclaredWindow with the declaration, so the string
// behind body.use outlives this lambda.
const ui::WindowResource helpResource("HelpWindow", [] {
    auto text = std::make_shared<std::string>(HelpText(HelpTopic::Contents));
    return ui::DeclaredWindow{helpWindowDecl(HelpTopic::Contents, *text), text};
});

} // namespace

void HelpWindow(HelpTopic topic)
{
    std::string text(HelpText(topic));
    ui::WindowDecl w = helpWindowDecl(topic, text);
    // No placement kept: the help opens where the window system puts it.
    WindowProcedure procedure(std::move(w), {{}, {}, 2});
    procedure.OpenProcedureWindow();
    // The only button uses the Close standard action, so no event needs handling; the loop just
    // runs until accept returns false.
    while (procedure.accept()) {
    }
}

} // namespace core
