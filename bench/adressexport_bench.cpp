// The export of 100,000 marked addresses to each of the three formats, as
// the export window runs it (one read by address number per mark, slices of
// marks, streamed writing, one flush), beside a bare loop that reads the same
// rows straight from SQLite and writes the same bytes with plain stdio. Both
// files are compared byte for byte; the export must reach at least half the
// bare loop's records per second. A summary with both rates is printed last.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/marks.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "output/adressexport.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"

namespace {

namespace st = runtime::storage;
namespace fs = std::filesystem;

constexpr int Addresses = 100000;

// The folder with the address table, made once.
const fs::path& folder()
{
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "korv-export-bench-XXXXXX").string();
        fs::path path = ::mkdtemp(pattern.data());
        fs::current_path(path);
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        st::TableFile& file = st::tableFor<core::Adressen>();
        file.create();
        file.open(core::SharedOpenMode);
        st::LOGOUT(2, {&file});
        auto& adr = file.record<core::Adressen>();
        for (int i = 1; i <= Addresses; ++i) {
            adr.clear();
            adr.ADRESSNR = i;
            adr.INTERNID = "K-" + std::to_string(i);
            adr.KATEGORIE = "Kunde";
            adr.ANREDE = "Herr";
            adr.TITEL = "Dr.";
            adr.VORNAME = "Jürgen";
            adr.NAME = "Müller-Lüdenscheidt " + std::to_string(i);
            adr.FIRMA = "Müller & Söhne \"Nord\" GmbH";
            adr.BRIEFANREDE = "Sehr geehrter Herr Dr. Müller-Lüdenscheidt,";
            adr.SUCHBEGRIFF1 = "MÜLLER";
            adr.LANDESID = "D";
            adr.BUNDESLAND = "Nordrhein-Westfalen";
            adr.STRASSE = "Königsallee " + std::to_string(i % 300);
            adr.PLZ = "40212";
            adr.ORT = "Düsseldorf";
            adr.TEL = "0211 " + std::to_string(100000 + i);
            adr.EMAIL = "kunde" + std::to_string(i) + "@example.de";
            adr.WWW = "https://www.example.de";
            adr.BANKVERBINDUNG1 = "Stadtsparkasse Düsseldorf";
            adr.BLZ1 = "30050110";
            adr.KTONR1 = std::to_string(1000000000 + i);
            adr.NOTIZEN = "Notizen zur Adresse, die nicht exportiert werden.";
            file.add();
        }
        st::COMMIT();
        file.close();
        return path;
    }();
    return made;
}

std::vector<std::int32_t> allMarks()
{
    core::MarkQueue marks;
    std::vector<std::int32_t> numbers;
    for (int i = 1; i <= Addresses; ++i)
        numbers.push_back(i);
    marks.addAll(numbers);
    return {marks.numbers().begin(), marks.numbers().end()};
}

std::string target(std::uint8_t format, const char* who)
{
    return (folder() / (std::string(who) + (format == output::ExportCsv ? ".CSV" : ".DBF"))).string();
}

// Best seconds per run, by "export"/"bare" and format.
std::map<std::pair<std::string, int>, double>& best()
{
    static std::map<std::pair<std::string, int>, double> times;
    return times;
}

void keepBest(const std::string& who, std::uint8_t format, double seconds)
{
    auto [it, added] = best().emplace(std::make_pair(who, int(format)), seconds);
    if (!added && seconds < it->second)
        it->second = seconds;
}

