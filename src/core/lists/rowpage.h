#pragma once
// The page of a paged list: its rows, the selected row, and how filling,
// scrolling, reloading and positioning change them.
//
// A list keeps only the rows that are visible. Each row remembers the view
// position of its record, the only link between a row and its record (rows
// are never matched by key value). Scrolling reads further records starting
// at the first or last row, found again by that position; nothing about the
// table's size is known or counted.
//
// The page does not know the view, the window or the record buffer: it reads
// through PageView and builds rows through a function the list gives it, so
// the paging rules stand apart from storage and widgets.
//
// Invariants (checked by asserts where cheap):
//  - rowCount() is the number of rows; rows are in view order, top row first.
//  - A fill never makes the page longer than the visible rows it was given.
//  - currentChoice() is 1..rowCount() while rows exist, 0 otherwise; only
//    removeRow() may leave it one past the last row, until the next reload.
//  - After a read error the page stops reading: the window is closing.
//  - An operation whose reads meet another station's write (the file busy
//    beyond the read's wait) leaves the page exactly as it was before it:
//    rows, selection and what the last fill left unread. The list keeps its
//    window and its place, and the view says so once (readBusy).

#include <algorithm>
#include <cassert>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/lists/thumbscale.h" // ScrollEvent

namespace core::lists {

// The view of a list, as the page uses it.
class PageView {
public:
    // Busy: another station's write keeps the file from being read (32).
    enum class Read { Record, End, Busy, Error };

    virtual ~PageView() = default;
    // NEXT and PREVIOUS of the view; End is error 33 (no further record in
    // the order or the range), Error any other failure.
    virtual Read next() = 0;
    virtual Read previous() = 0;
    // POSITION of the view: of the record last read.
    virtual std::string position() = 0;
    // RESET to a position: the next read in either direction returns the
    // record at it, or the nearest one in that direction when it is gone.
    virtual void reset(const std::string& position) = 0;
    // OpenRangeView: reopened in the current order with its range and
    // filter; the first NEXT reads the first record, the first PREVIOUS the last.
    virtual void openRangeView() = 0;
    // PositionList's opening: in the current order, at the first record whose
    // key is equal or greater than the record buffer's (by key value) or at
    // the record buffer's record (by position).
    enum class Locate { ByKeyValue = 2, ByPosition = 3 };
    virtual void openAt(Locate mode) = 0;
    // RestoreRangeValue after the data ended.
    virtual void restoreRangeValue() = 0;
    // The reads that follow take about `records` records in one direction.
    virtual void expect(long records) {}
    // Stock message 35 with the table's label and POST EVENT:CloseWindow.
    virtual void readFailed() = 0;
    // A read found the data busy; the page is as it was before the operation.
    virtual void readBusy() {}
};

enum class FillDirection { Backward = 1, Forward = 2 };

// ReloadPage modes.
enum class ReloadMode {
    FromViewPosition = 1, // the page starts at the record the view stands on, which is selected
    AroundSelection = 2,  // the old first row, the old selection kept when it still exists
    FromTop = 3,
    LastPage = 4,
};

template <class Row>
class RowPage {
public:
    // BuildListRow: the row of the record just read into the record buffer.
    using BuildRow = std::function<Row()>;

    RowPage(PageView& view, BuildRow buildRow) : view_(view), buildRow_(std::move(buildRow)) {}

    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    // Rows count from 1, top row first.
    const Row& row(int n) const { return entry(n).row; }
    const std::string& rowPosition(int n) const { return entry(n).position; }

    int currentChoice() const { return currentChoice_; }
    // The list control's selected row (RowSelected, FetchSelectedRecord).
    void setCurrentChoice(int n)
    {
        currentChoice_ = rows_.empty() ? 0 : std::clamp(n, 1, rowCount());
    }

    // Records still unread when the last fill stopped because the data ended.
    long lastItemsLeft() const { return lastItemsLeft_; }
    // A read failed; the list's window is closing.
    bool failed() const { return failed_; }
    // The last operation met busy data and left the page as it was.
    bool lastBusy() const { return lastBusy_; }
    bool pageFull(int visibleRows) const { return rowCount() >= std::max(visibleRows, 1); }

