#pragma once
// Catches the dial requests of the address windows for one test: the dial
// command is set, and the numbers it would have been started with are kept.

#include <string>
#include <vector>

#include "../support/scopedenvironment.h"
#include "runtime/platform/telephony.h"

namespace addresstest {

struct Dialled {
    std::vector<std::string> numbers;
    testsupport::ScopedEnvironment command{"KORVINDAL_DIAL_COMMAND", "dial"};
    runtime::platform::ScopedCommandLauncher launcher{
        [this](const std::string&, const std::vector<std::string>& arguments) {
            // The arguments after the "--" start with the number.
            numbers.push_back(arguments.size() > 1 ? arguments[1] : std::string());
            return true;
        }};
};

} // namespace addresstest
