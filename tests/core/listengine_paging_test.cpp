// Paging and scrolling of a list over a real table file, driven through the
// list window's events: the salutation table, one text order.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "listengine_fixture.h"
#include "runtime/ui/keycodes.h"
#include "runtime/storage/collation.h"

namespace {
using namespace core;
using namespace core::lists;
using namespace listtest;
namespace ui = runtime::ui;

std::string key(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "K%03d", i);
    return text;
}

ListOptions salutations()
{
    Anrede& anr = tables().ANR;
    ListOptions options;
    options.displayFields = {&anr.ANREDE};
    options.orders = {{&anr.KEYANREDE}};
    return options;
}

struct Paging : ListWindowTest {
    Station<Anrede>* station = nullptr;
    std::unique_ptr<Station<Anrede>> owned;

    // Rows the list shows: measured once on an empty list of this window.
    int page()
    {
        static int rows = 0;
        if (rows == 0) {
            open(salutations, TableId::Anrede);
            rows = list().visibleRows();
            close();
        }
        return rows;
    }

    // The table holds K001 to K<count>.
    void fill(int count)
    {
        owned = std::make_unique<Station<Anrede>>();
        station = owned.get();
        if (count > 0)
            station->add(1, count, [](Anrede& r, int i) { r.ANREDE = key(i); });
    }

    void openList() { open(salutations, TableId::Anrede); }

    // The display column of row n, as the list box reads it.
    std::string rowKey(int n) { return runtime::valueToText(list().field(n - 1, 0)); }
    std::string selectedKey() { return rowKey(list().CurrentChoice()); }

    // First and last row, and the selected row as the engine and the control see it.
    void expectPage(int first, int last, int selected)
    {
        ASSERT_EQ(list().RecordsInQueue(), last - first + 1);
        EXPECT_EQ(rowKey(1), key(first));
        EXPECT_EQ(rowKey(list().RecordsInQueue()), key(last));
        EXPECT_EQ(selectedKey(), key(selected));
        EXPECT_EQ(choice(), list().CurrentChoice());
    }
};

TEST_F(Paging, EmptyTableShowsNothingAndDisablesChangeAndDelete)
{
    page();
    fill(0);
    open(salutations, TableId::Anrede, [] { tables().ANR.ANREDE = "Left over"; });
    EXPECT_EQ(list().RecordsInQueue(), 0);
    EXPECT_EQ(list().CurrentChoice(), 0);
    EXPECT_FALSE(enabled(kChange));
    EXPECT_FALSE(enabled(kDelete));
    EXPECT_FALSE(scrollBarShown());
    EXPECT_TRUE(static_cast<const Anrede&>(*run.buffer).ANREDE.empty());
    for (int event : {ui::EVENT::ScrollDown, ui::EVENT::PageDown, ui::EVENT::ScrollBottom, ui::EVENT::ScrollTop})
        post(event);
    EXPECT_EQ(list().RecordsInQueue(), 0);
    EXPECT_TRUE(program.shown().empty());
}

// One record and a few: the whole table shows, no scroll bar, page down
// moves the selection to the last row.
TEST_F(Paging, FewerRecordsThanThePage)
{
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        ASSERT_GT(page(), count);
        fill(count);
        openList();
        expectPage(1, count, 1);
        EXPECT_TRUE(enabled(kChange));
        EXPECT_TRUE(enabled(kDelete));
        EXPECT_FALSE(scrollBarShown());
        post(ui::EVENT::PageDown);
        expectPage(1, count, count);
        post(ui::EVENT::PageUp);
        expectPage(1, count, 1);
        close();
        owned->remove([](const Anrede&) { return true; });
    }
}

