// The master-detail address window's step over 1,000 and 1,000,000
// addresses with three child entries per address on average: the selection
// moves one row down at the edge of the main list's page, and the nine
// child lists are reloaded for the new address from their first entry, with
// the primary values beside them.
//
// It drives the window's own lists (addresses::MasterLists) without Qt, in
// the order the window's events run them: the main list's scroll step, its
// row selected, the redisplay step of all ten lists; then every child list
// that got rows has its first row selected, each followed by a redisplay.
// Beside it, in the same run, the bare storage reads the step needs: the
// next address in name order and, per child table, a keyed read of the
// first page of that address's entries. Printed at the end: step / storage
// reads at both sizes (target: within 3) and how both grow from 1k to the
// large size (target: flat, the step growing no more than the reads).
//
// The child entries are spread unevenly: a third of the addresses has none,
// most have one to six, one in a hundred has 97; the phone and e-mail
// tables get the most, the user fields the fewest.
//
// KORV_BENCH_RECORDS replaces the large size; KORV_BENCH_FOLDER keeps the
// tables in that folder and uses them again in the next run (the large ones
// take minutes to build). Not run in CI.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "addresses/adressmaster.h"
#include "addresses/masterchildlists.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/bind.h"
#include "runtime/storage/table.h"
#include "runtime/storage/view.h"
#include "addresstables.h"

namespace {
using namespace runtime::storage;
using addresses::ChildKind;
using core::lists::ScrollRowDown;
namespace fs = std::filesystem;

constexpr int kPage = 25;
constexpr const char* kOwnerName = "BenchOwner";

// Entries per address by the address's share: 35% none, 25% one, 15% two,
// 10% four, 10% six, 4% twelve, 1% 97; three on average.
int entriesFor(std::mt19937& random)
{
    const unsigned r = random() % 100;
    if (r < 35)
        return 0;
    if (r < 60)
        return 1;
    if (r < 75)
        return 2;
    if (r < 85)
        return 4;
    if (r < 95)
        return 6;
    return r < 99 ? 12 : 97;
}

// Which table an entry goes to, weighted as address books hold them.
ChildKind kindFor(std::mt19937& random)
{
    static const struct {
        ChildKind kind;
        unsigned weight;
    } kWeights[] = {{ChildKind::Phone, 25}, {ChildKind::EMail, 20}, {ChildKind::Contact, 12},
                    {ChildKind::Fax, 10},   {ChildKind::Web, 8},    {ChildKind::Postal, 8},
                    {ChildKind::Bank, 7},   {ChildKind::Date, 6},   {ChildKind::User, 4}};
    unsigned r = random() % 100;
    for (const auto& w : kWeights) {
        if (r < w.weight)
            return w.kind;
        r -= w.weight;
    }
    return ChildKind::Phone;
}

// One child entry of `kind` for address `owner` into its buffer; `id`
// numbers the contact persons and further addresses.
void fillChild(core::Tables& t, ChildKind kind, long owner, long id, std::mt19937& random)
{
    const std::int32_t nr = std::int32_t(owner);
    const std::string n = std::to_string(random() % 1000000);
    switch (kind) {
    case ChildKind::Contact:
        t.ANS12.ANSPRECHPARTNERNR = std::int32_t(id);
        t.ANS12.ADRESSNR = nr;
        t.ANS12.VORNAME = "Vorname" + n;
        t.ANS12.NAME = benchtables::kSurnames[random() % std::size(benchtables::kSurnames)];
        t.ANS12.TELEFON = "0431 " + n;
        break;
    case ChildKind::Phone:
        t.ADRPHO.ADRESSNR = nr;
        t.ADRPHO.BESCHREIBUNG = random() % 2 ? "Büro" : "Mobil";
        t.ADRPHO.NUMMER = "0171 " + n;
        break;
    case ChildKind::Fax:
        t.ADRFAX.ADRESSNR = nr;
        t.ADRFAX.BESCHREIBUNG = "Büro";
        t.ADRFAX.NUMMER = "040 " + n;
        break;
    case ChildKind::EMail:
        t.ADREMA.ADRESSNR = nr;
        t.ADREMA.BESCHREIBUNG = "Privat";
        t.ADREMA.ADRESSE = "post" + n + "@beispiel.de";
        break;
    case ChildKind::Web:
        t.ADRWEB.ADRESSNR = nr;
        t.ADRWEB.KATEGORIE = "Firma";
        t.ADRWEB.URL = "www.beispiel" + n + ".de";
        break;
    case ChildKind::Bank:
        t.ADRBANK.ADRESSNR = nr;
        t.ADRBANK.BANK = "Sparkasse " + std::string(benchtables::kTowns[random() % std::size(benchtables::kTowns)]);
        t.ADRBANK.BLZ = "210 500 00";
        t.ADRBANK.KONTONR = n;
        break;
    case ChildKind::User:
        t.ADRUSER.ADRESSNR = nr;
        t.ADRUSER.BESCHREIBUNG = "Kundennummer";
        t.ADRUSER.INHALT = "K-" + n;
        break;
    case ChildKind::Date:
        t.ADRDAT.ADRESSNR = nr;
        t.ADRDAT.BESCHREIBUNG = "Geburtstag";
        t.ADRDAT.DATUM = std::int32_t(60000 + random() % 20000);
        break;
    case ChildKind::Postal:
        t.ADRADR.ADRADRID = std::int32_t(id);
        t.ADRADR.ADRESSNR = nr;
        t.ADRADR.LANDESID = "D";
        t.ADRADR.STRASSE = "Lagerweg " + std::to_string(random() % 300);
        t.ADRADR.PLZ = std::to_string(10000 + random() % 89999);
        t.ADRADR.ORT = benchtables::kTowns[random() % std::size(benchtables::kTowns)];
        t.ADRADR.TYP = "Lieferung";
        break;
    }
}

// The address and child tables of one size with the window's lists and the
// bare views, on a station of their own.
struct MasterTables {
    long records;
    runtime::ThreadData station;
    core::Tables* t = nullptr;
    std::unique_ptr<addresses::MasterLists> lists;
    std::unique_ptr<View> bareAddresses;
    std::vector<std::unique_ptr<View>> bareChildren; // in MasterListOrder
    runtime::Value owner = std::int64_t{0};           // the bare child reads' address number
    std::vector<std::string> names;                  // random names to locate
    std::mt19937 random{4711};

