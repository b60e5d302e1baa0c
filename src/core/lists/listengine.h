#pragma once
// The list page engine: one paged list of a window over a real storage view.
//
// Every list of the program is an instance of ListEngine with options: its
// table and display fields, one sort order or several (sort tabs), a range
// over an owning record, a fixed or changing filter, a thumb table or none,
// select mode. The paging rules live in RowPage (rowpage.h) and the thumb
// scales in thumbscale.h; this class reads through a storage View, builds the
// rows from the record buffer, shows them in the window's list control and
// wires the list's events.
//
// A window procedure uses it so:
//
//     ListEngine list(tableFor<Anrede>(), options);        // before the window
//     decl.controls[...].from = &list;                     // the list box shows its rows
//     WindowProcedure procedure(decl, ...);
//     list.attach(procedure.window(), [&] { return procedure.ForceRefresh; },
//                 [&] { procedure.RedisplayWindow(); });
//     procedure.checkLists = [&] { list.RedisplayStep(); };
//     procedure.syncLists = [&] { SyncAllLists({&list}); };
//     procedure.OpenProcedureWindow();
//     while (procedure.accept()) { if (list.TakeEvent()) continue; ... }
//
// The frame runs the first redisplay at EVENT:OpenWindow (or GainFocus),
// sets ForceRefresh on GainFocus and Sized and fetches the selected records
// before a button acts; the procedure itself runs RedisplayWindow on
// EVENT:Accepted, TabChanging and a sheet's Selected, and passes
// EVENT:AlertKey of the list to its key handling.
//
// Invariants:
//  - At most one page of rows is held: memory and reading effort depend on
//    the page size only; no routine counts the table's records.
//  - A row finds its record only through its stored view position.
//  - The page size is asked of the list control at every fill.
//  - After a read error (stock message 35) the page reads no more: the
//    window is closing. A read that another station's write keeps busy
//    beyond its wait (32) is no such error: the page stays as it was, the
//    window with its marks and place stays open, and the user is told
//    (DataBusyMessage) unless the read was the window's own refresh on
//    gaining the focus or a resize.
//  - The engine runs on the thread of its window; the table file is that
//    thread's.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/lists/rowpage.h"
#include "core/lists/thumbscale.h"
#include "core/stockmessages.h"
#include "runtime/storage/record.h"
#include "runtime/storage/table.h"
#include "runtime/storage/view.h"
#include "runtime/ui/control.h"

namespace runtime::ui {
class Window;
}

namespace core::lists {

// Another station's write keeps the list's table from being read for longer
// than a read waits: the page stays as it was.
inline constexpr const char* DataBusyMessage =
    "Die Daten werden gerade von einer anderen Station gespeichert. Die Liste bleibt, wie sie war; bitte gleich "
    "noch einmal versuchen.";
inline constexpr const char* DataBusyCaption = "Netzwerk-Nachricht";

// One entry of the row queue: the display and derived columns in the order
// declared, and the mark. The view position is kept beside it by the page.
struct ListRow {
    std::vector<runtime::Value> columns;
    std::uint8_t MARK = 0;
};

// What the thumb of a list does.
enum class ThumbKind {
    Table,        // a table of 100 key values per order whose first key field is text or a number
    WithoutTable, // 0, 50 or 100 from the page after each scroll; dragging jumps to the ends only
};

struct SortOrderDecl {
    const runtime::storage::Key* key = nullptr;
    bool thumbTable = true; // false: dragging between the ends does nothing in this order
};

// One column of a row: a copy of a field (RowToRecord copies it back), or a
// value derived from the record buffer when the row is built.
struct RowColumn {
    runtime::storage::FieldBase* field = nullptr;
    std::function<runtime::Value()> derived;
};

struct ListOptions {
    std::string label = "BRW1"; // the list's label, for the names of its columns and its range variable
    int listControl = 0;        // the list box (declared with the Immediate flag)
    int changeButton = 0;       // enabled while rows exist; 0: none
    int deleteButton = 0;
    // Display columns: copies of these fields, RowToRecord copies them back.
    std::vector<runtime::storage::FieldBase*> displayFields;
    // Derived columns, computed from the record buffer when a row is built.
    std::vector<std::function<runtime::Value()>> derivedColumns;
    // Rows whose field and derived columns interleave (a column's colours
    // right after it): when given, this is the row and the two above stay empty.
    std::vector<RowColumn> columns;
    // The selected row has just been copied into the record buffer; nullptr:
    // the page is empty and the buffer was cleared. Windows show what follows
    // the selected record here (display strings, buttons that need a value).
    std::function<void(const ListRow*)> rowLoaded;
    // CheckListOrder found another sort order than the last one.
    std::function<void()> orderChanged;
    // Lists that show marks: the mark of the record just read.
    std::function<std::uint8_t()> mark;
    // One entry: one sort order. Several: sort tabs, chosen by selectedOrder.
    std::vector<SortOrderDecl> orders;
    std::function<int()> selectedOrder; // 1..orders.size(); empty: always 1
    // Range: the records of the owning record. Before every OPEN the bound
    // range variable `rangeVariable` takes the owner's value and `rangeFilter`
    // (which names it) is given to the view.
    runtime::storage::FieldBase* rangeOwner = nullptr;
    std::string rangeVariable;
    std::string rangeFilter;
    // Range lists whose key is the owning value itself (child lists): the
    // field of the listed table that holds it. A forced refresh and a locate
    // by value then start at the owner's first entry and select it: every
    // row carries the same key value.
    runtime::storage::FieldBase* rangeKeyField = nullptr;
    std::string fixedFilter;                   // given before every OPEN
    std::function<std::string()> changingFilter; // asked before every OPEN
    ThumbKind thumb = ThumbKind::Table;
    bool selectMode = false; // the window was started with request 4
    // EVENT:NewSelection by the right mouse button: run after the row was
    // taken (the list's right-button menu). Empty: nothing more.
    std::function<void()> rightButton;
    // Rows of the page while no window is attached (tools and benchmarks).
    int headlessRows = 25;
    // Fields the view reads; empty: every field (forms need the whole record anyway).
    std::vector<runtime::storage::FieldBase*> projection;
    // A second table read with every record (lists that show the record's
    // owner beside it): the first record of `joinTable` whose key `joinKey`
    // equals the record's `joinLink` fields, or a cleared buffer when there
    // is none. Display fields may come from either table; an empty page
    // clears both buffers.
    runtime::storage::TableFile* joinTable = nullptr;
    const runtime::storage::Key* joinKey = nullptr;
    std::vector<runtime::storage::FieldBase*> joinLink;
};

class ListEngine : public runtime::ui::ListSource {
public:
    ListEngine(runtime::storage::TableFile& table, ListOptions options);
    ~ListEngine() override;
    ListEngine(const ListEngine&) = delete;
    ListEngine& operator=(const ListEngine&) = delete;

