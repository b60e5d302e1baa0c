/*
 * Checks how a call is requested. makeCallRequest cleans four texts, dialablePart takes the number
 * out of a written entry, and requestCall either starts the program named in
 * KORVINDAL_DIAL_COMMAND or, when that variable is unset, opens a tel: address.
 * ScopedCommandLauncher and ScopedAddressOpener swap out the launcher and the desktop handler for
 * a scope, so most tests only record what would have run. One test uses the real launcher with
 * touch to show that each text arrives as its own argument.
 */
#include "runtime/platform/addresses.h"
#include "runtime/platform/telephony.h"

#include <gtest/gtest.h>

#include "../support/scopedenvironment.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <optional>
#include <string>
#include <vector>

using namespace runtime::platform;

namespace {

// Sets or removes the dial command for one test.
struct DialCommand : testsupport::ScopedEnvironment {
    explicit DialCommand(const char* command) : ScopedEnvironment("KORVINDAL_DIAL_COMMAND", command) {}
};

// One recorded launch: the program taken from the command, and every argument passed after it.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
};

TEST(Telephony, RequestTextsAreClippedAndCut)
{
    const std::string name30 = "Müller Söhne Baugesellschaft X"; // 30 characters
    const CallRequest request = makeCallRequest("0621 12345          ", "Inhaber   ", name30, "Korvindal 2000      ");
    EXPECT_EQ(request.number, "0621 12345");
    EXPECT_EQ(request.caller, "Inhaber");
    // The limit counts characters, not UTF-8 bytes. Cut to 29, the name loses its "X", and the
    // blank now at its end is trimmed.
    EXPECT_EQ(request.calledParty, "Müller Söhne Baugesellschaft"); // 29: the last character goes
    EXPECT_EQ(request.comment, "Korvindal 2000");
    // Control characters are removed rather than replaced by a blank, so the text on both sides of
    // them joins up.
    EXPECT_EQ(makeCallRequest("1", "a\x01" "b", "c\nd", "").caller, "ab");
    EXPECT_EQ(makeCallRequest("1", "", "c\nd", "").calledParty, "cd");
    // A 70-digit number keeps only its first 59 characters.
    EXPECT_EQ(makeCallRequest(std::string(70, '1'), "", "", "").number, std::string(59, '1'));
    // Control characters in front must not leave the blanks behind them in front.
    EXPECT_EQ(makeCallRequest(std::string("\0\0 0621", 7), "\x01 Inhaber", "\t\x7f Meier", "").number, "0621");
    EXPECT_EQ(makeCallRequest("1", "\x01 Inhaber", "", "").caller, "Inhaber");
    // At the end the order is the same: the trailing \x02 goes first, then the blank before it.
    EXPECT_EQ(makeCallRequest("1", "", "\t\x7f Meier \x02", "").calledParty, "Meier");
}

// The rows show the rule. A note in words after the number is dropped along with the blank before
// it, a trailing hyphen goes, and "*" and "#" stay. Text that starts with words or a hyphen, or
// contains a semicolon, gives an empty result.
TEST(Telephony, TheDialablePartIsTheNumberWithoutANoteAfterIt)
{
    const struct {
        const char* written;
        const char* dialled;
    } cases[] = {
        {"0711 9999 App. 12", "0711 9999"},
        {"  +49 (711) 9999-12  ", "+49 (711) 9999-12"},
        {"0711 9999 (privat)", "0711 9999"},
        {"0711 9999 oder 0711 8888", "0711 9999"},
        {"0800 KORVINDAL", "0800"},
        {"*31#0621 1", "*31#0621 1"},
        {"123; reboot", ""},
        {"0711-", "0711"},
        {"App. 12", ""},
        {"-e 123", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialablePart(c.written), c.dialled) << c.written;
}

TEST(Telephony, DialCommandGetsTheTextsAsArgumentsWithoutAShell)
{
    DialCommand command("\"/opt/my dialer/dial\" --line 1");
    std::vector<Launch> launches;
    ScopedCommandLauncher launcher([&](const std::string& program, const std::vector<std::string>& arguments) {
        launches.push_back(Launch{program, arguments});
        return true;
    });
    std::vector<QUrl> opened;
    ScopedAddressOpener opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    // The called party holds shell syntax and must arrive unchanged as one argument. The empty
    // caller is still passed, as an empty argument, so each text keeps its position.
    const CallResult result = requestCall(makeCallRequest("+49 (621) 123-45", "", "Meier; rm -rf ~", "4.0"));
    EXPECT_EQ(result, CallResult::Handed);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "/opt/my dialer/dial");
    EXPECT_EQ(launches[0].arguments,
              (std::vector<std::string>{"--line", "1", "--", "+49 (621) 123-45", "", "Meier; rm -rf ~", "4.0"}));
    // While a dial command is set, the tel: handler is not used.
    EXPECT_TRUE(opened.empty());
}

