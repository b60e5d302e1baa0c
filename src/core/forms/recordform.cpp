#include "core/forms/recordform.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <utility>

#include "core/integrity.h"
#include "core/openchecked.h"
#include "core/stockmessages.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/bind.h"
#include "runtime/storage/collation.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/storage/view.h"
#include "runtime/ui/control.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/keycodes.h"

namespace core {

namespace ui = runtime::ui;
namespace st = runtime::storage;
using runtime::Value;

namespace {

std::vector<Value> fieldValues(const std::vector<st::FieldBase*>& fields)
{
    std::vector<Value> values;
    values.reserve(fields.size());
    for (const st::FieldBase* field : fields)
        values.push_back(field->value());
    return values;
}

void setFieldValues(const std::vector<st::FieldBase*>& fields, const std::vector<Value>& values)
{
    for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i)
        fields[i]->setValue(values[i]);
}

std::string withoutTrailingBlanks(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The histories of all forms of the process, by procedure name; a form that
// has an entry has cleared its copy at its first start.
struct FormHistories {
    std::map<std::string, std::vector<Value>> records;
};

} // namespace

// One drop list's entries, shown by its control: per entry the stored value,
// then the further columns.
class RecordForm::DropQueue : public ui::ListSource {
public:
    std::vector<std::vector<std::string>> entries;
    int rowCount() const override { return int(entries.size()); }
    Value field(int row, int column) const override
    {
        if (row < 0 || row >= int(entries.size()) || column < 0 || column >= int(entries[std::size_t(row)].size()))
            return std::string();
        return entries[std::size_t(row)][std::size_t(column)];
    }
    // The first entry naming `value`, counted from 1; 0 none.
    int find(std::string_view value) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (SameLookupValue(entries[i].front(), value))
                return int(i) + 1;
        return 0;
    }
    // Values a save found gone from the lookup table: looked up again at
    // every save, though the list no longer offers them.
    std::vector<std::string> gone;
    // Whether `value` came from the lookup table: listed, or found gone.
    bool lookedUp(std::string_view value) const
    {
        return find(value) != 0
               || std::any_of(gone.begin(), gone.end(), [&](const std::string& g) { return SameLookupValue(g, value); });
    }
};

bool SameLookupValue(std::string_view left, std::string_view right)
{
    const auto clipped = [](std::string_view text) {
        const auto end = text.find_last_not_of(' ');
        return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    };
    return st::compareKeyTexts(clipped(left), clipped(right)) == 0;
}

std::vector<Value>& HistoryRecord(const std::string& form, const Record& record)
{
    auto& records = runtime::ProcessData::instance().slot<FormHistories>().records;
    auto found = records.find(form);
    if (found == records.end()) {
        std::vector<Value> blank;
        for (const st::FieldBase* field : record.fields())
            blank.push_back(field->isText() ? Value(std::string()) : field->type() == st::FieldType::Real
                                                                        || field->type() == st::FieldType::Decimal
                                                                    ? Value(0.0)
                                                                    : Value(std::int64_t{0}));
        found = records.emplace(form, std::move(blank)).first;
    }
    return found->second;
}

std::int32_t CallForm(std::int32_t request, const std::function<void()>& form)
{
    Requests& values = requests();
    values.GlobalRequest = request;
    values.NavigationRequest = 0;
    form();
    return values.GlobalResponse;
}

RecordForm::RecordForm(ui::WindowDecl window, RecordFormDecl decl) : decl_(std::move(decl))
{
    for (const DropListDecl& drop : decl_.dropLists) {
        dropQueues_.push_back(std::make_unique<DropQueue>());
        for (ui::ControlDecl& control : window.controls)
            if (control.number == drop.control)
                control.from = dropQueues_.back().get();
    }
    // Tables are acquired by the form itself: priming and a delete at open
    // come between the tables and the window, and may end the form before
    // its window ever opens.
    procedure_ = std::make_unique<WindowProcedure>(
        std::move(window), ProcedureDecl{decl_.section, {}, decl_.firstControl, decl_.resizable});
}

