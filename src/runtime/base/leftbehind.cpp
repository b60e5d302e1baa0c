/*
 * Names per-process entries after the process number, and finds entries whose process no longer
 * runs by probing that number with kill and signal 0.
 */
#include "runtime/base/leftbehind.h"

#include <cerrno>
#include <charconv>
#include <system_error>

#include <signal.h>
#include <unistd.h>

namespace runtime {

// Example: prefix "page" in process 1234 gives "page1234-".
std::string ownedNamePrefix(std::string_view prefix)
{
    return std::string(prefix) + std::to_string(::getpid()) + "-";
}

bool leftBehind(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix)
        return false;
    name.remove_prefix(prefix.size());
    long pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The number must be followed by '-': "page1234-x" yields 1234, while "page1234" and "page12a"
    // are not left behind.
    if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-')
        return false;
    // Numbers outside 1 to 2147483647 cannot be a process, and this process's own entries never
    // count.
    if (pid <= 0 || pid > 0x7fffffffL || pid == long(::getpid()))
        return false;
    // Only "no such process" says it is gone: a process of another user
    // answers "not permitted" and is alive.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void forEachLeftBehind(const std::filesystem::path& folder, std::string_view prefix,
                       const std::function<void(const std::filesystem::directory_entry&)>& remove)
{
    std::error_code error;
    // Any iteration error quietly ends the walk, so a missing folder calls remove on nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (leftBehind(it->path().filename().string(), prefix))
            remove(*it);
}

} // namespace runtime