    // FREE of the row queue.
    void clear()
    {
        if (inOperation_ && !before_) {
            before_.emplace(Before{std::move(rows_), currentChoice_, lastItemsLeft_});
            rows_ = {};
        }
        rows_.clear();
        currentChoice_ = 0;
    }

    // DELETE of one row (the deleted record's row after a completed delete).
    // The selection keeps its row number, which now names the row that took
    // the deleted one's place, so that the reload selects that row.
    void removeRow(int n)
    {
        assert(n >= 1 && n <= rowCount());
        rows_.erase(rows_.begin() + (n - 1));
    }

    // PageInRows: reads up to `items` records in `direction`, starting after
    // the edge row when rows exist (from where the view stands otherwise).
    // With `addRows` false the records are only read (a probe). Returns the
    // number of records left unread because the data ended.
    long pageInRows(int visibleRows, long items, FillDirection direction, bool addRows = true)
    {
        return asOneOperation([&] { return fill(visibleRows, items, direction, addRows); });
    }

    // StepOneRow: the selection moves within the page, or the page slides by
    // one record under it at the edge; at the end of the data nothing changes.
    void stepOneRow(int visibleRows, ScrollEvent event)
    {
        assert(event == ScrollRowUp || event == ScrollRowDown);
        asOneOperation([&] {
            if (event == ScrollRowUp && currentChoice_ > 1) {
                --currentChoice_;
                return;
            }
            if (event == ScrollRowDown && currentChoice_ < rowCount()) {
                ++currentChoice_;
                return;
            }
            fill(visibleRows, 1, event == ScrollRowUp ? FillDirection::Backward : FillDirection::Forward);
        });
    }

    // StepOnePage: the page slides by a page of records; near the end of the
    // data the selection travels the part that was not scrolled, so it moves
    // one page of records or stops on the first or last record.
    void stepOnePage(int visibleRows, ScrollEvent event)
    {
        assert(event == ScrollPageUp || event == ScrollPageDown);
        asOneOperation([&] {
            const bool up = event == ScrollPageUp;
            const long left = fill(visibleRows, std::max(visibleRows, 1),
                                   up ? FillDirection::Backward : FillDirection::Forward);
            if (failed_ || busy_ || left == 0 || rows_.empty())
                return;
            if (up)
                currentChoice_ = static_cast<int>(std::max<long>(currentChoice_ - left, 1));
            else
                currentChoice_ = static_cast<int>(std::min<long>(currentChoice_ + left, rowCount()));
        });
    }

    // JumpToListEnd: the first page with its first row selected, or the last
    // page with its last row selected.
    void jumpToListEnd(int visibleRows, ScrollEvent event)
    {
        assert(event == ScrollToTop || event == ScrollToBottom);
        asOneOperation([&] {
            const bool top = event == ScrollToTop;
            clear();
            view_.openRangeView();
            fill(visibleRows, std::max(visibleRows, 1), top ? FillDirection::Forward : FillDirection::Backward);
            currentChoice_ = rows_.empty() ? 0 : top ? 1 : rowCount();
        });
    }

    // HandleScrollEvent without the window: false (nothing done) while the
    // page is empty. The list then selects row currentChoice().
    bool handleScrollEvent(int visibleRows, ScrollEvent event)
    {
        if (rows_.empty())
            return false;
        switch (event) {
        case ScrollRowUp:
        case ScrollRowDown:
            stepOneRow(visibleRows, event);
            break;
        case ScrollPageUp:
        case ScrollPageDown:
            stepOnePage(visibleRows, event);
            break;
        case ScrollToTop:
        case ScrollToBottom:
            jumpToListEnd(visibleRows, event);
            break;
        }
        return true;
    }

    // ReloadPage: rebuilds the page and chooses the selected row. Returns
    // whether rows exist (the list then copies the selected row into the
    // record buffer and enables Change and Delete; otherwise it clears the
    // record buffer and disables them); false too when the data was busy.
    bool reloadPage(int visibleRows, ReloadMode mode)
    {
        return asOneOperation([&] { return reload(visibleRows, mode); });
    }

