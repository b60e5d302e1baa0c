// The print preview: the page-count placeholder, the grid as a pure
// function, paging, zoom, marks, deleting pages, the print dialog's ranges
// and a preview whose every page was deleted; the preview of a real report
// driven with the mouse and the keyboard while its pages hold the focus,
// and the report's page folder gone however the preview ends.

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QToolBar>

#include "output/previewreport.h"
#include "runtime/ui/keycodes.h"
#include "output_fixture.h"
#include "output/adressreport.h"

namespace {
using namespace outputtest;
namespace pc = output::PreviewControl;
namespace prc = output::PrintRangeControl;
using Strings = std::vector<std::string>;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The toolbar button of a toolbar item, as the user clicks it.
QWidget* toolButton(ui::Window& window, int item)
{
    QAction* action = window.control(item)->action();
    for (QToolBar* bar : window.topLevel()->findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(action))
            return button;
    return nullptr;
}

// Clicks into the spin box's text, replaces it by `text` and leaves it with
// the key `leave` (Tab, or Enter).
void typeIntoSpin(testsupport::WindowDriver& driver, QSpinBox* box, const QString& text, Qt::Key leave)
{
    ASSERT_NE(box, nullptr);
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    ASSERT_TRUE(driver.runUntil([&] { return box->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), leave);
    driver.settle();
}

TEST(PageCount, TheTextIsCentredInTheNineteenCharactersItReplaces)
{
    const std::pair<std::pair<int, int>, std::string> cases[] = {
        {{2, 7}, "    Page 2 of 7    "},
        {{12, 345}, "  Page 12 of 345   "},
        {{99999, 99999}, "Page 99999 of 99999"},
        {{123456, 123456}, "Page 123456 of 1234"}, // never longer than the placeholder
    };
    for (const auto& [numbers, text] : cases) {
        EXPECT_EQ(output::PageOfPagesText(numbers.first, numbers.second), text);
        EXPECT_EQ(text.size(), runtime::report::PageOfPagesPlaceholder.size());
    }
}

// The placeholder is found wherever it stands, also where it straddles the
// boundary of two reads; only the first one changes, the file keeps its size.
TEST(PageCount, ThePlaceholderIsFoundAtEveryOffset)
{
    testsupport::TempDir dir;
    const std::string placeholder(runtime::report::PageOfPagesPlaceholder);
    for (std::size_t offset : {0u, 100u, 237u, 240u, 244u, 245u, 1000u}) {
        std::string bytes(offset, 'a');
        bytes += placeholder + std::string(40, 'b') + placeholder + "tail";
        const std::string path = dir.file("page" + std::to_string(offset) + ".kpg");
        writeAll(path, bytes);
        EXPECT_TRUE(output::FixPageNumber(path, 2, 7)) << offset;
        std::string expected = bytes;
        expected.replace(offset, placeholder.size(), "    Page 2 of 7    ");
        EXPECT_EQ(readAll(path), expected) << offset;
    }
    writeAll(dir.file("plain.kpg"), std::string(600, 'x'));
    EXPECT_FALSE(output::FixPageNumber(dir.file("plain.kpg"), 1, 1));
    EXPECT_EQ(readAll(dir.file("plain.kpg")), std::string(600, 'x'));
    EXPECT_FALSE(output::FixPageNumber(dir.file("missing.kpg"), 1, 1));
}

TEST(PageCount, OnlyPagesThatHoldThePlaceholderAreOpened)
{
    testsupport::TempDir dir;
    const std::string placeholder(runtime::report::PageOfPagesPlaceholder);
    runtime::report::PageQueue pages;
    for (int page = 1; page <= 3; ++page) {
        const std::string path = dir.file("p" + std::to_string(page) + ".kpg");
        writeAll(path, "head " + placeholder + " tail");
        pages.PRINTPREVIEWIMAGE = path;
        // Page 2 is said to hold none: it is never read, so it keeps its text.
        pages.PLACEHOLDER = page == 2 ? 0 : 1;
        pages.ADD();
    }
    output::FixPageNumbers(pages);
    EXPECT_EQ(readAll(dir.file("p1.kpg")), "head     Page 1 of 3     tail");
    EXPECT_EQ(readAll(dir.file("p2.kpg")), "head " + placeholder + " tail");
    EXPECT_EQ(readAll(dir.file("p3.kpg")), "head     Page 3 of 3     tail");
}

TEST(PreviewGrid, CellsKeepThePageProportionsAndEveryGuardHolds)
{
    using Cells = std::vector<output::PreviewCell>;
    // 316 by 200 units, an A4 page: one cell as high as the window allows.
    EXPECT_EQ(output::PreviewGrid(316, 200, 1, 1, 1.4142), (Cells{{1, 1, 127, 180}}));
    // Two by two: rows of cells 3 units apart.
    EXPECT_EQ(output::PreviewGrid(316, 200, 2, 2, 1.4142),
              (Cells{{1, 1, 62, 88}, {66, 1, 62, 88}, {1, 92, 62, 88}, {66, 92, 62, 88}}));
    // A wide page in a tall window: the width decides.
    EXPECT_EQ(output::PreviewGrid(100, 400, 1, 1, 0.5), (Cells{{1, 1, 98, 49}}));
    // Sizes outside 1 to 10 are kept inside; a window too small, a page
    // without proportions: cells of at least one unit, never a division by 0.
    EXPECT_EQ(output::PreviewGrid(316, 200, 0, 0, 1.4142).size(), 1u);
    EXPECT_EQ(output::PreviewGrid(316, 200, 12, 11, 1.4142).size(), 100u);
    for (double ratio : {0.0, -1.0, std::nan(""), 1e9}) {
        for (const auto& cell : output::PreviewGrid(5, 5, 10, 10, ratio)) {
            EXPECT_GE(cell.width, 1) << ratio;
            EXPECT_GE(cell.height, 1) << ratio;
        }
    }
    EXPECT_EQ(output::ClampGridSize(-3), 1);
    EXPECT_EQ(output::ClampGridSize(7), 7);
    EXPECT_EQ(output::ClampGridSize(12), 10);
}

TEST(PreviewGrid, PageTextOfTheStatusBar)
{
    EXPECT_EQ(output::PreviewPageText(9, 4, 12), "Pages 9-12 of 12");
    EXPECT_EQ(output::PreviewPageText(1, 4, 2), "Pages 1-2 of 2");
    EXPECT_EQ(output::PreviewPageText(12, 4, 12), "Page 12 of 12");
    EXPECT_EQ(output::PreviewPageText(3, 1, 7), "Page 3 of 7");
}

class Preview : public OutputTest {
protected:
    // `count` page files of a report, page n showing "Seite n" and, when
    // asked, the page-count placeholder.
    void makePages(int count, bool placeholder = false)
    {
        for (int n = 1; n <= count; ++n) {
            rp::Page page;
            page.width = 8268;
            page.height = 11693;
            rp::PageItem text;
            text.x = 1000;
            text.y = 1000;
            text.width = 3000;
            text.height = 200;
            text.font = page.fontIndex({"Arial", 10});
            text.text = "Seite " + std::to_string(n);
            page.items.push_back(text);
            if (placeholder) {
                text.y = 9000;
                text.text = std::string(rp::PageOfPagesPlaceholder);
                page.items.push_back(text);
            }
            const std::string path = (pageFolder() / ("page" + std::to_string(n) + ".kpg")).string();
            ASSERT_TRUE(rp::writePageFile(path, page));
            pages.PRINTPREVIEWIMAGE = path;
            pages.PLACEHOLDER = placeholder ? 1 : 0;
            pages.ADD();
        }
    }

    ui::Window& open()
    {
        answer = 0;
        startWithMarks({}, [this] { answer = output::PreviewReport(pages, 0, "Vorschau  Test"); });
        ui::Window& window = waitFor("P1$PREVIEW:WINDOW");
        driver.settle();
        return window;
    }

    // The "Seite n" texts of the pages left, in queue order.
    Strings pagesLeft()
    {
        Strings left;
        for (int i = 1; i <= pages.RECORDS(); ++i) {
            pages.GET(i);
            auto page = rp::readPageFile(pages.PRINTPREVIEWIMAGE.get());
            left.push_back(page ? page->items.front().text : "?");
        }
        return left;
    }

    void setGrid(ui::Window& window, int across, int down)
    {
        window.changeControl(pc::Across, std::int64_t(across));
        window.changeControl(pc::Down, std::int64_t(down));
        driver.post(window, ui::EVENT::NewSelection, pc::Down);
        driver.settle();
    }

    std::string zone(ui::Window& window, int number) { return window.statusText(number).toStdString(); }
    bool enabled(ui::Window& window, int control) { return window.control(control)->isEnabled(); }

    int firstImage(ui::Window& window)
    {
        for (const auto& control : window.controls())
            if (control->kind() == ui::ControlKind::PageImage)
                return control->number();
        return 0;
    }

    // Clicks the image of thumbnail cell `cell` (from 0).
    void clickThumbnail(ui::Window& window, int cell)
    {
        std::vector<int> images;
        for (const auto& control : window.controls())
            if (control->kind() == ui::ControlKind::PageImage && !control->isHidden())
                images.push_back(control->number());
        ASSERT_LT(std::size_t(cell), images.size());
        ui::EventDetails click;
        click.keyCode = ui::KeyCodes::MouseLeft;
        driver.post(window, ui::EVENT::AlertKey, images[std::size_t(cell)], click);
        driver.settle();
    }

    rp::PageQueue pages;
    std::int32_t answer = 0;
};

TEST_F(Preview, OpeningFillsInThePageCountAndKeepsTheFileSizes)
{
    makePages(7, true);
    pages.GET(2);
    const std::string second = pages.PRINTPREVIEWIMAGE.get();
    const auto size = std::filesystem::file_size(second);
    ui::Window& window = open();
    EXPECT_EQ(window.property(0, ui::Property::Title), runtime::Value(std::string("Vorschau  Test")));
    EXPECT_EQ(zone(window, 5), "Page 1 of 7");
    EXPECT_EQ(zone(window, 2), "No Zoom");
    const auto page = rp::readPageFile(second);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->items.back().text, "    Page 2 of 7    ");
    EXPECT_EQ(std::filesystem::file_size(second), size);
    driver.press(window, pc::Exit);
    waitForEnd();
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(response, 2);
    EXPECT_EQ(pages.RECORDS(), 7);
}

TEST_F(Preview, PagingThroughAGridOfFour)
{
    makePages(12);
    ui::Window& window = open();
    // A one-page report keeps both buttons as declared; here there are 12.
    EXPECT_FALSE(enabled(window, pc::Previous));
    EXPECT_TRUE(enabled(window, pc::Next));
    setGrid(window, 2, 2);
    EXPECT_EQ(zone(window, 5), "Pages 1-4 of 12");
    driver.press(window, pc::Next);
    driver.press(window, pc::Next);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 9-12 of 12");
    EXPECT_FALSE(enabled(window, pc::Next));
    driver.press(window, pc::Previous);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 5-8 of 12");
    // Last and First show their pages directly, whatever button is disabled.
    driver.press(window, pc::Last);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 9-12 of 12");
    driver.press(window, pc::Previous);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 5-8 of 12");
    driver.press(window, pc::First);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 1-4 of 12");
    // Page Down on a page goes on like Next.
    driver.pressKey(window, firstImage(window), ui::KeyCodes::PageDown);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 5-8 of 12");

    // Jump to a page; typing 12 into the across spin makes it 10.
    driver.press(window, pc::Jump);
    ui::Window& jump = waitFor("P20$JUMPWINDOW");
    jump.changeControl(2, std::int64_t(11));
    driver.press(jump, 3);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 11-12 of 12");
    auto* across = qobject_cast<QSpinBox*>(window.control(pc::Across)->widget());
    ASSERT_NE(across, nullptr);
    across->setValue(12);
    driver.post(window, ui::EVENT::Accepted, pc::Across);
    driver.settle();
    EXPECT_EQ(across->value(), 10);
    EXPECT_EQ(runtime::valueToNumber(window.control(pc::Across)->decl().use.get()), 10);
}

TEST_F(Preview, ZoomMenuAndThumbnailClicks)
{
    makePages(6);
    ui::Window& window = open();
    setGrid(window, 3, 2);
    // A click on the second thumbnail shows that page at the page's width.
    clickThumbnail(window, 1);
    EXPECT_EQ(zone(window, 2), "Page Width");
    EXPECT_EQ(zone(window, 5), "Page 2 of 6");
    driver.press(window, pc::Next);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Page 3 of 6");

    program.responder.script(5); // 100 %
    driver.press(window, pc::Zoom);
    driver.settle();
    ASSERT_FALSE(program.shown().empty());
    EXPECT_EQ(program.shown().back().text, "-No Zoom|-|+Page Width|-50%|-75%|-100%|-200%|-300%");
    EXPECT_EQ(zone(window, 2), "Zoom (100%)");
    program.responder.script(0); // closed without a choice: nothing changes
    driver.press(window, pc::Zoom);
    driver.settle();
    EXPECT_EQ(zone(window, 2), "Zoom (100%)");
    // A click on the zoomed page goes back to the grid.
    clickThumbnail(window, 0);
    EXPECT_EQ(zone(window, 2), "No Zoom");
    EXPECT_EQ(zone(window, 5), "Pages 3-6 of 6");
}

TEST_F(Preview, MarksAndDeletingActOnlyOnASinglePage)
{
    makePages(5);
    ui::Window& window = open();
    setGrid(window, 2, 2);
    driver.press(window, pc::Mark);
    driver.press(window, pc::Delete);
    driver.settle();
    EXPECT_EQ(pages.RECORDS(), 5);
    EXPECT_EQ(zone(window, 4), "");

    clickThumbnail(window, 2); // page 3, zoomed
    driver.press(window, pc::Mark);
    driver.settle();
    EXPECT_EQ(zone(window, 4), "Marked");
    EXPECT_EQ(runtime::valueToText(window.property(pc::Mark, ui::Property::Tip)), "Unmark Page");
    pages.GET(3);
    const std::string third = pages.PRINTPREVIEWIMAGE.get();
    driver.press(window, pc::Delete);
    driver.settle();
    EXPECT_FALSE(std::filesystem::exists(third)); // its page file goes with it
    EXPECT_EQ(pagesLeft(), (Strings{"Seite 1", "Seite 2", "Seite 4", "Seite 5"}));
    EXPECT_EQ(zone(window, 5), "Page 2 of 4");
    EXPECT_EQ(zone(window, 4), "");

    // The marked page is gone: "Marked Pages Only" stays disabled.
    driver.press(window, pc::Print);
    ui::Window& range = waitFor("P1$PRINTWINDOW");
    EXPECT_FALSE(range.control(prc::Marked)->isEnabled());
    EXPECT_FALSE(range.control(prc::Unmarked)->isEnabled());
    driver.press(range, prc::Cancel);
    driver.settle();
    EXPECT_TRUE(isOpen("P1$PREVIEW:WINDOW"));
    driver.press(window, pc::Exit);
    waitForEnd();
    EXPECT_EQ(answer, 2);
}

// The print dialog's ranges keep the pages that are to be printed, in order,
// and delete the files of the others.
TEST_F(Preview, PrintRangesKeepThePagesToPrint)
{
    struct Case {
        const char* what;
        int range;
        int first, last;
        Strings left;
    };
    const Case cases[] = {
        {"all", output::AllPages, 1, 1, {"Seite 1", "Seite 2", "Seite 3", "Seite 4", "Seite 5"}},
        {"marked", output::MarkedPages, 1, 1, {"Seite 2", "Seite 4"}},
        {"unmarked", output::UnmarkedPages, 1, 1, {"Seite 1", "Seite 3", "Seite 5"}},
        {"range", output::RangeOfPages, 2, 3, {"Seite 2", "Seite 3"}},
        {"empty range", output::RangeOfPages, 5, 3, {}},
    };
    for (const Case& c : cases) {
        pages.FREE();
        std::filesystem::remove_all(pageFolder());
        std::filesystem::create_directory(pageFolder());
        makePages(5);
        ui::Window& window = open();
        for (int page : {2, 4}) {
            driver.press(window, pc::Jump);
            ui::Window& jump = waitFor("P20$JUMPWINDOW");
            jump.changeControl(2, std::int64_t(page));
            driver.press(jump, 3);
            driver.settle();
            driver.press(window, pc::Mark);
            driver.settle();
        }
        driver.press(window, pc::Print);
        ui::Window& range = waitFor("P1$PRINTWINDOW");
        EXPECT_TRUE(range.control(prc::Marked)->isEnabled()) << c.what;
        const int radio[] = {0, prc::All, prc::Marked, prc::Unmarked, prc::Pages};
        clickRadio(range, radio[c.range]);
        EXPECT_EQ(range.control(prc::From)->isEnabled(), c.range == output::RangeOfPages) << c.what;
        range.changeControl(prc::From, std::int64_t(c.first));
        range.changeControl(prc::To, std::int64_t(c.last));
        driver.press(range, prc::Ok);
        waitForEnd();
        EXPECT_EQ(answer, 1) << c.what;
        EXPECT_EQ(pagesLeft(), c.left) << c.what;
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(pageFolder()))
            ++files;
        EXPECT_EQ(files, int(c.left.size())) << c.what;
    }
}

