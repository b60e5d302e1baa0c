/*
 * Table-driven checks of the list's key and mouse decisions. ListKeyPressed maps a key code,
 * whether the list has rows, and a ListKeyOptions to an action plus two flags. editPopupText
 * builds the right-button menu text, and popupChoice maps a chosen item of that menu to an action.
 */
#include "core/lists/listkeys.h"

#include "runtime/ui/keycodes.h"

#include <gtest/gtest.h>

using namespace core::lists;
namespace Keys = runtime::ui::KeyCodes;

namespace {

TEST(ListKeys, Decisions)
{
    // The fields, in order: the select-mode flag, what a double click does, and a flag that turns
    // letter keys into no action when false, as in numberOrder.
    const ListKeyOptions plain{false, DoubleClick::Change, true};
    const ListKeyOptions selecting{true, DoubleClick::Change, true};
    const ListKeyOptions salutations{false, DoubleClick::Nothing, true};
    const ListKeyOptions contacts{false, DoubleClick::NewSelection, true};
    const ListKeyOptions numberOrder{false, DoubleClick::Change, false};
    struct Case {
        const char* what;
        int key;
        bool hasRows;
        ListKeyOptions options;
        ListKeyAction action;
        bool rowToRecord;
        bool queue;
    };
    // Only a plain double click with DoubleClick::Change takes the row into the record. Select
    // mode turns a double click on rows into PostSelect without queueing the row. Outside select
    // mode, DoubleClick::Nothing is the only option that skips the queue.
    const Case cases[] = {
        {"double click", Keys::MouseLeftDouble, true, plain, ListKeyAction::PostChange, true, true},
        {"double click, select mode", Keys::MouseLeftDouble, true, selecting, ListKeyAction::PostSelect, false, false},
        {"double click, salutations", Keys::MouseLeftDouble, true, salutations, ListKeyAction::Nothing, false, false},
        {"double click, contacts", Keys::MouseLeftDouble, true, contacts, ListKeyAction::Nothing, false, true},
        {"double click, contacts, select mode", Keys::MouseLeftDouble, true, {true, DoubleClick::NewSelection, true},
         ListKeyAction::PostSelect, false, false},
        {"Insert", Keys::Insert, true, plain, ListKeyAction::PostInsert, false, true},
        {"Delete", Keys::Delete, true, plain, ListKeyAction::PostDelete, false, true},
        {"Ctrl+Enter", Keys::CtrlEnter, true, plain, ListKeyAction::PostChange, false, true},
        {"letter", Keys::KeyA + 7, true, plain, ListKeyAction::Locator, false, true},
        {"Backspace", Keys::Backspace, true, plain, ListKeyAction::Locator, false, true},
        {"letter, order without locator", Keys::KeyA, true, numberOrder, ListKeyAction::Nothing, false, true},
        // An empty list: only Insert acts.
        {"Insert, empty", Keys::Insert, false, plain, ListKeyAction::PostInsert, false, true},
        {"Delete, empty", Keys::Delete, false, plain, ListKeyAction::Nothing, false, true},
        {"Ctrl+Enter, empty", Keys::CtrlEnter, false, plain, ListKeyAction::Nothing, false, true},
        {"double click, empty", Keys::MouseLeftDouble, false, plain, ListKeyAction::Nothing, false, true},
        {"double click, empty, select mode", Keys::MouseLeftDouble, false, selecting, ListKeyAction::Nothing, false,
         true},
        {"letter, empty", Keys::KeyA, false, plain, ListKeyAction::Nothing, false, true},
    };
    for (const auto& c : cases) {
        const ListKeyDecision decision = ListKeyPressed(c.key, c.hasRows, c.options);
        EXPECT_EQ(decision.action, c.action) << c.what;
        EXPECT_EQ(decision.rowToRecord, c.rowToRecord) << c.what;
        EXPECT_EQ(decision.queueRowSelected, c.queue) << c.what;
    }
}

TEST(ListKeys, RightButtonMenu)
{
    // Without rows, the change and delete items carry a '~' prefix while the insert item stays
    // plain.
    EXPECT_EQ(editPopupText(true), "&Einfügen|&Bearbeiten|&Löschen");
    EXPECT_EQ(editPopupText(false), "&Einfügen|~&Bearbeiten|~&Löschen");

    // Items 1 to 3 give insert, change and delete whatever the select flag. Item 4 posts a select
    // only when the menu has a select item. Items 0 and 5 do nothing.
    const struct {
        int item;
        bool hasSelectItem;
        ListKeyAction action;
    } choices[] = {
        {0, true, ListKeyAction::Nothing},     {1, false, ListKeyAction::PostInsert},
        {2, false, ListKeyAction::PostChange}, {3, false, ListKeyAction::PostDelete},
        {4, true, ListKeyAction::PostSelect},  {4, false, ListKeyAction::Nothing},
        {5, true, ListKeyAction::Nothing},
    };
    for (const auto& c : choices)
        EXPECT_EQ(popupChoice(c.item, c.hasSelectItem), c.action) << c.item << " " << c.hasSelectItem;
}

} // namespace
