#pragma once
// Long blocking work that runs outside the runtime threads (a print job on a
// worker thread) while the runtime thread that asked for it waits.
//
// The fiber scheduler installs how a runtime thread waits (giving up its turn
// until the work is done) and how a worker wakes it; without them, or on the
// main stack, the work simply runs where it was asked for.

#include <functional>

namespace runtime {

// Waits until `done()` holds; false when the caller cannot wait this way
// (not on a runtime thread).
using WaitFunction = std::function<bool(const std::function<bool()>& done)>;
// Called on the worker's OS thread once the work is done.
using WakeFunction = std::function<void()>;

void installWaiting(WaitFunction wait, WakeFunction wake);

// Runs `work` on a worker OS thread and returns when it is done; the calling
// runtime thread gives up its turn meanwhile. `work` must not touch runtime
// threads' data or widgets.
void runBlockingWork(const std::function<void()>& work);

} // namespace runtime
