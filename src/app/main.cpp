// The program's way in: the runtime starts, MainProgram runs on the first
// runtime thread, and the program ends with exit code 0 when it returns.

#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"

namespace {

using namespace runtime::ui;

// The application frame until the program's own frame takes its place: the
// title, the menu with the printer setup and the close item, the status bar
// zones, and the event loop until the user closes it.
WindowDecl applicationFrame()
{
    WindowDecl decl;
    decl.label = "P1$APPFRAME";
    decl.kind = WindowKind::Frame;
    decl.title = "  Korvindal 2000  V4.0";
    decl.at = {Default, Default, 414, 268};
    decl.icon = "Network3.ico";
    decl.statusZones = {-1, 80, 120, 45};
    auto add = [&decl](int number, ControlKind kind, const char* text, int parent) -> ControlDecl& {
        ControlDecl control;
        control.number = number;
        control.kind = kind;
        control.text = text;
        control.parent = parent;
        decl.controls.push_back(control);
        return decl.controls.back();
    };
    add(-1, ControlKind::Menu, "&Datei", 0);
    ControlDecl& printer = add(-2, ControlKind::MenuItem, "&Drucker einrichten", -1);
    printer.message = "Setup Printer";
    printer.action = StandardAction::PrintSetup;
    printer.flags |= SeparatorBefore;
    ControlDecl& quit = add(-3, ControlKind::MenuItem, "B&eenden", -1);
    quit.action = StandardAction::Close;
    quit.flags |= SeparatorBefore;
    ControlDecl& exit = add(-21, ControlKind::ToolbarItem, "", 0);
    exit.tip = "Tarvo Adress 2000 beenden";
    exit.icon = "C:\\ICONS\\EXIT2.ICO";
    exit.action = StandardAction::Close;
    return decl;
}

void Main()
{
    Window frame(applicationFrame());
    frame.open();
    while (frame.accept()) {
    }
}

void MainProgram()
{
    Main();
}

} // namespace

int main()
{
    // Every runtime thread that ends commits its active transaction and
    // closes the tables it still has open, the most recently opened first.
    setThreadEndWork([] { runtime::storage::closeAllForThread(runtime::ThreadData::current()); });
    return runApplication(MainProgram);
}
