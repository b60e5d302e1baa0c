/*
 * Builds the SQLite statements for a table file from its Record declaration and checks an existing
 * file against them. schemaFor assembles the CREATE TABLE text and one CREATE INDEX per key and
 * per filter-lead key, and createSchema runs them and stamps the collator version. verifySchema
 * rebuilds the same texts and compares them one by one with the entries SQLite keeps in
 * sqlite_schema. keyColumn and optionalCondition are public so that queries name key columns and
 * partial-index conditions exactly as the indexes do; otherwise SQLite would not use those
 * indexes.
 */
#include "runtime/storage/schema.h"

#include <sqlite3.h>

#include <map>

#include "runtime/storage/collation.h"
#include "runtime/storage/errors.h"

namespace runtime::storage {
namespace {

// The column type names the declared kind and width after the word that
// gives SQLite the column's affinity, so a file declared with another width,
// type or number of places no longer matches ("TEXT STRING(20)").
std::string declaredType(const FieldBase& field)
{
    // Shared by the three text kinds: a width of 20 gives "(20)", so STRING becomes "TEXT
    // STRING(20)".
    const std::string size = "(" + std::to_string(field.size()) + ")";
    switch (field.type()) {
    case FieldType::Long: return "INTEGER LONG";
    case FieldType::Short: return "INTEGER SHORT";
    case FieldType::Byte: return "INTEGER BYTE";
    case FieldType::Real: return "REAL";
    case FieldType::Decimal:
        // A DECIMAL of size 9 with 2 places gives "INTEGER DECIMAL(9,2)". Because the places are
        // part of the text, a file declared with other places no longer matches.
        return "INTEGER DECIMAL(" + std::to_string(field.size()) + "," + std::to_string(field.places()) + ")";
    case FieldType::String: return "TEXT STRING" + size;
    case FieldType::CString: return "TEXT CSTRING" + size;
    case FieldType::Memo: return "TEXT MEMO" + size;
    }
    // Reached only for a type that none of the cases above names.
    return "BLOB";
}

// Files written before the declaration went into the column types carry
// only the affinity; they stay readable (BUILD brings them up to date).
std::string formerType(const FieldBase& field)
{
    // Whole numbers and DECIMAL fall to INTEGER, texts and memos to TEXT. This reproduces the
    // column types of older files exactly, so verifySchema can compare them as text.
    switch (field.type()) {
    case FieldType::Real: return "REAL";
    case FieldType::String:
    case FieldType::CString:
    case FieldType::Memo: return "TEXT";
    default: return "INTEGER";
    }
}

// One builder serves both forms, and only typeOf differs between them. verifySchema compares these
// texts character for character with what SQLite stored, so spacing and order here must not drift
// between the two forms.
std::string tableSql(const Record& record, std::string (*typeOf)(const FieldBase&))
{
    // AUTOINCREMENT makes SQLite keep the sqlite_sequence table, which verifySchema expects to
    // find in every file.
    std::string table = "CREATE TABLE " + quoteName(kRecordsTable) + "(" + kRecordNumber
        + " INTEGER PRIMARY KEY AUTOINCREMENT, " + kVersion + " INTEGER NOT NULL DEFAULT 0";
    // Every column is NOT NULL, with '' for text and 0 for numbers as its default. These are the
    // same blanks that optionalCondition treats as "no key value".
    auto addColumn = [&](const FieldBase* field) {
        table += ", " + quoteName(field->name()) + " " + typeOf(*field) + " NOT NULL DEFAULT "
            + (field->isText() ? "''" : "0");
    };
    // Fields come before memos. The select lists in table.cpp count columns in this same order.
    for (const FieldBase* field : record.fields())
        addColumn(field);
    for (const FieldBase* memo : record.memos())
        addColumn(memo);
    return table + ")";
}

// An empty alias gives the bare quoted name. An alias t gives t followed by "." and the quoted
// name, for use in joined queries.
std::string qualified(std::string_view alias, const FieldBase& field)
{
    std::string column = quoteName(field.name());
    return alias.empty() ? column : std::string(alias) + "." + column;
}

} // namespace

std::string indexName(const Key& key)
{
    // The key name is appended to a fixed prefix. Two keys with the same name would therefore
    // collide in sqlite_schema.
    return "key_" + key.name();
}

std::string leadIndexName(const FilterLead& lead, const Key& key)
{
    return "lead_" + lead.field().name() + "_" + key.name();
}

// Picks a key whose first field is this field. The first such key wins unless it is optional and a
// later one is not. Example: keys A (optional) and B (not optional), both led by the field, give
// B. Two non-optional keys give the first.
const Key* keyLedBy(const FieldBase& field)
{
    const Key* leading = nullptr;
    for (const Key* key : field.record().keys())
        if (!key->fields().empty() && key->fields().front() == &field && (!leading || (leading->optional() && !key->optional())))
            leading = key;
    return leading;
}

TableSchema schemaFor(const Record& record)
{
    TableSchema schema;
    schema.table = tableSql(record, declaredType);

    for (const Key* key : record.keys()) {
        // A unique key becomes a UNIQUE index, so SQLite itself rejects a second record with the
        // same key values. An optional key only does so among the rows its WHERE admits.
        std::string sql = std::string(key->unique() ? "CREATE UNIQUE INDEX " : "CREATE INDEX ")
            + quoteName(indexName(*key)) + " ON " + quoteName(kRecordsTable) + "(";
        bool first = true;
        for (const FieldBase* field : key->fields()) {
            if (!first)
                sql += ", ";
            first = false;
            // keyColumn adds the key's collation to text columns. A query must name the column the
            // same way to be served by this index.
            sql += keyColumn(*key, *field);
        }
        // SQLite ends every index with the record number: ties keep their order.
        sql += ")";
        // An optional key becomes a partial index, so records whose key fields are all blank or
        // zero are not in it at all.
        if (key->optional())
            sql += " WHERE " + optionalCondition(*key);
        schema.indexes.push_back({indexName(*key), sql});
    }
    for (const FilterLead* lead : record.filterLeads()) {
        const FieldBase& field = lead->field();
        // The lead compares as the equality of a filter compares it.
        const Key* equality = keyLedBy(field);
        for (const Key* key : lead->keys()) {
            std::string sql = "CREATE INDEX " + quoteName(leadIndexName(*lead, *key)) + " ON "
                + quoteName(kRecordsTable) + "(" + (equality ? keyColumn(*equality, field) : quoteName(field.name()));
            for (const FieldBase* keyField : key->fields())
                sql += ", " + keyColumn(*key, *keyField);
            sql += ")";
            if (key->optional())
                sql += " WHERE " + optionalCondition(*key);
            schema.indexes.push_back({leadIndexName(*lead, *key), sql});
        }
    }
    return schema;
}

std::string keyColumn(const Key& key, const FieldBase& field, std::string_view tableAlias)
{
    std::string column = qualified(tableAlias, field);
    if (field.isText())
        column += key.ignoresCase() ? std::string(" COLLATE ") + kKeyCollation : std::string(" COLLATE BINARY");
    return column;
}

std::string optionalCondition(const Key& key, std::string_view tableAlias)
{
    if (!key.optional())
        return {};
    std::string condition = "(";
    bool first = true;
    for (const FieldBase* field : key.fields()) {
        if (!first)
            condition += " OR ";
        first = false;
        condition += qualified(tableAlias, *field) + (field->isText() ? " <> ''" : " <> 0");
    }
    return condition + ")";
}

int verifySchema(Database& db, std::string_view schemaName, const Record& record, DriverFailure* failure)
{
    const TableSchema expected = schemaFor(record);
    // Both maps are keyed by "type name", for example "table records" and "index key_x". The value
    // is the exact CREATE text expected.
    std::map<std::string, std::string> wanted; // "type name" -> sql
    const std::string recordsEntry = "table " + std::string(kRecordsTable);
    wanted[recordsEntry] = expected.table;
    // This older form is accepted only for the records table itself. Indexes must match the
    // current texts.
    const std::string formerTable = tableSql(record, formerType);
    // SQLite creates sqlite_sequence itself with this exact text once an AUTOINCREMENT table
    // exists.
    wanted["table sqlite_sequence"] = "CREATE TABLE sqlite_sequence(name,seq)";
    std::map<std::string, std::string> wantedIndexes;
    for (const auto& index : expected.indexes)
        wantedIndexes["index " + index.name] = index.sql;

    const std::string schema = quoteName(schemaName);
    std::map<std::string, std::string> found;
    {
        // sqlite_schema lists every table, index, view and trigger of the file named by
        // schemaName.
        Query query(db, "SELECT type, name, sql FROM " + schema + ".sqlite_schema");
        if (!query.prepared()) {
            if (failure)
                *failure = db.lastFailure();
            return FileSystemError;
        }
        int rc;
        while ((rc = query.step()) == SQLITE_ROW)
            found[query.text(0) + " " + query.text(1)] = query.isNull(2) ? std::string("<none>") : query.text(2);
        if (rc != SQLITE_DONE) {
            if (failure)
                *failure = db.lastFailure();
            // Extended result codes carry the primary code in their low byte. A corrupt schema
            // read asks for a rebuild (46); any other failure is a file system error.
            return rc == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_CORRUPT ? KeyFileMustBeRebuilt : FileSystemError;
        }
    }
    bool keysMissing = false;
    // Each wanted entry must exist with the expected text and is erased once matched. Whatever is
    // still in found afterwards is not part of the declaration.
    for (const auto& [name, sql] : wanted) {
        auto it = found.find(name);
        if (it == found.end() || (it->second != sql && !(name == recordsEntry && it->second == formerTable)))
            return InvalidRecordDeclaration;
        found.erase(it);
    }
    // A missing index only marks the file for BUILD. An index that exists with other text means a
    // different declaration (47).
    for (const auto& [name, sql] : wantedIndexes) {
        auto it = found.find(name);
        if (it == found.end()) {
            keysMissing = true;
            continue;
        }
        if (it->second != sql)
            return InvalidRecordDeclaration;
        found.erase(it);
    }
    // Anything else - a trigger, a view, another table or index - is not ours.
    if (!found.empty())
        return InvalidRecordDeclaration;
    // Checked only after the foreign-entry test, so a file that is both foreign and missing keys
    // answers 47, not 46.
    if (keysMissing)
        return KeyFileMustBeRebuilt;

    // user_version holds the collator version that createSchema and BUILD stamp into the file.
    Query version(db, "PRAGMA " + schema + ".user_version");
    if (!version.prepared() || version.step() != SQLITE_ROW) {
        if (failure)
            *failure = db.lastFailure();
        return FileSystemError;
    }
    // Indexes sorted by another collator version are treated like missing keys: BUILD rebuilds
    // them.
    if (version.integer(0) != keyCollationVersion())
        return KeyFileMustBeRebuilt;
    return NoError;
}

int createSchema(Database& db, const Record& record)
{
    const TableSchema schema = schemaFor(record);
    // Stops at the first failing statement and returns its SQLite code. The shown callers wrap the
    // call in a BEGIN IMMEDIATE, so a failure leaves nothing half made.
    int rc = db.exec(schema.table);
    for (std::size_t i = 0; rc == SQLITE_OK && i < schema.indexes.size(); ++i)
        rc = db.exec(schema.indexes[i].sql);
    if (rc == SQLITE_OK)
        rc = db.exec("PRAGMA main.user_version=" + std::to_string(keyCollationVersion()));
    return rc;
}

} // namespace runtime::storage
