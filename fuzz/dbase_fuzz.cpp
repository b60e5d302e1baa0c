// The dBase reader over any file, as dBase III and as dBase IV: a file opens
// only with the declaration's layout, every read ends and keeps the record
// buffer sound, and what was read is written and read back unchanged.
#include <cstdint>
#include <vector>

#include "fuzzsupport.h"
#include "recordchecks.h"
#include "runtime/storage/dbase.h"
#include "runtime/storage/errors.h"

namespace {
using namespace runtime::storage;
using fuzzsupport::expect;

struct Export : Record {
    Export() : Record("Export", "EXP", "") {}
    RealField NR{this, "ADRESSNR"};
    StringField NAME{this, "NAME", 20};
    LongField DATUM{this, "DATUM"};
    DecimalField BETRAG{this, "BETRAG", 7, 2};
    ShortField KLEIN{this, "KLEIN"};
    ByteField WINZIG{this, "WINZIG"};
    LongField ZAHL{this, "ZAHL"};
    CStringField KURZ{this, "KURZ", 4};
};

// The fields a file holds exactly (reals keep six decimals, dates only real days).
std::vector<Value> exactValues(const Export& r)
{
    return {r.NAME.value(), r.BETRAG.value(), r.KLEIN.value(), r.WINZIG.value(), r.ZAHL.value(), r.KURZ.value()};
}

// Bytes the code page leaves undefined read as C1 controls and are written as
// '?', like any character the code page lacks.
bool holdable(const Value& value)
{
    const std::string* text = std::get_if<std::string>(&value);
    return !text || windows1252ToUtf8(utf8ToWindows1252(*text)) == *text;
}

// A value for the failure message, bytes outside printable ASCII in hex.
std::string shown(const Value& value)
{
    std::string out = "\"";
    for (const unsigned char c : runtime::valueToText(value)) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out + "\"";
}

void readAs(DBaseFile::Version version, const std::string& path)
{
    Export record;
    record.setFileName(path);
    DBaseFile file(record, version);
    file.setDateFields({&record.DATUM});
    const int opened = file.open(ReadOnly | DenyNone);
    expect(opened == NoError || opened == InvalidRecordDeclaration, "a readable file opens or is not ours");
    if (opened != NoError)
        return;

    Export copy;
    copy.setFileName(fuzzsupport::scratchFolder() + "/copy.dbf");
    DBaseFile written(copy, version);
    written.setDateFields({&copy.DATUM});
    expect(written.create() == NoError && written.open() == NoError, "a copy is made");

    std::vector<std::vector<Value>> read;
    int rc;
    while ((rc = file.next()) == NoError) {
        fuzzsupport::expectRecordKept(record);
        expect(read.size() < file.records(), "reading ends after the file's records");
        read.push_back(exactValues(record));
        copy.assign(record);
        expect(written.add() == NoError, "what was read can be written");
    }
    expect(rc == RecordNotAvailable && file.eof(), "reading ends at the end of the file, not with an error");
    file.close();

    expect(written.set() == NoError, "the copy reads from its start");
    for (const auto& values : read) {
        expect(written.next() == NoError, "the copy holds every record");
        const std::vector<Value> again = exactValues(copy);
        for (std::size_t i = 0; i < values.size(); ++i)
            if (holdable(values[i]))
                expect(again[i] == values[i], "a record written and read back is unchanged: " + shown(values[i])
                                              + " became " + shown(again[i]));
    }
    expect(written.next() == RecordNotAvailable, "the copy holds no more records");
    written.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::writeScratchFile("input.dbf", fuzzsupport::bytes(data, size));
    readAs(DBaseFile::Version::DBase3, path);
    readAs(DBaseFile::Version::DBase4, path);
    return 0;
}
