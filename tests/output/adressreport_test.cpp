// The address list report: pages of eleven blocks, the order of every sort
// tab, blank keys, marked addresses, the progress and its slices, the cut
// fields, cancelling, a read error, and what reaches the printer.

#include <sqlite3.h>

#include <algorithm>
#include <sstream>

#include "../support/pdftext.h"
#include "core/stockmessages.h"
#include "output_fixture.h"

namespace {
using namespace outputtest;
using Numbers = std::vector<int>;

class AddressReport : public OutputTest {
protected:
    // Prints at once with the tab and returns the printed job.
    PrintedJob printNow(std::int32_t sortTab, std::uint8_t markedOnly = 0, std::vector<std::int32_t> marks = {})
    {
        const std::size_t before = jobs.size();
        startReport(sortTab, markedOnly, std::move(marks));
        chooseDestination(output::PrintReport);
        runProgress();
        waitForEnd();
        EXPECT_EQ(jobs.size(), before + 1) << "tab " << sortTab;
        return jobs.size() > before ? jobs.back() : PrintedJob{};
    }
};

TEST_F(AddressReport, TwelveAddressesFillOnePageWithElevenBlocksAndOneWithOne)
{
    addAddresses(12, [](core::Adressen& adr, int i) {
        adr.NAME = "Name" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        adr.VORNAME = "Vor";
        adr.KATEGORIE = "Kunde";
        adr.STRASSE = "Hafenstr. " + std::to_string(i);
        adr.PLZ = "24103";
        adr.ORT = "Kiel";
        adr.FIRMA = "Firma";
        adr.TEL = "0431-" + std::to_string(i);
        adr.FAX = "0431-9";
    });
    const PrintedJob printed = printNow(4);
    ASSERT_EQ(printed.sheets.size(), 2u);
    EXPECT_EQ(printed.job.name, output::ReportTitle);
    const auto first = blocksOf(printed.sheets[0]);
    const auto second = blocksOf(printed.sheets[1]);
    EXPECT_EQ(first.size(), 11u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].number, "12");
    EXPECT_EQ(second[0].name, "Name12");
    EXPECT_EQ(first[0].strasse, "Hafenstr. 1");
    EXPECT_EQ(first[0].plz, "24103");
    EXPECT_EQ(first[0].ort, "Kiel");
    EXPECT_EQ(first[0].tel, "0431-1");
    EXPECT_EQ(first[0].kategorie, "Kunde");
    for (int p = 0; p < 2; ++p) {
        const auto texts = textsOf(printed.sheets[std::size_t(p)]);
        EXPECT_EQ(texts.front(), "Report der Adress-Tabelle");
        EXPECT_EQ(texts.back(), "Page    " + std::to_string(p + 1));
        for (const char* heading : {"Adress Nr", "Kategorie", "Strasse", "PLZ", "Ort", "Vorname", "Name", "Firma", "Tel", "Fax"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), heading), texts.end()) << heading;
    }
    EXPECT_EQ(response, core::RequestCompleted);
    EXPECT_TRUE(noPageFiles());
}

// Each tab prints in the order of its own key: umlauts beside their base
// letter, letter case ignored, ties by address number; tab 2 and tabs 11 to
// 18 included.
TEST_F(AddressReport, EveryTabPrintsInTheOrderOfItsList)
{
    struct Row {
        const char* name;
        const char* vorname;
        const char* firma2;
        const char* such3;
        const char* internId;
    };
    const Row rows[] = {
        {"Zander", "Özlem", "beta", "c", "X-3"},
        {"Müller", "Anna", "Alpha", "B", "X-1"},
        {"muller", "ole", "ALPHA", "a", "X-2"},
        {"Mueller", "Ute", "Äpfel", "C", "X-0"},
        {"Abt", "Zoe", "gamma", "b", "X-4"},
    };
    addAddresses(5, [&](core::Adressen& adr, int i) {
        const Row& row = rows[i - 1];
        adr.NAME = row.name;
        adr.VORNAME = row.vorname;
        adr.FIRMA2 = row.firma2;
        adr.SUCHBEGRIFF3 = row.such3;
        adr.INTERNID = row.internId;
    });
    const std::pair<int, Numbers> cases[] = {
        {1, {1, 2, 3, 4, 5}},  // AdressNr
        {2, {4, 2, 3, 1, 5}},  // Fremd-ID
        {4, {5, 4, 3, 2, 1}},  // Name: Abt, Mueller, muller, Müller (the accent counts), Zander
        {5, {2, 3, 1, 4, 5}},  // Vorname: Anna, ole, Özlem, Ute, Zoe
        {11, {2, 3, 4, 1, 5}}, // Firma 2: Alpha = ALPHA, Äpfel, beta, gamma
        {18, {3, 2, 5, 1, 4}}, // Such3: a, B = b by number, c = C by number
    };
    for (const auto& [tab, order] : cases)
        EXPECT_EQ(printNow(tab).numbers(), order) << "tab " << tab;
}

