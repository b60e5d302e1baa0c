/*
 * Shows a queue of rendered report pages in a preview window where the user can page through them,
 * zoom, mark or delete pages and choose which ones to print. PreviewReport hands the queue to a
 * Preview object. Its run measures the first page, writes the page-of-pages text into each page
 * file through FixPageNumbers, and then loops on window events. Each change of position, zoom or
 * grid goes through showPages, which rebuilds the grid cells or the single zoomed view and keeps
 * old controls until the focus has moved. The print dialog drops unchosen pages from the queue and
 * deletes their files, so the caller prints whatever remains.
 */
#include "output/previewreport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/forms/procedure.h"
#include "core/tables.h"
#include "core/forms/controls.h"
#include "output/declare.h"
#include "runtime/storage/openmode.h"
#include "runtime/storage/rawfile.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window.h"
#include "runtime/ui/resources.h"

namespace output {

namespace ui = runtime::ui;
namespace rp = runtime::report;
namespace st = runtime::storage;
namespace pc = PreviewControl;
namespace prc = PrintRangeControl;

namespace {

// One window of a page file, as the page-number step reads it.
struct PageLine : st::Record {
    PageLine() : Record("PageLine", "", "") {}
    st::StringField METALINE{this, "METALINE", 256};
};
// Must equal the METALINE length of 256, since the scan step in FixPageNumber is computed from it.
constexpr std::int64_t PageLineBytes = 256;

// A4 portrait, for a page that has no size of its own.
constexpr double StandardPageRatio = 11693.0 / 8268.0;

const std::string PointingHand("\xFF\x01\x8A\x7F", 4);

// Formats through long long so that "%lld" fits whatever type int64_t is; 24 bytes hold any 64-bit
// value with its sign.
std::string numberText(std::int64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return buffer;
}

// Values start at 1 so that a popup choice from 1 to 7 converts directly; zoomMenu lists its items
// in this same order.
enum class ZoomMode { None = 1, PageWidth, Percent50, Percent75, Percent100, Percent200, Percent300 };

struct ZoomInfo {
    double factor;
    const char* status;
};

// PageWidth's factor of 0 is replaced in showZoomed by one computed from the client width; None is
// only used for its status text, since showZoomed runs only when zoom is on.
ZoomInfo zoomInfo(ZoomMode mode)
{
    switch (mode) {
    case ZoomMode::Percent50: return {0.5, "Zoom (50%)"};
    case ZoomMode::Percent75: return {0.75, "Zoom (75%)"};
    case ZoomMode::Percent100: return {1.0, "Zoom (100%)"};
    case ZoomMode::Percent200: return {2.0, "Zoom (200%)"};
    case ZoomMode::Percent300: return {3.0, "Zoom (300%)"};
    case ZoomMode::PageWidth: return {0, "Page Width"};
    case ZoomMode::None: break;
    }
    return {0, "No Zoom"};
}

// Joins the items with '|', prefixes the current mode with '+' and the others with '-', and puts a
// "-" entry after the first item. For Percent100 the result is "-No Zoom|-|-Page
// Width|-50%|-75%|+100%|-200%|-300%".
std::string zoomMenu(ZoomMode current)
{
    const char* items[] = {"No Zoom", "Page Width", "50%", "75%", "100%", "200%", "300%"};
    std::string menu;
    for (int i = 0; i < 7; ++i) {
        if (i > 0)
            menu += '|';
        if (i == 1)
            menu += "-|";
        menu += (int(current) == i + 1 ? "+" : "-");
        menu += items[i];
    }
    return menu;
}

ui::ControlDecl toolbarItem(int number, std::string tip, std::string icon, std::string message = {})
{
    ui::ControlDecl d = DeclareControl(number, ui::ControlKind::ToolbarItem, {}, {}, std::move(tip));
    d.icon = std::move(icon);
    d.message = std::move(message);
    return d;
}

// The spin is bound to the caller's value, with range 1 to 10 to match ClampGridSize and
// takeNearestGridBound.
ui::ControlDecl gridSpin(int number, std::int32_t& value, std::string picture, std::string tip)
{
    ui::ControlDecl d = DeclareControl(number, ui::ControlKind::Spin, {}, {0, 0, 26, 12}, std::move(tip));
    d.picture = std::move(picture);
    d.rangeLow = 1;
    d.rangeHigh = 10;
    d.use = value;
    d.flags = ui::InToolbar | ui::Immediate;
    return d;
}

void takeNearestGridBound(ui::Window& window) { TakeNearestBound(window, 10); }

const char* const MarkedIcon = "PageMarked.ico";
const char* const UnmarkedIcon = "PageUnmarked.ico";

// The toolbar spins are bound to the caller's across and down. The Mark item starts with the
// unmarked icon, which showMarkState swaps.
ui::WindowDecl previewWindow(std::int32_t& across, std::int32_t& down)
{
    ui::WindowDecl w;
    w.label = "P1$PREVIEW:WINDOW";
    w.title = "Report Preview";
    w.at = {ui::Default, ui::Default, 316, 200};
    w.font = {"MS Sans Serif", 10};
    w.statusZones = {-1, 60, 10, 40, 90};
    // Paging keys act wherever the focus is.
    w.alertKeys = {ui::KeyCodes::PageUp, ui::KeyCodes::PageDown};
    auto& c = w.controls;
    c.push_back(toolbarItem(pc::Print, "Print The Report", "Print.ico"));
    c.push_back(toolbarItem(pc::Exit, "Exit Without Printing Report", "Exit3.ico"));
    c.push_back(toolbarItem(pc::Zoom, "Zoom in on a page", "Zoom.ico", "Zoom in on a page "));
    c.push_back(toolbarItem(pc::Jump, "Jump To Page ??", "Jump.ico"));
    c.push_back(toolbarItem(pc::First, "Go To First Page", "First.ico"));
    c.push_back(toolbarItem(pc::Previous, "Previous Page", "Previous.ico"));
    c.push_back(toolbarItem(pc::Next, "Next Page", "Next.ico"));
    c.push_back(toolbarItem(pc::Last, "Go To Last Page", "Last.ico"));
    ui::ControlDecl acrossPrompt = core::Prompt(pc::AcrossPrompt, "&Across:", {0, 0, 30, 10});
    acrossPrompt.flags = ui::InToolbar;
    c.push_back(acrossPrompt);
    c.push_back(gridSpin(pc::Across, across, "@N2", "Select the number of thumbnails in a row"));
    ui::ControlDecl downPrompt = core::Prompt(pc::DownPrompt, "&Down:", {0, 0, 30, 10});
    downPrompt.flags = ui::InToolbar;
    c.push_back(downPrompt);
    c.push_back(gridSpin(pc::Down, down, "@n2", "Select the number of thumbnails in a column"));
    c.push_back(toolbarItem(pc::Display, {}, "Grid.ico"));
    c.push_back(toolbarItem(pc::Delete, "Delete Page", "Delete.ico"));
    c.push_back(toolbarItem(pc::Mark, "Mark Page For Printing", UnmarkedIcon, "Mark / Unmark Page For Printing"));
    return w;
}

// Marked and Unmarked start disabled; printDialog enables them when any page is marked. The four
// radios are stacked 12 units apart from y 15 inside the Range option.
ui::WindowDecl printRangeWindow(std::int32_t& range, std::int32_t& first, std::int32_t& last)
{
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P1$PRINTWINDOW";
    w.title = "Print Options";
    w.at = {ui::Default, ui::Default, 139, 101};
    w.font = {"System", 8, -1, true};
    w.resizable = false;
    auto& c = w.controls;
    ui::ControlDecl option = DeclareControl(prc::Range, K::Option, "Print Ranges", {6, 4, 127, 62});
    option.use = range;
    c.push_back(option);
    struct RadioRow {
        int number;
        const char* text;
        const char* tip;
        bool disabled;
    };
    const RadioRow radios[] = {
        {prc::All, "All Pages", "Print All Pages", false},
        {prc::Marked, "Marked Pages Only", "Print Marked Pages Only", true},
        {prc::Unmarked, "Unmarked Pages Only", "Print Unmarked Pages Only", true},
        {prc::Pages, "Range of Pages", "Print A Range Of Pages", false},
    };
    int y = 15;
    for (const RadioRow& row : radios) {
        ui::ControlDecl radio = DeclareControl(row.number, K::Radio, row.text, {14, y, 110, 11}, row.tip);
        radio.parent = prc::Range;
        if (row.disabled)
            radio.flags = ui::Disabled;
        c.push_back(radio);
        y += 12;
    }
    c.push_back(core::Prompt(prc::FromPrompt, "From:", {8, 72, 22, 10}));
    // The 999 upper bound of both spins is replaced in printDialog by the current page count.
    ui::ControlDecl from = DeclareControl(prc::From, K::Spin, {}, {30, 70, 34, 12}, "Select Starting Page");
    from.picture = "@N_3B";
    from.rangeLow = 1;
    from.rangeHigh = 999;
    from.use = first;
    c.push_back(from);
    c.push_back(core::Prompt(prc::ToPrompt, "To:", {70, 72, 16, 10}));
    ui::ControlDecl to = DeclareControl(prc::To, K::Spin, {}, {88, 70, 34, 12}, "Select Ending Page");
    to.picture = "@N_3B";
    to.rangeLow = 1;
    to.rangeHigh = 999;
    to.use = last;
    c.push_back(to);
    ui::ControlDecl ok = core::Button(prc::Ok, "OK", {}, {24, 86, 44, 12});
    ok.flags = ui::DefaultButton;
    c.push_back(ok);
    ui::ControlDecl cancel = core::Button(prc::Cancel, "Cancel", {}, {72, 86, 44, 12});
    cancel.flags = ui::CancelButton;
    c.push_back(cancel);
    return w;
}

// Holds the state of one preview run: the queue by reference, one mark byte per page in queue
// order, the first page shown, the grid size, the zoom, and the control numbers of the views on
// screen. window_ points at the procedure's window only while run is inside it.
class Preview {
public:
    Preview(rp::PageQueue& pages, std::uint8_t titleFlag, const std::string& title)
        : pages_(pages), titleFlag_(titleFlag), title_(title)
    {
    }