    // Ties the engine to its window once the window exists. `forceRefresh`
    // reads the window's ForceRefresh; `redisplay` is the window's
    // RedisplayWindow (RowSelected runs it).
    void attach(runtime::ui::Window& window, std::function<bool()> forceRefresh, std::function<void()> redisplay);
    // Binds the range variable under its name in the current bind scope;
    // attach does it, a caller without a window calls it once.
    void BindRangeVariable();

    // ---- The routines --------------------------------------------------
    // The row of the record just read (display and derived columns, mark).
    ListRow BuildListRow() const;
    // The display columns of row `n` (default: the selected row) back into the record buffer.
    void RowToRecord(int n = 0);
    // The mode values the routines read are their arguments here.
    long PageInRows(long itemsToFill, FillDirection direction);
    void StepOneRow(int scrollEvent);
    void StepOnePage(int scrollEvent);
    void JumpToListEnd(int scrollEvent);
    void HandleScrollEvent(int event);
    void ReloadPage(ReloadMode mode);
    void PositionList(int locateMode);
    void OpenRangeView();
    void CheckListOrder();
    void RestoreRangeValue();
    // Re-reads the record of the selected row, watched, into the record
    // buffer: 0 when it was read (or the page has no rows), else the read's
    // error. After a failure the buffer is not that record and the table has
    // no current record, so nothing may be written from it; the failure is
    // kept for ReportFetchFailure until the next re-read.
    // When a forced refresh (the window gaining the focus) found the selected
    // record deleted by another station and selected the row that took its
    // place, the user has not chosen that row: the first re-read after it,
    // unless the user chose a row or scrolled first, reads the record the
    // user last saw again and fails with 33, so a click that brought the
    // window forward acts on nothing instead of on the neighbour.
    int FetchSelectedRecord();
    // The answer of the last FetchSelectedRecord: 0 when it read its record
    // (or had no row to read), else the read's error code.
    int LastFetchCode() const { return fetchFailure_.KeptErrorCode; }
    // Stock message 35 naming the list's table, with the error of the last
    // FetchSelectedRecord that failed. True when the record is gone (33) and
    // its row is still listed: the caller then shows the page as stored now.
    // After another failure (a file busy for a moment) the page stays;
    // reading it now would fail too and close the window. A record a forced
    // refresh already took off the page gives false.
    bool ReportFetchFailure();
    // True when the last FetchSelectedRecord read its record. Otherwise the
    // failure is reported (ReportFetchFailure) and, when the record is gone,
    // `gone` runs so that the caller shows the page as stored now.
    bool SelectedRecordRead(const std::function<void()>& gone);
    void QueueRowSelected();
    void RowSelected();
    void PrepareList();
    // On EVENT:ScrollDrag: the thumb position is read from the list control.
    void ThumbDragged();
    void ThumbDraggedTo(int thumb);
    // Selects row n as the list control would (headless use; a window's
    // selection comes from its control).
    void SelectRow(int n) { page_.setCurrentChoice(n); }
    // Reads the number field `field` of every record of the list's view (its
    // range and filter) from the start and calls `each` with it; in the
    // list's order, or in `order` when the caller does not care for the
    // list's. The page, its view and the record buffer stay as they are. 33
    // at the end, or the first other error (no stock message).
    int ReadNumbersInView(runtime::storage::FieldBase& field, const std::function<void(std::int64_t)>& each,
                          const runtime::storage::Key* order = nullptr);

