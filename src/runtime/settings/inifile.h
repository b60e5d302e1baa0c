#pragma once
// GETINI and PUTINI: the settings file of the program.
//
// Limits: section and key names up to 64 characters, values up to 1024,
// file names up to 260. A section or key name that is longer, empty, or that
// could not stand in the file as written (line breaks, "]" in a section, "="
// in a key, a key starting with ";", "#" or "[") is refused: GETINI answers the default and PUTINI writes nothing.
// A longer value is cut to 1024 characters, both when written and when read.
// A longer file name is refused.
//
// File names are the program's Windows-style names: ".\vmormin.ini" is
// "vmormin.ini" in the current directory; backslashes separate folders.
//
// Reading never fails: a missing, unreadable or damaged file (one that holds
// NUL bytes or is larger than any settings file can be) reads as empty.
//
// Writing is read-modify-write of the whole file under an advisory lock on a
// lock file beside it ("<name>.lock"), so two processes or threads writing
// different keys never lose each other's keys. The new contents go to a
// temporary file in the same folder that is flushed to disk and then renamed
// over the old one: a crash leaves either the old file or the new one, never
// half of one (a temporary file left by a crash is removed by the next
// write). A damaged file is kept as "<name>.damaged" before it is
// replaced; a file that exists but cannot be read is never replaced.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace runtime::settings {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxValueLength = 1024;
constexpr std::size_t kMaxFileNameLength = 260;
// Anything larger than this is not a settings file of ours.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// The path a program file name stands for; std::nullopt when it is refused.
std::optional<std::filesystem::path> settingsFilePath(std::string_view fileName);

std::string GETINI(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::string_view fileName);

// True when the value is in the file.
bool PUTINI(std::string_view section, std::string_view key, std::string_view value, std::string_view fileName);

} // namespace runtime::settings
