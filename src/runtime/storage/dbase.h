#pragma once
// dBase III and dBase IV files, written and read through a record declaration.
//
// Written by hand rather than with the system's shapelib: shapelib replaces a
// file name's extension by a lower-case ".dbf" ("ADREXP.DBF" becomes
// "ADREXP.dbf", a name without extension gets one), deletes a ".cpg" file of
// the same name next to the target, always stamps the same version byte for
// both kinds, and formats numbers through the C library's locale (a decimal
// comma under a German locale). The format is small and fully described by
// the bytes below, so the file is exactly what we declare.
//
// Layout (all numbers little-endian):
//   header      32 bytes: version 03h (no memo file), last update YY MM DD
//               (year - 1900), record count (4 bytes), header length (2),
//               record length (2), zeros, language driver 57h at offset 29
//               (Windows-1252), zeros
//   fields      32 bytes each: name (11 bytes, zero-filled, upper case, at
//               most 10 characters), type, 4 zero bytes, width, decimals,
//               14 zero bytes
//   0Dh         end of the field descriptors
//   records     a blank (' ' live, '*' deleted), then the fields at their
//               widths: texts left-aligned and blank-padded in Windows-1252,
//               numbers right-aligned with a '.' decimal point
//   1Ah         end of the file
// Files of other writers open when their columns match (bytes after a name's
// zero and a longer header are allowed); writing to them rewrites only the
// date and the record count of their header, never their code page mark.
//
// Columns by field type:
//   STRING(n), CSTRING(n)  C n             (n at most 254)
//   LONG                   N 11            (D 8 as YYYYMMDD when declared a date)
//   SHORT                  N 6
//   BYTE                   N 3
//   DECIMAL(d, p)          N d+1 (+1 with places), p
//   REAL                   dBase III: N 19.6, dBase IV: F 20.6 (F is dBase IV's
//                          floating type; dBase III knows only N)
// Memos are refused (47): these files have no memo file, and dropping the
// text would lose it.
//
// A LONG declared as a date holds a day number (day 0 is 28 December 1800);
// 0 is written as a blank date and a blank date reads as 0.
//
// A number too wide for its column loses decimals first; only a whole part
// that does not fit is written as asterisks, as dBase does.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/storage/exportfile.h"
#include "runtime/storage/record.h"

namespace runtime::storage {

class DBaseFile {
public:
    enum class Version { DBase3, DBase4 };

    // The file name is the declaration's (Record::fileName) at each operation.
    DBaseFile(Record& record, Version version);
    DBaseFile(const DBaseFile&) = delete;
    DBaseFile& operator=(const DBaseFile&) = delete;
    ~DBaseFile();

    // LONG fields that hold day numbers and are stored as dates.
    void setDateFields(std::initializer_list<const FieldBase*> fields);

    // CREATE: a new empty file (an existing one is replaced); 47 when the
    // declaration cannot be a dBase file, 52 while this object has it open.
    int create();
    // OPEN: 47 when the file is not a dBase file of this declaration's
    // layout; 52 (the file stays open) when already open.
    int open(int access = ReadWrite);
    // CLOSE: writes what is pending, the record count and the end marker.
    int close();
    bool isOpen() const { return file_.isOpen(); }

    // ADD: appends the record buffer; it becomes the current record.
    int add();
    // SET: reading starts again at the first record (file order).
    int set();
    // NEXT: the next live record into the buffer; 33 at the end (buffer unchanged).
    int next();
    bool eof() const { return eof_; }
    // STREAM: no writing to disk after each ADD; FLUSH: write all and sync.
    int stream();
    int flush();
    // REMOVE: deletes the file by name; 52 while this object has it open.
    int remove();

    std::string name() const { return record_.fileName(); }
    // The file's size after OPEN, the record length after a read or write.
    std::int64_t bytes() const { return bytes_; }
    std::uint32_t records() const { return count_; }

private:
    struct Column {
        FieldBase* field;
        std::string name;
        char type;
        int width;
        int decimals;
    };

    int buildLayout();
    std::string headerBytes() const;
    // The record's bytes written from `to` on, which has room for
    // recordBound() bytes (a text may run over its column before it is
    // cut); the end of the record.
    std::size_t recordBound() const;
    char* putRecord(char* to) const;
    void readRecord(const char* data);
    int writeHeaderAndEnd(bool truncate);

    Record& record_;
    Version version_;
    std::vector<const FieldBase*> dateFields_;
    std::vector<Column> columns_;
    int headerLength_ = 0; // what we write: the descriptors and their end
    int dataOffset_ = 0;   // where the records start in the open file
    int recordLength_ = 0;

    FileHandle file_;
    std::uint32_t count_ = 0;
    std::uint32_t readIndex_ = 0; // the next record NEXT looks at
    bool dirty_ = false;          // count or end marker not yet on disk
    bool eof_ = false;
    std::int64_t bytes_ = 0;
};

} // namespace runtime::storage
