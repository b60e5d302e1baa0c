#pragma once
// Decisions of a paged list that follow from its state alone: whether a
// redisplay must rebuild the page, and how a form's navigation request moves
// the list between two calls of the form.

#include <optional>

#include "core/lists/thumbscale.h" // ScrollEvent

namespace core::lists {

// ---- CheckListOrder ------------------------------------------------------

struct OrderState {
    int lastSortOrder = 0; // the order the previous check saw; 0 before the first
    int sortOrder = 0;     // the order now (from the tab, or 1)
    bool rangeChanged = false; // same order, but the owning value differs from the last load
    bool forceRefresh = false; // the window gained the focus or was resized
    bool selectMode = false;   // the window was started with request 4
};

enum class OrderCheck {
    KeepPage,          // only the selected row back into the record buffer
    LoadFromTop,       // first load: free the page, reload from the top, queue a new selection
    LoadAtCallerValue, // first load in select mode: locate by the value the caller left
    ReloadRange,       // the owning record changed: free the page, reload from the top, queue
    Relocate,          // new order or forced refresh: locate by the selected record's key value
};

// Every outcome but KeepPage also re-reads the selected record, reopens the
// view first and rebuilds the thumb table afterwards.
OrderCheck CheckListOrder(const OrderState& state);

// Whether the owning value counts as changed for a list with a range: only
// within the same order (a new order relocates anyway).
bool rangeChangedFor(int lastSortOrder, int sortOrder, long lastRangeValue, long rangeValue);

// ---- Navigation between two calls of a form ------------------------------

struct NavigationStep {
    bool callAgain = false;           // false: the edit is over
    int request = 0;                  // the request for the next call (1 insert, 2 change, 3 delete)
    bool clearForInsert = false;      // clear the position and the record buffer first
    std::optional<ScrollEvent> move;  // the scroll the list makes before the call
};

// What NavigationRequest asks after the form returned, given the request the
// form ran with: 0 ends the edit; 2000 turns a change into an insert and acts
// as 2008; 2008 inserts another record during an insert and moves to the
// next record otherwise; 2009 previous record; 2006 next page; 2007 previous
// page; 2005 first page; 2004 last page; any other value calls the form
// again for the same record.
NavigationStep navigationStep(int navigationRequest, int request);

} // namespace core::lists