    MasterTables(long count, const std::string& suffix) : records(count)
    {
        runtime::ScopedThreadData use(station);
        t = &core::tables();
        t->ADR.setFileName("ADRESSEN" + suffix + ".TPS");
        for (const ChildKind kind : addresses::MasterListOrder)
            t->record(childTable(kind)).setFileName(std::string(addresses::MasterChildList(kind).prefix) + suffix + ".TPS");
        build();
        for (int i = 0; i < 500; ++i)
            names.push_back(std::string(benchtables::kSurnames[random() % std::size(benchtables::kSurnames)]) + " "
                            + std::to_string(random() % 100000));

        lists = std::make_unique<addresses::MasterLists>();
        lists->BindNames();
        lists->RedisplayStep();
        if (main().RecordsInQueue() != kPage)
            std::abort();

        BIND(kOwnerName, runtime::VariableRef([this] { return owner; },
                                              [this](const runtime::Value& v) { owner = v; }, &owner));
        bareAddresses = std::make_unique<View>(addressFile());
        addressFile().set(t->ADR.KEYNAME);
        bareAddresses->open();
        for (const ChildKind kind : addresses::MasterListOrder) {
            const auto& decl = addresses::MasterChildList(kind);
            bareChildren.push_back(std::make_unique<View>(t->file(decl.table)));
            bareChildren.back()->setFilter(std::string(decl.prefix) + ":AdressNr = " + kOwnerName);
        }
    }

    static core::TableId childTable(ChildKind kind) { return addresses::MasterChildList(kind).table; }
    TableFile& addressFile() { return t->file(core::TableId::Adressen); }
    core::lists::ListEngine& main() { return lists->list().engine(); }

