#pragma once
// The SQLite schema of a table file, derived from its Record declaration.
//
// A table file holds one table "records": the record number "_rec" (never
// reused), the write counter "_version" that WATCH compares, then one column
// per field and memo under the field's original name, its type naming the
// declared kind and width ("TEXT STRING(20)"), so a file declared otherwise
// answers 47; files whose column types carry only the affinity ("TEXT") are
// still accepted and BUILD rewrites them in the current form. Every key is one index
// whose text columns carry the German collation unless the key is declared
// case-sensitive; SQLite closes every index with the record number, so keys
// with duplicates keep a stable order and a seek by (key, record number) is
// one index search. An optional key is a partial index without
// the records whose key fields are all blank or zero. The collator's version
// is kept in PRAGMA user_version. A filter lead adds one index per key it
// names: the lead field (with the collation an equality on it uses), then
// the key's fields, partial as the key is.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/storage/database.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

inline constexpr const char* kRecordsTable = "records";
inline constexpr const char* kRecordNumber = "\"_rec\"";
inline constexpr const char* kVersion = "\"_version\"";

struct TableSchema {
    struct Index {
        std::string name;
        std::string sql;
    };
    std::string table;
    std::vector<Index> indexes; // one per key, in declaration order
};

TableSchema schemaFor(const Record& record);
std::string indexName(const Key& key);
// The index that keeps `key` once more behind a filter lead's field.
std::string leadIndexName(const FilterLead& lead, const Key& key);

// The key whose index an equality on `field` can use: one that leads with
// the field, a key that keeps blank values preferred; nullptr when none.
const Key* keyLedBy(const FieldBase& field);

// A key field as ORDER BY and comparisons must name it to use its index.
std::string keyColumn(const Key& key, const FieldBase& field, std::string_view tableAlias = {});
// The condition of an optional key's partial index, "" for other keys.
std::string optionalCondition(const Key& key, std::string_view tableAlias = {});

// 0 when the file in `schema` ("main" or an attached alias) matches the
// declaration; 46 when only keys are missing or built with another collator;
// 47 when it was declared differently or holds anything else; 90 with
// *failure when SQLite cannot read it.
int verifySchema(Database& db, std::string_view schema, const Record& record, DriverFailure* failure);

// Creates tables and indexes in an empty database and stamps the collator.
int createSchema(Database& db, const Record& record);

} // namespace runtime::storage
