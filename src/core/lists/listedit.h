#pragma once
// Editing through a paged list: insert, change and delete through the list's
// update form, the hold that keeps two stations off one record, the alert
// keys and the double click, the locators, the right-button menu and select
// mode.
//
// A list window adds it beside its ListEngine once the window procedure
// exists and lets it see every event before the engine:
//
//     ListEdit edit(list, tableFor<Anrede>(), procedure, editOptions);
//     procedure.OpenProcedureWindow();
//     edit.attach();                                  // alert keys of the list
//     while (procedure.accept()) { if (edit.TakeEvent()) continue; ... }
//
// TakeEvent handles the buttons' EVENT:Accepted (the frame has fetched the
// selected record before), EVENT:AlertKey of the list, the right button's
// EVENT:NewSelection (the menu after the engine took the row; when the
// engine's own right-button option runs RightButtonMenu, it shows once), and
// hands the list's other events to the engine.
//
// Invariants:
//  - LocalRequest is OpeningRequest again whenever an edit routine returns,
//    whichever way it left.
//  - A hold taken before the form is released after the form returns; a
//    refused hold calls no form and leaves the page as it was.
//  - A change or delete form runs only on a record just re-read with a watch
//    (and held, in lists that hold); a failed re-read calls no form, and
//    when the record is gone the page is read again without its row. The
//    select button hands back only a record the frame could read again.
//  - The view is closed while the form runs (the form writes the table).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/procedure.h"
#include "core/lists/listengine.h"
#include "core/lists/listkeys.h"
#include "core/lists/locator.h"
#include "runtime/storage/record.h"
#include "runtime/storage/table.h"

namespace core::lists {

enum class LocatorKind {
    None,
    FirstLetter, // lookup lists, contacts list, child lists
    Incremental, // address lists
    FirstDigit,  // the first-letter locator on a number key, for typed digits only
};

// The locator of one sort order and the key field it types into.
struct OrderLocator {
    LocatorKind kind = LocatorKind::None;
    runtime::storage::FieldBase* keyField = nullptr;
};

enum class HoldBefore {
    Nothing,
    ChangeAndDelete, // lookup lists and the main address lists
    DeleteOnly,      // the address form's phone list
};

struct ListEditOptions {
    int listControl = 0;  // the engine's list box
    int insertButton = 0; // 0: the list has no such button
    int changeButton = 0;
    int deleteButton = 0;
    int selectButton = 0;
    HoldBefore hold = HoldBefore::Nothing;
    // The list's update form, called on this thread with GlobalRequest set.
    std::function<void()> updateForm;
    // After the record buffer was cleared for an insert (child lists put the
    // owning address number in).
    std::function<void()> primeInsert;
    // Asked before an insert touches anything; false: no form is called (the
    // hook has told the user why).
    std::function<bool()> insertAllowed;
    DoubleClick doubleClick = DoubleClick::Change;
    // Per sort order (index 0 is order 1); orders beyond the vector have none.
    std::vector<OrderLocator> locators;
    // The right-button menu: false for lists without edit items.
    bool editMenu = true;
    // A menu text of the list's own (given whether rows exist); empty: the
    // standard three edit items.
    std::function<std::string(bool hasRows)> popupText;
    bool popupSelectItem = false; // item 4 posts to the select button
};

inline constexpr const char* HeldRecordMessage = "Datensatz ist in Bearbeitung...";
inline constexpr const char* HeldRecordCaption = "Netzwerk-Nachricht";

class ListEdit {
public:
    ListEdit(ListEngine& list, runtime::storage::TableFile& table, WindowProcedure& procedure,
             ListEditOptions options);
    ListEdit(const ListEdit&) = delete;
    ListEdit& operator=(const ListEdit&) = delete;

    // The alert keys of the list; call once the window is open.
    void attach();
    // True when the event was taken here or by the engine.
    bool TakeEvent();

    // The routines.
    void InsertEntry();
    void ChangeEntry();
    void DeleteEntry();
    // Calls the form; between two calls a form's NavigationRequest moves the
    // list (the engine's LeaveRowForStep, a scroll, ReturnToRowAfterStep).
    void RunEditForm();
    void ListKeyPressed(int keyCode, char32_t typed);
    void RightButtonMenu();
    void SelectEntry();

    // The text of the last right-button menu.
    const std::string& PopupText() const { return popupText_; }
    const IncrementalLocator& locator() const { return incremental_; }
    // The sort order the incremental locator's text belongs to (0: none yet).
    int locatorOrder() const { return locatorOrder_; }
    // The entry locator: the text typed into the current order's entry.
    void setLocatorText(std::string_view text);
    // Empties the locator (a new sort order; a scroll).
    void clearLocator();
    // What the last form call answered (GlobalResponse).
    std::int32_t formResponse() const { return formResponse_; }

private:
    bool holds(bool forDelete) const;
    // Re-reads the selected row's record with a watch, held for one second
    // when `hold`: 0, or (after the held-record message or the read's error)
    // the read's code, kNoSelectedRow without a row; then no form may run on
    // the buffer.
    int rereadSelected(bool hold);
    static constexpr int kNoSelectedRow = -1;
    // After a re-read that found its record gone (`code` 33): the page as
    // stored now, without its row. Other failures leave the page as it is.
    void reloadAfterFailedReread(int code);
    // True when the frame's re-read of the selected record before the button
    // acted read it; else it was reported (stock message 35) and a row
    // still listed for a record that is gone has left the page.
    bool selectedRecordRead();
    void clearForInsert();
    void editTail();
    void postTo(int button);
    void selectRow(int n);
    const OrderLocator& orderLocator() const;
    void firstLetter(const OrderLocator& locator, char32_t typed);
    void incremental(const OrderLocator& locator, int keyCode, char32_t typed);
    runtime::ui::Window& window() { return procedure_.window(); }

    ListEngine& list_;
    runtime::storage::TableFile& table_;
    WindowProcedure& procedure_;
    ListEditOptions options_;
    std::string popupText_;
    IncrementalLocator incremental_;
    int locatorOrder_ = 0; // the order the incremental locator's text belongs to
    std::int32_t formResponse_ = 0;
    bool holding_ = false; // a change or delete form runs on a held record
    bool menuShown_ = false;
};

} // namespace core::lists