void Export(benchmark::State& state)
{
    const auto format = std::uint8_t(state.range(0));
    folder();
    const std::vector<std::int32_t> marks = allMarks();
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    st::TableFile& table = core::tables().file(core::TableId::Adressen);
    table.open(core::SharedOpenMode);
    table.lock(1); // as the address window holds it during an export
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        output::ExportRun run(format, target(format, "export"), marks);
        run.start();
        while (run.state() == output::ExportRun::Running)
            run.slice(output::ExportSliceTime);
        if (run.state() != output::ExportRun::Done || run.written() != Addresses) {
            state.SkipWithError(("export failed: " + run.failure()).c_str());
            break;
        }
        keepBest("export", format, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    table.unlock();
    table.close();
    state.SetItemsProcessed(state.iterations() * Addresses);
}

// ---------------------------------------------------------------------------
// The bare loop: SQLite and stdio, nothing else.

// UTF-8 to Windows-1252 for the texts of the test data (Latin-1 letters;
// anything else '?').
void appendLatin(std::string& out, const unsigned char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            out += char(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < length) {
            const unsigned code = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            out += code >= 0xA0 && code <= 0xFF ? char(code) : '?';
            ++i;
        } else {
            out += '?';
            while (i + 1 < length && (text[i + 1] & 0xC0) == 0x80)
                ++i;
        }
    }
}

struct BareColumn {
    const char* column; // in the address table
    const char* name;   // in the export file
    int width;
};

const BareColumn bareColumns[] = {
    {"INTERNID", "INTERNID", 20},     {"KATEGORIE", "KATEGORIE", 20},   {"ANREDE", "ANREDE", 10},
    {"TITEL", "TITEL", 20},           {"VORNAME", "VORNAME", 30},       {"NAME", "NAME", 30},
    {nullptr, "ANNAME", 61},          {"FIRMA", "FIRMA", 40},           {"FIRMA2", "FIRMA2", 40},
    {"FIRMA3", "FIRMA3", 40},         {"FIRMA4", "FIRMA4", 40},         {nullptr, "ANFIRMA", 81},
    {"BUDDY", "BUDDY", 20},           {"BRIEFANREDE", "BRANREDE", 50},  {"SUCHBEGRIFF1", "SUCH1", 20},
    {"SUCHBEGRIFF2", "SUCH2", 20},    {"SUCHBEGRIFF3", "SUCH3", 20},    {"LANDESID", "LAND", 5},
    {"BUNDESLAND", "BUNDESLAND", 30}, {"STRASSE", "STRASSE", 30},       {"STRASSE2", "STRASSE2", 30},
    {"PLZ", "PLZ", 5},                {"POSTFACH", "POSTFACH", 10},     {"ORT", "ORT", 30},
    {"TEL", "TEL", 20},               {"FAX", "FAX", 20},               {"EMAIL", "EMAIL", 40},
    {"PAGER", "PAGER", 20},           {"WWW", "WWW", 100},              {"BANKVERBINDUNG1", "BANK", 30},
    {"BLZ1", "BLZ", 20},              {"KTONR1", "KTONR", 20},
};

std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

std::string bareDBaseHeader(bool dBase4, std::uint32_t count)
{
    const int numberWidth = dBase4 ? 20 : 19;
    int recordLength = 1 + numberWidth;
    for (const BareColumn& c : bareColumns)
        recordLength += c.width;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string header{'\x03', char(local.tm_year), char(local.tm_mon + 1), char(local.tm_mday)};
    header += le32(count) + le16(32 + 33 * 32 + 1) + le16(recordLength) + std::string(17, '\0') + '\x57'
        + std::string(2, '\0');
    auto descriptor = [&](const char* name, char type, int width, int decimals) {
        std::string d = name;
        d.resize(11, '\0');
        header += d + type + std::string(4, '\0') + char(width) + char(decimals) + std::string(14, '\0');
    };
    descriptor("ADRESSNR", dBase4 ? 'F' : 'N', numberWidth, 6);
    for (const BareColumn& c : bareColumns)
        descriptor(c.name, 'C', c.width, 0);
    return header + '\x0D';
}

