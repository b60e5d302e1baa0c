#pragma once
// Guarded opening of the program's tables and the per-thread use counts.
//
// No code opens a table directly. The first user of a table on a thread opens
// it through OpenChecked, every user adds one to the table's use counter, and
// the last one to release it closes it:
//
//   AcquireTable(TableId::Adressen);   // opens on the first use on this thread
//   ...
//   ReleaseTable(TableId::Adressen);   // closes when the count returns to 0
//
// OpenChecked returns only with the table open: a missing file is created
// empty, a file locked elsewhere is retried once after "Recover=10", damaged
// keys are rebuilt when the user agrees; every failure it cannot mend is
// reported by a stock message and ends the program.

#include <functional>
#include <string>

#include "core/tables.h"
#include "runtime/storage/table.h"

namespace core {

// Read and write, others denied nothing.
inline constexpr int SharedOpenMode = runtime::storage::ReadWrite | runtime::storage::DenyNone;

void OpenChecked(runtime::storage::TableFile& table);

// Damaged keys (error 46), found at opening or by a later read of an open
// table: asks whether to rebuild them (stock message 2) and rebuilds them.
// Returns true when the keys are whole again, an open table still open; No,
// or a rebuild that fails (stock message 3), ends the program.
bool RebuildDamagedKeys(runtime::storage::TableFile& table);

// Runs when OpenChecked has created a missing file or rebuilt its keys and is
// about to open it again, with the file's name: the moment at which another
// station can take the file away, which tests must be able to reproduce.
// Empty by default.
void SetBeforeReopeningForTesting(std::function<void(const std::string& fileName)> step);

// The use-count protocol on the running thread.
void AcquireTable(TableId id);
void ReleaseTable(TableId id);

// Acquires tables for a scope and releases them, in the same order, at its end.
class TableUse {
public:
    explicit TableUse(std::initializer_list<TableId> ids);
    ~TableUse();
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;

private:
    std::vector<TableId> ids_;
};

} // namespace core
