#pragma once
// The small forms that edit one child entry of an address: a telephone or
// fax number, an e-mail or web address, a bank connection, a date or event
// and the value of a user-defined field. The child lists call them with the
// child record prepared (its owning address number set for an insert).
//
// All seven share one layout: a sheet with one tab whose first row shows the
// owning address number (never editable), the entry's fields below it, a
// memo box where the table has a memo, and the save and cancel buttons
// below the sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/forms/recordform.h"
#include "runtime/ui/window.h"

namespace addresses {

// Control numbers of every entry form.
namespace EntryForm {
inline constexpr int Sheet = 1;
inline constexpr int Tab = 2;
inline constexpr int NumberPrompt = 3;
inline constexpr int Number = 4;
// The data rows: prompt FirstField + 2i, control FirstField + 2i + 1.
inline constexpr int FirstField = 5;
inline constexpr int MemoPrompt = 17;
inline constexpr int Memo = 18;
inline constexpr int Calendar = 19; // the date form's "..." button
inline constexpr int Save = 20;
inline constexpr int Cancel = 21;
inline constexpr int Field(int i) { return FirstField + 2 * i + 1; }
} // namespace EntryForm

void UpdateAdrTel();
void UpdateAdrFax();
void UpdateAdrEMail();
void UpdateAdrWWW();
void UpdateAdrBank();
void UpdateAdrEvent();
void UpdateAdrUser();

// The windows, for tests and the look of the forms; each names the running
// thread's record buffers, so build it on the form's thread.
runtime::ui::WindowDecl UpdateAdrTelWindow();
runtime::ui::WindowDecl UpdateAdrFaxWindow();
runtime::ui::WindowDecl UpdateAdrEMailWindow();
runtime::ui::WindowDecl UpdateAdrWWWWindow();
runtime::ui::WindowDecl UpdateAdrBankWindow();
runtime::ui::WindowDecl UpdateAdrEventWindow();
runtime::ui::WindowDecl UpdateAdrUserWindow();

// ---- The layout the child-entry forms share ------------------------------

// A number the form shows but nobody edits there (the owning address, the
// entry's own number): grey, skipped by Tab, `flags` Disabled or ReadOnly.
runtime::ui::ControlDecl ShownNumber(int number, runtime::VariableRef use, std::string picture,
                                     runtime::ui::DialogRect at, int parent, std::uint32_t flags);

// One row of an entry form: a prompt and the control of a field.
struct EntryRow {
    std::string prompt;
    runtime::VariableRef use;
    std::string picture;
    std::string field; // the field of the form's table, for the history key
    int width = 0;     // dialog units; 0: as wide as the tab allows
};

// A memo box filling the rest of the tab.
struct EntryMemo {
    std::string prompt; // empty: no prompt
    std::string message;
    runtime::VariableRef use;
    int size = 0; // characters the memo holds
};

struct EntryWindowDecl {
    std::string section; // the procedure's name
    core::TableId table{};
    std::string title;   // the insert title
    std::string changeTitle;
    std::string deleteTitle;
    int width = 0;
    int height = 0;
    std::string tab = "Allgemein";
    runtime::VariableRef number; // the owning address number
    std::vector<EntryRow> rows;
    std::optional<EntryMemo> memo;
};

runtime::ui::WindowDecl EntryFormWindow(EntryWindowDecl decl);

// The form settings every entry form shares: the titles, the buttons, the
// sheet, the history key on the number, the rows and the memo box.
core::RecordFormDecl EntryFormDecl(const EntryWindowDecl& window);

} // namespace addresses
