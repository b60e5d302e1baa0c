// Dialling and web addresses as the address windows hand them on: the texts
// of the request, the owner's name read from the owner table, and what never
// reaches the desktop.
#include "addresses/dialling.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../support/responder.h"
#include "../support/tempdir.h"
#include "core/information.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/platform/addresses.h"
#include "runtime/storage/table.h"

namespace {

namespace platform = runtime::platform;
namespace st = runtime::storage;
using addresses::WebResult;

// Sets or removes the dial command for one test.
class DialCommand {
public:
    // Saves the variable's current value before changing it, so the destructor can put it back. A
    // nullptr removes the variable, so the code under test finds no dial command at all.
    explicit DialCommand(const char* command)
    {
        if (const char* old = std::getenv(kName))
            previous_ = old;
        if (command)
            ::setenv(kName, command, 1);
        else
            ::unsetenv(kName);
    }
    // Restores the saved value, or removes the variable if it was unset before. Each test
    // therefore leaves the environment as it found it, even when DialCommand objects nest or
    // follow each other.
    ~DialCommand()
    {
        if (previous_)
            ::setenv(kName, previous_->c_str(), 1);
        else
            ::unsetenv(kName);
    }

private:
    static constexpr const char* kName = "KORVINDAL_DIAL_COMMAND";
    std::optional<std::string> previous_;
};

// Members are initialised in declaration order: station is made current by `current` before `t` is
// bound. So `t` is this test's own thread tables.
struct Dialling : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::ScriptedResponder responder;
    runtime::ThreadData station;
    runtime::ScopedThreadData current{station};
    core::Tables& t = core::tables();

    // What reached the desktop or the dial command.
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> launched;
    // Replaces the desktop opener for the test. Each URL is recorded as text, and success is
    // reported, so nothing really opens.
    platform::ScopedAddressOpener opener{[this](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    }};
    // Records the program followed by its arguments as one vector, e.g. {"/usr/local/bin/dial",
    // "--line", "1", "--", number, …}, and reports success.
    platform::ScopedCommandLauncher launcher{
        [this](const std::string& program, const std::vector<std::string>& arguments) {
            std::vector<std::string> call{program};
            call.insert(call.end(), arguments.begin(), arguments.end());
            launched.push_back(call);
            return true;
        }};

    // Owner records written by another workstation, in this order.
    static void addOwners(const std::vector<std::string>& names)
    {
        // Writes through a separate ThreadData, so the records reach the file without touching
        // this thread's FAM buffer. The tests can then tell a stored owner from a stale buffer
        // value.
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<core::Familie>();
        // A failed open is taken to mean the file is missing, for example after the removal at the
        // start of each case. It is created and opened again. An empty name list leaves an empty
        // owner file.
        if (file.open(core::SharedOpenMode) != 0) {
            ASSERT_EQ(file.create(), 0);
            ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        }
        // SYSID counts up from 0 in the order given, so the first name is the first record in file
        // order.
        std::int32_t id = 0;
        for (const std::string& name : names) {
            file.record().clear();
            file.record<core::Familie>().SYSID = id++;
            file.record<core::Familie>().NAME = name;
            ASSERT_EQ(file.add(), 0);
        }
        file.close();
    }
};

