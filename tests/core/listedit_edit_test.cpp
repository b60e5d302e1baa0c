// Insert, change and delete through a list's update form over a real table
// file: where the page stands afterwards, the one-second hold against
// another station, select mode and the navigation between two form calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listedit_fixture.h"
#include "runtime/ui/dialogs.h"

namespace listedittest {
namespace {

using core::lists::HoldBefore;
using core::lists::ListEditOptions;
namespace Keys = runtime::ui::KeyCodes;

// Zero padding to three digits makes the keys sort as strings in number order, e.g. 7 gives "K007"
// and 40 gives "K040".
std::vector<std::string> numbered(int count)
{
    std::vector<std::string> keys;
    for (int i = 1; i <= count; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "K%03d", i);
        keys.push_back(text);
    }
    return keys;
}

// Only the hold differs from the default options.
ListEditOptions holding(HoldBefore hold)
{
    ListEditOptions options;
    options.hold = hold;
    return options;
}

using Editing = ListEditTest;

// With no rows, Delete, Ctrl+Enter and double click call nothing. Insert calls the form with
// InsertRecord, and after the save the new row is selected, is in the file and enables Change.
TEST_F(Editing, EmptyListTakesOnlyInsert)
{
    fill({});
    open();
    for (const int code : {Keys::Delete, Keys::CtrlEnter, Keys::MouseLeftDouble}) {
        key(code);
        EXPECT_FALSE(formOpen()) << code;
    }
    EXPECT_TRUE(run.calls.empty());

    key(Keys::Insert);
    ASSERT_NE(form(), nullptr);
    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_EQ(run.calls[0].request, core::InsertRecord);
    save("HAHN");
    ASSERT_EQ(list().RecordsInQueue(), 1);
    EXPECT_EQ(selected(), "HAHN");
    EXPECT_EQ(other->keys(), std::vector<std::string>{"HAHN"});
    EXPECT_TRUE(run.window->control(kChange)->isEnabled());
}

// The inserted K0155 becomes the first row of the page and the selection, and the window's choice
// matches the list's.
TEST_F(Editing, CompletedInsertStartsThePageAtTheNewRecord)
{
    fill(numbered(40));
    open();
    selectRow(3);
    press(kInsert);
    ASSERT_NE(form(), nullptr);
    // The form starts from a cleared buffer, not the selected record.
    EXPECT_EQ(trimmed(run.calls[0].key), "");
    save("K0155");
    EXPECT_EQ(firstRow(), "K0155");
    EXPECT_EQ(selected(), "K0155");
    EXPECT_EQ(run.window->choice(kList), list().CurrentChoice());
}

// After paging down and choosing row 4, a cancelled insert leaves the page, the selection and all
// 40 records as they were.
TEST_F(Editing, CancelledInsertKeepsThePage)
{
    fill(numbered(40));
    open();
    post(ui::EVENT::PageDown);
    selectRow(4);
    const std::string first = firstRow(), chosen = selected();
    press(kInsert);
    cancel();
    EXPECT_EQ(firstRow(), first);
    EXPECT_EQ(selected(), chosen);
    EXPECT_EQ(other->keys().size(), 40u);
}

// The change form gets the selected key. Cancelling reloads the same page and row, restores the
// opening request and reports RequestCancelled.
TEST_F(Editing, CancelledChangeReloadsTheSamePageAndRow)
{
    fill(numbered(40));
    open();
    post(ui::EVENT::PageDown);
    selectRow(3);
    const std::string first = firstRow(), chosen = selected();
    press(kChange);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls[0].request, core::ChangeRecord);
    EXPECT_EQ(trimmed(run.calls[0].key), chosen);
    cancel();
    EXPECT_EQ(firstRow(), first);
    EXPECT_EQ(selected(), chosen);
    EXPECT_EQ(run.procedure->LocalRequest, run.procedure->OpeningRequest);
    EXPECT_EQ(run.procedure->LocalResponse, core::RequestCancelled);
}

