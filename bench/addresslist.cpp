// The address list over the program's own address table of 1,000 and
// 1,000,000 addresses: each step of the list (first fill, row and page
// steps, top, bottom, locate by name, a tab change, a thumb drag), the same
// steps under the category filter with categories that 0.1%, 18% and none of
// the addresses have, and "Alle Mark." under a category of 2% (20,000 marks
// at the large size). Each step runs through the list and, in the same run,
// as the bare storage reads it needs; the row step also as hand-written SQL,
// in the name order and in the town order (long runs of equal keys), each
// step at a fresh random place. Printed at the end:
//  - list / storage reads per step and size (target: within 3, and growing
//    from 1k to 1M no more than the storage reads grow);
//  - the row step against the bare one-row query (target: within 2);
//  - filtered / unfiltered list step per category (target: within 2);
//  - marking per mark at both sizes (n log n: about the same per mark).
//
// KORV_BENCH_RECORDS replaces the large size; KORV_BENCH_FOLDER keeps the
// tables in that folder and uses them again in the next run (the large one
// takes minutes to build). KORV_BENCH_INSERT_COST=1 also builds the large
// table once without the category's second keys and prints what they cost
// in file size and insert time. Not run in CI.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "addresses/addresslist.h"
#include "addresses/addresslistrules.h"
#include "core/marks.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/bind.h"
#include "runtime/storage/navigation.h"
#include "runtime/storage/schema.h"
#include "runtime/storage/table.h"
#include "runtime/storage/view.h"
#include "addresstables.h"

namespace {
using namespace runtime::storage;
using core::lists::ScrollPageDown;
using core::lists::ScrollPageUp;
using core::lists::ScrollRowDown;
using core::lists::ScrollToBottom;
using core::lists::ScrollToTop;
namespace fs = std::filesystem;
using benchtables::build;
using benchtables::fillAddress;
using benchtables::keepFolder;
using benchtables::kSurnames;
using benchtables::largeSize;

fs::path folder() { return benchtables::folder("addresslist"); }

constexpr int kPage = 25;

// The category table: the list's categories and "Leer", which no address has.
const char* const kCategoryTable[] = {"Aus",     "Freund",    "Kunde",   "Leer",   "Lieferant",
                                      "Notfall", "Partner",   "Selten",  "Unbekannt", "Zwanzig"};

// One address table with its list and a bare view, on a station of its own.
struct Table {
    long records;
    runtime::ThreadData station;
    core::Tables* t = nullptr;
    std::unique_ptr<addresses::AddressList> list;
    std::unique_ptr<View> bare;
    std::vector<std::string> names; // random names to locate
    std::mt19937 random{4711};

    Table(long count, const std::string& fileName) : records(count)
    {
        runtime::ScopedThreadData use(station);
        t = &core::tables();
        t->ADR.setFileName(fileName);
        TableFile& file = t->file(core::TableId::Adressen);
        if (file.open() != NoError) {
            if (file.create() != NoError || file.open() != NoError)
                std::abort();
            const double seconds = build(file, records, [this](long i, std::mt19937& r) { fillAddress(t->ADR, i, r); });
            std::fprintf(stderr, "built %ld addresses in %.1f s, %.1f MB\n", records, seconds,
                         double(fs::file_size(fileName)) / 1e6);
        }
        // The categories as the drop list reads them, so that a kept folder is
        // also one the program itself can show.
        TableFile& categories = t->file(core::TableId::AdressKategorie);
        if (categories.open() != NoError) {
            if (categories.create() != NoError || categories.open() != NoError)
                std::abort();
            for (const char* category : kCategoryTable) {
                t->ADR1.clear();
                t->ADR1.KATEGORIE = category;
                if (categories.add() != NoError)
                    std::abort();
            }
        }
        categories.close();
        for (int i = 0; i < 500; ++i)
            names.push_back(std::string(kSurnames[random() % std::size(kSurnames)]) + " " + std::to_string(random() % 100000));
        list = newList();
        list->BindNames();
        bare = std::make_unique<View>(file);
        file.set(t->ADR.KEYNAME);
        bare->open();
    }

    TableFile& file() { return t->file(core::TableId::Adressen); }

