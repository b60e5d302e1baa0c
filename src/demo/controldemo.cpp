// One window with a control of every kind, driven by the runtime's own event
// loop. With --screenshot FILE it saves a picture of the window once it has
// opened and ends; otherwise it runs until the window is closed.

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/controls/factory.h"
#include "runtime/ui/application.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/resize.h"
#include "runtime/ui/window.h"

using namespace runtime::ui;

namespace {

// Rows of the demo's lists, as a queue would hold them.
class Rows : public ListSource {
public:
    int rowCount() const override { return int(rows.size()); }
    // Any row or column outside the stored rows yields an empty string instead of failing; with
    // five rows, row 5 or index 14 both return "".
    runtime::Value field(int row, int index) const override
    {
        if (row < 0 || row >= int(rows.size()) || index < 0 || index >= int(rows[row].size()))
            return std::string();
        return rows[row][index];
    }
    // Each inner vector is one row, its values in the column order the control's format reads
    // them.
    std::vector<std::vector<runtime::Value>> rows;
};

// Control numbers.
enum : int {
    // Numbering starts at 1 and each name takes the next value, so NameEntry is 2 and Status is
    // 35; runDemo tells controls apart by these numbers through window.field().
    NamePrompt = 1, NameEntry, DatePrompt, DateEntry, DateString, NumberPrompt, NumberEntry,
    Notes, CloseButton, InsertButton, Emergency, ExportOption, RadioDbase3, RadioDbase4, RadioCsv,
    SalutationPrompt, Salutation, StatePrompt, State, Contacts, Sheet, TabGeneral, TabNotes, TabEntry, TabImage,
    CountPrompt, Count, Progress, Picture, Region, Marker, Divider, Frame, FrameEntry, Status,
};

// The lists' from pointers take the addresses of contacts and states, so this must outlive the
// window; runDemo keeps one instance for the whole event loop.
struct DemoData {
    std::string name = "Müller";
    std::int32_t date = 82242;
    std::int32_t number = -42;
    std::string notes = "Notizen zur Adresse.\nZweite Zeile.";
    std::uint8_t emergency = 1;
    std::uint8_t exportType = 2;
    std::string salutation = "Herr";
    std::string state = "Bayern";
    std::string tabText = "Auf dem ersten Tab";
    std::int32_t count = 5;
    std::int32_t progress = 65;
    std::string frameText = "Hauptstr. 1";
    std::string status = "Bereit";
    Rows contacts;
    Rows states;
};

// Builds one 14-value list row: mark goes to positions 0 and 5, first name, name and department to
// 6, 7 and 8, text and background to 9 and 10, and number last at 13. runDemo's drag handler reads
// position 7, the name.
std::vector<runtime::Value> contact(const char* first, const char* name, const char* department, std::int64_t text,
                                    std::int64_t background, std::int64_t mark, std::int64_t number)
{
    return {std::int64_t(mark), std::int64_t(-1), std::int64_t(0xC0C0C0), std::int64_t(-1), std::int64_t(-1),
            std::int64_t(mark), std::string(first), std::string(name), std::string(department),
            text, background, std::int64_t(-1), std::int64_t(-1), number};
}

// Fills only number, kind, position and text; every other ControlDecl member keeps its default
// until the caller sets it.
ControlDecl control(int number, ControlKind kind, DialogRect at, std::string text = {})
{
    ControlDecl decl;
    decl.number = number;
    decl.kind = kind;
    decl.at = at;
    decl.text = std::move(text);
    return decl;
}

// Controls are appended in declaration order; a child names its container by control number
// through parent, as the radios do with ExportOption, the tabs with Sheet, the tab contents with
// their tab and FrameEntry with Frame.
WindowDecl declareWindow(DemoData& d)
{
    WindowDecl w;
    w.label = "DEMO$WINDOW";
    w.kind = WindowKind::Normal;
    w.title = "Korvindal 2000 - Steuerelemente";
    w.at = {Default, Default, 420, 270};
    w.icon = "Network3.ico";
    w.resizable = true;
    auto& c = w.controls;

    c.push_back(control(NamePrompt, ControlKind::Prompt, {6, 8, 44, 10}, "&Name:"));
    ControlDecl name = control(NameEntry, ControlKind::Entry, {52, 6, 84, 12});
    name.use = d.name;
    name.picture = "@s30";
    name.tip = "Suchbegriff [Name]";
    name.message = "Name der Adresse";
    name.alertKeys = {KeyCodes::HistoryKey};
    c.push_back(name);
    c.push_back(control(DatePrompt, ControlKind::Prompt, {6, 24, 44, 10}, "&Datum:"));
    ControlDecl date = control(DateEntry, ControlKind::Entry, {52, 22, 46, 12});
    date.use = d.date;
    date.picture = "@D6.B";
    c.push_back(date);
    // Bound to the same d.date as DateEntry; runDemo redisplays this control on Accepted so an
    // edited date shows here too.
    ControlDecl shown = control(DateString, ControlKind::String, {100, 24, 40, 10});
    shown.use = d.date;
    shown.picture = "@D6.";
    shown.font.colour = 0x800000;
    c.push_back(shown);
    c.push_back(control(NumberPrompt, ControlKind::Prompt, {6, 40, 44, 10}, "N&ummer:"));
    ControlDecl number = control(NumberEntry, ControlKind::Entry, {52, 38, 40, 12});
    number.use = d.number;
    number.picture = "@n-6";
    c.push_back(number);

    ControlDecl notes = control(Notes, ControlKind::Text, {6, 56, 130, 34});
    notes.use = d.notes;
    notes.background = 0xE0FFFF; // light yellow
    c.push_back(notes);

    ControlDecl close = control(CloseButton, ControlKind::Button, {340, 248, 70, 16}, "&Schließen");
    close.icon = "Exit3.ico";
    close.tip = "Fenster schließen";
    c.push_back(close);
    ControlDecl insert = control(InsertButton, ControlKind::Button, {310, 248, 24, 16});
    insert.icon = "Insert.ico";
    insert.tip = "Daten erfassen";
    c.push_back(insert);
    ControlDecl emergency = control(Emergency, ControlKind::Check, {6, 96, 60, 12}, "Notfall");
    emergency.use = d.emergency;
    emergency.icon = "Mark2.ico";
    emergency.tip = "Notfall Adressen";
    c.push_back(emergency);

    ControlDecl option = control(ExportOption, ControlKind::Option, {6, 112, 130, 30}, "Export Typ");
    option.use = d.exportType;
    c.push_back(option);
    // Creates the three radios of the export option on one line at y 124, at x 10, 56 and 102,
    // each with ExportOption as parent.
    for (auto [n, x, width, text] : {std::tuple{RadioDbase3, 10, 44, "dBase III"},
                                     std::tuple{RadioDbase4, 56, 44, "dBase IV"}, std::tuple{RadioCsv, 102, 30, "CSV"}}) {
        ControlDecl radio = control(n, ControlKind::Radio, {x, 124, width, 12}, text);
        radio.parent = ExportOption;
        c.push_back(radio);
    }

    c.push_back(control(SalutationPrompt, ControlKind::Prompt, {6, 150, 44, 10}, "Anrede:"));
    ControlDecl salutation = control(Salutation, ControlKind::Combo, {52, 148, 60, 12});
    salutation.use = d.salutation;
    salutation.value = "Herr|Frau";
    salutation.picture = "@s10";
    c.push_back(salutation);
    c.push_back(control(StatePrompt, ControlKind::Prompt, {6, 166, 44, 10}, "Bundesland:"));
    ControlDecl state = control(State, ControlKind::DropList, {52, 164, 84, 12});
    state.use = d.state;
    state.format = "120L(1)~Bundesland~@s30@";
    state.from = &d.states;
    c.push_back(state);

    ControlDecl list = control(Contacts, ControlKind::List, {144, 6, 270, 96});
    list.format =
        "[11L|*I@n3@E(,08000H,,)51L(1)|M~Vorname~L@s20@57L(1)|M~Name~L@s30@](110)|FM~Identifikation~"
        "66L(1)|M*~Abteilung~C@s20@E(,,0FFFFFFH,0FF0000H)52R(1)|M~Adress Nr~L@n-13@";
    list.from = &d.contacts;
    list.flags = Immediate | AlertAllKeys | VerticalScroll;
    // These keys come back to runDemo as AlertKey events on Contacts, where their names are shown
    // in the status line.
    list.alertKeys = {KeyCodes::MouseLeftDouble, KeyCodes::Insert, KeyCodes::Delete, KeyCodes::CtrlEnter};
    // Matches the Frame's dropIds, so a row dragged from this list can be dropped on the frame;
    // runDemo fills the drop text on Drag and reads it on Drop.
    list.dragId = "FromDemoList";
    list.message = "Browsing Records";
    c.push_back(list);

    c.push_back(control(Sheet, ControlKind::Sheet, {144, 108, 140, 64}));
    ControlDecl general = control(TabGeneral, ControlKind::Tab, {}, "&Allgemein");
    general.parent = Sheet;
    general.foreground = 0x0000FF; // the selected sort tab is red
    c.push_back(general);
    ControlDecl notesTab = control(TabNotes, ControlKind::Tab, {}, "&Bild");
    notesTab.parent = Sheet;
    notesTab.background = 0xC0FFC0;
    c.push_back(notesTab);
    ControlDecl tabEntry = control(TabEntry, ControlKind::Entry, {152, 130, 100, 12});
    tabEntry.use = d.tabText;
    tabEntry.parent = TabGeneral;
    c.push_back(tabEntry);
    ControlDecl tabImage = control(TabImage, ControlKind::Image, {152, 128, 20, 20});
    tabImage.icon = "Globe6.ico";
    tabImage.parent = TabNotes;
    c.push_back(tabImage);

    c.push_back(control(CountPrompt, ControlKind::Prompt, {290, 110, 34, 10}, "Anzahl:"));
    ControlDecl count = control(Count, ControlKind::Spin, {326, 108, 40, 12});
    count.use = d.count;
    count.rangeLow = 1;
    count.rangeHigh = 10;
    c.push_back(count);
    ControlDecl progress = control(Progress, ControlKind::Progress, {290, 126, 120, 10});
    progress.use = d.progress;
    progress.rangeHigh = 100;
    c.push_back(progress);
    ControlDecl picture = control(Picture, ControlKind::Image, {290, 142, 24, 24});
    picture.icon = "Address3.ico";
    c.push_back(picture);

    ControlDecl region = control(Region, ControlKind::Region, {320, 142, 90, 30});
    region.tip = "Klickbereich";
    c.push_back(region);
    ControlDecl marker = control(Marker, ControlKind::Box, {324, 146, 12, 12});
    marker.foreground = 0x0000FF;
    marker.background = 0xFFFFC0;
    c.push_back(marker);
    ControlDecl divider = control(Divider, ControlKind::Line, {6, 184, 404, 0});
    divider.foreground = 0x808080;
    c.push_back(divider);

    ControlDecl frame = control(Frame, ControlKind::Group, {6, 190, 200, 40}, "Primäre Anschrift");
    // Accepts only drags whose id is listed here, the contact list's "FromDemoList".
    frame.dropIds = {"FromDemoList"};
    c.push_back(frame);
    ControlDecl frameEntry = control(FrameEntry, ControlKind::Entry, {14, 206, 180, 12});
    frameEntry.use = d.frameText;
    frameEntry.parent = Frame;
    c.push_back(frameEntry);
    ControlDecl status = control(Status, ControlKind::String, {214, 206, 196, 10});
    status.use = d.status;
    c.push_back(status);
    return w;
}

// Five contact rows with numbers 1, 2, 3, 14 and 27, and five states as one-column rows for the
// drop list.
void fillRows(DemoData& d)
{
    d.contacts.rows = {
        contact("Anna", "Berg", "Einkauf", -1, -1, 1, 1),
        contact("Ben", "Alt", "Verkauf", 0x0000FF, -1, 0, 2),
        contact("Cem", "Ufer", "Lager", -1, 0xC0FFFF, 1, 3),
        contact("Dora", "Zahn", "Buchhaltung", -1, -1, 0, 14),
        contact("Emil", "Kern", "Versand", 0x008000, -1, 0, 27),
    };
    for (const char* s : {"Baden-Württemberg", "Bayern", "Berlin", "Hessen", "Saarland"})
        d.states.rows.push_back({std::string(s)});
}

// Grabs the top-level widget as a picture and writes it to file; a failed save is only reported on
// stderr and the demo carries on.
void save(Window& window, const QString& file)
{
    const bool saved = window.topLevel()->grab().save(file);
    std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", qPrintable(file));
}

void runDemo(const QString& screenshot)
{
    DemoData data;
    fillRows(data);
    Window window(declareWindow(data));
    window.open();
    ResizeService resize;

    // Sets the status text, then redisplays only the Status control.
    auto say = [&](const std::string& text) {
        data.status = text;
        window.display(Status);
    };
    // Runs until accept() returns false, which follows a window.close() from the close button or
    // from screenshot mode.
    while (window.accept()) {
        const int event = window.event();
        const int field = window.field();
        // OpenWindow sets the list's icon and scroll position, shows all controls and attaches the
        // resize service. In screenshot mode it flushes pending Qt events so the grab sees the
        // painted window, then enlarges it by half, e.g. 600×400 to 900×600, which later arrives
        // as a Sized event.
        if (event == EVENT::OpenWindow) {
            window.setProperty(Contacts, Property::IconList, std::string("~exp.ico"), 1);
            window.setProperty(Contacts, Property::VScrollPos, std::int64_t(30));
            window.display();
            resize.attach(window);
            if (!screenshot.isEmpty()) {
                QApplication::processEvents();
                save(window, screenshot);
                // Then half as large again, to look at the resize service.
                window.topLevel()->resize(window.topLevel()->size() * 3 / 2);
            }
            // Skips the per-field switch, which has no case for the window's own events.
            continue;
        }
        // Sized lets the resize service lay the controls out again; in screenshot mode it saves
        // the enlarged picture and closes the window, ending the loop.
        if (event == EVENT::Sized) {
            resize.resized(window);
            if (!screenshot.isEmpty()) {
                QApplication::processEvents();
                QString larger = screenshot;
                // Inserts "-larger" before the last dot, or appends it when there is none:
                // "shot.png" becomes "shot-larger.png", "shot" becomes "shot-larger".
                larger.insert(larger.lastIndexOf(u'.') < 0 ? larger.size() : larger.lastIndexOf(u'.'), "-larger");
                save(window, larger);
                window.close();
            }
            continue;
        }
        switch (field) {
        case CloseButton:
            if (event == EVENT::Accepted)
                window.close();
            break;
        case Contacts:
            if (event == EVENT::Drag) {
                // The check row > 0 and the index row - 1 read choice as 1-based with 0 for no
                // selection; choice 2 gives field(1, 7), "Alt", and no selection gives empty drop
                // text.
                const int row = window.choice(Contacts);
                setDropText(row > 0 ? runtime::valueToText(data.contacts.field(row - 1, 7)) : std::string());
            } else if (event == EVENT::AlertKey) {
                say("Taste " + keyCodeName(window.details().keyCode).toStdString());
            } else if (event == EVENT::NewSelection) {
                say("Zeile " + std::to_string(window.choice(Contacts)));
            } else {
                say("Ereignis " + std::to_string(event));
            }
            break;
        case Frame:
            // Copies the text set during Drag into the frame's entry.
            if (event == EVENT::Drop)
                window.changeControl(FrameEntry, dropText());
            break;
        default:
            // Any other control: a rejected entry shows its code in the status line, and an
            // accepted one refreshes DateString.
            if (event == EVENT::Rejected)
                say("Abgewiesen: Code " + std::to_string(window.details().rejectCode));
            else if (event == EVENT::Accepted)
                window.display(DateString);
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QString screenshot;
    // Stops one short of the end so a value always follows; a trailing --screenshot with no file
    // is ignored and a later occurrence overrides an earlier one.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = QString::fromLocal8Bit(argv[i + 1]);
    // Registers the control kinds before any window is built from declarations.
    installStandardControls();
    // The screenshot path is captured by value, so runDemo gets its own copy inside the
    // application's run.
    return runApplication([screenshot] { runDemo(screenshot); });
}