    // PositionList: the page at a record, by key value or by position. A
    // value beyond the last key shows the last page with its last row
    // selected; otherwise the page starts at the located record, which is
    // selected, and is completed upward when fewer records follow.
    bool positionList(int visibleRows, PageView::Locate mode)
    {
        return asOneOperation([&] {
            view_.openAt(mode);
            clear();
            const long left = fill(visibleRows, 1, FillDirection::Forward, false);
            if (failed_ || busy_)
                return false;
            return reload(visibleRows, left == 1 ? ReloadMode::LastPage : ReloadMode::FromViewPosition);
        });
    }

private:
    struct Entry {
        Row row;
        std::string position; // BRW::POSITION
    };

    // The page as an operation found it, taken before the operation first
    // reads or empties it (a step within the page takes nothing).
    struct Before {
        std::deque<Entry> rows;
        int currentChoice;
        long lastItemsLeft;
    };
    void keepBefore()
    {
        if (inOperation_ && !before_)
            before_.emplace(Before{rows_, currentChoice_, lastItemsLeft_});
    }

    // Runs one operation of the page. When one of its reads met busy data,
    // the page is put back as the operation found it, and the view is told.
    template <class Operation>
    auto asOneOperation(Operation operation)
    {
        assert(!inOperation_ && "the operations of a page do not nest");
        inOperation_ = true;
        before_.reset();
        busy_ = false;
        auto result = operation();
        inOperation_ = false;
        lastBusy_ = busy_;
        if (busy_) {
            busy_ = false;
            if (before_) {
                rows_ = std::move(before_->rows);
                currentChoice_ = before_->currentChoice;
                lastItemsLeft_ = before_->lastItemsLeft;
            }
            view_.readBusy();
        }
        before_.reset();
        return result;
    }
    template <class Operation>
        requires std::is_void_v<std::invoke_result_t<Operation>>
    void asOneOperation(Operation operation)
    {
        asOneOperation([&] {
            operation();
            return true;
        });
    }

    // PageInRows within an operation; after a busy read it reads no more.
    long fill(int visibleRows, long items, FillDirection direction, bool addRows = true)
    {
        if (failed_ || busy_)
            return items;
        keepBefore();
        const int capacity = std::max(visibleRows, 1);
        const bool forward = direction == FillDirection::Forward;
        bool skipFirst = false;
        std::string edgePosition;
        if (!rows_.empty()) {
            edgePosition = forward ? rows_.back().position : rows_.front().position;
            view_.reset(edgePosition);
            skipFirst = true;
        }
        view_.expect(items + (skipFirst ? 1 : 0));
        while (items != 0) {
            const PageView::Read read = forward ? view_.next() : view_.previous();
            if (read == PageView::Read::End) {
                view_.restoreRangeValue();
                break;
            }
            if (read == PageView::Read::Busy) {
                busy_ = true;
                lastItemsLeft_ = items;
                return items;
            }
            if (read == PageView::Read::Error) {
                failed_ = true;
                view_.readFailed();
                lastItemsLeft_ = items;
                return items;
            }
            std::string position = view_.position();
            // The edge row comes back first; it is on the page already.
            if (skipFirst) {
                skipFirst = false;
                if (position == edgePosition)
                    continue;
            }
            if (addRows) {
                // A list made smaller since its last fill sheds every surplus row.
                while (rowCount() >= capacity) {
                    if (forward)
                        rows_.pop_front();
                    else
                        rows_.pop_back();
                }
                Entry built{buildRow_(), std::move(position)};
                if (forward)
                    rows_.push_back(std::move(built));
                else
                    rows_.push_front(std::move(built));
            }
            --items;
        }
        lastItemsLeft_ = items;
        if (currentChoice_ > rowCount())
            currentChoice_ = rowCount();
        return items;
    }

