// The download page: its text read in slices behind the progress window,
// the boxes for a missing or empty text and for cancelling, long lines and
// the code page, the download button, and two pages loading at once.

#include <QObject>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/mainframe.h"
#include "core/stockmessages.h"
#include "output/download.h"
#include "output_fixture.h"
#include "runtime/platform/addresses.h"

namespace {
using namespace outputtest;
namespace dc = output::DownloadControl;

// Fixture for the download page, built on OutputTest. Its helpers write info.txt into the test's
// folder, start the page on a runtime thread, find windows by label across threads, read the
// list's rows and fire a progress window's timer by hand.
class DownloadTest : public OutputTest {
protected:
    // Binary mode keeps "\r\n" line ends byte for byte, so the sizes the slice tests count on are
    // exact. Any existing info.txt is replaced.
    void writeInfo(const std::string& bytes)
    {
        std::ofstream out(dir.file("info.txt"), std::ios::binary);
        out << bytes;
    }
    // 5000 lines of 10 bytes each, line end included: 50,000 bytes.
    void writeFiftyThousandBytes()
    {
        std::string text;
        for (int line = 1; line <= 5000; ++line)
            text += lineText(line) + "\r\n";
        // Each line is 8 characters from lineText plus "\r\n", so 10 bytes. 5000 lines give 50,000
        // bytes, and the percentages the slice tests expect follow from that total.
        ASSERT_EQ(text.size(), 50000u);
        writeInfo(text);
    }
    // Pads the number to seven digits after "Z". For example, lineText(42) is "Z0000042". Every
    // line up to 5000 is therefore 8 characters long.
    static std::string lineText(int line)
    {
        const std::string number = std::to_string(line);
        return "Z" + std::string(7 - number.size(), '0') + number;
    }

    // Starts a page; its window once it stands.
    void startPage()
    {
        // Reset before each start, so a true left by an earlier run cannot satisfy waitForEnd
        // early.
        ended = false;
        driver.start([this] {
            output::Download();
            // Read only after Download returns, and stored before ended turns true. A caller that
            // sees ended therefore also sees the final response.
            response = core::requests().GlobalResponse;
            ended = true;
        });
    }

    // The open windows with `label`, oldest first.
    std::vector<ui::Window*> windows(const std::string& label) const
    {
        std::vector<ui::Window*> found;
        // Scans every runtime thread, so pages started by separate driver.start calls are all
        // found. The order follows the scheduler's threads, then each thread's windows.
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* window : thread->windows())
                if (window->decl().label == label)
                    found.push_back(window);
        return found;
    }

    static std::vector<std::string> lines(ui::Window& page)
    {
        std::vector<std::string> rows;
        auto* table = qobject_cast<QTableView*>(page.control(dc::Lines)->widget());
        // Returns a one-row marker instead of crashing when the control is not a table. Size
        // checks then fail visibly.
        if (!table)
            return {"<no list>"};
        for (int row = 0; row < table->model()->rowCount(); ++row)
            rows.push_back(table->model()->index(row, 0).data().toString().toStdString());
        return rows;
    }

    // Records every value the progress bar of `progress` shows from now on.
    void watchBar(ui::Window& progress, std::vector<int>& values)
    {
        auto* bar = qobject_cast<QProgressBar*>(progress.control(output::ProgressWindow::Bar)->widget());
        ASSERT_NE(bar, nullptr);
        // Only changes after the connect are recorded, so the bar's initial 0 never appears. The
        // lambda captures `values` by reference, so the vector must live as long as the bar can
        // signal.
        QObject::connect(bar, &QProgressBar::valueChanged, [&values](int value) { values.push_back(value); });
    }

    void fire(ui::Window& window)
    {
        // Timers are fired by hand under this fixture. Each call reads one slice, and settle lets
        // its work and repaint finish before the checks.
        window.fireTimer();
        driver.settle();
    }
};

