/*
 * Decides, from a paged list's state alone, what a redisplay does with its page and how a form's
 * returned navigation request moves the list. CheckListOrder picks the page action; navigationStep
 * gives the next form call.
 */
#include "core/lists/listflow.h"

namespace core::lists {

namespace {

constexpr int InsertRequest = 1;
constexpr int ChangeRequest = 2;

} // namespace

OrderCheck CheckListOrder(const OrderState& state)
{
    if (state.sortOrder == state.lastSortOrder && !state.rangeChanged && !state.forceRefresh)
        return OrderCheck::KeepPage;
    // The tests run in order: a first load comes before a range change, and a range change comes
    // before a new order or a forced refresh.
    if (state.lastSortOrder == 0)
        return state.selectMode ? OrderCheck::LoadAtCallerValue : OrderCheck::LoadFromTop;
    if (state.rangeChanged)
        return OrderCheck::ReloadRange;
    return OrderCheck::Relocate;
}

bool rangeChangedFor(int lastSortOrder, int sortOrder, long lastRangeValue, long rangeValue)
{
    return sortOrder == lastSortOrder && rangeValue != lastRangeValue;
}

NavigationStep navigationStep(int navigationRequest, int request)
{
    // Default: call again with the same request and no move, which unknown requests keep.
    NavigationStep step{true, request, false, std::nullopt};
    switch (navigationRequest) {
    case 0:
        return {false, request, false, std::nullopt};
    case 2000:
        // With 2000 during a change (request 2), the step becomes {true, 1, clearForInsert, no
        // move}.
        if (request == ChangeRequest)
            request = InsertRequest;
        [[fallthrough]];
    case 2008:
        step.request = request;
        if (request == InsertRequest)
            step.clearForInsert = true;
        else
            step.move = ScrollRowDown;
        break;
    case 2009:
        step.move = ScrollRowUp;
        break;
    case 2006:
        step.move = ScrollPageDown;
        break;
    case 2007:
        step.move = ScrollPageUp;
        break;
    case 2005:
        step.move = ScrollToTop;
        break;
    case 2004:
        step.move = ScrollToBottom;
        break;
    default:
        break; // the same record once more
    }
    return step;
}

} // namespace core::lists
