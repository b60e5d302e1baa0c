#pragma once
// Another station in a process of its own, on the tables of the current
// folder (tests/stations/otherstation.cpp).

#include <cstdio>
#include <string>

namespace addresstest {

// Has the other station do `command` and returns what it said.
inline std::string otherStation(const std::string& command)
{
    FILE* other = popen((std::string(KORV_OTHERSTATION) + " " + command).c_str(), "r");
    if (!other)
        return "no station";
    std::string said;
    char line[64] = {};
    while (std::fgets(line, sizeof line, other))
        said += line;
    pclose(other);
    return said;
}

} // namespace addresstest