// K002 renamed to K0305 moves to its new place at the top; the file holds one K0305 and no K002.
TEST_F(Editing, CompletedChangeOfTheKeyShowsTheRecordInItsNewPlace)
{
    fill(numbered(40));
    open();
    selectRow(2);
    press(kChange);
    save("K0305");
    EXPECT_EQ(firstRow(), "K0305");
    EXPECT_EQ(selected(), "K0305");
    const std::vector<std::string> keys = other->keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "K002"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "K0305"), 1);
}

// The list shows key order FIRMA, FRAU, HERR, so row 3 is HERR. After its delete the new last row
// FRAU is selected at choice 2.
TEST_F(Editing, CompletedDeleteOfTheLastRowSelectsTheNewLastRow)
{
    fill({"FRAU", "HERR", "FIRMA"});
    open();
    selectRow(3);
    ASSERT_EQ(selected(), "HERR");
    press(kDelete);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls[0].request, core::DeleteRecord);
    save();
    ASSERT_EQ(list().RecordsInQueue(), 2);
    EXPECT_EQ(selected(), "FRAU");
    EXPECT_EQ(run.window->choice(kList), 2);
    EXPECT_EQ((other->keys()), (std::vector<std::string>{"FIRMA", "FRAU"}));
}

// Row 2 is FRAU; the cancelled delete keeps all three rows and the selection.
TEST_F(Editing, CancelledDeleteKeepsEveryRow)
{
    fill({"FRAU", "HERR", "FIRMA"});
    open();
    selectRow(2);
    press(kDelete);
    cancel();
    EXPECT_EQ(list().RecordsInQueue(), 3);
    EXPECT_EQ(selected(), "FRAU");
}

// Deleting the only row empties the list and disables Change and Delete.
TEST_F(Editing, DeletingEveryRowDisablesChangeAndDelete)
{
    fill({"FRAU"});
    open();
    press(kDelete);
    save();
    EXPECT_EQ(list().RecordsInQueue(), 0);
    EXPECT_FALSE(run.window->control(kChange)->isEnabled());
    EXPECT_FALSE(run.window->control(kDelete)->isEnabled());
}

// ---- The alert keys with rows ----------------------------------------------------

TEST_F(Editing, KeysAndDoubleClickCallTheFormWithTheirRequest)
{
    struct Case {
        int code;
        int request;
        const char* name;
    };
    const Case cases[] = {
        {Keys::MouseLeftDouble, core::ChangeRecord, "double click"},
        {Keys::CtrlEnter, core::ChangeRecord, "Ctrl+Enter"},
        {Keys::Delete, core::DeleteRecord, "Delete"},
        {Keys::Insert, core::InsertRecord, "Insert"},
    };
    fill({"FRAU", "HERR", "FIRMA"});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls are cleared each round so calls[0] belongs to this key. Row 2 is FRAU; the
        // insert's key is not checked since it starts cleared.
        run.calls.clear();
        selectRow(2);
        key(c.code);
        ASSERT_NE(form(), nullptr);
        ASSERT_EQ(run.calls.size(), 1u);
        EXPECT_EQ(run.calls[0].request, c.request);
        if (c.request != core::InsertRecord) {
            EXPECT_EQ(trimmed(run.calls[0].key), "FRAU");
        }
        cancel();
        EXPECT_EQ(selected(), "FRAU");
    }
}

// With DoubleClick::Nothing the double click opens no form, while Ctrl+Enter still does.
TEST_F(Editing, DoubleClickDoesNothingWhereTheListSaysSo)
{
    fill({"FRAU", "HERR"});
    ListEditOptions options;
    options.doubleClick = core::lists::DoubleClick::Nothing;
    open(options);
    key(Keys::MouseLeftDouble);
    EXPECT_FALSE(formOpen());
    key(Keys::CtrlEnter);
    EXPECT_TRUE(formOpen());
}

// ---- The hold ------------------------------------------------------------------------