    // Opens every table; those that were missing are created and filled
    // (the addresses and the child entries each from their own seed).
    void build()
    {
        bool newAddresses = false;
        bool newChildren = false;
        const auto openOrCreate = [](TableFile& file) {
            if (file.open() == NoError)
                return false;
            if (file.create() != NoError || file.open() != NoError)
                std::abort();
            return true;
        };
        newAddresses = openOrCreate(addressFile());
        for (const ChildKind kind : addresses::MasterListOrder)
            if (openOrCreate(t->file(childTable(kind))))
                newChildren = true;
        if (newChildren)
            for (const ChildKind kind : addresses::MasterListOrder) // all of them again, not half
                if (t->file(childTable(kind)).records() != 0)
                    std::abort();
        if (!newAddresses && !newChildren)
            return;
        std::vector<TableFile*> files{&addressFile()};
        for (const ChildKind kind : addresses::MasterListOrder)
            files.push_back(&t->file(childTable(kind)));
        std::mt19937 childRandom{815};
        long entries = 0;
        const double seconds = benchtables::buildSlices(files, records, [&](long i, std::mt19937& r) {
            if (newAddresses)
                benchtables::addRecord(addressFile(), [&] { benchtables::fillAddress(t->ADR, i, r); });
            if (!newChildren)
                return;
            for (int n = entriesFor(childRandom); n > 0; --n) {
                const ChildKind kind = kindFor(childRandom);
                ++entries;
                benchtables::addRecord(t->file(childTable(kind)),
                                       [&] { fillChild(*t, kind, i, entries, childRandom); });
            }
        });
        std::fprintf(stderr, "built %ld addresses%s and %ld child entries in %.1f s\n", records,
                     newAddresses ? "" : " (kept)", entries, seconds);
    }

    // The main list somewhere by name, its child lists following (untimed).
    void locateSomewhere()
    {
        t->ADR.NAME = names[random() % names.size()];
        main().PositionList(2);
        main().RowSelected();
        lists->RedisplayStep();
    }

    // ---- The step as the window runs it ------------------------------------
    // False at the bottom of the list, where the step moves nowhere.
    bool masterStep()
    {
        const std::int32_t before = t->ADR.ADRESSNR.get();
        main().SelectRow(kPage);
        main().HandleScrollEvent(ScrollRowDown);
        // The main list's new selection and the window's redisplay.
        main().RowSelected();
        lists->RedisplayStep();
        // Each reloaded child list selects its first row, and a list with a
        // selection redisplays the window again (no reads: every page stays).
        for (const auto& child : lists->children())
            if (child->engine().RecordsInQueue() > 0) {
                child->engine().RowSelected();
                lists->RedisplayStep();
            }
        return t->ADR.ADRESSNR.get() != before;
    }

