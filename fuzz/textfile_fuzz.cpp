// The line text reader over any file, with a field as wide as the program's
// and a narrow one that splits long lines: every read ends, keeps the record
// buffer sound, and the records' bytes add up to the file's size.
#include <cstdint>

#include "fuzzsupport.h"
#include "recordchecks.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/textfile.h"

namespace {
using namespace runtime::storage;
using fuzzsupport::expect;

struct Line : Record {
    explicit Line(int width) : Record("Line", "LINE", ""), ZEILE(this, "ZEILE", width) {}
    StringField ZEILE;
};

void readAll(std::string_view content, const std::string& path, int width)
{
    Line line(width);
    line.setFileName(path);
    TextFile file(line);
    expect(file.open(ReadOnly | DenyNone) == NoError, "a text file opens");
    const auto size = static_cast<std::int64_t>(content.size());
    std::int64_t records = 0, bytes = 0;
    int rc;
    while ((rc = file.next()) == NoError) {
        fuzzsupport::expectRecordKept(line);
        bytes += file.bytes();
        expect(++records <= size, "reading ends");
    }
    expect(rc == RecordNotAvailable && file.eof(), "reading ends at the end of the file, not with an error");
    // A lone end-of-file character after the last line end is no line.
    const bool closingMark = !content.empty() && content.back() == '\x1A'
                             && (content.size() == 1 || content[content.size() - 2] == '\n'
                                 || content[content.size() - 2] == '\r');
    if (records > 0)
        expect(bytes == size - (closingMark ? 1 : 0), "the records' bytes add up to the file's size");
    else
        expect(content.empty() || content == "\xEF\xBB\xBF" || content == "\x1A", "only an empty text has no lines");
    file.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto content = fuzzsupport::bytes(data, size);
    const std::string path = fuzzsupport::writeScratchFile("input.txt", content);
    readAll(content, path, 255);
    readAll(content, path, 7);
    return 0;
}