TEST_F(Dialling, TheRequestCarriesTheOwnerFromTheFileTheCutNameAndTheComment)
{
    // Worked trims: "0621 12345          " loses its trailing blanks. "Müller Söhne
    // Baugesellschaft X" is 30 characters; its first 29 end in a blank, which is dropped, leaving
    // "Müller Söhne Baugesellschaft".
    const struct {
        const char* what;
        std::vector<std::string> owners; // Familie records in file order
        const char* bufferedOwner;      // what the thread's FAM buffer held before
        const char* number;
        const char* addressName;
        std::string_view comment;
        platform::CallRequest expected;
    } cases[] = {
        {"owner read although the buffer was blank",
         {"Wagner"},
         "",
         "0621 12345          ",
         "Meier                         ",
         core::ProgramNameText,
         {"0621 12345", "Wagner", "Meier", "Korvindal 2000"}},
        {"30-character name keeps 29",
         {"Wagner"},
         "",
         "+49 621 1",
         "Müller Söhne Baugesellschaft X",
         core::ProgramNameText,
         {"+49 621 1", "Wagner", "Müller Söhne Baugesellschaft", "Korvindal 2000"}},
        {"the version as comment",
         {"Wagner"},
         "",
         "112",
         "Notruf",
         core::VersionText,
         {"112", "Wagner", "Notruf", "4.0"}},
        {"the first record in file order",
         {"Erster", "Zweiter"},
         "",
         "1",
         "X",
         core::ProgramNameText,
         {"1", "Erster", "X", "Korvindal 2000"}},
        {"no owner record: blank, not a stale buffer",
         {},
         "Veraltet",
         "1",
         "X",
         core::ProgramNameText,
         {"1", "", "X", "Korvindal 2000"}},
        {"stale buffer replaced by the stored owner",
         {"Wagner"},
         "Veraltet",
         "1",
         "",
         core::ProgramNameText,
         {"1", "Wagner", "", "Korvindal 2000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh owner file holding only its own names. Any result but a
        // lock is accepted, since the file may not exist yet.
        ASSERT_NE(st::TableFile::remove("FAMILY.TPS"), st::FileIsAlreadyLocked);
        addOwners(c.owners);
        // The buffer is set after the records are written. A value like "Veraltet" must therefore
        // be replaced by the stored owner, or by a blank when the file has no record.
        t.FAM.NAME = c.bufferedOwner;
        t.ADR.NAME = c.addressName;
        const platform::CallRequest request = addresses::DialRequest(c.number, c.comment);
        EXPECT_EQ(request.number, c.expected.number);
        EXPECT_EQ(request.caller, c.expected.caller);
        EXPECT_EQ(request.calledParty, c.expected.calledParty);
        EXPECT_EQ(request.comment, c.expected.comment);
        // The owner table is released again: nothing stays open on the list's thread.
        EXPECT_EQ(t.useCounter(core::TableId::Familie), 0);
        EXPECT_FALSE(t.file(core::TableId::Familie).isOpen());
    }
    EXPECT_TRUE(responder.asked().empty());
}

TEST_F(Dialling, AWindowThatHasTheOwnerTableOpenKeepsItOpen)
{
    addOwners({"Wagner"});
    // Here the table is already acquired, with a use counter of 1. DialRequest must leave it open
    // at that count, unlike the first test, where it ends at 0 and closed. The ReleaseTable at the
    // end balances this acquire.
    core::AcquireTable(core::TableId::Familie);
    t.ADR.NAME = "Meier";
    EXPECT_EQ(addresses::DialRequest("1", core::ProgramNameText).caller, "Wagner");
    EXPECT_EQ(t.useCounter(core::TableId::Familie), 1);
    EXPECT_TRUE(t.file(core::TableId::Familie).isOpen());
    core::ReleaseTable(core::TableId::Familie);
}

TEST_F(Dialling, TheCallGoesToTheDialCommandOrTheTelHandler)
{
    addOwners({"Wagner"});
    t.ADR.NAME = "Meier & Co";
    {
        // The launched vector shows the command text split at blanks into program and arguments,
        // then "--" and the four request texts. "Meier & Co" arrives as one argument.
        DialCommand command("/usr/local/bin/dial --line 1");
        EXPECT_EQ(addresses::Dial("0621 12345", core::ProgramNameText), platform::CallResult::Handed);
        EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{
                                {"/usr/local/bin/dial", "--line", "1", "--", "0621 12345", "Wagner", "Meier & Co",
                                 "Korvindal 2000"}}));
        EXPECT_TRUE(opened.empty());
    }
    launched.clear();
    // With no dial command the number goes to the desktop as a tel: address with its blanks
    // removed: "+49 621 12345" becomes "tel:+4962112345".
    DialCommand none(nullptr);
    EXPECT_EQ(addresses::Dial("+49 621 12345", core::ProgramNameText), platform::CallResult::Handed);
    EXPECT_EQ(opened, std::vector<std::string>{"tel:+4962112345"});
    EXPECT_TRUE(launched.empty());
}

TEST_F(Dialling, ABlankOrForeignNumberIsNeverHandedOn)
{
    addOwners({"Wagner"});
    t.ADR.NAME = "Meier";
    const struct {
        const char* number;
        platform::CallResult result;
    } cases[] = {
        {"                    ", platform::CallResult::NoNumber},
        {"file:///etc/passwd", platform::CallResult::Refused},
        {"https://example.de", platform::CallResult::Refused},
        {"-e /bin/sh", platform::CallResult::Refused},
        {"12; rm -rf ~", platform::CallResult::Refused},
    };
    // Each number is tried both with a command set and with none. The blank number gives NoNumber
    // and the others Refused. Neither the launcher nor the opener may receive anything.
    for (const char* command : {"/usr/local/bin/dial", static_cast<const char*>(nullptr)}) {
        DialCommand dial(command);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.number) + (command ? " to the command" : " to the handler"));
            EXPECT_EQ(addresses::Dial(c.number, core::ProgramNameText), c.result);
        }
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(launched.empty());
}

TEST_F(Dialling, OnlyWebAndMailAddressesReachTheDesktop)
{
    const struct {
        const char* address;
        WebResult result;
        const char* handed; // nullptr: nothing handed on
    } cases[] = {
        {"http://www.example.de/kontakt", WebResult::Opened, "http://www.example.de/kontakt"},
        {"https://example.de", WebResult::Opened, "https://example.de"},
        {"mailto:info@example.de", WebResult::Opened, "mailto:info@example.de"},
        {"www.example.de                                    ", WebResult::Opened, "http://www.example.de"},
        {"tel:+49621", WebResult::Refused, nullptr},
        {"  TEL:110", WebResult::Refused, nullptr},
        {"file:///etc/passwd", WebResult::Refused, nullptr},
        {"javascript:alert(1)", WebResult::Refused, nullptr},
        {"smb://server/share", WebResult::Refused, nullptr},
        {"/etc/passwd", WebResult::Refused, nullptr},
        {"C:\\Windows\\notepad.exe", WebResult::Refused, nullptr},
        {"", WebResult::Refused, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Cleared per case, so a refused address is checked against this case's calls alone.
        opened.clear();
        EXPECT_EQ(addresses::OpenWebAddress(c.address), c.result);
        if (c.handed)
            EXPECT_EQ(opened, std::vector<std::string>{c.handed});
        else
            EXPECT_TRUE(opened.empty());
    }
    // An opener that returns false turns an accepted address into Failed rather than Refused. The
    // two results thus separate the desktop declining from the address being rejected.
    platform::ScopedAddressOpener refusing([](const QUrl&) { return false; });
    EXPECT_EQ(addresses::OpenWebAddress("https://example.de"), WebResult::Failed);
}

} // namespace
