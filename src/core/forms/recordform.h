#pragma once
// The record form engine: every update form is a small instance of it.
//
//     void UpdateAnredeTitel()
//     {
//         RecordFormDecl form;
//         form.section = "UpdateAnredeTitel";
//         form.table = TableId::AnredeTitel;
//         ... titles, unique keys, controls ...
//         RecordForm(titleWindow(), std::move(form)).run();
//     }
//
// The caller sets GlobalRequest (1 insert, 2 change, 3 delete) and calls the
// form on its own thread; the form edits the record in the thread's buffer of
// its table, writes inserts itself, changes through the table's update
// function and deletes through its delete function, and hands back
// GlobalResponse (1 completed, 2 cancelled).
//
// A form that hosts lists (the address form's child lists) builds them before
// the form, ties them to procedure() before run() (checkLists, syncLists, the
// lists' own attach), attaches their keys in `afterOpen` and lets them take
// their events first in the function handed to run(). The lists' edits set
// the procedure's LocalRequest back to OpeningRequest, so the form's own
// save path is not disturbed.
//
// Invariants:
//  - LocalResponse becomes 1 only after a successful write or delete, or a
//    change that changed nothing; every other way out hands back 2.
//  - A record added for an auto-numbered insert is deleted again unless the
//    insert completed, however the form closes.
//  - The history copy of a form exists once per process and is shared by all
//    runtime threads; it is blank until the form's first save anywhere.
//  - A record added for an auto-numbered insert is held, and marked as still
//    being entered, from the transaction that adds it until the form ends.
//  - A value a drop list took from its lookup table is stored only while the
//    table still has it: the save looks it up inside its own transaction.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/procedure.h"
#include "core/tables.h"
#include "runtime/base/variable.h"
#include "runtime/ui/window.h"

namespace core {

class RecordForm;

enum class DeleteVariant {
    FormShown,       // the window shows the record; the save button deletes
    AtOpenConfirmed, // deleted before the window opens, after message 32
    AtOpenUnasked,   // deleted before the window opens, without a question
};

// A unique key of the form's table and the name message 24 shows for it.
struct UniqueKeyDecl {
    std::string key;
    std::string name;
};

// A field the form does not save blank: an insert or change with nothing
// but blanks in it shows the message and stays in the form, writing nothing.
struct RequiredFieldDecl {
    std::string field;
    std::string message;
};

// Why a record cannot be written now, as the user is told.
struct Refusal {
    std::string message;
    std::string caption;
};

// A data control and the field of the form's table it edits (for the history key).
struct DataControlDecl {
    int control = 0;
    std::string field;
};

// A drop list fed from a lookup table. Entries match the form's field as the
// lookup keys compare (German, letter case ignored); sorted lists are sorted
// in that order too.
struct DropListDecl {
    int control = 0;              // the drop list
    TableId lookup{};             // the table it lists
    std::string key;              // read in this key's order; empty: file order, sorted afterwards
    std::string field;            // the lookup field of each entry: the value the form's field takes
    runtime::VariableRef formField; // the form's field the list selects
    std::string filter;           // view filter; empty: none
    std::vector<std::string> moreFields; // further columns each entry shows after `field`
    bool sorted = false;          // sort the entries after a read in key order as well
    bool blankTakesFirst = false; // a blank field takes the first entry, which is selected
    // That first entry counts as the user's change, for the save and for a
    // form that writes when it closes; false: the save stores it (the form
    // shows it), but a form left otherwise writes it only together with a
    // change of the user's.
    bool takenFirstIsChange = true;
    // The editable combo's lookup form: a value typed into the combo that the
    // list lacks is offered to it for an insert with the lookup's `field`
    // set; once stored it is listed and selected. Empty: no such form.
    // A list with a lookup form holds looked-up values: one the list offered
    // is looked up again when the record is saved, and one its table no
    // longer has (another station renamed or deleted it) is not stored but
    // offered to the lookup form, as a typed value would be. That check is
    // ordered against renames and deletes by the save's transaction over
    // the form's table, which every rename or delete of a lookup value
    // rewrites in its own transaction.
    std::function<void()> addForm;
};

struct RecordFormDecl {
    std::string section;               // the procedure's name: placement section, history owner
    TableId table{};
    std::vector<TableId> otherTables;  // lookup tables of the drop lists, acquired after the table
    int firstControl = 0;              // the first field of the form
    std::string insertTitle, changeTitle, deleteTitle;
    std::function<std::string()> identifier; // appended to a change or delete title; empty: none
    std::vector<UniqueKeyDecl> uniqueKeys;   // in declaration order
    std::vector<RequiredFieldDecl> requiredFields;
    std::string numberField;           // auto-numbered forms: the number field ...
    std::string numberKey;             // ... and the key on it
    std::function<void()> prime;       // the form's own primed values of a new record
    DeleteVariant deleteVariant = DeleteVariant::FormShown;
    int saveButton = 0;
    int cancelButton = 0;
    int dataSheet = 0;                 // disabled for a delete; 0 none
    int deleteImage = 0;               // shown for a delete; 0 none
    std::vector<DataControlDecl> dataControls;
    std::vector<DropListDecl> dropLists;
    // Resizable forms keep at least their declared size and let their
    // controls move and grow with the window.
    bool resizable = false;
    // At EVENT:Completed, before the history copy and any write, whatever
    // the request (audit stamps).
    std::function<void()> beforeSave;
    // A new record that belongs to another (an address's entry): the
    // owner's table, and why the owner cannot take the record now (nothing:
    // it can). Asked inside the transaction that adds the record, which
    // takes in the owner's table: no station can delete the owner between
    // the question and the add. Auto-numbered forms add their record, and
    // ask, before the window opens. Refused: nothing is written, the form
    // shows the refusal and ends as cancelled.
    std::optional<TableId> ownerTable;
    std::function<std::optional<Refusal>()> ownerRefusal;
    // Forms that edit a record of their own choosing (the owner form) read
    // it here: the tables are open, the request may still be changed, and
    // the saved copy and the old key are taken afterwards.
    std::function<void(RecordForm&)> opening;
    // Runs once when the form is asked to close, after a primed record was
    // dropped, while its window and tables are still open. A form with a
    // closing step keeps what the user entered itself: Esc and the close
    // box close it without a question.
    std::function<void(RecordForm&)> closing;
    // Input the form holds besides its record (entries already added to a
    // new record's child lists, which go with it when the insert is given
    // up); empty: none.
    std::function<bool()> holdsInput;
    // The window keeps its declared title; the action message is not shown.
    bool keepWindowTitle = false;
    // Right after the window has opened, its title set, before the first
    // event (lists hosted by the form attach here).
    std::function<void()> afterOpen;
    // The save button's text in a form shown for a delete; empty: unchanged.
    std::string deleteSaveText;
    // Deletes the record an auto-numbered insert added, when the insert is
    // given up; the record is the table's current one, just read again.
    // Empty: the record alone is deleted.
    std::function<void()> dropPrimed;
};

// The browse toolbar's history button; accepted, it acts as the history key.
inline constexpr int HistoryButton = 2011;
// The alert slot the history key takes on every data control.
inline constexpr int HistoryAlertSlot = 255;

class RecordForm {
public:
    RecordForm(runtime::ui::WindowDecl window, RecordFormDecl decl);
    ~RecordForm();
    RecordForm(const RecordForm&) = delete;
    RecordForm& operator=(const RecordForm&) = delete;

