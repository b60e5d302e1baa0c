#pragma once
// The active transaction of a station (internal to the storage layer).
//
// One connection whose main database is the first participating table file
// by path; the others are attached to it in path order as "f1".."f10", so
// every station takes the files' locks in the same order. The tables'
// operations run on it until COMMIT or ROLLBACK.

#include <memory>
#include <vector>

#include "runtime/storage/database.h"
#include "runtime/storage/table.h"

namespace runtime::storage {

struct Station::Transaction {
    std::unique_ptr<Database> db;
    std::vector<TableFile*> tables;
};

} // namespace runtime::storage