    // A form that moves on to another record between two calls: the page is
    // rebuilt at the buffer's record (LeaveRowForStep), the caller scrolls
    // (StepOneRow, StepOnePage, JumpToListEnd), and the record of the row
    // then selected is read into the buffer with the view closed while the
    // form runs (ReturnToRowAfterStep).
    void LeaveRowForStep();
    void ReturnToRowAfterStep();

    // The list's part of RedisplayWindow: CheckListOrder, then the thumb.
    void RedisplayStep();
    // CheckListOrder as after the window's ForceRefresh: the page is rebuilt
    // at the selected record (for lists without a window).
    void RefreshPage();
    // The list's own events: EVENT:NewSelection, the six scroll
    // events and EVENT:ScrollDrag of the list control. True when the event
    // was the list's and has been handled.
    bool TakeEvent();

    // ---- State, for the window procedure and for tests ---------------
    int RecordsInQueue() const { return page_.rowCount(); }
    int CurrentChoice() const { return page_.currentChoice(); }
    int SortOrder() const { return sortOrder_; }
    // The owning value the list was last loaded for (lists with a range).
    const runtime::Value& LastRangeValue() const { return lastRangeValue_; }
    std::uint8_t ThumbPosition() const { return thumbPosition_; }
    long ItemsToFill() const { return page_.lastItemsLeft(); }
    bool failed() const { return page_.failed(); }
    const ListRow& row(int n) const { return page_.row(n); }
    const std::string& rowPosition(int n) const { return page_.rowPosition(n); }
    const KeyTable& keyTable(int order) const { return keyTables_.at(std::size_t(order - 1)); }
    int visibleRows() const;
    runtime::storage::View& view() { return *view_; }
    // Removes a deleted record's row; the next ReloadPage(AroundSelection)
    // selects the row that took its place.
    void removeRow(int n) { page_.removeRow(n); }

    // ListSource: the display and derived columns, then MARK, then POSITION.
    int rowCount() const override { return page_.rowCount(); }
    runtime::Value field(int row, int index) const override;

private:
    class StorageView;

    const SortOrderDecl& order() const;
    std::string filterText() const;
    const runtime::storage::Key& orderKey() const { return *order().key; }
    bool orderHasTable() const;
    // Sets the order's key, the range variable and the filter; false when the key cannot be set.
    bool setOrderAndFilter();
    void openViewAt(PageView::Locate mode);
    void viewOpenFailed();
    void readFailed();
    void readBusy();
    // CheckListOrder's reload met busy data: the order and owner go back to
    // those of the page, which stays (or, for a new owner, goes).
    void keepPageWhileBusy(const runtime::Value& previousRangeValue);
    // One read of `view` by `step`; damaged keys are rebuilt when the user
    // agrees and the read is repeated. The read's error code.
    int read(runtime::storage::View& view, const std::function<int(runtime::storage::View&)>& step);
    void rebuildPage(const std::function<void()>& fill);
    void showPage();
    void selectRowInControl(int n);
    void setEditButtons(bool enabled);
    void computeThumbPosition();
    // Re-reads the record at `position`, watched (FetchSelectedRecord).
    int reread(const std::string& position);
    // The record number in row n's position (it names the record in every order).
    std::int64_t recordNumberOf(int n) const;
    // Selects the page's row of `record`; false when the page does not show it.
    bool selectInPage(std::int64_t record);

    runtime::storage::TableFile& table_;
    runtime::storage::Record& record_;
    ListOptions options_;
    std::unique_ptr<runtime::storage::View> view_;
    std::unique_ptr<StorageView> pageView_;
    RowPage<ListRow> page_;
    std::vector<KeyTable> keyTables_;

    runtime::ui::Window* window_ = nullptr;
    std::function<bool()> forceRefresh_;
    std::function<void()> redisplay_;

    int sortOrder_ = 0;
    int lastSortOrder_ = 0;
    bool rangeChanged_ = false;
    runtime::Value lastRangeValue_ = std::int64_t{0};
    runtime::Value rangeValue_ = std::int64_t{0}; // the bound range variable
    bool newSelectionPosted_ = false;
    std::uint8_t thumbPosition_ = 0;
    bool closePosted_ = false;
    bool forcedOnce_ = false;
    core::KeptError fetchFailure_; // of the last FetchSelectedRecord; code 0: it read its record
    std::string fetchedPosition_;  // the position the last FetchSelectedRecord read
    bool fetchedUnseen_ = false;   // it read unseenGone_, not the selected row
    std::string reportedPosition_; // of the last failure ReportFetchFailure showed
    // The selected record a forced refresh found gone, while the user has
    // not chosen another row since; empty: none.
    std::string unseenGone_;
};

// FetchSelectedRecord of every list of a window (button handlers run it
// first; a handler that writes asks each list whether it read its record).
void SyncAllLists(std::initializer_list<ListEngine*> lists);

} // namespace core::lists
