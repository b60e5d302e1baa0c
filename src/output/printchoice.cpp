/*
 * Lets the user pick which addresses to print and in which layout, and prints an address list when
 * the pair allows it. printChoiceWindow declares the window with two radio groups bound to a range
 * byte and a layout byte. The same declaration is registered as a named resource and opened by
 * AdressPrintWhat. PrintChoiceEnabled decides which radios may be chosen, and PrintChoiceReport
 * decides whether Print can run. On Print the loop passes the marked-only flag to AdressReport.
 */
#include "output/printchoice.h"

#include "core/forms/controls.h"
#include "core/forms/procedure.h"
#include "core/marks.h"
#include "output/adressreport.h"
#include "output/declare.h"
#include "runtime/ui/resources.h"

namespace output {

namespace ui = runtime::ui;
namespace cc = PrintChoiceControl;

namespace {

// The Range and Layout groups are tied to range and layout through use, so the procedure's loop
// reads the user's choice from those variables.
ui::WindowDecl printChoiceWindow(std::uint8_t& range, std::uint8_t& layout)
{
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P1$WINDOW";
    w.title = "Druck Optionen";
    w.at = {ui::Default, ui::Default, 147, 140};
    w.font = {"MS Sans Serif", 8};
    w.resizable = false;
    // Returns the stored control so the caller can set use or flags in the same statement.
    auto add = [&](int number, K kind, std::string text, ui::DialogRect at, int parent = 0) -> ui::ControlDecl& {
        w.controls.push_back(DeclareControl(number, kind, std::move(text), at, {}, parent));
        return w.controls.back();
    };
    add(cc::Range, K::Option, "Bereich", {6, 4, 135, 50}).use = range;
    add(cc::Current, K::Radio, "Aktueller Datensatz", {14, 15, 120, 11}, cc::Range);
    add(cc::All, K::Radio, "Alle Datensätze", {14, 27, 120, 11}, cc::Range);
    add(cc::Marked, K::Radio, "Nur markierte Datensätze", {14, 39, 120, 11}, cc::Range);
    add(cc::Layout, K::Option, "Auswahl", {6, 58, 135, 60}).use = layout;
    add(cc::Book, K::Radio, "Adressbuch A5", {14, 69, 120, 11}, cc::Layout);
    add(cc::List, K::Radio, "Adressliste  A4", {14, 81, 120, 11}, cc::Layout);
    add(cc::Labels, K::Radio, "Etiketten (endlos)", {14, 93, 120, 11}, cc::Layout);
    // Envelopes is declared disabled and nothing here enables it; PrintChoiceReport refuses that
    // layout anyway.
    add(cc::Envelopes, K::Radio, "Briefumschläge", {14, 105, 120, 11}, cc::Layout).flags = ui::Disabled;
    w.controls.push_back(core::IconButton(cc::Print, "Print.ico", "Drucken", {36, 122, 30, 16}));
    w.controls.back().flags = ui::DefaultButton;
    w.controls.push_back(core::IconButton(cc::Cancel, "Exit2.ico", "Aktion abbrechen", {80, 122, 30, 16}));
    w.controls.back().flags = ui::CancelButton;
    return w;
}

// The window as its procedure opens it, for whoever walks all windows.
struct DeclaredChoice {
    std::uint8_t range = 0;
    std::uint8_t layout = 0;
};
// The bytes are kept in a shared DeclaredChoice handed along with the window, so the bound range
// and layout stay alive as long as the declared window.
const ui::WindowResource resource("AdressPrintWhat", [] {
    auto declared = std::make_shared<DeclaredChoice>();
    return ui::DeclaredWindow{printChoiceWindow(declared->range, declared->layout), declared};
});

} // namespace

// The Marked radio needs at least one mark. The list layout depends on the range: never for one
// current address, and only for two or more marks when marked. For example, Marked with 1 mark
// gives false, and with 3 marks gives true.
PrintChoiceRadios PrintChoiceEnabled(std::uint8_t range, int marks)
{
    PrintChoiceRadios radios;
    radios.markedAddresses = marks > 0;
    switch (range) {
    case CurrentAddress:
        radios.addressList = false;
        break;
    case MarkedAddresses:
        // One marked address is no list: more than one, not at least one.
        radios.addressList = marks > 1;
        break;
    default:
        radios.addressList = true;
        break;
    }
    return radios;
}

// The result is AdressReport's marked-only argument: A4 list with All gives 0 and with Marked
// gives 1. Any other pair gives nullopt, which keeps Print disabled.
std::optional<std::uint8_t> PrintChoiceReport(std::uint8_t range, std::uint8_t layout)
{
    if (layout != AddressListA4)
        return std::nullopt;
    if (range == AllAddresses)
        return std::uint8_t(0);
    if (range == MarkedAddresses)
        return std::uint8_t(1);
    return std::nullopt;
}

void AdressPrintWhat(std::int32_t addressNumber, std::int32_t sortOrder)
{
    (void)addressNumber; // no layout that prints yet needs the current address
    // These defaults give PrintChoiceReport a value of 0, so Print starts enabled.
    std::uint8_t range = AllAddresses;
    std::uint8_t layout = AddressListA4;
    core::MarkQueue& marks = core::ThreadMarkQueue();
    core::WindowProcedure procedure(printChoiceWindow(range, layout), {"AdressPrintWhat", {}, cc::Current});
    ui::Window& window = procedure.window();
    auto showChoice = [&] {
        if (PrintChoiceReport(range, layout))
            window.enable(cc::Print);
        else
            window.disable(cc::Print);
    };
    procedure.setUp = [&] {
        // With an empty mark queue the Marked radio cannot be chosen.
        if (marks.RECORDS() == 0)
            window.disable(cc::Marked);
        showChoice();
    };
    procedure.OpenProcedureWindow();
    while (procedure.accept()) {
        if (window.event() != ui::EVENT::Accepted)
            continue;
        switch (window.field()) {
        case cc::Range: {
            // Disabling the list does not change the chosen layout.
            if (PrintChoiceEnabled(range, marks.RECORDS()).addressList)
                window.enable(cc::List);
            else
                window.disable(cc::List);
            showChoice();
            break;
        }
        case cc::Layout:
            showChoice();
            break;
        case cc::Print:
            // Printing does not close the window, so the user can print again or cancel.
            if (const auto markedOnly = PrintChoiceReport(range, layout))
                AdressReport(marks, *markedOnly, sortOrder);
            break;
        case cc::Cancel:
            procedure.LocalResponse = core::RequestCancelled;
            window.post(ui::EVENT::CloseWindow);
            break;
        default:
            break;
        }
    }
    // The callers do not look at it: cancelled, whatever was printed.
    core::requests().GlobalResponse = core::RequestCancelled;
}

} // namespace output
