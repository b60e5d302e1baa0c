#pragma once
// The line text file: a text read line by line into a record with one text
// field (STRING(255) for the program's text reader). Read only.
//
// Lines end in LF, CR LF or a lone CR; a last line without a line end still
// counts, a line end at the very end of the file adds no empty line, and a
// single end-of-file character (1Ah) closing the file is no line.
// A line longer than the field's width is split into several records of the
// width, none of it is cut away; only the last segment of a line carries its
// line end.
// Each line is taken as UTF-8 when it is valid UTF-8 and as Windows-1252
// otherwise; a UTF-8 byte order mark at the start is skipped.
// BYTES after a read is the number of bytes of the file that record took,
// its line end (and a skipped byte order mark) included, so the counts of all
// records add up to the file's size.

#include <cstdint>
#include <deque>
#include <string>

#include "runtime/storage/exportfile.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

class TextFile {
public:
    // The record must hold exactly one STRING or CSTRING field (47 otherwise).
    // The file name is the declaration's (Record::fileName) at each operation.
    explicit TextFile(Record& record);
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // OPEN: always for reading; the high nibble of `access` says what others
    // may do (DenyAll keeps every other opener out while the text is read).
    // 2 when the file is missing, 32 when another opener denies us, 52 when
    // this object has it open already (it stays open).
    int open(int access = ReadOnly | DenyAll);
    int close();
    bool isOpen() const { return file_.isOpen(); }

    // SET: reading starts again at the first line.
    int set();
    // NEXT: the next line (or segment of a long line) into the field; 33 at the end.
    int next();
    bool eof() const { return eof_; }

    std::string name() const { return record_.fileName(); }
    // The file's size after OPEN, the bytes of the line just read after NEXT.
    std::int64_t bytes() const { return bytes_; }

private:
    struct Segment {
        std::string text;
        std::int64_t bytes;
    };
    // Reads the next physical line into pending_; false at the end.
    bool readLine(int& error);

    Record& record_;
    FileHandle file_;
    SequentialReader reader_;
    std::deque<Segment> pending_;
    bool atStart_ = true;
    bool eof_ = false;
    std::int64_t bytes_ = 0;
};

} // namespace runtime::storage
