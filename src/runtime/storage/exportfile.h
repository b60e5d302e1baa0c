#pragma once
// What the flat file kinds (dBase, comma-separated, line text, raw) share:
// the OPEN access codes, the character set of their texts, system errors,
// and a file descriptor with the sharing rules and a write buffer.
//
// Sharing: the access code's high nibble says what other openers may do.
// It is enforced among this program's openers (every station, every runtime
// thread) with an advisory lock on the file itself: a code that denies others
// writing, or denies everything, takes the lock exclusively; every other code
// takes it shared. An opener that conflicts gets 32 ("File Is Already
// Locked"). The lock belongs to the open file description, so it holds
// between two runtime threads of one process too and vanishes with the
// process.
//
// Texts: the files hold Windows-1252 (the character set of the files other
// programs exchange with us); record buffers hold UTF-8. A text is composed
// (Unicode NFC) before it is converted, so a letter typed or pasted as base
// letter and combining mark ("u" + U+0308) is written as the one character
// it shows ("\xFC"). A character the code page lacks is written as '?'.
// Lines read from text files are taken as UTF-8 when they are valid UTF-8,
// and as Windows-1252 otherwise.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/storage/openmode.h"

namespace runtime::storage {

std::string utf8ToWindows1252(std::string_view utf8);
// The same appended to `out`.
void appendWindows1252(std::string& out, std::string_view utf8);
// Writes `utf8` from `to` on in Windows-1252 (a character it lacks as '?',
// a byte that is no UTF-8 as '?'), each '"' twice when `doubleQuotes`: room
// for as many bytes as the text has, twice as many when doubling. Returns
// the end; nullptr, unless `composed`, when the text holds a character that
// may compose with the one before it (compose it with composedUtf8, then
// write that).
char* putWindows1252(char* to, std::string_view utf8, bool doubleQuotes, bool composed);
// The composed form (NFC) of a UTF-8 text; bytes that are not UTF-8 stay as they are.
std::string composedUtf8(std::string_view utf8);
std::string windows1252ToUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);
// UTF-8 when valid, else read as Windows-1252.
std::string decodeTextBytes(std::string_view bytes);

// Error 90 with the system's code and text, e.g. "13" and "Permission denied".
int setSystemError(int errnoValue);

// REMOVE of a file by name: 2 when it is missing, 90 for system failures.
int removeFile(const std::string& path);
// CREATE of a file kind without a header: an empty file in place of any old one.
int createEmptyFile(const std::string& path);

// A file replaced whole: its new contents go to a temporary file in the
// target's folder, which takes the target's place in one step (rename) once
// it is complete and on disk. Until then an earlier file of that name stays
// exactly as it was, through every failure and every stop; the temporary
// file never outlives the object unless it was committed.
//
// A process that dies while writing (killed, crashed) leaves its temporary
// file behind: "<target>.tmp-<process number>-<random>". The next
// replacement of that target removes those whose process is gone, whose
// lock nobody holds (the writer holds it while it writes) and that have not
// changed for ten seconds; never a live writer's, of this process or
// another, on this machine or another.
//
// The target is followed through a symbolic link (the link stays, the file
// it names is replaced). An existing target that is not a regular file (a
// folder, a device) or that the user may not write is refused. The new file gets the mode of the file it
// replaces, or the usual mode for new files.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement() { discard(); }

    // Creates the empty temporary file beside `target`: 0, or 90 with the
    // system's error (missing folder, no permission for the folder or the
    // target, 21 for a folder and 22 for another kind of file as the target).
    int begin(const std::string& target);
    // The temporary file to write; empty before begin() and after the end.
    const std::string& temporary() const { return temporary_; }
    // Whether a file of the target's name was there when begin() looked.
    bool replacesAFile() const { return replacesAFile_; }
    // Puts the temporary file, written, synced and closed, in the target's
    // place; the folder is synced so the new name survives a crash. On a
    // failure the temporary file is removed and the target is unchanged.
    int commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    static void removeLeftTemporaries(const std::filesystem::path& folder, const std::string& prefix);

    std::string target_;
    std::string temporary_;
    bool replacesAFile_ = false;
};

// Numbers as the files hold them: a '.' decimal point, no grouping, whatever
// the process's locale. A whole number of units with `places` decimals:
// -1234, 2 -> "-12.34".
std::string decimalText(std::int64_t units, int places);
// The number a field's text holds (blanks around it allowed), 0 when none.
double numberFromText(std::string_view text);

// A POSIX file descriptor opened for one of the file kinds.
//
// Invariants:
//  - Appended bytes wait in the write buffer only while streaming; without
//    streaming every append reaches the file before the call returns.
//  - Every read, size query and positioned write first writes the buffer out,
//    so the file never looks different from what was appended.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // A new, empty file (an existing one is emptied), opened read/write and
    // exclusively. Error 90 when the folder is missing or not writable.
    int create(const std::string& path);
    // An existing file: 2 when it is missing, 32 when another opener's
    // sharing forbids this one, 90 for other system failures.
    // `size`, when given, receives the file's size.
    int open(const std::string& path, int access, std::int64_t* size = nullptr);
    // Writes out the buffer; returns its error (the descriptor closes anyway).
    int close();
    bool isOpen() const { return fd_ >= 0; }
    bool writable() const { return writable_; }

    // STREAM and FLUSH of the file kinds: 90 when the file is not open;
    // FLUSH writes out what streaming kept back.
    int stream();
    int endStreaming();
    bool streaming() const { return streaming_; }

    int size(std::int64_t& bytes);
    // Reads up to `length` bytes at `offset`; `got` is what was there.
    int readAt(std::int64_t offset, char* data, std::size_t length, std::size_t& got);
    int writeAt(std::int64_t offset, std::string_view data);
    // Appends at the end of the file (through the buffer while streaming).
    int append(std::string_view data);
    // Appending in place: room for up to `bytes` at the end of the write
    // buffer (a writer converts its record straight into it), then
    // appended() with how many of them it wrote, which acts as append() of
    // those bytes. Nothing else may use the file in between.
    char* appendRoom(std::size_t bytes);
    int appended(std::size_t bytes);
    // Writes out the buffer and makes the file durable.
    int flush();
    // Writes out the buffer only.
    int writeBuffer();
    // Where the next append goes (a format with a trailer appends before it).
    int setAppendOffset(std::int64_t offset);
    std::int64_t appendOffset() const { return end_; }
    int truncate(std::int64_t length);

private:
    int fd_ = -1;
    bool writable_ = false;
    bool streaming_ = false;
    std::int64_t end_ = 0; // where the next append goes
    // The write buffer: `used_` bytes of `capacity_` that go at end_ - used_.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Reads a file front to back in large blocks: the line-based kinds read
// through it so a line costs no system call of its own.
class SequentialReader {
public:
    void reset(std::int64_t offset = 0)
    {
        offset_ = offset;
        data_.clear();
        pos_ = 0;
    }
    // Next byte, or -1 at the end; `error` is set on a read failure.
    int get(FileHandle& file, int& error)
    {
        if (pos_ == data_.size() && !fill(file, error))
            return -1;
        return static_cast<unsigned char>(data_[pos_++]);
    }
    int peek(FileHandle& file, int& error)
    {
        if (pos_ == data_.size() && !fill(file, error))
            return -1;
        return static_cast<unsigned char>(data_[pos_]);
    }

private:
    bool fill(FileHandle& file, int& error);
    std::int64_t offset_ = 0; // file offset of data_[0]
    std::string data_;
    std::size_t pos_ = 0;
};

} // namespace runtime::storage
