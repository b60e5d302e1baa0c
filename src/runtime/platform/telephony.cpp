#include "runtime/platform/telephony.h"

#include "runtime/platform/addresses.h"
#include "runtime/text/characters.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace runtime::platform {

namespace {

std::mutex& launcherMutex()
{
    static std::mutex mutex;
    return mutex;
}

CommandLauncher& currentLauncher()
{
    static CommandLauncher launcher;
    return launcher;
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

// Without blanks around it, without control characters, at most `limit` characters.
std::string cleaned(std::string_view text, std::size_t limit)
{
    std::u32string kept;
    for (char32_t c : text::toCodePoints(text))
        if (!(c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)))
            kept.push_back(c);
    // Blanks only count as around the text once the control characters are gone.
    kept.erase(0, std::min(kept.size(), kept.find_first_not_of(U' ')));
    if (kept.size() > limit)
        kept.resize(limit);
    // Cutting may leave blanks at the end ("Müller & Söhne ..." at 29).
    while (!kept.empty() && kept.back() == U' ')
        kept.pop_back();
    return text::toUtf8(kept);
}

// "tel:" with the digits and the characters that dial ("+" in front, "*", "#").
std::string telAddress(std::string_view number)
{
    std::string out = "tel:";
    for (char c : number) {
        if (c >= '0' && c <= '9')
            out.push_back(c);
        else if (c == '+' && out.size() == 4)
            out.push_back(c);
        else if (c == '*')
            out.push_back(c);
        else if (c == '#')
            out += "%23";
    }
    return out;
}

} // namespace

std::string dialablePart(std::string_view number)
{
    const std::string_view text = text::clipLeft(text::clip(number));
    std::size_t run = 0;
    while (run < text.size() && isTelephoneCharacter(text[run]))
        ++run;
    const std::size_t lastDigit = text.substr(0, run).find_last_of("0123456789");
    if (lastDigit == std::string_view::npos)
        return {};
    const std::string_view part = text.substr(0, lastDigit + 1);
    // A note after the number stands apart from it by a blank; text run on
    // into the number ("123;...") makes it no number at all.
    if (run < text.size() && text.substr(part.size(), run - part.size()).find(' ') == std::string_view::npos)
        return {};
    return isTelephoneNumber(part) ? std::string(part) : std::string();
}

CallRequest makeCallRequest(std::string_view number, std::string_view caller, std::string_view calledParty,
                            std::string_view comment)
{
    return CallRequest{cleaned(number, kMaxNumberLength), cleaned(caller, kMaxCallerLength),
                       cleaned(calledParty, kMaxCalledPartyLength), cleaned(comment, kMaxCommentLength)};
}

std::vector<std::string> splitCommand(std::string_view command)
{
    std::vector<std::string> words;
    std::string current;
    bool inWord = false, quoted = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current.push_back(c);
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(current);
    if (!words.empty() && words.front().empty())
        return {};
    return words;
}

CallResult requestCall(const CallRequest& raw)
{
    // Whoever built the request, it goes out cleaned and within its lengths.
    CallRequest request = makeCallRequest(raw.number, raw.caller, raw.calledParty, raw.comment);
    if (request.number.empty())
        return CallResult::NoNumber;
    request.number = dialablePart(request.number);
    if (request.number.empty())
        return CallResult::Refused;

    const char* configured = std::getenv("KORVINDAL_DIAL_COMMAND");
    if (configured && *configured) {
        std::vector<std::string> words = splitCommand(configured);
        if (words.empty())
            return CallResult::Failed;
        const std::string program = words.front();
        std::vector<std::string> arguments(words.begin() + 1, words.end());
        // The names come from shared tables and may start with "-": after
        // "--" no text of the request can be taken for an option.
        arguments.insert(arguments.end(), {"--", request.number, request.caller, request.calledParty, request.comment});
        CommandLauncher launcher;
        {
            std::lock_guard lock(launcherMutex());
            launcher = currentLauncher();
        }
        try {
            const bool started = launcher ? launcher(program, arguments) : startDetached(program, arguments);
            return started ? CallResult::Handed : CallResult::Failed;
        } catch (const std::exception&) {
            return CallResult::Failed;
        }
    }
    const QUrl url(QString::fromStdString(telAddress(request.number)));
    return openWithDesktop(url) ? CallResult::Handed : CallResult::Failed;
}

void setCommandLauncher(CommandLauncher launcher)
{
    std::lock_guard lock(launcherMutex());
    currentLauncher() = std::move(launcher);
}

ScopedCommandLauncher::ScopedCommandLauncher(CommandLauncher launcher)
{
    std::lock_guard lock(launcherMutex());
    previous_ = std::move(currentLauncher());
    currentLauncher() = std::move(launcher);
}

ScopedCommandLauncher::~ScopedCommandLauncher() { setCommandLauncher(std::move(previous_)); }

} // namespace runtime::platform
