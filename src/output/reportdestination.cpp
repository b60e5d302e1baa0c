/*
 * Asks where a report goes and with which print options, and turns the confirmed answer into the
 * runtime's printer settings. ChooseReportDestination opens the destination window over one local
 * DestinationChoice. Its Options button runs the options window modally over that same object, so
 * edits made there are present when it returns. Both windows bind their controls to that object's
 * fields, which therefore must outlive them. Only the destination window's OK calls
 * ApplyDestinationChoice; every other way out returns CancelReport without touching copies,
 * collation or the output file.
 */
#include "output/reportdestination.h"

#include <vector>

#include "core/forms/controls.h"
#include "output/declare.h"
#include "runtime/report/printer.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "runtime/ui/resources.h"

namespace output {

namespace ui = runtime::ui;
namespace rp = runtime::report;

namespace {

namespace DestinationControl {
inline constexpr int PrinterPrompt = 1;
inline constexpr int Destination = 2;
inline constexpr int View = 3;
inline constexpr int Print = 4;
inline constexpr int PrinterName = 5;
inline constexpr int Ok = 6;
inline constexpr int Cancel = 7;
inline constexpr int Options = 8;
} // namespace DestinationControl

namespace OptionsControl {
inline constexpr int CopiesGroup = 1;
inline constexpr int Copies = 2;
inline constexpr int SelectFile = 3;
inline constexpr int Collate = 4;
inline constexpr int FileName = 5;
inline constexpr int PrinterName = 6;
inline constexpr int PrintToFile = 7;
inline constexpr int FileGroup = 8;
inline constexpr int Ok = 9;
inline constexpr int Cancel = 10;
inline constexpr int SelectPrinter = 11;
inline constexpr int PrinterPrompt = 12;
} // namespace OptionsControl

// Builds the destination window over `choice`: the radio group writes choice.destination and the
// top line shows choice.printerName, so the window reads and writes the caller's object directly.
ui::WindowDecl destinationWindow(DestinationChoice& choice)
{
    namespace dc = DestinationControl;
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P22$PRINTOPTWIN";
    w.title = "Report Destination";
    w.at = {ui::Default, ui::Default, 240, 92};
    w.resizable = false;
    auto& c = w.controls;
    c.push_back(core::Prompt(dc::PrinterPrompt, "Current Printer:", {8, 8, 60, 10}));
    // View and Print are radios inside this option box, tied to it through their parent field.
    ui::ControlDecl option = DeclareControl(dc::Destination, K::Option, {}, {8, 24, 120, 40});
    option.use = choice.destination;
    c.push_back(option);
    ui::ControlDecl view = DeclareControl(dc::View, K::Radio, "View Report", {16, 32, 100, 12}, "View The Report");
    view.parent = dc::Destination;
    c.push_back(view);
    ui::ControlDecl print = DeclareControl(dc::Print, K::Radio, "Print Report", {16, 46, 100, 12},
                                    "Print The Report Without Viewing");
    print.parent = dc::Destination;
    c.push_back(print);
    ui::ControlDecl name = DeclareControl(dc::PrinterName, K::String, {}, {70, 8, 164, 10});
    name.picture = "@s50";
    name.use = choice.printerName;
    c.push_back(name);
    ui::ControlDecl ok = core::Button(dc::Ok, "OK", "Do It", {140, 28, 44, 14});
    ok.flags = ui::DefaultButton;
    c.push_back(ok);
    ui::ControlDecl cancel = core::Button(dc::Cancel, "Cancel", "Cancel Report", {188, 28, 44, 14});
    cancel.flags = ui::CancelButton;
    c.push_back(cancel);
    c.push_back(core::Button(dc::Options, "Options", "Select Options", {140, 50, 92, 14}));
    return w;
}

// Upper limit of the copies spin; ApplyDestinationChoice only raises the lower end, to 1.
constexpr std::int32_t MostCopies = 15;

ui::WindowDecl optionsWindow(DestinationChoice& choice)
{
    namespace oc = OptionsControl;
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P22$PRINTXXXWINDOW";
    w.title = "Print Options";
    w.at = {ui::Default, ui::Default, 250, 99};
    w.font = {"System", 8, -1, true};
    w.resizable = false;
    auto& c = w.controls;
    c.push_back(DeclareControl(oc::CopiesGroup, K::Group, "Copies / Collate", {6, 4, 100, 44}));
    ui::ControlDecl copies = DeclareControl(oc::Copies, K::Spin, {}, {14, 18, 40, 12}, "Select Number Of Copies");
    copies.picture = "@N_3B";
    copies.rangeLow = 1;
    copies.rangeHigh = MostCopies;
    copies.use = choice.copies;
    c.push_back(copies);
    ui::ControlDecl collate = DeclareControl(oc::Collate, K::Check, "Collate", {14, 33, 80, 10}, "Collate Report Copies");
    collate.use = choice.collate;
    c.push_back(collate);
    c.push_back(DeclareControl(oc::FileGroup, K::Group, "Print To File", {112, 4, 132, 44}));
    ui::ControlDecl toFile = DeclareControl(oc::PrintToFile, K::Check, "Print To FIle", {118, 16, 100, 10}, "Print To FIle");
    toFile.use = choice.printToFile;
    c.push_back(toFile);
    ui::ControlDecl fileName = DeclareControl(oc::FileName, K::Entry, {}, {118, 30, 104, 12}, "Enter File Name");
    fileName.picture = "@s60";
    fileName.use = choice.fileName;
    c.push_back(fileName);
    c.push_back(core::IconButton(oc::SelectFile, "Files5.ico", "Select A File", {226, 29, 14, 14}));
    c.push_back(core::Prompt(oc::PrinterPrompt, "Current Printer:", {6, 56, 60, 10}));
    // Shown but not editable: the name changes only through the Select button, and the loop in
    // runOptions rewrites it after every event.
    ui::ControlDecl printer = DeclareControl(oc::PrinterName, K::Entry, {}, {68, 54, 120, 12}, "Current Printer Selected");
    printer.picture = "@s50";
    printer.use = choice.printerName;
    printer.flags = ui::ReadOnly | ui::Skip;
    c.push_back(printer);
    c.push_back(core::Button(oc::SelectPrinter, "Select", "Select A Printer", {194, 53, 50, 14}));
    ui::ControlDecl ok = core::Button(oc::Ok, "OK", "Accept Options", {140, 78, 50, 14});
    ok.flags = ui::DefaultButton;
    c.push_back(ok);
    ui::ControlDecl cancel = core::Button(oc::Cancel, "Cancel", "Cancel", {194, 78, 50, 14});
    cancel.flags = ui::CancelButton;
    c.push_back(cancel);
    return w;
}

// Runs the options window modally until it closes, editing `choice` in place. Nothing reaches the
// printer settings here; that happens only when the destination window's OK applies the choice.
void runOptions(DestinationChoice& choice)
{
    namespace oc = OptionsControl;
    ui::Window window(optionsWindow(choice));
    window.open();
    while (window.accept()) {
        // A rejected copies entry is handed to TakeNearestBound with the upper limit. The switch
        // below has no case for the spin.
        if (window.event() == ui::EVENT::Rejected && window.field() == oc::Copies)
            TakeNearestBound(window, MostCopies);
        switch (window.accepted()) {
        case oc::FileName:
            // A name typed by hand shows at once as the file it stands for.
            choice.fileName = rp::printFileName(choice.fileName);
            window.display(oc::FileName);
            break;
        case oc::Ok:
        case oc::Cancel:
            // Both keep what was entered.
            window.post(ui::EVENT::CloseWindow);
            break;
        case oc::SelectFile:
            // A PDF takes the place of the old metafile; the name chosen shows at once.
            if (ui::fileDialog("Select A File...", choice.fileName, "PDF|*.pdf", true))
                window.display(oc::FileName);
            break;
        case oc::SelectPrinter: {
            // The PDF printer is printing into its file: the file box and
            // the name show it, and OK prints into that file. Any printer
            // chosen stays the printer of later reports.
            std::string pdfFile;
            if (ui::printerSetup("Select A Printer", &pdfFile) && !pdfFile.empty()) {
                // Ticking the box as well keeps ApplyDestinationChoice from dropping the file,
                // since it takes the file name only while printToFile is set.
                choice.printToFile = 1;
                choice.fileName = pdfFile;
                window.display(oc::PrintToFile);
                window.display(oc::FileName);
            }
            break;
        }
        default:
            break;
        }
        // Only the printer's name is shown again: input not yet taken
        // (a radio clicked, a number typed) must not be overwritten.
        choice.printerName = rp::printerName();
        window.display(oc::PrinterName);
    }
}

// The windows as their procedures open them, for whoever walks all windows.
const ui::WindowResource destinationResource("ChooseReportDestination", [] {
    // The choice lives in a shared pointer handed over with the declaration, so the variables its
    // controls are bound to stay alive as long as that is kept.
    auto choice = std::make_shared<DestinationChoice>();
    return ui::DeclaredWindow{destinationWindow(*choice), choice};
});
const ui::WindowResource optionsResource("PrintOptions", [] {
    auto choice = std::make_shared<DestinationChoice>();
    return ui::DeclaredWindow{optionsWindow(*choice), choice};
});

} // namespace

void ApplyDestinationChoice(const DestinationChoice& choice)
{
    // Only these four settings are written; the printer itself is whatever the runtime already
    // holds.
    rp::PrinterSettings& settings = rp::printerSettings();
    settings.collate = choice.collate != 0;
    // A count of 0 or less becomes 1; for example, copies 0 prints one copy.
    settings.copies = std::max<std::int32_t>(1, choice.copies);
    settings.printToFile = choice.printToFile != 0;
    // With the box clear, printToFile is switched off and outputFile keeps whatever it held
    // before.
    if (settings.printToFile)
        settings.outputFile = rp::printFileName(choice.fileName);
}

std::int32_t ChooseReportDestination()
{
    namespace dc = DestinationControl;
    DestinationChoice choice;
    // Read before the window opens, so the first drawing already names the current printer.
    choice.printerName = rp::printerName();
    ui::Window window(destinationWindow(choice));
    window.open();
    // Set only by OK, so Cancel, the close control and any other way out of the loop return
    // CancelReport.
    bool confirmed = false;
    while (window.accept()) {
        // Only Accepted events act; every other event still reaches the printer-name refresh
        // below.
        switch (window.event()) {
        case ui::EVENT::Accepted:
            switch (window.field()) {
            case dc::Ok:
                ApplyDestinationChoice(choice);
                confirmed = true;
                window.post(ui::EVENT::CloseWindow);
                break;
            case dc::Cancel:
                window.post(ui::EVENT::CloseWindow);
                break;
            case dc::Options:
                // Modal: this loop resumes only after the options window closes, and the refresh
                // below then shows any printer chosen there.
                runOptions(choice);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
        // Keeps the shown name in step with the runtime printer, which the options window can
        // change.
        choice.printerName = rp::printerName();
        window.display(dc::PrinterName);
    }
    // Example: choosing Print Report and then pressing Cancel still returns CancelReport, because
    // confirmed stays false.
    return confirmed ? choice.destination : std::int32_t(CancelReport);
}

} // namespace output
