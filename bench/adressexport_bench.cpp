// The export of marked addresses as the user runs it: the export window,
// opened on a runtime thread over the thread's marks with the address table
// locked, the format and file chosen, "Exportieren" pressed, and the time
// until the closing message - every slice, the progress bar, the painting,
// the temporary file and its rename included. Beside it a bare loop, the
// floor: the same rows read straight from SQLite as the program reads them
// (32 marks per statement, on a connection without a mutex, prepared before
// its first round), in one read transaction as a loop over many rows would,
// each row built through a pointer as a plain loop builds it, and the same
// bytes written with plain stdio in blocks as large as the program's. Both
// files are compared byte for byte after every round.
//
// One table of 1,000,000 addresses; 100,000 marks (every tenth address)
// and 1,000,000 marks (all of them), in each of the three formats. Each
// benchmark runs both sides in turns, the first of them changing from round
// to round; each round writes files of new names on both sides. Its counter
// "ratio" is the best window time over the best bare time, which must stay
// at 1.25 or below (0.8 of the bare loop's records per second); "median
// ratio" is the median of the rounds' own ratios. "cpu ratio" is the same
// in processor time of the main thread, where the window's runtime thread
// runs as a fiber: far below "ratio" would mean the window waits. A summary
// with both rates and the spread of the rounds is printed last.
//
// KORV_BENCH_ADDRESSES makes the table smaller for a quick look;
// KORV_BENCH_FOLDER keeps it in that folder for the next run.

#include <benchmark/benchmark.h>

#include <QRadioButton>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/marks.h"
#include "core/openchecked.h"
#include "core/shippedtables.h"
#include "core/tables.h"
#include "output/adressexport.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/controls/factory.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"
#include "benchwindows.h"

