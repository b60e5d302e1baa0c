#pragma once
// Table files with damaged keys, made behind the storage layer's back as a
// damaged disk or a write cut short leaves them. Each changes the file's
// change counter or schema version, so connections that have it open read it
// again.

#include <string>

namespace testsupport {

// Garbage over the root page of the key's index ("KEYNAME"): the file still
// opens, and the first read in that key finds the damage.
void overwriteKeyRoot(const std::string& file, const std::string& key);

// The key's index keeps only the entry of record 1; every page of it holds
// together, so reading in its order does not notice (it finds one record),
// while a write that must take out another record's entry does.
void dropKeyEntries(const std::string& file, const std::string& key);

// What SQLite's own check of the file says ("ok" when whole).
std::string integrityOf(const std::string& file);

} // namespace testsupport
