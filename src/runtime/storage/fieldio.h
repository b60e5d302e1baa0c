#pragma once
// Moving field values between record buffers and SQLite (storage layer only).

#include "runtime/storage/database.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

// A field's value as the table file stores it (DECIMAL as whole units).
runtime::Value storedValue(const FieldBase& field);
// A result column read as the field's type, in that form (a planted value
// of another type converted as SQLite converts it).
runtime::Value columnAsField(const FieldBase& field, const Query& query, int column);
// Sets a field from a result column in that form.
void loadField(FieldBase& field, const Query& query, int column);
// The same from a value kept in that form.
void loadField(FieldBase& field, const runtime::Value& value);

} // namespace runtime::storage
