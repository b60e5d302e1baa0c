// The settings file: whatever a hand-edited or damaged file holds, writing one
// key stores it so that it reads back, and leaves every other key as it was.
// The input is five lines (section, key, value to write; section and key of
// another entry) followed by the file's contents.
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "runtime/settings/inifile.h"
#include "runtime/text/characters.h"

namespace {
using fuzzsupport::expect;
using fuzzsupport::takeLine;
using namespace runtime::settings;

// How the file tells names apart: without blanks around them and without
// regard to case.
std::string nameKey(std::string_view name)
{
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    return runtime::text::upper(name);
}

const char* const kMissing = "\x01missing";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzzsupport::bytes(data, size);
    const std::string_view section = takeLine(rest), key = takeLine(rest), value = takeLine(rest);
    const std::string_view otherSection = takeLine(rest), otherKey = takeLine(rest);
    const std::string file = fuzzsupport::writeScratchFile("settings.ini", rest);

    const std::string before = GETINI(otherSection, otherKey, kMissing, file);
    const bool written = PUTINI(section, key, value, file);
    if (written && value.size() <= kMaxValueLength)
        expect(GETINI(section, key, kMissing, file) == value, "a written value reads back as it was written");

    const bool sameEntry = nameKey(section) == nameKey(otherSection) && nameKey(key) == nameKey(otherKey);
    // A damaged file (NUL bytes) is set aside and started afresh.
    const bool damaged = rest.find('\0') != std::string_view::npos;
    if (!sameEntry && !(written && damaged))
        expect(GETINI(otherSection, otherKey, kMissing, file) == before, "writing one key leaves another as it was");
    return 0;
}
