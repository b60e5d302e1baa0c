// Export of 100,000 address records to a comma-separated, a dBase III and a
// dBase IV file, streamed and flushed once, as the export window writes them.
// Reports records per second. The same once more with the umlauts of every
// text decomposed (base letter and combining mark, as pasted from other
// programs), which the writers compose before the code page conversion.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "core/tables.h"
#include "runtime/storage/csv.h"
#include "runtime/storage/dbase.h"

namespace {
using namespace runtime::storage;

constexpr int kRecords = 100000;

// "ü" as "u" and a combining diaeresis, and so on.
std::string decomposed(std::string text)
{
    const std::pair<const char*, const char*> letters[] = {
        {"ü", "u\u0308"}, {"ö", "o\u0308"}, {"ä", "a\u0308"}, {"Ü", "U\u0308"}, {"Ö", "O\u0308"}, {"Ä", "A\u0308"}};
    for (const auto& [composed, parts] : letters)
        for (auto at = text.find(composed); at != std::string::npos; at = text.find(composed, at))
            text.replace(at, std::string(composed).size(), parts);
    return text;
}

// The export records as the export window fills them from an address.
template <class ExportRecord>
void fillAddress(ExportRecord& record, bool decompose)
{
    const auto text = [&](const char* value) { return decompose ? decomposed(value) : std::string(value); };
    record.KATEGORIE = "Kunde";
    record.ANREDE = "Herr";
    record.TITEL = "Dr.";
    record.VORNAME = text("Jürgen");
    record.NAME = text("Müller-Lüdenscheidt");
    record.FIRMA = text("Müller & Söhne GmbH");
    record.BRANREDE = text("Sehr geehrter Herr Dr. Müller-Lüdenscheidt,");
    record.SUCH1 = text("MÜLLER");
    record.LAND = "D";
    record.BUNDESLAND = "Nordrhein-Westfalen";
    record.STRASSE = text("Königsallee 12");
    record.PLZ = "40212";
    record.ORT = text("Düsseldorf");
    record.TEL = "0211 123456";
    record.EMAIL = "j.mueller@example.de";
    record.WWW = "https://www.example.de";
    record.BANK = text("Stadtsparkasse Düsseldorf");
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
    fillAddress(record, state.range(0) != 0);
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

// Argument 1: the texts' umlauts decomposed.
BENCHMARK(Csv)->ArgName("decomposed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DBase3)->ArgName("decomposed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DBase4)->ArgName("decomposed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
