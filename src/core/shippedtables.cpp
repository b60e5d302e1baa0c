/*
 * Turns the shipped tables' pipe-separated text into table files. readShippedContents reads a
 * stream line by line. It skips blank and "#" lines and maps the first remaining line's names to
 * record fields. For each later line it clears the record, sets every field through setChecked and
 * calls the caller's add callback. makeShippedTables walks the fixed list from shippedTables and
 * skips any file already present in the work folder. For each missing one, makeOne creates, opens
 * and fills it inside one transaction. Text errors surface as ShippedContentsError with the line
 * number, and storage errors as std::runtime_error.
 */
#include "core/shippedtables.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/tables.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/text/characters.h"

namespace core {
namespace {

using runtime::storage::FieldBase;
using runtime::storage::FieldType;

std::string trimmed(std::string_view text)
{
    // After the blanks go, a trailing carriage return or tab (a CR comes from CRLF line ends read
    // by getline) is peeled off and the text clipped again, so "abc \t\r" ends as "abc".
    text = runtime::text::clipLeft(text);
    text = runtime::text::clip(text);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\t'))
        text = runtime::text::clip(text.substr(0, text.size() - 1));
    return std::string(text);
}

std::vector<std::string> splitColumns(std::string_view line)
{
    std::vector<std::string> columns;
    std::size_t start = 0;
    while (true) {
        // A substr with npos takes the rest of the line. "A | B|" gives "A", "B" and an empty last
        // column, and a line with no bar gives one column.
        const std::size_t bar = line.find('|', start);
        columns.push_back(trimmed(line.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos)
            return columns;
        start = bar + 1;
    }
}

[[noreturn]] void fail(int lineNumber, const std::string& what)
{
    throw ShippedContentsError("line " + std::to_string(lineNumber) + ": " + what);
}

void setChecked(FieldBase& field, const std::string& text, int lineNumber)
{
    // Width is counted in characters against field.size(); a value that is too wide is an error
    // rather than being cut.
    if (field.isText()) {
        if (int(runtime::text::characterCount(text)) > field.size())
            fail(lineNumber, "\"" + text + "\" is wider than " + field.name() + " (" + std::to_string(field.size()) + ")");
        field.setValue(text);
        return;
    }
    // An empty value for a non-text field clears it rather than failing to parse.
    if (text.empty()) {
        field.clear();
        return;
    }
    // from_chars must consume the whole text, so "1.5x" or " 1" fails. The stored value is then
    // read back and compared within 1e-9·(1+|n|), so a value the field rounds or cannot hold is
    // rejected instead of being stored altered.
    if (field.type() == FieldType::Decimal || field.type() == FieldType::Real) {
        double number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size())
            fail(lineNumber, "\"" + text + "\" is not a number for " + field.name());
        field.setValue(number);
        if (std::abs(runtime::valueToNumber(field.value()) - number) > 1e-9 * (1 + std::abs(number)))
            fail(lineNumber, "\"" + text + "\" does not fit " + field.name());
        return;
    }
    // Every other type is parsed as a 64-bit integer; comparing the stored value with the parsed
    // one catches a number the field narrows.
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size())
        fail(lineNumber, "\"" + text + "\" is not a whole number for " + field.name());
    field.setValue(number);
    if (field.value() != runtime::Value(number))
        fail(lineNumber, "\"" + text + "\" does not fit " + field.name());
}

} // namespace

void readShippedContents(std::istream& in, runtime::storage::Record& record, const std::function<void()>& add)
{
    std::vector<FieldBase*> columns;
    bool haveHeader = false;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string text = trimmed(line);
        // The comment test uses the trimmed line, so an indented "#" counts. Columns are split
        // from the raw line, and splitColumns trims each one itself.
        if (text.empty() || text.front() == '#')
            continue;
        const std::vector<std::string> values = splitColumns(line);
        if (!haveHeader) {
            for (const std::string& name : values) {
                // The header fixes the column order, and every name must be a field of the record.
                FieldBase* field = record.findField(name);
                if (!field)
                    fail(lineNumber, "no field " + name + " in " + record.label());
                columns.push_back(field);
            }
            haveHeader = true;
            continue;
        }
        if (values.size() != columns.size())
            fail(lineNumber, std::to_string(values.size()) + " values for " + std::to_string(columns.size()) + " fields");
        // Cleared before each line so unnamed fields and the previous line's values do not carry
        // over.
        record.clear();
        for (std::size_t i = 0; i < columns.size(); ++i)
            setChecked(*columns[i], values[i], lineNumber);
        add();
    }
    // A stream holding only comments or blanks is rejected, even though it would add nothing.
    if (!haveHeader)
        throw ShippedContentsError("no line naming the fields");
}

const std::vector<ShippedTable>& shippedTables()
{
    // Built once on the first call. Each entry makes a fresh record object, so every table is
    // filled through its own record.
    static const std::vector<ShippedTable> tables = {
        {"LAND.txt", [] { return std::unique_ptr<runtime::storage::Record>(new Land); }},
        {"LSTPARAM.txt", [] { return std::unique_ptr<runtime::storage::Record>(new LstParam); }},
        {"DATETIME.txt", [] { return std::unique_ptr<runtime::storage::Record>(new DATETIME); }},
    };
    return tables;
}

namespace {

// Fills one new table file from its text; removes the file again on failure.
void makeOne(const std::filesystem::path& textPath, runtime::storage::Record& record)
{
    namespace st = runtime::storage;
    std::ifstream in(textPath);
    if (!in)
        throw std::runtime_error("cannot read " + textPath.string());

    st::TableFile file(record);
    // Any status other than NoError becomes an exception carrying the runtime's error and
    // file-error texts.
    auto check = [&](int code, const char* operation) {
        if (code != st::NoError)
            throw std::runtime_error(std::string(operation) + " " + record.fileName() + ": " + st::ERROR() + " " +
                                     st::FILEERROR());
    };
    try {
        check(file.create(), "creating");
        check(file.open(st::ReadWrite | st::DenyNone), "opening");
        // One transaction for the whole table: one sync instead of one per record.
        check(st::LOGOUT(1, {&file}), "starting the transaction on");
        readShippedContents(in, record, [&] { check(file.add(), "adding to"); });
        check(st::COMMIT(), "committing");
        check(file.close(), "closing");
    } catch (...) {
        st::ROLLBACK();
        file.close();
        st::TableFile::remove(record.fileName());
        throw;
    }
}

} // namespace

std::vector<std::string> makeShippedTables(const std::string& dataDir, const std::string& workDir)
{
    std::vector<std::string> created;
    for (const ShippedTable& shipped : shippedTables()) {
        std::unique_ptr<runtime::storage::Record> record = shipped.makeRecord();
        // The existence check uses the record's own file name inside workDir. A file already there
        // is skipped, not refreshed.
        const std::filesystem::path target = std::filesystem::path(workDir) / record->fileName();
        if (std::filesystem::exists(target))
            continue;
        // Retargeted before makeOne, so create, add and remove all act on the work-folder path.
        record->setFileName(target.string());
        makeOne(std::filesystem::path(dataDir) / shipped.textFile, *record);
        // Only files finished in this call are listed. Files finished before a later failure stay
        // on disk, while the exception replaces the list.
        created.push_back(target.string());
    }
    return created;
}

} // namespace core
