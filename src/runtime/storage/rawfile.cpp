/*
 * Reads and writes one Record's non-memo fields as fixed-length binary records at any byte offset
 * of a file. checkDeclaration, run by create and open, sums each field's width into recordLength_.
 * recordBytes encodes the fields into that many bytes and readRecord decodes them back, both
 * walking the fields in declaration order with bytesOf as the stride. get and next read, while put
 * and both add forms write. They share position_, nextPosition_, eof_, bytes_ and the short-read
 * mark, so that a record read short at the end is written back no longer than it was. get, put and
 * both add forms refuse with EBADF unless the file is open, and the writes also unless it is
 * writable.
 */
#include "runtime/storage/rawfile.h"

#include <cerrno>
#include <cstring>

#include "runtime/storage/errors.h"

namespace runtime::storage {
namespace {

// Width in the raw record: text fields take their declared width in bytes and memos nothing, so a
// record of STRING(10), LONG and DECIMAL is 10 + 4 + 8 = 22 bytes.
int bytesOf(const FieldBase& field)
{
    switch (field.type()) {
    case FieldType::String:
    case FieldType::CString: return field.size();
    case FieldType::Long: return 4;
    case FieldType::Short: return 2;
    case FieldType::Byte: return 1;
    case FieldType::Real:
    case FieldType::Decimal: return 8;
    case FieldType::Memo: return 0;
    }
    // Reached only for a value outside the enumerators, which then counts as zero bytes.
    return 0;
}

template <class T>
void appendLittleEndian(std::string& out, T value)
{
    // The value's bytes are copied into a 64-bit word and then emitted from its lowest eight bits
    // upward, sizeof value bytes in all: 8 for a double, 2 for a SHORT.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    for (std::size_t i = 0; i < sizeof value; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

template <class T>
T fromLittleEndian(const char* data)
{
    // Rebuilds the number from sizeof(T) bytes, the first being the least significant, then copies
    // that bit pattern into T; data must hold at least that many bytes.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= std::uint64_t(static_cast<unsigned char>(data[i])) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

RawFile::RawFile(Record& record) : record_(record) {}

int RawFile::checkDeclaration()
{
    // Reset first, so a refused declaration leaves a length of zero.
    recordLength_ = 0;
    // Memos have no place in the raw layout, and a record without fields would have length zero,
    // so both are refused.
    if (!record_.memos().empty() || record_.fields().empty())
        return setError(InvalidRecordDeclaration);
    for (const FieldBase* field : record_.fields())
        recordLength_ += bytesOf(*field);
    return NoError;
}

std::string RawFile::recordBytes() const
{
    std::string out;
    out.reserve(static_cast<std::size_t>(recordLength_));
    for (const FieldBase* field : record_.fields()) {
        switch (field->type()) {
        case FieldType::String:
        case FieldType::CString: {
            // Text is padded with blanks or cut to the declared width in bytes, so the value "AB"
            // in a STRING(4) is written as "AB" plus two blanks.
            std::string text = std::get<std::string>(field->value());
            text.resize(static_cast<std::size_t>(field->size()), ' ');
            out += text;
            break;
        }
        // The 64-bit runtime value is narrowed to the field's width before it is encoded.
        case FieldType::Long: appendLittleEndian(out, static_cast<std::int32_t>(std::get<std::int64_t>(field->value()))); break;
        case FieldType::Short: appendLittleEndian(out, static_cast<std::int16_t>(std::get<std::int64_t>(field->value()))); break;
        case FieldType::Byte: out.push_back(static_cast<char>(std::get<std::int64_t>(field->value()))); break;
        case FieldType::Real: appendLittleEndian(out, static_cast<const RealField*>(field)->get()); break;
        // A DECIMAL is stored as its integer count of smallest units, not as a double.
        case FieldType::Decimal: appendLittleEndian(out, static_cast<const DecimalField*>(field)->units()); break;
        case FieldType::Memo: break;
        }
    }
    return out;
}

void RawFile::readRecord(const std::string& data)
{
    // data must hold recordLength_ bytes; at moves on by each field's width, with memos counting
    // zero.
    const char* at = data.data();
    for (FieldBase* field : record_.fields()) {
        switch (field->type()) {
        case FieldType::String:
        case FieldType::CString:
            // The padded text goes through setValue, so the trailing blanks are dropped again on
            // the way in.
            field->setValue(std::string(at, static_cast<std::size_t>(field->size())));
            break;
        case FieldType::Long: field->setValue(std::int64_t{fromLittleEndian<std::int32_t>(at)}); break;
        case FieldType::Short: field->setValue(std::int64_t{fromLittleEndian<std::int16_t>(at)}); break;
        // BYTE is read unsigned, giving 0 to 255.
        case FieldType::Byte: field->setValue(std::int64_t{static_cast<unsigned char>(*at)}); break;
        case FieldType::Real: field->setValue(fromLittleEndian<double>(at)); break;
        case FieldType::Decimal: static_cast<DecimalField*>(field)->setUnits(fromLittleEndian<std::int64_t>(at)); break;
        case FieldType::Memo: break;
        }
        at += bytesOf(*field);
    }
}

int RawFile::create()
{
    ErrorFileScope errorFile(record_.fileName());
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    // The declaration is checked before the disk is touched, so a record with memos never creates
    // a file.
    if (const int e = checkDeclaration())
        return e;
    return createEmptyFile(record_.fileName());
}

int RawFile::open(int access)
{
    ErrorFileScope errorFile(record_.fileName());
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    if (const int e = checkDeclaration())
        return e;
    std::int64_t size = 0;
    if (const int e = file_.open(record_.fileName(), access, &size))
        return e;
    // Right after OPEN, bytes_ holds the file size; later reads and writes replace it with their
    // own byte counts.
    bytes_ = size;
    position_ = nextPosition_ = 0;
    shortReadPosition_ = -1;
    eof_ = false;
    return clearError();
}

int RawFile::close()
{
    ErrorFileScope errorFile(record_.fileName());
    if (const int e = file_.close())
        return e;
    return clearError();
}

int RawFile::get(std::int64_t position)
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen())
        return setSystemError(EBADF);
    if (position < 0)
        return setError(RecordNotAvailable);
    std::string data(static_cast<std::size_t>(recordLength_), ' ');
    std::size_t got = 0;
    if (const int e = file_.readAt(position, data.data(), data.size(), got))
        return e;
    // Nothing at this position: the fields keep their values and only eof_ is raised.
    if (got == 0) {
        eof_ = true;
        return setError(RecordNotAvailable);
    }
    // readAt leaves the bytes past the end untouched: they stay blank.
    readRecord(data);
    position_ = position;
    nextPosition_ = position + recordLength_;
    bytes_ = static_cast<std::int64_t>(got);
    // A read of fewer bytes than a record marks this position. For example, after reading 100
    // bytes of a 256-byte record, a put here writes back only those 100 bytes.
    shortReadPosition_ = got < data.size() ? position : -1;
    shortReadLength_ = got;
    std::int64_t size = 0;
    if (const int e = file_.size(size))
        return e;
    // eof_ is measured against the current file size, which may have changed since OPEN.
    eof_ = nextPosition_ >= size;
    return clearError();
}

int RawFile::write(std::int64_t position, std::size_t length)
{
    // Callers set the error file scope, which this helper does not. It leaves nextPosition_ alone,
    // so next continues from the last read.
    if (!file_.isOpen() || !file_.writable())
        return setSystemError(EBADF);
    if (position < 0)
        return setError(RecordNotAvailable);
    const std::string data = recordBytes();
    // Only the first length bytes of the encoded record are written; a length above the record
    // length writes the whole record.
    if (const int e = file_.writeAt(position, std::string_view(data).substr(0, length)))
        return e;
    position_ = position;
    bytes_ = static_cast<std::int64_t>(length);
    return clearError();
}

int RawFile::put(std::int64_t position)
{
    ErrorFileScope errorFile(record_.fileName());
    // Only a put at the exact position of the last short read is shortened; anywhere else the full
    // record is written.
    const std::size_t length = position == shortReadPosition_ ? shortReadLength_ : static_cast<std::size_t>(recordLength_);
    return write(position, length);
}

int RawFile::add(std::int64_t position)
{
    ErrorFileScope errorFile(record_.fileName());
    const int result = write(position, static_cast<std::size_t>(recordLength_));
    // A full write at the short-read position makes that record whole, so later puts there write
    // all of it.
    if (!result && position == shortReadPosition_)
        shortReadPosition_ = -1; // the record is whole now
    return result;
}

int RawFile::add()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen() || !file_.writable())
        return setSystemError(EBADF);
    // The offset is taken before appending, so position_ names the record just added.
    const std::int64_t at = file_.appendOffset();
    if (const int e = file_.append(recordBytes()))
        return e;
    position_ = at;
    bytes_ = recordLength_;
    return clearError();
}

int RawFile::set(std::int64_t position)
{
    ErrorFileScope errorFile(record_.fileName());
    // Only moves the cursor, and nothing is read until next; a negative position starts at 0.
    nextPosition_ = position < 0 ? 0 : position;
    eof_ = false;
    return clearError();
}

int RawFile::next()
{
    ErrorFileScope errorFile(record_.fileName());
    // Each successful get advances nextPosition_ by one record length, so repeated calls walk the
    // file record by record until a read finds nothing.
    return get(nextPosition_);
}

int RawFile::stream()
{
    ErrorFileScope errorFile(record_.fileName());
    return file_.stream();
}

int RawFile::flush()
{
    ErrorFileScope errorFile(record_.fileName());
    return file_.endStreaming();
}

int RawFile::remove()
{
    ErrorFileScope errorFile(record_.fileName());
    // A file this object holds open is not deleted.
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    return removeFile(record_.fileName());
}

} // namespace runtime::storage
