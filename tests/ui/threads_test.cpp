/*
 * Runs program procedures as runtime threads through a test driver and checks how the Scheduler
 * keeps them apart. driver.start hands a procedure to the scheduler and returns its thread number,
 * or 0 when it is refused. Each procedure opens a Window and loops on accept, reading EVENT(),
 * FIELD() and ACCEPTED() for the current event. Meanwhile the test presses buttons and waits with
 * runUntil or settle. The tests cover per-thread data, nested window calls, posting between
 * threads, exceptions, the thread limit, stack sizes and shutdown.
 */
#include "runtime_fixture.h"

#include <stdexcept>

#include <QTimer>

#include "runtime/base/threaddata.h"
#include "runtime/ui/dialogs.h"

namespace runtime_test {
namespace {

// A per-thread slot type: each thread's ThreadData holds its own Counter, whose value starts at 0
// by its initializer.
struct Counter {
    int value = 0;
};

TEST_F(RuntimeTest, StartedProcedureRunsItsOwnAcceptLoop)
{
    std::vector<SeenEvent> seen;
    bool ended = false;
    const int number = driver.start([&] {
        Window window(buttonWindow("FORM"));
        window.open();
        while (window.accept()) {
            // GainFocus and Sized are dropped, so the expected list holds only what opening, the
            // presses and the program caused.
            if (interesting(EVENT()))
                seen.push_back({EVENT(), FIELD()});
            // The posted CloseWindow still reaches this loop as an event, which is why it comes
            // last in the expected list before accept returns false.
            if (EVENT() == EVENT::Accepted && ACCEPTED() == 2)
                POST(EVENT::CloseWindow);
        }
        ended = true;
    });
    EXPECT_GT(number, 0);
    Window* form = driver.waitForWindow("FORM");
    ASSERT_NE(form, nullptr);
    driver.press(*form, 1);
    driver.press(*form, 2);
    ASSERT_TRUE(driver.runUntil([&] { return ended; }));
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{EVENT::OpenWindow, 0},
                                           {EVENT::Accepted, 1},
                                           {EVENT::Accepted, 2},
                                           {EVENT::CloseWindow, 0}}));
    // Once the procedure has left its loop and destroyed the Window, the driver no longer finds it
    // by label.
    EXPECT_EQ(driver.window("FORM"), nullptr);
}

// The called window runs on the caller's thread; the caller's window takes no
// input until the call returns.
int pickFromList()
{
    Window picker(buttonWindow("PICKER"));
    picker.open();
    // Closing the picker without a press returns 2, the same as pressing button 2; only button 1
    // gives 1.
    int response = 2;
    while (picker.accept())
        if (EVENT() == EVENT::Accepted) {
            response = ACCEPTED() == 1 ? 1 : 2;
            POST(EVENT::CloseWindow);
        }
    return response;
}

TEST_F(RuntimeTest, NestedWindowCallReturnsTheCalleesResponse)
{
    std::vector<int> responses;
    bool ended = false;
    driver.start([&] {
        Window caller(buttonWindow("CALLER"));
        caller.open();
        while (caller.accept()) {
            if (EVENT() == EVENT::Accepted && ACCEPTED() == 1)
                responses.push_back(pickFromList());
            if (EVENT() == EVENT::Accepted && ACCEPTED() == 2)
                POST(EVENT::CloseWindow);
        }
        ended = true;
    });
    Window* caller = driver.waitForWindow("CALLER");
    ASSERT_NE(caller, nullptr);
    for (int pressed : {1, 2}) {
        driver.press(*caller, 1);
        Window* picker = driver.waitForWindow("PICKER");
        ASSERT_NE(picker, nullptr);
        // While the call runs, the caller's top-level widget is disabled; it is enabled again once
        // the picker has closed.
        EXPECT_FALSE(caller->topLevel()->isEnabled()) << "the caller takes no input during the call";
        EXPECT_EQ(picker->thread(), caller->thread());
        driver.press(*picker, pressed);
        ASSERT_TRUE(driver.runUntil([&] { return driver.window("PICKER") == nullptr; }));
        EXPECT_TRUE(caller->topLevel()->isEnabled());
    }
    driver.press(*caller, 2);
    ASSERT_TRUE(driver.runUntil([&] { return ended; }));
    EXPECT_EQ(responses, (std::vector<int>{1, 2}));
}

