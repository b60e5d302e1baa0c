/*
 * Shows a page with two greeting lines, a product line, a list filled from a text file, a download
 * button and Exit. Download runs the page's procedure. On OpenWindow and GainFocus it loads the
 * text through LoadTextWithProgress unless that name was already loaded, and then redisplays.
 * LoadTextWithProgress reads the file in slices on a progress window's timer and appends raw lines
 * to page.lines. It then wraps them into page.shown, which a LineSource hands to the list by
 * reference.
 */
#include "output/download.h"

#include "core/forms/controls.h"
#include "core/forms/procedure.h"
#include "core/mainframe.h"
#include "core/stockmessages.h"
#include "core/tables.h"
#include "output/declare.h"
#include "output/progresswindow.h"
#include "runtime/platform/addresses.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/textfile.h"
#include "runtime/ui/listwrap.h"
#include "runtime/ui/resources.h"

namespace output {

namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace dc = DownloadControl;

namespace {

// The page's list shows the lines as they are read.
class LineSource : public ui::ListSource {
public:
    // Keeps a reference, not a copy: the list sees page.shown after it is replaced, so that vector
    // must outlive this source.
    explicit LineSource(const std::vector<std::string>& lines) : lines_(lines) {}
    int rowCount() const override { return int(lines_.size()); }
    runtime::Value field(int row, int) const override
    {
        // A row outside the vector yields an empty string rather than indexing out of range.
        return row >= 0 && row < rowCount() ? lines_[std::size_t(row)] : std::string();
    }

private:
    const std::vector<std::string>& lines_;
};

// The list is bound to `lines` through `from`, so the caller keeps `lines` alive as long as the
// window.
ui::WindowDecl downloadWindow(LineSource& lines)
{
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P1$WINDOW";
    w.title = "Tarvo Programme";
    w.at = {ui::Default, ui::Default, 241, 157};
    w.resizable = false;
    w.controls.push_back(
        DeclareControl(dc::Greeting, K::Prompt, "Sehr geehrter Anwender,Sehr geehrte Anwenderin,", {6, 4, 229, 10}));
    w.controls.push_back(DeclareControl(
        dc::Introduction, K::Prompt, "an dieser Stelle möchten wir Ihnen weitere Tarvo Programme vorstellen.",
        {6, 15, 229, 10}));
    ui::ControlDecl& product =
        w.controls.emplace_back(DeclareControl(dc::Product, K::Prompt, std::string(OfferedProduct), {6, 29, 229, 10}));
    product.font.bold = true;
    ui::ControlDecl& list = w.controls.emplace_back(DeclareControl(dc::Lines, K::List, {}, {6, 42, 229, 88}));
    list.font = {"FixedSys", 9};
    list.format = "1000L(2)@s255@";
    list.from = &lines;
    list.flags = ui::VerticalScroll;
    w.controls.push_back(
        core::Button(dc::DownloadButton, std::string(OfferedProductButton), "Gratis-Download", {6, 136, 120, 16}));
    ui::ControlDecl& exit = w.controls.emplace_back(core::Button(dc::Exit, "Exit", "Fenster schließen", {185, 136, 50, 16}));
    // Exit closes through its standard action and is the cancel button, so the event loop needs no
    // Accepted case for it.
    exit.action = ui::StandardAction::Close;
    exit.flags = ui::CancelButton;
    return w;
}

// The window as its procedure opens it, for whoever walks all windows.
struct DeclaredDownload {
    // shown is declared before source, so it already exists when source binds its reference; the
    // shared pointer keeps both alive with the declared window.
    std::vector<std::string> shown;
    LineSource source{shown};
};
// Registers the declared window under "Download" for code that walks all windows; its list there
// is empty and no file is read.
const ui::WindowResource resource("Download", [] {
    auto declared = std::make_shared<DeclaredDownload>();
    return ui::DeclaredWindow{downloadWindow(declared->source), declared};
});

} // namespace

void LoadTextWithProgress(TextPage& page, ui::Window& pageWindow)
{
    // Both vectors are cleared and the list redisplayed first, so every failed load below leaves
    // an empty list instead of the previous text.
    page.lines.clear();
    page.shown.clear();
    pageWindow.display(dc::Lines);
    // An empty name, or one made only of blanks, counts as no file: the list is disabled without a
    // message.
    if (page.TextFileName.find_first_not_of(' ') == std::string::npos) {
        pageWindow.disable(dc::Lines);
        return;
    }
    pageWindow.enable(dc::Lines);

    // The reader belongs to this page alone: another page loading meanwhile
    // has its own buffer and its own open file. Others may read the text at
    // the same time (a second page); the program never writes it.
    core::ASC1 record;
    record.setFlatFileName(page.TextFileName);
    st::TextFile reader(record);
    // Opening is read-only and denies nobody, so a second page reading the same file is not locked
    // out.
    if (reader.open(st::ReadOnly | st::DenyNone) != st::NoError) {
        pageWindow.disable(dc::Lines);
        core::ShowStockMessage1(26, page.TextFileName);
        return;
    }
    const std::int64_t size = reader.bytes();
    // An empty file is closed here, because the progress loop and its close below are never
    // reached.
    if (size == 0) {
        reader.close();
        pageWindow.disable(dc::Lines);
        core::ShowStockMessage1(28, page.TextFileName);
        return;
    }

    ProgressWindow progress;
    core::WindowProcedure procedure(progress.declaration(), {{}, {}, 0});
    procedure.OpenProcedureWindow();
    ui::Window& window = procedure.window();
    progress.begin(window, "Reading File");
    std::int64_t bytesRead = 0;
    bool done = false;
    while (procedure.accept()) {
        switch (window.event()) {
        case ui::EVENT::OpenWindow:
            reader.set();
            break;
        case ui::EVENT::Timer: {
            if (done)
                break;
            // A slice ends with the line that reaches its size, or at the end.
            std::int64_t slice = 0;
            while (slice < DownloadSliceBytes) {
                // Any error from next, including the end of the file, ends reading; the lines
                // already read are kept.
                if (reader.next() != st::NoError) {
                    done = true;
                    break;
                }
                // slice counts this event's bytes and bytesRead counts the total. With lines of
                // 100 bytes, a slice stops after the 200th line, at exactly 20000.
                slice += reader.bytes();
                bytesRead += reader.bytes();
                page.lines.push_back(record.STRING.get());
            }
            // The progress compares bytes read with the file size measured before reading.
            progress.show(window, bytesRead, size);
            if (done)
                window.post(ui::EVENT::CloseWindow);
            break;
        }
        case ui::EVENT::Accepted:
            // Cancel closes only after the confirmation answers OK; otherwise reading resumes on
            // the next timer event.
            if (window.field() == ProgressWindow::CancelButton
                && core::ShowStockMessage1(27, page.TextFileName) == core::ButtonOk)
                window.post(ui::EVENT::CloseWindow); // the lines read so far stay
            break;
        default:
            break;
        }
    }
    reader.close();
    // Wrapping runs once after the loop, whether reading finished or was cancelled, and uses the
    // list control's width.
    page.shown = ui::wrapToList(pageWindow, dc::Lines, page.lines);
    pageWindow.display(dc::Lines);
}

void Download()
{
    TextPage page;
    LineSource lines(page.shown);
    // lastLoaded holds the name already read, so regaining the focus does not read the file again.
    std::string lastLoaded;
    core::WindowProcedure procedure(downloadWindow(lines), {"Download", {}, 0});
    ui::Window& window = procedure.window();
    // The text is read when the page first shows; later redisplays keep it.
    auto redisplay = [&] {
        // Nothing reloads or redisplays while the window is in its accept-all pass.
        if (window.inAcceptAll())
            return;
        const std::string show(DownloadTextFile);
        if (show != lastLoaded) {
            page.TextFileName = show;
            LoadTextWithProgress(page, window);
            lastLoaded = show;
        }
        procedure.RedisplayWindow();
    };
    // The lines are broken to the list's width: nothing lies beside them.
    procedure.setUp = [&] { window.setProperty(dc::Lines, ui::Property::HScroll, std::int64_t(0)); };
    procedure.OpenProcedureWindow();
    while (procedure.accept()) {
        switch (window.event()) {
        case ui::EVENT::OpenWindow:
        case ui::EVENT::GainFocus:
            redisplay();
            break;
        case ui::EVENT::Accepted:
            // The download button hands core::DownloadAddress to the platform, and the page stays
            // open.
            if (window.field() == dc::DownloadButton)
                runtime::platform::openAddress(core::DownloadAddress);
            break;
        default:
            break;
        }
    }
}

} // namespace output
