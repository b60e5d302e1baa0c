#include "runtime_fixture.h"

#include <stdexcept>

#include "runtime/base/threaddata.h"
#include "runtime/ui/application.h"

namespace runtime_test {
namespace {

struct Marker {
    int value = 0;
};

TEST(Application, MainReturningEndsTheProgramAfterEveryThreadsEndWork)
{
    testsupport::ensureApplication();
    std::vector<std::string> steps;
    setThreadEndWork([&] {
        // Runs with the ending thread's data current: that is where its
        // tables and its transaction live.
        steps.push_back("end work of thread " + std::to_string(runtime::ThreadData::current().slot<Marker>().value));
    });
    atProgramEnd([&] { steps.push_back("program end"); });
    const int exitCode = runApplication([&] {
        runtime::ThreadData::current().slot<Marker>().value = 1;
        START([&] {
            runtime::ThreadData::current().slot<Marker>().value = 2;
            Window window(buttonWindow("STILL OPEN"));
            window.open();
            while (window.accept()) {
            }
        });
        Window frame(buttonWindow("MAIN"));
        frame.open();
        while (frame.accept())
            if (EVENT() == EVENT::OpenWindow)
                POST(EVENT::CloseWindow);
        steps.push_back("main returns");
    });
    setThreadEndWork(nullptr);
    runtime::ThreadData::current().slot<Marker>().value = 0;
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"main returns", "end work of thread 1", "end work of thread 2",
                                               "program end"}));
}

TEST(Application, MainEndedByAnExceptionIsNoNormalEnd)
{
    testsupport::ensureApplication();
    int endWork = 0;
    setThreadEndWork([&] { ++endWork; });
    testing::internal::CaptureStderr();
    const int exitCode = runApplication([] { throw std::runtime_error("main failed"); });
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    setThreadEndWork(nullptr);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(endWork, 1) << "the thread's end work still runs";
    EXPECT_NE(diagnostics.find("main failed"), std::string::npos);
}

} // namespace
} // namespace runtime_test
