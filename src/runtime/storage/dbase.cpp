/*
 * Writes and reads dBase table files whose columns come from a record declaration's fields.
 * buildLayout turns the fields into columns and the header and record lengths, and create and open
 * both call it first. headerBytes, putRecord and readRecord then convert between those columns and
 * the file's bytes. create writes an empty table and leaves it closed, so open must follow before
 * add or next; open checks the stored header against the layout and works out the record count.
 * add appends through the FileHandle's buffer and leaves the count pending (dirty_) until
 * writeHeaderAndEnd puts count, date and end marker on disk, which close and flush do, and add
 * does at once unless streaming.
 */
#include "runtime/storage/dbase.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <ctime>
#include <cstring>

#include "runtime/storage/errors.h"

namespace runtime::storage {
namespace {

// The version byte and end bytes that headerBytes writes and open checks; 254 bounds a text
// column's width, which the header stores in one byte.
constexpr unsigned char kVersionNoMemo = 0x03;
constexpr unsigned char kLanguageDriver1252 = 0x57;
constexpr unsigned char kFieldsEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr int kMaxTextWidth = 254;

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March so that a leap day falls at the end of the counted year; era is a
    // 400-year cycle of 146097 days, floored for negative years. Example for 1 January 1970: y
    // becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes daysFromCivil step by step: splits off 400-year eras, finds the year of the era and the
// March-based day of year, and turns month numbers past December into January and February of the
// next year, hence the +1 on the year when month <= 2.
void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Day number 0 of a date column: a stored day n is written as the calendar date kDayZero + n, so
// day 1 is written as 18001229.
const std::int64_t kDayZero = daysFromCivil(1800, 12, 28);

// Writes into bytes the caller has already sized; header offsets are fixed by the format, so
// nothing is appended.
void putLe16(std::string& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void putLe32(std::string& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Read back the little-endian counts open checks in a stored header; le32 widens each byte before
// shifting so the top byte lands in an unsigned type.
unsigned le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Column names are plain ASCII in upper case: umlauts become two letters,
// anything else outside ASCII an underscore.
std::string columnName(const std::string& fieldName)
{
    std::string out;
    // Converted to Windows-1252 first so each accented letter is one byte the switch can match:
    // "Größe" gives G, R, OE, SS, E, that is "GROESSE".
    const std::string bytes = utf8ToWindows1252(fieldName);
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        switch (code) {
        case 0xC4: case 0xE4: out += "AE"; break;
        case 0xD6: case 0xF6: out += "OE"; break;
        case 0xDC: case 0xFC: out += "UE"; break;
        case 0xDF: out += "SS"; break;
        default:
            if (code >= 'a' && code <= 'z')
                out.push_back(static_cast<char>(code - 'a' + 'A'));
            else if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == '_')
                out.push_back(c);
            else
                out.push_back('_');
        }
    }
    // A descriptor has 11 name bytes including a terminating zero, so 10 characters at most;
    // cutting can make two names equal, which buildLayout refuses.
    if (out.size() > 10)
        out.resize(10);
    return out;
}

// A number at the right of its column, or asterisks when it is too wide.
void putRightAligned(char* to, std::string_view text, std::size_t width)
{
    // Example: "42" in width 6 gives four blanks then "42"; a seven-character text in width 6
    // gives six asterisks.
    if (text.size() > width) {
        std::memset(to, '*', width);
        return;
    }
    std::memset(to, ' ', width - text.size());
    std::memcpy(to + (width - text.size()), text.data(), text.size());
}

std::string integerText(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Fewer decimals before asterisks: the whole part is what matters.
std::string realText(double value, int width, int decimals)
{
    // NaN and infinities have no digits a number column can hold, so they are written as 0.
    if (!std::isfinite(value))
        value = 0;
    if (value == 0)
        value = 0; // no "-0.000000"
    char buffer[400];
    // Tries the declared places, then one fewer each time. Example with width 20 and 6 decimals
    // for 1e16: "10000000000000000.000000" is 24 wide, and only 2 places, "10000000000000000.00",
    // fit the 20.
    for (int places = decimals; places >= 0; --places) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
        const std::size_t length = static_cast<std::size_t>(result.ptr - buffer);
        if (result.ec == std::errc() && static_cast<int>(length) <= width)
            return std::string(buffer, length);
    }
    // One more than width, so putRightAligned finds it too wide and fills the column with
    // asterisks.
    return std::string(static_cast<std::size_t>(width) + 1, '*');
}

// Blanks and zero bytes both count as padding on either side.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

} // namespace

DBaseFile::DBaseFile(Record& record, Version version) : record_(record), version_(version) {}

DBaseFile::~DBaseFile()
{
    // Closing on the way out must not overwrite the thread's last error.
    if (!isOpen())
        return;
    // Saved before close(), whose own ErrorFileScope and clearError replace the thread's state,
    // then put back as it was.
    const int code = ERRORCODE();
    std::string driverCode = FILEERRORCODE(), driverText = FILEERROR();
    close();
    setError(code, std::move(driverCode), std::move(driverText));
}

void DBaseFile::setDateFields(std::initializer_list<const FieldBase*> fields)
{
    // Kept as pointers and compared by identity in buildLayout, so they must be fields of record_;
    // they take effect at the next create or open.
    dateFields_.assign(fields.begin(), fields.end());
}

int DBaseFile::buildLayout()
{
    // Cleared first so that a refused declaration leaves no columns of an earlier layout.
    columns_.clear();
    if (!record_.memos().empty() || record_.fields().empty())
        return setError(InvalidRecordDeclaration);
    // The field-count limit by version: 128 for dBase III, 255 for dBase IV.
    const std::size_t maxFields = version_ == Version::DBase3 ? 128 : 255;
    if (record_.fields().size() > maxFields)
        return setError(InvalidRecordDeclaration);
    int length = 1; // the deletion flag
    for (FieldBase* field : record_.fields()) {
        // Every column starts as a numeric N column without decimals; the switch sets what
        // differs.
        Column column{field, columnName(field->name()), 'N', 0, 0};
        // A date must be a LONG, as only a day number is written as YYYYMMDD.
        const bool date = std::find(dateFields_.begin(), dateFields_.end(), field) != dateFields_.end();
        if (date && field->type() != FieldType::Long)
            return setError(InvalidRecordDeclaration);
        switch (field->type()) {
        case FieldType::String:
        case FieldType::CString:
            // The width is stored in one header byte; 1 to 254 keeps it nonzero and within that
            // byte.
            if (field->size() < 1 || field->size() > kMaxTextWidth)
                return setError(InvalidRecordDeclaration);
            column.type = 'C';
            column.width = field->size();
            break;
        case FieldType::Long:
            if (date)
                column.type = 'D', column.width = 8;
            else
                column.width = 11;
            break;
        case FieldType::Short: column.width = 6; break;
        case FieldType::Byte: column.width = 3; break;
        case FieldType::Decimal:
            // The size digits plus one for the sign and one for the point when there are places:
            // DECIMAL(7, 2) gives N 9.2, DECIMAL(5, 0) gives N 6.0.
            column.width = field->size() + 1 + (field->places() > 0 ? 1 : 0);
            column.decimals = field->places();
            break;
        case FieldType::Real:
            if (version_ == Version::DBase3)
                column.width = 19;
            else
                column.type = 'F', column.width = 20;
            column.decimals = 6;
            break;
        case FieldType::Memo: return setError(InvalidRecordDeclaration);
        }
        // An empty field name gives an empty column name, which is refused.
        if (column.name.empty())
            return setError(InvalidRecordDeclaration);
        // Names are compared after conversion: fields "a-b" and "a_b" both become "A_B", so the
        // second is refused.
        for (const Column& other : columns_)
            if (other.name == column.name)
                return setError(InvalidRecordDeclaration);
        length += column.width;
        columns_.push_back(std::move(column));
    }
    // Example with three columns of widths 10, 11 and 9: record length 1 + 30 = 31 and header
    // length 32 + 96 + 1 = 129, the last byte being the 0Dh terminator.
    recordLength_ = length;
    headerLength_ = 32 + 32 * static_cast<int>(columns_.size()) + 1;
    return NoError;
}

std::string DBaseFile::headerBytes() const
{
    // Zero-filled, so unset header bytes and each name's terminating zero come out as zeros.
    std::string header(static_cast<std::size_t>(headerLength_), '\0');
    header[0] = static_cast<char>(kVersionNoMemo);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts years since 1900 and is stored as it is, reduced modulo 256 to fit its byte.
    header[1] = static_cast<char>(local.tm_year % 256);
    header[2] = static_cast<char>(local.tm_mon + 1);
    header[3] = static_cast<char>(local.tm_mday);
    // The count of records written so far, which open checks against the file's size.
    putLe32(header, 4, count_);
    putLe16(header, 8, static_cast<unsigned>(headerLength_));
    putLe16(header, 10, static_cast<unsigned>(recordLength_));
    header[29] = static_cast<char>(kLanguageDriver1252);
    std::size_t at = 32;
    for (const Column& column : columns_) {
        // Per descriptor the name starts at offset 0, the type is at 11, the width at 16 and the
        // decimals at 17; the other bytes stay zero.
        std::copy(column.name.begin(), column.name.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
        header[at + 11] = column.type;
        header[at + 16] = static_cast<char>(column.width);
        header[at + 17] = static_cast<char>(column.decimals);
        at += 32;
    }
    // at is now 32 + 32 × columns, which is headerLength_ − 1, the header's last byte.
    header[at] = static_cast<char>(kFieldsEnd);
    return header;
}

std::size_t DBaseFile::recordBound() const
{
    // A text goes where its column starts and may run over it before it is
    // cut: room for the longest beyond the record.
    std::size_t longest = 0;
    // Only C columns can run past their width; numbers and dates are written at exactly their
    // width. The UTF-8 byte length bounds the converted length, as conversion writes at most one
    // byte per input byte.
    for (const Column& column : columns_)
        if (column.type == 'C')
            longest = std::max(longest, static_cast<const StringField&>(*column.field).view().size());
    return static_cast<std::size_t>(recordLength_) + longest;
}

char* DBaseFile::putRecord(char* to) const
{
    *to++ = ' ';
    // Columns go in declaration order, each starting where the previous one ends, so bytes a text
    // writes past its column are overwritten by the next column; those of the last column lie
    // beyond the record.
    for (const Column& column : columns_) {
        const FieldBase& field = *column.field;
        const std::size_t width = static_cast<std::size_t>(column.width);
        switch (column.type) {
        case 'C': {
            // Converted where it goes, then cut to the column or padded.
            const std::string_view text = static_cast<const StringField&>(field).view();
            // nullptr means the text holds a character from U+0300 on, which may compose with the
            // one before it.
            char* end = putWindows1252(to, text, false, false);
            if (!end) {
                // A text to compose first (seldom).
                const std::string converted = utf8ToWindows1252(text);
                // Only here is the copy cut to the width, since converted lies outside the record.
                end = std::copy_n(converted.data(), std::min(converted.size(), width), to);
            }
            // A shorter text is padded with blanks to the width; a longer one is cut where the
            // next column starts.
            if (end < to + width)
                std::memset(end, ' ', static_cast<std::size_t>(to + width - end));
            break;
        }
        case 'D': {
            const std::int64_t day = std::get<std::int64_t>(field.value());
            // Day 0 and negative day numbers are written as a blank date, which readRecord reads
            // back as 0.
            if (day <= 0) {
                std::memset(to, ' ', width);
            } else {
                int y, m, d;
                civilFromDays(kDayZero + day, y, m, d);
                char buffer[16];
                // A positive day lies after day zero, so the year has four digits and the format
                // gives exactly the eight characters copied; the buffer also holds snprintf's
                // terminating zero.
                std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y % 10000, m, d);
                std::memcpy(to, buffer, 8);
            }
            break;
        }
        default: {
            std::string number;
            // DECIMAL goes from integer units through decimalText (12345 units at 2 places give
            // "123.45", 5 units give "0.05"), REAL through realText, which drops places to fit;
            // the other types are integers without a point.
            if (field.type() == FieldType::Decimal)
                number = decimalText(static_cast<const DecimalField&>(field).units(), column.decimals);
            else if (field.type() == FieldType::Real)
                number = realText(static_cast<const RealField&>(field).get(), column.width, column.decimals);
            else
                number = integerText(std::get<std::int64_t>(field.value()));
            putRightAligned(to, number, width);
        }
        }
        // Advancing by the width rather than to the text's end is what cuts a long text at its
        // column.
        to += width;
    }
    // start + recordLength_, as every column advances by exactly its width.
    return to;
}

void DBaseFile::readRecord(const char* data)
{
    // Offset 1 skips the deletion flag; next has already passed over records marked '*'.
    std::size_t at = 1;
    for (const Column& column : columns_) {
        const std::string_view bytes(data + at, static_cast<std::size_t>(column.width));
        at += static_cast<std::size_t>(column.width);
        FieldBase& field = *column.field;
        switch (column.type) {
        case 'C': {
            std::string_view text = bytes;
            // Only trailing blanks and zeros are removed; leading blanks belong to the text.
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
                text.remove_suffix(1);
            field.setValue(windows1252ToUtf8(text));
            break;
        }
        case 'D': {
            const std::string_view text = trimmed(bytes);
            int y = 0, m = 0, d = 0;
            // Anything but eight digits after trimming, a blank date among them, reads as day 0.
            const bool ok = text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (ok) {
                std::from_chars(text.data(), text.data() + 4, y);
                std::from_chars(text.data() + 4, text.data() + 6, m);
                std::from_chars(text.data() + 6, text.data() + 8, d);
            }
            // Month 1 to 12 and day 1 to 31 are required; the result counts from kDayZero, so
            // "18001229" reads as 1.
            if (ok && m >= 1 && m <= 12 && d >= 1 && d <= 31)
                field.setValue(std::int64_t(daysFromCivil(y, unsigned(m), unsigned(d)) - kDayZero));
            else
                field.setValue(std::int64_t{0});
            break;
        }
        // Every numeric column is read through numberFromText, which gives 0 for blank or
        // unreadable text.
        default: field.setValue(numberFromText(bytes));
        }
    }
}

int DBaseFile::create()
{
    // Names the file for any error set while the operation runs.
    ErrorFileScope errorFile(record_.fileName());
    // A table this object holds open is not replaced under it.
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    if (const int e = buildLayout())
        return e;
    // A local handle: the new table is closed again before create returns, so open must follow
    // before add or next.
    FileHandle file;
    if (const int e = file.create(record_.fileName()))
        return e;
    // A new table has no records, and its data starts right after the header.
    count_ = 0;
    dataOffset_ = headerLength_;
    std::string bytes = headerBytes();
    // An empty table is the header followed directly by the 1Ah end marker.
    bytes.push_back(kFileEnd);
    if (const int e = file.append(bytes))
        return e;
    if (const int e = file.close())
        return e;
    return clearError();
}

int DBaseFile::open(int access)
{
    ErrorFileScope errorFile(record_.fileName());
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    if (const int e = buildLayout())
        return e;
    const std::string path = record_.fileName();
    std::int64_t size = 0;
    // size receives the file's length, used below to count the whole records present.
    if (const int e = file_.open(path, access, &size))
        return e;
    // The stored layout must be the declaration's: the record length and, per
    // column, name, type, width and decimals. Other writers may leave bytes
    // after a name's terminating zero or a longer header; both are fine.
    std::string stored(static_cast<std::size_t>(headerLength_), '\0');
    std::size_t got = 0;
    // Reads only as many bytes as this layout's header; a shorter file gives got below that and
    // fails the comparison.
    if (const int e = file_.readAt(0, stored.data(), stored.size(), got)) {
        file_.close();
        return e;
    }
    const auto* raw = reinterpret_cast<const unsigned char*>(stored.data());
    // The stored header length may exceed ours as long as 0Dh sits where our last descriptor ends;
    // the record length must match exactly.
    bool same = got == stored.size() && raw[0] == kVersionNoMemo && le16(raw + 8) >= static_cast<unsigned>(headerLength_)
        && le16(raw + 10) == static_cast<unsigned>(recordLength_) && raw[headerLength_ - 1] == kFieldsEnd;
    for (std::size_t i = 0; same && i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        const char* descriptor = stored.data() + 32 + 32 * i;
        // The name ends at its first zero within the 11 bytes; whatever follows that zero is
        // ignored.
        const std::string_view name(descriptor, ::strnlen(descriptor, 11));
        same = name == column.name && descriptor[11] == column.type && raw[32 + 32 * i + 16] == column.width
            && raw[32 + 32 * i + 17] == column.decimals;
    }
    if (!same) {
        file_.close();
        return setError(InvalidRecordDeclaration);
    }
    // Records start where the stored header says, which can be past our own header length.
    dataOffset_ = le16(raw + 8);
    // A file cut short (a crash while streaming) holds fewer records than its
    // header says: trust what is there.
    const std::uint32_t stated = le32(raw + 4);
    // Integer division drops a partial last record. Example: data at 129, records of 50 bytes, a
    // file of 3149 bytes holds 60 records, so a header stating 100 gives a count of 60.
    const std::int64_t present = std::max<std::int64_t>(0, (size - dataOffset_) / recordLength_);
    count_ = static_cast<std::uint32_t>(std::min<std::int64_t>(stated, present));
    // Appends resume right after the last whole record, over the end marker or any partial record
    // there.
    if (file_.writable()) {
        if (const int e = file_.setAppendOffset(dataOffset_ + std::int64_t(count_) * recordLength_)) {
            file_.close();
            return e;
        }
    }
    // Reading starts at the first record, and nothing is pending until the next add.
    readIndex_ = 0;
    dirty_ = false;
    eof_ = false;
    // bytes() reports the file's size until a read or write replaces it with the record length.
    bytes_ = size;
    return clearError();
}

int DBaseFile::writeHeaderAndEnd(bool truncate)
{
    // The end marker goes right after the last counted record.
    const std::int64_t end = dataOffset_ + std::int64_t(count_) * recordLength_;
    if (const int e = file_.writeAt(end, std::string_view(&kFileEnd, 1)))
        return e;
    // close and flush cut anything past the marker, such as what a longer file left behind; add
    // passes false.
    if (truncate)
        if (const int e = file_.truncate(end + 1))
            return e;
    // Only the date and the count: the rest of the header is the file's own.
    if (const int e = file_.writeAt(1, headerBytes().substr(1, 7)))
        return e;
    // Appends resume at the marker, so the next record overwrites it.
    if (const int e = file_.setAppendOffset(end))
        return e;
    // Cleared only after every write succeeded, so a failure leaves the count pending for close or
    // flush.
    dirty_ = false;
    return NoError;
}

int DBaseFile::close()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen())
        return clearError();
    int result = NoError;
    // The file is closed even when writing the header failed; the first error is the one returned.
    if (dirty_)
        result = writeHeaderAndEnd(true);
    const int closed = file_.close();
    if (!result)
        result = closed;
    // A failing step has already set the thread's error, so only success needs clearing.
    return result ? result : clearError();
}