    std::int32_t run()
    {
        // marks_ starts with one entry per page; dropPage erases entries so that they stay aligned
        // with queue positions.
        total_ = pages_.RECORDS();
        marks_.assign(std::size_t(std::max(0, total_)), 0);
        core::WindowProcedure procedure(previewWindow(across_, down_), {});
        window_ = &procedure.window();
        procedure.OpenProcedureWindow();
        ui::Window& w = *window_;
        // The cursor property is raised while the pages are measured and numbered, and reset
        // before the first display.
        w.setProperty(0, ui::Property::Cursor, std::int64_t(1));
        // The title is applied only when titleFlag is 0 and the title has a non-blank character;
        // trailing blanks are cut.
        const auto end = title_.find_last_not_of(' ');
        if (titleFlag_ == 0 && end != std::string::npos)
            w.setProperty(0, ui::Property::Title, title_.substr(0, end + 1));
        measurePage();
        current_ = 1;
        // Page numbers are written before any page is shown, so every image loaded afterwards
        // already carries its "Page n of m" text.
        FixPageNumbers(pages_);
        w.setProperty(0, ui::Property::Cursor, std::int64_t(0));
        showPages();

        while (procedure.accept()) {
            const int field = w.field();
            switch (w.event()) {
            case ui::EVENT::Sized:
                showPages(FocusStays);
                break;
            case ui::EVENT::NewSelection:
                if (field == pc::Across || field == pc::Down) {
                    zoom_ = ZoomMode::None;
                    showPages(FocusStays);
                }
                break;
            case ui::EVENT::Rejected:
                // A typed value out of range becomes the nearest bound, and the grid is redrawn at
                // once without moving the focus.
                if (field == pc::Across || field == pc::Down) {
                    takeNearestGridBound(w);
                    showPages(FocusStays);
                }
                break;
            case ui::EVENT::AlertKey:
                alertKey(field, w.details().keyCode);
                break;
            case ui::EVENT::Accepted:
                accepted(field);
                break;
            default:
                break;
            }
        }
        window_ = nullptr;
        // 1 means pages were chosen for printing and 2 means not; the same value goes to
        // GlobalResponse and back to the caller.
        const std::int32_t answer = printRequested_ ? 1 : 2;
        core::requests().GlobalResponse = answer;
        return answer;
    }

private:
    int cells() const { return int(cellControls_.size()); }
    // Mark and Delete act only when one page is on screen: zoomed, or in a 1 by 1 grid.
    bool singlePage() const { return zoom_ != ZoomMode::None || (across_ == 1 && down_ == 1); }

