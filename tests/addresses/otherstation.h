#pragma once
// Another station in a process of its own, on the tables of the current
// folder (tests/stations/otherstation.cpp).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../support/childprocess.h"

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

// The other station going on beside the test: it says lines, and is told
// lines, one at a time.
//
//   StationProcess a("enter-address");
//   EXPECT_EQ(a.said(), "entering 18");
//   a.tell("cancel");
class StationProcess {
public:
    explicit StationProcess(const std::string& command)
    {
        // Everything the child needs is made before the fork.
        const std::string shell = std::string(KORV_OTHERSTATION) + " " + command;
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = testsupport::forkBoundChild();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        tell_ = in[1];
        hear_ = out[0];
    }
    ~StationProcess()
    {
        if (tell_ >= 0)
            ::close(tell_);
        if (hear_ >= 0)
            ::close(hear_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // The next line it says, waiting for it; "" once it has ended.
    std::string said()
    {
        std::string line;
        char c = 0;
        while (hear_ >= 0 && ::read(hear_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // Every line it says until it ends.
    std::string rest()
    {
        std::string all;
        for (std::string line = said(); !line.empty(); line = said())
            all += line + "\n";
        return all;
    }
    void tell(const std::string& line)
    {
        const std::string text = line + "\n";
        if (tell_ >= 0)
            (void)!::write(tell_, text.data(), text.size());
    }

private:
    pid_t pid_ = -1;
    int tell_ = -1;
    int hear_ = -1;
};

} // namespace addresstest