    std::unique_ptr<addresses::AddressList> newList()
    {
        addresses::AddressListOptions options;
        auto made = std::make_unique<addresses::AddressList>(options);
        made->engine().CheckListOrder();
        if (made->engine().RecordsInQueue() != kPage)
            std::abort();
        return made;
    }
    core::lists::ListEngine& engine() { return list->engine(); }

    const std::string& someName() { return names[random() % names.size()]; }
    void locateSomewhere()
    {
        t->ADR.NAME = someName();
        engine().PositionList(2);
    }

    // ---- The bare reads -------------------------------------------------------
    void reopen(const Key& key, const std::string& filter = {})
    {
        bare->close();
        bare->setFilter(filter);
        file().set(key);
        bare->open();
    }
    void readFrom(const std::string& position, int count, bool forward)
    {
        bare->reset(position);
        bare->expect(count);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(forward ? bare->next() : bare->previous());
    }
    void readFromEnd(const Key& key, int count, bool forward, const std::string& filter = {})
    {
        reopen(key, filter);
        bare->expect(count);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(forward ? bare->next() : bare->previous());
    }
    // The thumb table's two ends.
    void readEnds(const Key& key, const std::string& filter = {})
    {
        readFromEnd(key, 1, false, filter);
        readFromEnd(key, 1, true, filter);
    }
    // A page at a key value, as a locate reads it: the probe, then the page.
    void readAt(const Key& key, const runtime::Value& value, const std::string& filter = {})
    {
        reopen(key, filter);
        bare->reset(positionText(Place{{value}, 0}));
        bare->expect(1);
        if (bare->next() == NoError)
            readFrom(bare->position(), kPage, true);
    }
};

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
        slot = std::make_unique<Table>(which == 0 ? 1000 : largeSize(),
                                       which == 0 ? "ADRESSEN1K.TPS" : "ADRESSEN" + std::to_string(largeSize()) + ".TPS");
    return *slot;
}

// Runs the body on the table's station.
#define ON_TABLE(state)                                    \
    Table& t = table(int((state).range(0)));               \
    runtime::ScopedThreadData onStation(t.station)

const std::string kFilter(addresses::CategoryFilter);

// ---- Unfiltered steps, through the list --------------------------------------------

void ListFirstFill(benchmark::State& state)
{
    ON_TABLE(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.newList());
}

void ListPage(benchmark::State& state, int event)
{
    ON_TABLE(state);
    for (auto _ : state) {
        state.PauseTiming();
        t.locateSomewhere();
        state.ResumeTiming();
        t.engine().StepOnePage(event);
    }
}
void ListPageDown(benchmark::State& state) { ListPage(state, ScrollPageDown); }
void ListPageUp(benchmark::State& state) { ListPage(state, ScrollPageUp); }
// Name and first name take turns: each change relocates at the selected
// address and builds the new order's thumb table.
void ListTabChange(benchmark::State& state)
{
    ON_TABLE(state);
    t.locateSomewhere();
    int tab = addresses::NameTab;
    for (auto _ : state) {
        tab = tab == addresses::NameTab ? 5 : addresses::NameTab;
        t.list->SelectTab(tab);
    }
    t.list->SelectTab(addresses::NameTab);
}

// ---- The storage reads they need ----------------------------------------------------

void StorageFirstFill(benchmark::State& state)
{
    ON_TABLE(state);
    for (auto _ : state) {
        t.readFromEnd(t.t->ADR.KEYNAME, kPage, true);
        t.readEnds(t.t->ADR.KEYNAME);
    }
}