TEST_F(Editing, HoldIsKeptWhileTheFormIsOpenAndReleasedAfter)
{
    // While the change form is open, FRAU is held: another station cannot hold it but can hold
    // HERR, and after the cancel it can hold FRAU.
    fill({"FRAU", "HERR", "FIRMA"});
    open(holding(HoldBefore::ChangeAndDelete));
    selectRow(2);
    press(kChange);
    ASSERT_NE(form(), nullptr);
    EXPECT_NE(run.calls[0].heldRecord, 0);
    EXPECT_EQ(other->hold("FRAU"), st::RecordIsAlreadyHeld);
    EXPECT_EQ(other->hold("HERR"), 0) << "only the edited record is held";
    other->release();
    cancel();
    EXPECT_EQ(other->hold("FRAU"), 0);
    other->release();
}

// For Change and for Delete, another station holds the chosen row. The button shows the network
// message, calls no form and leaves the page, the row, the request and the file unchanged.
TEST_F(Editing, RecordHeldElsewhereShowsTheNetworkMessageAndLeavesTheList)
{
    fill({"FRAU", "HERR", "FIRMA"});
    for (const int button : {kChange, kDelete}) {
        SCOPED_TRACE(button);
        open(holding(HoldBefore::ChangeAndDelete));
        post(ui::EVENT::ScrollDown);
        selectRow(2);
        const std::string first = firstRow(), chosen = selected();
        ASSERT_EQ(other->hold(chosen), 0);
        const std::size_t boxes = program.shown().size();

        press(button);
        EXPECT_FALSE(formOpen());
        EXPECT_TRUE(run.calls.empty());
        ASSERT_EQ(program.shown().size(), boxes + 1);
        const ui::DialogRequest& box = program.shown().back();
        EXPECT_EQ(box.kind, ui::DialogRequest::Kind::Message);
        EXPECT_EQ(box.text, "Datensatz ist in Bearbeitung...");
        EXPECT_EQ(box.caption, "Netzwerk-Nachricht");
        EXPECT_EQ(box.icon, ui::MessageIcon::Exclamation);
        EXPECT_EQ(box.buttons, ui::BUTTON::OK);
        EXPECT_EQ(firstRow(), first);
        EXPECT_EQ(selected(), chosen);
        EXPECT_EQ(run.procedure->LocalRequest, run.procedure->OpeningRequest);
        EXPECT_EQ(other->keys().size(), 3u);

        // Once the other station lets go, the same button edits.
        other->release();
        press(button);
        EXPECT_TRUE(formOpen());
        close();
        // A fresh EditRun lets the next round start with no recorded calls.
        run = EditRun{};
    }
}

// With DeleteOnly, Change opens the form on FRAU without a hold while another station holds it,
// but Delete is refused with the network message.
TEST_F(Editing, PhoneListHoldsBeforeDeleteOnly)
{
    fill({"FRAU", "HERR"});
    open(holding(HoldBefore::DeleteOnly));
    ASSERT_EQ(other->hold("FRAU"), 0);
    press(kChange);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls[0].heldRecord, 0);
    cancel();
    press(kDelete);
    EXPECT_FALSE(formOpen());
    EXPECT_EQ(program.shown().back().caption, "Netzwerk-Nachricht");
    other->release();
}

// Default options hold nothing, so a record held elsewhere opens without a message and with
// heldRecord 0.
TEST_F(Editing, ListsThatDoNotHoldEditAHeldRecord)
{
    fill({"FRAU", "HERR"});
    open();
    ASSERT_EQ(other->hold("FRAU"), 0);
    press(kChange);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls[0].heldRecord, 0);
    EXPECT_TRUE(program.shown().empty());
    cancel();
    other->release();
}