TEST_F(Preview, DeletingEveryPageLeavesAnEmptyPreview)
{
    makePages(2);
    ui::Window& window = open();
    driver.press(window, pc::Delete);
    driver.press(window, pc::Delete);
    driver.settle();
    EXPECT_EQ(pages.RECORDS(), 0);
    EXPECT_EQ(zone(window, 5), "No Pages");
    for (int control : {pc::Print, pc::Zoom, pc::Jump, pc::Next, pc::Previous, pc::Mark, pc::Delete})
        EXPECT_FALSE(enabled(window, control)) << control;
    // Nothing on the way acts on a page that is not there.
    driver.press(window, pc::Delete);
    setGrid(window, 3, 3);
    EXPECT_EQ(zone(window, 5), "No Pages");
    driver.press(window, pc::Exit);
    waitForEnd();
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(noPageFiles());
}

TEST_F(Preview, AOnePageReportKeepsItsButtonsAndGoesNowhere)
{
    makePages(1);
    ui::Window& window = open();
    EXPECT_TRUE(enabled(window, pc::Previous));
    EXPECT_TRUE(enabled(window, pc::Next));
    driver.press(window, pc::Next);
    driver.press(window, pc::Previous);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Page 1 of 1");
    driver.press(window, pc::Exit);
    waitForEnd();
}