// The list box reads a row as its display columns, its derived columns, the
// mark and the view position; RowToRecord gives back only the display columns.
TEST_F(Paging, RowsCarryDerivedColumnsMarkAndPosition)
{
    page();
    fill(4);
    open(
        [] {
            ListOptions options = salutations();
            options.derivedColumns = {[] { return runtime::Value("<" + tables().ANR.ANREDE.get() + ">"); }};
            options.mark = [] { return std::uint8_t(tables().ANR.ANREDE.get().back() == '2' ? 1 : 0); };
            return options;
        },
        TableId::Anrede);
    ASSERT_EQ(list().RecordsInQueue(), 4);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(runtime::valueToText(list().field(n - 1, 0)), key(n));
        EXPECT_EQ(runtime::valueToText(list().field(n - 1, 1)), "<" + key(n) + ">");
        EXPECT_EQ(runtime::valueToNumber(list().field(n - 1, 2)), n == 2 ? 1 : 0);
        EXPECT_EQ(runtime::valueToText(list().field(n - 1, 3)), list().rowPosition(n));
        EXPECT_EQ(list().row(n).MARK, n == 2 ? 1 : 0);
    }
    EXPECT_NE(list().rowPosition(1), list().rowPosition(2));
    post(ui::EVENT::ScrollDown);
    EXPECT_EQ(static_cast<const Anrede&>(*run.buffer).ANREDE.get(), key(2));
}

// A new selection by the right button takes the row first, then opens the
// list's menu; the left button and the keys do not.
TEST_F(Paging, RightButtonSelectionRunsTheMenuHookAfterTakingTheRow)
{
    page();
    fill(4);
    std::vector<std::string> menuOpenedAt;
    open(
        [&] {
            ListOptions options = salutations();
            options.rightButton = [&] { menuOpenedAt.push_back(tables().ANR.ANREDE.get()); };
            return options;
        },
        TableId::Anrede);
    ui::EventDetails right;
    right.keyCode = ui::KeyCodes::MouseRight;
    run.window->control(kList)->setChoice(3);
    post(ui::EVENT::NewSelection, kList, right);
    ui::EventDetails left;
    left.keyCode = ui::KeyCodes::MouseLeft;
    run.window->control(kList)->setChoice(2);
    post(ui::EVENT::NewSelection, kList, left);
    post(ui::EVENT::ScrollDown);
    EXPECT_EQ(menuOpenedAt, std::vector<std::string>{key(3)});
    EXPECT_EQ(list().CurrentChoice(), 3);
}

TEST_F(Paging, RowDownSlidesThePageAtItsEdgeAndStopsAtTheLastRecord)
{
    const int rows = page();
    fill(rows + 2);
    openList();
    EXPECT_TRUE(scrollBarShown());
    post(ui::EVENT::ScrollDown, kList, rows - 1);
    expectPage(1, rows, rows);
    post(ui::EVENT::ScrollDown);
    expectPage(2, rows + 1, rows + 1);
    EXPECT_EQ(list().CurrentChoice(), rows);
    post(ui::EVENT::ScrollDown);
    expectPage(3, rows + 2, rows + 2);
    post(ui::EVENT::ScrollDown);
    expectPage(3, rows + 2, rows + 2);
    // And back up: the selection climbs the page, then the page slides.
    post(ui::EVENT::ScrollUp, kList, rows);
    expectPage(2, rows + 1, 2);
}

// With a page of ten: only three records follow, the page slides by three and
// the selection moves down seven rows.
TEST_F(Paging, PageDownWithThreeRecordsLeft)
{
    const int rows = page();
    fill(rows + 3);
    openList();
    post(ui::EVENT::PageDown);
    expectPage(4, rows + 3, 1 + rows);
    EXPECT_EQ(list().CurrentChoice(), rows - 2);
    post(ui::EVENT::PageDown);
    expectPage(4, rows + 3, rows + 3);
    post(ui::EVENT::PageUp);
    // A page of records up from the last one: the selection lands on record 3.
    expectPage(1, rows, 3);
}

TEST_F(Paging, BottomShowsTheLastPageAndTopTheFirst)
{
    const int rows = page();
    const int count = 3 * rows + 1;
    fill(count);
    openList();
    post(ui::EVENT::ScrollBottom);
    expectPage(count - rows + 1, count, count);
    post(ui::EVENT::PageDown);
    expectPage(count - rows + 1, count, count);
    post(ui::EVENT::ScrollTop);
    expectPage(1, rows, 1);
    post(ui::EVENT::PageUp);
    expectPage(1, rows, 1);
}

