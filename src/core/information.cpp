/*
 * Builds the information window's declaration as a sheet with six tabs of static texts and runs it
 * as an MDI child. The same builder feeds both the named window resource and each call of
 * InformationWindow, so a layout change reaches both. Child controls take the numbers between
 * their tab's InformationControl number and the next: the developer tab holds 3 to 17, the version
 * tab 19 to 22, and the text tabs 30 to 34, 43 to 46, 48 to 50 and 52 to 54. The run loop only
 * redisplays on the sheet's selection events.
 */
#include "core/information.h"

#include <string>
#include <vector>

#include "core/forms/procedure.h"
#include "core/mainframe.h"
#include "runtime/ui/resources.h"

namespace core {

namespace ui = runtime::ui;
namespace ic = InformationControl;

namespace {

// Fills only the fields every declaration here needs; kind-specific fields such as picture and use
// are set by the callers that need them.
ui::ControlDecl control(int number, ui::ControlKind kind, int parent, std::string text, ui::DialogRect at)
{
    ui::ControlDecl d;
    d.number = number;
    d.kind = kind;
    d.parent = parent;
    d.text = std::move(text);
    d.at = at;
    return d;
}

ui::ControlDecl tab(int number, std::string caption)
{
    // Every tab hangs under the sheet and gets an empty rectangle.
    return control(number, ui::ControlKind::Tab, ic::Sheet, std::move(caption), {});
}

ui::ControlDecl prompt(int number, int parent, std::string text, ui::DialogRect at)
{
    return control(number, ui::ControlKind::Prompt, parent, std::move(text), at);
}

ui::ControlDecl group(int number, int parent, std::string text, ui::DialogRect at)
{
    return control(number, ui::ControlKind::Group, parent, std::move(text), at);
}

// The lines of a tab's text, one prompt each, from `first` on.
void lines(std::vector<ui::ControlDecl>& controls, int first, int parent, std::initializer_list<const char*> texts)
{
    // Prompts start 26 units down and step by 12, each 203 wide. Five texts land at y 26, 38, 50,
    // 62 and 74, and their numbers run on from first, for example 30 to 34.
    int y = 26;
    int number = first;
    for (const char* text : texts) {
        controls.push_back(prompt(number++, parent, text, {12, y, 203, 10}));
        y += 12;
    }
}

// A display-only text of picture s20 showing a constant.
ui::ControlDecl constantString(int number, int parent, std::string_view value, ui::DialogRect at)
{
    ui::ControlDecl d = control(number, ui::ControlKind::String, parent, {}, at);
    // Twenty characters, the same width as the blank-padded constants the two callers pass.
    d.picture = "@s20";
    // The getter builds a fresh Value from the captured view on every read, and the setter drops
    // whatever is written, so the shown text cannot change. The view must stay valid as long as
    // the window does, which the header's constants do.
    d.use = runtime::VariableRef([value] { return runtime::Value(std::string(value)); }, [](const runtime::Value&) {});
    return d;
}

ui::WindowDecl informationWindowDecl()
{
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P1$WINDOW";
    w.kind = ui::WindowKind::MdiChild;
    w.title = "Informationen";
    w.at = {ui::Default, ui::Default, 227, 176};
    w.icon = "Info.ico";

    std::vector<ui::ControlDecl>& c = w.controls;
    // The sheet leaves a 4-unit margin all round: 4 + 219 + 4 = 227 wide and 4 + 168 + 4 = 176
    // high, the window's size.
    c.push_back(control(ic::Sheet, K::Sheet, 0, {}, {4, 4, 219, 168}));

    c.push_back(tab(ic::MakerTab, "&Entwickler"));
    c.push_back(group(3, ic::MakerTab, "Anschrift", {10, 22, 207, 36}));
    c.push_back(prompt(4, ic::MakerTab, "Das Korvindal-Projekt", {16, 32, 195, 10}));
    c.push_back(prompt(5, ic::MakerTab, "Eine Postanschrift ist nicht angegeben.", {16, 44, 195, 10}));
    c.push_back(group(6, ic::MakerTab, "Kommunikation", {10, 62, 207, 62}));
    c.push_back(prompt(7, ic::MakerTab, "Telefon", {16, 72, 44, 10}));
    c.push_back(prompt(8, ic::MakerTab, "nicht angegeben", {62, 72, 150, 10}));
    c.push_back(prompt(9, ic::MakerTab, "Fax", {16, 84, 44, 10}));
    c.push_back(prompt(10, ic::MakerTab, "nicht angegeben", {62, 84, 150, 10}));
    c.push_back(prompt(11, ic::MakerTab, "eMail", {16, 96, 44, 10}));
    c.push_back(prompt(12, ic::MakerTab, "nicht angegeben", {62, 96, 150, 10}));
    c.push_back(prompt(13, ic::MakerTab, "Homepage", {16, 108, 44, 10}));
    c.push_back(prompt(14, ic::MakerTab, std::string(HomePageAddress), {62, 108, 150, 10}));
    c.push_back(group(15, ic::MakerTab, "Entwicklungswerkzeuge", {10, 128, 207, 38}));
    c.push_back(prompt(16, ic::MakerTab, "C++20, Qt 6, SQLite, ICU, Boost.Context", {16, 138, 195, 10}));
    c.push_back(prompt(17, ic::MakerTab, "CMake, Ninja, GCC, GoogleTest", {16, 150, 195, 10}));

    c.push_back(tab(ic::VersionTab, "&Version"));
    c.push_back(prompt(20, ic::VersionTab, "Name", {16, 34, 44, 10}));
    c.push_back(constantString(ic::ProgramName, ic::VersionTab, ProgramNameText, {62, 34, 100, 10}));
    c.push_back(prompt(21, ic::VersionTab, "Version", {16, 48, 44, 10}));
    c.push_back(constantString(ic::Version, ic::VersionTab, VersionText, {62, 48, 100, 10}));

    c.push_back(tab(ic::ProfessionalTab, "&Professionell"));
    lines(c, 30, ic::ProfessionalTab,
          {"Diese Ausgabe enthält den ganzen Funktionsumfang:", "Adressen mit Ansprechpartnern und Details,",
           "Nachschlagetabellen, Druck, Export und", "Arbeit mehrerer Plätze an einem Datenbestand.",
           "Eine größere Ausgabe gibt es derzeit nicht."});

    c.push_back(tab(ic::IndividualTab, "&Individual"));
    lines(c, 43, ic::IndividualTab,
          {"Eigene Angaben zu jeder Adresse nehmen die", "benutzerdefinierten Felder auf, ohne dass das",
           "Programm geändert werden muss. Weitergehende", "Anpassungen sind im Quelltext möglich."});

    c.push_back(tab(ic::SourceTab, "Source"));
    lines(c, 48, ic::SourceTab,
          {"Das Programm ist in C++20 geschrieben und wird", "mit CMake gebaut. Jede Tabelle liegt als",
           "eigene Datei im Arbeitsordner."});

    c.push_back(tab(ic::AddOnTab, "Add ..."));
    lines(c, 52, ic::AddOnTab,
          {"Zusatzprodukte gibt es derzeit nicht.", "Neuigkeiten finden Sie auf unserer Homepage:",
           HomePageAddress.data()});
    return w;
}

// Registers the declaration under this name. The factory builds it anew each time it is called
// rather than keeping one copy.
const ui::WindowResource resource("InformationWindow", [] { return ui::DeclaredWindow{informationWindowDecl()}; });

} // namespace

void InformationWindow()
{
    // No table and no placement: it opens where the window system puts it.
    WindowProcedure procedure(informationWindowDecl(), {{}, {}, 3});
    procedure.OpenProcedureWindow();
    while (procedure.accept()) {
        // Only events of the sheet matter; every other control holds static text.
        if (procedure.window().field() != ic::Sheet)
            continue;
        switch (procedure.window().event()) {
        case ui::EVENT::Accepted:
        case ui::EVENT::NewSelection:
        case ui::EVENT::TabChanging:
        case ui::EVENT::Selected:
            // Each of these sheet events, such as a tab switch, makes the whole window redraw.
            procedure.RedisplayWindow();
            break;
        default:
            break;
        }
    }
}

} // namespace core
