#include "core/lists/listengine.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "core/lists/listflow.h"
#include "core/openchecked.h"
#include "core/stockmessages.h"
#include "runtime/storage/bind.h"
#include "runtime/storage/collation.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/navigation.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window.h"

namespace core::lists {

namespace st = runtime::storage;
namespace ui = runtime::ui;

// The page's reads go to the storage view; opening, range and failures back
// to the engine, which knows the order, the filters and the window.
class ListEngine::StorageView : public PageView {
public:
    explicit StorageView(ListEngine& engine) : engine_(engine) {}

    Read next() override { return answer(engine_.read(*engine_.view_, [](st::View& v) { return v.next(); })); }
    Read previous() override { return answer(engine_.read(*engine_.view_, [](st::View& v) { return v.previous(); })); }
    std::string position() override { return engine_.view_->position(); }
    void reset(const std::string& position) override { engine_.view_->reset(position); }
    void openRangeView() override { engine_.OpenRangeView(); }
    void openAt(Locate mode) override { engine_.openViewAt(mode); }
    void restoreRangeValue() override { engine_.RestoreRangeValue(); }
    void expect(long records) override { engine_.view_->expect(int(std::min<long>(records, 1000))); }
    void readFailed() override { engine_.readFailed(); }
    void readBusy() override { engine_.readBusy(); }

private:
    static Read answer(int code)
    {
        switch (code) {
        case st::NoError: return Read::Record;
        case st::RecordNotAvailable: return Read::End;
        case st::FileIsAlreadyLocked: return Read::Busy;
        default: return Read::Error;
        }
    }

