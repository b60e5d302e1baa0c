// Stations meeting on a new folder: several processes, started together,
// find a table file missing and make it at once, as the guarded opening
// does (OPEN; 2: make it, OPEN again), then each adds a record. Every
// station must open the file, and every record added must be there.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
namespace fs = std::filesystem;

// What a station ended with: 0, or the step that failed (1 open, 2 make,
// 3 open again, 4 add, 5 close), its code told on the error output.
int guardedOpenAndAdd(int station)
{
    People p;
    TableFile file(p);
    const auto failed = [&](int step, int code) {
        std::fprintf(stderr, "station %d, step %d: %d %s %s\n", station, step, code, ERROR().c_str(),
                     FILEERROR().c_str());
        return step;
    };
    int code = file.open();
    if (code == FileNotFound) {
        if ((code = file.createIfMissing()) != NoError)
            return failed(2, code);
        if ((code = file.open()) != NoError)
            return failed(3, code);
    } else if (code != NoError) {
        return failed(1, code);
    }
    p.clear();
    p.NR = station;
    p.NAME = "Station " + std::to_string(station);
    if ((code = file.add()) != NoError)
        return failed(4, code);
    if ((code = file.close()) != NoError)
        return failed(5, code);
    return 0;
}

TEST(FirstUse, StationsMakingAMissingTableAtOnceAllOpenItAndKeepEveryRecord)
{
    constexpr int kStations = 4;
    constexpr int kRounds = 40;
    testsupport::TempDir dir;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<std::unique_ptr<ChildProcess>> stations;
        for (int s = 1; s <= kStations; ++s)
            stations.push_back(std::make_unique<ChildProcess>([&, s](const std::function<void()>& ready) {
                ::close(go[1]);
                ready();
                char byte;
                // All start when the test closes its end of the pipe.
                (void)!::read(go[0], &byte, 1);
                ::_exit(guardedOpenAndAdd(s));
            }));
        for (auto& station : stations)
            ASSERT_TRUE(station->waitReady());
        ::close(go[0]);
        ::close(go[1]);
        std::vector<int> ends;
        for (auto& station : stations) {
            const int status = station->wait();
            ends.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        EXPECT_EQ(ends, std::vector<int>(kStations, 0));

        People p;
        TableFile file(p);
        ASSERT_EQ(file.open(), NoError) << FILEERROR();
        file.set(p.KEYNR);
        std::vector<std::string> names = readNames(file);
        file.close();
        std::vector<std::string> expected;
        for (int s = 1; s <= kStations; ++s)
            expected.push_back("Station " + std::to_string(s));
        EXPECT_EQ(names, expected);
        // Nothing but the table and its lock file is left in the folder.
        EXPECT_EQ(testsupport::fileNamesIn(dir.path()), (std::vector<std::string>{"PEOPLE.TPS", "PEOPLE.TPS.lock"}));
        ASSERT_EQ(TableFile::remove("PEOPLE.TPS"), NoError);
        if (HasFailure())
            break;
    }
}

// CREATE of a file that is there empties it; the first user's CREATE of a
// file found missing leaves one another station made meanwhile as it is.
TEST(FirstUse, MakingAMissingTableKeepsAFileMadeMeanwhile)
{
    testsupport::TempDir dir;
    const struct {
        const char* what;
        bool ifMissing;
        std::vector<std::string> kept;
    } cases[] = {
        {"CREATE", false, {}},
        {"CREATE of a missing file", true, {"Huber", "Meier"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        People p;
        TableFile file(p);
        createAndOpen(file);
        addPeople(file, {"Meier", "Huber"});
        file.close();
        EXPECT_EQ(c.ifMissing ? file.createIfMissing() : file.create(), NoError) << FILEERROR();
        ASSERT_EQ(file.open(), NoError);
        file.set(p.KEYNAME);
        EXPECT_EQ(readNames(file), c.kept);
        file.close();
        EXPECT_EQ(testsupport::fileNamesIn(dir.path()), (std::vector<std::string>{"PEOPLE.TPS", "PEOPLE.TPS.lock"}));
    }
}

} // namespace
