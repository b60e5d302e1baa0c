#pragma once
// The selected tab of a sheet shows its text in red on no background; the
// tab it took over from gets back the colours it had before.
//
//     TabMarking marking(window, Sheet);
//     marking.mark();                           // once the window is open
//     ... EVENT:NewSelection of the sheet: marking.moved();

#include "runtime/ui/window.h"

namespace core {

class TabMarking {
public:
    TabMarking(runtime::ui::Window& window, int sheet) : window_(window), sheet_(sheet) {}
    // Notes the selected tab's colours and marks it.
    void mark();
    // Another tab was selected: the marked one gets its colours back, the new one is marked.
    void moved();
    // The marked tab's control, 0 none.
    int markedTab() const { return tab_; }

private:
    runtime::ui::Window& window_;
    int sheet_;
    int tab_ = 0;
    runtime::Value background_ = std::int64_t(-1);
    runtime::Value fontColour_ = std::int64_t(-1);
};

} // namespace core