TEST_F(Paging, DeletingTheSelectedRecordSelectsTheRowThatTookItsPlace)
{
    const int rows = page();
    fill(rows + 2);
    openList();
    post(ui::EVENT::ScrollDown, kList, 2);
    ASSERT_EQ(selectedKey(), key(3));
    post(ui::EVENT::Accepted, kDelete);
    ASSERT_EQ(list().RecordsInQueue(), rows);
    EXPECT_EQ(rowKey(1), key(1));
    EXPECT_EQ(list().CurrentChoice(), 3);
    EXPECT_EQ(selectedKey(), key(4));

    // The last record: the page is completed upward, its new last row selected.
    post(ui::EVENT::ScrollBottom);
    ASSERT_EQ(selectedKey(), key(rows + 2));
    post(ui::EVENT::Accepted, kDelete);
    ASSERT_EQ(list().RecordsInQueue(), rows);
    EXPECT_EQ(list().CurrentChoice(), rows);
    EXPECT_EQ(selectedKey(), key(rows + 1));
    EXPECT_EQ(rowKey(1), key(1));
}

TEST_F(Paging, LocatingByKeyValue)
{
    const int rows = page();
    const int count = 2 * rows + 5;
    fill(count);
    openList();
    const auto locate = [&](std::string value) {
        act([value](ListEngine& engine) {
            tables().ANR.ANREDE = value;
            engine.PositionList(2);
        });
    };
    // Beyond the last key: the last page, its last row selected.
    locate("Z");
    expectPage(count - rows + 1, count, count);
    // Near the end: the located record is selected, the page completed upward.
    locate(key(count - 2));
    expectPage(count - rows + 1, count, count - 2);
    // Between two keys: the first record above the value starts the page.
    locate(key(7) + "A");
    expectPage(8, 8 + rows - 1, 8);
    // The list opens in select mode at the value the caller left.
    close();
    open(
        [] {
            ListOptions options = salutations();
            options.selectMode = true;
            return options;
        },
        TableId::Anrede, [] { tables().ANR.ANREDE = "k005"; });
    expectPage(5, 5 + rows - 1, 5);
}

TEST_F(Paging, AnotherStationsChangesShowAtTheNextForcedRefresh)
{
    const int rows = page();
    fill(rows - 2);
    openList();
    post(ui::EVENT::ScrollDown);
    ASSERT_EQ(selectedKey(), key(2));
    station->add(0, 0, [](Anrede& r, int) { r.ANREDE = key(0); });
    station->remove([](const Anrede& r) { return r.ANREDE.get() == key(3); });
    // A snapshot: nothing changes until the window is activated again.
    post(ui::EVENT::ScrollDown);
    EXPECT_EQ(selectedKey(), key(3));
    post(ui::EVENT::ScrollUp);
    regainFocus();
    // Rebuilt at the selected record; the rest of the page completed upward.
    ASSERT_EQ(list().RecordsInQueue(), rows - 2);
    EXPECT_EQ(rowKey(1), key(0));
    EXPECT_EQ(rowKey(3), key(2));
    EXPECT_EQ(rowKey(4), key(4));
    EXPECT_EQ(selectedKey(), key(2));
    EXPECT_EQ(choice(), 3);
}

TEST_F(Paging, SelectedRecordDeletedElsewhereSelectsTheRowInItsPlace)
{
    const int rows = page();
    fill(rows + 4);
    openList();
    post(ui::EVENT::ScrollDown, kList, 3);
    ASSERT_EQ(selectedKey(), key(4));
    station->remove([](const Anrede& r) { return r.ANREDE.get() == key(4); });
    regainFocus();
    EXPECT_EQ(rowKey(1), key(5));
    EXPECT_EQ(selectedKey(), key(5));
    EXPECT_EQ(list().RecordsInQueue(), rows);
}

