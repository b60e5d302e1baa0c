// Printing page files: copies and collation, the print sink that stands in
// for the printer, printing into a PDF file and the failures that must be
// reported as such.

#include "runtime/report/printer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/driver.h"
#include "../support/pdftext.h"
#include "../support/tempdir.h"
#include "runtime/report/pagefile.h"

namespace {
using namespace runtime::report;
using Strings = std::vector<std::string>;

// The fixture writes two one-text pages into a temporary folder before each test. TearDown clears
// the print sink and resets the printer settings, because printerSettings() hands out one shared
// object that a test's changes would otherwise carry into the next test.
class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApplication();
        printerSettings() = PrinterSettings{};
        for (int i = 1; i <= 2; ++i) {
            Page page;
            page.width = 8268;
            page.height = 11693;
            PageItem text;
            text.x = 1000;
            // The pages differ in the y of their text (1300 and 1600) and in the page number
            // inside the text. This lets the PDF tests tell page 1 from page 2 by searching for
            // "Seite-1" and "Seite-2".
            text.y = 1000 + 300 * i;
            text.width = 3000;
            text.height = 200;
            text.font = page.fontIndex({"Arial", 10});
            text.text = "Seite-" + std::to_string(i) + " Müller";
            page.items.push_back(text);
            files.push_back(dir.file("page" + std::to_string(i) + ".kpg"));
            EXPECT_TRUE(writePageFile(files.back(), page));
        }
    }
    void TearDown() override
    {
        // The empty sink replaces the tests' lambdas, which capture locals of the finished test by
        // reference.
        setPrintSink({});
        printerSettings() = PrinterSettings{};
    }
    testsupport::TempDir dir;
    Strings files;
};

// sheetsFor turns a page list into sheet order. Collated copies repeat the whole run of pages,
// while uncollated copies repeat each page in place.
TEST(PrintSheets, CopiesRepeatPagesCollatedOrPageByPage)
{
    const Strings pages{"1", "2", "3"};
    EXPECT_EQ(sheetsFor(pages, 1, false), pages);
    // With 3 pages and 2 copies, collated order is 1 2 3 1 2 3 and uncollated order is 1 1 2 2 3
    // 3, six sheets either way.
    EXPECT_EQ(sheetsFor(pages, 2, true), (Strings{"1", "2", "3", "1", "2", "3"}));
    EXPECT_EQ(sheetsFor(pages, 2, false), (Strings{"1", "1", "2", "2", "3", "3"}));
    EXPECT_EQ(sheetsFor(pages, 0, true), pages); // never fewer than one copy
    EXPECT_TRUE(sheetsFor({}, 3, true).empty());
}

TEST_F(Printing, TheSinkTakesTheJobInPlaceOfThePrinter)
{
    std::vector<PrintJob> jobs;
    // The sink records each job and reports success, so the test sees exactly what would have gone
    // to the printer.
    setPrintSink([&](const PrintJob& job) {
        jobs.push_back(job);
        return PrintResult{true, {}};
    });
    printerSettings().copies = 2;
    printerSettings().collate = true;
    const PrintResult result = printPages(files, "Liste");
    EXPECT_TRUE(result.printed) << result.error;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "Liste");
    EXPECT_EQ(jobs[0].copies, 2);
    EXPECT_TRUE(jobs[0].collate);
    // Two collated copies of two files give four sheets: files[0], files[1], files[0], files[1].
    // The job carries the expanded sheets along with the copies and collate settings.
    EXPECT_EQ(jobs[0].sheets, (Strings{files[0], files[1], files[0], files[1]}));

    // A failing printer is reported as such.
    setPrintSink([](const PrintJob&) { return PrintResult{false, "out of paper"}; });
    // The sink's result becomes printPages' result, error text included.
    const PrintResult failed = printPages(files, "Liste");
    EXPECT_FALSE(failed.printed);
    EXPECT_EQ(failed.error, "out of paper");
}

TEST_F(Printing, PrintToFileWritesAPdfWithEveryCopyAndNeverReachesThePrinter)
{
    int sinkJobs = 0;
    // The sink only counts jobs. While printing into a file, the count must stay at zero.
    setPrintSink([&](const PrintJob&) {
        ++sinkJobs;
        return PrintResult{true, {}};
    });
    printerSettings().printToFile = true;
    printerSettings().outputFile = dir.file("out.pdf");
    printerSettings().copies = 2;
    printerSettings().collate = false;
    const PrintResult result = printPages(files, "Liste");
    ASSERT_TRUE(result.printed) << result.error;
    EXPECT_EQ(sinkJobs, 0);
    const std::string text = testsupport::pdfText(dir.file("out.pdf"));
    // Two pages times two copies give four PDF pages.
    EXPECT_EQ(testsupport::pdfPageCount(text), 4);
    // Uncollated: 1 1 2 2.
    const auto first = text.find("Seite-1 Müller");
    // Searching again from just past the first match finds the second copy of page 1. In
    // uncollated order it must come before page 2's text.
    const auto second = text.find("Seite-1 Müller", first + 1);
    const auto third = text.find("Seite-2 Müller");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(second, third);

    // Switched off again, the next job goes to the printer.
    printerSettings().printToFile = false;
    printerSettings().copies = 1;
    // With printToFile off and one copy, exactly one job reaches the sink.
    EXPECT_TRUE(printPages(files, "Liste").printed);
    EXPECT_EQ(sinkJobs, 1);
}

