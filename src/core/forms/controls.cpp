/*
 * Builds window and control declarations by value: each function fills a fresh WindowDecl or
 * ControlDecl with its kind, number, text, rectangle and parent, and returns it for a caller to
 * add to a window's controls. IconButton reuses Button with empty text and sets the icon, and
 * SaveCancelIcons appends such a pair straight to a given window.
 */
#include "core/forms/controls.h"

namespace core {

namespace ui = runtime::ui;

ui::WindowDecl QuickWindow(std::string title, int width, int height)
{
    ui::WindowDecl window;
    window.label = QuickWindowLabel;
    window.kind = ui::WindowKind::MdiChild;
    window.title = std::move(title);
    // Only the size is fixed; ui::Default leaves the window's position to the runtime, and with
    // resizable false the declared size is the one it keeps.
    window.at = {ui::Default, ui::Default, width, height};
    window.font.face = "MS Sans Serif";
    window.font.size = 8;
    window.resizable = false;
    return window;
}

ui::ControlDecl Button(int number, std::string text, std::string tip, ui::DialogRect at)
{
    ui::ControlDecl button;
    button.number = number;
    button.kind = ui::ControlKind::Button;
    button.text = std::move(text);
    button.tip = std::move(tip);
    button.at = at;
    return button;
}

ui::ControlDecl IconButton(int number, std::string icon, std::string tip, ui::DialogRect at)
{
    // The text is left empty, so the tip is the button's only words.
    ui::ControlDecl button = Button(number, {}, std::move(tip), at);
    button.icon = std::move(icon);
    return button;
}

void SaveCancelIcons(ui::WindowDecl& window, int save, int cancel, int x, int y)
{
    // The cancel icon starts 23 to the right, its 20 width plus a gap of 3: from x = 100 the save
    // icon spans 100 to 120 and cancel 123 to 143.
    window.controls.push_back(IconButton(save, "save", "Daten speichern", {x, y, 20, 16}));
    window.controls.push_back(IconButton(cancel, "cancel", "Aktion abbrechen", {x + 23, y, 20, 16}));
}

ui::ControlDecl Sheet(int number, ui::DialogRect at)
{
    ui::ControlDecl sheet;
    sheet.number = number;
    sheet.kind = ui::ControlKind::Sheet;
    sheet.at = at;
    return sheet;
}

// A tab gets no rectangle of its own; its parent is the number of the sheet it stands on.
ui::ControlDecl Tab(int number, int sheet, std::string text)
{
    ui::ControlDecl tab;
    tab.number = number;
    tab.kind = ui::ControlKind::Tab;
    tab.parent = sheet;
    tab.text = std::move(text);
    return tab;
}

ui::ControlDecl Prompt(int number, std::string text, ui::DialogRect at, int parent)
{
    ui::ControlDecl prompt;
    prompt.number = number;
    prompt.kind = ui::ControlKind::Prompt;
    prompt.text = std::move(text);
    prompt.at = at;
    prompt.parent = parent;
    return prompt;
}

ui::ControlDecl Entry(int number, runtime::VariableRef use, std::string picture, ui::DialogRect at, int parent)
{
    ui::ControlDecl entry;
    entry.number = number;
    entry.kind = ui::ControlKind::Entry;
    entry.use = std::move(use);
    entry.picture = std::move(picture);
    entry.at = at;
    entry.parent = parent;
    return entry;
}

ui::ControlDecl DropList(int number, runtime::VariableRef use, std::string format, ui::DialogRect at, int parent,
                         bool editable)
{
    ui::ControlDecl list;
    list.number = number;
    // The one flag chooses the kind: an editable list becomes a combo, otherwise a fixed drop
    // list.
    list.kind = editable ? ui::ControlKind::Combo : ui::ControlKind::DropList;
    list.use = std::move(use);
    list.format = std::move(format);
    list.at = at;
    list.parent = parent;
    return list;
}

ui::ControlDecl Group(int number, std::string text, ui::DialogRect at, int parent)
{
    ui::ControlDecl box;
    box.number = number;
    box.kind = ui::ControlKind::Group;
    box.text = std::move(text);
    box.at = at;
    box.parent = parent;
    return box;
}

ui::ControlDecl Image(int number, std::string icon, ui::DialogRect at, int parent)
{
    ui::ControlDecl picture;
    picture.number = number;
    picture.kind = ui::ControlKind::Image;
    picture.icon = std::move(icon);
    picture.at = at;
    picture.parent = parent;
    return picture;
}

ui::ControlDecl MemoBox(int number, runtime::VariableRef use, int size, ui::DialogRect at, int parent)
{
    ui::ControlDecl memo;
    memo.number = number;
    memo.kind = ui::ControlKind::Text;
    memo.use = std::move(use);
    // The picture caps the text at `size` characters: a size of 200 gives "@s200".
    memo.picture = "@s" + std::to_string(size);
    memo.flags = ui::VerticalScroll;
    memo.at = at;
    memo.parent = parent;
    return memo;
}

} // namespace core
