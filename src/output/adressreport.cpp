/*
 * Builds and prints the address list report. ReportKey turns the list's sort tab into a storage
 * key. AddressListReportDecl lays out a header, a detail block and a footer, and the detail fields
 * read the Adressen record buffer. AdressReport asks for a destination and opens a progress
 * window. On each timer event it prints up to BatchSize detail blocks, advancing a projected view
 * over the address file and skipping unmarked addresses when asked. A read or build failure posts
 * CloseWindow and leaves the response cancelled; only a run that reaches the end of the view ends
 * the page and goes to the preview or the printer.
 */
#include "output/adressreport.h"

#include <string>
#include <vector>

#include "core/forms/procedure.h"
#include "core/stockmessages.h"
#include "output/fileerror.h"
#include "output/previewreport.h"
#include "output/progresswindow.h"
#include "output/reportdestination.h"
#include "runtime/report/printer.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/view.h"
#include "runtime/ui/dialogs.h"

namespace output {

namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace rp = runtime::report;

namespace {

// Detail blocks printed per timer event; between events the progress window gets to handle its
// Cancel button.
constexpr int BatchSize = 1000;

// Builds a fixed text item at `at`, left-aligned unless another alignment is given; other
// ReportItem members keep their defaults.
rp::ReportItem text(std::string value, rp::Area at, rp::Align align = rp::Align::Left)
{
    rp::ReportItem item;
    item.kind = rp::ItemKind::Text;
    item.text = std::move(value);
    item.at = at;
    item.align = align;
    return item;
}

// Builds a data item: `use` is the record variable read each time the detail prints, and `picture`
// is passed through unchanged as its display format.
rp::ReportItem field(runtime::VariableRef use, std::string picture, rp::Area at, rp::Align align = rp::Align::Left)
{
    rp::ReportItem item;
    item.kind = rp::ItemKind::Field;
    item.use = std::move(use);
    item.picture = std::move(picture);
    item.at = at;
    item.align = align;
    return item;
}

rp::ReportItem line(rp::Area at)
{
    rp::ReportItem item;
    item.kind = rp::ItemKind::Line;
    item.at = at;
    return item;
}

// What nextAccepted reports: Accept when the record buffer holds an address to print, Stop at the
// end of the file or on a read error.
enum class RecordStatus { Accept, Skip, Stop };

} // namespace

const st::Key& ReportKey(core::Adressen& adr, int sortTab)
{
    const st::Key* keys[] = {
        &adr.KEYADRESSNR, &adr.KEYFREMDID, &adr.KEYKATEGORIE, &adr.KEYNAME,  &adr.KEYVORNAME, &adr.KEYFIRMA,
        &adr.KEYPLZ,      &adr.KEYORT,     &adr.KEYTEL,       &adr.KEYFAX,   &adr.KEYFIRMA2,  &adr.KEYFIRMA3,
        &adr.KEYFIRMA4,   &adr.KEYALIAS,   &adr.KEYEMAIL,     &adr.KEYSUCH1, &adr.KEYSUCH2,   &adr.KEYSUCH3,
    };
    // The table has 18 entries, so tab 4 gives KEYNAME through keys[3]. Tab 0, negative tabs and
    // tabs from 19 up fall back to the address-number key instead of indexing outside the array.
    if (sortTab < 1 || sortTab > int(std::size(keys)))
        return adr.KEYADRESSNR;
    return *keys[sortTab - 1];
}

// Areas read as x, y, width, height. The header frames a box split into four columns by vertical
// lines at 1500, 3000 and 4500, with two or three captions stacked in each column.
rp::ReportDecl AddressListReportDecl(core::Adressen& adr)
{
    rp::ReportDecl r;
    r.label = "P1$REPORT";
    r.font = {"Arial", 10};
    r.detailArea = {1000, 1896, 6000, 7104};

    r.header.at = {1000, 1000, 6927, 896};
    auto& h = r.header.items;
    h.push_back(text(std::string(ReportTitle), {0, 0, 6000, 208}, rp::Align::Center));
    rp::ReportItem box;
    box.kind = rp::ItemKind::Box;
    box.at = {0, 260, 6000, 635};
    h.push_back(box);
    for (int x : {1500, 3000, 4500})
        h.push_back(line({x, 260, 0, 635}));
    h.push_back(text("Adress Nr", {52, 313, 1396, 167}));
    h.push_back(text("Kategorie", {31, 490, 1396, 167}));
    h.push_back(text("Strasse", {1531, 302, 1396, 167}));
    h.push_back(text("PLZ", {1531, 490, 1396, 167}));
    h.push_back(text("Ort", {1531, 688, 1396, 167}));
    h.push_back(text("Vorname", {3063, 292, 1396, 167}));
    h.push_back(text("Name", {3063, 458, 1396, 167}));
    h.push_back(text("Firma", {3063, 646, 1396, 167}));
    h.push_back(text("Tel", {4542, 323, 1396, 167}));
    h.push_back(text("Fax", {4542, 500, 1396, 167}));

    // Each detail block repeats the column lines at the header's x positions and ends with a
    // horizontal rule at y 630, inside its 635 height, so consecutive blocks line up under the
    // header's columns.
    r.detail.at = {0, 0, 6000, 635};
    r.detail.font = {"Arial", 8};
    auto& d = r.detail.items;
    d.push_back(field(adr.ADRESSNR, "@n-13", {52, 52, 1396, 167}, rp::Align::Right));
    d.push_back(field(adr.KATEGORIE, "@s20", {52, 219, 1396, 167}));
    d.push_back(field(adr.STRASSE, "@s30", {1563, 52, 1396, 167}));
    d.push_back(field(adr.PLZ, "@s5", {1563, 219, 1396, 167}));
    d.push_back(field(adr.ORT, "@s30", {1563, 406, 1396, 167}));
    d.push_back(field(adr.VORNAME, "@s20", {3052, 52, 1396, 167}));
    d.push_back(field(adr.NAME, "@s20", {3052, 219, 1396, 167}));
    d.push_back(field(adr.FIRMA, "@s30", {3052, 385, 1406, 167}));
    d.push_back(field(adr.TEL, "@s20", {4542, 52, 1396, 167}));
    d.push_back(field(adr.FAX, "@s20", {4542, 219, 1396, 167}));
    for (int x : {1500, 3000, 4500})
        d.push_back(line({x, 0, 0, 635}));
    d.push_back(line({52, 630, 5896, 0}));

    // The footer holds only the page number, prefixed by "Page " and formatted by its picture.
    r.footer.at = {1000, 9000, 6927, 219};
    r.footer.font = {"Arial", 8};
    rp::ReportItem pageNumber;
    pageNumber.kind = rp::ItemKind::PageNumber;
    pageNumber.text = "Page ";
    pageNumber.picture = "@P<<<#P";
    pageNumber.at = {5250, 0, 1000, 167};
    r.footer.items.push_back(pageNumber);
    return r;
}

void AdressReport(core::MarkQueue& marks, std::uint8_t markedOnly, std::int32_t sortOrder)
{
    ProgressWindow progress;
    // Cancelling the destination choice returns before any window, view or report is opened, with
    // the response already set to cancelled.
    const std::int32_t destination = ChooseReportDestination();
    if (destination == CancelReport) {
        core::requests().GlobalResponse = core::RequestCancelled;
        return;
    }

    core::WindowProcedure procedure(progress.declaration(), {{}, {core::TableId::Adressen}, 0});
    procedure.OpenProcedureWindow();
    ui::Window& window = procedure.window();
    core::Adressen& adr = core::tables().ADR;
    st::TableFile& file = core::tables().file(core::TableId::Adressen);

    // Progress counts records: what the storage holds now, read one by one.
    const std::int64_t total = file.records();
    // processed counts every record read, marked or not, so the progress follows the file rather
    // than the printed blocks.
    std::int64_t processed = 0;
    progress.begin(window, "Generating Report");

    // The view reads only the ten columns the detail prints. Blank keys are included, so an
    // address whose optional sort key is empty still prints.
    st::View view(file);
    view.project({&adr.ADRESSNR, &adr.FAX, &adr.FIRMA, &adr.KATEGORIE, &adr.NAME, &adr.ORT, &adr.PLZ, &adr.STRASSE,
                   &adr.TEL, &adr.VORNAME});
    view.setIncludeBlankKeys(true);
    rp::PageQueue pages;
    rp::Report report(AddressListReportDecl(adr));
    // failed is shared by both lambdas. A read error or a report error sets it, which stops
    // further timer work and keeps the run from counting as completed.
    bool failed = false;

    // ReportNextRecord and AcceptReportRecord: the next record to print.
    auto nextAccepted = [&]() -> RecordStatus {
        for (;;) {
            const int error = view.next();
            if (error != st::NoError) {
                // RecordNotAvailable is the normal end of the view. Any other error shows a
                // message and marks the run failed, and both cases stop.
                if (error != st::RecordNotAvailable) {
                    core::ShowStockMessage1(35, core::tableLabel(core::TableId::Adressen));
                    failed = true;
                }
                return RecordStatus::Stop;
            }
            progress.show(window, ++processed, total);
            // An unmarked record is counted for progress but skipped, and reading goes on until a
            // marked record or the end.
            if (markedOnly && !core::QueueContains(marks, adr.ADRESSNR.get()))
                continue;
            return RecordStatus::Accept;
        }
    };
    auto reportFailed = [&] {
        failed = true;
        ui::MESSAGE("The report could not be built.|" + report.error(), "Report Error", ui::MessageIcon::Exclamation);
    };

    bool completed = false;
    while (procedure.accept()) {
        switch (window.event()) {
        case ui::EVENT::OpenWindow: {
            // The tab's key is set on the file before the view opens, so the view walks the
            // addresses in that key's order.
            file.set(ReportKey(adr, sortOrder));
            // A failed open only shows a message; the following nextAccepted decides whether the
            // run goes on.
            if (view.open() != st::NoError)
                core::ShowStockMessage0(36);
            // The first record is fetched before the report opens. An empty file, or a selection
            // with no marked address, closes without opening a report, so completed stays false
            // and the response ends cancelled.
            if (nextAccepted() == RecordStatus::Stop) {
                window.post(ui::EVENT::CloseWindow);
                break;
            }
            if (!report.open(pages)) {
                reportFailed();
                window.post(ui::EVENT::CloseWindow);
            }
            break;
        }
        case ui::EVENT::Timer:
            // CloseWindow is only posted, so timer events can still arrive after completion, after
            // a failure or when no report opened; all of them are ignored.
            if (completed || failed || !report.isOpen())
                break;
            // Each step prints the record already in the buffer and then fetches the next one, so
            // the record fetched in OpenWindow is the first one printed.
            for (int i = 0; i < BatchSize; ++i) {
                if (!report.printDetail()) {
                    reportFailed();
                    window.post(ui::EVENT::CloseWindow);
                    break;
                }
                if (nextAccepted() == RecordStatus::Stop) {
                    // If nextAccepted stopped on a read error, failed is already set and completed
                    // stays false.
                    completed = !failed;
                    window.post(ui::EVENT::CloseWindow);
                    break;
                }
            }
            break;
        case ui::EVENT::Accepted:
            // Cancel only closes the window. completed stays false, so nothing is previewed or
            // printed.
            if (window.field() == ProgressWindow::CancelButton)
                window.post(ui::EVENT::CloseWindow);
            break;
        default:
            break;
        }
    }
    view.close();

    std::int32_t response = core::RequestCancelled;
    // endPage is tried only after a completed run; if it fails, the branch below reports the
    // report error and the response stays cancelled.
    if (completed && report.endPage()) {
        response = core::RequestCompleted;
        // When the destination is the preview, the preview decides: its answer 1 means the user
        // asked to print.
        bool print = destination != ViewReport;
        if (destination == ViewReport)
            print = PreviewReport(pages, 0, std::string(PreviewTitle)) == 1;
        // The image file of each page is collected in queue order, and all of them go to
        // printPages in one call.
        if (print && pages.RECORDS() > 0) {
            std::vector<std::string> files;
            for (int i = 1; i <= pages.RECORDS(); ++i) {
                pages.GET(i);
                files.push_back(pages.PRINTPREVIEWIMAGE.get());
            }
            const rp::PrintResult printed = rp::printPages(files, std::string(ReportTitle));
            // A print failure shows the printer's error and, when it carries a system error
            // number, that number's text from FileErrorText.
            if (!printed.printed)
                ui::MESSAGE("The report was not printed.|" + printed.error
                                + (printed.systemError != 0 ? "|" + FileErrorText(printed.systemError) : std::string()),
                            "Print Error", ui::MessageIcon::Exclamation);
        }
    } else if (completed) {
        // Reached only when endPage failed after a complete run.
        reportFailed();
    }
    // Every path past the destination choice releases the report and the page queue here, after
    // any printing, and sets the response last.
    report.close();
    pages.FREE();
    core::requests().GlobalResponse = response;
}

} // namespace output