// Another station deleted the selected record after the page was read: no
// form runs on the row's stale copy and nothing is handed back; the list
// then shows the row that took its place.
TEST_F(Editing, ARecordAnotherStationDeletedIsNeitherEditedNorSelectedAndItsRowGoes)
{
    // Each case removes FRAU from the file after the page was read. request 0 opens for editing,
    // SelectRecord opens for choosing, and "FIRMA" is the starting value passed to open.
    const struct {
        const char* what;
        HoldBefore hold;
        int request;
        int button;
    } cases[] = {
        {"held change", HoldBefore::ChangeAndDelete, 0, kChange},
        {"delete without a hold", HoldBefore::Nothing, 0, kDelete},
        {"select", HoldBefore::Nothing, core::SelectRecord, kSelect},
    };
    fill({"FRAU", "HERR", "FIRMA"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(holding(c.hold), c.request, "FIRMA");
        selectRow(2);
        ASSERT_EQ(selected(), "FRAU");
        other->remove("FRAU");
        const std::size_t before = program.shown().size();

        press(c.button);

        EXPECT_FALSE(formOpen());
        EXPECT_TRUE(run.calls.empty());
        EXPECT_FALSE(run.done) << "the window stays open";
        ASSERT_EQ(program.shown().size(), before + 1);
        EXPECT_EQ(program.boxes().back(), "Record Retrieval Error: Error: (Record Not Available (33)) attempting to "
                                          "access a record from the Anrede file.  Returning to previous window.");
        // The list is read again: two rows with FIRMA first, and HERR takes FRAU's place as the
        // selection.
        ASSERT_EQ(list().RecordsInQueue(), 2);
        EXPECT_EQ(firstRow(), "FIRMA");
        EXPECT_EQ(selected(), "HERR");
        EXPECT_EQ(run.procedure->LocalRequest, run.procedure->OpeningRequest);
        close();
        run = EditRun{};
        // FRAU is put back so the next case finds three rows again.
        other->add({"FRAU"});
    }
}

// ---- Select mode -------------------------------------------------------------------

TEST_F(Editing, SelectModeStartsAtTheCallersValueAndHandsBackTheChosenRecord)
{
    // row picks the row to choose, or 0 to keep the start row; doubleClick chooses by double click
    // rather than the select button; buffer is the key handed back.
    struct Case {
        const char* name;
        int row;       // 0: keep the row the list started on
        bool doubleClick;
        int response;
        const char* buffer;
    };
    const Case cases[] = {
        {"select button", 3, false, core::RequestCompleted, "HERR"},
        {"double click", 1, true, core::RequestCompleted, "FIRMA"},
        {"caller's value kept", 0, false, core::RequestCompleted, "FRAU"},
    };
    fill({"FRAU", "HERR", "FIRMA"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Select mode opens on the caller's value FRAU; in key order row 3 is HERR and row 1 is
        // FIRMA.
        open({}, core::SelectRecord, "FRAU");
        EXPECT_EQ(selected(), "FRAU");
        if (c.row)
            selectRow(c.row);
        if (c.doubleClick)
            key(Keys::MouseLeftDouble);
        else
            press(kSelect);
        // The run ends only when the window hands back its result, so this waits for that.
        ASSERT_TRUE(driver.runUntil([&] { return run.done; }));
        EXPECT_FALSE(formOpen());
        EXPECT_EQ(run.response, c.response);
        EXPECT_EQ(trimmed(run.bufferAtEnd), c.buffer);
        run = EditRun{};
    }
}

// A change form cancelled inside a selection window, followed by closing the window, hands back
// RequestCancelled.
TEST_F(Editing, ClosingASelectionWindowHandsBackCancelled)
{
    fill({"FRAU", "HERR"});
    open({}, core::SelectRecord, "HERR");
    press(kChange);
    cancel();
    close();
    EXPECT_EQ(run.response, core::RequestCancelled);
}

// ---- Navigation between two form calls ----------------------------------------------

TEST_F(Editing, NavigationRequestMovesAndCallsTheFormAgain)
{
    // From K002, the button calls the form, and the case's navigation code is set before the
    // press. The first cancel makes the list call the form a second time with the case's request
    // and key; the second cancel ends it.
    struct Case {
        int navigation;
        int button;
        int secondRequest;
        const char* secondKey;
    };
    const Case cases[] = {
        {2008, kChange, core::ChangeRecord, "K003"}, // next record
        {2009, kChange, core::ChangeRecord, "K001"}, // previous record
        {2005, kChange, core::ChangeRecord, "K001"}, // first page
        {2004, kChange, core::ChangeRecord, "K040"}, // last page
        {2000, kChange, core::InsertRecord, ""},     // a change turned into an insert
        {2008, kInsert, core::InsertRecord, ""},     // another insert
        {17, kChange, core::ChangeRecord, "K002"},   // the same record again
    };
    fill(numbered(40));
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.navigation);
        run.calls.clear();
        selectRow(2);
        ASSERT_EQ(selected(), "K002");
        run.navigation = {c.navigation};
        press(c.button);
        cancel();
        ASSERT_NE(form(), nullptr) << "the form is called again";
        // Exactly two calls: the one from the button and the one the navigation caused.
        ASSERT_EQ(run.calls.size(), 2u);
        EXPECT_EQ(run.calls[1].request, c.secondRequest);
        EXPECT_EQ(trimmed(run.calls[1].key), c.secondKey);
        cancel();
        EXPECT_FALSE(formOpen());
        EXPECT_EQ(run.procedure->LocalRequest, run.procedure->OpeningRequest);
        // Back to the top for the next case.
        post(ui::EVENT::ScrollTop);
    }
}

} // namespace
} // namespace listedittest