    // Runs the form to its end. `formEvent` sees every event the engine does
    // not handle itself (the form's own controls).
    void run(const std::function<void(RecordForm&)>& formEvent = {});

    WindowProcedure& procedure() { return *procedure_; }
    runtime::ui::Window& window() { return procedure_->window(); }
    const RecordFormDecl& decl() const { return decl_; }
    const std::string& ActionMessage() const { return actionMessage_; }

    // The routines of every form.
    void PrimeNewRecord();
    void PrimeAutoNumber();
    void DropPrimedRecord();
    void RestoreFromHistory(int control);
    void LoadDropQueue(std::size_t dropList);

    // Whether the record or its memo differ from the record as the form
    // opened or primed it.
    bool RecordChanged() const { return recordChanged(); }

    // The stored values of a drop list's entries as last loaded.
    std::vector<std::string> dropQueue(std::size_t dropList) const;
    // On EVENT:Accepted of a drop list: its field takes the listed entry as
    // stored, or a value it lacks goes to the list's lookup form.
    void DropListAccepted(std::size_t dropList);

    // Whether Esc, the close box or the program's closing would throw away
    // what the user entered: an insert or change form whose record differs
    // from what its window opened with, a control holding typed input not
    // yet taken, or input the form holds besides its record. Closing then
    // asks first.
    bool InputWouldBeLost() const;