void StoragePage(benchmark::State& state, bool forward)
{
    ON_TABLE(state);
    t.reopen(t.t->ADR.KEYNAME);
    for (auto _ : state) {
        state.PauseTiming();
        t.locateSomewhere();
        const std::string edge = t.engine().rowPosition(forward ? kPage : 1);
        state.ResumeTiming();
        t.readFrom(edge, kPage + 1, forward);
    }
}
void StoragePageDown(benchmark::State& state) { StoragePage(state, true); }
void StoragePageUp(benchmark::State& state) { StoragePage(state, false); }
void StorageBottom(benchmark::State& state)
{
    ON_TABLE(state);
    for (auto _ : state)
        t.readFromEnd(t.t->ADR.KEYNAME, kPage, false);
}
void StorageTop(benchmark::State& state)
{
    ON_TABLE(state);
    for (auto _ : state)
        t.readFromEnd(t.t->ADR.KEYNAME, kPage, true);
}
void StorageLocate(benchmark::State& state)
{
    ON_TABLE(state);
    for (auto _ : state)
        t.readAt(t.t->ADR.KEYNAME, t.someName());
}
void StorageTabChange(benchmark::State& state)
{
    ON_TABLE(state);
    t.locateSomewhere();
    const std::string position = t.engine().rowPosition(1);
    const std::int64_t record = parsePosition(position)->record;
    for (auto _ : state) {
        // The selected record read again, the page at its value in the other
        // order, and that order's two ends.
        t.reopen(t.t->ADR.KEYNAME);
        benchmark::DoNotOptimize(t.bare->reget("#" + std::to_string(record)));
        t.readAt(t.t->ADR.KEYVORNAME, t.t->ADR.VORNAME.get());
        t.readEnds(t.t->ADR.KEYVORNAME);
    }
}
void StorageThumbDrag(benchmark::State& state)
{
    ON_TABLE(state);
    t.engine().PrepareList();
    for (auto _ : state)
        t.readAt(t.t->ADR.KEYNAME, t.engine().keyTable(addresses::sortOrderOfTab(addresses::NameTab))
                                       .textEntry(2 + int(t.random() % 97)));
}

// ---- Under the category filter: range(1) 0 rare, 1 common, 2 none, 3 no filter ----

const char* const kCategories[] = {"Selten", "Kunde", "Leer", "Aus"};

struct Filtered {
    Table& t;
    Filtered(Table& table, int category) : t(table) { t.list->ChooseCategory(kCategories[category]); }
    ~Filtered() { t.list->ChooseCategory(std::string(addresses::NoCategory)); }
};

#define ON_FILTERED(state)      \
    ON_TABLE(state);            \
    Filtered filtered(t, int((state).range(1)))

void FilteredFill(benchmark::State& state)
{
    ON_TABLE(state);
    const char* category = kCategories[state.range(1)];
    for (auto _ : state) {
        t.list->ChooseCategory(category);
        state.PauseTiming();
        t.list->ChooseCategory(kCategories[state.range(1) == 3 ? 0 : 3]);
        state.ResumeTiming();
    }
}

void FilteredPage(benchmark::State& state, int event)
{
    ON_FILTERED(state);
    for (auto _ : state) {
        state.PauseTiming();
        t.engine().JumpToListEnd(t.random() % 2 ? ScrollToTop : ScrollToBottom);
        state.ResumeTiming();
        t.engine().StepOnePage(event);
    }
}
void FilteredPageDown(benchmark::State& state) { FilteredPage(state, ScrollPageDown); }
void FilteredPageUp(benchmark::State& state) { FilteredPage(state, ScrollPageUp); }
void FilteredTop(benchmark::State& state)
{
    ON_FILTERED(state);
    for (auto _ : state)
        t.engine().JumpToListEnd(ScrollToTop);
}
void FilteredBottom(benchmark::State& state)
{
    ON_FILTERED(state);
    for (auto _ : state)
        t.engine().JumpToListEnd(ScrollToBottom);
}
void FilteredLocate(benchmark::State& state)
{
    ON_FILTERED(state);
    for (auto _ : state) {
        t.t->ADR.NAME = t.someName();
        t.engine().PositionList(2);
    }
}
void FilteredThumbDrag(benchmark::State& state)
{
    ON_FILTERED(state);
    t.engine().PrepareList();
    for (auto _ : state)
        t.engine().ThumbDraggedTo(2 + int(t.random() % 97));
}

