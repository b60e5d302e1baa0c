// Station processes, each with two runtime threads, change the same
// salutations for a few seconds through the list, the form and the update
// function, while another station's long commits keep the file busy now and
// then; every change a station saw acknowledged must be stored.
#include <sys/wait.h>

#include <cstdio>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(MultiStation, EveryAcknowledgedChangeIsStored)
{
    const std::string command =
        std::string(KORV_MULTISTATION) + " --processes 3 --threads 2 --seconds 5 --records 4 2>&1";
    FILE* run = ::popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, run))
        output += buffer;
    const int status = ::pclose(run);
    std::cout << output;
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("\nlost updates: 0\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("changes acknowledged: 0\n"), std::string::npos) << output;
}

} // namespace
