#include "runtime/storage/csv.h"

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

// How many bytes at the start of `text` are ASCII and no quote, looked at
// eight at a time.
std::size_t plainPrefix(std::string_view text)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080, quotes = 0x2222222222222222;
    std::size_t plain = 0;
    for (; plain + 8 <= text.size(); plain += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, text.data() + plain, 8);
        const std::uint64_t quoteless = bytes ^ quotes; // a zero byte where a quote was
        if ((bytes & highs) != 0 || ((quoteless - ones) & ~quoteless & highs) != 0)
            break;
    }
    while (plain < text.size() && static_cast<unsigned char>(text[plain]) < 0x80 && text[plain] != '"')
        ++plain;
    return plain;
}

// A text in Windows-1252 with its quotes doubled.
void appendQuoted(std::string& line, std::string_view text)
{
    // Most texts are ASCII without a quote: they go over as they are.
    const std::size_t plain = plainPrefix(text);
    if (plain == text.size()) {
        line.append(text);
        return;
    }
    const std::size_t start = line.size();
    appendWindows1252(line, text);
    if (text.find('"', plain) == std::string_view::npos)
        return;
    const std::string converted = line.substr(start);
    line.resize(start);
    for (const char c : converted) {
        if (c == '"')
            line.push_back('"');
        line.push_back(c);
    }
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
    appendLine(line);
    return line;
}

void CsvFile::appendLine(std::string& line) const
{
    // Room for the widest line at once: growing it step by step costs more.
    std::size_t widest = line.size() + 2;
    for (const FieldBase* field : record_.fields())
        widest += field->isText() ? std::size_t(field->size()) + 3 : 24;
    line.reserve(widest);
    bool first = true;
    for (const FieldBase* field : record_.fields()) {
        if (!first)
            line.push_back(',');
        first = false;
        if (!field->isText()) {
            line += numberText(*field);
            continue;
        }
        // Memos are kept apart from the fields: every text here is a string field.
        std::string_view text = static_cast<const StringField*>(field)->view();
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        line.push_back('"');
        appendQuoted(line, text);
        line.push_back('"');
    }
    line += "\r\n";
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
    line_.clear();
    appendLine(line_);
    if (const int e = file_.append(line_))
        return e;
    bytes_ = static_cast<std::int64_t>(line_.size());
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