TEST_F(Preview, AWindowTooSmallForItsCellsStillShowsThem)
{
    makePages(3);
    ui::Window& window = open();
    setGrid(window, 10, 10);
    window.topLevel()->resize(40, 40);
    driver.settle();
    EXPECT_EQ(zone(window, 5), "Pages 1-3 of 3");
    int images = 0;
    for (const auto& control : window.controls())
        if (control->kind() == ui::ControlKind::PageImage) {
            ++images;
            EXPECT_GE(runtime::valueToNumber(window.property(control->number(), ui::Property::Width)), 1);
        }
    EXPECT_EQ(images, 100);
    driver.press(window, pc::Exit);
    waitForEnd();
}

// The preview of a real report of 30 addresses (three pages), with real
// clicks and keys on its widgets.
class ReportPreview : public OutputTest {
protected:
    ui::Window& openPreview()
    {
        addAddresses(30, [](core::Adressen& adr, int i) { adr.NAME = "N" + std::to_string(100 + i); });
        startReport(4);
        chooseDestination(output::ViewReport);
        runProgress();
        ui::Window& preview = waitFor("P1$PREVIEW:WINDOW");
        // The first page shown has the keyboard.
        EXPECT_TRUE(driver.runUntil([&] { return focusedImage(preview) != 0; }));
        EXPECT_FALSE(noPageFiles());
        return preview;
    }

