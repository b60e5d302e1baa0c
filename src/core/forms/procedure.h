#pragma once
// The frame every window procedure shares: the opening and closing steps,
// the request and response values, the bind scope and the handling of the
// few events that every window treats alike.
//
// A window procedure is a small instance of it:
//
//     void BrowseSomething()
//     {
//         WindowProcedure procedure(somethingWindow(), {"BrowseSomething", {TableId::Anrede}, 1});
//         procedure.checkLists = [&] { ... };   // lists only
//         procedure.OpenProcedureWindow();
//         while (procedure.accept()) {
//             switch (EVENT()) { ... }          // the window's own events
//         }
//     }                                         // closing steps have run
//
// Construction does what comes before the window opens: a new bind scope,
// the request taken over from GlobalRequest (which is cleared, with
// GlobalResponse, so windows called from here start clean), the date names
// loaded for "German" and a right mouse button still pending cleared.
//
// Invariants:
//  - Tables are released only when they were acquired, and in the same
//    order; the placement is saved only when the window was opened. So the
//    closing steps are safe whenever they run, also from the destructor when
//    the procedure leaves early.
//  - The placement is saved while the window still stands: on a close
//    request it is saved just before ACCEPT closes the window.
//  - GlobalResponse is written once, when the procedure ends: LocalResponse,
//    or "cancelled" when that is 0.
//  - The names bound while the window runs vanish when it ends; the
//    caller's names are visible again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/tables.h"
#include "runtime/ui/resize.h"
#include "runtime/ui/window.h"

namespace core {

// What a window procedure declares besides its window.
struct ProcedureDecl {
    std::string section;         // placement section in the settings file; empty: none kept
    std::vector<TableId> tables; // acquired in this order when the window opens
    int firstControl = 0;        // takes the focus when the window has opened; 0 none
    // The window may be resized and maximised, never below the size it is
    // declared with: the resize service then moves and stretches its
    // controls with it (its lists show more rows).
    bool resizes = false;
};

class WindowProcedure {
public:
    WindowProcedure(runtime::ui::WindowDecl window, ProcedureDecl decl);
    ~WindowProcedure();
    WindowProcedure(const WindowProcedure&) = delete;
    WindowProcedure& operator=(const WindowProcedure&) = delete;

    // The request the window was started with; LocalRequest may change while
    // it runs (a form switching from insert to change), OpeningRequest not.
    std::int32_t OpeningRequest = 0;
    std::int32_t LocalRequest = 0;
    // What the window hands back when it ends; "cancelled" until it completes.
    std::int32_t LocalResponse = RequestCancelled;
    // Set when the window gains the focus or is sized; lists re-anchor their page on it.
    bool ForceRefresh = false;

    bool firstRedisplayDone() const { return firstRedisplayDone_; }
    bool tablesOpened() const { return tablesOpened_; }
    bool windowOpened() const { return windowOpened_; }
    bool closed() const { return closed_; }

    // What an instance adds to the common steps.
    std::function<void()> bindNames;  // more names for filters, after the tables' fields
    std::function<void()> setUp;      // the window's own set-up once it stands
    std::function<void()> checkLists; // lists: order, position and thumb, before DISPLAY
    std::function<void()> syncLists;  // lists: re-read the records behind the selected rows

    // Acquire the tables, bind their names, open the window, restore its placement, set up.
    void OpenProcedureWindow();
    // Release the tables, save the placement, close the window, hand back the
    // response and end the bind scope. Runs once; later calls do nothing.
    void CloseProcedureWindow();
    // Shows every control's variable, unless every control is being accepted in turn.
    void RedisplayWindow();
    void InitialRedisplay();
    void SyncAllLists();

    // ACCEPT: the next event, after the handling every window gives it
    // (first redisplay, refresh on focus and size, rejected input, lists
    // synchronised before a button acts). False once the window has closed;
    // the closing steps have run then.
    bool accept();
    // Keeps the window open after EVENT:CloseWindow or EVENT:CloseDown.
    void cycle();

    runtime::ui::Window& window() { return window_; }
    const ProcedureDecl& decl() const { return decl_; }

private:
    void savePlacement();
    void handleCommonEvent();
    void attachResizeService();

    runtime::ui::Window window_;
    ProcedureDecl decl_;
    bool firstRedisplayDone_ = false;
    bool tablesOpened_ = false;
    bool windowOpened_ = false;
    bool placementSaved_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;
    std::vector<TableId> acquired_;
    std::unique_ptr<runtime::ui::ResizeService> resize_;
};

} // namespace core