TEST(Telephony, WithoutADialCommandTheTelHandlerGetsTheNumber)
{
    DialCommand command(nullptr);
    struct Row {
        const char* number;
        CallResult result;
        const char* opened;
    };
    // Only digits, "+", "*" and "#" reach the tel: URL, with "#" percent-encoded; for example
    // "0621 / 123-45" becomes tel:062112345. Empty or blank input gives NoNumber. Input with no
    // dialable part gives Refused.
    const Row rows[] = {
        {"0621 / 123-45", CallResult::Handed, "tel:062112345"},
        {"+49 (621) 12345", CallResult::Handed, "tel:+4962112345"},
        {"*31#0621 1", CallResult::Handed, "tel:*31%2306211"},
        {"", CallResult::NoNumber, nullptr},
        {"     ", CallResult::NoNumber, nullptr},
        {"-e 123", CallResult::Refused, nullptr},
        {"123; reboot", CallResult::Refused, nullptr},
        {"http://example.de", CallResult::Refused, nullptr},
        {"keine", CallResult::Refused, nullptr},
        {"+-/", CallResult::Refused, nullptr},
        // A note after the number stays behind; the switchboard is dialled.
        {"0711 9999 App. 12", CallResult::Handed, "tel:07119999"},
        {"0711/9999 (Zentrale)", CallResult::Handed, "tel:07119999"},
        {"0711 9999-12", CallResult::Handed, "tel:0711999912"},
        {"0711 9999; 0711 8888", CallResult::Refused, nullptr},
        {"Tel. 0711 9999", CallResult::Refused, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        std::vector<QUrl> opened;
        ScopedAddressOpener opener([&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        EXPECT_EQ(requestCall(makeCallRequest(r.number, "", "Meier", "Korvindal 2000")), r.result);
        if (r.opened) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded).toStdString(), r.opened);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

// Each way of failing is reported as Failed: the handler returns false, the launcher returns
// false, the program cannot be started, or the command "\"\"" splits into no words at all.
TEST(Telephony, FailuresAreReported)
{
    {
        DialCommand command(nullptr);
        ScopedAddressOpener opener([](const QUrl&) { return false; });
        EXPECT_EQ(requestCall(makeCallRequest("0621 1", "", "", "")), CallResult::Failed);
    }
    {
        DialCommand command("/nonexistent/dialer");
        ScopedCommandLauncher launcher([](const std::string&, const std::vector<std::string>&) { return false; });
        EXPECT_EQ(requestCall(makeCallRequest("0621 1", "", "", "")), CallResult::Failed);
    }
    {
        // The real launcher with a program that does not exist.
        DialCommand command("/nonexistent/dialer");
        EXPECT_EQ(requestCall(makeCallRequest("0621 1", "", "", "")), CallResult::Failed);
    }
    {
        DialCommand command("\"\"");
        EXPECT_EQ(requestCall(makeCallRequest("0621 1", "", "", "")), CallResult::Failed);
    }
}

// The real launcher: the texts arrive as separate arguments, none of them read
// by a shell. touch makes one file per argument in the working folder.
TEST(Telephony, RealDialCommandRunsWithoutAShell)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "korv-dial-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the buffer, so pattern then holds the new folder's name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path previous = fs::current_path();
    // touch receives relative names, so the working folder is switched here and restored at the
    // end.
    fs::current_path(folder);
    {
        // Names that touch would take for its options (the second one would
        // make it create no file at all) are file names after the "--".
        DialCommand command("/usr/bin/touch");
        EXPECT_EQ(requestCall(makeCallRequest("0621 1", "-a", "--no-create", "a;b")), CallResult::Handed);
        EXPECT_EQ(requestCall(makeCallRequest("0621 2", "Inhaber", "$(touch pwned)", "c")), CallResult::Handed);
    }
    // The four texts of each request, in order, each expected to appear as a file name.
    const char* expected[] = {"0621 1", "-a", "--no-create", "a;b", "0621 2", "Inhaber", "$(touch pwned)", "c"};
    // The command runs detached: wait until it has done its work.
    for (int i = 0; i < 1000 && !(fs::exists(folder / "a;b") && fs::exists(folder / "c")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const char* name : expected)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    // If no "pwned" file exists, the command substitution in the called party was never run.
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    fs::current_path(previous);
    fs::remove_all(folder);
}

// Words are split at runs of blanks, and double quotes can hold blanks or an empty word. An empty
// first word yields no words at all.
TEST(Telephony, SplittingTheDialCommand)
{
    struct Row {
        const char* command;
        std::vector<std::string> words;
    };
    const Row rows[] = {
        {"dial", {"dial"}},
        {"  dial   -x  1 ", {"dial", "-x", "1"}},
        {"\"/opt/a b/dial\" \"two words\" \"\"", {"/opt/a b/dial", "two words", ""}},
        {"", {}},
        {"   ", {}},
        {"\"\" x", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(splitCommand(r.command), r.words) << r.command;
}

} // namespace
