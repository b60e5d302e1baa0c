// The report engine: pages made band by band, page breaks, page numbers,
// pictures that cut values, the private folder of the page files and the
// folders that runs which never closed their reports left behind.

#include "runtime/report/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "../support/tempdir.h"

namespace {
using namespace runtime::report;

// A small list: a title and a column heading, one line per record, the page
// number in the footer; the detail area holds three lines of 300 and a bit.
struct ListReport {
    std::string name;
    std::int32_t number = 0;

    ReportDecl decl()
    {
        ReportDecl d;
        d.label = "LIST";
        d.font = {"Arial", 10};
        d.detailArea = {1000, 2000, 6000, 1000};
        d.header.at = {1000, 1000, 6000, 900};
        d.header.items.push_back({ItemKind::Text, {0, 0, 6000, 200}, "Liste", {}, {}, Align::Center});
        d.header.items.push_back({ItemKind::Box, {0, 300, 6000, 500}});
        d.detail.at = {0, 0, 6000, 300};
        d.detail.font = {"Arial", 8};
        ReportItem numberField{ItemKind::Field, {0, 50, 1400, 170}, {}, number, "@n-13", Align::Right};
        ReportItem nameField{ItemKind::Field, {1500, 50, 1400, 170}, {}, name, "@s5"};
        d.detail.items = {numberField, nameField, ReportItem{ItemKind::Line, {50, 299, 5900, 0}}};
        d.footer.at = {1000, 9000, 6000, 220};
        d.footer.font = {"Arial", 8};
        d.footer.items.push_back({ItemKind::PageNumber, {4000, 0, 1500, 170}, "Page ", {}, "@P<<<#P"});
        d.footer.items.push_back({ItemKind::Text, {0, 0, 2000, 170}, std::string(PageOfPagesPlaceholder)});
        return d;
    }
};

std::vector<std::string> texts(const Page& page, int fontSize = 0)
{
    std::vector<std::string> found;
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Text && (fontSize == 0 || page.fonts[std::size_t(item.font)].size == fontSize))
            found.push_back(item.text);
    return found;
}

class Reports : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        savedTmp = old ? old : "";
        hadTmp = old != nullptr;
        setenv("TMPDIR", dir.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::vector<std::string> pageFiles()
    {
        std::vector<std::string> files;
        for (int i = 1; i <= pages.RECORDS(); ++i) {
            pages.GET(i);
            files.push_back(pages.PRINTPREVIEWIMAGE.get());
        }
        return files;
    }
    // Once the folders of closed reports are removed.
    bool folderEmpty() const
    {
        finishPageRemovals();
        return std::filesystem::is_empty(dir.path());
    }

    testsupport::TempDir dir;
    std::string savedTmp;
    bool hadTmp = false;
    PageQueue pages;
    ListReport list;
};

TEST_F(Reports, DetailsFillTheAreaThenBreakWithHeaderAndNumberedFooterOnEveryPage)
{
    Report report(list.decl());
    ASSERT_TRUE(report.open(pages)) << report.error();
    for (int i = 1; i <= 7; ++i) {
        list.number = i;
        list.name = "Name" + std::to_string(i);
        ASSERT_TRUE(report.printDetail());
    }
    ASSERT_TRUE(report.endPage());
    ASSERT_EQ(pages.RECORDS(), 3); // 3 + 3 + 1
    const std::vector<std::string> files = pageFiles();
    const std::vector<std::vector<std::string>> details = {
        {"1", "Name1", "2", "Name2", "3", "Name3"}, {"4", "Name4", "5", "Name5", "6", "Name6"}, {"7", "Name7"}};
    for (int p = 0; p < 3; ++p) {
        const auto page = readPageFile(files[std::size_t(p)]);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->width, 8268);
        EXPECT_EQ(page->height, 11693);
        std::vector<std::string> eight = texts(*page, 8);
        ASSERT_GE(eight.size(), 2u);
        // The footer's texts come last: the page number and the placeholder.
        EXPECT_EQ(eight[eight.size() - 2], "Page    " + std::to_string(p + 1));
        EXPECT_EQ(eight.back(), PageOfPagesPlaceholder);
        eight.resize(eight.size() - 2);
        EXPECT_EQ(eight, details[std::size_t(p)]) << "page " << p + 1;
        EXPECT_EQ(texts(*page, 10), std::vector<std::string>{"Liste"});
        pages.GET(p + 1);
        EXPECT_EQ(pages.PLACEHOLDER.get(), 1);
    }
    // Details follow each other down the detail area, on the area's left edge.
    const auto first = readPageFile(files[0]);
    std::vector<int> lineY;
    for (const PageItem& item : first->items)
        if (item.kind == PageItem::Kind::Line)
            lineY.push_back(item.y);
    EXPECT_EQ(lineY, (std::vector<int>{2299, 2599, 2899}));
    EXPECT_EQ(first->items[2].x, 1000); // the first detail's number field
}