TEST_F(RuntimeTest, EachThreadKeepsItsOwnPerThreadData)
{
    // Each thread writes its own value and checks it after every wait, while
    // the other thread runs in between.
    std::vector<std::string> mismatches;
    int finished = 0;
    for (int own : {11, 22}) {
        // own is captured by value, so each procedure keeps its own number while the loop variable
        // changes.
        driver.start([&, own] {
            runtime::ThreadData::current().slot<Counter>().value = own;
            Window window(buttonWindow("DATA" + std::to_string(own)));
            window.open();
            while (window.accept()) {
                if (runtime::ThreadData::current().slot<Counter>().value != own)
                    mismatches.push_back("thread " + std::to_string(own) + " saw another thread's value");
                if (EVENT() == EVENT::Accepted && ACCEPTED() == 2)
                    POST(EVENT::CloseWindow);
            }
            ++finished;
        });
    }
    Window* first = driver.waitForWindow("DATA11");
    Window* second = driver.waitForWindow("DATA22");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->thread()->number(), second->thread()->number());
    // A thread's data can be read from outside through its thread object, and each one holds the
    // value its procedure set.
    EXPECT_EQ(first->thread()->data().slot<Counter>().value, 11);
    EXPECT_EQ(second->thread()->data().slot<Counter>().value, 22);
    for (int round = 0; round < 3; ++round) {
        driver.press(*first, 1);
        driver.press(*second, 1);
        // settle lets both procedures take their presses before the next round, so the two loops
        // interleave.
        driver.settle(5);
    }
    driver.press(*first, 2);
    driver.press(*second, 2);
    ASSERT_TRUE(driver.runUntil([&] { return finished == 2; }));
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
}

TEST_F(RuntimeTest, ClosingOneWindowLeavesAnotherThreadsFormWorking)
{
    int formPresses = 0;
    bool listEnded = false, formEnded = false;
    driver.start([&] {
        Window list(buttonWindow("LIST"));
        list.open();
        while (list.accept()) {
        }
        listEnded = true;
    });
    driver.start([&] {
        Window form(buttonWindow("FORM"));
        form.open();
        while (form.accept())
            if (EVENT() == EVENT::Accepted)
                ++formPresses;
        formEnded = true;
    });
    Window* list = driver.waitForWindow("LIST");
    Window* form = driver.waitForWindow("FORM");
    ASSERT_TRUE(list && form);
    driver.press(*form, 1);
    // The list's close box ends only the list's loop; the form, on another thread, keeps its
    // window and counts the second press.
    driver.closeBox(*list);
    ASSERT_TRUE(driver.runUntil([&] { return listEnded; }));
    driver.press(*form, 1);
    ASSERT_TRUE(driver.runUntil([&] { return formPresses == 2; }));
    EXPECT_FALSE(formEnded);
    EXPECT_EQ(driver.window("FORM"), form);
}

TEST_F(RuntimeTest, PostReachesTheActiveWindowOfAnotherThread)
{
    constexpr int Refresh = 0x401; // an event number of the program's own
    std::vector<SeenEvent> seen;
    int receiver = 0;
    bool senderEnded = false;
    // receiver holds the number before the sender starts, and the sender reads it by reference.
    receiver = driver.start([&] {
        Window window(buttonWindow("RECEIVER"));
        window.open();
        while (window.accept())
            if (interesting(EVENT()))
                seen.push_back({EVENT(), FIELD()});
    });
    ASSERT_NE(driver.waitForWindow("RECEIVER"), nullptr);
    driver.start([&] {
        // POST with a thread number delivers the event and field to that thread's active window,
        // so the receiver sees FIELD() equal to 2.
        POST(Refresh, 2, receiver);
        POST(Refresh, 0, 999); // no such thread: nothing happens
        senderEnded = true;
    });
    // Exactly two events are expected: OpenWindow and the posted Refresh. Posting to the unknown
    // thread 999 adds none.
    ASSERT_TRUE(driver.runUntil([&] { return senderEnded && seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{EVENT::OpenWindow, 0}, {Refresh, 2}}));
}