RecordForm::~RecordForm()
{
    if (procedure_ && !procedure_->closed()) {
        procedure_->CloseProcedureWindow();
    }
    releaseTables();
}

Record& RecordForm::record() const
{
    return tables().record(decl_.table);
}

st::TableFile& RecordForm::file() const
{
    return tables().file(decl_.table);
}

std::vector<std::string> RecordForm::dropQueue(std::size_t dropList) const
{
    std::vector<std::string> values;
    for (const auto& entry : dropQueues_.at(dropList)->entries)
        values.push_back(entry.front());
    return values;
}

void RecordForm::takeSavedRecord()
{
    savedRecord_ = fieldValues(record().fields());
    savedMemo_ = fieldValues(record().memos());
}

void RecordForm::takeStoredRecord()
{
    storedRecord_ = fieldValues(record().fields());
    storedMemo_ = fieldValues(record().memos());
}

void RecordForm::keepAsUnchanged(const std::vector<Value>& before)
{
    const std::vector<Value> now = fieldValues(record().fields());
    for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
        if (now[i] == before[i])
            continue;
        if (i < storedRecord_.size() && storedRecord_[i] == before[i])
            storedRecord_[i] = now[i];
    }
}

bool RecordForm::RecordChangedSinceRead() const
{
    return fieldValues(record().fields()) != storedRecord_ || fieldValues(record().memos()) != storedMemo_;
}

void RecordForm::restoreSavedRecord()
{
    setFieldValues(record().fields(), savedRecord_);
    setFieldValues(record().memos(), savedMemo_);
}

bool RecordForm::recordChanged() const
{
    return fieldValues(record().fields()) != savedRecord_ || fieldValues(record().memos()) != savedMemo_;
}

void RecordForm::releaseTables()
{
    for (TableId id : acquired_)
        ReleaseTable(id);
    acquired_.clear();
}

void RecordForm::run(const std::function<void(RecordForm&)>& formEvent)
{
    WindowProcedure& p = *procedure_;
    HistoryRecord(decl_.section, record());

    std::vector<TableId> wanted{decl_.table};
    wanted.insert(wanted.end(), decl_.otherTables.begin(), decl_.otherTables.end());
    for (TableId id : wanted) {
        AcquireTable(id);
        acquired_.push_back(id);
        st::BIND(tables().record(id));
    }
    // The owner's table takes part in the transaction that adds the record.
    if (decl_.ownerTable && std::find(wanted.begin(), wanted.end(), *decl_.ownerTable) == wanted.end()) {
        AcquireTable(*decl_.ownerTable);
        acquired_.push_back(*decl_.ownerTable);
    }
    if (decl_.opening)
        decl_.opening(*this);
    CaptureOldKey(decl_.table);
    takeSavedRecord();
    takeStoredRecord();

    if (p.LocalRequest == InsertRecord) {
        p.LocalResponse = RequestCompleted;
        if (decl_.numberField.empty())
            PrimeNewRecord();
        else
            PrimeAutoNumber();
        if (p.LocalResponse == RequestCancelled) {
            p.CloseProcedureWindow();
            releaseTables();
            return;
        }
        p.LocalResponse = RequestCancelled;
    }
    if (p.LocalRequest == DeleteRecord && decl_.deleteVariant != DeleteVariant::FormShown) {
        deleteAtOpen();
        p.CloseProcedureWindow();
        releaseTables();
        return;
    }

    p.OpenProcedureWindow();
    prepareWindow();
    setTitle();
    if (decl_.afterOpen)
        decl_.afterOpen();
    if (closeAtOpen_)
        closeForm();

    while (p.accept())
        handle(formEvent);
    // Saved or given up (and then deleted): no longer being entered.
    if (markedEntering_) {
        file().lockFile().unlock(st::LockFile::kEnteringBase + markedEntering_);
        markedEntering_ = 0;
    }
    if (holdingPrimed_) {
        file().release();
        holdingPrimed_ = false;
    }
    releaseTables();
}