    ListEngine& engine_;
};

namespace {

KeyTable keyTableFor(const SortOrderDecl& order, ThumbKind thumb)
{
    if (thumb != ThumbKind::Table || !order.thumbTable || !order.key || order.key->fields().empty())
        return {};
    const st::FieldBase& field = *order.key->fields().front();
    switch (field.type()) {
    case st::FieldType::String:
    case st::FieldType::CString:
        return KeyTable::text(field.size());
    case st::FieldType::Long:
    case st::FieldType::Short:
    case st::FieldType::Byte:
        return KeyTable::numeric();
    default:
        return {};
    }
}

// Every field and memo of a record, to put the buffer back after reads that
// must not disturb it.
std::vector<runtime::Value> snapshot(const st::Record& record)
{
    std::vector<runtime::Value> values;
    for (const st::FieldBase* field : record.fields())
        values.push_back(field->value());
    for (const st::FieldBase* memo : record.memos())
        values.push_back(memo->value());
    return values;
}

void restore(st::Record& record, const std::vector<runtime::Value>& values)
{
    std::size_t i = 0;
    for (st::FieldBase* field : record.fields())
        field->setValue(values[i++]);
    for (st::FieldBase* memo : record.memos())
        memo->setValue(values[i++]);
}

} // namespace

ListEngine::ListEngine(st::TableFile& table, ListOptions options)
    : table_(table),
      record_(table.record()),
      options_(std::move(options)),
      view_(std::make_unique<st::View>(table)),
      pageView_(std::make_unique<StorageView>(*this)),
      page_(*pageView_, [this] { return BuildListRow(); })
{
    assert(!options_.orders.empty());
    if (options_.columns.empty()) {
        for (st::FieldBase* field : options_.displayFields)
            options_.columns.push_back({field, {}});
        for (auto& derived : options_.derivedColumns)
            options_.columns.push_back({nullptr, derived});
    }
    if (!options_.projection.empty())
        view_->project(options_.projection);
    if (options_.joinTable) {
        assert(options_.joinKey);
        view_->join(*options_.joinTable, *options_.joinKey, options_.joinLink);
    }
    for (const SortOrderDecl& order : options_.orders)
        keyTables_.push_back(keyTableFor(order, options_.thumb));
}

ListEngine::~ListEngine()
{
    view_->close();
}

void ListEngine::attach(ui::Window& window, std::function<bool()> forceRefresh, std::function<void()> redisplay)
{
    window_ = &window;
    forceRefresh_ = std::move(forceRefresh);
    redisplay_ = std::move(redisplay);
    BindRangeVariable();
}

void ListEngine::BindRangeVariable()
{
    if (!options_.rangeVariable.empty())
        st::BIND(options_.rangeVariable, runtime::VariableRef([this] { return rangeValue_; },
                                                              [this](const runtime::Value& v) { rangeValue_ = v; },
                                                              &rangeValue_));
}

// ---- Rows ----------------------------------------------------------------

ListRow ListEngine::BuildListRow() const
{
    ListRow row;
    row.columns.reserve(options_.columns.size());
    for (const RowColumn& column : options_.columns)
        row.columns.push_back(column.field ? column.field->value() : column.derived());
    row.MARK = options_.mark ? options_.mark() : 0;
    return row;
}

void ListEngine::RowToRecord(int n)
{
    if (n == 0)
        n = page_.currentChoice();
    if (n < 1 || n > page_.rowCount())
        return;
    const ListRow& row = page_.row(n);
    for (std::size_t i = 0; i < options_.columns.size(); ++i)
        if (st::FieldBase* field = options_.columns[i].field)
            field->setValue(row.columns[i]);
    if (options_.rowLoaded && n == page_.currentChoice())
        options_.rowLoaded(&row);
}

runtime::Value ListEngine::field(int row, int index) const
{
    const ListRow& entry = page_.row(row + 1);
    const int columns = int(entry.columns.size());
    if (index >= 0 && index < columns)
        return entry.columns[std::size_t(index)];
    if (index == columns)
        return std::int64_t(entry.MARK);
    if (index == columns + 1)
        return page_.rowPosition(row + 1);
    return std::string();
}

int ListEngine::visibleRows() const
{
    if (!window_)
        return std::max(1, options_.headlessRows);
    return std::max(1, int(runtime::valueToNumber(window_->property(options_.listControl, ui::Property::Items))));
}

// ---- Reading ---------------------------------------------------------------

long ListEngine::PageInRows(long itemsToFill, FillDirection direction)
{
    return page_.pageInRows(visibleRows(), itemsToFill, direction);
}

void ListEngine::StepOneRow(int scrollEvent)
{
    page_.stepOneRow(visibleRows(), ScrollEvent(scrollEvent));
}

void ListEngine::StepOnePage(int scrollEvent)
{
    page_.stepOnePage(visibleRows(), ScrollEvent(scrollEvent));
}

void ListEngine::JumpToListEnd(int scrollEvent)
{
    page_.jumpToListEnd(visibleRows(), ScrollEvent(scrollEvent));
}

void ListEngine::HandleScrollEvent(int event)
{
    if (page_.empty() || event < ScrollRowUp || event > ScrollToBottom)
        return;
    unseenGone_.clear();
    switch (event) {
    case ScrollRowUp:
    case ScrollRowDown: StepOneRow(event); break;
    case ScrollPageUp:
    case ScrollPageDown: StepOnePage(event); break;
    default: JumpToListEnd(event); break;
    }
    if (options_.thumb == ThumbKind::WithoutTable)
        thumbPosition_ = thumbWithoutTable(page_.pageFull(visibleRows()), page_.lastItemsLeft(), event);
    selectRowInControl(page_.currentChoice());
    QueueRowSelected();
}

void ListEngine::ReloadPage(ReloadMode mode)
{
    rebuildPage([&] { page_.reloadPage(visibleRows(), mode); });
}

// Rebuilding a page reads a page of records: the wait cursor shows meanwhile.
void ListEngine::rebuildPage(const std::function<void()>& fill)
{
    if (window_)
        window_->setProperty(0, ui::Property::Cursor, std::int64_t{1});
    fill();
    showPage();
    if (window_)
        window_->setProperty(0, ui::Property::Cursor, std::int64_t{0});
}

// The end of a reload: the selected row into the record buffer and the edit
// buttons enabled, or with no rows a cleared buffer and the buttons disabled.
void ListEngine::showPage()
{
    if (!page_.empty()) {
        selectRowInControl(page_.currentChoice());
        RowToRecord();
        setEditButtons(true);
    } else {
        record_.clear();
        if (options_.joinTable)
            options_.joinTable->record().clear();
        selectRowInControl(0);
        setEditButtons(false);
        if (options_.rowLoaded)
            options_.rowLoaded(nullptr);
        // RowSelected does nothing without rows: a scroll bar left from an
        // earlier page would stay.
        if (window_)
            window_->setProperty(options_.listControl, ui::Property::VScroll, std::int64_t{0});
    }
}

void ListEngine::PositionList(int locateMode)
{
    const auto mode = locateMode == 2 ? PageView::Locate::ByKeyValue : PageView::Locate::ByPosition;
    rebuildPage([&] { page_.positionList(visibleRows(), mode); });
    QueueRowSelected();
}

void ListEngine::openViewAt(PageView::Locate mode)
{
    view_->close();
    // A locate by value in a child list lands on the owner's first entry.
    if (mode == PageView::Locate::ByKeyValue && options_.rangeKeyField && options_.rangeOwner)
        options_.rangeKeyField->setValue(options_.rangeOwner->value());
    // The view opens where the key is placed: at the first record whose key
    // is equal or greater than the buffer's, or at the buffer's record.
    bool placed = setOrderAndFilter();
    if (placed)
        placed = (mode == PageView::Locate::ByKeyValue ? table_.setFrom(orderKey())
                                                       : table_.reset(orderKey(), table_.position(orderKey())))
                 == st::NoError;
    if (!placed)
        viewOpenFailed();
    if (view_->open() != st::NoError)
        viewOpenFailed();
}

bool ListEngine::setOrderAndFilter()
{
    // The owner the page was loaded for (CheckListOrder takes it over from the
    // owner's field before it reloads): a scroll never switches the page to
    // another owner's records behind the order check's back.
    if (options_.rangeOwner)
        rangeValue_ = lastRangeValue_;
    view_->setFilter(filterText());
    return table_.set(orderKey()) == st::NoError;
}

std::string ListEngine::filterText() const
{
    std::vector<std::string> parts;
    for (const std::string& part : {options_.rangeFilter, options_.fixedFilter,
                                    options_.changingFilter ? options_.changingFilter() : std::string()})
        if (part.find_first_not_of(' ') != std::string::npos)
            parts.push_back(part);
    std::string filter;
    if (parts.size() == 1)
        filter = parts.front();
    else
        for (const std::string& part : parts)
            filter += (filter.empty() ? "(" : " AND (") + part + ")";
    return filter;
}

int ListEngine::ReadNumbersInView(st::FieldBase& field, const std::function<void(std::int64_t)>& each,
                                  const st::Key* order)
{
    if (options_.rangeOwner)
        rangeValue_ = lastRangeValue_;
    // A view of its own: the page's view keeps its place. It closes as it
    // goes, after the caller has seen the read's error (CLOSE clears it).
    st::View all(table_);
    all.project({&field});
    all.setFilter(filterText());
    int code = table_.set(order ? *order : orderKey());
    if (code == st::NoError)
        code = all.open();
    if (code == st::NoError)
        code = read(all, [&](st::View& v) { return v.readNumbers(field, each); });
    return code;
}

int ListEngine::read(st::View& view, const std::function<int(st::View&)>& step)
{
    int code = step(view);
    // Keys found damaged while reading (opening did not see it): the rebuild
    // that opening offers, then the same read once more. The list's own table
    // first; when that was not it, the table read beside it.
    for (st::TableFile* file : {&table_, options_.joinTable}) {
        if (code != st::KeyFileMustBeRebuilt || !file)
            break;
        if (!RebuildDamagedKeys(*file))
            break;
        // The rebuilt file replaced the one the open views read.
        view_->reconnect();
        if (&view != view_.get())
            view.reconnect();
        code = step(view);
    }
    return code;
}

void ListEngine::OpenRangeView()
{
    view_->close();
    if (options_.rangeKeyField && options_.rangeOwner)
        options_.rangeKeyField->setValue(options_.rangeOwner->value());
    if (!setOrderAndFilter())
        viewOpenFailed();
    if (view_->open() != st::NoError)
        viewOpenFailed();
}

void ListEngine::viewOpenFailed()
{
    ShowStockMessage0(36);
}

void ListEngine::readFailed()
{
    ShowStockMessage1(35, record_.label());
    if (window_ && !closePosted_) {
        closePosted_ = true;
        window_->post(ui::EVENT::CloseWindow);
    }
}

void ListEngine::readBusy()
{
    // After this message the window gains the focus again, and its refresh
    // must not ask once more while the other station is still writing.
    if (!window_ || window_->event() == ui::EVENT::GainFocus || window_->event() == ui::EVENT::Sized)
        return;
    ui::MESSAGE(DataBusyMessage, DataBusyCaption, ui::MessageIcon::Exclamation, ui::BUTTON::OK);
}

void ListEngine::RestoreRangeValue()
{
    if (options_.rangeOwner)
        options_.rangeOwner->setValue(lastRangeValue_);
}

// ---- Order, selection, thumb ------------------------------------------------

const SortOrderDecl& ListEngine::order() const
{
    const int n = std::clamp(sortOrder_, 1, int(options_.orders.size()));
    return options_.orders[std::size_t(n - 1)];
}

bool ListEngine::orderHasTable() const
{
    return sortOrder_ >= 1 && keyTables_[std::size_t(sortOrder_ - 1)].hasTable();
}

void ListEngine::CheckListOrder()
{
    lastSortOrder_ = sortOrder_;
    rangeChanged_ = false;
    if (options_.selectedOrder)
        sortOrder_ = std::clamp(options_.selectedOrder(), 1, int(options_.orders.size()));
    else if (sortOrder_ == 0)
        sortOrder_ = 1;
    if (options_.rangeOwner)
        rangeChanged_ = rangeChangedFor(lastSortOrder_, sortOrder_, long(runtime::valueToNumber(lastRangeValue_)),
                                        long(runtime::valueToNumber(options_.rangeOwner->value())));

    OrderState state;
    state.lastSortOrder = lastSortOrder_;
    state.sortOrder = sortOrder_;
    state.rangeChanged = rangeChanged_;
    state.forceRefresh = forcedOnce_ || (forceRefresh_ && forceRefresh_());
    forcedOnce_ = false;
    state.selectMode = options_.selectMode;
    const OrderCheck check = lists::CheckListOrder(state);
    if (check == OrderCheck::KeepPage) {
        RowToRecord();
        return;
    }
    const runtime::Value previousRangeValue = lastRangeValue_;
    if (options_.rangeOwner)
        lastRangeValue_ = options_.rangeOwner->value();
    if (sortOrder_ != lastSortOrder_ && options_.orderChanged)
        options_.orderChanged();
    FetchSelectedRecord();
    // The refresh of a window gaining the focus runs while the click that
    // brought the window forward is still on its way. A deleted record's row
    // goes, and that click must not fall on the row that took its place (a
    // failure already shown needs no more); a record still stored stays
    // selected, in a child list too, so the click acts on what the user chose.
    const bool gainingFocus = window_ && window_->event() == ui::EVENT::GainFocus;
    if (gainingFocus && fetchFailure_.KeptErrorCode == st::RecordNotAvailable && fetchedPosition_ != reportedPosition_)
        unseenGone_ = fetchedPosition_;
    const bool keepChildSelection = gainingFocus && options_.rangeKeyField && !page_.empty() && LastFetchCode() == st::NoError;
    const bool keepSelection = !options_.rangeKeyField || keepChildSelection;
    const std::string selectedPosition = keepSelection && LastFetchCode() == st::NoError ? fetchedPosition_ : std::string();
    const std::int64_t selectedRecord = page_.empty() ? 0 : recordNumberOf(page_.currentChoice());
    OpenRangeView();
    switch (check) {
    case OrderCheck::LoadFromTop:
    case OrderCheck::ReloadRange:
        page_.clear();
        ReloadPage(ReloadMode::FromTop);
        QueueRowSelected();
        break;
    case OrderCheck::LoadAtCallerValue:
        PositionList(2);
        break;
    case OrderCheck::Relocate:
        PositionList(2);
        // The page starts at the first record with the selected record's key
        // value; among equal keys the selection stays on the record the user
        // chose rather than jumping to the first of them, and when more of
        // them come first than the page holds, the page starts at that record.
        // A child list starts again at its first entry, unless the window is
        // gaining the focus: then an entry further down is shown at the top.
        if (selectedRecord != 0 && keepSelection && !selectInPage(selectedRecord) && !selectedPosition.empty()
            && view_->reget(selectedPosition) == st::NoError) {
            PositionList(3);
            selectInPage(selectedRecord);
        }
        break;
    case OrderCheck::KeepPage: break;
    }
    if (page_.lastBusy())
        keepPageWhileBusy(previousRangeValue);
    RowToRecord();
    if (!page_.failed() && !page_.lastBusy())
        PrepareList();
}

void ListEngine::keepPageWhileBusy(const runtime::Value& previousRangeValue)
{
    // The page is the one from before: the next redisplay tries the new
    // order or owner again, and meanwhile the view reads as the page was read.
    sortOrder_ = lastSortOrder_;
    if (options_.rangeOwner && lastRangeValue_ != previousRangeValue) {
        // Another owner's entries never stand under this one.
        lastRangeValue_ = previousRangeValue;
        page_.clear();
        showPage();
    }
    OpenRangeView();
}

bool ListEngine::selectInPage(std::int64_t record)
{
    for (int n = 1; n <= page_.rowCount(); ++n)
        if (recordNumberOf(n) == record) {
            page_.setCurrentChoice(n);
            selectRowInControl(n);
            return true;
        }
    return false;
}

std::int64_t ListEngine::recordNumberOf(int n) const
{
    const auto place = st::parsePosition(page_.rowPosition(n));
    return place ? place->record : 0;
}

int ListEngine::FetchSelectedRecord()
{
    fetchFailure_ = {};
    fetchedPosition_.clear();
    fetchedUnseen_ = false;
    if (page_.empty()) {
        unseenGone_.clear();
        return st::NoError;
    }
    if (window_)
        page_.setCurrentChoice(window_->choice(options_.listControl));
    fetchedUnseen_ = !unseenGone_.empty();
    return reread(fetchedUnseen_ ? std::exchange(unseenGone_, {}) : page_.rowPosition(page_.currentChoice()));
}

int ListEngine::reread(const std::string& position)
{
    fetchedPosition_ = position;
    view_->watch();
    const int code = view_->reget(position);
    if (code != st::NoError)
        fetchFailure_ = errorToKeep();
    return code;
}

bool ListEngine::ReportFetchFailure()
{
    const bool gone = fetchFailure_.KeptErrorCode == st::RecordNotAvailable && !fetchedUnseen_;
    keptError() = fetchFailure_;
    reportedPosition_ = fetchedPosition_;
    ShowStockMessage1(35, record_.label());
    return gone;
}

bool ListEngine::SelectedRecordRead(const std::function<void()>& gone)
{
    if (LastFetchCode() == st::NoError)
        return true;
    if (ReportFetchFailure() && gone)
        gone();
    return false;
}

void ListEngine::QueueRowSelected()
{
    if (newSelectionPosted_ || !window_)
        return;
    newSelectionPosted_ = true;
    window_->post(ui::EVENT::NewSelection, options_.listControl);
}

void ListEngine::RowSelected()
{
    // The user chose a row: the selection is theirs again.
    if (!newSelectionPosted_)
        unseenGone_.clear();
    newSelectionPosted_ = false;
    if (page_.empty())
        return;
    if (window_)
        page_.setCurrentChoice(window_->choice(options_.listControl));
    RowToRecord();
    if (window_) {
        const int list = options_.listControl;
        const bool shown = runtime::valueToNumber(window_->property(list, ui::Property::VScroll)) != 0;
        if (page_.pageFull(visibleRows())) {
            if (!shown)
                window_->setProperty(list, ui::Property::VScroll, std::int64_t{1});
            computeThumbPosition();
        } else if (shown) {
            window_->setProperty(list, ui::Property::VScroll, std::int64_t{0});
        }
    }
    if (redisplay_)
        redisplay_();
}

void ListEngine::computeThumbPosition()
{
    if (!orderHasTable() || page_.empty())
        return;
    // The row's key as the view read it: its position holds the key values.
    const auto place = st::parsePosition(page_.rowPosition(page_.currentChoice()));
    if (!place || place->values.empty())
        return;
    const KeyTable& table = keyTables_[std::size_t(sortOrder_ - 1)];
    std::optional<std::uint8_t> position;
    if (table.kind() == KeyTable::Kind::Text)
        position = table.thumbPosition(runtime::valueToText(place->values.front()), st::compareKeyTexts);
    else
        position = table.thumbPosition(std::int32_t(runtime::valueToNumber(place->values.front())));
    if (position)
        thumbPosition_ = *position;
}

void ListEngine::PrepareList()
{
    if (!orderHasTable())
        return;
    KeyTable& table = keyTables_[std::size_t(sortOrder_ - 1)];
    st::FieldBase& keyField = *orderKey().fields().front();
    // Reading the first and last record must not leave them in the buffer:
    // it holds the selected record, which the window shows and edits.
    const std::vector<runtime::Value> saved = snapshot(record_);
    if (table.kind() == KeyTable::Kind::Text)
        lists::PrepareList(*pageView_, table, [&] { return runtime::valueToText(keyField.value()); });
    else
        lists::PrepareList(*pageView_, table, [&] { return std::int32_t(runtime::valueToNumber(keyField.value())); });
    restore(record_, saved);
}

void ListEngine::ThumbDragged()
{
    unseenGone_.clear();
    if (window_)
        ThumbDraggedTo(int(runtime::valueToNumber(window_->property(options_.listControl, ui::Property::VScrollPos))));
}

void ListEngine::ThumbDraggedTo(int thumb)
{
    const int list = options_.listControl;
    const ThumbDrag drag = lists::ThumbDragged(thumb, orderHasTable());
    switch (drag.action) {
    case ThumbDragAction::Nothing: break;
    // Without a window the scroll event is carried out at once.
    case ThumbDragAction::ScrollTop:
        if (window_)
            window_->post(ui::EVENT::ScrollTop, list);
        else
            HandleScrollEvent(ScrollToTop);
        break;
    case ThumbDragAction::ScrollBottom:
        if (window_)
            window_->post(ui::EVENT::ScrollBottom, list);
        else
            HandleScrollEvent(ScrollToBottom);
        break;
    case ThumbDragAction::LocateEntry: {
        const KeyTable& table = keyTables_[std::size_t(sortOrder_ - 1)];
        st::FieldBase& keyField = *orderKey().fields().front();
        if (table.kind() == KeyTable::Kind::Text)
            keyField.setValue(table.textEntry(drag.entry));
        else
            keyField.setValue(std::int64_t(table.numericEntry(drag.entry)));
        PositionList(2);
        break;
    }
    }
}

// ---- Window ----------------------------------------------------------------

void ListEngine::selectRowInControl(int n)
{
    if (!window_)
        return;
    window_->display(options_.listControl);
    if (ui::Control* control = window_->control(options_.listControl))
        control->setChoice(n);
}

void ListEngine::setEditButtons(bool enabled)
{
    if (!window_)
        return;
    for (const int button : {options_.changeButton, options_.deleteButton}) {
        if (button == 0)
            continue;
        if (enabled)
            window_->enable(button);
        else
            window_->disable(button);
    }
}

void ListEngine::LeaveRowForStep()
{
    OpenRangeView();
    PositionList(3);
    if (redisplay_)
        redisplay_();
}

void ListEngine::ReturnToRowAfterStep()
{
    selectRowInControl(page_.currentChoice());
    RowSelected();
    if (!page_.empty())
        view_->reget(page_.rowPosition(page_.currentChoice()));
    view_->close();
}

void ListEngine::RefreshPage()
{
    forcedOnce_ = true;
    CheckListOrder();
}

void ListEngine::RedisplayStep()
{
    CheckListOrder();
    if (window_)
        window_->setProperty(options_.listControl, ui::Property::VScrollPos, std::int64_t(thumbPosition_));
}

bool ListEngine::TakeEvent()
{
    if (!window_ || window_->field() != options_.listControl)
        return false;
    const int event = window_->event();
    switch (event) {
    case ui::EVENT::NewSelection:
        RowSelected();
        if (options_.rightButton
            && (window_->details().keyCode & ~ui::KeyCodes::ModifierMask) == ui::KeyCodes::MouseRight)
            options_.rightButton();
        return true;
    case ui::EVENT::ScrollUp:
    case ui::EVENT::ScrollDown:
    case ui::EVENT::PageUp:
    case ui::EVENT::PageDown:
    case ui::EVENT::ScrollTop:
    case ui::EVENT::ScrollBottom: HandleScrollEvent(event); return true;
    case ui::EVENT::ScrollDrag: ThumbDragged(); return true;
    default: return false;
    }
}

void SyncAllLists(std::initializer_list<ListEngine*> lists)
{
    for (ListEngine* list : lists)
        list->FetchSelectedRecord();
}

} // namespace core::lists
