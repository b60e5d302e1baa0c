// Export of 100,000 address records to a comma-separated, a dBase III and a
// dBase IV file, streamed and flushed once, as the export window writes them.
// Reports records per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/storage/csv.h"
#include "runtime/storage/dbase.h"

namespace {
using namespace runtime::storage;

constexpr int kRecords = 100000;

// The 33-field export layout; the address number is LONG in the
// comma-separated file and REAL in the dBase files.
template <class Number>
struct ExportRecord : Record {
    ExportRecord() : Record("Export", "EXP", "") {}
    Number ADRESSNR{this, "ADRESSNR"};
    StringField INTERNID{this, "INTERNID", 20};
    StringField KATEGORIE{this, "KATEGORIE", 20};
    StringField ANREDE{this, "ANREDE", 10};
    StringField TITEL{this, "TITEL", 20};
    StringField VORNAME{this, "VORNAME", 30};
    StringField NAME{this, "NAME", 30};
    StringField ANNAME{this, "ANNAME", 61};
    StringField FIRMA{this, "FIRMA", 40};
    StringField FIRMA2{this, "FIRMA2", 40};
    StringField FIRMA3{this, "FIRMA3", 40};
    StringField FIRMA4{this, "FIRMA4", 40};
    StringField ANFIRMA{this, "ANFIRMA", 81};
    StringField BUDDY{this, "BUDDY", 20};
    StringField BRANREDE{this, "BRANREDE", 50};
    StringField SUCH1{this, "SUCH1", 20};
    StringField SUCH2{this, "SUCH2", 20};
    StringField SUCH3{this, "SUCH3", 20};
    StringField LAND{this, "LAND", 5};
    StringField BUNDESLAND{this, "BUNDESLAND", 30};
    StringField STRASSE{this, "STRASSE", 30};
    StringField STRASSE2{this, "STRASSE2", 30};
    StringField PLZ{this, "PLZ", 5};
    StringField POSTFACH{this, "POSTFACH", 10};
    StringField ORT{this, "ORT", 30};
    StringField TEL{this, "TEL", 20};
    StringField FAX{this, "FAX", 20};
    StringField EMAIL{this, "EMAIL", 40};
    StringField PAGER{this, "PAGER", 20};
    StringField WWW{this, "WWW", 100};
    StringField BANK{this, "BANK", 30};
    StringField BLZ{this, "BLZ", 20};
    StringField KTONR{this, "KTONR", 20};

    void fillAddress()
    {
        KATEGORIE = "Kunde";
        ANREDE = "Herr";
        TITEL = "Dr.";
        VORNAME = "Jürgen";
        NAME = "Müller-Lüdenscheidt";
        FIRMA = "Müller & Söhne GmbH";
        BRANREDE = "Sehr geehrter Herr Dr. Müller-Lüdenscheidt,";
        SUCH1 = "MÜLLER";
        LAND = "D";
        BUNDESLAND = "Nordrhein-Westfalen";
        STRASSE = "Königsallee 12";
        PLZ = "40212";
        ORT = "Düsseldorf";
        TEL = "0211 123456";
        EMAIL = "j.mueller@example.de";
        WWW = "https://www.example.de";
        BANK = "Stadtsparkasse Düsseldorf";
        BLZ = "30050110";
        KTONR = "1234567890";
    }
};

std::string benchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

template <class File, class Number, class... Args>
void exportRecords(benchmark::State& state, const char* name, Args... args)
{
    ExportRecord<Number> record;
    record.setFileName(benchFile(name));
    record.fillAddress();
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
    exportRecords<CsvFile, LongField>(state, "korv-export-bench.csv");
}

void DBase3(benchmark::State& state)
{
    exportRecords<DBaseFile, RealField>(state, "korv-export-bench3.dbf", DBaseFile::Version::DBase3);
}

void DBase4(benchmark::State& state)
{
    exportRecords<DBaseFile, RealField>(state, "korv-export-bench4.dbf", DBaseFile::Version::DBase4);
}

BENCHMARK(Csv)->Unit(benchmark::kMillisecond);
BENCHMARK(DBase3)->Unit(benchmark::kMillisecond);
BENCHMARK(DBase4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
