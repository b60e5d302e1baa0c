#pragma once
// Text shown whole in a list of fixed width: its lines broken to the width
// the list's rows show.

#include <string>
#include <vector>

namespace runtime::ui {

class Window;

// `lines` as list `control` of `window` shows them whole: each broken
// (runtime/text/wrap.h) to the room its rows give the text of their first
// column in the list's font, beside a vertical scroll bar. Lines meant for
// any other control stay as they are.
std::vector<std::string> wrapToList(Window& window, int control, const std::vector<std::string>& lines);

} // namespace runtime::ui