// ---- Row steps, each at a fresh random place ------------------------------------
//
// A row down at the page's edge, from the page placed at a random address:
// its last row selected, so that the step reads the next record. The sides
// of a comparison take turns at the same address (which side goes first
// rotates), each right after the page was placed there again, so that each
// finds the same pages in the connection's cache and a machine busy with
// other work slows all of them alike; each side's processor time is counted
// apart and shown per step:
//  - RowDown, range(1) the order, 0 by name (nearly every name once), 1 by
//    town (eight towns: runs of equal keys an eighth of the table long):
//    list, the list's row step; storage, the reads it needs through a view
//    of its own (RESET to the edge row, two NEXT); bare, the record after the
//    edge row by hand-written SQL on the same connection (the rest of the run
//    of equal keys by record number, then the keys above, one row each);
//  - FilteredRowDown, range(1) the category (0.1% or 18%), name order:
//    filtered, the list under the category filter; unfiltered, the list
//    without one, at the same addresses. At 1,000 addresses one has the
//    rarer category: that list's step stands at its end.

const char* const kOrderTabs[] = {"KEYNAME", "KEYORT"};

int tabOfKey(std::string_view key)
{
    for (int tab = 1; tab <= addresses::SortTabCount; ++tab)
        if (addresses::sortTab(tab).key == key)
            return tab;
    std::abort();
}

const Key& keyNamed(Record& record, std::string_view name)
{
    const Key* key = record.findKey(name);
    if (!key)
        std::abort();
    return *key;
}

struct Ordered {
    Table& t;
    Ordered(Table& table, int order) : t(table) { t.list->SelectTab(tabOfKey(kOrderTabs[order])); }
    ~Ordered() { t.list->SelectTab(addresses::NameTab); }
};

// A random address of kCategories[category] (any address for "Aus"); the
// tables are built with record number i for the i-th address.
std::int64_t randomAddress(std::mt19937& random, long records, int category)
{
    for (;;) {
        const long i = long(random() % std::uint32_t(records)) + 1;
        if (category == 3 || std::string_view(benchtables::categoryOf(i)) == kCategories[category])
            return i;
    }
}

// The random addresses, the same sequence for every benchmark.
constexpr unsigned kPlaces = 815;

// Places `list`'s page at `address`, its last row selected. False when
// fewer than a page of records follow the address in the list (the page
// was completed upward) and the list holds more than that.
bool placeAt(Table& t, core::lists::ListEngine& list, std::int64_t address)
{
    if (t.file().get(address) != NoError)
        std::abort();
    list.PositionList(3);
    const bool startsThere = list.CurrentChoice() == 1;
    list.SelectRow(kPage);
    return startsThere;
}

// The next random address of the category at which `list`'s page starts.
std::int64_t nextPlace(Table& t, core::lists::ListEngine& list, std::mt19937& places, int category)
{
    for (;;)
        if (const std::int64_t address = randomAddress(places, t.records, category); placeAt(t, list, address))
            return address;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs the sides in turn at each iteration's address, the first side
// rotating; `place(side)` puts the page in place (untimed), `step(side)`
// is timed. Sets one counter per side: processor seconds per step.
template <class Next, class Place, class Step>
void inTurns(benchmark::State& state, const std::vector<const char*>& sides, Next next, Place place, Step step)
{
    std::vector<double> seconds(sides.size());
    std::size_t turn = 0;
    for (auto _ : state) {
        next();
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t side = (turn + k) % sides.size();
            place(side);
            const double started = threadSeconds();
            step(side);
            seconds[side] += threadSeconds() - started;
        }
        ++turn;
    }
    for (std::size_t side = 0; side < sides.size(); ++side)
        state.counters[sides[side]] = benchmark::Counter(seconds[side], benchmark::Counter::kAvgIterations);
}

// The two statements of a hand-written one-row step in the order of `key`,
// prepared once on the table's own connection.
class BareStep {
public:
    BareStep(TableFile& file, const Key& key) : db_(file.ownDatabase()->handle())
    {
        std::string columns = std::string(kRecordNumber) + ", " + kVersion;
        for (const FieldBase* field : file.record().fields())
            columns += ", " + quoteName(field->name());
        for (const FieldBase* memo : file.record().memos())
            columns += ", " + quoteName(memo->name());
        const std::string column = keyColumn(key, *key.fields().front());
        const std::string optional = optionalCondition(key);
        const std::string select = "SELECT " + columns + " FROM " + kRecordsTable + " WHERE "
            + (optional.empty() ? "" : optional + " AND ");
        const std::string order = " ORDER BY " + column + ", " + kRecordNumber + " LIMIT 1";
        run_ = prepare(select + column + " = ?1 AND " + kRecordNumber + " > ?2" + order);
        above_ = prepare(select + column + " > ?1" + order);
    }
    ~BareStep()
    {
        sqlite3_finalize(run_);
        sqlite3_finalize(above_);
    }
    BareStep(const BareStep&) = delete;
    BareStep& operator=(const BareStep&) = delete;