    // ---- The bare reads it needs ---------------------------------------------
    // The next address after `position` in name order into the buffer and
    // `position`; false at the bottom.
    bool readNextAddress(std::string& position)
    {
        bareAddresses->reset(position);
        bareAddresses->expect(2);
        benchmark::DoNotOptimize(bareAddresses->next());
        if (bareAddresses->next() != NoError)
            return false;
        position = bareAddresses->position();
        return true;
    }
    // For each child table the first page of the address's entries; rows read.
    int readChildren(std::int32_t address)
    {
        int rows = 0;
        owner = std::int64_t{address};
        for (std::size_t k = 0; k < bareChildren.size(); ++k) {
            const auto& decl = addresses::MasterChildList(addresses::MasterListOrder[k]);
            TableFile& file = t->file(decl.table);
            View& view = *bareChildren[k];
            view.close();
            decl.owner(*t).setValue(std::int64_t{address});
            file.setFrom(*file.record().findKey("KEYADRESSNR"));
            view.open();
            view.expect(kPage);
            for (int row = 0; row < kPage && view.next() == NoError; ++row, ++rows)
                benchmark::DoNotOptimize(file.record());
        }
        return rows;
    }
};

std::map<int, std::unique_ptr<MasterTables>> stations;

MasterTables& station(int which)
{
    static const bool entered = [] {
        const fs::path folder = benchtables::folder("adressmaster");
        fs::create_directories(folder);
        fs::current_path(folder);
        return true;
    }();
    (void)entered;
    auto& slot = stations[which];
    if (!slot)
        slot = std::make_unique<MasterTables>(which == 0 ? 1000 : benchtables::largeSize(),
                                         which == 0 ? "1K" : std::to_string(benchtables::largeSize()));
    return *slot;
}

// Both sides walk the same addresses: the same locates from the same seed.
#define ON_STATION(state)                                \
    MasterTables& s = station(int((state).range(0))); \
    runtime::ScopedThreadData onStation(s.station);      \
    s.random.seed(4711)

// Every 200 steps, and at the bottom, the walk starts again elsewhere.
constexpr long kWalk = 200;

void MasterStep(benchmark::State& state)
{
    ON_STATION(state);
    s.locateSomewhere();
    long steps = 0;
    long rows = 0; // child rows shown, per step as the storage side counts them
    bool moved = true;
    for (auto _ : state) {
        if (++steps % kWalk == 0 || !moved) {
            state.PauseTiming();
            s.locateSomewhere();
            state.ResumeTiming();
        }
        moved = s.masterStep();
        for (const auto& child : s.lists->children())
            rows += child->engine().RecordsInQueue();
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

void StorageStep(benchmark::State& state)
{
    ON_STATION(state);
    s.locateSomewhere();
    std::string position = s.main().rowPosition(kPage);
    long steps = 0;
    long rows = 0;
    bool moved = true;
    for (auto _ : state) {
        if (++steps % kWalk == 0 || !moved) {
            state.PauseTiming();
            s.locateSomewhere();
            position = s.main().rowPosition(kPage);
            state.ResumeTiming();
        }
        moved = s.readNextAddress(position);
        if (moved)
            rows += s.readChildren(s.t->ADR.ADRESSNR.get());
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

// Both sides of one size run one after the other, five times each: the
// ratio then compares runs under the same load, and the medians are printed.
#define KORV_SIZE(size)                                                                                   \
    BENCHMARK(MasterStep)->Arg(size)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5)          \
        ->ReportAggregatesOnly(true);                                                                    \
    BENCHMARK(StorageStep)->Arg(size)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5)         \
        ->ReportAggregatesOnly(true)
KORV_SIZE(0);
KORV_SIZE(1);

// Keeps the processor time per iteration of every run for the ratios.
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
    double find(const std::string& name) const
    {
        const auto found = perIteration.find(name + "/min_time:0.500/repeats:5_median");
        return found == perIteration.end() ? 0 : found->second;
    }
};

double ratio(double top, double bottom) { return top > 0 && bottom > 0 ? top / bottom : 0; }

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double step0 = reporter.find("MasterStep/0");
    const double step1 = reporter.find("MasterStep/1");
    const double reads0 = reporter.find("StorageStep/0");
    const double reads1 = reporter.find("StorageStep/1");
    std::printf("\nmaster step / storage reads   1,000   %9ld    growth: step   storage\n", benchtables::largeSize());
    std::printf("%-26s   %7.2f   %9.2f    %13.2f   %7.2f\n", "row down, nine lists", ratio(step0, reads0),
                ratio(step1, reads1), ratio(step1, step0), ratio(reads1, reads0));
    std::printf("target: ratio within 3, step growth no more than storage growth\n");
    benchmark::Shutdown();
    for (auto& [which, s] : stations) {
        runtime::ScopedThreadData use(s->station);
        s->lists.reset();
        s->bareAddresses.reset();
        s->bareChildren.clear();
        s->addressFile().close();
        for (const ChildKind kind : addresses::MasterListOrder)
            s->t->file(MasterTables::childTable(kind)).close();
    }
    stations.clear();
    if (!benchtables::keepFolder()) {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(benchtables::folder("adressmaster"), ec);
    }
    return 0;
}
