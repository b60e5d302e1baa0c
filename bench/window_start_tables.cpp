// What a window start costs in table work: the first user on a thread opens
// every table of the address form through the guarded opening, the last one
// closes them again; and the date names are loaded from the shipped table.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/datenames.h"
#include "core/openchecked.h"
#include "core/shippedtables.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"

namespace {

namespace fs = std::filesystem;

// A working folder holding every table file, made once per benchmark run.
class WorkingFolder {
public:
    WorkingFolder()
    {
        previous_ = fs::current_path();
        path_ = fs::temp_directory_path() / ("korv-bench-" + std::to_string(::getpid()));
        fs::create_directories(path_);
        fs::current_path(path_);
        const fs::path data = fs::path(KORV_SOURCE_DIR) / "data";
        core::makeShippedTables(data.string(), path_.string());
        runtime::ThreadData station;
        runtime::ScopedThreadData use(station);
        for (int i = 0; i < core::CountedTableCount; ++i) {
            core::AcquireTable(core::TableId(i)); // creates the missing files
            core::ReleaseTable(core::TableId(i));
        }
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

void AcquireAndReleaseAddressFormTables(benchmark::State& state)
{
    WorkingFolder folder;
    using core::TableId;
    for (auto _ : state) {
        runtime::ThreadData station;
        runtime::ScopedThreadData use(station);
        core::TableUse tables{TableId::Adressen,    TableId::AdressKategorie, TableId::Anrede,
                              TableId::AnredeTitel, TableId::Land,            TableId::LstParam,
                              TableId::AdressPhone, TableId::AdressFax,       TableId::AdressEMail,
                              TableId::AdressWWW,   TableId::AdressBank};
        benchmark::DoNotOptimize(&tables);
    }
}
BENCHMARK(AcquireAndReleaseAddressFormTables)->Unit(benchmark::kMillisecond);

void LoadGermanDateNames(benchmark::State& state)
{
    WorkingFolder folder;
    core::SetDateNameDefaults();
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    for (auto _ : state)
        core::LoadDateNames("German");
    benchmark::DoNotOptimize(core::dateNames().monthNames[0]);
}
BENCHMARK(LoadGermanDateNames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
