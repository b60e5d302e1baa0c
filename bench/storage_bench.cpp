// Keyed table reading through the storage layer against the bare SQLite
// query doing the same, on a table of address-like records: a page of 25
// records forward and backward from a random position, the first and the
// last page, and locating the first record at or after a typed prefix. Also
// a LOGOUT commit over ten table files, and what a check of every key would
// add to opening the table.
//
// The table is built once per run in a temporary folder (in one
// transaction). Its size: --records=N or KORV_BENCH_RECORDS (default
// 1,000,000); use a small size for a quick run. The ratios of layer to bare
// query are printed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/storage/collation.h"
#include "runtime/storage/table.h"

namespace {
using namespace runtime::storage;
namespace fs = std::filesystem;

// Page size shared by the layer and bare page benchmarks; barePage tops up to it with a second
// query, and BareEnd writes the same 25 into its LIMIT, so the two must stay equal.
constexpr int kPage = 25;

// Address-like record stored in one table file; KEYNAME, which allows duplicates, is the key that
// every page and locate benchmark reads.
struct BenchAddress : Record {
    BenchAddress() : Record("Adressen", "ADR", "BENCHADR.TPS") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField NAME{this, "NAME", 30};
    StringField VORNAME{this, "VORNAME", 30};
    StringField FIRMA{this, "FIRMA", 40};
    StringField STRASSE{this, "STRASSE", 30};
    StringField PLZ{this, "PLZ", 5};
    StringField ORT{this, "ORT", 30};
    StringField TEL{this, "TEL", 20};
    StringField EMAIL{this, "EMAIL", 40};
    LongField ERFASSTAM{this, "ERFASSTAM"};
    MemoField NOTIZEN{this, "NOTIZEN", 1000};
    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, Key::Primary | Key::Unique | Key::Optional};
    Key KEYNAME{this, "KEYNAME", {&NAME}, Key::Duplicates};
    Key KEYFIRMA{this, "KEYFIRMA", {&FIRMA}, Key::Duplicates | Key::Optional};
    Key KEYORT{this, "KEYORT", {&ORT}, Key::Duplicates | Key::Optional};
};

// Read by Data's constructor, so main must set it before the first benchmark calls data(); main
// clamps it to at least 100.
long recordCount = 1000000;

// 40 surnames times the 25 entries of kSecond give 1,000 names; the empty first entry of kSecond
// lets a surname stand alone.
const char* const kSurnames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                                 "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
                                 "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann",
                                 "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meier", "Lehmann",
                                 "Schmid", "Schulze", "Maier", "Köhler", "Herrmann", "König", "Walter", "Mayer",
                                 "Huber"};
const char* const kSecond[] = {"", "-Lüdenscheid", "-Berg", "-Ahrens", "-Voss", "-Ernst", "-Öztürk", "-Jung",
                               "-Sommer", "-Winter", "-Busch", "-Graf", "-Peters", "-Kuhn", "-Pohl", "-Franke",
                               "-Engel", "-Horn", "-Brandt", "-Haas", "-Roth", "-Arnold", "-Beck", "-Lorenz", "-Baumann"};
// Eight towns, so each ORT value covers about one record in eight.
const char* const kTowns[] = {"Berlin", "München", "Köln", "Düsseldorf", "Essen", "Bremen", "Leipzig", "Nürnberg"};

// The table, its reading positions and the bare connection, built once.
struct Data {
    // Made the current folder by the constructor, so the table file and LogoutTenTables' small
    // tables land in it; the destructor removes it.
    fs::path folder;
    // The one record buffer bound to the table; every layer benchmark reads its result from these
    // fields.
    BenchAddress record;
    std::unique_ptr<TableFile> table;
    // Positions of 1,000 randomly drawn rows in KEYNAME, for reset() in StoragePage.
    std::vector<std::string> positions;                      // random places in KEYNAME
    // The same 1,000 rows, in the same order, as name and record pointer, so the bare queries
    // start where the layer starts.
    std::vector<std::pair<std::string, std::int64_t>> places; // the same as name and record number
    sqlite3* bare = nullptr;
    // Prepared statements cached by their SQL text; finalized in the destructor.
    std::map<std::string, sqlite3_stmt*> statements;