TEST_F(DownloadTest, FiftyThousandBytesAreReadInThreeSlices)
{
    writeFiftyThousandBytes();
    startPage();
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    EXPECT_EQ(runtime::valueToText(progress.property(0, ui::Property::Title)), "Reading File");
    EXPECT_EQ(labelText(progress, output::ProgressWindow::Percent), "0% Completed");
    std::vector<int> shown;
    watchBar(progress, shown);

    // 40% of 50,000 bytes is 20,000, so each slice reads about that much. The third slice covers
    // the last 10,000 bytes and closes the window.
    fire(progress);
    EXPECT_EQ(labelText(progress, output::ProgressWindow::Percent), " 40% Completed");
    fire(progress);
    EXPECT_EQ(labelText(progress, output::ProgressWindow::Percent), " 80% Completed");
    fire(progress);
    EXPECT_FALSE(isOpen("P1$PROGRESSWINDOW")) << "the third slice reaches the end";
    // The bar reports 40, 80 and then 100 from the closing slice.
    EXPECT_EQ(shown, (std::vector<int>{40, 80, 100}));

    ui::Window& page = waitFor("P1$WINDOW");
    const auto rows = lines(page);
    ASSERT_EQ(rows.size(), 5000u);
    EXPECT_EQ(rows.front(), lineText(1));
    EXPECT_EQ(rows.back(), lineText(5000));
    EXPECT_TRUE(page.control(dc::Lines)->isEnabled());
    // shown() lists the message boxes displayed. Empty means the load raised none.
    EXPECT_TRUE(program.shown().empty());

    // The text is read once: a page that gains the focus again keeps it.
    driver.post(page, ui::EVENT::GainFocus);
    driver.settle();
    EXPECT_FALSE(isOpen("P1$PROGRESSWINDOW"));
    EXPECT_EQ(lines(page).size(), 5000u);
    driver.press(page, dc::Exit);
    waitForEnd();
    // Leaving with Exit reports RequestCancelled as the page's response.
    EXPECT_EQ(response, core::RequestCancelled);
}

TEST_F(DownloadTest, AMissingOrEmptyTextLeavesTheListEmptyAndDisabled)
{
    struct Case {
        const char* what;
        bool write;
        std::string box;
    };
    const Case cases[] = {
        {"missing", false, "File Load Error: info.txt File Load Error.  Error: File Not Found (2)."},
        {"empty", true, "File Load Error: info.txt File Load Error.  The file you've requested contains no text."},
    };
    for (const Case& c : cases) {
        // Removing first gives the "missing" case no file and the "empty" case a fresh empty
        // write. Removing a file that is absent returns false without throwing.
        std::filesystem::remove(dir.file("info.txt"));
        if (c.write)
            writeInfo("");
        // The OK answer is scripted before the start, because the error box comes up while the
        // page loads.
        program.responder.script(core::ButtonOk);
        startPage();
        ui::Window& page = waitFor("P1$WINDOW");
        driver.settle();
        ASSERT_FALSE(program.boxes().empty()) << c.what;
        EXPECT_EQ(program.boxes().back(), c.box) << c.what;
        EXPECT_EQ(program.shown().back().icon, ui::MessageIcon::Exclamation) << c.what;
        EXPECT_FALSE(isOpen("P1$PROGRESSWINDOW")) << c.what;
        EXPECT_FALSE(page.control(dc::Lines)->isEnabled()) << c.what;
        EXPECT_TRUE(lines(page).empty()) << c.what;
        // After the error box the page stays open with its list disabled.
        EXPECT_FALSE(ended) << c.what << ": the page stays open";
        // Each case must end before the next startPage, or two pages would run at once.
        driver.press(page, dc::Exit);
        waitForEnd();
    }
}

