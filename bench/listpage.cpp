// Building one page of the address list: parsing its format once, then
// formatting every cell and merging every colour of a page of rows, as a
// redisplay does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "addresses/addresslist.h"
#include "runtime/ui/controls/listbox.h"
#include "runtime/ui/listformat.h"

using namespace runtime::ui;

namespace {

using addresses::AddressListFormat;

// An in-memory ListSource of rows × fields values: a field whose index leaves 1 when divided by 5
// holds the number -1, and every other field holds the text "Feld " plus its index, so one page
// mixes number cells and text cells.
class PageRows : public ListSource {
public:
    explicit PageRows(int rows, int fields)
    {
        for (int r = 0; r < rows; ++r) {
            std::vector<runtime::Value> row;
            for (int f = 0; f < fields; ++f)
                row.push_back(f % 5 == 1 ? runtime::Value(std::int64_t(-1)) : runtime::Value("Feld " + std::to_string(f)));
            rows_.push_back(std::move(row));
        }
    }
    int rowCount() const override { return int(rows_.size()); }
    // Neither index is checked, so row must be below rowCount() and index below the field count
    // given to the constructor.
    runtime::Value field(int row, int index) const override { return rows_[row][index]; }

private:
    std::vector<std::vector<runtime::Value>> rows_;
};

void parseAddressListFormat(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseListFormat(AddressListFormat));
}
BENCHMARK(parseAddressListFormat);

void formatOnePage(benchmark::State& state)
{
    const ListFormat format = parseListFormat(AddressListFormat);
    // The field count comes from the parsed format, so every field the format reads exists in each
    // row; range(0) gives 20 or 60 rows.
    PageRows rows(int(state.range(0)), format.rowFieldCount);
    ListModel model;
    model.setSource(&rows);
    model.setFormat(format);
    // Each iteration formats the text and merges the colours of every cell on the page, and
    // DoNotOptimize keeps both results.
    for (auto _ : state) {
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column) {
                benchmark::DoNotOptimize(model.cellText(row, column));
                benchmark::DoNotOptimize(model.cellColours(row, column));
            }
    }
    // One item is one cell, so 20 rows of 5 columns count 100 items per iteration.
    state.SetItemsProcessed(state.iterations() * model.rowCount() * model.columnCount());
}
BENCHMARK(formatOnePage)->Arg(20)->Arg(60);

} // namespace

BENCHMARK_MAIN();