TEST_F(Printing, FailuresAreNeverReportedAsDone)
{
    printerSettings().printToFile = true;
    // The path lies in a folder that does not exist. The message names the file, and ENOENT is
    // passed on as the system's reason.
    printerSettings().outputFile = dir.file("no/such/folder/out.pdf");
    PrintResult result = printPages(files, "Liste");
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(result.error, "The file " + dir.file("no/such/folder/out.pdf") + " could not be written.");
    EXPECT_EQ(result.systemError, ENOENT) << "the system's reason comes with it";
    // A folder standing in place of the output file makes the write fail with EISDIR.
    std::filesystem::create_directory(dir.file("folder.pdf"));
    printerSettings().outputFile = dir.file("folder.pdf");
    result = printPages(files, "Liste");
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(result.systemError, EISDIR);

    printerSettings().outputFile.clear();
    EXPECT_FALSE(printPages(files, "Liste").printed);

    printerSettings().outputFile = dir.file("out.pdf");
    // With the second page file missing, the error names that file. systemError stays 0 because
    // the output file was not at fault, and no partial out.pdf is left behind.
    std::filesystem::remove(files[1]); // a page file gone meanwhile
    result = printPages(files, "Liste");
    EXPECT_FALSE(result.printed);
    EXPECT_NE(result.error.find(files[1]), std::string::npos) << result.error;
    EXPECT_EQ(result.systemError, 0) << "no file system's fault";
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));

    EXPECT_FALSE(printPages({}, "Liste").printed);
}

// The disk fills up half-way (the file size limit stands in for it): the
// earlier file of that name survives, the half-written one goes, and the
// system's reason comes with the failure.
TEST_F(Printing, AWriteThatFailsHalfWayKeepsTheEarlierFile)
{
    // The file already holds "earlier", and after the failed write it must still hold exactly
    // that.
    const std::string file = dir.file("liste.pdf");
    std::ofstream(file, std::ios::binary) << "earlier";
    printerSettings().printToFile = true;
    printerSettings().outputFile = file;
    // Fifteen copies of two pages make thirty pages, more than the 4000-byte limit set below lets
    // through.
    printerSettings().copies = 15;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4000; // the file is made, its pages do not fit
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    // The limit and the handler are restored right after the call, before any assertion could
    // leave the test early.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    const PrintResult result = printPages(files, "Liste");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(result.error, "The file " + file + " could not be written.");
    EXPECT_EQ(result.systemError, EFBIG);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    // Only the earlier file and the two page files are left, so the half-written output was
    // removed.
    EXPECT_EQ(testsupport::fileNamesIn(dir.path()), (Strings{"liste.pdf", "page1.kpg", "page2.kpg"}));
}

// The PDF printer, once chosen, takes every report into its file with every
// copy; printing into a file for one report goes before it.
TEST_F(Printing, ThePdfPrinterWritesItsFileAndNeverReachesThePrinter)
{
    int sinkJobs = 0;
    setPrintSink([&](const PrintJob&) {
        ++sinkJobs;
        return PrintResult{true, {}};
    });
    // Choosing the printer named PdfPrinterName sends every job into pdfFile. printerName() then
    // reports "PDF-Datei".
    printerSettings().printerName = std::string(PdfPrinterName);
    printerSettings().pdfFile = dir.file("drucker.pdf");
    printerSettings().copies = 2;
    ASSERT_TRUE(printPages(files, "Liste").printed);
    EXPECT_EQ(printerName(), "PDF-Datei");
    EXPECT_EQ(testsupport::pdfPageCount(testsupport::pdfText(dir.file("drucker.pdf"))), 4);
    // printToFile with outputFile takes over from the PDF printer's file for this job, and the
    // sink still sees nothing.
    printerSettings().printToFile = true;
    printerSettings().outputFile = dir.file("einmal.pdf");
    ASSERT_TRUE(printPages(files, "Liste").printed);
    EXPECT_TRUE(std::filesystem::exists(dir.file("einmal.pdf")));
    EXPECT_EQ(sinkJobs, 0);
    EXPECT_EQ(printerChoices().back(), "PDF-Datei") << "offered after the system's printers";
}

TEST_F(Printing, WithoutAnyPrinterPrintingSaysSo)
{
    // The test only holds where no printer is installed, so it is skipped when printerName() names
    // one.
    if (!printerName().empty())
        GTEST_SKIP() << "this system has a printer: " << printerName();
    const PrintResult result = printPages(files, "Liste");
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(result.error, "No printer is installed.");
}

} // namespace