    Data()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
        // NUL-terminated buffer.
        std::string pattern = (fs::temp_directory_path() / "korv-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            std::abort();
        folder = buffer.data();
        // The record's file name carries no folder, so both the table and the bare connection find
        // the file through the current folder set here.
        fs::current_path(folder);
        table = std::make_unique<TableFile>(record);
        // Every benchmark shares this table, so a failed build aborts the run rather than skipping
        // one benchmark.
        if (table->create() != NoError || table->open() != NoError)
            std::abort();
        const auto started = std::chrono::steady_clock::now();
        // A fixed seed builds the same table and picks the same positions on every run of the same
        // size.
        std::mt19937 random(4711);
        table->stream();
        for (long i = 1; i <= recordCount; ++i) {
            record.clear();
            // Record numbers run from 1 to recordCount; the draw at 468 picks from that same
            // range.
            record.ADRESSNR = std::int32_t(i);
            // One name in ten is the plain "Müller": a long run of equal keys.
            if (random() % 10 == 0)
                record.NAME = "Müller";
            else
                record.NAME = std::string(kSurnames[random() % std::size(kSurnames)]) + kSecond[random() % std::size(kSecond)];
            // At most 500 distinct first names.
            record.VORNAME = "Vorname" + std::to_string(random() % 500);
            // About one record in three gets a company; the others keep FIRMA as clear() left it.
            if (random() % 3 == 0)
                record.FIRMA = "Firma " + std::to_string(random() % 20000) + " GmbH";
            record.STRASSE = "Hauptstraße " + std::to_string(i % 300 + 1);
            // 10000 plus 0..89998 gives 10000..99998, always five digits, the width of PLZ.
            record.PLZ = std::to_string(10000 + random() % 89999);
            record.ORT = kTowns[random() % std::size(kTowns)];
            // mt19937 yields at most ten digits, so TEL holds at most eleven characters of its
            // twenty.
            record.TEL = "0" + std::to_string(random());
            record.EMAIL = "person" + std::to_string(i) + "@example.org";
            // Entry values cycle through 80000..82999.
            record.ERFASSTAM = std::int32_t(80000 + i % 3000);
            if (table->add() != NoError)
                std::abort();
        }
        if (table->flush() != NoError)
            std::abort();
        // Build time goes to stderr, apart from the benchmark table on stdout.
        std::fprintf(stderr, "built %ld records in %.1f s\n", recordCount,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

        // Each row's KEYNAME position and its name and pointer are taken from the same get(), so
        // positions[k] and places[k] describe one row.
        for (int i = 0; i < 1000; ++i) {
            if (table->get(std::int64_t(random() % recordCount) + 1) != NoError)
                std::abort();
            positions.push_back(table->position(record.KEYNAME));
            places.emplace_back(record.NAME.get(), table->pointer());
        }
        // Opened read-only after flush(), so the bare connection sees every built row.
        sqlite3_open_v2(record.fileName().c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);
        // The queries below name the german_ci collation; without it on this connection
        // sqlite3_prepare_v3 fails and statement() aborts.
        registerKeyCollation(bare);
    }

    // Statements are finalized before sqlite3_close, the table is closed before its folder is
    // removed, and the folder is left before remove_all deletes it.
    ~Data()
    {
        for (auto& [sql, stmt] : statements)
            sqlite3_finalize(stmt);
        sqlite3_close(bare);
        table.reset();
        fs::current_path(fs::temp_directory_path());
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Prepares a statement on its first use and returns the same handle afterwards, so every
    // caller must reset it after stepping, as drain does.
    sqlite3_stmt* statement(const std::string& sql)
    {
        auto& stmt = statements[sql];
        if (!stmt && sqlite3_prepare_v3(bare, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            std::abort();
        return stmt;
    }
};

// Built lazily by the first benchmark that calls it, before that benchmark's timed loop, so the
// table build is never timed; destroyed at exit.
Data& data()
{
    static Data instance;
    return instance;
}

// Every column, including _rec and _version, so the bare side copies as much per row as the layer
// reads.
const std::string kColumns = "\"_rec\", \"_version\", \"ADRESSNR\", \"NAME\", \"VORNAME\", \"FIRMA\", \"STRASSE\", "
                             "\"PLZ\", \"ORT\", \"TEL\", \"EMAIL\", \"ERFASSTAM\", \"NOTIZEN\"";
// NAME in german_ci order with _rec breaking ties gives equal names a fixed order; kOrderDown is
// the exact reverse for paging backward.
const std::string kOrder = " ORDER BY \"NAME\" COLLATE german_ci, \"_rec\"";
const std::string kOrderDown = " ORDER BY \"NAME\" COLLATE german_ci DESC, \"_rec\" DESC";

// Steps through a bare statement, copying every column as the layer copies
// into its record buffer; returns the rows read.
int drain(sqlite3_stmt* stmt, std::vector<std::string>& row)
{
    int rows = 0;
    // The row vector is reused, so only the last row's columns survive; the copying of every row
    // is what is measured.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(stmt);
        row.resize(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            // Text is fetched before its byte count, which is the order SQLite requires; a NULL
            // column becomes an empty string.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row[std::size_t(c)].assign(text ? text : "", std::size_t(sqlite3_column_bytes(stmt, c)));
        }
    }
    // Reset keeps the bindings but lets the cached statement be stepped again on the next call.
    sqlite3_reset(stmt);
    return rows;
}

// A page from a place, as one would write it by hand: the rest of the run of
// equal names, then the names beyond.
int barePage(const std::pair<std::string, std::int64_t>& place, bool forward, std::vector<std::string>& row)
{
    Data& d = data();
    // Rows with the same name from the place's _rec onward (backward: up to and including it);
    // forward and backward each get their own cached pair of statements.
    sqlite3_stmt* run = d.statement("SELECT " + kColumns + " FROM records WHERE \"NAME\" COLLATE german_ci = ?1 AND \"_rec\" "
                                    + (forward ? ">= ?2" : "<= ?2") + (forward ? kOrder : kOrderDown) + " LIMIT ?3");
    sqlite3_stmt* beyond = d.statement("SELECT " + kColumns + " FROM records WHERE \"NAME\" COLLATE german_ci "
                                       + (forward ? "> ?1" : "< ?1") + (forward ? kOrder : kOrderDown) + " LIMIT ?2");
    // SQLITE_STATIC holds because the name lives in d.places for the whole run.
    sqlite3_bind_text(run, 1, place.first.data(), int(place.first.size()), SQLITE_STATIC);
    sqlite3_bind_int64(run, 2, place.second);
    sqlite3_bind_int(run, 3, kPage);
    int rows = drain(run, row);
    // Example: going forward from the third-to-last row of a name's run, run returns 3 rows and
    // beyond fills the page with LIMIT 22; a start deep inside the long "Müller" run fills all 25
    // from the first query.
    if (rows < kPage) {
        sqlite3_bind_text(beyond, 1, place.first.data(), int(place.first.size()), SQLITE_STATIC);
        sqlite3_bind_int(beyond, 2, kPage - rows);
        rows += drain(beyond, row);
    }
    return rows;
}

void StoragePage(benchmark::State& state, bool forward)
{
    Data& d = data();
    std::size_t i = 0;
    for (auto _ : state) {
        // Cycles through the 1,000 saved positions in the same order BarePage uses.
        d.table->reset(d.record.KEYNAME, d.positions[i++ % d.positions.size()]);
        for (int n = 0; n < kPage; ++n)
            if ((forward ? d.table->next() : d.table->previous()) != NoError)
                break;
        benchmark::DoNotOptimize(d.record.NAME.get().data());
    }
}

void BarePage(benchmark::State& state, bool forward)
{
    Data& d = data();
    std::vector<std::string> row;
    std::size_t i = 0;
    // The same index sequence as StoragePage, so both sides read from the same rows.
    for (auto _ : state)
        benchmark::DoNotOptimize(barePage(d.places[i++ % d.places.size()], forward, row));
}

// Reads the first page (next) or the last page (previous) after set() on KEYNAME; unlike
// StoragePage it ignores the return values and always makes 25 calls.
void StorageEnd(benchmark::State& state, bool first)
{
    Data& d = data();
    for (auto _ : state) {
        d.table->set(d.record.KEYNAME);
        for (int n = 0; n < kPage; ++n)
            (first ? d.table->next() : d.table->previous());
        benchmark::DoNotOptimize(d.record.NAME.get().data());
    }
}

void BareEnd(benchmark::State& state, bool first)
{
    Data& d = data();
    std::vector<std::string> row;
    // Prepared once outside the timed loop; the literal 25 matches kPage.
    sqlite3_stmt* stmt = d.statement("SELECT " + kColumns + " FROM records" + (first ? kOrder : kOrderDown) + " LIMIT 25");
    for (auto _ : state)
        benchmark::DoNotOptimize(drain(stmt, row));
}

// Ten prefixes taken in turn; "Mü" and "Müll" fall into the long "Müller" run, and several start
// with multi-byte letters that the collation must order.
const char* const kPrefixes[] = {"M", "Mü", "Müll", "Sch", "Schm", "K", "Kö", "Z", "Hu", "We"};

void StorageLocate(benchmark::State& state)
{
    Data& d = data();
    std::size_t i = 0;
    for (auto _ : state) {
        // Only NAME is set for setFrom(); the other fields keep whatever the previous read left.
        d.record.NAME = kPrefixes[i++ % std::size(kPrefixes)];
        d.table->setFrom(d.record.KEYNAME);
        d.table->next();
        benchmark::DoNotOptimize(d.record.NAME.get().data());
    }
}

void BareLocate(benchmark::State& state)
{
    Data& d = data();
    std::vector<std::string> row;
    sqlite3_stmt* stmt = d.statement("SELECT " + kColumns + " FROM records WHERE \"NAME\" COLLATE german_ci >= ?1" + kOrder + " LIMIT 1");
    std::size_t i = 0;
    for (auto _ : state) {
        const char* prefix = kPrefixes[i++ % std::size(kPrefixes)];
        // The prefixes are string literals, so SQLITE_STATIC holds; length -1 reads up to the
        // terminating NUL.
        sqlite3_bind_text(stmt, 1, prefix, -1, SQLITE_STATIC);
        benchmark::DoNotOptimize(drain(stmt, row));
    }
}

void LogoutTenTables(benchmark::State& state)
{
    Data& d = data();
    (void)d; // the working folder
    // A small keyed record; each of the ten copies gets its own file name at 631, so the tables
    // never share a file.
    struct Small : Record {
        Small() : Record("Small", "SML", "") {}
        LongField NR{this, "NR"};
        StringField TEXT{this, "TEXT", 20};
        Key KEYNR{this, "KEYNR", {&NR}, Key::Primary | Key::Unique | Key::Optional};
    };
    std::vector<std::unique_ptr<Small>> records;
    std::vector<std::unique_ptr<TableFile>> tables;
    std::vector<TableFile*> list;
    for (int i = 0; i < 10; ++i) {
        records.push_back(std::make_unique<Small>());
        records.back()->setFileName("SMALL" + std::to_string(i) + ".TPS");
        tables.push_back(std::make_unique<TableFile>(*records.back()));
        // Each table gets a single row with NR 1, which get(1) reads back on every pass.
        tables.back()->create();
        tables.back()->open();
        records.back()->NR = 1;
        tables.back()->add();
        list.push_back(tables.back().get());
    }
    long n = 0;
    // Each pass times LOGOUT, a changed TEXT put into all ten tables and the COMMIT; n differs on
    // every pass, so every put changes its row.
    for (auto _ : state) {
        if (LOGOUT(2, list) != NoError)
            state.SkipWithError("LOGOUT failed");
        ++n;
        for (int i = 0; i < 10; ++i) {
            tables[std::size_t(i)]->get(1);
            records[std::size_t(i)]->TEXT = std::to_string(n);
            tables[std::size_t(i)]->put();
        }
        if (COMMIT() != NoError)
            state.SkipWithError("COMMIT failed");
    }
}

// Opening the table, and opening it with a check that would tell keys which
// lack entries (reading in their order does not notice; a write that must
// take out a missing entry meets 46): every key's entries counted against
// the records its index should hold.
void OpenTable(benchmark::State& state, bool countKeys)
{
    Data& d = data();
    std::vector<std::pair<std::string, std::string>> keys; // index, its condition
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(d.bare, "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL", -1,
                           &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            // The match keeps its leading space, so the substring appends directly to the count
            // queries.
            const auto where = sql.find(" WHERE ");
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                              where == std::string::npos ? std::string() : sql.substr(where));
        }
        sqlite3_finalize(stmt);
    }
    BenchAddress record;
    for (auto _ : state) {
        // A fresh TableFile is opened and closed on each pass, reusing one record buffer.
        TableFile file(record);
        if (file.open() != NoError)
            state.SkipWithError("OPEN failed");
        // The countKeys test short-circuits, so the plain variant runs no counts.
        for (std::size_t i = 0; countKeys && i < keys.size(); ++i) {
            const auto& [index, condition] = keys[i];
            // INDEXED BY forces the count through that index while NOT INDEXED counts the same
            // condition by scanning; equal counts mean the index has an entry for every row its
            // condition selects.
            sqlite3_stmt* entries = d.statement("SELECT count(*) FROM records INDEXED BY \"" + index + "\"" + condition);
            sqlite3_stmt* records = d.statement("SELECT count(*) FROM records NOT INDEXED" + condition);
            // The counts run on the bare connection, not through the opened file; both statements
            // are cached, so only the first pass pays for preparing them.
            sqlite3_step(entries);
            sqlite3_step(records);
            if (sqlite3_column_int64(entries, 0) != sqlite3_column_int64(records, 0))
                state.SkipWithError("a key lacks entries");
            sqlite3_reset(entries);
            sqlite3_reset(records);
        }
        file.close();
    }
}

// Prints, after the usual table, the time of each layer benchmark divided by
// the time of its bare counterpart.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the per-iteration real time of each plain run without an error, keyed by name;
    // aggregate rows such as means of repetitions are left out.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%ld records; storage layer / bare SQLite:\n", recordCount);
        // Pairs each "Storage/X" with "Bare/X" by dropping the eight-character prefix; for example
        // 2.0 against 1.6 prints 1.25. Logout and Open have no bare pair and print nothing.
        for (const auto& [name, time] : times_) {
            if (name.rfind("Storage/", 0) != 0)
                continue;
            const auto bare = times_.find("Bare/" + name.substr(8));
            // A bare benchmark filtered out of the run, or one timed at zero, prints no ratio.
            if (bare != times_.end() && bare->second > 0)
                std::printf("  %-20s %.2f\n", name.substr(8).c_str(), time / bare->second);
        }
    }

