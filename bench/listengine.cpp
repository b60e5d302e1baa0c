// The list page engine over address tables of 1,000 and 1,000,000 records:
// each step of a list (first fill, row down at the page edge, page down, page
// up, bottom, top, a locate, a thumb drag) timed through the engine and, in
// the same run, the bare storage reads that step needs. The ratios of engine
// to storage reads are printed at the end; they should stay within 3 and be
// the same for both sizes, and the rows held are one page whatever the size.
//
// The tables are built once per run in a temporary folder. KORV_BENCH_RECORDS
// replaces the large size for a quick run. Not run in CI.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/lists/listengine.h"
#include "runtime/storage/table.h"
#include "runtime/storage/view.h"

namespace {
using namespace runtime::storage;
using namespace core::lists;
namespace fs = std::filesystem;

constexpr int kPage = 25;

struct BenchAddress : Record {
    explicit BenchAddress(std::string file) : Record("Adressen", "ADR", std::move(file)) {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField NAME{this, "NAME", 30};
    StringField VORNAME{this, "VORNAME", 30};
    StringField ORT{this, "ORT", 30};
    StringField TEL{this, "TEL", 20};
    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, Key::Primary | Key::Unique | Key::Optional};
    Key KEYNAME{this, "KEYNAME", {&NAME}, Key::Duplicates};
};

const char* const kSurnames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                                 "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
                                 "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann",
                                 "Hartmann", "Lange", "Schmitt", "Werner", "Krause", "Meier", "Lehmann"};

// One table file with its engine and a bare view, and random places in it.
struct Table {
    long records;
    BenchAddress record;
    TableFile file{record};
    std::unique_ptr<ListEngine> list;
    View bare{file};
    std::vector<std::string> names; // random names to locate
    std::mt19937 random{4711};

    Table(long count, const std::string& fileName) : records(count), record(fileName)
    {
        const auto started = std::chrono::steady_clock::now();
        if (file.create() != NoError || file.open() != NoError)
            std::abort();
        file.stream();
        for (long i = 1; i <= records; ++i) {
            record.clear();
            record.ADRESSNR = std::int32_t(i);
            record.NAME = std::string(kSurnames[random() % std::size(kSurnames)]) + " " + std::to_string(random() % 100000);
            record.VORNAME = "Vorname" + std::to_string(random() % 500);
            record.ORT = "Ort " + std::to_string(random() % 2000);
            record.TEL = "0" + std::to_string(random());
            if (file.add() != NoError)
                std::abort();
        }
        if (file.flush() != NoError)
            std::abort();
        std::fprintf(stderr, "built %ld records in %.1f s\n", records,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        for (int i = 0; i < 500; ++i)
            names.push_back(std::string(kSurnames[random() % std::size(kSurnames)]) + " " + std::to_string(random() % 100000));
        list = std::make_unique<ListEngine>(file, options());
        list->CheckListOrder();
        if (list->RecordsInQueue() != kPage)
            std::abort();
        file.set(record.KEYNAME);
        bare.open();
    }

    ListOptions options()
    {
        ListOptions options;
        options.displayFields = {&record.NAME, &record.VORNAME, &record.ORT, &record.TEL};
        options.orders = {{&record.KEYNAME}};
        options.headlessRows = kPage;
        return options;
    }

    const std::string& someName() { return names[random() % names.size()]; }

    // The list located at a random name (outside the timed part).
    void locateSomewhere()
    {
        record.NAME = someName();
        list->PositionList(2);
    }

    // The bare reads: `count` records from `position` onward or backward.
    void readFrom(const std::string& position, int count, bool forward)
    {
        bare.reset(position);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(forward ? bare.next() : bare.previous());
    }
    // Reopening in the order and reading `count` records from an end.
    void readFromEnd(int count, bool forward)
    {
        bare.close();
        file.set(record.KEYNAME);
        bare.open();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(forward ? bare.next() : bare.previous());
    }
    // A page at a name, as a locate reads it: the probe, then the page.
    void readAtName(const std::string& name)
    {
        bare.close();
        file.set(record.KEYNAME);
        bare.open();
        Place place{{name}, 0};
        const std::string position = positionText(place);
        bare.reset(position);
        bare.next();
        readFrom(bare.position(), kPage, true);
    }
};

long largeSize()
{
    if (const char* text = getenv("KORV_BENCH_RECORDS"))
        return std::max(1000L, atol(text));
    return 1000000;
}

fs::path folder()
{
    return fs::temp_directory_path() / ("korv-listengine-" + std::to_string(getpid()));
}

// Released by main before the exit: the tables' files belong to the main
// thread's storage station, which static destruction may end first.
std::map<int, std::unique_ptr<Table>> tables;

Table& table(int which)
{
    static const bool entered = [] {
        fs::create_directories(folder());
        fs::current_path(folder());
        return true;
    }();
    (void)entered;
    auto& slot = tables[which];
    if (!slot)
        slot = std::make_unique<Table>(which == 0 ? 1000 : largeSize(), which == 0 ? "SMALL.TPS" : "LARGE.TPS");
    return *slot;
}

void rowsHeld(benchmark::State& state, Table& t)
{
    state.counters["rows"] = t.list->RecordsInQueue();
    state.counters["records"] = double(t.records);
}

// ---- Through the engine --------------------------------------------------

void EngineFirstFill(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        ListEngine list(t.file, t.options());
        list.CheckListOrder();
        benchmark::DoNotOptimize(list.RecordsInQueue());
    }
    rowsHeld(state, t);
}