    // Reads the first page's natural size through a hidden temporary image control that is
    // destroyed right away. An empty queue or a zero size falls back to 500 wide and round(500 ×
    // 11693 / 8268) = 707 high.
    void measurePage()
    {
        pageWidth_ = pageHeight_ = 0;
        if (total_ > 0) {
            pages_.GET(1);
            ui::ControlDecl probe;
            probe.kind = ui::ControlKind::PageImage;
            probe.text = pages_.PRINTPREVIEWIMAGE.get();
            probe.flags = ui::Hidden;
            if (const int number = window_->create(probe)) {
                pageWidth_ = int(runtime::valueToNumber(window_->property(number, ui::Property::NaturalWidth)));
                pageHeight_ = int(runtime::valueToNumber(window_->property(number, ui::Property::NaturalHeight)));
                window_->destroy(number);
            }
        }
        // A page without a size is shown with the proportions of A4.
        if (pageWidth_ <= 0 || pageHeight_ <= 0) {
            pageWidth_ = 500;
            pageHeight_ = int(std::lround(500 * StandardPageRatio));
        }
        // ratio_ is height over width; PreviewGrid uses it to shape the cells.
        ratio_ = double(pageHeight_) / pageWidth_;
    }

    // Returns empty for a page outside the queue or one GET cannot load; on success GET leaves
    // that page's entry in the queue buffer, where the file name is read.
    std::string fileOf(int page)
    {
        if (page < 1 || page > pages_.RECORDS() || pages_.GET(page) != 0)
            return {};
        return pages_.PRINTPREVIEWIMAGE.get();
    }

    int clientWidth() { return int(runtime::valueToNumber(window_->property(0, ui::Property::ClientWidth))); }
    int clientHeight() { return int(runtime::valueToNumber(window_->property(0, ui::Property::ClientHeight))); }

    // The views that go stay until the pages shown instead have taken the
    // focus: a page image that goes never has it, and the new images never
    // take the numbers of the old ones.
    void removeCells()
    {
        retired_.insert(retired_.end(), cellControls_.begin(), cellControls_.end());
        cellControls_.clear();
    }

    void removeZoom()
    {
        if (zoomImage_) {
            retired_.push_back({zoomBox_, zoomImage_});
            zoomBox_ = zoomImage_ = 0;
        }
    }

    void destroyRetired()
    {
        for (auto [box, image] : retired_)
            window_->destroy(box, image);
        retired_.clear();
    }

    // Only the zoomed view passes scrolled as true; grid cells get no scroll bars.
    ui::ControlDecl pageImage(ui::DialogRect at, bool scrolled)
    {
        ui::ControlDecl image;
        image.kind = ui::ControlKind::PageImage;
        image.at = at;
        image.cursor = PointingHand;
        // The arrows scroll a zoomed page: they belong to the page, not to the toolbar's spins.
        image.alertKeys = {ui::KeyCodes::MouseLeft, ui::KeyCodes::Up, ui::KeyCodes::Down, ui::KeyCodes::Left,
                           ui::KeyCodes::Right};
        if (scrolled)
            image.flags = ui::VerticalScroll | ui::HorizontalScroll;
        return image;
    }

    // Every image gets a box at the same rectangle; showGrid and showZoomed move, size, show and
    // hide the pair together.
    int whiteBox(ui::DialogRect at)
    {
        ui::ControlDecl box;
        box.kind = ui::ControlKind::Box;
        box.at = at;
        box.foreground = 0x000000;
        box.background = 0xFFFFFF;
        return window_->create(box);
    }

    void setEnabled(int control, bool enabled)
    {
        if (enabled)
            window_->enable(control);
        else
            window_->disable(control);
    }

