#pragma once
// Building blocks of the program's window declarations: the quick window
// most lists and forms are, and the controls they are made of.

#include <string>

#include "runtime/base/variable.h"
#include "runtime/ui/window.h"

namespace core {

inline constexpr const char* QuickWindowLabel = "P1$QUICKWINDOW";

// An MDI child of fixed size in the program's dialog font.
runtime::ui::WindowDecl QuickWindow(std::string title, int width, int height);
runtime::ui::ControlDecl Button(int number, std::string text, std::string tip, runtime::ui::DialogRect at);
runtime::ui::ControlDecl IconButton(int number, std::string icon, std::string tip, runtime::ui::DialogRect at);
// The small forms' save and cancel icons, side by side from (x, y).
void SaveCancelIcons(runtime::ui::WindowDecl& window, int save, int cancel, int x, int y);
runtime::ui::ControlDecl Sheet(int number, runtime::ui::DialogRect at);
runtime::ui::ControlDecl Tab(int number, int sheet, std::string text);
// `parent`: the tab or group the control stands in; 0 the window.
runtime::ui::ControlDecl Prompt(int number, std::string text, runtime::ui::DialogRect at, int parent = 0);
runtime::ui::ControlDecl Entry(int number, runtime::VariableRef use, std::string picture, runtime::ui::DialogRect at,
                               int parent = 0);
// A drop list showing `format` (an editable combo when `editable`).
runtime::ui::ControlDecl DropList(int number, runtime::VariableRef use, std::string format, runtime::ui::DialogRect at,
                                  int parent = 0, bool editable = false);
runtime::ui::ControlDecl Group(int number, std::string text, runtime::ui::DialogRect at, int parent = 0);
runtime::ui::ControlDecl Image(int number, std::string icon, runtime::ui::DialogRect at, int parent = 0);
// A multi-line box for a memo of `size` characters, which it takes no more of.
runtime::ui::ControlDecl MemoBox(int number, runtime::VariableRef use, int size, runtime::ui::DialogRect at,
                                 int parent = 0);

} // namespace core
