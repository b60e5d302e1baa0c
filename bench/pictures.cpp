// Cost of showing and reading list cells through their pictures: a list page
// formats every visible cell on each redisplay.
#include "runtime/text/characters.h"
#include "runtime/text/pictures.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void FormatCellsOfAPage(benchmark::State& state)
{
    // The six pictures pair by index with the six values below: column c is always formatted as
    // values[c] through pictures[c], so both arrays must keep the same order and length.
    const char* pictures[] = {"@s30", "@n-13", "@D6.B", "@T4", "@P######P", "@n9.2"};
    const runtime::Value values[] = {runtime::Value(std::string("Müller-Lüdenscheidt")), runtime::Value(std::int64_t{4711}),
                                     runtime::Value(std::int64_t{82215}), runtime::Value(std::int64_t{4932101}),
                                     runtime::Value(std::int64_t{123}), runtime::Value(1234.5)};
    // Each pass formats the same 20 rows of 6 cells; the rows hold equal values, so only the
    // formatting cost is measured and no per-row data is built.
    for (auto _ : state) {
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 6; ++column)
                benchmark::DoNotOptimize(runtime::text::format(values[column], pictures[column]));
    }
    // 20 rows times 6 columns gives 120 cells a pass, so the items rate reads as cells formatted
    // per second.
    state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(FormatCellsOfAPage);

void ParseTypedDate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runtime::text::parse("1.2.2026", "@D6."));
}
BENCHMARK(ParseTypedDate);

void UpperOfAKey(benchmark::State& state)
{
    // The key holds multi-byte UTF-8 letters and trailing blanks, so upper() is timed over both.
    const std::string key = "Müller-Lüdenscheidt Straße          ";
    for (auto _ : state)
        benchmark::DoNotOptimize(runtime::text::upper(key));
}
BENCHMARK(UpperOfAKey);

} // namespace

BENCHMARK_MAIN();