    // Paging, zooming and the page dialogs hand the keyboard to the page
    // shown, so the arrows scroll it; the grid spins and resizing leave it
    // where it is, unless it was on a page that goes.
    enum FocusRule { PageTakesFocus, FocusStays };

    // total_ and the grid size are read and clamped again on every call, because deletions and the
    // spins change them between calls. With pages left, current_ is clamped to 1..total_ and the
    // grid or the zoomed view is built. The new first view then takes the focus if the rule asks
    // for it or if the focus sat on a view that was just retired.
    void showPages(FocusRule rule = PageTakesFocus)
    {
        ui::Window& w = *window_;
        total_ = pages_.RECORDS();
        across_ = ClampGridSize(across_);
        down_ = ClampGridSize(down_);
        w.display(pc::Across, pc::Down);
        const bool any = total_ > 0;
        // Previous and Next are set separately, by showGrid, showZoomed or the no-pages branch
        // below.
        for (int control : {pc::Print, pc::Zoom, pc::Jump, pc::First, pc::Last, pc::Display, pc::Delete, pc::Mark})
            setEnabled(control, any);
        if (!any) {
            // Every page deleted: nothing to show, page through or mark.
            removeZoom();
            removeCells();
            gridAcross_ = gridDown_ = 0;
            setEnabled(pc::Previous, false);
            setEnabled(pc::Next, false);
            current_ = 1;
            // Status zone 5 holds the page text, zone 4 the mark and zone 2 the zoom, the same
            // zones showGrid, showZoomed and showMarkState write.
            w.setProperty(0, ui::Property::StatusText, std::string("No Pages"), 5);
            w.setProperty(0, ui::Property::StatusText, std::string(), 4);
            w.setProperty(0, ui::Property::StatusText, std::string(zoomInfo(zoom_).status), 2);
            destroyRetired();
            return;
        }
        current_ = std::clamp(current_, 1, total_);
        if (zoom_ == ZoomMode::None)
            showGrid();
        else
            showZoomed();
        // The view that may take the focus: the first cell's image in the grid, the zoomed image
        // otherwise, or 0 when none was created.
        const int page = zoom_ == ZoomMode::None ? (cellControls_.empty() ? 0 : cellControls_.front().second) : zoomImage_;
        // If the focus is on a retired view, it has to move before destroyRetired removes that
        // control.
        const bool onRetired = std::any_of(retired_.begin(), retired_.end(),
                                           [&](const auto& view) { return view.second == w.focus(); });
        if (page && (rule == PageTakesFocus || onRetired))
            w.select(page);
        destroyRetired();
    }

    void showGrid()
    {
        ui::Window& w = *window_;
        removeZoom();
        // Cell controls are rebuilt only when the grid size changed; otherwise the existing ones
        // are moved and refilled. Every path that drops the cells sets gridAcross_ and gridDown_
        // to 0, which forces a rebuild on the next grid display.
        if (across_ != gridAcross_ || down_ != gridDown_) {
            removeCells();
            for (int i = 0; i < across_ * down_; ++i) {
                // Created at a 1 by 1 placeholder; the layout loop below gives them their real
                // place and size.
                const int box = whiteBox({0, 0, 1, 1});
                const int image = window_->create(pageImage({0, 0, 1, 1}, false));
                cellControls_.push_back({box, image});
            }
            gridAcross_ = across_;
            gridDown_ = down_;
        }
        const std::vector<PreviewCell> layout = PreviewGrid(clientWidth(), clientHeight(), across_, down_, ratio_);
        for (int i = 0; i < cells() && i < int(layout.size()); ++i) {
            const PreviewCell& cell = layout[std::size_t(i)];
            for (int control : {cellControls_[std::size_t(i)].first, cellControls_[std::size_t(i)].second}) {
                w.setProperty(control, ui::Property::X, std::int64_t(cell.x));
                w.setProperty(control, ui::Property::Y, std::int64_t(cell.y));
                w.setProperty(control, ui::Property::Width, std::int64_t(cell.width));
                w.setProperty(control, ui::Property::Height, std::int64_t(cell.height));
            }
            // Cell i shows page current_ + i, and cells past the last page are hidden: 7 pages in
            // a 2 by 2 grid starting at page 5 show 5, 6 and 7 and hide the fourth cell.
            const int page = current_ + i;
            auto [box, image] = cellControls_[std::size_t(i)];
            if (page <= total_) {
                w.setProperty(image, ui::Property::Text, fileOf(page));
                w.unhide(box);
                w.unhide(image);
            } else {
                w.hide(box);
                w.hide(image);
            }
        }
        if (total_ > 1) {
            setEnabled(pc::Previous, current_ > 1);
            // Next stays enabled while a further full step exists: at page 5 of 7 with 4 cells, 5
            // + 4 = 9 > 7 disables it.
            setEnabled(pc::Next, current_ + cells() <= total_);
        }
        w.setProperty(0, ui::Property::StatusText, PreviewPageText(current_, cells(), total_), 5);
        w.setProperty(0, ui::Property::StatusText, std::string("No Zoom"), 2);
        // The mark state is refreshed only for a single cell; with more cells the Mark item keeps
        // its last look.
        if (cells() == 1)
            showMarkState();
    }

