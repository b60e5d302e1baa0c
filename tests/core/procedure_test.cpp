// The frame every window procedure shares: requests and responses, the bind
// scope, tables acquired per thread, placement, and the common events.
#include "core/forms/procedure.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/openchecked.h"
#include "core/tables.h"
#include "frame_fixture.h"
#include "runtime/storage/bind.h"

namespace {

using namespace core;
using frametest::FrameTest;
namespace ui = runtime::ui;
namespace st = runtime::storage;

// Builds a normal 160 x 80 window at the default position, whose label is also its title, with
// buttons 1 and 2 labelled B1 and B2. For n = 2 the second button sits at 4 + 40 = 44, beside the
// first at 4. Tests press and match the buttons by these numbers.
ui::WindowDecl testWindow(const std::string& label)
{
    ui::WindowDecl decl;
    decl.label = label;
    decl.kind = ui::WindowKind::Normal;
    decl.title = label;
    decl.at = {ui::Default, ui::Default, 160, 80};
    for (int n = 1; n <= 2; ++n) {
        ui::ControlDecl button;
        button.number = n;
        button.kind = ui::ControlKind::Button;
        button.text = "B" + std::to_string(n);
        button.at = {4 + 40 * (n - 1), 60, 36, 14};
        decl.controls.push_back(button);
    }
    return decl;
}

using WindowProcedureTest = FrameTest;

// Each case sets GlobalRequest to ChangeRecord and GlobalResponse to RequestCompleted. The
// constructed procedure must then hold ChangeRecord as both OpeningRequest and LocalRequest, and
// both globals must read 0. Once the procedure is gone, GlobalResponse holds its LocalResponse,
// with a missing or 0 one handed back as RequestCancelled.
TEST_F(WindowProcedureTest, TakesTheRequestClearsTheGlobalsAndHandsBackItsResponse)
{
    struct Case {
        const char* what;
        std::optional<int> localResponse; // set while open; none: closed with the close box only
        int handedBack;
    };
    const Case cases[] = {
        {"closed with the close box, nothing saved", std::nullopt, RequestCancelled},
        {"completed", RequestCompleted, RequestCompleted},
        {"a response of 0 counts as cancelled", 0, RequestCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int opening = -1, local = -1, globalRequest = -1, globalResponse = -1, handedBack = -1;
        bool done = false;
        driver.start([&] {
            requests().GlobalRequest = ChangeRecord;
            requests().GlobalResponse = RequestCompleted;
            {
                WindowProcedure procedure(testWindow("PROC"), {});
                opening = procedure.OpeningRequest;
                local = procedure.LocalRequest;
                globalRequest = requests().GlobalRequest;
                globalResponse = requests().GlobalResponse;
                procedure.OpenProcedureWindow();
                // LocalResponse is set once, at the OpenWindow event, and only in cases that have
                // one; accept returns false once the close box has ended the window.
                while (procedure.accept())
                    if (procedure.window().event() == ui::EVENT::OpenWindow && c.localResponse)
                        procedure.LocalResponse = *c.localResponse;
            }
            handedBack = requests().GlobalResponse;
            done = true;
        });
        ui::Window* window = driver.waitForWindow("PROC");
        ASSERT_NE(window, nullptr);
        driver.settle();
        // The close box ends the window in every case, the completed one included, so the response
        // handed back depends only on LocalResponse.
        driver.closeBox(*window);
        ASSERT_TRUE(driver.runUntil([&] { return done; }));
        EXPECT_EQ(opening, ChangeRecord);
        EXPECT_EQ(local, ChangeRecord);
        EXPECT_EQ(globalRequest, 0);
        EXPECT_EQ(globalResponse, 0);
        EXPECT_EQ(handedBack, c.handedBack);
    }
}

// A window called on the caller's thread: it sees the caller's names and its
// own tables' fields, the caller gets its names back afterwards, and a second
// call without a new request starts with request 0.
TEST_F(WindowProcedureTest, NestedCallHasItsOwnScopeAndNoLeftoverRequest)
{
    struct Seen {
        int request = -1;
        bool ownField = false;
        bool callerName = false;
        int usersOfAnrede = -1;
    };
    std::vector<Seen> calls;
    std::vector<int> responses;
    bool callerFieldAfter = true, callerNameAfter = false;
    int usersAfter = -1;
    bool done = false;

    // Each call opens a procedure over the Anrede table on the caller's runtime thread and records
    // what it sees right after opening. It then posts CloseWindow and drains accept until it
    // returns false, leaving RequestCompleted as its response.
    auto callee = [&] {
        WindowProcedure procedure(testWindow("CALLEE"), {{}, {TableId::Anrede}, 0});
        procedure.OpenProcedureWindow();
        calls.push_back({procedure.OpeningRequest, st::boundVariable("ANR:ANREDE").has_value(),
                         st::boundVariable("CallerValue").has_value(), tables().useCounter(TableId::Anrede)});
        procedure.LocalResponse = RequestCompleted;
        procedure.window().post(ui::EVENT::CloseWindow);
        while (procedure.accept()) {
        }
    };

    driver.start([&] {
        std::string callerValue = "x";
        WindowProcedure procedure(testWindow("CALLER"), {});
        // The name bound by the caller must stay visible inside each callee and still be bound
        // afterwards.
        procedure.bindNames = [&] { st::BIND("CallerValue", callerValue); };
        procedure.OpenProcedureWindow();
        while (procedure.accept()) {
            // Only an accept from button 1 runs the nested calls; any other event just loops.
            if (procedure.window().accepted() != 1)
                continue;
            // Set once for two calls: the second callee seeing request 0 shows the first one took
            // the global request and cleared it.
            requests().GlobalRequest = InsertRecord;
            callee();
            responses.push_back(requests().GlobalResponse);
            callee();
            responses.push_back(requests().GlobalResponse);
            // Read after both calls: the callee's field name is unbound and its Anrede use count
            // is back to 0, while the caller's own name is still bound.
            callerFieldAfter = st::boundVariable("ANR:ANREDE").has_value();
            callerNameAfter = st::boundVariable("CallerValue").has_value();
            usersAfter = tables().useCounter(TableId::Anrede);
            procedure.window().post(ui::EVENT::CloseWindow);
        }
        done = true;
    });
    ui::Window* caller = driver.waitForWindow("CALLER");
    ASSERT_NE(caller, nullptr);
    driver.settle();
    driver.press(*caller, 1);
    ASSERT_TRUE(driver.runUntil([&] { return done; }));

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request, InsertRecord);
    EXPECT_EQ(calls[1].request, 0);
    for (const Seen& seen : calls) {
        EXPECT_TRUE(seen.ownField);
        EXPECT_TRUE(seen.callerName);
        EXPECT_EQ(seen.usersOfAnrede, 1);
    }
    EXPECT_EQ(responses, (std::vector<int>{RequestCompleted, RequestCompleted}));
    EXPECT_FALSE(callerFieldAfter);
    EXPECT_TRUE(callerNameAfter);
    EXPECT_EQ(usersAfter, 0);
}

// Two runtime threads open the same list. On each thread the use counter for Anrede reads 1 and
// the file is open while the window stands, and both drop to 0 and closed once that thread's
// procedure is gone.
TEST_F(WindowProcedureTest, SameListOnTwoThreadsAcquiresItsTablesOnEach)
{
    struct Station {
        int users = -1;
        bool open = false;
        int usersAfter = -1;
        bool openAfter = true;
        bool done = false;
    };
    Station stations[2];
    for (Station& s : stations)
        driver.start([&s] {
            {
                WindowProcedure procedure(testWindow("LIST"), {{}, {TableId::Anrede}, 0});
                procedure.OpenProcedureWindow();
                s.users = tables().useCounter(TableId::Anrede);
                s.open = tables().file(TableId::Anrede).isOpen();
                while (procedure.accept()) {
                }
            }
            s.usersAfter = tables().useCounter(TableId::Anrede);
            s.openAfter = tables().file(TableId::Anrede).isOpen();
            s.done = true;
        });
    // Opening the table creates ANREDE.TPS in the fixture's directory.
    ASSERT_TRUE(driver.runUntil([&] { return windows("LIST").size() == 2; }));
    EXPECT_TRUE(std::filesystem::exists("ANREDE.TPS"));
    for (ui::Window* w : windows("LIST"))
        driver.closeBox(*w);
    ASSERT_TRUE(driver.runUntil([&] { return stations[0].done && stations[1].done; }));
    for (const Station& s : stations) {
        EXPECT_EQ(s.users, 1);
        EXPECT_TRUE(s.open);
        EXPECT_EQ(s.usersAfter, 0);
        EXPECT_FALSE(s.openAfter);
    }
}

// The placement is taken while the window still stands, although ACCEPT
// closes it right after the close request.
TEST_F(WindowProcedureTest, PlacementSavedAtTheCloseBoxAndRestoredNextTime)
{
    // Runs one open-and-close cycle of a procedure whose placement section is UpdateAnrede,
    // calling whileOpen on the settled window before pressing its close box.
    auto run = [&](const std::function<void(ui::Window&)>& whileOpen) {
        bool done = false;
        driver.start([&] {
            WindowProcedure procedure(testWindow("PLACED"), {"UpdateAnrede", {}, 0});
            procedure.OpenProcedureWindow();
            while (procedure.accept()) {
            }
            done = true;
        });
        ui::Window* w = driver.waitForWindow("PLACED");
        ASSERT_NE(w, nullptr);
        driver.settle();
        whileOpen(*w);
        driver.closeBox(*w);
        ASSERT_TRUE(driver.runUntil([&] { return done; }));
    };
    int x = 0, y = 0;
    run([&](ui::Window& w) {
        w.setProperty(0, ui::Property::X, std::int64_t(130));
        w.setProperty(0, ui::Property::Y, std::int64_t(70));
        w.setProperty(0, ui::Property::Width, std::int64_t(420));
        w.setProperty(0, ui::Property::Height, std::int64_t(310));
        // The position is read back after it is set, since the window may not stand exactly where
        // it was put.
        x = number(w, ui::Property::X);
        y = number(w, ui::Property::Y);
    });
    // A saved XPosit of 0 would be read as no position at all next time, so the test needs a
    // non-zero one.
    ASSERT_NE(x, 0);
    // These values are written at the close box, under the section named in the procedure's
    // declaration.
    EXPECT_EQ(setting("UpdateAnrede", "Maximize"), "No");
    EXPECT_EQ(setting("UpdateAnrede", "XPosit"), std::to_string(x));
    EXPECT_EQ(setting("UpdateAnrede", "YPosit"), std::to_string(y));
    EXPECT_EQ(setting("UpdateAnrede", "Width"), "420");
    EXPECT_EQ(setting("UpdateAnrede", "Height"), "310");

    // The second run restores the saved placement when the window opens.
    run([&](ui::Window& w) {
        // Setting the position one coordinate at a time moves the window by
        // its border width today; the restored place stays within that.
        EXPECT_NEAR(number(w, ui::Property::X), x, 8);
        EXPECT_NEAR(number(w, ui::Property::Y), y, 8);
        EXPECT_EQ(number(w, ui::Property::Width), 420);
        EXPECT_EQ(number(w, ui::Property::Height), 310);
    });
}

// The procedure is built and destroyed without OpenProcedureWindow. The thread's own use of Anrede
// still counts 1 afterwards, the response handed back is RequestCancelled, and the ini file
// checked for is never written.
TEST_F(WindowProcedureTest, EndingBeforeTheWindowOpenedReleasesNothingAndSavesNothing)
{
    int usersAfter = -1, response = -1;
    bool done = false;
    driver.start([&] {
        // The thread uses the table already; the procedure never acquired it.
        AcquireTable(TableId::Anrede);
        {
            WindowProcedure procedure(testWindow("NEVER"), {"BrowseAnrede", {TableId::Anrede}, 0});
        }
        // A count still at 1 shows the procedure released nothing on the thread's behalf.
        usersAfter = tables().useCounter(TableId::Anrede);
        response = requests().GlobalResponse;
        // Balances the thread's own AcquireTable before the thread ends.
        ReleaseTable(TableId::Anrede);
        done = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return done; }));
    EXPECT_EQ(usersAfter, 1);
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_FALSE(std::filesystem::exists("vmormin.ini"));
}