TEST_F(DownloadTest, CancelAsksAndKeepsTheLinesReadSoFar)
{
    writeFiftyThousandBytes();
    startPage();
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    fire(progress);

    // Cancel on the question means go on loading. The window stays open, and the next slice still
    // reaches 80%.
    program.responder.script(core::ButtonCancel); // go on loading
    driver.press(progress, output::ProgressWindow::CancelButton);
    driver.settle();
    ASSERT_EQ(program.boxes().size(), 1u);
    EXPECT_EQ(program.boxes().back(), "Cancel Request: Are you certain you want to stop loading info.txt?");
    EXPECT_EQ(program.shown().back().icon, ui::MessageIcon::Question);
    ASSERT_TRUE(isOpen("P1$PROGRESSWINDOW"));
    fire(progress);
    EXPECT_EQ(labelText(progress, output::ProgressWindow::Percent), " 80% Completed");

    program.responder.script(core::ButtonOk); // stop
    driver.press(progress, output::ProgressWindow::CancelButton);
    driver.settle();
    EXPECT_FALSE(isOpen("P1$PROGRESSWINDOW"));
    ui::Window& page = waitFor("P1$WINDOW");
    // Two slices of 20,000 bytes hold 4000 ten-byte lines. Stopping keeps exactly those, with the
    // list enabled.
    EXPECT_EQ(lines(page).size(), 4000u);
    EXPECT_TRUE(page.control(dc::Lines)->isEnabled());
    driver.press(page, dc::Exit);
    waitForEnd();
}

// A line of 600 letters fills several lines of the text (255 characters
// each) and, shown, as many rows as the list's width needs: together they
// give the whole line back.
TEST_F(DownloadTest, LongLinesFillSeveralRowsAndBothCodePagesRead)
{
    const std::string longLine(600, 'x');
    // The literals are split after each hex escape because "e" and "b" are hex digits. Without the
    // split, "\xDFe" or "\x9Cb" would be read as one longer escape. The text mixes Windows-1252
    // and UTF-8 lines and ends without a line end.
    writeInfo("Gr\xFC\xDF" "e aus K\xF6ln\r\n" // Windows-1252
              + longLine + "\r\n"
              + "\xC3\x9C" "bersicht in UTF-8\n" // UTF-8
              + "letzte Zeile ohne Zeilenende");
    startPage();
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    // The whole text fits in one slice, so one fire ends the load.
    fire(progress);
    EXPECT_FALSE(isOpen("P1$PROGRESSWINDOW"));
    ui::Window& page = waitFor("P1$WINDOW");
    const std::vector<std::string> rows = lines(page);
    // The minimum is 1 row for the first line, at least 3 for the 600 letters (255 + 255 + 90) and
    // 2 for the last lines.
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows.front(), "Grüße aus Köln");
    EXPECT_EQ(rows[rows.size() - 2], "Übersicht in UTF-8");
    EXPECT_EQ(rows.back(), "letzte Zeile ohne Zeilenende");
    std::string letters;
    // Compares i + 2 with the size instead of size - 2, which avoids unsigned underflow.
    for (std::size_t i = 1; i + 2 < rows.size(); ++i) {
        EXPECT_EQ(rows[i].find_first_not_of('x'), std::string::npos) << rows[i];
        letters += rows[i];
    }
    // Joining the middle rows must give back all 600 letters, none lost or doubled at the breaks.
    EXPECT_EQ(letters, longLine);
    driver.press(page, dc::Exit);
    waitForEnd();
}

