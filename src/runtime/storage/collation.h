#pragma once
// The German collation of key columns.
//
// Keys compare texts the way a German phone list does without regard to
// letter case: "Meier" equals "MEIER", umlauts sort beside their base letter.
// The collator's version is written into every table file; an index built
// with another version may be out of order and must be rebuilt.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace runtime::storage {

// Name of the collation as key columns declare it.
inline constexpr const char* kKeyCollation = "german_ci";

// Registers the collation on a connection; false when ICU fails.
bool registerKeyCollation(sqlite3* db);

// Compares two UTF-8 texts as key columns order them: negative, zero or
// positive. For code outside SQL that must agree with a view's order (the
// thumb of a list).
int compareKeyTexts(std::string_view left, std::string_view right);

// Whether `text` begins with `letter` as key columns order letters: by the
// letter alone, whatever its case and accents ("ärzte", "Anwälte" and
// "Äalin" all begin with "a"). A leading blank begins with no letter.
bool beginsWithKeyLetter(std::string_view text, char32_t letter);

// The first text in key order among those that begin with `letter` in any of
// its forms: the letter without its accents. Positioning at "ä" itself would
// pass over a key "A", which sorts before it.
std::string keyLetterStart(char32_t letter);

// The collator's version as stored in PRAGMA user_version (never 0).
std::int32_t keyCollationVersion();

} // namespace runtime::storage
