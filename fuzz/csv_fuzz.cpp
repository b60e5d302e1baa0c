// The comma-separated reader over any file: every read ends, keeps the record
// buffer sound, and the bytes of all records add up to the file's size.
#include <cstdint>

#include "fuzzsupport.h"
#include "recordchecks.h"
#include "runtime/storage/csv.h"
#include "runtime/storage/errors.h"

namespace {
using namespace runtime::storage;
using fuzzsupport::expect;

// Holds one field of each kind, so a single file exercises every conversion. NAME (10) and KURZ
// (3) are narrow, so longer texts test the width limit.
struct Row : Record {
    Row() : Record("Row", "ROW", "") {}
    LongField NR{this, "NR"};
    StringField NAME{this, "NAME", 10};
    DecimalField BETRAG{this, "BETRAG", 7, 2};
    RealField FAKTOR{this, "FAKTOR"};
    ShortField KLEIN{this, "KLEIN"};
    ByteField WINZIG{this, "WINZIG"};
    CStringField KURZ{this, "KURZ", 3};
};

// Reads to the end; returns the number of records and adds up their bytes.
std::int64_t readAll(CsvFile& file, const Record& record, std::int64_t size, std::int64_t& bytes)
{
    std::int64_t records = 0;
    bytes = 0;
    int rc;
    // next() gives NoError for each record; any other code ends the loop, and that code must be
    // RecordNotAvailable.
    while ((rc = file.next()) == NoError) {
        fuzzsupport::expectRecordKept(record);
        expect(file.bytes() > 0, "a record takes bytes of the file");
        bytes += file.bytes();
        // Each record takes at least one byte, so more records than bytes would mean the reader is
        // not moving on. This bounds the loop.
        expect(++records <= size, "reading ends");
    }
    expect(rc == RecordNotAvailable, "reading ends at the end of the file, not with an error");
    expect(file.eof(), "the end is reported as the end");
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto content = fuzzsupport::bytes(data, size);
    Row row;
    row.setFileName(fuzzsupport::writeScratchFile("input.csv", content));
    CsvFile file(row);
    const int opened = file.open(ReadOnly | DenyNone);
    expect(opened == NoError || opened == InvalidRecordDeclaration, "a readable file opens or is not ours");
    // A file the declaration does not fit is an allowed outcome, and nothing more is checked for
    // it.
    if (opened != NoError)
        return 0;
    std::int64_t bytes = 0;
    const std::int64_t records = readAll(file, row, static_cast<std::int64_t>(size), bytes);
    if (records > 0)
        expect(bytes == static_cast<std::int64_t>(size), "the records' bytes add up to the file's size");
    else
        expect((content.substr(0, 3) == "\xEF\xBB\xBF" ? content.substr(3) : content).find_first_not_of("\r\n")
                   == std::string_view::npos,
               "a file without records holds only line ends");
    // set() starts the reading over, and the second pass must count the same records.
    expect(file.set() == NoError, "reading starts again");
    std::int64_t again = 0;
    expect(readAll(file, row, static_cast<std::int64_t>(size), again) == records, "a second reading finds the same records");
    file.close();
    return 0;
}