    // The page image that holds the keyboard focus, 0 none.
    static int focusedImage(ui::Window& window)
    {
        for (const auto& control : window.controls())
            if (control->kind() == ui::ControlKind::PageImage && testsupport::hasKeyboardFocus(window, control->number()))
                return control->number();
        return 0;
    }
    // Whether a control of the window holds the keyboard focus.
    static bool focusInWindow(ui::Window& window)
    {
        for (const auto& control : window.controls())
            if (testsupport::hasKeyboardFocus(window, control->number()))
                return true;
        return false;
    }
    static QSpinBox* spin(ui::Window& window, int control)
    {
        return qobject_cast<QSpinBox*>(window.control(control)->widget());
    }
    // The first page image shown (a thumbnail or the zoomed page).
    static QWidget* firstPage(ui::Window& window)
    {
        for (const auto& control : window.controls())
            if (control->kind() == ui::ControlKind::PageImage && !control->isHidden())
                return qobject_cast<QScrollArea*>(control->widget())->widget();
        return nullptr;
    }
    static void clickUpArrow(QSpinBox* box)
    {
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.rect = box->rect();
        option.subControls = QStyle::SC_All;
        option.buttonSymbols = box->buttonSymbols();
        option.frame = box->hasFrame();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, up.center());
    }
    // Clicks into the spin box's text, replaces it by `text` and leaves with Tab.
    void typeIntoSpin(QSpinBox* box, const QString& text) { ::typeIntoSpin(driver, box, text, Qt::Key_Tab); }
    void clickToolbarItem(ui::Window& window, int item)
    {
        QWidget* button = toolButton(window, item);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    std::string zone(ui::Window& window, int number) { return window.statusText(number).toStdString(); }
};

