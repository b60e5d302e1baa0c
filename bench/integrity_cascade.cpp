// What carrying a changed key costs: renaming a title held by many addresses
// rewrites each of them inside one transaction over eleven files, and
// changing an address number rewrites its entries in nine child tables.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/integrity.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"

namespace {

namespace fs = std::filesystem;
namespace st = runtime::storage;
using core::TableId;

// Makes a folder named after the process id the current directory for the object's lifetime, so
// concurrent runs get separate folders; the destructor first returns to the previous directory and
// only then removes the folder, with errors swallowed through ec.
class WorkingFolder {
public:
    WorkingFolder()
    {
        previous_ = fs::current_path();
        path_ = fs::temp_directory_path() / ("korv-bench-integrity-" + std::to_string(::getpid()));
        fs::create_directories(path_);
        fs::current_path(path_);
    }
    ~WorkingFolder()
    {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    fs::path path_;
    fs::path previous_;
};

// `count` addresses holding the title "Dr.", and the title itself; written in one transaction.
void seedTitle(int count)
{
    core::Tables& t = core::tables();
    core::TableUse use{TableId::Adressen, TableId::AnredeTitel};
    st::LOGOUT(2, {&t.file(TableId::Adressen), &t.file(TableId::AnredeTitel)});
    t.TIT.clear();
    t.TIT.TITEL = "Dr.";
    t.file(TableId::AnredeTitel).add();
    for (int i = 1; i <= count; ++i) {
        t.ADR.clear();
        t.ADR.ADRESSNR = i;
        t.ADR.TITEL = "Dr.";
        t.file(TableId::Adressen).add();
    }
    st::COMMIT();
}

void RenameTitleHeldByAddresses(benchmark::State& state)
{
    WorkingFolder folder;
    // Declared after the folder, so this thread data and its scope end before the folder is
    // removed.
    runtime::ThreadData station;
    runtime::ScopedThreadData current(station);
    // Seeding happens once, before timing; range(0) gives 10 or 1000 addresses.
    seedTitle(int(state.range(0)));
    core::Tables& t = core::tables();
    core::TableUse use{TableId::AnredeTitel};
    // The title flips between these two names, so each iteration finds it under the name the
    // previous one gave it: first "Dr." to "Prof.", then "Prof." back to "Dr.".
    const char* names[] = {"Dr.", "Prof."};
    int from = 0;
    for (auto _ : state) {
        t.TIT.TITEL = names[from];
        t.file(TableId::AnredeTitel).get(t.TIT.KEYANREDETITEL);
        // The old key is captured after the record is read and before TITEL changes; that is the
        // order the update needs to find the holders.
        core::CaptureOldKeyAnredeTitel();
        t.TIT.TITEL = names[1 - from];
        if (core::UpdateRelatedAnredeTitel(1) != core::UpdateWritten)
            state.SkipWithError("the rename failed");
        from = 1 - from;
    }
    // Counting each held address makes the rate addresses rewritten per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RenameTitleHeldByAddresses)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void ChangeAddressNumberWithEntries(benchmark::State& state)
{
    WorkingFolder folder;
    runtime::ThreadData station;
    runtime::ScopedThreadData current(station);
    core::Tables& t = core::tables();
    core::TableUse use{TableId::Adressen};
    t.ADR.clear();
    t.ADR.ADRESSNR = 1;
    t.file(TableId::Adressen).add();
    // Each child table gets range(0) entries (three) for address 1; findField sets the number
    // because the child records have different types.
    const TableId children[] = {TableId::AdressBank, TableId::AdressDates, TableId::AdressEMail,
                                TableId::AdressFax,  TableId::AdressPhone, TableId::AdressUser,
                                TableId::AdressWWW};
    for (TableId child : children) {
        core::TableUse open{child};
        for (int i = 0; i < state.range(0); ++i) {
            t.record(child).clear();
            t.record(child).findField("ADRESSNR")->setValue(std::int64_t(1));
            t.file(child).add();
        }
    }
    // The number only grows: 1 becomes 2, then 2 becomes 3, so each iteration reads the address
    // where the last one left it.
    std::int32_t number = 1;
    for (auto _ : state) {
        t.ADR.ADRESSNR = number;
        t.file(TableId::Adressen).get(t.ADR.KEYADRESSNR);
        core::CaptureOldKeyAdressen();
        t.ADR.ADRESSNR = number + 1;
        if (core::UpdateRelatedAdressen(1) != core::UpdateWritten)
            state.SkipWithError("the change failed");
        ++number;
    }
}
BENCHMARK(ChangeAddressNumberWithEntries)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
