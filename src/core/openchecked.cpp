/*
 * Opens tables in the shared mode and recovers where it can. After FileIsAlreadyLocked it sends
 * Recover=10 and retries once. It creates and reopens a missing file, and rebuilds damaged keys
 * after the user agrees. Other failures show a stock message, and unrecovered cases halt.
 * AcquireTable and ReleaseTable keep a use counter per table in tables(), opening on the first
 * acquire and closing on the last release. TableUse applies the pair to a list of tables for one
 * scope. A test hook set through SetBeforeReopeningForTesting runs just before each reopen.
 */
#include "core/openchecked.h"

#include <cassert>

#include "core/stockmessages.h"
#include "runtime/storage/errors.h"
#include "runtime/ui/dialogs.h"

namespace core {

namespace st = runtime::storage;

namespace {

bool opened(int code)
{
    // FileAlreadyOpen counts as success, because the table is usable as it is.
    return code == st::NoError || code == st::FileAlreadyOpen;
}

std::function<void(const std::string&)>& beforeReopening()
{
    static std::function<void(const std::string&)> step;
    return step;
}

void aboutToReopen(const st::TableFile& table)
{
    // When no hook is set, nothing happens.
    if (beforeReopening())
        beforeReopening()(table.name());
}

} // namespace

void OpenChecked(st::TableFile& table)
{
    int code = table.open(SharedOpenMode);
    if (code == st::FileIsAlreadyLocked) {
        table.send("Recover=10");
        code = table.open(SharedOpenMode);
    }
    if (opened(code))
        return;

    switch (code) {
    case st::FileNotFound:
        // Another station that found it missing too may make it first: its
        // file is opened, never emptied. The fatal messages end the program;
        // the returns only make that plain.
        if (table.createIfMissing() != st::NoError) {
            ShowStockMessage1(4, table.name());
            return;
        }
        aboutToReopen(table);
        if (opened(table.open(SharedOpenMode)))
            return;
        ShowStockMessage1(5, table.name());
        return;
    case st::InvalidRecordDeclaration:
        ShowStockMessage1(1, table.name());
        return;
    case st::KeyFileMustBeRebuilt:
        // A declined or failed rebuild has already shown its message, so the function returns
        // without the disk-error halt.
        if (!RebuildDamagedKeys(table))
            return;
        aboutToReopen(table);
        if (opened(table.open(SharedOpenMode)))
            return;
        // The reopen after the rebuild failed, so control falls through to the disk-error message
        // and the halt.
        break;
    default:
        break;
    }
    ShowStockMessage1(30, table.name());
    runtime::ui::HALT(0, "Disk Error");
}

bool RebuildDamagedKeys(st::TableFile& table)
{
    // The fatal messages end the program; the returns only make that plain.
    if (ShowStockMessage1(2, table.name()) != ButtonYes)
        return false;
    if (table.build() != st::NoError) {
        ShowStockMessage1(3, table.name());
        return false;
    }
    return true;
}

void SetBeforeReopeningForTesting(std::function<void(const std::string& fileName)> step)
{
    beforeReopening() = std::move(step);
}

void AcquireTable(TableId id)
{
    Tables& t = tables();
    std::int32_t& counter = t.useCounter(id);
    if (counter == 0)
        OpenChecked(t.file(id));
    // The counter rises even when OpenChecked returned after a message, so the matching release
    // still balances it.
    ++counter;
}

void ReleaseTable(TableId id)
{
    Tables& t = tables();
    std::int32_t& counter = t.useCounter(id);
    assert(counter > 0 && "a table released more often than acquired");
    // The assert vanishes in release builds; this check keeps an extra release from pushing the
    // counter negative or closing the file twice.
    if (counter <= 0)
        return;
    if (--counter == 0)
        t.file(id).close();
}

TableUse::TableUse(std::initializer_list<TableId> ids)
{
    for (TableId id : ids) {
        AcquireTable(id);
        // Each id is recorded only after its acquire returns, so the destructor releases exactly
        // the tables acquired. An id listed twice is acquired and released twice.
        ids_.push_back(id);
    }
}

TableUse::~TableUse()
{
    for (TableId id : ids_)
        ReleaseTable(id);
}

} // namespace core