void RecordForm::prepareWindow()
{
    ui::Window& w = window();
    if (procedure_->LocalRequest == DeleteRecord) {
        if (decl_.saveButton) {
            w.setProperty(decl_.saveButton, ui::Property::Tip, std::string("Datensatz löschen !"));
            if (!decl_.deleteSaveText.empty())
                w.setProperty(decl_.saveButton, ui::Property::Text, decl_.deleteSaveText);
        }
        if (decl_.dataSheet)
            w.disable(decl_.dataSheet);
        if (decl_.deleteImage)
            w.unhide(decl_.deleteImage);
    }
    for (const DataControlDecl& data : decl_.dataControls)
        w.setProperty(data.control, ui::Property::Alert, std::int64_t(ui::KeyCodes::HistoryKey), HistoryAlertSlot);
    if (w.control(HistoryButton))
        w.enable(HistoryButton);
}

void RecordForm::setTitle()
{
    switch (procedure_->LocalRequest) {
    case InsertRecord: actionMessage_ = decl_.insertTitle; break;
    case ChangeRecord: actionMessage_ = decl_.changeTitle; break;
    case DeleteRecord: actionMessage_ = decl_.deleteTitle; break;
    default: actionMessage_.clear(); break;
    }
    if (decl_.keepWindowTitle)
        return;
    std::string title = actionMessage_;
    if (decl_.identifier) {
        if (procedure_->LocalRequest == InsertRecord)
            title += "  (New)";
        else if (procedure_->LocalRequest == ChangeRecord || procedure_->LocalRequest == DeleteRecord)
            title += "  (" + withoutTrailingBlanks(decl_.identifier()) + ")";
    }
    window().setProperty(0, ui::Property::Title, title);
}

void RecordForm::handle(const std::function<void(RecordForm&)>& formEvent)
{
    ui::Window& w = window();
    const int event = w.event();
    const int field = w.field();
    switch (event) {
    case ui::EVENT::AlertKey:
        if (w.details().keyCode == ui::KeyCodes::HistoryKey) {
            RestoreFromHistory(field);
            return;
        }
        break;
    case ui::EVENT::CloseWindow:
    case ui::EVENT::CloseDown:
        // Esc, the close box or the program closing; the form's own ways
        // out have decided already. "Nein" keeps the form, and with it the
        // program open.
        if (!closedByForm_ && InputWouldBeLost() && !discardConfirmed()) {
            procedure_->cycle();
            return;
        }
        DropPrimedRecord();
        if (decl_.closing && !closingDone_) {
            closingDone_ = true;
            decl_.closing(*this);
        }
        return;
    case ui::EVENT::OpenWindow:
        for (std::size_t i = 0; i < decl_.dropLists.size(); ++i)
            LoadDropQueue(i);
        // The frame gave the first redisplay before the lists were loaded.
        procedure_->RedisplayWindow();
        // What the user sees now is what the form was opened with.
        shownRecord_ = fieldValues(record().fields());
        shownMemo_ = fieldValues(record().memos());
        return;
    case ui::EVENT::Completed:
        savePath();
        return;
    case ui::EVENT::Accepted:
        if (field != 0 && field == decl_.saveButton) {
            if (procedure_->OpeningRequest == InsertRecord || procedure_->OpeningRequest == ChangeRecord)
                w.select();
            else
                w.post(ui::EVENT::Completed);
            return;
        }
        if (field != 0 && field == decl_.cancelButton) {
            procedure_->LocalResponse = RequestCancelled;
            closeForm();
            return;
        }
        if (field == HistoryButton) {
            RestoreFromHistory(focusedControl());
            return;
        }
        // The save's pass over every control leaves a value the lookup form
        // was refused as it stands: the user may save it so.
        for (std::size_t i = 0; field != 0 && !w.inAcceptAll() && i < decl_.dropLists.size(); ++i)
            if (decl_.dropLists[i].control == field && decl_.dropLists[i].addForm) {
                DropListAccepted(i);
                break;
            }
        break;
    default:
        break;
    }
    if (formEvent)
        formEvent(*this);
    if (event == ui::EVENT::Accepted || event == ui::EVENT::NewSelection || event == ui::EVENT::TabChanging
        || event == ui::EVENT::Selected)
        procedure_->RedisplayWindow();
}

