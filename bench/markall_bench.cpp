// "Alle Mark." over every address of a table of 1,000,000 (without a
// category filter), as the standard address window runs it: the button's
// event on the window's runtime thread, the re-read of the selected row, the
// routine with its wait cursor, and the page rebuilt with every row's mark.
// Beside it, in the same run and on the same file, reading the address
// numbers alone: a bare SQLite loop over the number key on a connection of
// its own, and the program's storage view reading the number field in the
// number order, at once and record by record. Each is timed in processor
// time of the thread that runs it (the window's path runs on the main
// thread too), so a busy machine slows them alike; the wall-clock times
// stand beside. Printed last: the window's path against the bare loop
// (target: within 2).
//
// KORV_BENCH_RECORDS replaces the size; KORV_BENCH_FOLDER keeps the table in
// that folder (the same file the address list benchmark builds there) and
// uses it again in the next run. Not run in CI.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addresses/browseadressen.h"
#include "core/marks.h"
#include "core/shippedtables.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/storage/view.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"
#include "addresstables.h"
#include "benchwindows.h"

namespace {

namespace st = runtime::storage;
namespace ui = runtime::ui;
namespace fs = std::filesystem;
using benchwindows::turnUntil;

std::string tableName() { return "ADRESSEN" + std::to_string(benchtables::largeSize()) + ".TPS"; }

// The working folder with the shipped tables (every window loads the date
// names) and the address table, built once.
void prepareFolder()
{
    const fs::path folder = benchtables::folder("markall");
    fs::create_directories(folder);
    core::makeShippedTables((fs::path(KORV_SOURCE_DIR) / "data").string(), folder.string());
    fs::current_path(folder);
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    core::Tables& t = core::tables();
    t.ADR.setFileName(tableName());
    st::TableFile& file = t.file(core::TableId::Adressen);
    if (file.open() == st::NoError) {
        file.close();
        return;
    }
    if (file.create() != st::NoError || file.open() != st::NoError)
        std::abort();
    const double seconds = benchtables::build(file, benchtables::largeSize(),
                                              [&](long i, std::mt19937& r) { benchtables::fillAddress(t.ADR, i, r); });
    std::fprintf(stderr, "built %ld addresses in %.1f s\n", benchtables::largeSize(), seconds);
    file.close();
}


// The standard address window over the table, on a runtime thread of its own.
struct AddressWindow {
    core::MarkQueue* marks = nullptr;
    ui::Window* window = nullptr;
    bool ended = false;