    // Whether the record or its memo differ from what the form last read
    // from its table or wrote to it (the opening read, a write of the save
    // path, the re-read after a collision).
    bool RecordChangedSinceRead() const;
    // The wait cursor over the form's window while it writes.
    void setWaitCursor(bool wait);
    // Takes what was typed into the data control that has the focus, as
    // leaving it would: a form closed without leaving its field (Esc, the
    // close box, the frame closing) keeps that input in the record buffer.
    void TakeFocusedInput();
    // For an opening read that failed (after its message): the window opens
    // and closes at once, and the form has nothing it may write.
    void GiveUpAtOpen() { closeAtOpen_ = givenUp_ = true; }
    bool givenUp() const { return givenUp_; }

private:
    class DropQueue;
    static constexpr std::size_t NoDropList = std::size_t(-1);
    Record& record() const;
    runtime::storage::TableFile& file() const;
    // One attempt of PrimeAutoNumber at the next number: 0 added, held and
    // marked; a refusal of the owner (refusal_ set) or an error of the
    // read (readFailed), the transaction or the add otherwise.
    int addNextNumber(runtime::storage::FieldBase& number, const runtime::storage::Key& key, bool& readFailed);
    // Inside a save's transaction: whether the owner takes a new record
    // (`askOwner`) and every looked-up value is still in its table. False
    // leaves refusal_, goneList_ or unreadList_ set for tellRefusal.
    bool writeAllowed(bool askOwner);
    // Once the transaction is rolled back: tells the user why the write was
    // refused. True when the form is to end (the owner refused it).
    bool tellRefusal();
    // Selects a field of the form, its tabs brought forward first.
    void selectField(int control);
    // Whether a drop list holds looked-up values, which a save looks up again.
    bool looksUpValues() const;
    // The data control that edits the first field of `key`; the first field of the form when none does.
    int keyControl(const runtime::storage::Key& key) const;
    void takeSavedRecord();
    void takeStoredRecord();
    // Fields that differ from `before` now count as read and as saved.
    // Fields changed since `before` count as read, not as changed, for a
    // form that writes when it closes (RecordChangedSinceRead).
    void keepAsUnchanged(const std::vector<runtime::Value>& before);
    void restoreSavedRecord();
    bool recordChanged() const;
    void setTitle();
    void prepareWindow();
    void handle(const std::function<void(RecordForm&)>& formEvent);
    void savePath();
    // False (after its message) when a required field is blank.
    bool requiredFieldsGiven();
    void saveInsert();
    void saveChange();
    void saveDelete();
    // Runs `write` (a result of the update or delete functions) under the
    // wait cursor until it is done or the user, asked with `retryMessage`,
    // stops trying: Yes tries again, No closes the form, Cancel stays.
    void writeUntilDone(const std::function<std::int32_t()>& write, int retryMessage);
    void deleteAtOpen();
    void stayInForm();
    // The form's own ways out (saved, cancelled, given up) close without a question.
    void closeForm();
    // "Änderungen verwerfen?": true when the user lets the input go.
    bool discardConfirmed();
    int focusedControl();
    void releaseTables();

    RecordFormDecl decl_;
    std::unique_ptr<WindowProcedure> procedure_;
    std::vector<std::unique_ptr<DropQueue>> dropQueues_;
    std::vector<TableId> acquired_;
    std::string actionMessage_;
    std::vector<runtime::Value> savedRecord_;
    std::vector<runtime::Value> savedMemo_;
    // The record as last read from or written to the table.
    std::vector<runtime::Value> storedRecord_;
    std::vector<runtime::Value> storedMemo_;
    bool closingDone_ = false;
    bool closedByForm_ = false;
    // The record and memo as the window showed them when it opened.
    std::vector<runtime::Value> shownRecord_;
    std::vector<runtime::Value> shownMemo_;
    std::int64_t primedPointer_ = 0; // the record PrimeAutoNumber added; 0 none
    bool holdingPrimed_ = false; // this form holds the record PrimeAutoNumber added
    std::int64_t markedEntering_ = 0; // the record this form marks as being entered; 0 none
    std::optional<Refusal> refusal_;  // the owner's refusal of the last save or add
    std::size_t goneList_ = NoDropList; // the drop list whose value its table no longer has
    std::size_t unreadList_ = NoDropList; // the drop list whose table could not be read
    bool closeAtOpen_ = false;
    bool givenUp_ = false;
};

// The process-wide copy of a form's record as it was last submitted, field
// by field (memos are not kept); blank before the form's first save.
std::vector<runtime::Value>& HistoryRecord(const std::string& form, const Record& record);

// Whether record `record` of `table` is still being entered by a form of
// another station or runtime thread (added when that form opened, neither
// saved nor given up yet).
bool BeingEnteredElsewhere(TableId table, std::int64_t record);

// Whether two texts name the same lookup value: equal as the lookup keys
// compare them (German, letter case ignored, trailing blanks ignored).
bool SameLookupValue(std::string_view left, std::string_view right);

// Calls another form on this thread with `request`; its answer. The calling
// form's own request and response are untouched.
std::int32_t CallForm(std::int32_t request, const std::function<void()>& form);

} // namespace core
