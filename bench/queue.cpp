// In-memory queues at the sizes the list pages and the marks reach: GET by
// number must not grow with the queue, ADD at the end stays amortised
// constant, and a keyed GET on a queue kept in order is a search, not a scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "runtime/storage/queue.h"

namespace {
using namespace runtime::storage;

struct RowEntry : Record {
    RowEntry() : Record("RowQueue", "BRW1", "") {}
    StringField NAME{this, "NAME", 30};
    StringField FIRSTNAME{this, "VORNAME", 20};
    StringField CITY{this, "ORT", 30};
    LongField NR{this, "ADRESSNR"};
    ByteField MARK{this, "MARK"};
    StringField POSITION{this, "POSITION", 512};
};

struct MarkEntry : Record {
    MarkEntry() : Record("MarkQueue", "", "") {}
    LongField MARKFLAG{this, "MARKFLAG"};
};

void fill(Queue<RowEntry>& q, int count)
{
    for (int i = 0; i < count; ++i) {
        q.NAME = "Mustermann " + std::to_string(i);
        q.FIRSTNAME = "Erika";
        q.CITY = "Musterstadt";
        q.NR = i + 1;
        q.POSITION = "position text of row " + std::to_string(i);
        q.ADD();
    }
}

void GetByNumber(benchmark::State& state)
{
    Queue<RowEntry> q;
    const int count = int(state.range(0));
    fill(q, count);
    std::mt19937 random(1);
    for (auto _ : state) {
        q.GET(1 + int(random() % unsigned(count)));
        benchmark::DoNotOptimize(q.NR.get());
    }
}
BENCHMARK(GetByNumber)->Arg(1000)->Arg(100000);

void AddAtTheEnd(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        Queue<RowEntry> q;
        fill(q, count);
        benchmark::DoNotOptimize(q.RECORDS());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AddAtTheEnd)->Arg(1000)->Arg(100000);

// Marking every address of a view: one keyed GET and at most one ordered ADD each.
void MarkAll(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        numbers[std::size_t(i)] = i + 1;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(2));
    for (auto _ : state) {
        Queue<MarkEntry> marks;
        for (int n : numbers) {
            marks.MARKFLAG = n;
            if (marks.GET({marks.MARKFLAG}) != 0)
                marks.ADD({marks.MARKFLAG});
        }
        benchmark::DoNotOptimize(marks.RECORDS());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(MarkAll)->Arg(1000)->Arg(20000);

} // namespace

BENCHMARK_MAIN();