void RecordForm::closeForm()
{
    closedByForm_ = true;
    window().post(ui::EVENT::CloseWindow);
}

bool RecordForm::InputWouldBeLost() const
{
    // A form that stores what it holds when it closes loses nothing.
    const ui::Window& w = procedure_->window();
    if (decl_.closing || !w.isOpen())
        return false;
    const std::int32_t request = procedure_->OpeningRequest;
    if (request != InsertRecord && request != ChangeRecord)
        return false;
    const bool changed = fieldValues(record().fields()) != shownRecord_ || fieldValues(record().memos()) != shownMemo_;
    return changed || w.inputPending() || (decl_.holdsInput && decl_.holdsInput());
}

bool RecordForm::discardConfirmed()
{
    // Under the form's action, without the record's name: a short caption
    // stays whole above the short question.
    return ui::MESSAGE("Änderungen verwerfen?", actionMessage_, ui::MessageIcon::Question,
                       ui::BUTTON::YES | ui::BUTTON::NO, ui::BUTTON::NO)
           == ui::BUTTON::YES;
}

int RecordForm::focusedControl()
{
    // The focus may sit in a part of the control's widget (a combo's text):
    // the innermost control around it, not the sheet it stands on.
    for (QWidget* w = window().keyboardTarget(); w; w = w->parentWidget())
        for (const auto& control : window().controls())
            if (control->widget() == w)
                return control->number();
    return 0;
}

void RecordForm::TakeFocusedInput()
{
    if (!window().isOpen())
        return;
    const int focused = focusedControl();
    const bool data = std::any_of(decl_.dataControls.begin(), decl_.dataControls.end(),
                                  [&](const DataControlDecl& d) { return d.control == focused; });
    ui::Control* control = data && focused != 0 ? window().control(focused) : nullptr;
    // Input that does not fit the control's picture stays out, as when leaving it.
    if (control && control->isEnabled() && !control->isHidden())
        control->accept();
}

void RecordForm::stayInForm()
{
    procedure_->RedisplayWindow();
    selectField(decl_.firstControl);
}

void RecordForm::setWaitCursor(bool wait)
{
    if (window().isOpen())
        window().setProperty(0, ui::Property::Cursor, std::int64_t(wait ? 1 : 0));
}

bool RecordForm::requiredFieldsGiven()
{
    for (const RequiredFieldDecl& required : decl_.requiredFields) {
        const st::FieldBase* field = record().findField(required.field);
        assert(field && "a required field the form's table does not declare");
        if (!field || runtime::valueToText(field->value()).find_first_not_of(' ') != std::string::npos)
            continue;
        ui::MESSAGE(required.message, "Achtung", ui::MessageIcon::Exclamation, ui::BUTTON::OK);
        stayInForm();
        return false;
    }
    return true;
}

void RecordForm::savePath()
{
    // A record without its name would be stored but, its key leaving blank
    // values out, never listed again: neither to be seen nor deleted.
    if ((procedure_->LocalRequest == InsertRecord || procedure_->LocalRequest == ChangeRecord)
        && !requiredFieldsGiven())
        return;
    if (decl_.beforeSave)
        decl_.beforeSave();
    HistoryRecord(decl_.section, record()) = fieldValues(record().fields());
    switch (procedure_->LocalRequest) {
    case InsertRecord: saveInsert(); break;
    case ChangeRecord: saveChange(); break;
    case DeleteRecord: saveDelete(); break;
    default: break;
    }
}