// An order on an optional key still prints the addresses whose key is blank,
// first; marked addresses with a blank key print too.
TEST_F(AddressReport, BlankKeysPrintFirstInTheirOrder)
{
    const char* postcodes[] = {"24103", "", "10115", "", "80331"};
    addAddresses(5, [&](core::Adressen& adr, int i) {
        adr.NAME = "N" + std::to_string(i);
        adr.PLZ = postcodes[i - 1];
    });
    EXPECT_EQ(printNow(7).numbers(), (Numbers{2, 4, 3, 1, 5}));
    EXPECT_EQ(printNow(7, 1, {4, 5}).numbers(), (Numbers{4, 5}));
    EXPECT_EQ(printNow(8).numbers().size(), 5u); // towns all blank: all printed
}

TEST_F(AddressReport, MarkedOnlyPrintsExactlyTheMarkedAddressesThatExist)
{
    addAddresses(6, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(i); });
    EXPECT_EQ(printNow(1, 1, {2, 5, 99}).numbers(), (Numbers{2, 5}));
    // All addresses: the marks do not matter.
    EXPECT_EQ(printNow(1, 0, {2, 5, 99}).numbers(), (Numbers{1, 2, 3, 4, 5, 6}));
}

TEST_F(AddressReport, NothingToPrintMakesNoReportAndNoPageFile)
{
    struct Case {
        const char* what;
        int addresses;
        std::uint8_t markedOnly;
        std::vector<std::int32_t> marks;
    };
    const Case cases[] = {
        {"empty table", 0, 0, {}},
        {"marks only of deleted addresses", 3, 1, {7, 99}},
    };
    for (const Case& c : cases) {
        if (c.addresses)
            addAddresses(c.addresses, [](core::Adressen& adr, int) { adr.NAME = "N"; });
        startReport(4, c.markedOnly, c.marks);
        chooseDestination(output::ViewReport);
        waitForEnd();
        EXPECT_FALSE(isOpen("P1$PREVIEW:WINDOW")) << c.what;
        EXPECT_TRUE(jobs.empty()) << c.what;
        EXPECT_TRUE(noPageFiles()) << c.what;
        EXPECT_TRUE(program.shown().empty()) << c.what; // no message either
        EXPECT_EQ(response, core::RequestCancelled) << c.what;
    }
}

TEST_F(AddressReport, ProgressRisesInSlicesOfAThousandRecords)
{
    addAddresses(2500, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(i); });
    startReport(1);
    chooseDestination(output::PrintReport);
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    EXPECT_EQ(progress.property(0, ui::Property::Title), runtime::Value(std::string("Generating Report")));
    EXPECT_EQ(labelText(progress, output::ProgressWindow::Percent), "0% Completed");
    EXPECT_EQ(runProgress(),
              (std::vector<std::string>{" 40% Completed", " 80% Completed", "100% Completed", "closed"}));
    waitForEnd();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].sheets.size(), 228u); // 2500 blocks, 11 a page
    EXPECT_EQ(jobs[0].numbers().size(), 2500u);
}

TEST_F(AddressReport, FieldsAreCutToTheirPicturesWidths)
{
    addAddresses(1, [](core::Adressen& adr, int) {
        adr.NAME = "Abcdefghijklmnopqrstuvwxyz1234";      // 30
        adr.VORNAME = "Vornamevornamevornamevornamevo";   // 30
        adr.FIRMA = "Firma GmbH und Co KG Handelsgesellschaft"; // 40
        adr.ORT = "Ortortortortortortortortortort";       // 30
    });
    const auto blocks = blocksOf(printNow(4).sheets.at(0));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, "Abcdefghijklmnopqrst");
    EXPECT_EQ(blocks[0].vorname, "Vornamevornamevornam");
    EXPECT_EQ(blocks[0].firma, "Firma GmbH und Co KG Handelsge");
    EXPECT_EQ(blocks[0].ort, "Ortortortortortortortortortort");
}