namespace {

namespace st = runtime::storage;
namespace ui = runtime::ui;
namespace fs = std::filesystem;
namespace ec = output::ExportControl;
using benchwindows::application;
using benchwindows::openWindow;

// The table's size; KORV_BENCH_ADDRESSES makes it smaller for a quick look.
const int Addresses = [] {
    const char* asked = std::getenv("KORV_BENCH_ADDRESSES");
    return asked && std::atoi(asked) > 0 ? std::atoi(asked) : 1000000;
}();

fs::path& folder()
{
    static fs::path path;
    return path;
}

// The address table, made once in the working folder (a kept folder's
// table of the same size is used again).
void makeAddresses()
{
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    st::TableFile& file = st::tableFor<core::Adressen>();
    if (file.open(core::SharedOpenMode) == st::NoError) {
        const bool complete = file.records() == Addresses;
        const std::string path = file.path();
        file.close();
        if (complete)
            return;
        fs::remove(path);
    }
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
}

// `count` marks spread evenly over the table, ascending as the mark queue keeps them.
const std::vector<std::int32_t>& marks(int count)
{
    static std::map<int, std::vector<std::int32_t>> made;
    std::vector<std::int32_t>& numbers = made[count];
    if (numbers.empty())
        for (int i = 1; i <= count; ++i)
            numbers.push_back(std::int32_t(std::int64_t(i) * Addresses / count));
    return numbers;
}

std::string target(std::uint8_t format, const char* who)
{
    return (folder() / (std::string(who) + (format == output::ExportCsv ? ".CSV" : ".DBF"))).string();
}

using benchwindows::keepShorter;
using benchwindows::now;
using benchwindows::Seconds;
using benchwindows::since;

// Marks one statement of the bare loop reads, as many as the program's.
constexpr int BareBatch = 32;

// The best of the rounds, by side, format and number of marks.
std::map<std::tuple<std::string, int, int>, Seconds>& best()
{
    static std::map<std::tuple<std::string, int, int>, Seconds> times;
    return times;
}

// Window / bare of each round taken alone, by format and number of marks:
// the median, the lowest and the highest.
struct RoundRatios {
    double median = 0, lowest = 0, highest = 0;
};
std::map<std::tuple<int, int>, RoundRatios>& rounds()
{
    static std::map<std::tuple<int, int>, RoundRatios> ratios;
    return ratios;
}

// ---------------------------------------------------------------------------
// The window's path

// The program's event loop, until `done` holds: it sleeps until the next
// event as the program's own loop does.
bool turnUntil(const std::function<bool()>& done, double seconds = 600)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Runs the export window over `numbers` into `fileName`: the time from
// pressing "Exportieren" to the closing message, which lands in `message`;
// nothing when it did not come.
std::optional<Seconds> windowExport(std::uint8_t format, const std::vector<std::int32_t>& numbers,
                                    const std::string& fileName, std::string& message)
{
    application();
    bool ended = false;
    bool answered = false;
    Seconds pressed, took;
    ui::setDialogHook([&](const std::shared_ptr<ui::PendingDialog>& dialog) {
        if (dialog->request().kind == ui::DialogRequest::Kind::SaveFile) {
            dialog->answer(1, fileName);
            return;
        }
        took = since(pressed);
        message = dialog->request().text;
        answered = true;
        dialog->answer(ui::BUTTON::OK);
    });
    ui::Scheduler::instance().start([&] {
        core::ThreadMarkQueue().addAll(std::vector<std::int32_t>(numbers));
        core::TableUse use({core::TableId::Adressen});
        st::TableFile& table = core::tables().file(core::TableId::Adressen);
        table.lock(1); // as the address windows hold it while their export window is open
        output::AdressExport();
        table.unlock();
        ended = true;
    });
    ui::Window* window = nullptr;
    if (!turnUntil([&] { return (window = openWindow("P1$WINDOW")) != nullptr; }, 60)) {
        ui::setDialogHook({});
        return std::nullopt;
    }
    // A click before the window has shown its values is undone by them (the
    // format it opens with): the radio is clicked until the window took it.
    for (const std::uint8_t each : {output::ExportDBase3, output::ExportDBase4, output::ExportCsv})
        output::ExportFileName(each).clear();
    auto* radio = static_cast<QRadioButton*>(window->control(ec::DBase3 + format - 1)->widget());
    const bool chosen = turnUntil(
        [&] {
            if (radio->isChecked() && !output::ExportFileName(format).empty())
                return true;
            radio->click();
            return false;
        },
        60);
    window->post(ui::EVENT::Accepted, ec::Choose);
    bool finished = chosen && turnUntil([&] { return output::ExportFileName(format) == fileName; }, 60);
    if (finished) {
        pressed = now();
        window->post(ui::EVENT::Accepted, ec::Export);
        finished = turnUntil([&] { return answered; });
    }
    window->post(ui::EVENT::Accepted, ec::Close);
    turnUntil([&] { return ended; }, 60);
    ui::setDialogHook({});
    return finished ? std::optional(took) : std::nullopt;
}

// ---------------------------------------------------------------------------
// The bare loop: SQLite and stdio, nothing else.

// UTF-8 to Windows-1252 for the texts of the test data (Latin-1 letters;
// anything else '?'), each '"' twice when `csv`; returns the end.
char* putLatin(char* to, const unsigned char* text, int length, bool csv)
{
    for (int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            if (csv && c == '"')
                *to++ = '"';
            *to++ = char(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < length) {
            const unsigned code = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            *to++ = code >= 0xA0 && code <= 0xFF ? char(code) : '?';
            ++i;
        } else {
            *to++ = '?';
            while (i + 1 < length && (text[i + 1] & 0xC0) == 0x80)
                ++i;
        }
    }
    return to;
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

int bareRecordLength(bool dBase4)
{
    int length = 1 + (dBase4 ? 20 : 19);
    for (const BareColumn& c : bareColumns)
        length += c.width;
    return length;
}

std::string bareDBaseHeader(bool dBase4, std::uint32_t count)
{
    const int numberWidth = dBase4 ? 20 : 19;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string header{'\x03', char(local.tm_year), char(local.tm_mon + 1), char(local.tm_mday)};
    header += le32(count) + le16(32 + 33 * 32 + 1) + le16(bareRecordLength(dBase4)) + std::string(17, '\0') + '\x57'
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

// One row of the bare loop's statement in the file's format, built in `row`
// as a plain loop would: through a pointer, each text converted where it goes.
std::size_t bareRow(sqlite3_stmt* stmt, std::uint8_t format, char* row)
{
    char* to = row;
    const std::int32_t number = sqlite3_column_int(stmt, 0);
    if (format == output::ExportCsv) {
        to = std::to_chars(to, to + 16, number).ptr;
        int column = 1;
        for (const BareColumn& c : bareColumns) {
            *to++ = ',';
            *to++ = '"';
            if (c.column) {
                const auto* text = sqlite3_column_text(stmt, column);
                to = putLatin(to, text, sqlite3_column_bytes(stmt, column), true);
                ++column;
            }
            *to++ = '"';
        }
        *to++ = '\r';
        *to++ = '\n';
        return std::size_t(to - row);
    }
    // dBase: blanks, the number right-aligned with six decimals, the texts
    // from the left of their columns.
    const bool dBase4 = format == output::ExportDBase4;
    const int length = bareRecordLength(dBase4);
    std::memset(row, ' ', std::size_t(length));
    char digits[16];
    const std::size_t numberLength = std::size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    char* after = row + 1 + (dBase4 ? 20 : 19);
    std::memcpy(after - 7 - numberLength, digits, numberLength);
    std::memcpy(after - 7, ".000000", 7);
    to = after;
    int column = 1;
    for (const BareColumn& c : bareColumns) {
        if (c.column) {
            putLatin(to, sqlite3_column_text(stmt, column), sqlite3_column_bytes(stmt, column), false);
            ++column;
        }
        to += c.width;
    }
    return std::size_t(length);
}

// The bare loop's connection and statement, made before its first round
// (the window's table is open before "Exportieren" too).
sqlite3_stmt* bareStatement()
{
    static sqlite3_stmt* stmt = [] {
        sqlite3* db = nullptr;
        // Without a mutex per call, as the program opens its tables.
        sqlite3_open_v2((folder() / "ADRESSEN.TPS").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        std::string sql = "SELECT ADRESSNR";
        for (const BareColumn& c : bareColumns)
            if (c.column)
                sql += std::string(", \"") + c.column + "\"";
        // The marks a batch at a time, as the program reads them: one statement
        // per mark would cost more in starting and ending it than in its row.
        // The key leaves number 0 out: the condition lets SQLite use its index.
        sql += " FROM records WHERE ADRESSNR IN (?";
        for (int i = 1; i < BareBatch; ++i)
            sql += ", ?";
        sql += ") AND ADRESSNR <> 0 ORDER BY ADRESSNR";
        sqlite3_stmt* made = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &made, nullptr);
        return made;
    }();
    return stmt;
}

void bareExport(std::uint8_t format, const std::vector<std::int32_t>& marks, const std::string& fileName)
{
    sqlite3_stmt* stmt = bareStatement();
    sqlite3* db = sqlite3_db_handle(stmt);
    std::FILE* out = std::fopen(fileName.c_str(), "wb");
    // Written in blocks as large as the program's writer collects.
    std::setvbuf(out, nullptr, _IOFBF, 1 << 18);
    const bool csv = format == output::ExportCsv;
    if (!csv) {
        const std::string header = bareDBaseHeader(format == output::ExportDBase4, 0);
        std::fwrite(header.data(), 1, header.size(), out);
    }
    // Room for the longest row of the test data, every byte a quote.
    static char row[1 << 14];
    std::uint32_t count = 0;
    // One read transaction for all rows: each statement on its own would
    // lock and unlock the file and check its header.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The marks are in rising order, as the rows come.
    std::size_t next = 0;
    while (next < marks.size()) {
        for (int i = 1; i <= BareBatch; ++i, ++next) {
            if (next < marks.size())
                sqlite3_bind_int(stmt, i, marks[next]);
            else
                sqlite3_bind_null(stmt, i);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::fwrite(row, 1, bareRow(stmt, format, row), out);
            ++count;
        }
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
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
}

std::string contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Both sides in turns over the same marks, the first side changing from
// round to round; each round's files compared. Every round writes files of
// new names, and the last round's are removed before the next begins:
// replacing a file of a gigabyte costs the system as much again as a fifth
// of the writing, on whichever side would pay it.
void Export(benchmark::State& state)
{
    const auto format = std::uint8_t(state.range(0));
    const int count = int(state.range(1));
    Seconds& window = best()[{"window", format, count}];
    Seconds& bare = best()[{"bare", format, count}];
    std::vector<double> ratios;
    bool windowFirst = true;
    int round = 0;
    bareStatement();
    for (auto _ : state) {
        ++round;
        const std::string windowFile = target(format, ("window" + std::to_string(round)).c_str());
        const std::string bareFile = target(format, ("bare" + std::to_string(round)).c_str());
        Seconds windowTook, bareTook;
        for (const bool windowSide : {windowFirst, !windowFirst}) {
            if (windowSide) {
                std::string message;
                const auto took = windowExport(format, marks(count), windowFile, message);
                if (!took || message != output::ExportedMessage(count)) {
                    state.SkipWithError(("the export did not complete: " + message).c_str());
                    return;
                }
                windowTook = *took;
            } else {
                const Seconds begin = now();
                bareExport(format, marks(count), bareFile);
                bareTook = since(begin);
            }
        }
        windowFirst = !windowFirst;
        state.PauseTiming();
        keepShorter(window, windowTook);
        keepShorter(bare, bareTook);
        ratios.push_back(windowTook.wall / bareTook.wall);
        const bool same = contents(bareFile) == contents(windowFile);
        std::error_code ignored;
        fs::remove(windowFile, ignored);
        fs::remove(bareFile, ignored);
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("the bare loop wrote other bytes than the export window");
            return;
        }
    }
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    rounds()[{format, count}] = {median(ratios), *lowest, *highest};
    state.counters["window s"] = window.wall;
    state.counters["bare s"] = bare.wall;
    state.counters["ratio"] = window.wall / bare.wall;
    state.counters["median ratio"] = median(ratios);
    state.counters["cpu ratio"] = window.processor / bare.processor;
}

} // namespace

int main(int argc, char** argv)
{
    // A working folder of the benchmark's own with the shipped tables (every
    // window loads the date names) and the address table; under
    // KORV_BENCH_FOLDER one kept for the next run (the table takes minutes).
    const char* kept = std::getenv("KORV_BENCH_FOLDER");
    if (kept) {
        folder() = fs::path(kept) / ("export" + std::to_string(Addresses));
        fs::create_directories(folder());
    } else {
        std::string pattern = (fs::temp_directory_path() / "korv-export-bench-XXXXXX").string();
        folder() = ::mkdtemp(pattern.data());
    }
    core::makeShippedTables((fs::path(KORV_SOURCE_DIR) / "data").string(), folder().string());
    fs::current_path(folder());
    makeAddresses();

    benchmark::Initialize(&argc, argv);
    for (const int count : {Addresses / 10, Addresses})
        for (const int format : {output::ExportDBase3, output::ExportDBase4, output::ExportCsv})
            benchmark::RegisterBenchmark("Export", Export)
                ->ArgNames({"format", "marks"})
                ->Args({format, count})
                // Rounds enough that the best of them and their median are
                // steady on a busy machine.
                ->Iterations(count >= 1000000 ? 5 : 10)
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const char* names[] = {"", "dBase III", "dBase IV", "CSV"};
    bool allFast = true;
    std::printf("\nwindow / bare in wall-clock time: of the best round of each side, and of each round taken\n"
                "alone (median, lowest - highest); 1.25 or below is at least 0.8 of the bare loop's rate\n");
    std::printf("%-10s %9s %14s %14s %6s %7s %15s %10s\n", "format", "marks", "window rec/s", "bare rec/s", "best",
                "median", "lowest-highest", "cpu ratio");
    for (const int count : {Addresses / 10, Addresses})
        for (int format = 1; format <= 3; ++format) {
            const auto window = best().find({"window", format, count});
            const auto bare = best().find({"bare", format, count});
            const auto round = rounds().find({format, count});
            if (window == best().end() || bare == best().end() || round == rounds().end() || window->second.wall <= 0
                || bare->second.wall <= 0)
                continue;
            const double ratio = window->second.wall / bare->second.wall;
            allFast = allFast && ratio <= 1.25;
            std::printf("%-10s %9d %14.0f %14.0f %6.2f %7.2f %7.2f - %5.2f %10.2f%s\n", names[format], count,
                        count / window->second.wall, count / bare->second.wall, ratio, round->second.median,
                        round->second.lowest, round->second.highest,
                        window->second.processor / bare->second.processor,
                        ratio <= 1.25 ? "" : "  slower than 0.8 of the bare loop");
        }
    benchwindows::endApplication();
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    if (!kept)
        fs::remove_all(folder(), ignored);
    return allFast ? 0 : 1;
}