void RecordForm::saveInsert()
{
    // An auto-numbered record was added, its owner asked, when the form opened.
    const bool numbered = !decl_.numberField.empty();
    const bool askOwner = !numbered && decl_.ownerRefusal;
    const auto write = [&] { return numbered ? file().put() : file().add(); };
    int code = st::NoError;
    if (!askOwner && !looksUpValues()) {
        code = write();
    } else {
        std::vector<st::TableFile*> files{&file()};
        if (askOwner && decl_.ownerTable)
            files.push_back(&tables().file(*decl_.ownerTable));
        code = st::LOGOUT(TransactionWaitSeconds, files);
        if (code == st::NoError) {
            if (!writeAllowed(askOwner)) {
                st::ROLLBACK();
                if (tellRefusal())
                    closeForm();
                return;
            }
            code = write();
            if (code == st::NoError)
                code = st::COMMIT();
        }
        if (code != st::NoError)
            KeepLastError(); // for the message, after rolling back what was done
    }
    if (code == st::NoError) {
        takeStoredRecord();
        procedure_->LocalResponse = RequestCompleted;
        closeForm();
        return;
    }
    if (code == st::CreatesDuplicateKey && !decl_.uniqueKeys.empty()) {
        // The field whose value another record has: its tab comes forward.
        int field = decl_.firstControl;
        for (const UniqueKeyDecl& unique : decl_.uniqueKeys) {
            const st::Key* key = record().findKey(unique.key);
            if (key && file().duplicate(*key)) {
                ShowStockMessage1(24, unique.name);
                field = keyControl(*key);
                break;
            }
        }
        keptError() = {}; // shown with message 24, or no message at all
        selectField(field);
        return;
    }
    ShowStockMessage0(14);
    selectField(decl_.firstControl);
}

void RecordForm::saveChange()
{
    writeUntilDone(
        [this] {
            if (!recordChanged())
                return std::int32_t(UpdateWritten);
            const std::int32_t result = looksUpValues()
                                            ? UpdateRelated(decl_.table, 1, [this] { return writeAllowed(false); })
                                            : UpdateRelated(decl_.table, 1);
            // Written, or re-read as the other station left it.
            if (result == UpdateWritten || result == UpdateChangedElsewhere)
                takeStoredRecord();
            return result;
        },
        16);
}

void RecordForm::saveDelete()
{
    writeUntilDone([this] { return DeleteRelated(decl_.table); }, 18);
}

void RecordForm::writeUntilDone(const std::function<std::int32_t()>& write, int retryMessage)
{
    static_assert(int(ActionDone) == int(UpdateWritten) && int(ActionFailed) == int(UpdateFailed)
                  && int(ActionRecordGone) == int(UpdateRecordGone));
    for (;;) {
        procedure_->LocalResponse = RequestCancelled;
        setWaitCursor(true);
        const std::int32_t result = write();
        setWaitCursor(false);
        if (result == UpdateWritten) {
            procedure_->LocalResponse = RequestCompleted;
            closeForm();
            return;
        }
        // Another station deleted the record: no retry brings it back. The
        // form closes cancelled, and its list reads its page without it.
        if (result == UpdateRecordGone) {
            closeForm();
            return;
        }
        if (result == UpdateChangedElsewhere) {
            // The window now shows the other station's record; the user's
            // own values wait in the history copy.
            stayInForm();
            return;
        }
        if (result == UpdateRefused) {
            tellRefusal();
            return;
        }
        const std::int32_t answer = ShowStockMessage0(retryMessage);
        if (answer == ButtonYes)
            continue;
        if (answer == ButtonNo)
            closeForm();
        else
            stayInForm();
        return;
    }
}

void RecordForm::deleteAtOpen()
{
    if (decl_.deleteVariant == DeleteVariant::AtOpenConfirmed && ShowStockMessage0(32) != ButtonOk) {
        procedure_->LocalResponse = RequestCancelled;
        return;
    }
    for (;;) {
        procedure_->LocalResponse = RequestCancelled;
        const std::int32_t result = DeleteRelated(decl_.table);
        if (result == ActionDone) {
            procedure_->LocalResponse = RequestCompleted;
            return;
        }
        if (result == ActionRecordGone || ShowStockMessage0(18) != ButtonYes)
            return;
    }
}

void RecordForm::PrimeNewRecord()
{
    restoreSavedRecord();
    if (decl_.prime)
        decl_.prime();
    takeSavedRecord();
}

