#pragma once
// What a process makes for itself alone in a folder that others use too (the
// page folder of a report, the temporary file of an export) is named after
// the process: "<prefix><process number>-<anything>". A process that dies
// without removing it (killed, crashed, the session ended) leaves it behind,
// and nobody but a later run removes it. That run goes by the name alone:
// an entry is left behind when its name has that form and no process of that
// number runs on this machine (never this process's own). Whoever removes it
// may ask more (an age, a lock nobody holds) before it does.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace runtime {

// "<prefix><number of this process>-": the start of the name of something
// this process makes for itself.
std::string ownedNamePrefix(std::string_view prefix);

// Whether `name` is "<prefix><number>-..." and no process of that number
// runs on this machine.
bool leftBehind(std::string_view name, std::string_view prefix);

// Calls `remove` with each entry of `folder` whose name is left behind by
// that rule; a folder that cannot be read is no error.
void forEachLeftBehind(const std::filesystem::path& folder, std::string_view prefix,
                       const std::function<void(const std::filesystem::directory_entry&)>& remove);

} // namespace runtime
