// Orders, thumbs and ranges of a list over real table files: the address
// table in its name order (duplicates) and number order, and the phone
// numbers of one address as a list with a range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "listengine_fixture.h"

namespace {
using namespace core;
using namespace core::lists;
using namespace listtest;
namespace ui = runtime::ui;

struct AddressList : ListWindowTest {
    std::unique_ptr<Station<Adressen>> station = std::make_unique<Station<Adressen>>();
    int order = 1; // the sort tab the list's window has selected
    std::function<void(ListOptions&)> adjust;

    // Name order (1) and number order (2), the number shown beside the name.
    void openList()
    {
        open(
            [this] {
                Adressen& adr = tables().ADR;
                ListOptions options;
                options.displayFields = {&adr.NAME, &adr.ADRESSNR};
                options.orders = {{&adr.KEYNAME}, {&adr.KEYADRESSNR}};
                options.selectedOrder = [this] { return order; };
                if (adjust)
                    adjust(options);
                return options;
            },
            TableId::Adressen);
    }
    // Addresses numbered from..to with names from `name`.
    void add(int from, int to, std::function<std::string(int)> name)
    {
        station->add(from, to, [&](Adressen& r, int i) {
            r.ADRESSNR = i;
            r.NAME = name(i);
        });
    }

    std::string name(int n) { return runtime::valueToText(list().field(n - 1, 0)); }
    int number(int n) { return int(runtime::valueToNumber(list().field(n - 1, 1))); }
    int selectedNumber() { return number(list().CurrentChoice()); }
    int thumb() { return int(runtime::valueToNumber(run.window->property(kList, ui::Property::VScrollPos))); }
};

// Names of three letters after "B", in ascending order: BAAX, BAAY, ... as i grows.
std::string letters(int i)
{
    return std::string{'B', char('A' + i / 26 / 26 % 26), char('A' + i / 26 % 26), char('A' + i % 26)};
}

TEST_F(AddressList, ForcedRefreshInDuplicateKeysStartsAtTheFirstEqualKeyAndKeepsTheSelection)
{
    // Adler 1-2, Meier 3-6, then enough others to fill pages.
    add(1, 40, [](int i) { return i <= 2 ? std::string("Adler") : i <= 6 ? std::string("Meier") : "Z" + letters(i); });
    openList();
    const int rows = list().visibleRows();
    ASSERT_GE(rows, 4);
    post(ui::EVENT::ScrollDown, kList, 4);
    ASSERT_EQ(selectedNumber(), 5);
    regainFocus();
    EXPECT_EQ(name(1), "Meier");
    EXPECT_EQ(number(1), 3);
    EXPECT_EQ(selectedNumber(), 5);
    EXPECT_EQ(choice(), 3);
    EXPECT_EQ(list().RecordsInQueue(), rows);
    // Locating a name in any case finds it: keys ignore letter case.
    act([](ListEngine& engine) {
        tables().ADR.NAME = "MEIER";
        engine.PositionList(2);
    });
    EXPECT_EQ(number(1), 3);
    EXPECT_EQ(selectedNumber(), 3);
}

TEST_F(AddressList, AnotherSortTabRelocatesAtTheSelectedRecord)
{
    // Names run opposite to the numbers.
    add(1, 60, [](int i) { return letters(100 - i); });
    openList();
    EXPECT_EQ(number(1), 60);
    post(ui::EVENT::ScrollDown, kList, 2);
    ASSERT_EQ(selectedNumber(), 58);
    order = 2;
    post(ui::EVENT::NewSelection);
    EXPECT_EQ(list().SortOrder(), 2);
    // Only 58 to 60 follow: the page is completed upward.
    EXPECT_EQ(number(1), 60 - list().visibleRows() + 1);
    EXPECT_EQ(selectedNumber(), 58);
    post(ui::EVENT::ScrollDown);
    EXPECT_EQ(selectedNumber(), 59);
}

TEST_F(AddressList, TextThumbTableRunsFromTheFirstToTheLastKey)
{
    const int count = 60;
    add(1, count, letters);
    openList();
    const int rows = list().visibleRows();
    const KeyTable& table = list().keyTable(1);
    ASSERT_EQ(table.kind(), KeyTable::Kind::Text);
    EXPECT_EQ(table.textEntry(1), letters(1));
    // A high key shorter than the key width runs on in the alphabet's last letter.
    EXPECT_EQ(table.textEntry(100).substr(0, 4), letters(count));
    EXPECT_GT(table.textEntry(100).size(), 4u);
    EXPECT_TRUE(list().keyTable(2).kind() == KeyTable::Kind::Numeric);
    // The first row stands at 0, the last record at 100.
    EXPECT_EQ(list().ThumbPosition(), 0);
    EXPECT_EQ(thumb(), 0);
    post(ui::EVENT::ScrollBottom);
    EXPECT_EQ(list().ThumbPosition(), 100);
    EXPECT_EQ(thumb(), 100);

    struct Drag {
        int thumb;
        int firstNumber; // 0: computed from entry 50
        int selectedRow; // 0: the last row
    };
    // 50: the page starts at the first record whose key is not below entry 50.
    int atEntry50 = 0;
    for (int i = 1; i <= count && atEntry50 == 0; ++i)
        if (letters(i) >= table.textEntry(50))
            atEntry50 = i;
    ASSERT_GT(atEntry50, 1);
    ASSERT_LT(atEntry50, count - rows);
    for (const Drag& drag : {Drag{50, atEntry50, 1}, Drag{0, 1, 1}, Drag{100, count - rows + 1, 0}, Drag{1, 1, 1}}) {
        SCOPED_TRACE(drag.thumb);
        dragThumbTo(drag.thumb);
        EXPECT_EQ(number(1), drag.firstNumber);
        EXPECT_EQ(list().CurrentChoice(), drag.selectedRow ? drag.selectedRow : list().RecordsInQueue());
        EXPECT_EQ(list().RecordsInQueue(), rows);
    }
}

TEST_F(AddressList, NumericThumbTableOfKeysOneToHundred)
{
    add(1, 100, letters);
    order = 2;
    openList();
    const KeyTable& table = list().keyTable(2);
    for (int n : {1, 2, 50, 99, 100})
        EXPECT_EQ(table.numericEntry(n), n);
    dragThumbTo(50);
    EXPECT_EQ(number(1), 50);
    EXPECT_EQ(selectedNumber(), 50);
    EXPECT_EQ(list().ThumbPosition(), 50);
    post(ui::EVENT::ScrollDown);
    EXPECT_EQ(list().ThumbPosition(), 51);
}

TEST_F(AddressList, NumericThumbTableOfKeysOneToThousand)
{
    add(1, 1000, letters);
    order = 2;
    openList();
    const KeyTable& table = list().keyTable(2);
    for (const auto& [n, entry] : std::vector<std::pair<int, int>>{{1, 1}, {2, 11}, {50, 495}, {99, 989}, {100, 1000}})
        EXPECT_EQ(table.numericEntry(n), entry) << "entry " << n;
    struct Drag {
        int thumb;
        int selectedNumber;
    };
    for (const Drag& drag : {Drag{50, 495}, Drag{2, 11}, Drag{99, 989}}) {
        SCOPED_TRACE(drag.thumb);
        dragThumbTo(drag.thumb);
        EXPECT_EQ(selectedNumber(), drag.selectedNumber);
        // The row of the entry's own key stands at that entry.
        EXPECT_EQ(list().ThumbPosition(), drag.thumb);
    }
}

// One record: both ends of the scale are its key. Dragging anywhere between
// them finds it (in the text order, every entry but the first lies beyond
// it, which locates the last page), and its row stands at the top.
TEST_F(AddressList, ThumbOverATableOfOneRecord)
{
    add(7, 7, [](int) { return std::string("HERR"); });
    for (const int sortTab : {1, 2}) {
        SCOPED_TRACE(sortTab);
        order = sortTab;
        openList();
        for (const int position : {50, 0, 100, 2}) {
            SCOPED_TRACE(position);
            dragThumbTo(position);
            ASSERT_EQ(list().RecordsInQueue(), 1);
            EXPECT_EQ(selectedNumber(), 7);
            EXPECT_EQ(list().ThumbPosition(), 0);
        }
        close();
    }
    EXPECT_TRUE(program.shown().empty());
}

TEST_F(AddressList, ThumbTableIsRebuiltWhenAnotherStationAddsBeyondTheEnds)
{
    add(1, 30, letters);
    order = 2;
    openList();
    EXPECT_EQ(list().keyTable(2).numericEntry(100), 30);
    add(1000, 1000, letters);
    regainFocus();
    EXPECT_EQ(list().keyTable(2).numericEntry(100), 1000);
    EXPECT_EQ(list().keyTable(2).numericEntry(1), 1);
}

// Building the thumb table reads the first and the last record; the buffer
// still holds the selected row's columns afterwards. (Its other fields are
// not the row's: buttons fetch the whole record first.)
TEST_F(AddressList, ThumbTableLeavesTheSelectedRowInTheBuffer)
{
    add(1, 5, letters);
    openList();
    post(ui::EVENT::ScrollDown, kList, 2);
    ASSERT_EQ(selectedNumber(), 3);
    for (const int sortTab : {1, 2}) {
        SCOPED_TRACE(sortTab);
        order = sortTab;
        regainFocus();
        ASSERT_EQ(list().keyTable(sortTab).hasTable(), true);
        const Adressen& buffer = static_cast<const Adressen&>(*run.buffer);
        EXPECT_EQ(buffer.ADRESSNR.get(), 3);
        EXPECT_EQ(buffer.NAME.get(), letters(3));
    }
}

// The frame fetches the selected record before a button acts: the whole
// stored record, watched, so a change elsewhere shows up when it is written.
TEST_F(AddressList, ButtonsActOnTheWholeStoredRecordUnderWatch)
{
    station->add(1, 5, [](Adressen& r, int i) {
        r.ADRESSNR = i;
        r.NAME = letters(i);
        r.ORT = "Ort " + std::to_string(i);
    });
    openList();
    post(ui::EVENT::ScrollDown);
    std::string town;
    int written = -1;
    // A button: the frame has fetched the record before the handler runs.
    act([&](ListEngine&) { town = tables().ADR.ORT.get(); });
    EXPECT_EQ(town, "Ort 2");
    // Another station changes the record while this one edits it: the write is refused.
    act([&](ListEngine&) {
        station->change([](const Adressen& r) { return r.ADRESSNR == 2; }, [](Adressen& r) { r.ORT = "Elsewhere"; });
        tables().ADR.ORT = "Mine";
        written = tables().file(TableId::Adressen).put();
    });
    EXPECT_EQ(written, runtime::storage::RecordChangedByAnotherStation);
}

TEST_F(AddressList, FixedAndChangingFiltersApplyAtEveryOpening)
{
    station->add(1, 40, [](Adressen& r, int i) {
        r.ADRESSNR = i;
        r.NAME = letters(i);
        r.ORT = i % 2 ? "Köln" : "Bonn";
    });
    std::string town;
    adjust = [&](ListOptions& options) {
        options.fixedFilter = "ADR:ADRESSNR > 5";
        options.changingFilter = [&] { return town.empty() ? std::string() : "ADR:ORT = '" + town + "'"; };
    };
    openList();
    const int rows = list().visibleRows();
    ASSERT_EQ(number(1), 6);
    EXPECT_EQ(number(rows), 5 + rows);
    // The category changes: the next opening of the view filters by it too.
    town = "Köln";
    regainFocus();
    ASSERT_EQ(list().RecordsInQueue(), rows);
    EXPECT_EQ(number(1), 7);
    for (int n = 1; n <= rows; ++n)
        EXPECT_EQ(number(n), 5 + 2 * n);
    post(ui::EVENT::ScrollBottom);
    EXPECT_EQ(selectedNumber(), 39);
    post(ui::EVENT::ScrollTop);
    EXPECT_EQ(selectedNumber(), 7);
    town.clear();
    regainFocus();
    EXPECT_EQ(number(1), 7);
    EXPECT_EQ(number(2), 8);
}

// Row by row at the page's edge, down from the top and up from the bottom:
// each step crosses into the next name or stays inside a run of equal
// names (ties by the order the addresses were added), and the list passes
// every address of its order once, with a category filter (served by the
// category's second index) as without one.
TEST_F(AddressList, RowStepsAtThePageEdgeGoThroughRunsOfEqualNamesInBothDirections)
{
    const char* const names[] = {"Fuchs", "berg", "Abel",  "Dorn",  "BERG",  "fuchs",  "Cramer", "Dorn",
                                 "Berg",  "Hahn", "FUCHS", "Ernst", "Fuchs", "berg",   "Dorn",   "Fuchs",
                                 "Gold",  "Hahn", "Abel",  "Ernst", "Iske",  "Fuchs",  "Jahn",   "hahn",
                                 "Dorn",  "Kuhn", "Berg",  "Lang",  "Fuchs", "Dorn",   "Mohr",   "Abel"};
    const int count = int(std::size(names));
    station->add(1, count, [&](Adressen& r, int i) {
        r.ADRESSNR = i;
        r.NAME = names[i - 1];
        r.KATEGORIE = i % 3 == 0 ? "Freund" : "Kunde";
    });
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    struct Case {
        const char* what;
        std::string filter;
        std::function<bool(int)> shown;
    } cases[] = {
        {"all addresses", "", [](int) { return true; }},
        {"one category", "ADR:KATEGORIE = 'Kunde'", [](int i) { return i % 3 != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> expected;
        for (int i = 1; i <= count; ++i)
            if (c.shown(i))
                expected.push_back(i);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return lower(names[a - 1]) < lower(names[b - 1]); });
        adjust = [&](ListOptions& options) { options.fixedFilter = c.filter; };
        openList();
        ASSERT_LT(list().visibleRows(), int(expected.size()) - 4) << "steps at the page's edge";
        // One step more than there are records: the last one changes nothing.
        std::vector<int> down{selectedNumber()};
        for (std::size_t step = 0; step < expected.size(); ++step) {
            post(ui::EVENT::ScrollDown);
            down.push_back(selectedNumber());
        }
        std::vector<int> wanted = expected;
        wanted.push_back(expected.back());
        EXPECT_EQ(down, wanted);
        std::vector<int> up{selectedNumber()};
        for (std::size_t step = 0; step < expected.size(); ++step) {
            post(ui::EVENT::ScrollUp);
            up.push_back(selectedNumber());
        }
        wanted.assign(expected.rbegin(), expected.rend());
        wanted.push_back(expected.front());
        EXPECT_EQ(up, wanted);
        close();
    }
}

struct PhoneList : ListWindowTest {
    int owner = 1; // ADR:ADRESSNR of the list's window