    void showZoomed()
    {
        ui::Window& w = *window_;
        removeCells();
        // The zoomed view fills the client area. Its box and image are created once and then only
        // resized while zoom stays on.
        const ui::DialogRect all{0, 0, clientWidth(), clientHeight()};
        if (!zoomImage_) {
            zoomBox_ = whiteBox(all);
            zoomImage_ = window_->create(pageImage(all, true));
        }
        for (int control : {zoomBox_, zoomImage_}) {
            w.setProperty(control, ui::Property::Width, std::int64_t(all.width));
            w.setProperty(control, ui::Property::Height, std::int64_t(all.height));
        }
        // Scroll positions are read before the new page and size are set and written back
        // afterwards, so paging or resizing while zoomed keeps the place on the page.
        const auto vertical = w.property(zoomImage_, ui::Property::VScrollPos);
        const auto horizontal = w.property(zoomImage_, ui::Property::HScrollPos);
        const ZoomInfo info = zoomInfo(zoom_);
        double factor = info.factor;
        // Page Width scales the page to the client width and turns horizontal scrolling off: a
        // client width of 600 on a 500-wide page gives 1.2. The fixed percentages keep horizontal
        // scrolling on.
        if (zoom_ == ZoomMode::PageWidth) {
            factor = double(all.width) / pageWidth_;
            w.setProperty(zoomImage_, ui::Property::HScroll, std::int64_t(0));
        } else {
            w.setProperty(zoomImage_, ui::Property::HScroll, std::int64_t(1));
        }
        w.setProperty(0, ui::Property::StatusText, std::string(info.status), 2);
        w.setProperty(zoomImage_, ui::Property::Text, fileOf(current_));
        // Display sizes stay at least 1, however small the factor.
        w.setProperty(zoomImage_, ui::Property::DisplayWidth, std::int64_t(std::max(1L, std::lround(pageWidth_ * factor))));
        w.setProperty(zoomImage_, ui::Property::DisplayHeight, std::int64_t(std::max(1L, std::lround(pageHeight_ * factor))));
        w.setProperty(0, ui::Property::StatusText, "Page " + numberText(current_) + " of " + numberText(total_), 5);
        w.setProperty(zoomImage_, ui::Property::VScrollPos, vertical);
        w.setProperty(zoomImage_, ui::Property::HScrollPos, horizontal);
        if (total_ > 1) {
            setEnabled(pc::Previous, current_ > 1);
            setEnabled(pc::Next, current_ < total_);
        }
        // The grid counters go to 0 so that leaving zoom rebuilds the cells that removeCells
        // retired above.
        gridAcross_ = gridDown_ = 0;
        showMarkState();
    }

    bool currentMarked() const
    {
        // The index is checked first, so an out-of-range current_ reads as unmarked.
        return current_ >= 1 && current_ <= int(marks_.size()) && marks_[std::size_t(current_ - 1)] != 0;
    }

    void showMarkState()
    {
        ui::Window& w = *window_;
        const bool marked = currentMarked();
        w.setProperty(pc::Mark, ui::Property::Icon, std::string(marked ? MarkedIcon : UnmarkedIcon));
        w.setProperty(pc::Mark, ui::Property::Tip, std::string(marked ? "Unmark Page" : "Mark Page"));
        w.setProperty(0, ui::Property::StatusText, std::string(marked ? "Marked" : ""), 4);
    }

    // PageUp and PageDown are turned into Accepted events for Previous and Next, so they page
    // exactly like the toolbar. The arrow keys scroll only a zoomed image, by fixed steps and
    // never below position 0; in the grid they do nothing.
    void alertKey(int field, int key)
    {
        ui::Window& w = *window_;
        switch (key) {
        case ui::KeyCodes::PageUp:
            w.post(ui::EVENT::Accepted, pc::Previous);
            return;
        case ui::KeyCodes::PageDown:
            w.post(ui::EVENT::Accepted, pc::Next);
            return;
        case ui::KeyCodes::Down:
        case ui::KeyCodes::Up:
        case ui::KeyCodes::Left:
        case ui::KeyCodes::Right:
            if (zoomImage_) {
                const bool vertical = key == ui::KeyCodes::Down || key == ui::KeyCodes::Up;
                const ui::Property id = vertical ? ui::Property::VScrollPos : ui::Property::HScrollPos;
                const int step = key == ui::KeyCodes::Down ? 51 : key == ui::KeyCodes::Up ? -51
                               : key == ui::KeyCodes::Left ? -52 : 52;
                const int now = int(runtime::valueToNumber(w.property(zoomImage_, id)));
                w.setProperty(zoomImage_, id, std::int64_t(std::max(0, now + step)));
            }
            return;
        case ui::KeyCodes::MouseLeft:
            break;
        default:
            return;
        }
        // A click on the zoomed image returns to the grid. A click on a grid cell zooms that
        // cell's page at page width: the third cell of a grid starting at page 5 zooms page 7.
        if (zoomImage_ && field == zoomImage_) {
            zoom_ = ZoomMode::None;
            showPages();
            return;
        }
        for (int i = 0; i < cells(); ++i)
            if (cellControls_[std::size_t(i)].second == field) {
                current_ += i;
                zoom_ = ZoomMode::PageWidth;
                showPages();
                return;
            }
    }

