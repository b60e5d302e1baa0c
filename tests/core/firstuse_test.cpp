// Stations meeting on a new folder, each a program process of its own
// started at the same moment: every table they open is made once, whole,
// and opened by all; what each adds is kept; the owner record is made once.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/familiendaten.h"
#include "integrity_fixture.h"

namespace integritytest {
namespace {

// Program processes on the current folder that wait for one common start.
class Stations {
public:
    explicit Stations(const std::vector<std::vector<std::string>>& commands)
    {
        for (const auto& arguments : commands)
            stations_.push_back(start(arguments));
    }
    ~Stations()
    {
        for (Station& s : stations_)
            finish(s);
    }

    // Waits until every station is ready, then lets them all go at once;
    // returns what each said after that and how it ended.
    std::vector<std::string> run()
    {
        for (Station& s : stations_)
            if (readLine(s) != "ready")
                return {"a station did not start"};
        for (Station& s : stations_) {
            ::close(s.input);
            s.input = -1;
        }
        std::vector<std::string> said;
        for (Station& s : stations_) {
            std::string all;
            for (std::string line; !(line = readLine(s)).empty();)
                all += (all.empty() ? "" : "; ") + line;
            said.push_back(all + " [" + std::to_string(finish(s)) + "]");
        }
        return said;
    }

private:
    struct Station {
        pid_t pid = -1;
        int input = -1;
        int output = -1;
    };

    static Station start(const std::vector<std::string>& arguments)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(KORV_FIRSTUSE)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(KORV_FIRSTUSE, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        return {pid, in[1], out[0]};
    }
    // One line the station said, "" when it has ended.
    static std::string readLine(Station& s)
    {
        std::string line;
        char c;
        while (s.output >= 0 && ::read(s.output, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    static int finish(Station& s)
    {
        if (s.input >= 0)
            ::close(s.input);
        if (s.output >= 0)
            ::close(s.output);
        s.input = s.output = -1;
        int status = -1;
        if (s.pid > 0)
            ::waitpid(s.pid, &status, 0);
        s.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<Station> stations_;
};

struct FirstUse : TableFixture {
    // Empties the folder for the next round.
    void clear()
    {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
    }
};

// Three stations open every table of the program on an empty folder at the
// same moment, as when each opens the master-detail window, and each adds
// an address and a fax entry: none sees a file half made (47, "Invalid
// File" and a halt), none empties a file another already wrote.
TEST_F(FirstUse, StationsOpeningEveryTableAtOnceMakeEachFileOnceAndKeepWhatEachAdds)
{
    constexpr int kStations = 3;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::vector<std::string>> commands;
        std::vector<std::string> expected, addresses, faxes;
        for (int s = 1; s <= kStations; ++s) {
            commands.push_back({"tables", std::to_string(s)});
            expected.push_back("added 0 [0]");
            addresses.push_back("Station " + std::to_string(s));
            faxes.push_back(std::to_string(s));
        }
        EXPECT_EQ(Stations(commands).run(), expected);
        std::vector<std::string> names = column(TableId::Adressen, "NAME");
        std::vector<std::string> numbers = column(TableId::AdressFax, "NUMMER");
        std::sort(names.begin(), names.end());
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(names, addresses);
        EXPECT_EQ(numbers, faxes);
        clear();
    }
}

// Stations opening the owner form at the same moment on a new folder make
// one owner record between them, and each reads it.
TEST_F(FirstUse, StationsOpeningTheOwnerFormAtOnceMakeOneOwnerRecord)
{
    constexpr int kStations = 3;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::vector<std::string>> commands(kStations, {"owner"});
        EXPECT_EQ(Stations(commands).run(), std::vector<std::string>(kStations, "owner 0 0 [0]"));
        EXPECT_EQ(contents(TableId::Familie).size(), 1u);
        EXPECT_EQ(column(TableId::Familie, "ANREDE"), std::vector<std::string>{"Herr"});
        clear();
    }
}

} // namespace
} // namespace integritytest
