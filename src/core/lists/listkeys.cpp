/*
 * Maps a list's alert keys and right-button menu items to the event the list posts, along with
 * whether the row goes into the record buffer first and whether a selection is queued afterwards.
 */
#include "core/lists/listkeys.h"

#include "runtime/ui/keycodes.h"

namespace core::lists {

namespace Keys = runtime::ui::KeyCodes;

ListKeyDecision ListKeyPressed(int keyCode, bool hasRows, const ListKeyOptions& options)
{
    // Insert is tested before hasRows, so it acts on an empty page; every other key needs a row.
    if (keyCode == Keys::Insert)
        return {ListKeyAction::PostInsert};
    if (!hasRows)
        return {};
    switch (keyCode) {
    case Keys::MouseLeftDouble:
        // In a selection window the double click chooses the row and the
        // window closes: no new selection is queued behind it.
        if (options.selectMode)
            return {ListKeyAction::PostSelect, false, false};
        // Only Change falls through to posting the change, and it copies the row into the buffer
        // first.
        switch (options.doubleClick) {
        case DoubleClick::Nothing: return {ListKeyAction::Nothing, false, false};
        case DoubleClick::NewSelection: return {ListKeyAction::Nothing, false, true};
        case DoubleClick::Change: break;
        }
        return {ListKeyAction::PostChange, true};
    case Keys::Delete:
        return {ListKeyAction::PostDelete};
    case Keys::CtrlEnter:
        return {ListKeyAction::PostChange};
    default:
        // Other keys reach the locator only when the current order has one; the default decision
        // still queues a selection.
        return {options.hasLocator ? ListKeyAction::Locator : ListKeyAction::Nothing};
    }
}

std::string editPopupText(bool hasRows)
{
    // On an empty page, "~" shows change and delete disabled, while insert stays enabled.
    return hasRows ? "&Einfügen|&Bearbeiten|&Löschen" : "&Einfügen|~&Bearbeiten|~&Löschen";
}

ListKeyAction popupChoice(int item, bool hasSelectItem)
{
    switch (item) {
    case 1:
        return ListKeyAction::PostInsert;
    case 2:
        return ListKeyAction::PostChange;
    case 3:
        return ListKeyAction::PostDelete;
    case 4:
        return hasSelectItem ? ListKeyAction::PostSelect : ListKeyAction::Nothing;
    default:
        return ListKeyAction::Nothing;
    }
}

} // namespace core::lists