// A value wider than its column is printed whole, in a smaller size of its
// font: every word of it stands inside its column of the printed file, and
// nothing of it runs into the column beside it.
TEST_F(AddressReport, AValueWiderThanItsColumnIsPrintedWholeInsideIt)
{
    addAddresses(1, [](core::Adressen& adr, int) {
        adr.STRASSE = "Bürgermeister-Smidt-Straße 45";
        adr.VORNAME = "Ömer";
        adr.NAME = "Yılmaz";
        adr.FIRMA = "Yılmaz Import GmbH & Co. KG";
        adr.PLZ = "28195";
        adr.ORT = "Bremen";
    });
    const std::string pdf = dir.file("report.pdf");
    rp::setPrintSink([&](const rp::PrintJob& job) { return rp::writePdf(job.sheets, pdf); });
    startReport(4);
    chooseDestination(output::PrintReport);
    runProgress();
    waitForEnd();

    // Columns of the detail band in points: from the detail area's left edge
    // (1000) and the field's x, as wide as the field, thousandths of an inch.
    const auto points = [](int thousandths) { return thousandths * 72.0 / 1000.0; };
    struct Column {
        const char* words;
        double left, right;
    };
    const Column columns[] = {
        {"Bürgermeister-Smidt-Straße 45", points(1000 + 1563), points(1000 + 1563 + 1396)},
        {"Ömer", points(1000 + 3052), points(1000 + 3052 + 1396)},
        {"Yılmaz Import GmbH & Co. KG", points(1000 + 3052), points(1000 + 3052 + 1406)},
    };
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
    ASSERT_FALSE(words.empty()) << "no text in " << pdf;
    for (const Column& column : columns) {
        std::istringstream expected(column.words);
        for (std::string word; expected >> word;) {
            const auto found = std::find_if(words.begin(), words.end(),
                                            [&](const testsupport::PdfWord& w) { return w.text == word; });
            ASSERT_NE(found, words.end()) << "\"" << word << "\" of \"" << column.words << "\" is not printed";
            EXPECT_GE(found->xMin, column.left - 0.5) << word;
            EXPECT_LE(found->xMax, column.right + 0.5) << word << " runs out of its column";
        }
    }
    EXPECT_EQ(testsupport::pdfText(pdf).find("45Ömer"), std::string::npos);
}

TEST_F(AddressReport, CancelWhileGeneratingPrintsNothingAndLeavesNoPages)
{
    addAddresses(2500, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(i); });
    startReport(1);
    chooseDestination(output::ViewReport);
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    progress.fireTimer();
    driver.settle();
    EXPECT_FALSE(noPageFiles()); // pages exist while generating
    driver.press(progress, output::ProgressWindow::CancelButton);
    waitForEnd();
    EXPECT_FALSE(isOpen("P1$PREVIEW:WINDOW"));
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(noPageFiles());
    EXPECT_EQ(response, core::RequestCancelled);
}

// A read error in the middle cancels: the partial list is neither previewed
// nor printed as if it were complete.
TEST_F(AddressReport, AReadErrorInTheMiddleCancelsTheReport)
{
    addAddresses(2500, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(i); });
    startReport(1);
    chooseDestination(output::PrintReport);
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    progress.fireTimer();
    driver.settle();
    // The table goes bad under the report.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("ADRESSEN.TPS", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE records", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    program.answer({core::ButtonOk});
    for (int slice = 0; slice < 5 && isOpen("P1$PROGRESSWINDOW"); ++slice) {
        driver.window("P1$PROGRESSWINDOW")->fireTimer();
        driver.settle();
    }
    waitForEnd();
    ASSERT_FALSE(program.shown().empty());
    EXPECT_EQ(program.shown().front().caption, "Record Retrieval Error");
    EXPECT_NE(program.shown().front().text.find("Adressen"), std::string::npos);
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(noPageFiles());
    EXPECT_EQ(response, core::RequestCancelled);
}

TEST_F(AddressReport, ThePreviewComesFirstAndPrintsWhatItKeeps)
{
    addAddresses(30, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(100 + i); });
    startReport(4);
    chooseDestination(output::ViewReport);
    runProgress();
    ui::Window& preview = waitFor("P1$PREVIEW:WINDOW");
    driver.settle();
    EXPECT_EQ(preview.property(0, ui::Property::Title), runtime::Value(std::string("Vorschau  Adress.Report")));
    EXPECT_EQ(preview.statusText(5).toStdString(), "Page 1 of 3");
    driver.press(preview, 1); // print: all pages
    ui::Window& range = waitFor("P1$PRINTWINDOW");
    driver.press(range, 7);
    waitForEnd();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].sheets.size(), 3u);
    EXPECT_EQ(jobs[0].numbers().size(), 30u);
    EXPECT_TRUE(noPageFiles());

    // Leaving the preview without printing prints nothing.
    startReport(4);
    chooseDestination(output::ViewReport);
    runProgress();
    driver.press(waitFor("P1$PREVIEW:WINDOW"), 2);
    waitForEnd();
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(noPageFiles());
}

TEST_F(AddressReport, APrinterThatFailsIsReportedNeverAsDone)
{
    addAddresses(3, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(i); });
    printerAnswer = rp::PrintResult{false, "The printer Buero cannot be used."};
    program.answer({core::ButtonOk});
    startReport(4);
    chooseDestination(output::PrintReport);
    runProgress();
    waitForEnd();
    ASSERT_EQ(program.shown().size(), 1u);
    EXPECT_EQ(program.shown()[0].caption, "Print Error");
    EXPECT_NE(program.shown()[0].text.find("The printer Buero cannot be used."), std::string::npos);
    EXPECT_TRUE(noPageFiles());
}

} // namespace