    void openList()
    {
        Station<AdressPhone> phones;
        phones.add(1, 3, [](AdressPhone& r, int i) {
            r.ADRESSNR = 1;
            r.NUMMER = "1-" + std::to_string(i);
        });
        phones.add(1, 40, [](AdressPhone& r, int i) {
            r.ADRESSNR = 2;
            r.NUMMER = "2-" + std::to_string(i);
        });
        open(
            [] {
                AdressPhone& pho = tables().ADRPHO;
                ListOptions options;
                options.label = "BRW2";
                options.displayFields = {&pho.NUMMER, &pho.ADRESSNR};
                options.orders = {{&pho.KEYADRESSNR}};
                options.rangeOwner = &tables().ADR.ADRESSNR;
                options.rangeVariable = "BRW2::Sort1:Reset:ADR:AdressNr";
                options.rangeFilter = "ADRPHO:AdressNr = BRW2::Sort1:Reset:ADR:AdressNr";
                options.thumb = ThumbKind::WithoutTable;
                return options;
            },
            TableId::AdressPhone, [this] { tables().ADR.ADRESSNR = owner; });
    }
    // The window's address changes (its main list selected another one).
    void showAddress(int number)
    {
        act([number](ListEngine&) { tables().ADR.ADRESSNR = number; });
        post(ui::EVENT::NewSelection);
    }
    std::string phone(int n) { return runtime::valueToText(list().field(n - 1, 0)); }
};

TEST_F(PhoneList, ShowsOnlyTheOwnersRecordsAndFollowsTheOwner)
{
    openList();
    ASSERT_EQ(list().RecordsInQueue(), 3);
    EXPECT_EQ(phone(1), "1-1");
    EXPECT_EQ(phone(3), "1-3");
    post(ui::EVENT::ScrollBottom);
    EXPECT_EQ(phone(list().CurrentChoice()), "1-3");

    showAddress(2);
    const int rows = list().visibleRows();
    ASSERT_EQ(list().RecordsInQueue(), rows);
    EXPECT_EQ(phone(1), "2-1");
    EXPECT_EQ(list().CurrentChoice(), 1);
    EXPECT_TRUE(enabled(kDelete));

    showAddress(3);
    EXPECT_EQ(list().RecordsInQueue(), 0);
    EXPECT_FALSE(enabled(kChange));
    EXPECT_FALSE(enabled(kDelete));
    int restored = 0;
    act([&](ListEngine&) { restored = tables().ADR.ADRESSNR; });
    EXPECT_EQ(restored, 3);
}

// Until the order check sees the new owner, scrolling stays with the records
// of the owner the page was loaded for, and a read that runs out of the range
// puts the owning value back to it.
TEST_F(PhoneList, ScrollingStaysWithTheLoadedOwnerAndRestoresItsValue)
{
    openList();
    int owner = 0;
    act([](ListEngine&) { tables().ADR.ADRESSNR = 99; });
    post(ui::EVENT::ScrollBottom);
    act([&](ListEngine&) { owner = tables().ADR.ADRESSNR; });
    EXPECT_EQ(owner, 1);
    ASSERT_EQ(list().RecordsInQueue(), 3);
    EXPECT_EQ(phone(3), "1-3");
}

TEST_F(PhoneList, ThumbWithoutTableShowsTheEndsAndDragsOnlyToThem)
{
    owner = 2;
    openList();
    const int rows = list().visibleRows();
    ASSERT_LT(2 * rows, 40);
    // 50 while whole pages are read; at an end of the data 0 or 100.
    const struct {
        int event;
        int thumb;
    } steps[] = {{ui::EVENT::PageDown, 50}, {ui::EVENT::ScrollBottom, 50}, {ui::EVENT::ScrollDown, 100},
                 {ui::EVENT::PageUp, 50},   {ui::EVENT::ScrollTop, 50},    {ui::EVENT::ScrollUp, 0}};
    for (const auto& step : steps) {
        post(step.event);
        EXPECT_EQ(list().ThumbPosition(), step.thumb) << step.event;
    }
    EXPECT_EQ(phone(1), "2-1");
    // Between the ends nothing happens; at the ends the first or last page.
    post(ui::EVENT::PageDown);
    const std::string before = phone(1);
    dragThumbTo(50);
    EXPECT_EQ(phone(1), before);
    dragThumbTo(100);
    EXPECT_EQ(phone(list().RecordsInQueue()), "2-40");
    dragThumbTo(0);
    EXPECT_EQ(phone(1), "2-1");
    EXPECT_EQ(list().ThumbPosition(), 50);
}

} // namespace