// A form asked for the next record: the page is rebuilt at the edited record
// (by its position), moves one row and the buffer holds the next record.
TEST_F(Paging, StepBetweenTwoCallsOfAForm)
{
    const int rows = page();
    fill(2 * rows);
    openList();
    post(ui::EVENT::ScrollDown, kList, 4);
    ASSERT_EQ(selectedKey(), key(5));
    struct Move {
        int event;
        int first;    // the page's first record afterwards
        int selected; // and the record in the buffer
    };
    for (const Move& move : {Move{ui::EVENT::ScrollDown, 5, 6}, Move{ui::EVENT::ScrollUp, 5, 5},
                             // Only rows - 4 records follow the page at 5: the
                             // selection travels the other 4 rows.
                             Move{ui::EVENT::PageDown, rows + 1, rows + 5}}) {
        SCOPED_TRACE(move.event);
        bool viewOpen = true;
        act([&](ListEngine& engine) {
            engine.LeaveRowForStep();
            switch (move.event) {
            case ui::EVENT::PageDown: engine.StepOnePage(move.event); break;
            default: engine.StepOneRow(move.event); break;
            }
            engine.ReturnToRowAfterStep();
            viewOpen = engine.view().isOpen();
        });
        EXPECT_FALSE(viewOpen);
        EXPECT_EQ(rowKey(1), key(move.first));
        EXPECT_EQ(static_cast<const Anrede&>(*run.buffer).ANREDE.get(), key(move.selected));
    }
}

TEST_F(Paging, ReadErrorShowsMessage35AndClosesTheWindow)
{
    const int rows = page();
    fill(rows + 5);
    openList();
    // The table vanishes behind the storage layer's back.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("ANREDE.TPS", &db), SQLITE_OK);
    ASSERT_TRUE(runtime::storage::registerKeyCollation(db));
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE records RENAME TO gone", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    post(ui::EVENT::PageDown);
    EXPECT_TRUE(driver.runUntil([&] { return run.done; }));
    ASSERT_EQ(program.shown().size(), 1u);
    EXPECT_EQ(program.shown()[0].caption, "Record Retrieval Error");
    EXPECT_NE(program.shown()[0].text.find("from the Anrede file"), std::string::npos) << program.shown()[0].text;
}

TEST_F(Paging, ViewThatCannotOpenShowsMessage36AndTheReadThenCloses)
{
    page();
    fill(3);
    open(
        [] {
            ListOptions options = salutations();
            options.fixedFilter = "ANR:Anrede = NoSuchName";
            return options;
        },
        TableId::Anrede);
    EXPECT_TRUE(driver.runUntil([&] { return run.done; }));
    ASSERT_GE(program.shown().size(), 2u);
    EXPECT_EQ(program.shown()[0].caption, "View Open Error");
    EXPECT_EQ(program.shown().back().caption, "Record Retrieval Error");
}

TEST_F(Paging, PageSizeFollowsTheListControlAtEveryFill)
{
    const int rows = page();
    fill(5 * rows);
    openList();
    ASSERT_EQ(list().RecordsInQueue(), rows);
    // A taller list: the next reload fills to the new height.
    const int height = int(runtime::valueToNumber(run.window->property(kList, ui::Property::Height)));
    run.window->setProperty(kList, ui::Property::Height, std::int64_t(height * 2));
    run.window->setProperty(0, ui::Property::Height,
                            std::int64_t(runtime::valueToNumber(run.window->property(0, ui::Property::Height)) + height));
    driver.settle();
    const int taller = list().visibleRows();
    ASSERT_GT(taller, rows);
    post(ui::EVENT::Sized, 0);
    EXPECT_EQ(list().RecordsInQueue(), taller);
    post(ui::EVENT::PageDown);
    EXPECT_EQ(list().visibleRows(), taller);
    EXPECT_EQ(rowKey(1), key(1 + taller));
}

} // namespace