namespace listedittest {
namespace {

// Two list windows on two runtime threads, each with its own connection:
// two workstations on one file.
TEST_F(Editing, TwoStationsHoldingTheSameRecord)
{
    // The second EditRun gets its own window through open's last argument, so both stations edit
    // the same file.
    fill({"FRAU", "HERR", "FIRMA"});
    EditRun second;
    open(holding(core::lists::HoldBefore::ChangeAndDelete));
    open(holding(core::lists::HoldBefore::ChangeAndDelete), 0, {}, core::lists::LocatorKind::None, &second);
    ASSERT_NE(second.window, nullptr);
    // drive posts an event to one station's window and lets every thread settle before the next
    // step.
    const auto drive = [&](EditRun& r, int event, int control) {
        driver.post(*r.window, event, control);
        driver.settle();
    };
    // choose sets the list's choice and posts NewSelection so the list takes the row as selected.
    const auto choose = [&](EditRun& r, int row) {
        r.window->control(kList)->setChoice(row);
        drive(r, ui::EVENT::NewSelection, kList);
    };

    // The first station opens the change on row 2, FRAU, and holds it.
    choose(run, 2);
    drive(run, ui::EVENT::Accepted, kChange);
    ASSERT_NE(form(), nullptr);

    // The second station's change on the same row is refused with the network message; its list
    // keeps three rows and choice 2.
    choose(second, 2);
    drive(second, ui::EVENT::Accepted, kChange);
    EXPECT_EQ(second.form, nullptr);
    EXPECT_TRUE(second.calls.empty());
    ASSERT_EQ(program.shown().size(), 1u);
    EXPECT_EQ(program.shown()[0].caption, "Netzwerk-Nachricht");
    EXPECT_EQ(second.list->RecordsInQueue(), 3);
    EXPECT_EQ(second.list->CurrentChoice(), 2);

    // The first station saves; the second one's change then edits the saved record.
    save("FRAUEN");
    // In key order FIRMA, FRAUEN, HERR the saved record stands at row 2, so the second station's
    // change now opens on FRAUEN and holds it.
    drive(second, ui::EVENT::Accepted, kChange);
    ASSERT_TRUE(driver.runUntil([&] { return second.form != nullptr; }));
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(trimmed(second.calls[0].key), "FRAUEN");
    EXPECT_NE(second.calls[0].heldRecord, 0);
    // The form is cancelled and the window closed, and the test waits until the second run is
    // done.
    driver.press(*second.form, kFormCancel);
    ASSERT_TRUE(driver.runUntil([&] { return second.form == nullptr; }));
    driver.closeBox(*second.window);
    ASSERT_TRUE(driver.runUntil([&] { return second.done; }));
}

} // namespace
} // namespace listedittest