// The shipped text is shown whole: every row fits what the list shows of
// its width beside the scroll bar, no word is lost or cut, an item of a list
// goes on under its text, and there is nothing to scroll sideways.
TEST_F(DownloadTest, TheShippedTextIsBrokenToTheListsWidth)
{
    std::filesystem::copy_file(shippedDataDir() / "info.txt", dir.file("info.txt"),
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(dir.file("info.txt"));
    std::vector<std::string> fileLines;
    std::string words, line;
    // Builds the file's words joined by single spaces as the reference. Wrapping may then change
    // only the whitespace between them.
    while (std::getline(in, line)) {
        fileLines.push_back(line);
        std::istringstream split(line);
        for (std::string word; split >> word;)
            words += word + " ";
    }
    startPage();
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    fire(progress);
    ui::Window& page = waitFor("P1$WINDOW");
    driver.settle();
    auto* table = qobject_cast<QTableView*>(page.control(dc::Lines)->widget());
    ASSERT_NE(table, nullptr);
    const std::vector<std::string> rows = lines(page);
    // More rows than file lines shows that wrapping took place.
    EXPECT_GT(rows.size(), fileLines.size()) << "the shipped text has lines wider than the list";
    const QFontMetrics metrics(table->font());
    // The pixel width of two of the window's units, counted as each row's margin.
    const int indent = page.toPixels({0, 0, 2, 0}).width();
    // With the vertical scroll bar shown, the viewport's width is the space beside it that each
    // row must fit.
    ASSERT_TRUE(table->verticalScrollBar()->isVisible());
    for (const std::string& row : rows)
        EXPECT_LE(indent + metrics.horizontalAdvance(QString::fromStdString(row)), table->viewport()->width()) << row;
    std::string shownWords;
    for (const std::string& row : rows) {
        std::istringstream split(row);
        for (std::string word; split >> word;)
            shownWords += word + " ";
    }
    // A word is broken only where it is wider than the list, which no word here is.
    EXPECT_EQ(shownWords, words);
    // A wrapped list item continues indented by four spaces, under the item's text after "  - ".
    const auto item = std::find(rows.begin(), rows.end(), "  - wiederkehrende Termine (täglich,");
    ASSERT_NE(item, rows.end());
    EXPECT_EQ(*(item + 1), "    wöchentlich,");
    EXPECT_EQ(runtime::valueToNumber(page.property(dc::Lines, ui::Property::HScroll)), 0);
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    driver.press(page, dc::Exit);
    waitForEnd();
}

TEST_F(DownloadTest, TheDownloadButtonHandsTheAddressOnOnce)
{
    writeInfo("Text\r\n");
    std::vector<QUrl> opened;
    // Replaces the opening of addresses with a recorder for this test's scope. Returning true
    // reports success.
    runtime::platform::ScopedAddressOpener opener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    startPage();
    ui::Window& progress = waitFor("P1$PROGRESSWINDOW");
    driver.settle();
    fire(progress);
    ui::Window& page = waitFor("P1$WINDOW");
    auto* button = page.control(dc::DownloadButton);
    EXPECT_EQ(runtime::valueToText(button->property(ui::Property::Text)), output::OfferedProductButton);
    EXPECT_EQ(runtime::valueToText(button->property(ui::Property::Tip)), "Gratis-Download");
    driver.press(page, dc::DownloadButton);
    driver.settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString().toStdString(), core::DownloadAddress);
    EXPECT_EQ(opened[0].scheme(), "https");
    // Pressing the button leaves the page open.
    EXPECT_TRUE(ended == false);
    driver.press(page, dc::Exit);
    waitForEnd();
    // Still one after leaving, so closing the page opens nothing more.
    EXPECT_EQ(opened.size(), 1u);
}

// Each page has its own reader: two pages loading side by side each get
// their whole text, and neither closes the other's file.
TEST_F(DownloadTest, TwoPagesLoadingAtOnceEachReadTheWholeText)
{
    writeFiftyThousandBytes();
    startPage();
    waitFor("P1$PROGRESSWINDOW");
    // The second page runs on its own thread without the fixture's ended flag. runUntil waits
    // until both progress windows stand.
    driver.start([] { output::Download(); });
    ASSERT_TRUE(driver.runUntil([this] { return windows("P1$PROGRESSWINDOW").size() == 2; }));
    driver.settle();
    // No error box, so the second page opened the file while the first still held it.
    EXPECT_TRUE(program.shown().empty()) << "the second page opens the text too";
    const auto progress = windows("P1$PROGRESSWINDOW");
    // Interleaved slices; the first page finishes while the second is half-way.
    fire(*progress[0]);
    fire(*progress[1]);
    fire(*progress[0]);
    fire(*progress[0]);
    ASSERT_EQ(windows("P1$PROGRESSWINDOW").size(), 1u);
    fire(*progress[1]);
    fire(*progress[1]);
    EXPECT_TRUE(windows("P1$PROGRESSWINDOW").empty());
    const auto pages = windows("P1$WINDOW");
    ASSERT_EQ(pages.size(), 2u);
    for (ui::Window* page : pages) {
        const auto rows = lines(*page);
        ASSERT_EQ(rows.size(), 5000u);
        EXPECT_EQ(rows.back(), lineText(5000));
    }
    // Neither page's reader showed a box, so neither lost its file to the other.
    EXPECT_TRUE(program.shown().empty());
}

} // namespace