    void accepted(int field)
    {
        ui::Window& w = *window_;
        switch (field) {
        case pc::Print:
            if (printDialog())
                w.post(ui::EVENT::CloseWindow);
            break;
        case pc::Exit:
            w.post(ui::EVENT::CloseWindow);
            break;
        case pc::Zoom:
            // Any choice outside 1..7 changes nothing.
            if (const int chosen = ui::POPUP(zoomMenu(zoom_)); chosen >= 1 && chosen <= 7) {
                zoom_ = ZoomMode(chosen);
                showPages();
            }
            break;
        case pc::Next:
            // In the grid, Next moves by a whole grid, and only if that starting page exists; when
            // zoomed it moves one page.
            if (zoom_ == ZoomMode::None) {
                if (current_ + cells() <= total_)
                    current_ += cells();
            } else if (current_ < total_) {
                ++current_;
            }
            showPages();
            break;
        case pc::Previous:
            // Previous moves back a whole grid but stops at page 1, so from page 3 with 4 cells it
            // lands on 1; max(1, cells()) keeps the step at least one page.
            if (zoom_ == ZoomMode::None)
                current_ = std::max(1, current_ - std::max(1, cells()));
            else if (current_ > 1)
                --current_;
            showPages();
            break;
        case pc::Jump:
            current_ = JumpToPage(current_, total_);
            showPages();
            break;
        case pc::Display:
            ChangePreviewDisplay(across_, down_);
            showPages();
            break;
        case pc::First:
            current_ = 1;
            showPages();
            break;
        case pc::Last:
            // In the grid the last pages fill its cells, the last one in the last cell.
            current_ = zoom_ == ZoomMode::None ? std::max(1, total_ - across_ * down_ + 1) : total_;
            showPages();
            break;
        case pc::Across:
        case pc::Down:
            zoom_ = ZoomMode::None;
            showPages(FocusStays);
            break;
        case pc::Mark:
            // markedCount_ moves with each toggle, and printDialog checks it to enable the
            // marked-page options.
            if (singlePage() && current_ >= 1 && current_ <= int(marks_.size())) {
                std::uint8_t& mark = marks_[std::size_t(current_ - 1)];
                mark = mark ? 0 : 1;
                markedCount_ += mark ? 1 : -1;
                showMarkState();
            }
            break;
        case pc::Delete:
            if (singlePage() && current_ >= 1 && current_ <= total_)
                deleteCurrentPage();
            break;
        default:
            break;
        }
    }

    // Removes page `page` from the queue and the mark list, and its file.
    void dropPage(int page)
    {
        // A page GET cannot load is left alone, together with its file and its mark.
        if (pages_.GET(page) != 0)
            return;
        // The file is removed before the queue entry is deleted, while PRINTPREVIEWIMAGE still
        // holds its name.
        std::remove(pages_.PRINTPREVIEWIMAGE.get().c_str());
        pages_.DELETE();
        // Dropping a marked page also lowers markedCount_, keeping the count in step with marks_.
        if (page <= int(marks_.size())) {
            if (marks_[std::size_t(page - 1)])
                --markedCount_;
            marks_.erase(marks_.begin() + (page - 1));
        }
    }

    void deleteCurrentPage()
    {
        dropPage(current_);
        total_ = pages_.RECORDS();
        // After a deletion the view steps back one page unless it is on the first, so deleting the
        // last page shows the new last one; showPages clamps any other position.
        if (current_ != 1)
            --current_;
        showPages();
    }

    bool printDialog()
    {
        // The range starts at All Pages on each opening, while firstPage_ and lastPage_ keep their
        // values between dialogs.
        std::int32_t range = AllPages;
        ui::Window w(printRangeWindow(range, firstPage_, lastPage_));
        w.open();
        if (markedCount_ != 0)
            w.enable(prc::Marked, prc::Unmarked);
        for (int spin : {prc::From, prc::To})
            w.setProperty(spin, ui::Property::RangeHigh, std::int64_t(std::max(1, pages_.RECORDS())));
        bool requested = false;
        while (w.accept()) {
            if (w.event() == ui::EVENT::Rejected && (w.field() == prc::From || w.field() == prc::To))
                TakeNearestBound(w, pages_.RECORDS());
            // From and To are enabled only while Range of Pages is selected, and this is checked
            // again after every event.
            if (range == RangeOfPages)
                w.enable(prc::To, prc::From);
            else
                w.disable(prc::To, prc::From);
            switch (w.accepted()) {
            case prc::Ok:
                requested = true;
                w.post(ui::EVENT::CloseWindow);
                break;
            case prc::Cancel:
                requested = false;
                w.post(ui::EVENT::CloseWindow);
                break;
            default:
                break;
            }
        }
        // Pages are dropped from the last to the first, so a deletion never shifts the numbers of
        // pages still to be checked. A range of 2 to 3 out of 5 drops 5, 4 and 1 and keeps two
        // pages.
        if (requested && range != AllPages) {
            for (int page = pages_.RECORDS(); page >= 1; --page) {
                const bool marked = page <= int(marks_.size()) && marks_[std::size_t(page - 1)] != 0;
                bool keep = true;
                if (range == MarkedPages)
                    keep = marked;
                else if (range == UnmarkedPages)
                    keep = !marked;
                else if (range == RangeOfPages)
                    keep = page >= firstPage_ && page <= lastPage_;
                if (!keep)
                    dropPage(page);
            }
            total_ = pages_.RECORDS();
        }
        // run reports this answer when the preview window closes.
        printRequested_ = requested;
        return requested;
    }

    rp::PageQueue& pages_;
    std::uint8_t titleFlag_;
    std::string title_;
    // Valid only while run is inside its procedure; every helper that reaches it is called from
    // there.
    ui::Window* window_ = nullptr;