    // Rows read: 1, or 0 at the end of the order.
    int step(const std::string& text, std::int64_t record)
    {
        sqlite3_bind_text(run_, 1, text.data(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(run_, 2, record);
        if (const int rows = drain(run_))
            return rows;
        sqlite3_bind_text(above_, 1, text.data(), int(text.size()), SQLITE_STATIC);
        return drain(above_);
    }

private:
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            std::abort();
        return statement;
    }
    // Copies every column as a program would into its buffer.
    int drain(sqlite3_stmt* statement)
    {
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            row_.resize(std::size_t(sqlite3_column_count(statement)));
            for (int c = 0; c < int(row_.size()); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row_[std::size_t(c)].assign(text ? text : "", std::size_t(sqlite3_column_bytes(statement, c)));
            }
        }
        sqlite3_reset(statement);
        return rows;
    }

    sqlite3* db_;
    sqlite3_stmt* run_ = nullptr;
    sqlite3_stmt* above_ = nullptr;
    std::vector<std::string> row_;
};

enum RowDownSide { ListSide, StorageSide, BareSide };

void RowDown(benchmark::State& state)
{
    ON_TABLE(state);
    Ordered ordered(t, int(state.range(1)));
    const Key& key = keyNamed(t.t->ADR, kOrderTabs[state.range(1)]);
    t.reopen(key);
    BareStep bare(t.file(), key);
    std::mt19937 places{kPlaces};
    std::int64_t address = 0;
    std::string edge, edgeKey;
    std::int64_t edgeRecord = 0;
    inTurns(
        state, {"list", "storage", "bare"},
        [&] {
            address = nextPlace(t, t.engine(), places, 3);
            edge = t.engine().rowPosition(kPage);
            const auto place = parsePosition(edge);
            edgeKey = runtime::valueToText(place->values.front());
            edgeRecord = place->record;
        },
        [&](std::size_t) { placeAt(t, t.engine(), address); },
        [&](std::size_t side) {
            switch (side) {
            case ListSide: t.engine().StepOneRow(ScrollRowDown); break;
            case StorageSide: t.readFrom(edge, 2, true); break;
            case BareSide: benchmark::DoNotOptimize(bare.step(edgeKey, edgeRecord)); break;
            }
        });
}

void FilteredRowDown(benchmark::State& state)
{
    ON_TABLE(state);
    const int category = int(state.range(1));
    // A list of its own under the filter; the name it filters by is bound to
    // its category in a scope of this benchmark only.
    PushBindScope();
    {
        const auto filtered = t.newList();
        filtered->BindNames();
        filtered->ChooseCategory(kCategories[category]);
        core::lists::ListEngine* const lists[] = {&filtered->engine(), &t.engine()};
        std::mt19937 places{kPlaces};
        std::int64_t address = 0;
        inTurns(
            state, {"filtered", "unfiltered"},
            [&] { address = nextPlace(t, *lists[0], places, category); },
            [&](std::size_t side) { placeAt(t, *lists[side], address); },
            [&](std::size_t side) { lists[side]->StepOneRow(ScrollRowDown); });
    }
    PopBindScope();
}

// ---- Marking all under a category of 2% ------------------------------------------

