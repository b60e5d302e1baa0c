/*
 * Builds the window and the record-form settings of any lookup table with one text field. Both use
 * the OneFieldForm control numbers, so the save, cancel, sheet and entry named in the settings are
 * the controls the window declares. A caller pairs the two and adds its own titles, as
 * UpdateAnredeTitel does.
 */
#include "lookups/onefieldform.h"

#include <utility>

#include "lookups/lookuplist.h"

namespace lookups {

namespace ui = runtime::ui;

ui::WindowDecl OneFieldFormWindow(std::string title, int width, int height, std::string prompt, int promptWidth,
                                  runtime::VariableRef use, std::string picture, int entryWidth)
{
    namespace f = OneFieldForm;
    // Leaves 27 units below the sheet for the icons at height - 20; with height 61 the sheet is 34
    // high and the entry sits at 4 + 17 = 21, mid-sheet.
    const int sheetHeight = height - 27;
    const int entryY = 4 + sheetHeight / 2;
    ui::WindowDecl window = QuickWindow(std::move(title), width, height);
    window.controls.push_back(Sheet(f::Sheet, {4, 4, width - 8, sheetHeight}));
    window.controls.push_back(Tab(f::Tab, f::Sheet, "Allgemein"));
    // Two units lower than the 12-high entry, so the 10-high prompt lines up with it.
    window.controls.push_back(Prompt(f::Prompt, std::move(prompt), {12, entryY + 2, promptWidth, 10}, f::Tab));
    window.controls.push_back(
        Entry(f::Entry, std::move(use), std::move(picture), {16 + promptWidth, entryY, entryWidth, 12}, f::Tab));
    core::SaveCancelIcons(window, f::Save, f::Cancel, width - 48, height - 20);
    return window;
}

core::RecordFormDecl OneFieldFormDecl(std::string section, core::TableId table, std::string key,
                                      std::string keyName, std::string field, std::string blankMessage)
{
    namespace f = OneFieldForm;
    core::RecordFormDecl form;
    form.section = std::move(section);
    form.table = table;
    form.firstControl = f::Prompt;
    form.uniqueKeys = {{std::move(key), std::move(keyName)}};
    // `field` is copied here because it is moved into dataControls below; swapping the two lines
    // would leave this name empty.
    form.requiredFields = {{field, std::move(blankMessage)}};
    form.saveButton = f::Save;
    form.cancelButton = f::Cancel;
    form.dataSheet = f::Sheet;
    form.dataControls = {{f::Entry, std::move(field)}};
    return form;
}

} // namespace lookups
