#pragma once
// The window procedure the four lookup lists share, and the controls their
// windows and forms are built from.
//
// Each list is a one-column list over one key of its table, with insert,
// change and delete buttons that call the table's update form after holding
// the record for a second. The lists differ only in what LookupListDecl says:
// a fixed filter, protected rows, the double click, the right-button menu,
// the browse toolbar and the single-instance rule (the title list's caller
// handles that one).

#include <functional>
#include <string>
#include <string_view>

#include "core/forms/controls.h"
#include "core/lists/listkeys.h"
#include "core/tables.h"
#include "lookups/lookuprules.h"
#include "runtime/storage/record.h"
#include "runtime/ui/window.h"

namespace lookups {

// Control numbers every lookup list window uses.
inline constexpr int ListBox = 1;
inline constexpr int InsertButton = 2;
inline constexpr int ChangeButton = 3;
inline constexpr int DeleteButton = 4;

using core::QuickWindowLabel;
inline constexpr const char* BrowsingRecords = "Browsing Records";
inline constexpr const char* DeleteTip = "Datensatz löschen !";

struct LookupListDecl {
    std::string procedure; // also the placement section
    core::TableId table{};
    runtime::ui::WindowDecl window;
    const runtime::storage::Key* key = nullptr;
    runtime::storage::FieldBase* field = nullptr; // the one column, and the first-letter locator's field
    std::string fixedFilter;
    std::function<void()> updateForm;
    // Rows whose change and delete buttons stay disabled; empty: none.
    std::function<bool(std::string_view)> isProtected;
    core::lists::DoubleClick doubleClick = core::lists::DoubleClick::Change;
    bool editMenu = true; // false: the right button shows no menu
    bool toolbar = false; // forwards the browse toolbar 2000 to 2012
};

// Runs a lookup list window to its end; hands back GlobalResponse 2.
void RunLookupList(LookupListDecl decl);

// ---- Window building blocks ------------------------------------------------

using core::Button;
using core::Entry;
using core::IconButton;
using core::Prompt;
using core::QuickWindow;
using core::Sheet;
using core::Tab;
// `parent`: the tab the list stands on; 0 for a window without a sheet.
runtime::ui::ControlDecl ListBoxControl(std::string format, runtime::ui::DialogRect at, int parent = 0);

// The insert, change and delete buttons of a list window, in a row at `y`.
void AddEditButtons(runtime::ui::WindowDecl& window, int y, std::string insertTip, std::string changeTip,
                    std::string deleteTip);

} // namespace lookups