// Raised to two across with the spin box's arrow; a click on the grid's
// first page gives it the keyboard and zooms it, a click on the zoomed page
// goes back to the grid, each time destroying the page that has the focus.
TEST_F(ReportPreview, ClickingThePageThatHasTheFocus)
{
    ui::Window& preview = openPreview();
    clickUpArrow(spin(preview, pc::Across));
    ASSERT_TRUE(driver.runUntil([&] { return zone(preview, 5) == "Pages 1-2 of 3"; })) << zone(preview, 5);

    const QPoint at(20, 20);
    QTest::mousePress(firstPage(preview), Qt::LeftButton, {}, at);
    ASSERT_NE(focusedImage(preview), 0) << "the page clicked has the keyboard";
    QTest::mouseRelease(firstPage(preview), Qt::LeftButton, {}, at);
    ASSERT_TRUE(driver.runUntil([&] { return zone(preview, 2) == "Page Width"; })) << zone(preview, 2);
    EXPECT_EQ(zone(preview, 5), "Page 1 of 3");
    EXPECT_TRUE(focusInWindow(preview));

    QTest::mousePress(firstPage(preview), Qt::LeftButton, {}, at);
    ASSERT_NE(focusedImage(preview), 0);
    QTest::mouseRelease(firstPage(preview), Qt::LeftButton, {}, at);
    ASSERT_TRUE(driver.runUntil([&] { return zone(preview, 2) == "No Zoom"; }));
    EXPECT_EQ(zone(preview, 5), "Pages 1-2 of 3");
    EXPECT_TRUE(focusInWindow(preview));

    clickToolbarItem(preview, pc::Exit);
    waitForEnd();
    EXPECT_EQ(response, core::RequestCompleted);
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(noPageFiles());
}

