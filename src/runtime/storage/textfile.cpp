/*
 * Reads a text file line by line into the record's single text field. open checks the record,
 * opens the file read only and rewinds through set. next hands out queued segments from pending_,
 * calling readLine to queue the next physical line when the queue is empty. readLine strips a byte
 * order mark and the line end, converts the line to UTF-8 and splits it to the field's width.
 */
#include "runtime/storage/textfile.h"

#include <cerrno>

#include "runtime/storage/errors.h"

namespace runtime::storage {
namespace {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" as C3 A9 counts 1.
std::int64_t characters(std::string_view utf8)
{
    std::int64_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool isLineField(const Record& record)
{
    if (record.fields().size() != 1 || !record.memos().empty())
        return false;
    const FieldType type = record.fields().front()->type();
    return type == FieldType::String || type == FieldType::CString;
}

} // namespace

TextFile::TextFile(Record& record) : record_(record) {}

int TextFile::open(int access)
{
    ErrorFileScope errorFile(record_.fileName());
    if (file_.isOpen())
        return setError(FileAlreadyOpen);
    if (!isLineField(record_))
        return setError(InvalidRecordDeclaration);
    // Read only, whatever access is asked for: the sharing part still counts.
    std::int64_t size = 0;
    // The mask keeps only the sharing bits from access, so the caller can never ask for write
    // access.
    if (const int e = file_.open(record_.fileName(), (access & 0xF0) | ReadOnly, &size))
        return e;
    bytes_ = size;
    return set();
}

int TextFile::close()
{
    ErrorFileScope errorFile(record_.fileName());
    pending_.clear();
    if (const int e = file_.close())
        return e;
    return clearError();
}

int TextFile::set()
{
    ErrorFileScope errorFile(record_.fileName());
    reader_.reset();
    pending_.clear();
    atStart_ = true;
    eof_ = false;
    return clearError();
}

bool TextFile::readLine(int& error)
{
    std::int64_t extra = 0; // bytes that belong to no character: mark and line end
    if (atStart_) {
        atStart_ = false;
        // readAt reads the three bytes from offset 0 without moving the reader, so a lone 0xEF
        // stays part of the text; only an exact mark is consumed and counted.
        if (reader_.peek(file_, error) == 0xEF) {
            std::string head(3, '\0');
            std::size_t got = 0;
            error = file_.readAt(0, head.data(), 3, got);
            if (error)
                return false;
            if (got == 3 && head == "\xEF\xBB\xBF") {
                for (int i = 0; i < 3; ++i)
                    reader_.get(file_, error);
                extra += 3;
            }
        }
    }
    if (reader_.peek(file_, error) < 0)
        return false;

    std::string raw;
    int c;
    while ((c = reader_.peek(file_, error)) >= 0 && c != '\n' && c != '\r')
        raw.push_back(static_cast<char>(reader_.get(file_, error)));
    if (error)
        return false;
    if (c == '\r') {
        reader_.get(file_, error);
        ++extra;
        c = reader_.peek(file_, error);
    }
    if (c == '\n') {
        reader_.get(file_, error);
        ++extra;
    }
    // A line that is just 1Ah, with no line end and nothing after it, yields no record.
    if (raw == "\x1A" && extra == 0 && reader_.peek(file_, error) < 0)
        return false; // the old end-of-file character closes the text

    const bool utf8 = isValidUtf8(raw);
    const std::string text = utf8 ? raw : windows1252ToUtf8(raw);
    const int width = record_.fields().front()->size();
    std::string_view rest = text;
    do {
        const std::string_view segment = cutText(rest, width);
        // Each Windows-1252 byte becomes one UTF-8 character, so counting the converted characters
        // gives the source bytes the segment took.
        const std::int64_t used = utf8 ? static_cast<std::int64_t>(segment.size()) : characters(segment);
        pending_.push_back(Segment{std::string(segment), used});
        rest.remove_prefix(segment.size());
    } while (!rest.empty());
    // Only the last segment takes the mark and line end, so the byte counts still add up to the
    // file's size.
    pending_.back().bytes += extra;
    return !error;
}

int TextFile::next()
{
    ErrorFileScope errorFile(record_.fileName());
    if (!file_.isOpen())
        return setSystemError(EBADF);
    int error = NoError;
    if (pending_.empty() && !readLine(error)) {
        if (error)
            return error;
        eof_ = true;
        return setError(RecordNotAvailable);
    }
    Segment segment = std::move(pending_.front());
    pending_.pop_front();
    record_.fields().front()->setValue(std::move(segment.text));
    bytes_ = segment.bytes;
    // eof() turns true as soon as the last line has been handed out, before any further NEXT
    // answers 33.
    eof_ = pending_.empty() && reader_.peek(file_, error) < 0;
    return clearError();
}

} // namespace runtime::storage
