#pragma once
// The address table as the list benchmarks build it: a small size and a
// large one (KORV_BENCH_RECORDS replaces the large), names, towns and
// categories spread as in a real customer file, written in slices of one
// transaction each. KORV_BENCH_FOLDER keeps the built tables for the next run.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/tables.h"
#include "runtime/storage/table.h"

namespace benchtables {

inline const char* const kSurnames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber",   "Meyer",    "Wagner",
                                        "Becker", "Schulz",  "Hoffmann",  "Schäfer", "Koch",    "Bauer",    "Richter",
                                        "Klein",  "Wolf",    "Schröder",  "Neumann", "Schwarz", "Zimmermann", "Braun",
                                        "Krüger", "Hofmann", "Hartmann",  "Lange",   "Schmitt", "Werner",   "Krause",
                                        "Meier",  "Lehmann", "Öztürk",    "über",    "Ängel",   "ßler"};
inline const char* const kTowns[] = {"Kiel", "Hamburg", "Berlin", "München", "Köln", "Lübeck", "Düsseldorf", "Essen"};

// Categories by share: 0.1%, 2% (the marks), 18%, the rest spread.
inline const char* categoryOf(long i)
{
    const long r = i % 1000;
    if (r == 0)
        return "Selten";
    if (r <= 20)
        return "Zwanzig";
    if (r <= 200)
        return "Kunde";
    static const char* const others[] = {"Freund", "Lieferant", "Partner", "Unbekannt"};
    return others[r % 4];
}

inline long largeSize()
{
    if (const char* text = getenv("KORV_BENCH_RECORDS"))
        return std::max(1000L, atol(text));
    return 1000000;
}

inline bool keepFolder() { return getenv("KORV_BENCH_FOLDER") != nullptr; }

// The kept folder, or a fresh one named after the benchmark and the process.
inline std::filesystem::path folder(const std::string& bench)
{
    if (const char* kept = getenv("KORV_BENCH_FOLDER"))
        return kept;
    return std::filesystem::temp_directory_path() / ("korv-" + bench + "-" + std::to_string(getpid()));
}

// Calls `each(i, random)` for i = 1..records, one transaction over `files`
// per slice (a commit per record would measure the disk); seconds taken.
template <class Each>
double buildSlices(const std::vector<runtime::storage::TableFile*>& files, long records, Each each)
{
    using namespace runtime::storage;
    std::mt19937 random{4711};
    const auto started = std::chrono::steady_clock::now();
    for (long first = 1; first <= records; first += 20000) {
        if (LOGOUT(2, files) != NoError)
            std::abort();
        for (long i = first; i < first + 20000 && i <= records; ++i)
            each(i, random);
        if (COMMIT() != NoError)
            std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Adds the record `fill` puts into the cleared buffer; aborts on an error.
template <class Fill>
void addRecord(runtime::storage::TableFile& file, Fill&& fill)
{
    file.record().clear();
    fill();
    if (file.add() != runtime::storage::NoError)
        std::abort();
}

// Fills `file` (open, empty) with `records` records; seconds taken.
template <class Fill>
double build(runtime::storage::TableFile& file, long records, Fill fill)
{
    return buildSlices({&file}, records, [&](long i, std::mt19937& random) { addRecord(file, [&] { fill(i, random); }); });
}

inline void fillAddress(core::Adressen& adr, long i, std::mt19937& random)
{
    adr.ADRESSNR = std::int32_t(i);
    adr.NAME = std::string(kSurnames[random() % std::size(kSurnames)]) + " " + std::to_string(random() % 100000);
    adr.VORNAME = "Vorname" + std::to_string(random() % 500);
    adr.ORT = kTowns[random() % std::size(kTowns)];
    adr.PLZ = std::to_string(10000 + random() % 89999);
    adr.TEL = "0" + std::to_string(random() % 1000000000);
    adr.KATEGORIE = categoryOf(i);
    adr.FIRMA = (i % 3 == 0) ? "Firma " + std::to_string(random() % 50000) : std::string();
    adr.STRASSE = "Hafenstr. " + std::to_string(i % 200);
    adr.LANDESID = "D";
}

} // namespace benchtables