void ListMarkAll(benchmark::State& state)
{
    ON_TABLE(state);
    t.list->ChooseCategory("Zwanzig");
    core::MarkQueue& marks = core::ThreadMarkQueue();
    for (auto _ : state) {
        t.list->MarkAllInView();
        state.PauseTiming();
        state.counters["marks"] = marks.RECORDS();
        marks.FREE();
        state.ResumeTiming();
    }
    t.list->ChooseCategory(std::string(addresses::NoCategory));
}
void StorageMarkAll(benchmark::State& state)
{
    ON_TABLE(state);
    std::vector<std::int32_t> numbers;
    for (auto _ : state) {
        // The numbers of the view at once from the number key, as marking
        // reads them.
        numbers.clear();
        View view(t.file());
        view.project({&t.t->ADR.ADRESSNR});
        view.setFilter("ADR:Kategorie = 'Zwanzig'");
        t.file().set(t.t->ADR.KEYADRESSNR);
        view.open();
        view.readNumbers(t.t->ADR.ADRESSNR, [&](std::int64_t number) { numbers.push_back(std::int32_t(number)); });
        view.close();
        benchmark::DoNotOptimize(numbers.data());
        // The page rebuilt at the selected address, and the thumb's two ends.
        t.readAt(t.t->ADR.KEYNAME, t.t->ADR.NAME.get(), "ADR:Kategorie = 'Zwanzig'");
        t.readEnds(t.t->ADR.KEYNAME, "ADR:Kategorie = 'Zwanzig'");
    }
}

// ---- Registration ----------------------------------------------------------------

constexpr double kWarmUp = 0.3;
constexpr double kMinTime = 1.0;

// Steps measured against their storage reads; the list side of the last
// four is the filtered step without a filter.
const char* const kSteps[] = {"FirstFill", "PageDown", "PageUp", "TabChange", "MarkAll",
                              "Top",       "Bottom",   "Locate", "ThumbDrag"};
std::string listSide(const std::string& step, const char* size)
{
    for (const char* shared : {"Top", "Bottom", "Locate", "ThumbDrag"})
        if (step == shared)
            return "Filtered" + step + "/" + size + "/3";
    return "List" + step + "/" + size;
}

// Every case warms up first (its first run at the large size reads cold
// pages), and runs long enough for a few dozen iterations of its slowest
// step; the counts are printed with the ratios.
#define KORV_SIZES(bench)                                                                                      \
    BENCHMARK(bench)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(kWarmUp)->MinTime(kMinTime)
#define KORV_STEP(step) \
    KORV_SIZES(List##step); \
    KORV_SIZES(Storage##step)

KORV_STEP(FirstFill);
KORV_STEP(PageDown);
KORV_STEP(PageUp);
KORV_STEP(TabChange);
KORV_STEP(MarkAll);
KORV_SIZES(StorageTop);
KORV_SIZES(StorageBottom);
KORV_SIZES(StorageLocate);
KORV_SIZES(StorageThumbDrag);

// A fixed number of turns: most of an iteration's time goes to placing the
// pages, which the counters leave out.
constexpr int kTurns = 3000;
BENCHMARK(RowDown)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond)->Iterations(kTurns);
BENCHMARK(FilteredRowDown)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond)->Iterations(kTurns);

const char* const kFilteredSteps[] = {"Fill", "PageDown", "PageUp", "Top", "Bottom", "Locate", "ThumbDrag"};

#define KORV_FILTERED(step)                                                                                     \
    BENCHMARK(Filtered##step)                                                                                   \
        ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})                                                                   \
        ->Unit(benchmark::kMicrosecond)                                                                         \
        ->MinWarmUpTime(kWarmUp)                                                                                \
        ->MinTime(kMinTime)

KORV_FILTERED(Fill);
KORV_FILTERED(PageDown);
KORV_FILTERED(PageUp);
KORV_FILTERED(Top);
KORV_FILTERED(Bottom);
KORV_FILTERED(Locate);
KORV_FILTERED(ThumbDrag);