    // ReloadPage within an operation.
    bool reload(int visibleRows, ReloadMode mode)
    {
        const int capacity = std::max(visibleRows, 1);
        std::string saved;
        // The rows below the selection, to find the one that took its place
        // when the selected record is gone.
        std::vector<std::string> following;
        bool aroundRows = false;
        bool selectAfterSaved = false;
        if (mode == ReloadMode::FromViewPosition) {
            saved = view_.position();
            view_.reset(saved);
            mode = ReloadMode::FromTop;
        } else if (!rows_.empty()) {
            // A removed last row: whatever comes after the last row now
            // takes its place, or the last row when nothing does.
            selectAfterSaved = currentChoice_ > rowCount();
            const int choice = currentChoice_ >= 1 && currentChoice_ <= rowCount() ? currentChoice_ : rowCount();
            saved = rowPosition(choice);
            for (int n = choice + 1; n <= rowCount(); ++n)
                following.push_back(rowPosition(n));
            view_.reset(rows_.front().position);
            aroundRows = true;
        } else {
            view_.openRangeView();
        }
        const bool lastPage = !aroundRows && mode == ReloadMode::LastPage;

        // The fill starts from the view's position, not after an edge row.
        clear();
        long left = fill(capacity, capacity, lastPage ? FillDirection::Backward : FillDirection::Forward);
        if (failed_ || busy_)
            return false;
        if (!saved.empty() && left != 0) {
            // The data ended before the page was full: complete it upward.
            if (rows_.empty())
                view_.openRangeView();
            left = fill(capacity, left, lastPage ? FillDirection::Forward : FillDirection::Backward);
            if (failed_ || busy_)
                return false;
        }
        if (rows_.empty()) {
            currentChoice_ = 0;
            return false;
        }
        if (!saved.empty()) {
            const int found = findRow(saved);
            currentChoice_ = found != 0 ? found : rowCount();
            if (selectAfterSaved && found != 0)
                currentChoice_ = std::min(found + 1, rowCount());
            // The saved record is gone: the first surviving row that stood
            // below it took its place; without one, the last row.
            for (std::size_t i = 0; found == 0 && i < following.size(); ++i) {
                if (const int next = findRow(following[i]); next != 0) {
                    currentChoice_ = next;
                    break;
                }
            }
        } else {
            currentChoice_ = lastPage ? rowCount() : 1;
        }
        return true;
    }

    int findRow(const std::string& position) const
    {
        for (int n = 1; n <= rowCount(); ++n)
            if (rowPosition(n) == position)
                return n;
        return 0;
    }

    const Entry& entry(int n) const
    {
        assert(n >= 1 && n <= rowCount());
        return rows_[static_cast<std::size_t>(n - 1)];
    }

    PageView& view_;
    BuildRow buildRow_;
    std::deque<Entry> rows_;
    int currentChoice_ = 0;
    long lastItemsLeft_ = 0;
    bool failed_ = false;
    bool busy_ = false;     // a read of the operation under way met busy data
    bool lastBusy_ = false; // the last operation did
    bool inOperation_ = false;
    std::optional<Before> before_; // of the operation under way
};

// PrepareList: builds the thumb table of the current order from its last and
// its first record, read after reopening the view each time; `keyOfRecord`
// gives the key field of the record just read (text, or a number as int32).
// An empty view leaves the table as it was; a read error is reported once
// and leaves it too. Orders without a table read nothing. Returns whether the
// table was built.
template <class KeyOfRecord>
bool PrepareList(PageView& view, KeyTable& table, KeyOfRecord keyOfRecord)
{
    if (!table.hasTable())
        return false;
    using Key = decltype(keyOfRecord());
    const auto readKey = [&](bool last) -> std::optional<Key> {
        view.openRangeView();
        view.expect(1);
        switch (last ? view.previous() : view.next()) {
        case PageView::Read::Record:
            return keyOfRecord();
        case PageView::Read::End:
            view.restoreRangeValue();
            return std::nullopt;
        case PageView::Read::Busy: // the table as it was: the page says busy, if at all
            return std::nullopt;
        case PageView::Read::Error:
            view.readFailed();
            return std::nullopt;
        }
        return std::nullopt;
    };
    const std::optional<Key> high = readKey(true);
    if (!high)
        return false;
    const std::optional<Key> low = readKey(false);
    if (!low)
        return false;
    table.build(*low, *high);
    return true;
}

} // namespace core::lists