void RecordForm::PrimeAutoNumber()
{
    restoreSavedRecord();
    if (decl_.prime)
        decl_.prime();
    takeSavedRecord();

    st::FieldBase* number = record().findField(decl_.numberField);
    const st::Key* key = record().findKey(decl_.numberKey);
    assert(number && key && "an auto-numbered form names its number field and key");
    if (!number || !key)
        return;
    int attempts = 0;
    for (;;) {
        bool readFailed = false;
        if (addNextNumber(*number, *key, readFailed) == st::NoError) {
            takeStoredRecord();
            return;
        }
        if (readFailed) {
            ShowStockMessage1(35, tableLabel(decl_.table));
            // The window opens and closes at once; nothing was added.
            closeAtOpen_ = true;
            return;
        }
        if (refusal_) {
            tellRefusal();
            procedure_->LocalResponse = RequestCancelled;
            return;
        }
        if (++attempts < 3)
            continue;
        if (ShowStockMessage0(25) == ButtonRetry) {
            attempts = 0;
            continue;
        }
        procedure_->LocalResponse = RequestCancelled;
        return;
    }
}

int RecordForm::addNextNumber(st::FieldBase& number, const st::Key& key, bool& readFailed)
{
    // One transaction: no other station sees the new record before it is
    // held and marked as being entered, and none takes its owner away
    // between the owner's answer and the add.
    refusal_.reset();
    std::vector<st::TableFile*> files{&file()};
    if (decl_.ownerTable)
        files.push_back(&tables().file(*decl_.ownerTable));
    if (st::LOGOUT(TransactionWaitSeconds, files) != st::NoError) {
        KeepLastError();
        return st::ERRORCODE();
    }
    const auto failed = [] {
        const int code = st::ERRORCODE();
        KeepLastError(); // for the message, after rolling back
        return code;
    };
    file().set(key);
    const int read = file().previous();
    if (read != st::NoError && read != st::RecordNotAvailable) {
        readFailed = true;
        return failed();
    }
    const double next = read == st::RecordNotAvailable ? 1 : runtime::valueToNumber(number.value()) + 1;
    restoreSavedRecord();
    number.setValue(std::int64_t(next));
    takeSavedRecord();
    if (decl_.ownerRefusal && (refusal_ = decl_.ownerRefusal())) {
        st::ROLLBACK();
        return st::RecordNotAvailable;
    }
    if (file().add() != st::NoError)
        return failed();
    const std::int64_t added = file().pointer();
    // Held while the form is open, as a change holds its record: another
    // station must neither change nor delete the record this form still
    // fills, or the entries added to it meanwhile would be left to the next
    // record that takes its number. The mark tells the stations that would
    // add such entries.
    file().hold(0);
    const bool held = file().get(added) == st::NoError;
    const bool marked = file().lockFile().tryLock(st::LockFile::kEnteringBase + added, true);
    if (st::COMMIT() != st::NoError) {
        const int code = failed();
        if (marked)
            file().lockFile().unlock(st::LockFile::kEnteringBase + added);
        file().release();
        return code;
    }
    primedPointer_ = added;
    holdingPrimed_ = held;
    markedEntering_ = marked ? added : 0;
    return st::NoError;
}

bool RecordForm::writeAllowed(bool askOwner)
{
    refusal_.reset();
    goneList_ = unreadList_ = NoDropList;
    if (askOwner && decl_.ownerRefusal && (refusal_ = decl_.ownerRefusal()))
        return false;
    Tables& t = tables();
    for (std::size_t i = 0; i < decl_.dropLists.size(); ++i) {
        const DropListDecl& drop = decl_.dropLists[i];
        const std::string value = withoutTrailingBlanks(runtime::valueToText(drop.formField.get()));
        // A value the user typed and the lookup form was refused is stored
        // as typed, as at field entry; one taken from the table must still be there.
        if (!drop.addForm || value.empty() || !dropQueues_[i]->lookedUp(value))
            continue;
        Record& lookup = t.record(drop.lookup);
        st::FieldBase* field = lookup.findField(drop.field);
        // The list's own order, or (a list read in file order) a key on its field alone.
        const st::Key* key = drop.key.empty() ? nullptr : lookup.findKey(drop.key);
        for (const st::Key* candidate : lookup.keys())
            if (!key && candidate->fields().size() == 1 && candidate->fields().front() == field)
                key = candidate;
        assert(field && key && "a drop list with a lookup form can read its table by a key on its field");
        if (!field || !key)
            continue;
        const std::vector<Value> kept = fieldValues(lookup.fields());
        field->setValue(value);
        const int read = t.file(drop.lookup).get(*key);
        const std::string stored = withoutTrailingBlanks(runtime::valueToText(field->value()));
        setFieldValues(lookup.fields(), kept);
        if (read == st::NoError) {
            // As at field entry: the value as the table holds it.
            if (stored != value)
                drop.formField.set(stored);
            continue;
        }
        if (read == st::RecordNotAvailable) {
            goneList_ = i;
        } else {
            keptError() = errorToKeep(); // for the message, once the transaction is rolled back
            unreadList_ = i;
        }
        return false;
    }
    return true;
}

