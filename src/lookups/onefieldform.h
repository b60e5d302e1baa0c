#pragma once
// The form of a lookup table with one text field (salutations, titles,
// field names): the field's entry on a sheet's tab, save and cancel below.

#include <string>

#include "core/forms/recordform.h"
#include "runtime/ui/window.h"

namespace lookups {

namespace OneFieldForm {
inline constexpr int Sheet = 1;
inline constexpr int Tab = 2;
inline constexpr int Prompt = 3;
inline constexpr int Entry = 4;
inline constexpr int Save = 5;
inline constexpr int Cancel = 6;
} // namespace OneFieldForm

// A `width` x `height` form whose prompt of `promptWidth` stands before the
// entry of `use`.
runtime::ui::WindowDecl OneFieldFormWindow(std::string title, int width, int height, std::string prompt,
                                           int promptWidth, runtime::VariableRef use, std::string picture,
                                           int entryWidth);

// The form's settings for `table`, whose unique `key` is named `keyName` in
// the duplicate message and whose `field` the entry edits and
// `blankMessage` asks for when it is saved blank; the titles are the caller's.
core::RecordFormDecl OneFieldFormDecl(std::string section, core::TableId table, std::string key,
                                      std::string keyName, std::string field, std::string blankMessage);

} // namespace lookups
