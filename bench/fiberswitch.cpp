// Cost of handing the turn between runtime threads: one wait and one resume
// through the dispatcher, with the per-thread data and exception state swap.

#include <benchmark/benchmark.h>

#include "runtime/ui/scheduler.h"

namespace {

using runtime::ui::Scheduler;

void HandOverTheTurn(benchmark::State& state)
{
    Scheduler& scheduler = Scheduler::instance();
    long turn = 0;
    bool stop = false;
    scheduler.start([&] {
        while (!stop) {
            const long seen = turn;
            scheduler.waitUntil([&] { return turn != seen || stop; });
        }
    });
    for (auto _ : state) {
        ++turn;
        scheduler.dispatch(); // resumes the thread once; it waits again
    }
    stop = true;
    scheduler.dispatch();
    scheduler.shutdown();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HandOverTheTurn);

void StartAndEndAThread(benchmark::State& state)
{
    Scheduler& scheduler = Scheduler::instance();
    int ran = 0;
    for (auto _ : state) {
        scheduler.start([&] { ++ran; });
        scheduler.dispatch();
    }
    benchmark::DoNotOptimize(ran);
    scheduler.shutdown();
}
BENCHMARK(StartAndEndAThread);

} // namespace

BENCHMARK_MAIN();
