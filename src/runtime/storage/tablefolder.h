#pragma once
// What may be done to files in a table's folder.
//
// The folder of the table files is shared: anyone who can write it can plant
// files there, so what is found in it is untrusted. Every file operation done
// for a table, by SQLite or by this layer's own code, keeps to these rules:
//  - Only regular files are opened, never through a symbolic link, and never
//    in a way that can block (a pipe planted under a table's name).
//  - Besides the table files themselves, SQLite opens, tests and deletes only
//    journals ("-journal", "-mj<hex>" and the like) lying directly in a
//    folder a table was opened from. A journal that names a file elsewhere,
//    or a file of another kind, cannot make SQLite read or delete it.
//  - A super-journal is a short list of journal names; a larger one is
//    refused before it is read.
// What breaks a rule is refused, and the refusal names the file: SQLite then
// fails the operation and the storage layer reports the refusal as the
// driver's text of error 90.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace runtime::storage {

// A super-journal lists at most eleven journal names of limited length.
inline constexpr std::size_t kMaxSuperJournalBytes = 64 * 1024;

// Puts the confining file layer between SQLite and the system (once; every
// connection opened afterwards uses it).
void confineTableFiles();

// The refusal the file layer recorded on this OS thread since the last call,
// "" when there was none; the record is cleared.
std::string takeFileRefusal();

// Why `path` cannot be a table file or its sidecar ("" when it can, or does
// not exist): a symbolic link, or not a regular file.
std::string plainFileRefusal(const std::string& path);

// Opens a file for this layer's own use: regular files only, never through a
// symbolic link, never blocking. -1 with *refusal set when the file is not
// acceptable, -1 with errno and *refusal empty when the system failed.
int openPlainFile(const std::string& path, int flags, unsigned mode, std::string* refusal);

// Whether `name` looks like a super-journal SQLite made ("...-mj" and hex).
bool isSuperJournalName(const std::string& name);

// A missing table file is made under a name of its own in the table's
// folder: the table's name, this mark, the maker's process and a random number.
inline constexpr std::string_view kNewTableFileMark = ".new-";
// Making one takes moments: one older than this was left by a station that
// ended meanwhile, and goes.
inline constexpr auto kStaleNewTableFileAge = std::chrono::minutes(1);
std::string newTableFileName(const std::string& path);

// Removes what stations that ended in the middle of their work left in
// `folder`, once no station can need it any more:
//  - a super-journal of a crashed commit over several files: one with
//    journal names when none of them exists any more (while one does,
//    SQLite needs it to decide whether to roll that journal back); an
//    empty one (the commit ended before it wrote the names) when no
//    journal names it and its main file is in no write transaction;
//  - a table file left half made (newTableFileName) after a minute.
// Super-journals younger than a few seconds are always left.
void removeLeftOverFiles(const std::string& folder);

} // namespace runtime::storage
