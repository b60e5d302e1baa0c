#include "runtime/storage/csv.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/storage/errors.h"

namespace runtime::storage {
namespace {

std::string numberText(const FieldBase& field)
{
    char buffer[400];
    switch (field.type()) {
    case FieldType::Decimal:
        return decimalText(static_cast<const DecimalField&>(field).units(), field.places());
    case FieldType::Real: {
        double value = static_cast<const RealField&>(field).get();
        if (!std::isfinite(value) || value == 0)
            value = 0;
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        return std::string(buffer, result.ptr);
    }
    default: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<std::int64_t>(field.value()));
        return std::string(buffer, result.ptr);
    }
    }
}

// The line grows in a buffer that is only ever made larger: the bytes go
// through a pointer instead of being appended one by one.
class LineBuffer {
public:
    explicit LineBuffer(std::string& buffer) : buffer_(buffer) {}
    // Room for `bytes` more; where they go.
    char* room(std::size_t bytes)
    {
        if (buffer_.size() < used_ + bytes)
            buffer_.resize(std::max(used_ + bytes, buffer_.size() * 2));
        return buffer_.data() + used_;
    }
    void wroteUpTo(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    std::size_t used() const { return used_; }

private:
    std::string& buffer_;
    std::size_t used_ = 0;
};

// A text between quotes, in Windows-1252 with its quotes doubled.
void putQuoted(LineBuffer& line, std::string_view text)
{
    // Two bytes at most for each of the text's, and the quotes around them.
    char* to = line.room(2 * text.size() + 2);
    *to++ = '"';
    char* end = putWindows1252(to, text, true, false);
    if (!end) {
        const std::string composed = composedUtf8(text);
        to = line.room(2 * composed.size() + 2) + 1;
        end = putWindows1252(to, composed, true, true);
    }
    *end++ = '"';
    line.wroteUpTo(end);
}

// The most bytes a number's text takes (a REAL of 1e308 in full).
constexpr std::size_t kNumberBound = 400;

std::string_view withoutTrailingBlanks(const FieldBase& field)
{
    // Memos are kept apart from the fields: every text here is a string field.
    std::string_view text = static_cast<const StringField&>(field).view();
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

CsvFile::CsvFile(Record& record) : record_(record) {}

CsvFile::~CsvFile()
{
    // Closing on the way out must not overwrite the thread's last error.
    if (!isOpen())
        return;
    const int code = ERRORCODE();
    std::string driverCode = FILEERRORCODE(), driverText = FILEERROR();
    close();
    setError(code, std::move(driverCode), std::move(driverText));
}

int CsvFile::checkDeclaration() const
{
    // Memos have no column here; writing the record without them would lose them.
    if (record_.fields().empty() || !record_.memos().empty())
        return setError(InvalidRecordDeclaration);
    return NoError;
}

std::string CsvFile::formatLine() const
{
    std::string line;
    line.resize(writeLine(line));
    return line;
}

std::size_t CsvFile::writeLine(std::string& buffer) const
{
    LineBuffer line(buffer);
    bool first = true;
    for (const FieldBase* field : record_.fields()) {
        if (!first)
            line.wroteUpTo(std::fill_n(line.room(1), 1, ','));
        first = false;
        if (!field->isText()) {
            const std::string number = numberText(*field);
            line.wroteUpTo(std::copy(number.begin(), number.end(), line.room(number.size())));
            continue;
        }
        putQuoted(line, withoutTrailingBlanks(*field));
    }
    char* end = line.room(2);
    *end++ = '\r';
    *end++ = '\n';
    line.wroteUpTo(end);
    return line.used();
}

std::size_t CsvFile::lineBound() const
{
    std::size_t bytes = 2; // CR LF
    for (const FieldBase* field : record_.fields())
        bytes += 1 + (field->isText() ? 2 * static_cast<const StringField*>(field)->view().size() + 2 : kNumberBound);
    return bytes;
}

char* CsvFile::putLine(char* to) const
{
    bool first = true;
    for (const FieldBase* field : record_.fields()) {
        if (!first)
            *to++ = ',';
        first = false;
        if (field->type() == FieldType::Long) {
            to = std::to_chars(to, to + kNumberBound, static_cast<const LongField*>(field)->get()).ptr;
        } else if (!field->isText()) {
            const std::string number = numberText(*field);
            to = std::copy(number.begin(), number.end(), to);
        } else {
            *to++ = '"';
            to = putWindows1252(to, withoutTrailingBlanks(*field), true, false);
            if (!to)
                return nullptr;
            *to++ = '"';
        }
    }
    *to++ = '\r';
    *to++ = '\n';
    return to;
}

int CsvFile::create()
{
    ErrorFileScope errorFile(record_.fileName());
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    if (const int e = checkDeclaration())
        return e;
    return createEmptyFile(record_.fileName());
}

int CsvFile::open(int access)
{
    ErrorFileScope errorFile(record_.fileName());
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    if (const int e = checkDeclaration())
        return e;
    std::int64_t size = 0;
    if (const int e = file_.open(record_.fileName(), access, &size))
        return e;
    // The first record tells whether the file has our layout.
    reader_.reset();
    atStart_ = true;
    std::vector<std::string> fields;
    std::int64_t consumed = 0;
    int error = NoError;
    const bool any = readFields(fields, consumed, error);
    if (error) {
        file_.close();
        return error;
    }
    if (any && fields.size() != record_.fields().size()) {
        file_.close();
        return setError(InvalidRecordDeclaration);
    }
    if (file_.writable() && size > 0) {
        // A last line without its line end must not swallow the next record.
        char last = '\n';
        std::size_t got = 0;
        if (const int e = file_.readAt(size - 1, &last, 1, got)) {
            file_.close();
            return e;
        }
        if (last != '\n' && last != '\r')
            if (const int e = file_.append("\r\n")) {
                file_.close();
                return e;
            }
    }
    reader_.reset();
    atStart_ = true;
    eof_ = false;
    bytes_ = size;
    return clearError();
}

int CsvFile::close()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen())
        return clearError();
    if (const int e = file_.close())
        return e;
    return clearError();
}