    // One byte per page in queue order, nonzero when the page is marked; markedCount_ counts the
    // nonzero bytes.
    std::vector<std::uint8_t> marks_;
    int markedCount_ = 0;
    int current_ = 1;
    int total_ = 0;
    std::int32_t across_ = 1;
    std::int32_t down_ = 1;
    ZoomMode zoom_ = ZoomMode::None;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    double ratio_ = StandardPageRatio;
    std::vector<std::pair<int, int>> cellControls_; // box and image of each cell
    std::vector<std::pair<int, int>> retired_;      // box and image of views that go
    int gridAcross_ = 0;
    int gridDown_ = 0;
    int zoomBox_ = 0;
    int zoomImage_ = 0;
    std::int32_t firstPage_ = 1;
    std::int32_t lastPage_ = 1;
    bool printRequested_ = false;
};

} // namespace

// Centres "Page n of m" in a field exactly as wide as the placeholder it replaces, so the page
// file keeps its length, and cuts longer text. For a width of 20, "Page 3 of 12" (12 characters)
// gets 4 blanks on each side.
std::string PageOfPagesText(std::int32_t page, std::int32_t total)
{
    const std::size_t width = rp::PageOfPagesPlaceholder.size();
    std::string text = "Page " + numberText(page) + " of " + numberText(total);
    if (text.size() >= width)
        return text.substr(0, width);
    const std::size_t left = (width - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

// Replaces the first placeholder found, in place, and writes that window back. Returns true only
// when the write succeeded, and false when the file cannot be opened or holds no placeholder.
bool FixPageNumber(const std::string& fileName, std::int32_t page, std::int32_t total)
{
    PageLine line;
    line.setFileName(fileName);
    st::RawFile file(line);
    if (file.open(st::ReadWrite | st::DenyWrite) != 0)
        return false;
    const std::string placeholder(rp::PageOfPagesPlaceholder);
    // Windows overlap by one byte less than the placeholder: one that
    // straddles the end of a window stands whole in the next.
    const std::int64_t step = PageLineBytes - std::int64_t(placeholder.size()) + 1;
    bool fixed = false;
    // For a 20-byte placeholder the step is 256 − 20 + 1 = 237, so windows start at 0, 237 and
    // 474. The scan ends on a failed read, at the end of the file or at the first match.
    for (std::int64_t position = 0; file.get(position) == 0; position += step) {
        std::string bytes = line.METALINE.get();
        const auto at = bytes.find(placeholder);
        if (at != std::string::npos) {
            bytes.replace(at, placeholder.size(), PageOfPagesText(page, total));
            line.METALINE = bytes;
            fixed = file.put(position) == 0;
            break;
        }
        if (file.eof())
            break;
    }
    file.close();
    return fixed;
}

// Every page gets its own number and the final total, so the queue must be complete before this
// runs. A failed page is passed over and keeps its placeholder.
void FixPageNumbers(rp::PageQueue& pages)
{
    const int total = pages.RECORDS();
    for (int page = 1; page <= total; ++page) {
        // Only pages that hold the placeholder are opened at all; the flag is
        // read without copying the entry.
        const auto placeholder = pages.valueAt(page, pages.PLACEHOLDER);
        if (!placeholder || runtime::valueToNumber(*placeholder) == 0 || pages.GET(page) != 0)
            continue;
        FixPageNumber(pages.PRINTPREVIEWIMAGE.get(), page, total);
    }
}

// Grid sizes run from 1 to 10, the same range as the spins.
int ClampGridSize(int value)
{
    return std::clamp(value, 1, 10);
}

// Leaves a 1-unit margin and 3-unit gaps, takes 18 units off the height, splits the rest into
// equal cells and shrinks each cell to the page ratio. For 600 by 400 with 2 by 1 and ratio 1.414:
// width (600 − 5) / 2 = 297 and height 400 − 18 − 2 = 380. Since 1.414 > 380 / 297, the width
// becomes int(380 / 1.414) = 268, with cells at x 1 and 272.
std::vector<PreviewCell> PreviewGrid(int windowWidth, int windowHeight, int across, int down, double pageRatio)
{
    across = ClampGridSize(across);
    down = ClampGridSize(down);
    // A ratio that is zero, negative, NaN or infinite falls back to the A4 ratio.
    if (!(pageRatio > 0) || !std::isfinite(pageRatio))
        pageRatio = StandardPageRatio;
    const int horizontalGaps = (across - 1) * 3 + 2;
    const int verticalGaps = (down - 1) * 3 + 2;
    // A window too small for its cells still gets cells of one unit.
    int width = std::max(1, (windowWidth - horizontalGaps) / across);
    int height = std::max(1, (windowHeight - 18 - verticalGaps) / down);
    if (pageRatio > double(height) / width)
        width = std::max(1, int(height / pageRatio));
    else
        height = std::max(1, int(width * pageRatio));
    std::vector<PreviewCell> cells;
    cells.reserve(std::size_t(across * down));
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column)
            cells.push_back({1 + column * (width + 3), 1 + row * (height + 3), width, height});
    return cells;
}

// A range appears only with more than one cell and away from the last page, and its end is capped
// at total: page 5 with 4 cells of 7 gives "Pages 5-7 of 7", while page 7 gives "Page 7 of 7".
std::string PreviewPageText(int current, int cells, int total)
{
    if (cells > 1 && current != total) {
        const int last = std::min(current + cells - 1, total);
        return "Pages " + numberText(current) + "-" + numberText(last) + " of " + numberText(total);
    }
    return "Page " + numberText(current) + " of " + numberText(total);
}

// Returns 1 when printing was requested and 2 otherwise; by then the pages not chosen are gone
// from the queue and from disk.
std::int32_t PreviewReport(rp::PageQueue& pages, std::uint8_t titleFlag, const std::string& title)
{
    Preview preview(pages, titleFlag, title);
    return preview.run();
}

namespace {

// The spin's upper bound is the page count, at least 1; controls 2, 3 and 4 are the spin and
// buttons JumpToPage checks.
ui::WindowDecl jumpWindow(std::int32_t& page, std::int32_t total)
{
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P20$JUMPWINDOW";
    w.title = "Jump to a Report Page";
    w.at = {ui::Default, ui::Default, 181, 26};
    w.font = {"MS Sans Serif", 10};
    w.resizable = false;
    w.controls.push_back(core::Prompt(1, "&Page:", {4, 7, 24, 10}));
    ui::ControlDecl spin = DeclareControl(2, K::Spin, {}, {30, 5, 50, 13}, "Select a page of the report");
    spin.picture = "@n5";
    spin.rangeLow = 1;
    spin.rangeHigh = std::max(1, total);
    spin.use = page;
    w.controls.push_back(spin);
    ui::ControlDecl ok = core::Button(3, "OK", "Jump to the selected page", {86, 5, 42, 14});
    ok.flags = ui::DefaultButton;
    w.controls.push_back(ok);
    ui::ControlDecl cancel = core::Button(4, "Cancel", "Cancel this selection", {132, 5, 42, 14});
    cancel.flags = ui::CancelButton;
    w.controls.push_back(cancel);
    return w;
}

} // namespace

// Returns the chosen page clamped to 1..total on OK, and current on Cancel or when the window
// closes any other way.
std::int32_t JumpToPage(std::int32_t current, std::int32_t total)
{
    std::int32_t page = current;
    ui::WindowDecl w = jumpWindow(page, total);
    ui::Window window(std::move(w));
    window.open();
    std::int32_t answer = current;
    while (window.accept()) {
        if (window.event() == ui::EVENT::Rejected && window.field() == 2) {
            // continue skips the button check for the rejected event.
            TakeNearestBound(window, total);
            continue;
        }
        switch (window.accepted()) {
        case 3:
            answer = std::clamp<std::int32_t>(page, 1, std::max(1, total));
            window.post(ui::EVENT::CloseWindow);
            break;
        case 4:
            answer = current;
            window.post(ui::EVENT::CloseWindow);
            break;
        default:
            break;
        }
    }
    return answer;
}

namespace {

// The spins 2 and 3 are bound to the caller's across and down and run from 1 to 10; OK closes
// through its standard action.
ui::WindowDecl displayWindow(std::int32_t& across, std::int32_t& down)
{
    using K = ui::ControlKind;
    ui::WindowDecl w;
    w.label = "P21$SELECTWINDOW";
    w.title = "Change the Report Display";
    w.at = {ui::Default, ui::Default, 141, 64};
    w.font = {"MS Sans Serif", 10};
    w.resizable = false;
    w.controls.push_back(DeclareControl(1, K::Group, "Pages Displayed", {4, 2, 133, 42}));
    w.controls.push_back(DeclareControl(5, K::Group, "Across", {10, 12, 58, 28}));
    w.controls.push_back(DeclareControl(6, K::Group, "Down", {74, 12, 58, 28}));
    for (auto [number, value, x] : {std::tuple<int, std::int32_t*, int>{2, &across, 16}, {3, &down, 80}}) {
        ui::ControlDecl spin = DeclareControl(number, K::Spin, {}, {x, 22, 44, 13});
        spin.picture = "@N2";
        spin.rangeLow = 1;
        spin.rangeHigh = 10;
        spin.use = *value;
        spin.flags = ui::Immediate;
        w.controls.push_back(spin);
    }
    ui::ControlDecl ok = core::Button(4, "OK", {}, {48, 47, 44, 14});
    ok.action = ui::StandardAction::Close;
    ok.flags = ui::DefaultButton;
    w.controls.push_back(ok);
    return w;
}

// The windows as the preview opens them, for whoever walks all windows.
struct DeclaredPreview {
    std::int32_t across = 1;
    std::int32_t down = 1;
    std::int32_t range = 1;
    std::int32_t first = 1;
    std::int32_t last = 1;
    std::int32_t page = 1;
};
// Each resource builds its window over its own DeclaredPreview values, which the shared pointer
// keeps alive; the jump window is declared with a total of 12.
const ui::WindowResource previewResource("PreviewReport", [] {
    auto values = std::make_shared<DeclaredPreview>();
    return ui::DeclaredWindow{previewWindow(values->across, values->down), values, {"Vorschau  Adress.Report"}};
});
const ui::WindowResource rangeResource("PrintRange", [] {
    auto values = std::make_shared<DeclaredPreview>();
    return ui::DeclaredWindow{printRangeWindow(values->range, values->first, values->last), values};
});
const ui::WindowResource jumpResource("JumpToPage", [] {
    auto values = std::make_shared<DeclaredPreview>();
    return ui::DeclaredWindow{jumpWindow(values->page, 12), values};
});
const ui::WindowResource displayResource("ChangePreviewDisplay", [] {
    auto values = std::make_shared<DeclaredPreview>();
    return ui::DeclaredWindow{displayWindow(values->across, values->down), values};
});

} // namespace

// The values are clamped again after the window closes, whatever was typed or left.
void ChangePreviewDisplay(std::int32_t& across, std::int32_t& down)
{
    ui::WindowDecl w = displayWindow(across, down);
    ui::Window window(std::move(w));
    window.open();
    while (window.accept()) {
        if (window.event() == ui::EVENT::Rejected && (window.field() == 2 || window.field() == 3))
            takeNearestGridBound(window);
    }
    across = ClampGridSize(across);
    down = ClampGridSize(down);
}

} // namespace output
