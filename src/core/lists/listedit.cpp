#include "core/lists/listedit.h"

#include "core/lists/listflow.h"
#include "core/lists/listkeys.h"
#include "core/stockmessages.h"
#include "core/tables.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/view.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window.h"

namespace core::lists {

namespace st = runtime::storage;
namespace ui = runtime::ui;
namespace Keys = runtime::ui::KeyCodes;

ListEdit::ListEdit(ListEngine& list, st::TableFile& table, WindowProcedure& procedure, ListEditOptions options)
    : list_(list), table_(table), procedure_(procedure), options_(std::move(options))
{
}

void ListEdit::attach()
{
    const int control = options_.listControl;
    for (const int key : {Keys::MouseLeftDouble, Keys::Insert, Keys::Delete, Keys::CtrlEnter})
        window().setProperty(control, ui::Property::Alert, std::int64_t(key));
}

bool ListEdit::TakeEvent()
{
    ui::Window& w = window();
    const int event = w.event();
    const int field = w.field();
    if (event == ui::EVENT::Accepted && field != 0) {
        if (field == options_.insertButton) {
            InsertEntry();
            return true;
        }
        if (field == options_.changeButton) {
            ChangeEntry();
            return true;
        }
        if (field == options_.deleteButton) {
            DeleteEntry();
            return true;
        }
        if (field == options_.selectButton) {
            SelectEntry();
            return true;
        }
        return false;
    }
    if (field != options_.listControl)
        return false;
    if (event == ui::EVENT::AlertKey) {
        ListKeyPressed(w.details().keyCode, char32_t(w.details().keyChar));
        return true;
    }
    if (event == ui::EVENT::NewSelection
        && (w.details().keyCode & ~Keys::ModifierMask) == Keys::MouseRight) {
        // The menu comes after the row was taken; a list whose engine runs
        // it through its own right-button option gets it only once.
        menuShown_ = false;
        list_.TakeEvent();
        if (!menuShown_)
            RightButtonMenu();
        return true;
    }
    // Scrolling leaves the typed text behind: the next key starts a new one.
    if (event >= ui::EVENT::ScrollUp && event <= ui::EVENT::ScrollBottom)
        incremental_.clear();
    return list_.TakeEvent();
}

// ---- Editing -----------------------------------------------------------------

void ListEdit::clearForInsert()
{
    table_.get(0);
    table_.record().clear();
    if (options_.primeInsert)
        options_.primeInsert();
}

void ListEdit::InsertEntry()
{
    if (options_.insertAllowed && !options_.insertAllowed())
        return;
    clearForInsert();
    procedure_.LocalRequest = InsertRecord;
    RunEditForm();
    if (formResponse_ == RequestCompleted)
        list_.PositionList(3);
    else
        list_.ReloadPage(ReloadMode::AroundSelection);
    editTail();
}

bool ListEdit::holds(bool forDelete) const
{
    switch (options_.hold) {
    case HoldBefore::ChangeAndDelete: return true;
    case HoldBefore::DeleteOnly: return forDelete;
    case HoldBefore::Nothing: return false;
    }
    return false;
}

int ListEdit::rereadSelected(bool hold)
{
    const int row = list_.CurrentChoice();
    if (row < 1 || row > list_.RecordsInQueue()) {
        procedure_.LocalRequest = procedure_.OpeningRequest;
        return kNoSelectedRow;
    }
    // Read by the selected row's record, watched: the form's write must be
    // measured against what the form shows, and the record may have changed
    // since the page was read or while we waited for another station.
    table_.watch();
    if (hold)
        table_.hold(1);
    const int code = table_.reget(list_.rowPosition(row));
    if (code == st::NoError)
        return code;
    // Whatever failed, the buffer is not the stored record and nothing
    // watches it: a form on it would write over another station's change.
    if (code == st::RecordIsAlreadyHeld) {
        table_.release();
        ui::MESSAGE(HeldRecordMessage, HeldRecordCaption, ui::MessageIcon::Exclamation, ui::BUTTON::OK);
    } else if (hold && !table_.lockFile().writable()) {
        // A folder this station may only read: nobody edits the record, it
        // cannot be changed or deleted here. The system's reason is shown
        // as a failed write shows it.
        KeepLastError();
        table_.release();
        ShowStockMessage1(procedure_.LocalRequest == DeleteRecord ? 17 : 15, table_.record().label());
    } else {
        KeepLastError();
        table_.release();
        ShowStockMessage1(35, table_.record().label());
    }
    procedure_.LocalRequest = procedure_.OpeningRequest;
    return code;
}

void ListEdit::reloadAfterFailedReread(int code)
{
    if (code != st::RecordNotAvailable)
        return;
    // The row that took its place is selected, as after a delete.
    const int selected = list_.CurrentChoice();
    if (selected >= 1 && selected <= list_.RecordsInQueue())
        list_.removeRow(selected);
    list_.ReloadPage(ReloadMode::AroundSelection);
    editTail();
}

bool ListEdit::selectedRecordRead()
{
    // The frame re-read the selected record before the button acted; when
    // that failed (the record the user saw is gone) no form opens.
    const int read = list_.LastFetchCode();
    return list_.SelectedRecordRead([&] { reloadAfterFailedReread(read); });
}

void ListEdit::ChangeEntry()
{
    if (!selectedRecordRead())
        return;
    procedure_.LocalRequest = ChangeRecord;
    const bool hold = holds(false);
    if (const int read = rereadSelected(hold); read != st::NoError) {
        reloadAfterFailedReread(read);
        return;
    }
    holding_ = hold;
    RunEditForm();
    holding_ = false;
    if (hold)
        table_.release();
    if (formResponse_ == RequestCompleted)
        list_.PositionList(3);
    else
        list_.ReloadPage(ReloadMode::AroundSelection);
    editTail();
}

void ListEdit::DeleteEntry()
{
    if (!selectedRecordRead())
        return;
    procedure_.LocalRequest = DeleteRecord;
    const bool hold = holds(true);
    if (const int read = rereadSelected(hold); read != st::NoError) {
        reloadAfterFailedReread(read);
        return;
    }
    holding_ = hold;
    // The row the button acted on, as the frame fetched it before.
    const int selected = list_.CurrentChoice();
    RunEditForm();
    holding_ = false;
    if (hold)
        table_.release();
    if (formResponse_ == RequestCompleted && selected >= 1 && selected <= list_.RecordsInQueue())
        list_.removeRow(selected);
    list_.ReloadPage(ReloadMode::AroundSelection);
    editTail();
}

void ListEdit::editTail()
{
    list_.PrepareList();
    list_.QueueRowSelected();
    window().select(options_.listControl);
    procedure_.LocalRequest = procedure_.OpeningRequest;
    procedure_.LocalResponse = RequestCancelled;
    procedure_.RedisplayWindow();
}

void ListEdit::RunEditForm()
{
    list_.view().close();
    Requests& r = requests();
    int request = procedure_.LocalRequest;
    for (;;) {
        r.GlobalRequest = request;
        r.NavigationRequest = 0;
        if (options_.updateForm)
            options_.updateForm();
        formResponse_ = r.GlobalResponse;
        procedure_.LocalResponse = r.GlobalResponse;
        const NavigationStep step = navigationStep(r.NavigationRequest, request);
        if (!step.callAgain)
            break;
        request = step.request;
        procedure_.LocalRequest = request;
        if (step.clearForInsert) {
            clearForInsert();
            continue;
        }
        if (step.move) {
            list_.LeaveRowForStep();
            list_.HandleScrollEvent(*step.move);
            list_.ReturnToRowAfterStep();
            // The form goes on with another record: the same re-read as
            // before its first call (a held one moves the hold along).
            if (request != InsertRecord && rereadSelected(holding_) != st::NoError)
                break;
        }
    }
    list_.OpenRangeView();
}

void ListEdit::SelectEntry()
{
    // The frame has fetched the selected record: the caller reads it from
    // its buffer once this window has closed. One that could not be read
    // again is not handed back.
    if (!selectedRecordRead())
        return;
    procedure_.LocalResponse = RequestCompleted;
    window().post(ui::EVENT::CloseWindow);
}

// ---- Keys and locators --------------------------------------------------------

void ListEdit::postTo(int button)
{
    if (button != 0)
        window().post(ui::EVENT::Accepted, button);
}

void ListEdit::selectRow(int n)
{
    const int control = options_.listControl;
    list_.SelectRow(n);
    window().display(control);
    if (ui::Control* c = window().control(control))
        c->setChoice(n);
}

const OrderLocator& ListEdit::orderLocator() const
{
    static const OrderLocator none;
    const int order = list_.SortOrder();
    if (order < 1 || order > int(options_.locators.size()))
        return none;
    const OrderLocator& locator = options_.locators[std::size_t(order - 1)];
    return locator.keyField ? locator : none;
}

void ListEdit::ListKeyPressed(int keyCode, char32_t typed)
{
    ListKeyOptions keyOptions;
    keyOptions.selectMode = procedure_.OpeningRequest == SelectRecord;
    keyOptions.doubleClick = options_.doubleClick;
    keyOptions.hasLocator = orderLocator().kind != LocatorKind::None;
    const ListKeyDecision decision = lists::ListKeyPressed(keyCode, list_.RecordsInQueue() > 0, keyOptions);
    switch (decision.action) {
    case ListKeyAction::PostInsert: postTo(options_.insertButton); break;
    case ListKeyAction::PostChange:
        postTo(options_.changeButton);
        if (decision.rowToRecord)
            list_.RowToRecord();
        break;
    case ListKeyAction::PostDelete: postTo(options_.deleteButton); break;
    case ListKeyAction::PostSelect: postTo(options_.selectButton); break;
    case ListKeyAction::Locator: {
        const OrderLocator& locator = orderLocator();
        if (locator.kind == LocatorKind::FirstLetter)
            firstLetter(locator, typed);
        else if (locator.kind == LocatorKind::FirstDigit) {
            if (typed >= U'0' && typed <= U'9')
                firstLetter(locator, typed);
        } else {
            incremental(locator, keyCode, typed);
        }
        break;
    }
    case ListKeyAction::Nothing: break;
    }
    if (decision.queueRowSelected)
        list_.QueueRowSelected();
}

void ListEdit::firstLetter(const OrderLocator& locator, char32_t typed)
{
    st::FieldBase& key = *locator.keyField;
    const auto stepDown = [&]() -> std::optional<std::string> {
        const int before = list_.CurrentChoice();
        const std::string beforePosition = list_.rowPosition(before);
        list_.StepOneRow(ScrollRowDown);
        const int now = list_.CurrentChoice();
        if (now == before && list_.rowPosition(now) == beforePosition)
            return std::nullopt;
        list_.RowToRecord(now);
        return runtime::valueToText(key.value());
    };
    const FirstLetterOutcome outcome = firstLetterLocator(typed, runtime::valueToText(key.value()), stepDown);
    switch (outcome.action) {
    case FirstLetterAction::Nothing: break;
    case FirstLetterAction::SelectCurrentRow: selectRow(list_.CurrentChoice()); break;
    case FirstLetterAction::Locate:
        key.setValue(outcome.locateValue);
        list_.PositionList(2);
        break;
    }
}

void ListEdit::setLocatorText(std::string_view text)
{
    incremental_.setText(text);
    locatorOrder_ = list_.SortOrder();
}

void ListEdit::clearLocator()
{
    incremental_.clear();
    locatorOrder_ = list_.SortOrder();
}

void ListEdit::incremental(const OrderLocator& locator, int keyCode, char32_t typed)
{
    // The typed text belongs to one order; another order starts afresh.
    if (locatorOrder_ != list_.SortOrder()) {
        incremental_.clear();
        locatorOrder_ = list_.SortOrder();
    }
    st::FieldBase& key = *locator.keyField;
    const IncrementalLocator::Outcome outcome = incremental_.keyPressed(keyCode, typed, key.size());
    if (!outcome.locate)
        return;
    key.setValue(outcome.keyValue);
    list_.PositionList(2);
}

// ---- Right-button menu ---------------------------------------------------------

void ListEdit::RightButtonMenu()
{
    menuShown_ = true;
    popupText_.clear();
    if (!options_.editMenu)
        return;
    const bool hasRows = list_.RecordsInQueue() > 0;
    popupText_ = options_.popupText ? options_.popupText(hasRows) : editPopupText(hasRows);
    const int item = ui::POPUP(popupText_);
    switch (popupChoice(item, options_.popupSelectItem)) {
    case ListKeyAction::PostInsert: postTo(options_.insertButton); break;
    case ListKeyAction::PostChange: postTo(options_.changeButton); break;
    case ListKeyAction::PostDelete: postTo(options_.deleteButton); break;
    case ListKeyAction::PostSelect: postTo(options_.selectButton); break;
    default: break;
    }
}

} // namespace core::lists