// Typed into the spin boxes and left with Tab: the Tab out of "Down" lands on
// the first page of the grid, which the new grid replaces.
TEST_F(ReportPreview, TypingTheGridSizeAndTabbingOn)
{
    ui::Window& preview = openPreview();
    typeIntoSpin(spin(preview, pc::Across), "2");
    ASSERT_TRUE(driver.runUntil([&] { return zone(preview, 5) == "Pages 1-2 of 3"; })) << zone(preview, 5);
    typeIntoSpin(spin(preview, pc::Down), "2");
    ASSERT_TRUE(driver.runUntil([&] { return zone(preview, 5) == "Pages 1-3 of 3"; })) << zone(preview, 5);
    ASSERT_TRUE(focusInWindow(preview));
    EXPECT_EQ(spin(preview, pc::Across)->value(), 2);
    EXPECT_EQ(spin(preview, pc::Down)->value(), 2);

    // The keyboard alone goes on: Tab round to "Across", one across again.
    QSpinBox* across = spin(preview, pc::Across);
    for (int tab = 0; tab < 12 && !across->hasFocus(); ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        driver.settle(5);
    }
    ASSERT_TRUE(across->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(driver.runUntil([&] { return zone(preview, 5) == "Pages 1-2 of 3"; })) << zone(preview, 5);
    EXPECT_TRUE(focusInWindow(preview));

    clickToolbarItem(preview, pc::Exit);
    waitForEnd();
    EXPECT_TRUE(noPageFiles());
}

// The report's page folder goes however the preview ends: its buttons, the
// close box, Esc, the frame closing it, the program ending under it.
TEST_F(ReportPreview, ThePagesGoHoweverThePreviewEnds)
{
    const char* const ways[] = {"Exit", "print", "close box", "Esc", "frame closing", "program ending"};
    for (const std::string way : ways) {
        SCOPED_TRACE(way);
        ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
        const std::size_t printed = jobs.size();
        ui::Window& preview = openPreview();
        if (way == "Exit") {
            clickToolbarItem(preview, pc::Exit);
        } else if (way == "print") {
            clickToolbarItem(preview, pc::Print);
            ui::Window& range = waitFor("P1$PRINTWINDOW");
            driver.settle();
            QTest::mouseClick(range.control(prc::Ok)->widget(), Qt::LeftButton);
        } else if (way == "close box") {
            preview.topLevel()->close();
        } else if (way == "Esc") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (way == "frame closing") {
            driver.post(preview, ui::EVENT::CloseDown);
        } else {
            ui::Scheduler::instance().shutdown();
            ended = true;
        }
        waitForEnd();
        EXPECT_EQ(jobs.size(), printed + (way == "print" ? 1 : 0));
        EXPECT_TRUE(noPageFiles());
    }
}

} // namespace

