#pragma once
// Another station in a process of its own, on the tables of the current
// folder (tests/stations/otherstation.cpp).

#include <sys/wait.h>
#include <unistd.h>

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

// The other station doing `command` while the test goes on: what it says is
// read a line at a time (each read waits for its line), and a line told to
// it goes to its input. Its input is closed when the object goes, and the
// station's end is waited for.
class OtherStationProcess {
public:
    explicit OtherStationProcess(const std::string& command)
    {
        int input[2];
        int output[2];
        if (pipe(input) != 0)
            return;
        if (pipe(output) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        const std::string line = std::string(KORV_OTHERSTATION) + " " + command;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            for (const int fd : {input[0], input[1], output[0], output[1]})
                close(fd);
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        said_ = fdopen(output[0], "r");
    }
    ~OtherStationProcess()
    {
        if (input_ >= 0)
            close(input_);
        if (said_)
            std::fclose(said_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    OtherStationProcess(const OtherStationProcess&) = delete;
    OtherStationProcess& operator=(const OtherStationProcess&) = delete;

    // The next line it says, without its line end; "" once it has ended.
    std::string line()
    {
        char text[128] = {};
        if (!said_ || !std::fgets(text, sizeof text, said_))
            return {};
        std::string said = text;
        if (!said.empty() && said.back() == '\n')
            said.pop_back();
        return said;
    }
    void tell(const std::string& line)
    {
        const std::string text = line + "\n";
        if (input_ >= 0)
            (void)!write(input_, text.data(), text.size());
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* said_ = nullptr;
};

} // namespace addresstest
