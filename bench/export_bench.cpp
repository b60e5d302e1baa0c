// Export of 100,000 address records to a comma-separated, a dBase III and a
// dBase IV file, streamed and flushed once, as the export window writes them.
// Reports records per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/tables.h"
#include "runtime/storage/csv.h"
#include "runtime/storage/dbase.h"

namespace {
using namespace runtime::storage;

constexpr int kRecords = 100000;

// The export records as the export window fills them from an address.
template <class ExportRecord>
void fillAddress(ExportRecord& record)
{
    record.KATEGORIE = "Kunde";
    record.ANREDE = "Herr";
    record.TITEL = "Dr.";
    record.VORNAME = "Jürgen";
    record.NAME = "Müller-Lüdenscheidt";
    record.FIRMA = "Müller & Söhne GmbH";
    record.BRANREDE = "Sehr geehrter Herr Dr. Müller-Lüdenscheidt,";
    record.SUCH1 = "MÜLLER";
    record.LAND = "D";
    record.BUNDESLAND = "Nordrhein-Westfalen";
    record.STRASSE = "Königsallee 12";
    record.PLZ = "40212";
    record.ORT = "Düsseldorf";
    record.TEL = "0211 123456";
    record.EMAIL = "j.mueller@example.de";
    record.WWW = "https://www.example.de";
    record.BANK = "Stadtsparkasse Düsseldorf";
    record.BLZ = "30050110";
    record.KTONR = "1234567890";
}

std::string benchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

template <class File, class ExportRecord, class... Args>
void exportRecords(benchmark::State& state, const char* name, Args... args)
{
    ExportRecord record;
    record.setFlatFileName(benchFile(name));
    fillAddress(record);
    for (auto _ : state) {
        File file(record, args...);
        if (file.create() || file.open() || file.stream()) {
            state.SkipWithError("cannot write the export file");
            break;
        }
        for (int i = 1; i <= kRecords; ++i) {
            record.ADRESSNR = i;
            file.add();
        }
        file.flush();
        file.close();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    std::filesystem::remove(record.fileName());
}

void Csv(benchmark::State& state)
{
    exportRecords<CsvFile, core::ADREXPC>(state, "korv-export-bench.csv");
}

void DBase3(benchmark::State& state)
{
    exportRecords<DBaseFile, core::ADREXP>(state, "korv-export-bench3.dbf", DBaseFile::Version::DBase3);
}

void DBase4(benchmark::State& state)
{
    exportRecords<DBaseFile, core::ADREXP4>(state, "korv-export-bench4.dbf", DBaseFile::Version::DBase4);
}

BENCHMARK(Csv)->Unit(benchmark::kMillisecond);
BENCHMARK(DBase3)->Unit(benchmark::kMillisecond);
BENCHMARK(DBase4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