bool RecordForm::tellRefusal()
{
    if (refusal_) {
        ui::MESSAGE(refusal_->message, refusal_->caption, ui::MessageIcon::Exclamation, ui::BUTTON::OK);
        refusal_.reset();
        return true;
    }
    if (unreadList_ != NoDropList) {
        const DropListDecl& drop = decl_.dropLists[std::exchange(unreadList_, NoDropList)];
        ShowStockMessage1(35, tableLabel(drop.lookup));
        selectField(drop.control);
        return false;
    }
    if (goneList_ == NoDropList)
        return false;
    // Another station renamed or deleted the value since the list offered
    // it: the list as the table holds it now, and the value handled as one
    // typed that the list lacks.
    const std::size_t index = std::exchange(goneList_, NoDropList);
    const DropListDecl& drop = decl_.dropLists[index];
    DropQueue& queue = *dropQueues_[index];
    const std::string value = withoutTrailingBlanks(runtime::valueToText(drop.formField.get()));
    if (std::none_of(queue.gone.begin(), queue.gone.end(), [&](const std::string& g) { return SameLookupValue(g, value); }))
        queue.gone.push_back(value);
    LoadDropQueue(index);
    if (closedByForm_)
        return false;
    selectField(drop.control);
    DropListAccepted(index);
    return false;
}

void RecordForm::selectField(int control)
{
    if (control == 0)
        return;
    ui::Window& w = window();
    // Outermost tab first; each sheet turned reports it as a click on its tab would.
    std::vector<const ui::Control*> tabs;
    const ui::Control* c = w.control(control);
    for (std::size_t steps = 0; c && steps < w.controls().size(); ++steps) {
        const ui::Control* parent = c->decl().parent != c->number() ? w.control(c->decl().parent) : nullptr;
        if (parent && parent->kind() == ui::ControlKind::Tab)
            tabs.push_back(parent);
        c = parent;
    }
    for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab) {
        const int sheet = (*tab)->decl().parent;
        if (runtime::valueToNumber(w.property(sheet, ui::Property::Selected)) == (*tab)->number())
            continue;
        w.setProperty(sheet, ui::Property::Selected, std::int64_t((*tab)->number()));
        w.post(ui::EVENT::TabChanging, sheet);
        w.post(ui::EVENT::NewSelection, sheet);
    }
    w.select(control);
}

bool RecordForm::looksUpValues() const
{
    return std::any_of(decl_.dropLists.begin(), decl_.dropLists.end(),
                       [](const DropListDecl& drop) { return bool(drop.addForm); });
}

int RecordForm::keyControl(const st::Key& key) const
{
    for (const DataControlDecl& data : decl_.dataControls)
        if (!data.field.empty() && !key.fields().empty() && record().findField(data.field) == key.fields().front())
            return data.control;
    return decl_.firstControl;
}

bool BeingEnteredElsewhere(TableId table, std::int64_t record)
{
    return record > 0
           && tables().file(table).lockFile().lockedByOther(st::LockFile::kEnteringBase + record, false);
}

void RecordForm::DropPrimedRecord()
{
    if (decl_.numberField.empty() || primedPointer_ == 0)
        return;
    if (procedure_->OpeningRequest != InsertRecord || procedure_->LocalResponse != RequestCancelled)
        return;
    // By its record number: a form called meanwhile may have moved the
    // table's current record, and the wrong record must never go.
    if (file().get(primedPointer_) == st::NoError) {
        if (decl_.dropPrimed)
            decl_.dropPrimed();
        else
            file().del();
    }
    primedPointer_ = 0;
}

