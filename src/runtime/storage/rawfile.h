#pragma once
// The raw file: fixed-length records read and written at any byte position.
// The program's page images are read as 256-byte records this way.
//
// A record's bytes are its fields one after the other, as they are:
// STRING(n) and CSTRING(n) n bytes (no character conversion, blank-padded,
// a longer value cut to n bytes), LONG 4, SHORT 2 and BYTE 1 bytes
// little-endian, REAL 8 bytes (IEEE double), DECIMAL 8 bytes holding its
// whole number of smallest units. Memos are refused (47).
//
// A record that runs past the end of the file is read as far as the file
// goes, the rest blank; BYTES then tells how much was there, and a PUT back
// at that same position writes only that much, so rewriting a record read
// at the end never makes the file longer.

#include <cstdint>
#include <string>

#include "runtime/storage/exportfile.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

class RawFile {
public:
    // The file name is the declaration's (Record::fileName) at each operation.
    explicit RawFile(Record& record);
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    int create();
    // OPEN: default read/write with others denied writing.
    int open(int access = ReadWrite | DenyWrite);
    int close();
    bool isOpen() const { return file_.isOpen(); }

    // GET at a byte position: 33 at or past the end (buffer unchanged).
    int get(std::int64_t position);
    // PUT at a byte position (see above for a record read short).
    int put(std::int64_t position);
    // ADD at the end of the file, or at a byte position (the full record).
    int add();
    int add(std::int64_t position);
    // SET at a position and NEXT: records one after the other from there.
    int set(std::int64_t position = 0);
    int next();
    bool eof() const { return eof_; }
    int stream();
    int flush();
    // REMOVE: deletes the file by name; 52 while this object has it open.
    int remove();

    std::string name() const { return record_.fileName(); }
    // The file's size after OPEN, the bytes read or written by the last record
    // operation.
    std::int64_t bytes() const { return bytes_; }
    // The byte position of the record read or written last.
    std::int64_t position() const { return position_; }
    int recordLength() const { return recordLength_; }

private:
    int checkDeclaration();
    std::string recordBytes() const;
    void readRecord(const std::string& data);
    int write(std::int64_t position, std::size_t length);

    Record& record_;
    int recordLength_ = 0;
    FileHandle file_;
    std::int64_t position_ = 0;
    std::int64_t nextPosition_ = 0;
    std::int64_t shortReadPosition_ = -1; // where the last read came back short
    std::size_t shortReadLength_ = 0;
    bool eof_ = false;
    std::int64_t bytes_ = 0;
};

} // namespace runtime::storage