    AddressWindow()
    {
        benchwindows::application();
        ui::Scheduler::instance().start([this] {
            marks = &core::ThreadMarkQueue();
            core::tables().ADR.setFileName(tableName());
            addresses::BrowseAdressen();
            ended = true;
        });
        turnUntil([this] {
            window = benchwindows::openWindow(addresses::AdressenWindowLabel);
            return window != nullptr || ended;
        });
        if (!window)
            std::abort();
        // The first page and the title are shown.
        for (int turn = 0; turn < 200; ++turn)
            turnUntil([] { return true; });
    }
    ~AddressWindow()
    {
        if (window && !ended) {
            window->post(ui::EVENT::CloseWindow);
            turnUntil([this] { return ended; });
        }
    }
    bool waitCursor() const { return runtime::valueToNumber(window->property(0, ui::Property::Cursor)) != 0; }
    void press(int button, long marksAfter)
    {
        window->post(ui::EVENT::Accepted, button);
        turnUntil([&] { return marks->RECORDS() == marksAfter && !waitCursor(); });
    }
};

using benchwindows::now;
using benchwindows::Seconds;

// The best of the runs, by who ran.
std::map<std::string, Seconds> bestSeconds;

void keepBest(const std::string& who, const Seconds& begin)
{
    benchwindows::keepShorter(bestSeconds[who], benchwindows::since(begin));
}

void WindowMarkAll(benchmark::State& state)
{
    const long records = benchtables::largeSize();
    AddressWindow shown;
    namespace w = addresses::AdressenWindow;
    for (auto _ : state) {
        state.PauseTiming();
        shown.press(w::UnmarkAll, 0);
        state.ResumeTiming();
        const Seconds begin = now();
        shown.press(w::MarkAll, records);
        keepBest("window", begin);
    }
    state.counters["marks"] = double(shown.marks->RECORDS());
}

void BareNumbers(benchmark::State& state)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tableName().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* statement = nullptr;
    // The number key leaves number 0 out: the condition lets SQLite read its index.
    sqlite3_prepare_v2(db, "SELECT ADRESSNR FROM records WHERE ADRESSNR <> 0 ORDER BY ADRESSNR", -1, &statement,
                       nullptr);
    std::vector<std::int32_t> numbers;
    for (auto _ : state) {
        const Seconds begin = now();
        numbers.clear();
        while (sqlite3_step(statement) == SQLITE_ROW)
            numbers.push_back(sqlite3_column_int(statement, 0));
        sqlite3_reset(statement);
        keepBest("bare", begin);
    }
    state.counters["numbers"] = double(numbers.size());
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The number field of the whole view through the program's storage, on a
// station of its own: `read` reads the opened view into the numbers.
void storageNumbers(benchmark::State& state, const char* who,
                    const std::function<void(st::View&, core::Adressen&, std::vector<std::int32_t>&)>& read)
{
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    core::Tables& t = core::tables();
    t.ADR.setFileName(tableName());
    st::TableFile& file = t.file(core::TableId::Adressen);
    if (file.open() != st::NoError)
        std::abort();
    std::vector<std::int32_t> numbers;
    for (auto _ : state) {
        const Seconds begin = now();
        numbers.clear();
        st::View view(file);
        view.project({&t.ADR.ADRESSNR});
        file.set(t.ADR.KEYADRESSNR);
        view.open();
        read(view, t.ADR, numbers);
        view.close();
        keepBest(who, begin);
    }
    state.counters["numbers"] = double(numbers.size());
    file.close();
}

// In one go, as marking reads it.
void StorageNumbersAtOnce(benchmark::State& state)
{
    storageNumbers(state, "at once", [](st::View& view, core::Adressen& adr, std::vector<std::int32_t>& numbers) {
        view.readNumbers(adr.ADRESSNR, [&](std::int64_t number) { numbers.push_back(std::int32_t(number)); });
    });
}

// Record by record (NEXT until 33).
void StorageNumbers(benchmark::State& state)
{
    storageNumbers(state, "by record", [](st::View& view, core::Adressen& adr, std::vector<std::int32_t>& numbers) {
        while (view.next() == st::NoError)
            numbers.push_back(adr.ADRESSNR);
    });
}

BENCHMARK(WindowMarkAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BareNumbers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(StorageNumbersAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(StorageNumbers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    prepareFolder();
    benchwindows::answerDialogsWithTheirDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchwindows::endApplication();

    const auto best = [](const char* who) {
        const auto found = bestSeconds.find(who);
        return found == bestSeconds.end() ? Seconds{} : found->second;
    };
    const Seconds window = best("window"), bare = best("bare");
    std::printf("\n\"Alle Mark.\" over %ld addresses, best of the runs   processor       wall   processor / bare\n",
                benchtables::largeSize());
    const struct {
        const char* who;
        const char* shown;
    } lines[] = {{"window", "the window's path"},
                 {"bare", "bare SQLite, numbers alone"},
                 {"at once", "storage view, at once"},
                 {"by record", "storage view, record by record"}};
    for (const auto& line : lines) {
        const Seconds s = best(line.who);
        std::printf("  %-48s %8.1f ms %8.1f ms   %6.2f\n", line.shown, s.processor * 1e3, s.wall * 1e3,
                    bare.processor > 0 ? s.processor / bare.processor : 0.0);
    }
    const bool withinTarget = window.processor > 0 && bare.processor > 0 && window.processor <= 2 * bare.processor;
    std::printf("  the window's path within 2 of the bare loop: %s\n", withinTarget ? "yes" : "NO");
    if (!benchtables::keepFolder()) {
        std::error_code ignored;
        const fs::path folder = fs::current_path();
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(folder, ignored);
    }
    return withinTarget ? 0 : 1;
}