void EngineRowDownAtEdge(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    t.locateSomewhere();
    long steps = 0;
    for (auto _ : state) {
        if (++steps % 1000 == 0) {
            state.PauseTiming();
            t.locateSomewhere();
            state.ResumeTiming();
        }
        t.list->SelectRow(kPage);
        t.list->StepOneRow(ScrollRowDown);
    }
    rowsHeld(state, t);
}

void EnginePage(benchmark::State& state, int event)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        t.locateSomewhere();
        state.ResumeTiming();
        t.list->StepOnePage(event);
    }
    rowsHeld(state, t);
}
void EnginePageDown(benchmark::State& state) { EnginePage(state, ScrollPageDown); }
void EnginePageUp(benchmark::State& state) { EnginePage(state, ScrollPageUp); }

void EngineJump(benchmark::State& state, int event)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state)
        t.list->JumpToListEnd(event);
    rowsHeld(state, t);
}
void EngineBottom(benchmark::State& state) { EngineJump(state, ScrollToBottom); }
void EngineTop(benchmark::State& state) { EngineJump(state, ScrollToTop); }

void EngineLocate(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        t.record.NAME = t.someName();
        t.list->PositionList(2);
    }
    rowsHeld(state, t);
}

void EngineThumbDrag(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    t.list->PrepareList();
    for (auto _ : state)
        t.list->ThumbDraggedTo(2 + int(t.random() % 97));
    rowsHeld(state, t);
}

// ---- The storage reads each step needs -------------------------------------

void StorageFirstFill(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        View view(t.file);
        t.file.set(t.record.KEYNAME);
        view.open();
        for (int i = 0; i < kPage; ++i)
            benchmark::DoNotOptimize(view.next());
        // The thumb table: the last and the first record.
        view.close();
        view.open();
        benchmark::DoNotOptimize(view.previous());
        view.close();
        view.open();
        benchmark::DoNotOptimize(view.next());
    }
}

void StorageRowDownAtEdge(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    t.locateSomewhere();
    long steps = 0;
    for (auto _ : state) {
        if (++steps % 1000 == 0) {
            state.PauseTiming();
            t.locateSomewhere();
            state.ResumeTiming();
        }
        // The edge row read again, then the new one.
        t.readFrom(t.list->rowPosition(kPage), 2, true);
    }
}

void StoragePage(benchmark::State& state, bool forward)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        t.locateSomewhere();
        const std::string edge = t.list->rowPosition(forward ? kPage : 1);
        state.ResumeTiming();
        t.readFrom(edge, kPage + 1, forward);
    }
}
void StoragePageDown(benchmark::State& state) { StoragePage(state, true); }
void StoragePageUp(benchmark::State& state) { StoragePage(state, false); }

void StorageBottom(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state)
        t.readFromEnd(kPage, false);
}
void StorageTop(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state)
        t.readFromEnd(kPage, true);
}

void StorageLocate(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state)
        t.readAtName(t.someName());
}

void StorageThumbDrag(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state)
        t.readAtName(t.list->keyTable(1).textEntry(2 + int(t.random() % 97)));
}

const char* const kSteps[] = {"FirstFill", "RowDownAtEdge", "PageDown", "PageUp",
                              "Bottom",    "Top",           "Locate",   "ThumbDrag"};

#define KORV_LIST_BENCH(step)                                                              \
    BENCHMARK(Engine##step)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.2); \
    BENCHMARK(Storage##step)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.2)

KORV_LIST_BENCH(FirstFill);
KORV_LIST_BENCH(RowDownAtEdge);
KORV_LIST_BENCH(PageDown);
KORV_LIST_BENCH(PageUp);
KORV_LIST_BENCH(Bottom);
KORV_LIST_BENCH(Top);
KORV_LIST_BENCH(Locate);
KORV_LIST_BENCH(ThumbDrag);

// Keeps the time per iteration of every run for the ratios: processor time,
// which other work on a shared machine disturbs less than wall time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0)
                perIteration[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nengine / storage reads      1,000 records   %ld records\n", largeSize());
    for (const char* step : kSteps) {
        std::printf("%-26s", step);
        for (const char* size : {"/0", "/1"}) {
            const std::string suffix = std::string(size) + "/min_time:0.200";
            const auto engine = reporter.perIteration.find(std::string("Engine") + step + suffix);
            const auto storage = reporter.perIteration.find(std::string("Storage") + step + suffix);
            if (engine != reporter.perIteration.end() && storage != reporter.perIteration.end() && storage->second > 0)
                std::printf("   %14.2f", engine->second / storage->second);
            else
                std::printf("   %14s", "-");
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    tables.clear();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder(), ec);
    return 0;
}