void RecordForm::RestoreFromHistory(int control)
{
    const std::vector<Value>& history = HistoryRecord(decl_.section, record());
    for (const DataControlDecl& data : decl_.dataControls) {
        if (data.control != control)
            continue;
        const auto& fields = record().fields();
        for (std::size_t i = 0; i < fields.size() && i < history.size(); ++i)
            if (fields[i] == record().findField(data.field))
                fields[i]->setValue(history[i]);
        break;
    }
    procedure_->RedisplayWindow();
}

void RecordForm::LoadDropQueue(std::size_t index)
{
    const DropListDecl& drop = decl_.dropLists.at(index);
    DropQueue& queue = *dropQueues_.at(index);
    queue.entries.clear();
    Tables& t = tables();
    st::TableFile& lookup = t.file(drop.lookup);
    Record& lookupRecord = t.record(drop.lookup);
    const st::Key* key = drop.key.empty() ? nullptr : lookupRecord.findKey(drop.key);
    if (key)
        lookup.set(*key);
    else
        lookup.set();
    std::vector<st::FieldBase*> shown{lookupRecord.findField(drop.field)};
    for (const std::string& name : drop.moreFields)
        shown.push_back(lookupRecord.findField(name));
    {
        st::View view(lookup);
        view.setFilter(drop.filter);
        if (view.open() != st::NoError)
            ShowStockMessage0(36);
        for (;;) {
            const int code = view.next();
            if (code == st::RecordNotAvailable)
                break;
            if (code != st::NoError) {
                ShowStockMessage1(35, tableLabel(drop.lookup));
                closeForm();
                return;
            }
            std::vector<std::string> entry;
            for (const st::FieldBase* field : shown)
                entry.push_back(field ? withoutTrailingBlanks(runtime::valueToText(field->value())) : std::string());
            queue.entries.push_back(std::move(entry));
        }
        view.close();
    }
    if (!key || drop.sorted)
        std::stable_sort(queue.entries.begin(), queue.entries.end(), [](const auto& a, const auto& b) {
            return st::compareKeyTexts(a.front(), b.front()) < 0;
        });

    // An empty lookup table leaves the field as it was read: blanking it
    // would erase the stored value as soon as the form is saved.
    int selected = 0;
    if (!queue.entries.empty()) {
        const std::string current = withoutTrailingBlanks(runtime::valueToText(drop.formField.get()));
        if (current.empty() && drop.blankTakesFirst) {
            const std::vector<Value> before = fieldValues(record().fields());
            drop.formField.set(queue.entries.front().front());
            if (!drop.takenFirstIsChange)
                keepAsUnchanged(before);
            selected = 1;
        } else if (!current.empty()) {
            selected = queue.find(current);
        }
    }
    if (ui::Control* control = window().isOpen() ? window().control(drop.control) : nullptr) {
        control->display();
        control->setChoice(selected);
    }
}

void RecordForm::DropListAccepted(std::size_t index)
{
    const DropListDecl& drop = decl_.dropLists.at(index);
    const DropQueue& queue = *dropQueues_.at(index);
    const std::string typed = withoutTrailingBlanks(runtime::valueToText(drop.formField.get()));
    if (const int found = queue.find(typed)) {
        drop.formField.set(queue.entries[std::size_t(found - 1)].front());
        window().display(drop.control);
        return;
    }
    if (!drop.addForm)
        return;
    Tables& t = tables();
    t.file(drop.lookup).get(0);
    t.record(drop.lookup).clear();
    if (st::FieldBase* field = t.record(drop.lookup).findField(drop.field))
        field->setValue(typed);
    // The lookup form's answer is the list's own; the form's request and
    // response stay as they are.
    const std::int32_t answer = CallForm(InsertRecord, drop.addForm);
    if (answer == RequestCompleted) {
        LoadDropQueue(index);
        window().post(ui::EVENT::Accepted, drop.control);
    } else {
        selectField(drop.control);
    }
}

} // namespace core
