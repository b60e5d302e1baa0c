/*
 * Lays out the progress dialog and keeps what it shows. declaration() binds the bar and both texts
 * to this object's fields, begin() resets them once the window is open, and show() is called after
 * each slice of work. The bar and the percentage change only through show(), which redraws them
 * only when the whole percentage rises, so frequent timer ticks cost no redraw between steps.
 */
#include "output/progresswindow.h"

#include <memory>

#include "runtime/text/pictures.h"
#include "runtime/ui/resources.h"

namespace output {

namespace ui = runtime::ui;

// Example: 1 of 3 gives 33 and 2 of 3 gives 66. A done beyond total, as when records were added
// meanwhile, gives 100.
int ProgressPercent(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 100;
    if (done <= 0)
        return 0;
    if (done >= total)
        return 100;
    // Counted wide, so done * 100 never overflows; done < total keeps it below 100.
    return int(static_cast<long double>(done) * 100 / total);
}

std::string ProgressText(int percent)
{
    return runtime::text::format(std::int64_t(percent), "@n3") + "% Completed";
}

ui::WindowDecl ProgressWindow::declaration()
{
    ui::WindowDecl w;
    w.label = "P1$PROGRESSWINDOW";
    w.title = "Progress...";
    w.at = {ui::Default, ui::Default, 142, 59};
    w.timer = 1;
    w.resizable = false;

    ui::ControlDecl bar;
    bar.number = Bar;
    bar.kind = ui::ControlKind::Progress;
    bar.at = {15, 15, 111, 12};
    bar.use = bar_;
    bar.rangeLow = 0;
    bar.rangeHigh = 100;
    w.controls.push_back(bar);

    ui::ControlDecl caption;
    caption.number = Caption;
    caption.kind = ui::ControlKind::String;
    caption.at = {0, 3, 141, 10};
    caption.use = caption_;
    caption.flags = ui::Centered;
    w.controls.push_back(caption);

    // Copies the caption's kind and centring, so only the number, place and bound variable differ.
    ui::ControlDecl percent = caption;
    percent.number = Percent;
    percent.at = {0, 30, 141, 10};
    percent.use = percentText_;
    w.controls.push_back(percent);

    ui::ControlDecl cancel;
    cancel.number = CancelButton;
    cancel.kind = ui::ControlKind::Button;
    cancel.text = "Cancel";
    cancel.at = {45, 42, 50, 15};
    cancel.flags = ui::CancelButton;
    w.controls.push_back(cancel);
    return w;
}

void ProgressWindow::begin(ui::Window& window, const std::string& title)
{
    // Resetting shown_ lets a reused object count from zero again; without it show() would stay
    // silent after an earlier run reached 100.
    bar_ = 0;
    shown_ = 0;
    percentText_ = "0% Completed";
    caption_.clear();
    window.setProperty(0, ui::Property::Title, title);
    window.display(Bar, Percent);
}

bool ProgressWindow::show(ui::Window& window, std::int64_t done, std::int64_t total)
{
    if (shown_ >= 100)
        return false;
    const int percent = ProgressPercent(done, total);
    // Example: with 42 shown, a step that still cuts down to 42 returns false and redraws nothing.
    if (percent <= shown_)
        return false;
    shown_ = percent;
    bar_ = percent;
    percentText_ = ProgressText(percent);
    window.display(Bar);
    window.display(Percent);
    return true;
}

namespace {
// The window as the report and the download page open it, for whoever walks
// all windows.
const ui::WindowResource resource("ProgressWindow", [] {
    auto progress = std::make_shared<ProgressWindow>();
    return ui::DeclaredWindow{progress->declaration(), progress, {"Generating Report", "Reading File"}};
});
} // namespace

} // namespace output