TEST_F(Reports, PicturesCutValuesAndRightAlignedNumbersLoseTheirPadding)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Abcdefgh", "Abcde"}, {"Ab", "Ab"}, {"   ", ""}, {"Äöüßx", "Äöüßx"},
    };
    for (const auto& [value, shown] : cases) {
        ReportItem field{ItemKind::Field, {}, {}, list.name, "@s5"};
        list.name = value;
        EXPECT_EQ(itemText(field, 1), shown) << value;
    }
    ReportItem number{ItemKind::Field, {}, {}, list.number, "@n-13", Align::Right};
    list.number = -42;
    EXPECT_EQ(itemText(number, 1), "-42");
    number.align = Align::Left;
    EXPECT_EQ(itemText(number, 1), "          -42");
    ReportItem pageNumber{ItemKind::PageNumber, {}, "Page ", {}, "@P<<<#P"};
    EXPECT_EQ(itemText(pageNumber, 12), "Page   12");
}

TEST_F(Reports, NothingPrintedMakesNoPageAndCloseRemovesTheFolderWithItsPages)
{
    {
        Report report(list.decl());
        ASSERT_TRUE(report.open(pages));
        EXPECT_FALSE(folderEmpty());
        ASSERT_TRUE(report.endPage()); // no detail: no page
        EXPECT_EQ(pages.RECORDS(), 0);
        report.close();
        EXPECT_TRUE(folderEmpty());
    }
    {
        Report report(list.decl());
        ASSERT_TRUE(report.open(pages));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(report.printDetail());
        ASSERT_TRUE(report.endPage());
        const auto files = pageFiles();
        ASSERT_EQ(files.size(), 2u);
        for (const auto& file : files) {
            EXPECT_TRUE(std::filesystem::exists(file));
            EXPECT_EQ(std::filesystem::path(file).parent_path(), report.folder());
        }
        EXPECT_EQ(std::filesystem::path(report.folder()).parent_path(), dir.path());
    } // the report goes: its pages go with it, printed or not
    EXPECT_TRUE(folderEmpty());
}

// Closing hands the pages to another thread, so that a window closing the
// preview of a long report does not wait for them; a report opened meanwhile
// has a folder of its own, which that removal leaves alone.
TEST_F(Reports, ClosingLeavesTheRemovalToAnotherThreadAndANewReportKeepsItsPages)
{
    namespace fs = std::filesystem;
    Report first(list.decl());
    ASSERT_TRUE(first.open(pages));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(first.printDetail());
    ASSERT_TRUE(first.endPage());
    const std::vector<std::string> closed = pageFiles();
    const std::string closedFolder = first.folder();
    PageQueue laterPages;
    Report later(list.decl());
    {
        PageRemovalHold hold;
        first.close();
        EXPECT_EQ(first.folder(), "");
        for (const std::string& file : closed)
            EXPECT_TRUE(fs::exists(file)) << file;
        ASSERT_TRUE(later.open(laterPages));
        ASSERT_TRUE(later.printDetail());
        ASSERT_TRUE(later.endPage());
        EXPECT_NE(later.folder(), closedFolder);
    }
    finishPageRemovals();
    EXPECT_FALSE(fs::exists(closedFolder));
    ASSERT_EQ(laterPages.RECORDS(), 1);
    laterPages.GET(1);
    EXPECT_TRUE(fs::exists(laterPages.PRINTPREVIEWIMAGE.get()));
    later.close();
    EXPECT_TRUE(folderEmpty());
}