TEST_F(RuntimeTest, AnExceptionEndsOnlyItsOwnThread)
{
    int survivorPresses = 0;
    driver.start([&] {
        Window window(buttonWindow("FAULTY"));
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::Accepted)
                throw std::runtime_error("fault in a window procedure");
    });
    driver.start([&] {
        Window window(buttonWindow("SURVIVOR"));
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::Accepted)
                ++survivorPresses;
    });
    Window* faulty = driver.waitForWindow("FAULTY");
    Window* survivor = driver.waitForWindow("SURVIVOR");
    ASSERT_TRUE(faulty && survivor);
    // Stderr is captured before the press so that the report of the uncaught exception can be
    // checked.
    testing::internal::CaptureStderr();
    driver.press(*faulty, 1);
    // The throw ends only the faulty procedure and removes its window; the survivor still counts a
    // press afterwards.
    ASSERT_TRUE(driver.runUntil([&] { return driver.window("FAULTY") == nullptr; }));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("fault in a window procedure"), std::string::npos);
    driver.press(*survivor, 1);
    ASSERT_TRUE(driver.runUntil([&] { return survivorPresses == 1; }));
}

TEST_F(RuntimeTest, RethrowInsideACatchRethrowsTheThreadsOwnException)
{
    // Both threads wait for a message box inside their catch blocks; each
    // `throw;` afterwards must rethrow the exception that thread caught.
    responder.hold(true);
    std::vector<std::string> rethrown(2);
    int done = 0;
    for (int i = 0; i < 2; ++i)
        driver.start([&, i] {
            try {
                try {
                    throw std::runtime_error("thread " + std::to_string(i));
                } catch (const std::exception&) {
                    MESSAGE("failed", "Fehler");
                    throw;
                }
            } catch (const std::exception& e) {
                rethrown[i] = e.what();
            }
            ++done;
        });
    ASSERT_TRUE(driver.runUntil([&] { return responder.pending().size() == 2; }));
    // Each answerPending answers one waiting box with OK and lets that thread go on to its
    // rethrow.
    responder.answerPending(BUTTON::OK);
    responder.answerPending(BUTTON::OK);
    ASSERT_TRUE(driver.runUntil([&] { return done == 2; }));
    // rethrown is indexed by thread, so the order in which the threads finish does not matter.
    EXPECT_EQ(rethrown, (std::vector<std::string>{"thread 0", "thread 1"}));
}

TEST_F(RuntimeTest, AtMostSixtyThreeThreadsRunAtOnce)
{
    bool release = false;
    int ended = 0;
    // Every waiter stays blocked in waitUntil until release is set, so all of them count as
    // running at once.
    auto waiter = [&] {
        Scheduler::instance().waitUntil([&] { return release; });
        ++ended;
    };
    for (int i = 0; i < Scheduler::MaxThreads; ++i)
        ASSERT_GT(driver.start(waiter), 0) << "thread " << i + 1;
    // One start beyond Scheduler::MaxThreads is refused with 0.
    EXPECT_EQ(driver.start(waiter), 0);
    driver.settle(5);
    release = true;
    // Setting release is not enough by itself; schedule() gives the waiting threads a turn to
    // check it.
    Scheduler::instance().schedule();
    ASSERT_TRUE(driver.runUntil([&] { return ended == Scheduler::MaxThreads; }));
    bool ran = false;
    // Threads that have ended free their places, so a new start succeeds.
    EXPECT_GT(driver.start([&] { ran = true; }), 0) << "ended threads no longer count";
    EXPECT_TRUE(driver.runUntil([&] { return ran; }));
}

// Keeps the compiler from shortening the frame below.
void useStack(volatile char* bytes, std::size_t size)
{
    // Writing one byte every 512 bytes touches each part of the array, so the whole frame is
    // really used.
    for (std::size_t i = 0; i < size; i += 512)
        bytes[i] = char(i);
}

