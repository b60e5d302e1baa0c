#pragma once
// The telephony request: hands a number to be dialled, with the caller and the
// called party, to whatever dials on this desktop. Nothing here places a call.
//
// Where the request goes:
//  - When the environment variable KORVINDAL_DIAL_COMMAND is set, to that
//    command: its text is split at blanks (double quotes group words), the
//    first word is the program, then come its own further words, then "--",
//    then the request's four texts as arguments: number, caller, called
//    party, comment (each possibly empty). After "--" none of them can be
//    taken for an option, whatever it starts with. It runs detached and
//    without a shell, so no text of the request is ever read as shell syntax.
//    Example: KORVINDAL_DIAL_COMMAND="/usr/local/bin/dial --line 1" runs
//      /usr/local/bin/dial --line 1 -- "0621 12345" "" "Meier" "Korvindal 2000"
//  - Otherwise, to the desktop's tel: handler as "tel:<number>" (a tel:
//    address has no place for the names; they go only to a dial command).
//
// The number comes from shared table files: only what people write as a
// telephone number is dialled (digits, "+", "*", "#", "(", ")", "-", "/",
// ".", blanks, at least one digit, not starting with "-"). A note written
// after the number, apart from it by a blank, stays behind: "0711 9999
// App. 12" dials "0711 9999", the switchboard. Control characters are
// dropped from the names.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::platform {

// Longest texts of a request, in characters.
constexpr std::size_t kMaxNumberLength = 59;
constexpr std::size_t kMaxCallerLength = 59;
constexpr std::size_t kMaxCalledPartyLength = 29;
constexpr std::size_t kMaxCommentLength = 59;

struct CallRequest {
    std::string number;
    std::string caller;      // the application name: the owner's name
    std::string calledParty;
    std::string comment;
};

// The request as handed on: each text without blanks around it, cut to its
// longest length (a 30-character name keeps its first 29).
CallRequest makeCallRequest(std::string_view number, std::string_view caller, std::string_view calledParty,
                            std::string_view comment);

// The part of a written number that is dialled: the number up to its last
// digit, when any text after it stands apart by a blank; empty when there
// is none ("0711 9999 App. 12" gives "0711 9999", "123; reboot" nothing).
std::string dialablePart(std::string_view number);

enum class CallResult {
    Handed,   // the dial command started, or the tel: handler took the number
    NoNumber, // the number is blank
    Refused,  // the number is not a telephone number
    Failed,   // no handler, or the command could not be started
};

CallResult requestCall(const CallRequest& request);

// The argument list of a dial command text (without the request's texts);
// empty when the text holds no program.
std::vector<std::string> splitCommand(std::string_view command);

// Starts a program detached with its arguments, without a shell. Tests replace it.
using CommandLauncher = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
void setCommandLauncher(CommandLauncher launcher);

class ScopedCommandLauncher {
public:
    explicit ScopedCommandLauncher(CommandLauncher launcher);
    ~ScopedCommandLauncher();
    ScopedCommandLauncher(const ScopedCommandLauncher&) = delete;
    ScopedCommandLauncher& operator=(const ScopedCommandLauncher&) = delete;

private:
    CommandLauncher previous_;
};

} // namespace runtime::platform
