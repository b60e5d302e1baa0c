#pragma once
// The progress window of work done in slices on a timer (the address list
// report, the download page): a bar and the percentage done as
// "  42% Completed", a second text and a Cancel button.
//
//   ProgressWindow progress;
//   core::WindowProcedure procedure(progress.declaration(), {...});
//   procedure.OpenProcedureWindow();
//   progress.begin(procedure.window(), "Generating Report");
//   while (procedure.accept()) {
//       if (EVENT() == EVENT::Timer) { ...one slice...; progress.show(procedure.window(), done, total); }
//       if (ACCEPTED() == ProgressWindow::CancelButton) ...
//   }
//
// The window keeps no placement. The percentage shown only rises: a total
// that turns out too small (records added meanwhile by another station)
// stops it at 100, never makes it run backwards.

#include <cstdint>
#include <string>

#include "runtime/ui/window.h"

namespace output {

// `done` of `total` in whole percent, cut and kept within 0 to 100; with
// nothing to do (total 0 or less) the work is complete.
int ProgressPercent(std::int64_t done, std::int64_t total);
// The text of a percentage: three positions and "% Completed" ("  7% Completed").
std::string ProgressText(int percent);

class ProgressWindow {
public:
    static constexpr int Bar = 1;
    static constexpr int Caption = 2;
    static constexpr int Percent = 3;
    static constexpr int CancelButton = 4;

    ProgressWindow() = default;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // "P1$PROGRESSWINDOW", titled "Progress..." until begin(), 142 by 59
    // dialog units, ticking every hundredth of a second. Its controls show
    // this object's values, so the object outlives the window.
    runtime::ui::WindowDecl declaration();

    // Once the window is open: its title, "0% Completed" and an empty caption.
    void begin(runtime::ui::Window& window, const std::string& title);
    // Shows `done` of `total` when its whole percentage rose above the one
    // shown; stays at 100 once there. True when the window shows a new value.
    bool show(runtime::ui::Window& window, std::int64_t done, std::int64_t total);

    int percent() const { return shown_; }
    const std::string& percentText() const { return percentText_; }

private:
    std::int32_t bar_ = 0;
    int shown_ = 0;
    std::string caption_;
    std::string percentText_;
};

} // namespace output