int DBaseFile::add()
{
    ErrorFileScope errorFile(record_.fileName());
    // Both a closed table and one opened without write access give error 90 with EBADF.
    if (!file_.isOpen())
        return setSystemError(EBADF);
    if (!file_.writable())
        return setSystemError(EBADF);
    // The record goes straight into the file's buffer.
    char* const start = file_.appendRoom(recordBound());
    // Room for recordBound() because putRecord may write past the record before the next column
    // cuts the text; the end it returns is start + recordLength_, so only those bytes are counted
    // as appended.
    const char* const end = putRecord(start);
    if (const int e = file_.appended(static_cast<std::size_t>(end - start)))
        return e;
    ++count_;
    // add and next both report the record length through bytes().
    bytes_ = recordLength_;
    dirty_ = true;
    // Without streaming, count and marker reach the file after every record; while streaming they
    // wait, with dirty_ set, for flush or close.
    if (!file_.streaming())
        if (const int e = writeHeaderAndEnd(false))
            return e;
    return clearError();
}

int DBaseFile::set()
{
    ErrorFileScope errorFile(record_.fileName());
    // Only the reading position changes; the file is not touched, so set succeeds even on a closed
    // table.
    readIndex_ = 0;
    eof_ = false;
    return clearError();
}

int DBaseFile::next()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen())
        return setSystemError(EBADF);
    // One buffer of a record's length is reused for each record tried.
    std::string data(static_cast<std::size_t>(recordLength_), '\0');
    // Only counted records are read; bytes past count_ are not records.
    while (readIndex_ < count_) {
        std::size_t got = 0;
        const std::int64_t at = dataOffset_ + std::int64_t(readIndex_) * recordLength_;
        if (const int e = file_.readAt(at, data.data(), data.size(), got))
            return e;
        // A short read means the file ends before the counted record, which is reported as record
        // not available.
        if (got < data.size())
            break;
        ++readIndex_;
        // A deleted record is skipped; readIndex_ has already moved past it.
        if (data[0] == '*')
            continue;
        readRecord(data.data());
        bytes_ = recordLength_;
        // eof_ turns true once the last counted record has been returned successfully; the call
        // after that gives 33.
        eof_ = readIndex_ >= count_;
        return clearError();
    }
    // The record buffer keeps what it held, as readRecord was not called.
    eof_ = true;
    return setError(RecordNotAvailable);
}

int DBaseFile::stream()
{
    ErrorFileScope errorFile(record_.fileName());
    // Only buffering changes: count and marker wait for flush or close.
    return file_.stream();
}

int DBaseFile::flush()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen())
        return setSystemError(EBADF);
    // Truncates after the marker as close does; endStreaming then writes the buffer, syncs the
    // file and ends streaming.
    if (dirty_)
        if (const int e = writeHeaderAndEnd(true))
            return e;
    return file_.endStreaming();
}

int DBaseFile::remove()
{
    ErrorFileScope errorFile(record_.fileName());
    // A file this object holds is not deleted; removeFile reports a missing file as error 2.
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    return removeFile(record_.fileName());
}

} // namespace runtime::storage