// A program that ends right after closing a report: its pages are gone
// when it has ended, not left to a later run.
TEST_F(Reports, TheProgramEndsOnlyOnceThePagesOfItsClosedReportsAreGone)
{
    const std::string command = std::string(KORV_ENDINGREPORT) + " 400";
    FILE* ending = ::popen(command.c_str(), "r");
    ASSERT_NE(ending, nullptr);
    char said[512] = {};
    const bool answered = std::fgets(said, sizeof said, ending) != nullptr;
    EXPECT_EQ(::pclose(ending), 0);
    ASSERT_TRUE(answered);
    const std::string line = said;
    ASSERT_EQ(line.rfind("closed " + dir.path().string() + "/korvindal-report-", 0), 0u) << line;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Reports, PrintingIntoAClosedReportFails)
{
    Report report(list.decl());
    EXPECT_FALSE(report.printDetail());
    EXPECT_FALSE(report.error().empty());
    EXPECT_FALSE(report.endPage());
}

// A run that ended without closing its report (killed, crashed) left its
// folder behind; the next report removes it once its process is gone and it
// has not changed for an hour. Nothing else in the folder is touched.
TEST_F(Reports, AReportRemovesTheFoldersOfRunsThatAreGone)
{
    namespace fs = std::filesystem;
    const std::string livePid = std::to_string(getppid());
    const std::string ownPid = std::to_string(getpid());
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(3);
    const auto lately = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    const struct {
        const char* name;
        bool folder;
        fs::file_time_type changed;
        bool removed;
    } cases[] = {
        {"korvindal-report-2147483000-aB3dEf", true, longAgo, true}, // above any process number
        {"korvindal-report-2147483000-recent", true, lately, false},
        {"korvindal-report-PARENT-aB3dEf", true, longAgo, false},
        {"korvindal-report-OWN-aB3dEf", true, longAgo, false},
        {"korvindal-report-2147483000-a-file", false, longAgo, false},
        {"korvindal-report-x2147483000-aB3dEf", true, longAgo, false},
        {"korvindal-report-AbC123", true, longAgo, false},
        {"other-2147483000-aB3dEf", true, longAgo, false},
    };
    std::vector<fs::path> made;
    for (const auto& c : cases) {
        std::string name = c.name;
        if (auto at = name.find("PARENT"); at != std::string::npos)
            name.replace(at, 6, livePid);
        if (auto at = name.find("OWN"); at != std::string::npos)
            name.replace(at, 3, ownPid);
        const fs::path path = dir.path() / name;
        if (c.folder) {
            ASSERT_TRUE(fs::create_directory(path));
            std::ofstream(path / "page000001.kpg") << "page";
        } else {
            std::ofstream(path) << "not a folder";
        }
        fs::last_write_time(path, c.changed);
        made.push_back(path);
    }
    {
        Report report(list.decl());
        ASSERT_TRUE(report.open(pages));
        EXPECT_EQ(fs::path(report.folder()).filename().string().rfind("korvindal-report-" + ownPid + "-", 0), 0u);
    }
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(fs::exists(made[i]), !cases[i].removed) << made[i];
    EXPECT_EQ(fs::exists(dir.path() / "korvindal-report-2147483000-aB3dEf" / "page000001.kpg"), false);
}

} // namespace
