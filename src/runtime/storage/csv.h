#pragma once
// Comma-separated files, written and read through a record declaration.
//
// Format (what other programs read without options):
//  - one line per record, no header line, lines end in CR LF;
//  - the fields in declaration order, separated by commas;
//  - texts in double quotes, a quote inside doubled, trailing blanks left
//    out (the blank padding of a fixed-width text carries nothing), an empty
//    text as ""; numbers bare with a '.' decimal point and no grouping
//    (DECIMAL with its places, REAL in its shortest exact form);
//  - Windows-1252 (a character the code page lacks becomes '?').
//
// Reading accepts quoted and bare fields, commas, quotes and line ends inside
// quotes, LF or CR LF line ends, a leading UTF-8 byte order mark, and lines
// in UTF-8 as well as in Windows-1252; blank lines are skipped. A file whose
// first record has another number of fields than the declaration answers 47
// on OPEN; a later short record leaves its missing fields blank.

#include <cstdint>
#include <string>

#include "runtime/storage/exportfile.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

class CsvFile {
public:
    // The file name is the declaration's (Record::fileName) at each operation.
    explicit CsvFile(Record& record);
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
    ~CsvFile();

    // CREATE: a new empty file (an existing one is replaced); 52 while open here.
    int create();
    // OPEN: 47 when the first record does not have the declaration's fields;
    // 52 (the file stays open) when already open.
    int open(int access = ReadWrite);
    int close();
    bool isOpen() const { return file_.isOpen(); }

    // ADD: appends the record buffer as one line.
    int add();
    // SET: reading starts again at the first line.
    int set();
    // NEXT: the next record into the buffer; 33 at the end (buffer unchanged).
    int next();
    bool eof() const { return eof_; }
    int stream();
    int flush();
    // REMOVE: deletes the file by name; 52 while this object has it open.
    int remove();

    std::string name() const { return record_.fileName(); }
    // The file's size after OPEN, the bytes of the line read or written.
    std::int64_t bytes() const { return bytes_; }

    // One record as a line (with its CR LF) and back; also for tests and tools.
    std::string formatLine() const;

private:
    int checkDeclaration() const;
    // The record's line at the start of `buffer`, which grows when it is
    // too small and never shrinks; the line's length.
    std::size_t writeLine(std::string& buffer) const;
    // The same written from `to` on, which has room for lineBound() bytes:
    // the line's end, or nullptr when a text is to be composed first.
    std::size_t lineBound() const;
    char* putLine(char* to) const;
    // The next record's fields; false at the end. `consumed` counts its bytes.
    bool readFields(std::vector<std::string>& fields, std::int64_t& consumed, int& error);

    Record& record_;
    FileHandle file_;
    SequentialReader reader_;
    bool atStart_ = true;
    bool eof_ = false;
    std::int64_t bytes_ = 0;
    std::string line_; // where ADD writes its line, kept for the next one
};

} // namespace runtime::storage
