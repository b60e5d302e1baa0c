// Building one page of the address list: parsing its format once, then
// formatting every cell and merging every colour of a page of rows, as a
// redisplay does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/ui/controls/listbox.h"
#include "runtime/ui/listformat.h"

using namespace runtime::ui;

namespace {

const char* const addressListFormat =
    "[11L|*I@n3@E(,08000H,,)30L(1)|M~Adr. Nr.~L@n-6@45L(1)|M~Fremd ID~L@s20@"
    "80L(1)|M*~Kategorie~L@s20@E(,,0FFFFFFH,08000H)](141)|FM~Identifikation~"
    "40L(2)|M~Anrede~C@s10@45L(2)|M~Titel~C@s20@56L(2)|M~Vorname~C@s30@63L(2)|M~Name~C@s30@"
    "65L(2)|M*~Tel~C@s20@E(,,0FFFFFFH,0FF0000H)80L(2)|M~Firma1~C@s40@80L(2)|M~Firma 2~C@s40@"
    "80L(2)|M~Firma 3~C@s40@80L(2)|M~Firma 4~C@s40@65L(1)|M~Fax~C@s20@65L(1)|M~e Mail~C@s40@"
    "80L(1)|M~Strasse~C@s30@24L(1)|M~PLZ~C@s5@120L(1)|M~Ort~C@s30@60L(1)|M~Alias~C@s20@"
    "60L(1)|M~Suchbegriff 1~C@s20@60L(1)|M~Suchbegriff 2~C@s20@";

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
    runtime::Value field(int row, int index) const override { return rows_[row][index]; }

private:
    std::vector<std::vector<runtime::Value>> rows_;
};

void parseAddressListFormat(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseListFormat(addressListFormat));
}
BENCHMARK(parseAddressListFormat);

void formatOnePage(benchmark::State& state)
{
    const ListFormat format = parseListFormat(addressListFormat);
    PageRows rows(int(state.range(0)), format.rowFieldCount);
    ListModel model;
    model.setSource(&rows);
    model.setFormat(format);
    for (auto _ : state) {
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column) {
                benchmark::DoNotOptimize(model.cellText(row, column));
                benchmark::DoNotOptimize(model.cellColours(row, column));
            }
    }
    state.SetItemsProcessed(state.iterations() * model.rowCount() * model.columnCount());
}
BENCHMARK(formatOnePage)->Arg(20)->Arg(60);

} // namespace

BENCHMARK_MAIN();