// Keeps the processor time per iteration and the number of iterations of
// every run, by benchmark and arguments ("ListTabChange/1"), for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    std::map<std::string, std::int64_t> iterations;
    // Per benchmark and arguments ("RowDown/1/0"), its counters.
    std::map<std::string, std::map<std::string, double>> counters;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0) {
                const std::string name = run.run_name.function_name + "/" + run.run_name.args;
                perIteration[name] = run.GetAdjustedCPUTime();
                iterations[name] = run.iterations;
                for (const auto& [counterName, counter] : run.counters)
                    counters[name][counterName] = counter.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    double counter(const std::string& run, const std::string& name) const
    {
        const auto found = counters.find(run);
        if (found == counters.end())
            return 0;
        const auto value = found->second.find(name);
        return value == found->second.end() ? 0 : value->second;
    }
    double find(const std::string& name) const
    {
        const auto found = perIteration.find(name);
        return found == perIteration.end() ? 0 : found->second;
    }
    // The fewest iterations among the runs named.
    std::int64_t fewest(std::initializer_list<std::string> names) const
    {
        std::int64_t least = 0;
        for (const std::string& name : names)
            if (const auto found = iterations.find(name); found != iterations.end())
                least = least == 0 ? found->second : std::min(least, found->second);
        return least;
    }
};

void printRatio(double top, double bottom)
{
    if (top > 0 && bottom > 0)
        std::printf("   %10.2f", top / bottom);
    else
        std::printf("   %10s", "-");
}