TEST_F(WindowProcedureTest, CommonEventsRefreshAndSynchroniseBeforeTheWindowSeesThem)
{
    std::vector<std::string> log;
    bool firstDoneAtOpen = false;
    bool done = false;
    driver.start([&] {
        WindowProcedure procedure(testWindow("EVENTS"), {});
        // ForceRefresh is read inside the hook, while the check runs, not afterwards.
        procedure.checkLists = [&] { log.push_back(procedure.ForceRefresh ? "check refresh" : "check"); };
        procedure.syncLists = [&] { log.push_back("sync"); };
        procedure.OpenProcedureWindow();
        while (procedure.accept()) {
            ui::Window& w = procedure.window();
            switch (w.event()) {
            case ui::EVENT::OpenWindow:
                // Records whether the first redisplay had already run by the time the loop sees
                // OpenWindow.
                firstDoneAtOpen = procedure.firstRedisplayDone();
                break;
            case ui::EVENT::Accepted:
                log.push_back("accepted " + std::to_string(w.field()));
                if (w.field() == 2)
                    w.post(ui::EVENT::CloseWindow);
                break;
            case ui::EVENT::Completed:
                log.push_back("completed");
                break;
            default:
                break;
            }
            // OpenWindow and Accepted are left out of this check.
            if (w.event() != ui::EVENT::OpenWindow && w.event() != ui::EVENT::Accepted)
                EXPECT_FALSE(procedure.ForceRefresh) << "the redisplay clears it, event " << w.event();
        }
        done = true;
    });
    ui::Window* w = driver.waitForWindow("EVENTS");
    ASSERT_NE(w, nullptr);
    driver.settle();
    EXPECT_TRUE(firstDoneAtOpen);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "check");

    log.clear();
    driver.post(*w, ui::EVENT::GainFocus);
    driver.post(*w, ui::EVENT::Sized);
    // A rejection reported for the window itself must not start the pass
    // that accepts every control.
    driver.post(*w, ui::EVENT::Rejected, 0);
    driver.press(*w, 1);
    driver.press(*w, 2);
    ASSERT_TRUE(driver.runUntil([&] { return done; }));
    // GainFocus and Sized each bring a check with ForceRefresh set, the Rejected for control 0
    // brings nothing, and each button's Accepted reaches the loop only after a sync.
    EXPECT_EQ(log, (std::vector<std::string>{"check refresh", "check refresh", "sync", "accepted 1", "sync",
                                             "accepted 2"}));
}

} // namespace