// The preview worked with the mouse and the keyboard, the focus where the
// user has it: after zooming by the menu, and after Next on a zoomed page,
// the arrow keys scroll the page. (Offscreen only: under a window manager a
// popup menu that QTest clicks leaves no window active.)
TEST_F(Preview, ArrowKeysScrollAPageZoomedByTheMenuOrPagedByNext)
{
    makePages(3);
    ui::Window& window = open();
    ui::setDialogHook({}); // the real menu
    const auto click = [&](QWidget* widget, QPoint at = {}) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        driver.settle();
    };
    click(toolButton(window, pc::Zoom));
    QMenu* menu = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (menu = testsupport::visibleTopLevel<QMenu>()) != nullptr; }));
    QAction* percent200 = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "200%")
            percent200 = action;
    ASSERT_NE(percent200, nullptr);
    click(menu, menu->actionGeometry(percent200).center());
    ASSERT_EQ(zone(window, 2), "Zoom (200%)");
    const int page = firstImage(window);
    const auto scrolled = [&] { return runtime::valueToNumber(window.property(page, ui::Property::VScrollPos)); };
    const struct {
        const char* after;
        const char* nextPage;
    } steps[] = {{"the zoom menu", "Page 2 of 3"}, {"Next", "Page 3 of 3"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        ASSERT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(window, page); }))
            << "the page has the keyboard";
        const double before = scrolled();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        driver.settle();
        EXPECT_GT(scrolled(), before);
        click(toolButton(window, pc::Next));
        EXPECT_EQ(zone(window, 5), step.nextPage);
    }
}