TEST_F(RuntimeTest, SmallRequestedStacksAreRaised)
{
    // 96 KB of locals on a thread started with a 20000-byte request: the
    // stack must have been raised, or the guard page ends the process.
    bool done = false;
    driver.start(
        [&] {
            volatile char locals[96 * 1024];
            useStack(locals, sizeof locals);
            done = true;
        },
        20000);
    EXPECT_TRUE(driver.runUntil([&] { return done; }));
}

// Records its thread's number when it is destroyed, which during shutdown happens by unwinding.
struct UnwindRecorder {
    std::vector<int>* order;
    int thread;
    ~UnwindRecorder()
    {
        order->push_back(thread);
        // The unwinding thread's own data is current while its destructors run.
        EXPECT_EQ(runtime::ThreadData::current().slot<Counter>().value, thread);
    }
};

TEST_F(RuntimeTest, ShutdownUnwindsWaitingThreadsNewestFirst)
{
    std::vector<int> order;
    int opened = 0;
    for (int thread = 1; thread <= 3; ++thread) {
        auto procedure = [&, thread] {
            runtime::ThreadData::current().slot<Counter>().value = thread;
            UnwindRecorder recorder{&order, thread};
            Window window(buttonWindow("W" + std::to_string(thread)));
            window.open();
            ++opened;
            while (window.accept()) {
            }
            order.push_back(-thread); // never reached: unwinding skips the rest
        };
        // Thread 1 is started with startFirst and the others through the driver; shutdown unwinds
        // all three.
        if (thread == 1)
            Scheduler::instance().startFirst(procedure);
        else
            driver.start(procedure);
    }
    // Each procedure must be blocked in accept with its window open before shutdown.
    ASSERT_TRUE(driver.runUntil([&] { return opened == 3; }));
    Scheduler::instance().shutdown();
    // The threads unwind newest first: 3, 2, 1.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Scheduler::instance().runningThreads(), 0);
    runtime::ThreadData::current().slot<Counter>().value = 0; // the first thread's data is the program's
}

TEST_F(RuntimeTest, ThreadsThatKeepEachOtherBusyLeaveTurnsToTheWindowSystem)
{
    // Two threads post to each other without end; the window system's own
    // events (a zero timer here) must still come through between rounds.
    constexpr int Ping = 0x402;
    bool stop = false;
    int exchanges = 0;
    std::vector<int> numbers(2);
    for (int i = 0; i < 2; ++i)
        numbers[i] = driver.start([&, i] {
            Window window(buttonWindow("PING" + std::to_string(i)));
            window.open();
            while (window.accept()) {
                if (stop)
                    break;
                if (EVENT() == Ping) {
                    ++exchanges;
                    // Each Ping is answered with a Ping to the other thread, so the exchange never
                    // stops on its own.
                    POST(Ping, 0, numbers[1 - i]);
                }
            }
        });
    Window* first = driver.waitForWindow("PING0");
    ASSERT_TRUE(first && driver.waitForWindow("PING1"));
    driver.post(*first, Ping);
    ASSERT_TRUE(driver.runUntil([&] { return exchanges > 10; }));
    bool timerFired = false;
    // A zero-delay timer fires only when the Qt event loop gets a turn, so its firing shows that
    // the two threads leave it room.
    QTimer::singleShot(0, [&] { timerFired = true; });
    EXPECT_TRUE(driver.runUntil([&] { return timerFired; }));
    // stop makes each loop break at its next event.
    stop = true;
}

TEST_F(RuntimeTest, ShutdownBeforeAThreadRanRunsNothingOfIt)
{
    bool ran = false;
    ASSERT_GT(driver.start([&] { ran = true; }), 0);
    Scheduler::instance().shutdown();
    driver.settle(5);
    // None of the procedure runs, not even its first statement, and no thread remains.
    EXPECT_FALSE(ran);
    EXPECT_EQ(Scheduler::instance().runningThreads(), 0);
}

} // namespace
} // namespace runtime_test
