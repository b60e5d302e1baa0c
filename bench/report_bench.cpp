// The address list report at scale: 100,000 addresses make about 9,100
// pages. Measured: pages rendered per second and the size of a page file;
// the time to open the preview, to go to the last page and to fill in the
// page numbers, each for a short and a long report, which must cost about
// the same; the time closing the report keeps its window, and apart from it
// the time until its page files are gone.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <filesystem>
#include <memory>

#include "core/shippedtables.h"
#include "core/tables.h"
#include "output/adressreport.h"
#include "output/previewreport.h"
#include "runtime/base/threaddata.h"
#include "runtime/report/report.h"
#include "runtime/ui/controls/factory.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"
#include "benchwindows.h"

namespace {

namespace rp = runtime::report;
namespace ui = runtime::ui;
using benchwindows::application;
using benchwindows::openWindow;
using benchwindows::turnUntil;

constexpr int Addresses = 100000;

void fill(core::Adressen& adr, int i)
{
    adr.clear();
    adr.ADRESSNR = i;
    adr.NAME = "Mustermann-" + std::to_string(i);
    adr.VORNAME = "Erika";
    adr.KATEGORIE = "Kunde";
    adr.STRASSE = "Heidestrasse " + std::to_string(i % 200);
    adr.PLZ = "24103";
    adr.ORT = "Kiel";
    adr.FIRMA = "Musterfirma GmbH";
    adr.TEL = "0431-" + std::to_string(100000 + i);
    adr.FAX = "0431-99";
}

// Renders `count` addresses into the report's page files.
void render(rp::Report& report, rp::PageQueue& pages, core::Adressen& adr, int count)
{
    report.open(pages);
    for (int i = 1; i <= count; ++i) {
        fill(adr, i);
        report.printDetail();
    }
    report.endPage();
}

void BM_RenderPages(benchmark::State& state)
{
    core::Adressen adr;
    std::int64_t pagesMade = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        rp::PageQueue pages;
        rp::Report report(output::AddressListReportDecl(adr));
        render(report, pages, adr, Addresses);
        pagesMade += pages.RECORDS();
        state.PauseTiming();
        pages.GET(1);
        bytes = std::filesystem::file_size(pages.PRINTPREVIEWIMAGE.get());
        report.close();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pagesMade) / double(state.iterations());
    state.counters["pages/s"] = benchmark::Counter(double(pagesMade), benchmark::Counter::kIsRate);
    state.counters["page file bytes"] = double(bytes);
}
BENCHMARK(BM_RenderPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// Closing a report as the window that showed its preview does: the time
// until close() returns (the window waits for that much), and apart from it
// the time until the page files are gone, which another thread spends.
void BM_CloseReport(benchmark::State& state)
{
    core::Adressen adr;
    double removing = 0;
    std::int64_t pagesMade = 0;
    for (auto _ : state) {
        rp::PageQueue pages;
        rp::Report report(output::AddressListReportDecl(adr));
        render(report, pages, adr, int(state.range(0)));
        pagesMade = pages.RECORDS();
        const auto closing = std::chrono::steady_clock::now();
        report.close();
        const auto closed = std::chrono::steady_clock::now();
        rp::finishPageRemovals();
        removing += std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
        state.SetIterationTime(std::chrono::duration<double>(closed - closing).count());
    }
    state.counters["pages"] = double(pagesMade);
    state.counters["removed after ms"] = removing * 1e3 / double(state.iterations());
}
BENCHMARK(BM_CloseReport)->Arg(Addresses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A prepared report of `addresses` addresses, kept for the benchmarks below.
struct PreparedReport {
    explicit PreparedReport(int addresses) : report(output::AddressListReportDecl(adr))
    {
        render(report, pages, adr, addresses);
    }
    core::Adressen adr;
    rp::PageQueue pages;
    rp::Report report;
};

PreparedReport& prepared(int addresses)
{
    static std::map<int, std::unique_ptr<PreparedReport>> reports;
    auto& report = reports[addresses];
    if (!report)
        report = std::make_unique<PreparedReport>(addresses);
    return *report;
}


// Opens the preview over the prepared pages and, when asked, goes to the
// last page; the time of that step alone.
void previewStep(benchmark::State& state, bool toLastPage)
{
    application();
    PreparedReport& report = prepared(int(state.range(0)));
    for (auto _ : state) {
        bool ended = false;
        const auto start = std::chrono::steady_clock::now();
        ui::Scheduler::instance().start([&] {
            output::PreviewReport(report.pages, 0, "Vorschau");
            ended = true;
        });
        ui::Window* preview = nullptr;
        turnUntil([&] { return (preview = openWindow("P1$PREVIEW:WINDOW")) && preview->statusText(5).startsWith("Page 1 "); });
        auto end = std::chrono::steady_clock::now();
        if (toLastPage) {
            const QString last = QStringLiteral("Page %1 of %1").arg(report.pages.RECORDS());
            const auto before = std::chrono::steady_clock::now();
            preview->post(ui::EVENT::Accepted, output::PreviewControl::Last);
            turnUntil([&] { return preview->statusText(5) == last; });
            end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - before).count());
        } else {
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        }
        preview->post(ui::EVENT::Accepted, output::PreviewControl::Exit);
        turnUntil([&] { return ended; });
    }
    state.counters["pages"] = report.pages.RECORDS();
}

void BM_OpenPreview(benchmark::State& state) { previewStep(state, false); }
BENCHMARK(BM_OpenPreview)->Arg(110)->Arg(Addresses)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PreviewToLastPage(benchmark::State& state) { previewStep(state, true); }
BENCHMARK(BM_PreviewToLastPage)->Arg(110)->Arg(Addresses)->UseManualTime()->Unit(benchmark::kMillisecond);

// The address list holds no page-count placeholder: filling in the page
// numbers reads no page at all. Marked as holding one, every page is read.
void BM_FixPageNumbers(benchmark::State& state)
{
    PreparedReport& report = prepared(Addresses);
    const bool everyPage = state.range(0) != 0;
    rp::PageQueue& pages = report.pages;
    for (int i = 1; i <= pages.RECORDS(); ++i) {
        pages.GET(i);
        pages.PLACEHOLDER = everyPage ? 1 : 0;
        pages.PUT();
    }
    for (auto _ : state)
        output::FixPageNumbers(pages);
    state.counters["pages"] = pages.RECORDS();
}
BENCHMARK(BM_FixPageNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A working folder of the benchmark's own with the shipped tables (every
    // window loads the date names); the page files go there too.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korv-report-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    core::makeShippedTables((std::filesystem::path(KORV_SOURCE_DIR) / "data").string(),
                            folder.string());
    std::filesystem::current_path(folder);
    setenv("TMPDIR", folder.c_str(), 1);
    benchwindows::answerDialogsWithTheirDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchwindows::endApplication();
    std::filesystem::remove_all(folder);
    return 0;
}