// The preview's hot keys and its small dialogs from the keyboard, as the
// user works them: Alt+D moves to the "&Down:" spin; 12 typed into the
// display dialog's Across spin and Enter give 10 across; in the jump
// dialog a page typed and Enter jump there.
TEST_F(Preview, HotKeysAndTheDialogsFromTheKeyboard)
{
    makePages(12);
    ui::Window& window = open();
    ui::setDialogHook({});
    ASSERT_TRUE(driver.runUntil([&] { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(window, pc::Down); }))
        << "Alt+D moves to the spin after \"&Down:\"";
    // Its arrows step it, the grid following, and it keeps the keyboard.
    for (int step = 0; step < 2; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        driver.settle();
    }
    EXPECT_EQ(zone(window, 5), "Pages 1-3 of 12");
    EXPECT_TRUE(testsupport::hasKeyboardFocus(window, pc::Down));

    const auto spin = [](ui::Window& dialog) { return qobject_cast<QSpinBox*>(dialog.control(2)->widget()); };
    QTest::mouseClick(toolButton(window, pc::Display), Qt::LeftButton);
    ui::Window& display = waitFor("P21$SELECTWINDOW");
    typeIntoSpin(driver, spin(display), "12", Qt::Key_Return);
    ASSERT_TRUE(driver.runUntil([&] { return driver.window("P21$SELECTWINDOW") == nullptr; }))
        << "Enter pressed OK";
    auto* across = qobject_cast<QSpinBox*>(window.control(pc::Across)->widget());
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->value(), 10);
    EXPECT_EQ(zone(window, 5), "Pages 1-12 of 12");

    QTest::mouseClick(toolButton(window, pc::Jump), Qt::LeftButton);
    ui::Window& jump = waitFor("P20$JUMPWINDOW");
    typeIntoSpin(driver, spin(jump), "11", Qt::Key_Return);
    ASSERT_TRUE(driver.runUntil([&] { return driver.window("P20$JUMPWINDOW") == nullptr; }))
        << "Enter pressed OK";
    EXPECT_EQ(zone(window, 5), "Pages 11-12 of 12");
}

// A page typed beyond either end of the jump dialog's range and Enter go to
// that end, as a grid size typed beyond its range does: the jump is not lost.
TEST_F(Preview, HotKeysJumpBeyondEitherEndGoesToThatEnd)
{
    makePages(12);
    ui::Window& window = open();
    ui::setDialogHook({});
    const auto spin = [](ui::Window& dialog) { return qobject_cast<QSpinBox*>(dialog.control(2)->widget()); };
    const struct {
        QString typed;
        std::string shown;
    } cases[] = {{"99", "Page 12 of 12"}, {"0", "Page 1 of 12"}, {"99999", "Page 12 of 12"}};
    for (const auto& step : cases) {
        SCOPED_TRACE(step.typed.toStdString());
        // Start from a page in the middle, so either end is a move.
        QTest::mouseClick(toolButton(window, pc::Jump), Qt::LeftButton);
        typeIntoSpin(driver, spin(waitFor("P20$JUMPWINDOW")), "6", Qt::Key_Return);
        ASSERT_TRUE(driver.runUntil([&] { return driver.window("P20$JUMPWINDOW") == nullptr; }));
        ASSERT_EQ(zone(window, 5), "Page 6 of 12");

        QTest::mouseClick(toolButton(window, pc::Jump), Qt::LeftButton);
        typeIntoSpin(driver, spin(waitFor("P20$JUMPWINDOW")), step.typed, Qt::Key_Return);
        ASSERT_TRUE(driver.runUntil([&] { return driver.window("P20$JUMPWINDOW") == nullptr; }))
            << "Enter pressed OK";
        EXPECT_EQ(zone(window, 5), step.shown);
    }
}

// The same for the print dialog's page range: "3 to 99" of a five-page
// report prints pages 3 to 5, "0 to 2" pages 1 and 2, instead of an
// out-of-range number dropped for the old one and every page with it.
TEST_F(Preview, HotKeysPageRangeBeyondTheEndsPrintsUpToThem)
{
    const struct {
        QString from, to;
        Strings left;
    } cases[] = {
        {"3", "99", {"Seite 3", "Seite 4", "Seite 5"}},
        {"0", "2", {"Seite 1", "Seite 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.from + " to " + c.to).toStdString());
        pages.FREE();
        std::filesystem::remove_all(pageFolder());
        std::filesystem::create_directory(pageFolder());
        makePages(5);
        ui::Window& window = open();
        ui::setDialogHook({});
        QTest::mouseClick(toolButton(window, pc::Print), Qt::LeftButton);
        ui::Window& range = waitFor("P1$PRINTWINDOW");
        clickRadio(range, prc::Pages);
        const auto spin = [&](int control) { return qobject_cast<QSpinBox*>(range.control(control)->widget()); };
        typeIntoSpin(driver, spin(prc::From), c.from, Qt::Key_Tab);
        typeIntoSpin(driver, spin(prc::To), c.to, Qt::Key_Tab);
        QTest::mouseClick(range.control(prc::Ok)->widget(), Qt::LeftButton);
        waitForEnd();
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(pagesLeft(), c.left);
    }
}