// Adds `count` more addresses after the last in one transaction, times it,
// and rolls them back: the marginal cost of an insert into a full table.
template <class Fill>
double timedInserts(TableFile& file, long after, long count, Fill fill)
{
    std::mt19937 random{815};
    const auto started = std::chrono::steady_clock::now();
    if (LOGOUT(2, {&file}) != NoError)
        std::abort();
    for (long i = after + 1; i <= after + count; ++i) {
        file.record().clear();
        fill(i, random);
        if (file.add() != NoError)
            std::abort();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ROLLBACK();
    return seconds;
}

// A record declared as the address table but without the filter lead.
struct Plain : Record {
    std::vector<std::unique_ptr<FieldBase>> fields;
    std::vector<std::unique_ptr<Key>> keys;
    explicit Plain(const Record& like) : Record(like.label(), like.prefix(), "PLAIN" + std::to_string(largeSize()) + ".TPS")
    {
        std::map<const FieldBase*, FieldBase*> mapped;
        for (const FieldBase* f : like.fields()) {
            if (f->type() == FieldType::Long)
                fields.push_back(std::make_unique<LongField>(this, f->name()));
            else
                fields.push_back(std::make_unique<StringField>(this, f->name(), f->size()));
            mapped[f] = fields.back().get();
        }
        for (const FieldBase* m : like.memos())
            fields.push_back(std::make_unique<MemoField>(this, m->name(), m->size()));
        for (const Key* k : like.keys()) {
            const unsigned attributes =
                (k->unique() ? Key::Unique : 0) | (k->optional() ? Key::Optional : 0) | (k->primary() ? Key::Primary : 0);
            keys.push_back(std::make_unique<Key>(this, k->name(),
                                                 std::initializer_list<FieldBase*>{mapped.at(k->fields().front())},
                                                 attributes));
        }
    }
};

// What the category's second keys cost at the large size: file size, the
// time the table took to build, and 10,000 more inserts into each table.
void insertCost(Table& led)
{
    constexpr long kMore = 10000;
    double ledInserts = 0;
    {
        runtime::ScopedThreadData use(led.station);
        ledInserts = timedInserts(led.file(), led.records, kMore, [&](long i, std::mt19937& r) { fillAddress(led.t->ADR, i, r); });
        std::printf("\n%ld addresses with the category's second keys: %.1f MB, %ld more inserts %.2f s\n",
                    led.records, double(fs::file_size(led.file().path())) / 1e6, kMore, ledInserts);
    }
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    core::Adressen like;
    Plain plain(like);
    TableFile file(plain);
    core::Adressen scratch;
    const auto fill = [&](long i, std::mt19937& r) {
        fillAddress(scratch, i, r);
        for (std::size_t f = 0; f < like.fields().size(); ++f)
            plain.fields[f]->setValue(scratch.fields()[f]->value());
    };
    if (file.open() != NoError) {
        if (file.create() != NoError || file.open() != NoError)
            std::abort();
        const double seconds = build(file, led.records, fill);
        std::printf("%ld addresses without them built in %.1f s\n", led.records, seconds);
    }
    const double plainInserts = timedInserts(file, led.records, kMore, fill);
    std::printf("%ld addresses without them: %.1f MB, %ld more inserts %.2f s (with them %.2fx)\n", led.records,
                double(fs::file_size(file.path())) / 1e6, kMore, plainInserts, ledInserts / plainInserts);
    const std::string path = file.path();
    file.close();
    if (!keepFolder())
        fs::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nlist / storage reads            1,000   %9ld    growth: list   storage   fewest iterations\n",
                largeSize());
    for (const char* step : kSteps) {
        std::printf("%-26s", step);
        const std::string lists[] = {listSide(step, "0"), listSide(step, "1")};
        const std::string storages[] = {std::string("Storage") + step + "/0", std::string("Storage") + step + "/1"};
        const double list0 = reporter.find(lists[0]);
        const double list1 = reporter.find(lists[1]);
        const double storage0 = reporter.find(storages[0]);
        const double storage1 = reporter.find(storages[1]);
        printRatio(list0, storage0);
        printRatio(list1, storage1);
        printRatio(list1, list0);
        printRatio(storage1, storage0);
        std::printf("   %10lld\n", (long long)reporter.fewest({lists[0], lists[1], storages[0], storages[1]}));
    }
    std::printf("\nrow down at a random place %26s %26s %26s %26s\n%-26s", "list / bare", "storage / bare",
                "list / storage", "growth 1k to 1M: list, bare", "");
    for (int i = 0; i < 3; ++i)
        std::printf("   %10s   %10ld", "1,000", largeSize());
    std::printf("   %10s   %10s\n", "list", "bare");
    for (const char* order : {"0", "1"}) {
        std::printf("%-26s", order[0] == '0' ? "by name" : "by town (long runs)");
        const auto at = [&](const char* side, const char* size) {
            return reporter.counter(std::string("RowDown/") + size + "/" + order, side);
        };
        for (const auto& [top, bottom] : {std::pair{"list", "bare"}, std::pair{"storage", "bare"}, std::pair{"list", "storage"}})
            for (const char* size : {"0", "1"})
                printRatio(at(top, size), at(bottom, size));
        printRatio(at("list", "1"), at("list", "0"));
        printRatio(at("bare", "1"), at("bare", "0"));
        std::printf("\n");
    }
    std::printf("\n%-26s   %10s   %10s\n", "filtered / unfiltered row", "0.1%", "18%");
    for (const char* size : {"0", "1"}) {
        std::printf("%-26s", size[0] == '0' ? "1k" : "1M");
        for (const char* category : {"0", "1"}) {
            const std::string run = std::string("FilteredRowDown/") + size + "/" + category;
            printRatio(reporter.counter(run, "filtered"), reporter.counter(run, "unfiltered"));
        }
        std::printf("\n");
    }
    std::printf("\nfiltered / unfiltered      size     0.1%%          18%%         none\n");
    for (std::size_t s = 0; s < std::size(kFilteredSteps); ++s)
        for (const char* size : {"0", "1"}) {
            std::printf("%-26s %-4s", kFilteredSteps[s], size[0] == '0' ? "1k" : "1M");
            const double unfiltered = reporter.find(std::string("Filtered") + kFilteredSteps[s] + "/" + size + "/3");
            for (const char* category : {"0", "1", "2"})
                printRatio(reporter.find(std::string("Filtered") + kFilteredSteps[s] + "/" + size + "/" + category),
                           unfiltered);
            std::printf("\n");
        }
    std::printf("\nmarking all                marks     microseconds per mark\n");
    for (const char* size : {"0", "1"}) {
        const double marks = reporter.counter(std::string("ListMarkAll/") + size, "marks");
        const double time = reporter.find(std::string("ListMarkAll/") + size);
        std::printf("%-26s %7.0f   %10.3f\n", size[0] == '0' ? "1k" : "1M", marks, marks > 0 ? time / marks : 0);
    }
    if (const char* cost = getenv("KORV_BENCH_INSERT_COST"); cost && cost[0] == '1')
        insertCost(table(1));
    benchmark::Shutdown();
    for (auto& [which, table] : tables) {
        runtime::ScopedThreadData use(table->station);
        table->list.reset();
        table->bare.reset();
        table->file().close();
    }
    tables.clear();
    if (!keepFolder()) {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(folder(), ec);
    }
    return 0;
}
