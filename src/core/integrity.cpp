#include "core/integrity.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "core/openchecked.h"
#include "core/stockmessages.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/collation.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/ui/dialogs.h"

namespace core {
namespace {

namespace st = runtime::storage;
namespace ui = runtime::ui;
using runtime::Value;
using st::FieldBase;
using st::TableFile;

enum class OnDelete { Clear, Delete, Keep };

struct Relation {
    TableId parent;
    const char* parentField;
    TableId child;
    const char* childField;
    const char* childKey;
    OnDelete onDelete;
};

constexpr Relation kRelations[] = {
#define KORV_RELATION_ENTRY(P, PFIELD, C, CFIELD, CKEY, ONDELETE) \
    {TableId::P, #PFIELD, TableId::C, #CFIELD, #CKEY, OnDelete::ONDELETE},
    KORV_RELATIONS(KORV_RELATION_ENTRY)
#undef KORV_RELATION_ENTRY
};

struct Member {
    TableId table;
    const char* updateKey; // "File": the place in the file
    const char* deleteKey;
    bool hasDelete;
};

constexpr Member kMembers[] = {
#define KORV_MEMBER_ENTRY(T, UPDATEKEY, DELETEKEY, HASDELETE) \
    {TableId::T, #UPDATEKEY, #DELETEKEY, std::string_view(#HASDELETE) == "Yes"},
    KORV_MEMBERS(KORV_MEMBER_ENTRY)
#undef KORV_MEMBER_ENTRY
};

// Every transaction names its relation tables in this one order, so two
// stations never wait for each other's files crosswise.
constexpr TableId kRelationOrder[] = {
    TableId::AdressAdress, TableId::AdressBank, TableId::AdressDates, TableId::AdressEMail, TableId::AdressFax,
    TableId::AdressPhone,  TableId::AdressUser, TableId::AdressWWW,   TableId::Adressen,    TableId::Ansprechpartner,
};

constexpr std::uint8_t kCollisionMessage38 = 1;

// What a call ends with when a step of it met damaged keys (46): no message
// of its own, nothing written; the caller offers the rebuild.
constexpr std::int32_t kKeysDamaged = -46;

// The file whose damaged keys ended the running update or delete, and
// whether their rebuild was offered in it already: a 46 after that is
// reported as any other failure.
struct DamagedKeys {
    std::string fileName;
    bool rebuildOffered = true;
};

DamagedKeys& damagedKeys()
{
    return runtime::ThreadData::current().slot<DamagedKeys>();
}

// KeepLastError for a failed step; true when it met damaged keys whose
// rebuild is yet to be offered (the caller then ends with kKeysDamaged).
bool keptForRebuild()
{
    DamagedKeys& damaged = damagedKeys();
    const bool rebuild = st::ERRORCODE() == st::KeyFileMustBeRebuilt && !damaged.rebuildOffered;
    if (rebuild)
        damaged.fileName = st::ERRORFILE();
    KeepLastError();
    return rebuild;
}

// Runs an update or delete. When it ended on damaged keys, which reading
// does not always notice, it offers their rebuild as opening does (No, or a
// rebuild that fails, ends the program) and then runs once more: a retry
// without the rebuild could only fail again.
std::int32_t rebuildingDamagedKeys(const std::function<std::int32_t()>& write)
{
    DamagedKeys& damaged = damagedKeys();
    damaged = DamagedKeys{{}, false};
    std::int32_t result = write();
    if (result == kKeysDamaged) {
        damaged.rebuildOffered = true;
        Tables& t = tables();
        // Closed on this thread meanwhile, as a relation file may be, it is
        // rebuilt all the same.
        for (int id = 0; id < CountedTableCount; ++id) {
            TableFile& file = t.file(TableId(id));
            if (file.name() == damaged.fileName) {
                RebuildDamagedKeys(file);
                break;
            }
        }
        result = write();
    }
    damaged = DamagedKeys{};
    return result;
}

const Member* memberOf(TableId table)
{
    for (const Member& member : kMembers)
        if (member.table == table)
            return &member;
    return nullptr;
}

const Relation* relationOf(TableId parent, TableId child)
{
    for (const Relation& relation : kRelations)
        if (relation.parent == parent && relation.child == child)
            return &relation;
    return nullptr;
}

bool isParent(TableId table)
{
    for (const Relation& relation : kRelations)
        if (relation.parent == table)
            return true;
    return false;
}

std::string label(TableId table)
{
    return std::string(tableLabel(table));
}

FieldBase& fieldOf(TableId table, const char* name)
{
    FieldBase* field = tables().record(table).findField(name);
    assert(field && "a relation names a field its table does not declare");
    return *field;
}

const st::Key& keyOf(TableId table, const char* name)
{
    const st::Key* key = tables().record(table).findKey(name);
    assert(key && "a relation names a key its table does not declare");
    return *key;
}

std::string_view withoutTrailingBlanks(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Values as the program compares them: texts blank-padded, letter case counts.
bool sameValue(const Value& left, const Value& right)
{
    if (runtime::valueIsText(left) && runtime::valueIsText(right))
        return withoutTrailingBlanks(std::get<std::string>(left)) == withoutTrailingBlanks(std::get<std::string>(right));
    return runtime::valueToNumber(left) == runtime::valueToNumber(right);
}

// The fields, then the memos, of a record buffer.
std::vector<Value> valuesOf(const st::Record& record)
{
    std::vector<Value> values;
    for (const auto* all : {&record.fields(), &record.memos()})
        for (const FieldBase* field : *all)
            values.push_back(field->value());
    return values;
}

bool sameValues(const std::vector<Value>& left, const std::vector<Value>& right)
{
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), sameValue);
}

// Tells whether two values fall into one run of a key: a key that ignores
// letter case compares texts with the key columns' own collation, so the run
// ends exactly where the index's run ends.
bool sameKeyRun(const st::Key& key, const Value& left, const Value& right)
{
    if (!key.ignoresCase() || !runtime::valueIsText(left) || !runtime::valueIsText(right))
        return sameValue(left, right);
    return st::compareKeyTexts(withoutTrailingBlanks(std::get<std::string>(left)),
               withoutTrailingBlanks(std::get<std::string>(right)))
        == 0;
}

runtime::VariableRef oldKeyOf(TableId parent)
{
    OldKeys& keys = oldKeys();
    switch (parent) {
    case TableId::AnredeTitel: return keys.OldKeyAnredeTitel;
    case TableId::Anrede: return keys.OldKeyAnrede;
    case TableId::AdressKategorie: return keys.OldKeyAdressKategorie;
    case TableId::Adressen: return keys.OldKeyAdressen;
    case TableId::AdressAddFields: return keys.OldKeyAdressAddFields;
    default: break;
    }
    assert(false && "a parent table without an old key value");
    return {};
}

void openRelationFiles(const std::vector<TableId>& relations)
{
    for (TableId table : relations)
        AcquireTable(table);
}

// LOGOUT over the table and its relation tables, in that order.
int startTransaction(TableId table, const std::vector<TableId>& relations)
{
    Tables& t = tables();
    std::vector<TableFile*> files{&t.file(table)};
    for (TableId relation : relations)
        files.push_back(&t.file(relation));
    return st::LOGOUT(TransactionWaitSeconds, files);
}

// A COMMIT that fails leaves nothing written (the storage layer rolls it
// back), so it must not be reported as success.
bool committed()
{
    return st::COMMIT() == st::NoError;
}

// Reads the run of the relation's child key that holds `value` and hands
// every record whose field equals `value` exactly to `act`. Records of the
// run that hold the value in other letter case are passed over, not taken
// for the end of the run: stopping there would leave the exact ones behind
// with a value that no longer exists.
std::int32_t walkRun(const Relation& relation, const Value& value, const std::function<std::int32_t()>& act)
{
    Tables& t = tables();
    TableFile& file = t.file(relation.child);
    FieldBase& field = fieldOf(relation.child, relation.childField);
    const st::Key& key = keyOf(relation.child, relation.childKey);
    t.record(relation.child).clear();
    field.setValue(value);
    file.setFrom(key);
    for (;;) {
        const int code = file.next();
        if (code == st::RecordNotAvailable)
            return ActionDone;
        if (code != st::NoError) {
            if (keptForRebuild())
                return kKeysDamaged;
            ShowStockMessage1(35, label(relation.child));
            return ActionFailed;
        }
        const Value read = field.value();
        if (!sameKeyRun(key, read, value))
            return ActionDone;
        if (!sameValue(read, value))
            continue;
        if (const std::int32_t result = act(); result != ActionDone)
            return result;
    }
}

// Rewrites the child records that hold `oldValue` with `newValue`, or
// blanks their linking field when there is none.
std::int32_t rewriteRun(const Relation& relation, const Value& oldValue, const std::optional<Value>& newValue)
{
    TableFile& file = tables().file(relation.child);
    FieldBase& field = fieldOf(relation.child, relation.childField);
    return walkRun(relation, oldValue, [&]() -> std::int32_t {
        CaptureOldKey(relation.child);
        if (newValue)
            field.setValue(*newValue);
        else
            field.clear();
        if (file.put() != st::NoError) {
            if (keptForRebuild())
                return kKeysDamaged;
            ShowStockMessage1(15, label(relation.child));
            return ActionFailed;
        }
        return ActionDone;
    });
}

std::int32_t cascadeKey(const Relation& relation)
{
    return rewriteRun(relation, oldKeyOf(relation.parent).get(), fieldOf(relation.parent, relation.parentField).value());
}

std::int32_t clearKey(const Relation& relation)
{
    return rewriteRun(relation, fieldOf(relation.parent, relation.parentField).value(), std::nullopt);
}

std::int32_t cascadeDelete(const Relation& relation)
{
    const Value parentKey = fieldOf(relation.parent, relation.parentField).value();
    TableFile& file = tables().file(relation.child);
    return walkRun(relation, parentKey, [&]() -> std::int32_t {
        if (file.del() != st::NoError) {
            if (keptForRebuild())
                return kKeysDamaged;
            ShowStockMessage1(17, label(relation.child));
            return ActionFailed;
        }
        return ActionDone;
    });
}

// The record to write or delete is gone (the transaction was rolled back
// when the error was kept): said in words of its own, not as an error to retry.
std::int32_t recordGone(TableId table)
{
    keptError() = {};
    ui::MESSAGE(RecordGoneMessage, RecordGoneCaption, ui::MessageIcon::Exclamation, ui::BUTTON::OK);
    CloseRelationFiles(table);
    return UpdateRecordGone;
}

} // namespace

OldKeys& oldKeys()
{
    return runtime::ThreadData::current().slot<OldKeys>();
}

std::vector<TableId> relationTables(TableId table)
{
    // Children, and their children in turn (a title reaches the address
    // entries through the addresses).
    std::vector<TableId> reached;
    std::vector<TableId> pending{table};
    while (!pending.empty()) {
        const TableId parent = pending.back();
        pending.pop_back();
        for (const Relation& relation : kRelations)
            if (relation.parent == parent && std::find(reached.begin(), reached.end(), relation.child) == reached.end()) {
                reached.push_back(relation.child);
                pending.push_back(relation.child);
            }
    }
    std::vector<TableId> ordered;
    for (TableId candidate : kRelationOrder)
        if (candidate != table && std::find(reached.begin(), reached.end(), candidate) != reached.end())
            ordered.push_back(candidate);
    return ordered;
}

void CloseRelationFiles(TableId table)
{
    for (TableId relation : relationTables(table))
        ReleaseTable(relation);
}

void CaptureOldKey(TableId table)
{
    for (const Relation& relation : kRelations)
        if (relation.parent == table) {
            oldKeyOf(table).set(fieldOf(table, relation.parentField).value());
            return;
        }
}

namespace {

std::int32_t updateRelated(TableId table, std::uint8_t flag, const std::function<bool()>& writeAllowed)
{
    const Member* member = memberOf(table);
    assert(member && "no update function for this table");
    if (!member)
        return UpdateFailed;
    Tables& t = tables();
    TableFile& file = t.file(table);
    const std::string tableLabel = label(table);
    const std::vector<TableId> relations = relationTables(table);

    openRelationFiles(relations);
    if (startTransaction(table, relations) != st::NoError) {
        const bool rebuild = keptForRebuild();
        if (!rebuild)
            ShowStockMessage(34, "Update", tableLabel);
        CloseRelationFiles(table);
        return rebuild ? kKeysDamaged : UpdateFailed;
    }
    if (writeAllowed && !writeAllowed()) {
        st::ROLLBACK();
        CloseRelationFiles(table);
        return UpdateRefused;
    }

    // Belongs to this call alone: a message box below lets other windows
    // run, and they may write the same table meanwhile.
    const bool inFileOrder = std::strcmp(member->updateKey, "File") == 0;
    const st::Key* positionKey = inFileOrder ? nullptr : &keyOf(table, member->updateKey);
    const std::string SavedRecordPosition = positionKey ? file.position(*positionKey) : file.position();

    if (file.put() != st::NoError) {
        if (keptForRebuild()) {
            CloseRelationFiles(table);
            return kKeysDamaged;
        }
        if (keptError().KeptErrorCode == st::RecordChangedByAnotherStation) {
            const st::Record& record = t.record(table);
            const std::vector<Value> meant = valuesOf(record);
            file.watch();
            const int reread = positionKey ? file.reget(*positionKey, SavedRecordPosition)
                                           : file.reget(SavedRecordPosition);
            const KeptError rereadError = errorToKeep();
            // Another station stored exactly what this one meant to: nothing
            // of either is lost, so there is nothing to tell.
            if (reread == st::NoError && sameValues(valuesOf(record), meant)) {
                keptError() = KeptError{};
                CloseRelationFiles(table);
                return UpdateWritten;
            }
            if (flag == kCollisionMessage38)
                ShowStockMessage0(38);
            else
                ShowStockMessage1(15, "Record Changed by Another Station");
            // The form then still shows the user's values, and the next save
            // is measured against the old read again (another 89).
            if (reread != st::NoError) {
                keptError() = rereadError;
                ShowStockMessage1(35, tableLabel);
            }
            CloseRelationFiles(table);
            return UpdateChangedElsewhere;
        }
        if (keptError().KeptErrorCode == st::RecordNotAvailable)
            return recordGone(table);
        ShowStockMessage1(15, tableLabel);
        CloseRelationFiles(table);
        return UpdateFailed;
    }

    if (isParent(table)) {
        for (const Relation& relation : kRelations) {
            if (relation.parent != table)
                continue;
            FieldBase& parentField = fieldOf(table, relation.parentField);
            if (sameValue(parentField.value(), oldKeyOf(table).get()))
                continue;
            if (const std::int32_t result = cascadeKey(relation); result != ActionDone) {
                st::ROLLBACK();
                fieldOf(relation.child, relation.childField).setValue(parentField.value());
                CloseRelationFiles(table);
                return result == kKeysDamaged ? kKeysDamaged : UpdateFailed;
            }
        }
    }

    if (!committed()) {
        const bool rebuild = keptForRebuild();
        if (!rebuild)
            ShowStockMessage1(15, tableLabel);
        CloseRelationFiles(table);
        return rebuild ? kKeysDamaged : UpdateFailed;
    }
    CloseRelationFiles(table);
    return UpdateWritten;
}

std::int32_t deleteRelated(TableId table)
{
    const Member* member = memberOf(table);
    assert(member && member->hasDelete && "no delete function for this table");
    if (!member || !member->hasDelete)
        return ActionFailed;
    Tables& t = tables();
    TableFile& file = t.file(table);
    const std::string tableLabel = label(table);
    const st::Key& positionKey = keyOf(table, member->deleteKey);
    const std::string position = file.position(positionKey);
    const std::vector<TableId> relations = relationTables(table);

    // Every failure below: its message (none for damaged keys, whose
    // rebuild the caller offers), the relation files released, nothing written.
    const auto failed = [&](const std::function<void()>& message) {
        const bool rebuild = keptForRebuild();
        if (!rebuild)
            message();
        CloseRelationFiles(table);
        return rebuild ? kKeysDamaged : ActionFailed;
    };
    openRelationFiles(relations);
    if (startTransaction(table, relations) != st::NoError)
        return failed([&] { ShowStockMessage(34, "Delete", tableLabel); });
    // The transaction works on the stored version of the record. When it is
    // gone, the buffer's key may meanwhile name another record whose
    // dependants must not be cleared or deleted.
    if (file.reget(positionKey, position) != st::NoError) {
        if (st::ERRORCODE() == st::RecordNotAvailable) {
            KeepLastError();
            return recordGone(table);
        }
        return failed([&] { ShowStockMessage1(17, tableLabel); });
    }

    for (const Relation& relation : kRelations) {
        if (relation.parent != table || relation.onDelete == OnDelete::Keep)
            continue;
        const std::int32_t result = relation.onDelete == OnDelete::Clear ? clearKey(relation) : cascadeDelete(relation);
        if (result != ActionDone) {
            st::ROLLBACK();
            CloseRelationFiles(table);
            return result == kKeysDamaged ? kKeysDamaged : ActionFailed;
        }
    }

    if (file.del() != st::NoError || !committed())
        return failed([&] { ShowStockMessage1(17, tableLabel); });
    CloseRelationFiles(table);
    return ActionDone;
}

} // namespace

std::int32_t UpdateRelated(TableId table, std::uint8_t flag, const std::function<bool()>& writeAllowed)
{
    return rebuildingDamagedKeys([&] { return updateRelated(table, flag, writeAllowed); });
}

std::int32_t DeleteRelated(TableId table)
{
    return rebuildingDamagedKeys([&] { return deleteRelated(table); });
}

std::int32_t CascadeKey(TableId parent, TableId child)
{
    const Relation* relation = relationOf(parent, child);
    assert(relation);
    return relation ? cascadeKey(*relation) : ActionFailed;
}

std::int32_t ClearKey(TableId parent, TableId child)
{
    const Relation* relation = relationOf(parent, child);
    assert(relation && relation->onDelete == OnDelete::Clear);
    return relation ? clearKey(*relation) : ActionFailed;
}

std::int32_t CascadeDelete(TableId parent, TableId child)
{
    const Relation* relation = relationOf(parent, child);
    assert(relation && relation->onDelete == OnDelete::Delete);
    return relation ? cascadeDelete(*relation) : ActionFailed;
}

} // namespace core