private:
    // An ordered map, so ratios print in name order.
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    // The environment value is read first, so --records on the command line overrides it; atol
    // turns text that is not a number into 0.
    if (const char* env = std::getenv("KORV_BENCH_RECORDS"))
        recordCount = std::atol(env);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // --records is taken out of the arguments, so Google Benchmark's own flag parsing never
        // sees it.
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            recordCount = std::atol(argv[i] + 10);
        else
            args.push_back(argv[i]);
    }
    // Also keeps the modulo at 468 from dividing by zero or a negative count.
    if (recordCount < 100)
        recordCount = 100;
    // The filtered length, matching args.data() passed as argv.
    int count = int(args.size());
    // The Storage/ and Bare/ prefixes and shared suffixes are what RatioReporter matches on;
    // renaming one side drops its ratio.
    benchmark::RegisterBenchmark("Storage/PageForward", StoragePage, true);
    benchmark::RegisterBenchmark("Bare/PageForward", BarePage, true);
    benchmark::RegisterBenchmark("Storage/PageBackward", StoragePage, false);
    benchmark::RegisterBenchmark("Bare/PageBackward", BarePage, false);
    benchmark::RegisterBenchmark("Storage/FirstPage", StorageEnd, true);
    benchmark::RegisterBenchmark("Bare/FirstPage", BareEnd, true);
    benchmark::RegisterBenchmark("Storage/LastPage", StorageEnd, false);
    benchmark::RegisterBenchmark("Bare/LastPage", BareEnd, false);
    benchmark::RegisterBenchmark("Storage/LocateByPrefix", StorageLocate);
    benchmark::RegisterBenchmark("Bare/LocateByPrefix", BareLocate);
    benchmark::RegisterBenchmark("Logout/TenTables", LogoutTenTables)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Open/Plain", OpenTable, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Open/CountingEveryKey", OpenTable, true)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    // The reporter is passed as the display reporter, so its ratios follow the console table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
