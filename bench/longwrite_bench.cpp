// Renaming a category held by many addresses, as the category form does it:
// one transaction that rewrites every such address (its row and the indexes
// the category leads). Reported beside the time: the most memory SQLite held
// at once during the rename (the writer keeps its changed pages until
// COMMIT), the size of the address file, and what another station saw
// meanwhile: a plain connection in a thread of its own reads a page of
// addresses every 50 ms, each read waiting up to a second for a lock as the
// program's reads do, and counts the reads that succeeded and those that
// found the file locked.
//
// 1,000,000 addresses, 30% of them in the renamed category (300,000);
// KORV_BENCH_RECORDS replaces the size; KORV_BENCH_FOLDER keeps the table in
// that folder for the next run (the renames alternate between two names, so
// a kept table holds the category under one of them). Not run in CI.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "core/integrity.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "addresstables.h"

namespace {

namespace st = runtime::storage;
namespace fs = std::filesystem;
using core::TableId;

const char* const kNames[] = {"Kunde", "Kunden"};

bool inRenamedCategory(long i)
{
    return i % 10 < 3;
}

// The folder with the address table and the category table, built once.
// Returns the name the renamed category has now.
std::string prepareFolder()
{
    const fs::path folder = benchtables::folder("longwrite");
    fs::create_directories(folder);
    fs::current_path(folder);
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    core::Tables& t = core::tables();
    st::TableFile& addresses = t.file(TableId::Adressen);
    st::TableFile& categories = t.file(TableId::AdressKategorie);
    if (addresses.open() == st::NoError && categories.open() == st::NoError) {
        t.ADR1.KATEGORIE = kNames[1];
        const bool renamed = categories.get(t.ADR1.KEYKATEGORIE) == st::NoError;
        addresses.close();
        categories.close();
        return kNames[renamed ? 1 : 0];
    }
    addresses.close();
    categories.close();
    if (addresses.create() != st::NoError || addresses.open() != st::NoError || categories.create() != st::NoError
        || categories.open() != st::NoError)
        std::abort();
    for (const char* name : {kNames[0], "Freund", "Lieferant"}) {
        t.ADR1.clear();
        t.ADR1.KATEGORIE = name;
        if (categories.add() != st::NoError)
            std::abort();
    }
    const double seconds = benchtables::build(addresses, benchtables::largeSize(), [&](long i, std::mt19937& r) {
        benchtables::fillAddress(t.ADR, i, r);
        t.ADR.KATEGORIE = inRenamedCategory(i) ? kNames[0] : (i % 2 ? "Freund" : "Lieferant");
    });
    std::fprintf(stderr, "built %ld addresses in %.1f s\n", benchtables::largeSize(), seconds);
    addresses.close();
    categories.close();
    return kNames[0];
}

// Another station reading a page of addresses again and again.
class Reader {
public:
    Reader()
    {
        if (sqlite3_open_v2("ADRESSEN.TPS", &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_busy_timeout(db_, 1000);
        thread_ = std::thread([this] { run(); });
    }
    ~Reader()
    {
        stop_ = true;
        thread_.join();
        sqlite3_close(db_);
    }
    long read() const { return read_; }
    long locked() const { return locked_; }

private:
    void run()
    {
        sqlite3_stmt* page = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT * FROM records ORDER BY rowid LIMIT 25", -1, &page, nullptr) != SQLITE_OK)
            std::abort();
        while (!stop_) {
            int rc;
            while ((rc = sqlite3_step(page)) == SQLITE_ROW) {
            }
            sqlite3_reset(page);
            if (rc == SQLITE_DONE)
                ++read_;
            else
                ++locked_;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        sqlite3_finalize(page);
    }

    sqlite3* db_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long> read_{0};
    std::atomic<long> locked_{0};
};

void RenameCategoryHeldByManyAddresses(benchmark::State& state)
{
    const fs::path previous = fs::current_path();
    std::string from = prepareFolder();
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    core::Tables& t = core::tables();
    core::TableUse tables{TableId::AdressKategorie};
    std::int64_t peak = 0;
    long read = 0;
    long locked = 0;
    for (auto _ : state) {
        t.ADR1.KATEGORIE = from;
        if (t.file(TableId::AdressKategorie).get(t.ADR1.KEYKATEGORIE) != st::NoError) {
            state.SkipWithError("the category is missing");
            break;
        }
        core::CaptureOldKeyAdressKategorie();
        const std::string to = from == kNames[0] ? kNames[1] : kNames[0];
        t.ADR1.KATEGORIE = to;
        sqlite3_int64 current = 0;
        sqlite3_int64 highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1);
        {
            Reader reader;
            if (core::UpdateRelatedAdressKategorie(1) != core::UpdateWritten)
                state.SkipWithError("the rename failed");
            read += reader.read();
            locked += reader.locked();
        }
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0);
        peak = std::max<std::int64_t>(peak, highest);
        from = to;
    }
    std::error_code ec;
    state.counters["addresses"] = double(benchtables::largeSize());
    state.counters["renamed"] = double(benchtables::largeSize() * 3 / 10);
    state.counters["peak_MB"] = double(peak) / (1024 * 1024);
    state.counters["file_MB"] = double(fs::file_size("ADRESSEN.TPS", ec)) / (1024 * 1024);
    state.counters["reads_done"] = double(read);
    state.counters["reads_locked"] = double(locked);
    fs::current_path(previous);
    if (!benchtables::keepFolder())
        fs::remove_all(benchtables::folder("longwrite"), ec);
}
BENCHMARK(RenameCategoryHeldByManyAddresses)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