void bareExport(std::uint8_t format, const std::vector<std::int32_t>& marks, const std::string& fileName)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder() / "ADRESSEN.TPS").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string sql = "SELECT ADRESSNR";
    for (const BareColumn& c : bareColumns)
        if (c.column)
            sql += std::string(", \"") + c.column + "\"";
    // The key leaves number 0 out: the condition lets SQLite use its index.
    sql += " FROM records WHERE ADRESSNR = ? AND ADRESSNR <> 0";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    std::FILE* out = std::fopen(fileName.c_str(), "wb");
    const bool csv = format == output::ExportCsv;
    if (!csv) {
        const std::string header = bareDBaseHeader(format == output::ExportDBase4, 0);
        std::fwrite(header.data(), 1, header.size(), out);
    }
    std::string row;
    std::uint32_t count = 0;
    for (const std::int32_t number : marks) {
        sqlite3_bind_int(stmt, 1, number);
        if (sqlite3_step(stmt) != SQLITE_ROW) {
            sqlite3_reset(stmt);
            continue;
        }
        row.clear();
        const std::string value = std::to_string(sqlite3_column_int(stmt, 0));
        if (csv) {
            row += value;
        } else {
            const std::string shown = value + ".000000";
            row += ' ';
            row.append(std::size_t(format == output::ExportDBase4 ? 20 : 19) - shown.size(), ' ');
            row += shown;
        }
        int column = 1;
        for (const BareColumn& c : bareColumns) {
            const std::size_t start = row.size();
            if (csv)
                row += ",\"";
            if (c.column) {
                const auto* text = sqlite3_column_text(stmt, column);
                const int length = sqlite3_column_bytes(stmt, column);
                ++column;
                const std::size_t at = row.size();
                appendLatin(row, text, length);
                if (csv)
                    for (std::size_t i = at; i < row.size(); ++i)
                        if (row[i] == '"')
                            row.insert(i++, 1, '"');
            }
            if (csv)
                row += '"';
            else
                row.append(std::size_t(c.width) - (row.size() - start), ' ');
        }
        if (csv)
            row += "\r\n";
        sqlite3_reset(stmt);
        std::fwrite(row.data(), 1, row.size(), out);
        ++count;
    }
    if (!csv) {
        std::fputc(0x1A, out);
        std::fflush(out);
        const std::string countBytes = le32(count);
        std::fseek(out, 4, SEEK_SET);
        std::fwrite(countBytes.data(), 1, 4, out);
    }
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

std::string contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BareLoop(benchmark::State& state)
{
    const auto format = std::uint8_t(state.range(0));
    folder();
    const std::vector<std::int32_t> marks = allMarks();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        bareExport(format, marks, target(format, "bare"));
        keepBest("bare", format, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.SetItemsProcessed(state.iterations() * Addresses);
    if (contents(target(format, "bare")) != contents(target(format, "export")))
        state.SkipWithError("the bare loop wrote other bytes than the export");
}

// Each format: the export first, then the bare loop, whose file is compared with it.
BENCHMARK(Export)->Arg(output::ExportDBase3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoop)->Arg(output::ExportDBase3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Arg(output::ExportDBase4)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoop)->Arg(output::ExportDBase4)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Arg(output::ExportCsv)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoop)->Arg(output::ExportCsv)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* names[] = {"", "dBase III", "dBase IV", "CSV"};
    bool allFast = true;
    std::printf("\n%-10s %14s %14s %7s\n", "format", "export rec/s", "bare rec/s", "ratio");
    for (int format = 1; format <= 3; ++format) {
        const auto exported = best().find({"export", format});
        const auto bare = best().find({"bare", format});
        if (exported == best().end() || bare == best().end())
            continue;
        const double exportRate = Addresses / exported->second;
        const double bareRate = Addresses / bare->second;
        const double ratio = exportRate / bareRate;
        allFast = allFast && ratio >= 0.5;
        std::printf("%-10s %14.0f %14.0f %7.2f%s\n", names[format], exportRate, bareRate, ratio,
                    ratio >= 0.5 ? "" : "  below half the bare rate");
    }
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(folder(), ignored);
    return allFast ? 0 : 1;
}
