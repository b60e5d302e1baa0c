#pragma once
// What the fuzz targets share: a scratch folder for the readers that take a
// file, and a check that stops the run with a message when a property the
// code promises does not hold (libFuzzer keeps the input that did it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Aborts with `what` when `condition` is false.
void expect(bool condition, const char* what);
void expect(bool condition, const std::string& what);

inline std::string_view bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The text up to the next line end (or the end), taken off the front of `rest`:
// inputs made of several parts keep one part a line.
inline std::string_view takeLine(std::string_view& rest)
{
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

// A private folder of this process, made on first use and removed at exit
// (inside $KORV_FUZZ_SCRATCH when set);
// in memory when the system offers it, since every input becomes a file.
const std::string& scratchFolder();
// Writes `content` as the file `name` in the scratch folder; returns its path.
std::string writeScratchFile(const std::string& name, std::string_view content);

} // namespace fuzzsupport
