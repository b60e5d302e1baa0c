#pragma once
// What the alert keys and the right-button menu of a paged list ask for.
//
// The list page engine posts the events; these functions only decide which,
// so every list answers its keys and its menu the same way.

#include <string>

namespace core::lists {

// What a double click on a row does outside select mode.
enum class DoubleClick {
    Change,       // opens the row's form, as the change button does
    Nothing,      // no form and no new selection (the salutation list)
    NewSelection, // only reselects the row (the read-only contacts list)
};

// The list's own options, as its instance sets them.
struct ListKeyOptions {
    bool selectMode = false; // the window was started for selection (request 4)
    DoubleClick doubleClick = DoubleClick::Change;
    bool hasLocator = false; // the current sort order has a locator
};

enum class ListKeyAction {
    Nothing,
    PostInsert, // EVENT:Accepted to the insert button
    PostChange, // EVENT:Accepted to the change button
    PostDelete, // EVENT:Accepted to the delete button
    PostSelect, // EVENT:Accepted to the select button
    Locator,    // hand the typed character to the order's locator
};

struct ListKeyDecision {
    ListKeyAction action = ListKeyAction::Nothing;
    bool rowToRecord = false;      // copy the selected row into the record buffer first
    bool queueRowSelected = true;  // end with QueueRowSelected
};

// ListKeyPressed: `keyCode` of EVENT:AlertKey (the double click is mouse code
// 5), `hasRows` whether the page holds rows. Without rows only Insert acts.
ListKeyDecision ListKeyPressed(int keyCode, bool hasRows, const ListKeyOptions& options);

// The text of the right-button menu of a list with edit items; "~" shows an
// item disabled.
std::string editPopupText(bool hasRows);

// What choosing item `item` (1-based, 0 for no choice) of the menu posts.
// Item 4 (the address lists' select item) exists only where `hasSelectItem`.
ListKeyAction popupChoice(int item, bool hasSelectItem);

} // namespace core::lists