int CsvFile::add()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen() || !file_.writable())
        return setSystemError(EBADF);
    // The line goes straight into the file's buffer; a text to be composed
    // first (seldom) takes the way through a line of its own.
    char* const start = file_.appendRoom(lineBound());
    std::size_t length = 0;
    if (const char* end = putLine(start)) {
        length = static_cast<std::size_t>(end - start);
        if (const int e = file_.appended(length))
            return e;
    } else {
        length = writeLine(line_);
        if (const int e = file_.append(std::string_view(line_.data(), length)))
            return e;
    }
    bytes_ = static_cast<std::int64_t>(length);
    return clearError();
}

int CsvFile::set()
{
    ErrorFileScope errorFile(record_.fileName());
    reader_.reset();
    atStart_ = true;
    eof_ = false;
    return clearError();
}

bool CsvFile::readFields(std::vector<std::string>& fields, std::int64_t& consumed, int& error)
{
    fields.clear();
    consumed = 0;
    error = NoError;
    auto get = [&] {
        const int c = reader_.get(file_, error);
        if (c >= 0)
            ++consumed;
        return c;
    };
    auto peek = [&] { return reader_.peek(file_, error); };

    if (atStart_) {
        atStart_ = false;
        if (peek() == 0xEF) {
            // A byte order mark is three bytes; anything else stays data.
            std::string head(3, '\0');
            std::size_t got = 0;
            error = file_.readAt(0, head.data(), 3, got);
            if (!error && got == 3 && head == "\xEF\xBB\xBF")
                get(), get(), get();
        }
    }
    for (int c = peek(); c == '\r' || c == '\n'; c = peek())
        get();
    if (error || peek() < 0)
        return false;

    for (;;) {
        std::string field;
        int c = peek();
        if (c == '"') {
            get();
            for (;;) {
                c = get();
                if (c < 0)
                    break; // unterminated quote: the field ends with the file
                if (c == '"') {
                    if (peek() != '"')
                        break;
                    get();
                }
                field.push_back(static_cast<char>(c));
            }
        }
        // Bare field, or whatever stands between a closing quote and the separator.
        for (c = peek(); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek())
            field.push_back(static_cast<char>(get()));
        fields.push_back(std::move(field));
        c = get();
        if (c == ',')
            continue;
        if (c == '\r' && peek() == '\n')
            get();
        break;
    }
    return !error;
}

int CsvFile::next()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen())
        return setSystemError(EBADF);
    std::vector<std::string> fields;
    std::int64_t consumed = 0;
    int error = NoError;
    if (!readFields(fields, consumed, error)) {
        if (error)
            return error;
        eof_ = true;
        return setError(RecordNotAvailable);
    }
    bool utf8 = true;
    for (const std::string& field : fields)
        utf8 = utf8 && isValidUtf8(field);
    const auto& declared = record_.fields();
    for (std::size_t i = 0; i < declared.size(); ++i) {
        FieldBase& target = *declared[i];
        const std::string raw = i < fields.size() ? fields[i] : std::string();
        if (target.isText())
            target.setValue(utf8 ? raw : windows1252ToUtf8(raw));
        else
            target.setValue(numberFromText(raw));
    }
    // Blank lines after the record belong to it, so the byte counts add up.
    int c;
    while ((c = reader_.peek(file_, error)) == '\r' || c == '\n') {
        reader_.get(file_, error);
        ++consumed;
    }
    eof_ = c < 0;
    bytes_ = consumed;
    return clearError();
}

int CsvFile::stream()
{
    ErrorFileScope errorFile(record_.fileName());
    return file_.stream();
}

int CsvFile::flush()
{
    ErrorFileScope errorFile(record_.fileName());
    return file_.endStreaming();
}

int CsvFile::remove()
{
    ErrorFileScope errorFile(record_.fileName());
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    return removeFile(record_.fileName());
}

} // namespace runtime::storage
