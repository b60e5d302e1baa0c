#pragma once
// What every record buffer keeps, whatever a reader put into it: texts in
// valid UTF-8 within their width and without trailing blanks, decimals within
// their digits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"
#include "runtime/storage/exportfile.h"
#include "runtime/storage/record.h"
#include "runtime/text/characters.h"

namespace fuzzsupport {

inline void expectRecordKept(const runtime::storage::Record& record)
{
    using namespace runtime::storage;
    for (const FieldBase* field : record.fields()) {
        if (field->isText()) {
            const std::string text = std::get<std::string>(field->value());
            expect(isValidUtf8(text), "a read text is valid UTF-8");
            expect(runtime::text::characterCount(text) <= static_cast<std::size_t>(field->size()),
                   "a read text fits its field");
            expect(text.empty() || text.back() != ' ', "a read text has no trailing blanks");
        } else if (field->type() == FieldType::Decimal) {
            std::int64_t limit = 1;
            for (int i = 0; i < field->size(); ++i)
                limit *= 10;
            const std::int64_t units = static_cast<const DecimalField*>(field)->units();
            expect(units < limit && units > -limit, "a read decimal keeps within its digits");
        }
    }
}

} // namespace fuzzsupport
