// The buttons of the standard address table that act on the selected or
// the marked addresses: marking, export under the table's lock, printing
// with the window's own sort tab, dialling; and the windows they call.
#include <QEvent>
#include <QTest>
#include <QUrl>

#include <chrono>

#include "../support/lockingprocess.h"
#include "addresses/addresslistrules.h"
#include "addresslist_fixture.h"
#include "core/marks.h"
#include "runtime/platform/addresses.h"

namespace addresstest {
namespace {

using addresses::AddressRow::Mark;
using addresses::AddressRow::MarkIcon;

class MarkedAddresses : public AddressWindows {
public:
    // The marks as the export sees them on the window's thread; empty when
    // the export was not called (no marks: the window says so instead).
    std::vector<std::int32_t> exported;
    int exports = 0;

    MarkedAddresses()
    {
        core::RegisterAddressExport([this] {
            ++exports;
            const auto numbers = core::ThreadMarkQueue().numbers();
            exported.assign(numbers.begin(), numbers.end());
        });
    }

    std::vector<std::int32_t> marks(ui::Window* of = nullptr)
    {
        exported.clear();
        press(w::Export, of);
        return exported;
    }
    // Rows whose mark column is set, by name; the icon must agree.
    std::vector<std::string> markedRows(ui::Window* of = nullptr)
    {
        std::vector<std::string> names;
        for (int n = 1; n <= rowCount(of); ++n) {
            const bool marked = cell(n, Mark, of) == "1";
            EXPECT_EQ(cell(n, MarkIcon, of), marked ? "1" : "0");
            if (marked)
                names.push_back(cell(n, addresses::AddressRow::Name, of));
        }
        return names;
    }
    int numberOf(const std::string& name)
    {
        for (const Address& a : fixtureAddresses())
            if (name == a.name)
                return a.number;
        return 0;
    }
};

TEST_F(MarkedAddresses, MarkingTheSelectedAddressTwiceLeavesOneMarkAndUnmarkingRemovesIt)
{
    fill();
    open();
    selectRow(2);
    const std::string name = selectedName();
    press(w::Mark);
    press(w::Mark);
    EXPECT_EQ(markedRows(), std::vector<std::string>{name});
    EXPECT_EQ(selectedName(), name) << "the selected row stays selected";
    EXPECT_EQ(marks(), std::vector<std::int32_t>{numberOf(name)});
    // A refresh starts the page at the selected address: find it again by name.
    EXPECT_EQ(selected(), 1);
    selectRow(3);
    press(w::Unmark); // not marked: nothing happens
    EXPECT_EQ(marks(), std::vector<std::int32_t>{numberOf(name)});
    typeLetters(name.substr(0, 3));
    ASSERT_EQ(selectedName(), name);
    press(w::Unmark);
    EXPECT_TRUE(markedRows().empty());
    EXPECT_TRUE(marks().empty());
    ASSERT_FALSE(program.boxes().empty());
    EXPECT_EQ(program.boxes().back(), "DatenExport: Keine Datensätze markiert");
}

TEST_F(MarkedAddresses, MarkingAllFollowsTheFilterAndRemovingAllWithoutOneRemovesEveryMark)
{
    fill();
    open();
    selectRow(1);
    press(w::Mark); // Abel, outside the emergencies
    clickCheck(w::Emergency);
    press(w::MarkAll);
    EXPECT_EQ(markedRows(), (std::vector<std::string>{"Döring", "Huber", "Meier", "Müller", "Öztürk"}));
    EXPECT_EQ(marks(), (std::vector<std::int32_t>{2, 7, 12, 22, 41, 47}));
    // Without the filter the emergencies stand marked among unmarked addresses.
    clickCheck(w::Emergency);
    typeLetters("me");
    EXPECT_EQ(markedRows().front(), "Meier");
    EXPECT_EQ(cell(1, addresses::AddressRow::Name), "mehring");
    // Removing all under the filter removes only the emergencies' marks.
    clickCheck(w::Emergency);
    press(w::UnmarkAll);
    EXPECT_TRUE(markedRows().empty());
    EXPECT_EQ(marks(), std::vector<std::int32_t>{2});
    // Without a filter: all sixty, then none.
    clickCheck(w::Emergency);
    press(w::MarkAll);
    EXPECT_EQ(marks().size(), 60u);
    EXPECT_EQ(markedRows().size(), std::size_t(rowCount()));
    press(w::UnmarkAll);
    EXPECT_TRUE(marks().empty());
}

// Marking all reads the whole view, which takes a while on a large table:
// the wait cursor shows from before the first mark until the page shows the
// marks, and goes again afterwards. The button is clicked as the user does.
TEST_F(MarkedAddresses, MarkingAllShowsTheWaitCursorUntilThePageShowsTheMarks)
{
    fill();
    open();
    struct CursorChanges : QObject {
        struct Seen {
            bool wait;
            int marks;
            int markedRows;
        };
        std::vector<Seen> seen;
        std::function<int()> markedRows;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Sent while the window's thread runs: its marks are the current ones.
            if (event->type() == QEvent::CursorChange)
                seen.push_back({static_cast<QWidget*>(watched)->cursor().shape() == Qt::WaitCursor,
                                core::ThreadMarkQueue().RECORDS(), markedRows()});
            return false;
        }
    } changes;
    changes.markedRows = [this] {
        int marked = 0;
        for (int n = 1; n <= rowCount(); ++n)
            marked += cell(n, Mark) == "1";
        return marked;
    };
    window->topLevel()->installEventFilter(&changes);
    QTest::mouseClick(window->control(w::MarkAll)->widget(), Qt::LeftButton);
    driver.settle();
    window->topLevel()->removeEventFilter(&changes);
    ASSERT_GE(changes.seen.size(), 2u);
    EXPECT_TRUE(changes.seen.front().wait);
    EXPECT_EQ(changes.seen.front().marks, 0) << "the wait cursor shows before the reading";
    EXPECT_FALSE(changes.seen.back().wait);
    EXPECT_EQ(changes.seen.back().marks, 60);
    EXPECT_EQ(changes.seen.back().markedRows, rowCount()) << "and goes once the page shows the marks";
    EXPECT_EQ(markedRows().size(), std::size_t(rowCount()));
}

TEST_F(MarkedAddresses, TwoWindowsKeepTheirOwnMarks)
{
    fill();
    open();
    ui::Window* first = window;
    ui::Window* second = start();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    press(w::MarkAll, first);
    EXPECT_EQ(marks(first).size(), 60u);
    EXPECT_TRUE(markedRows(second).empty());
    press(w::Export, second);
    EXPECT_EQ(exports, 1) << "the second window exports nothing";
    ASSERT_FALSE(program.boxes().empty());
    EXPECT_EQ(program.boxes().back(), "DatenExport: Keine Datensätze markiert");
    // Each window has its own filter and tab too.
    clickTab(8, second);
    EXPECT_EQ(title(second), " Tabelle Adressen [Schlüssel Ort]    [Kategorie Aus]");
    EXPECT_EQ(title(first), " Tabelle Adressen [Schlüssel Name]    [Kategorie Aus]");
}

TEST_F(MarkedAddresses, OnAnEmptyPageTheMarkButtonsDoNothing)
{
    fill();
    open();
    choose(w::CategoryChoice, "Leer");
    ASSERT_EQ(rowCount(), 0);
    for (const int button : {w::Mark, w::MarkAll, w::Unmark, w::UnmarkAll})
        press(button);
    EXPECT_TRUE(marks().empty()) << "no address number 0";
    EXPECT_EQ(exports, 0);
    // The same on an empty table.
    closeAll();
    ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
    open();
    ASSERT_EQ(rowCount(), 0);
    press(w::Mark);
    press(w::MarkAll);
    EXPECT_TRUE(marks().empty());
}

// The number key, which marking reads and the name order does not, found
// damaged by "Alle Mark.": the rebuild that opening offers, then every
// address marked. Any other read error says so.
TEST_F(MarkedAddresses, ADamagedNumberKeyFoundByMarkingAllIsRebuiltAndEveryAddressMarked)
{
    fill();
    open();
    damageKey("KEYADRESSNR");
    program.answer({ui::BUTTON::YES});
    press(w::MarkAll);
    EXPECT_EQ(program.boxes(), std::vector<std::string>{"Invalid Key: ADRESSEN.TPS key file is invalid.  Do you want "
                                                        "to rebuild the key?"});
    EXPECT_FALSE(program.halted);
    EXPECT_EQ(integrityOfAddresses(), "ok");
    EXPECT_EQ(markedRows().size(), std::size_t(rowCount()));
    EXPECT_EQ(marks().size(), 60u);
}

TEST_F(MarkedAddresses, AReadErrorWhileMarkingAllSaysSo)
{
    fill();
    open();
    // Another station's commit keeps the file busy beyond every wait.
    testsupport::LockingProcess committing({testsupport::LockingProcess::fileBusy("ADRESSEN.TPS")});
    ASSERT_TRUE(committing.locked());
    press(w::MarkAll);
    ASSERT_FALSE(program.shown().empty());
    EXPECT_EQ(program.shown().front().caption, "Record Retrieval Error");
    EXPECT_NE(program.shown().front().text.find("File Is Already Locked (32)"), std::string::npos)
        << program.shown().front().text;
    EXPECT_NE(program.shown().front().text.find("Adressen"), std::string::npos);
}

// ---- Export and print --------------------------------------------------------------

TEST_F(MarkedAddresses, ButtonsThatCallAnotherLayersWindowStayOffUntilItIsRegistered)
{
    core::RegisterAddressExport({});
    fill();
    open();
    for (const int button : {w::Export, w::Print, w::Insert, w::Change, w::Delete})
        EXPECT_FALSE(enabled(button)) << button;
    closeAll();
    core::RegisterAddressExport([] {});
    core::RegisterPrintChoice([](std::int32_t, int) {});
    core::RegisterAddressForm([] {});
    open();
    for (const int button : {w::Export, w::Print, w::Insert, w::Change, w::Delete})
        EXPECT_TRUE(enabled(button)) << button;
}

TEST_F(MarkedAddresses, AnotherStationsLockStopsTheExportAfterASecondAndLeavesNothingLocked)
{
    fill();
    open();
    press(w::Mark);
    {
        testsupport::LockingProcess other(dir.file("ADRESSEN.TPS"));
        ASSERT_TRUE(other.locked());
        const auto started = std::chrono::steady_clock::now();
        press(w::Export);
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(exports, 0);
        ASSERT_FALSE(program.boxes().empty());
        EXPECT_EQ(program.boxes().back(), "Netzwerk-Nachricht: Datenexport zur Zeit nicht möglich.");
        EXPECT_GE(waited, 0.9);
        EXPECT_LT(waited, 5.0);
    }
    // The window holds no lock afterwards: another station locks at once.
    runtime::ThreadData otherStation;
    runtime::ScopedThreadData use(otherStation);
    st::TableFile& file = st::tableFor<core::Adressen>();
    ASSERT_EQ(file.open(core::SharedOpenMode), st::NoError);
    EXPECT_EQ(file.lock(0), st::NoError);
    file.close();
}

TEST_F(MarkedAddresses, WhileTheExportRunsOtherStationsOpenAndReadTheAddressesButCannotWrite)
{
    fill();
    struct Seen {
        int open = -1, read = -1, write = -1, hold = -1;
        std::string name;
    } seen;
    core::RegisterAddressExport([&seen] {
        // Another workstation, while this window's lock stands.
        runtime::ThreadData otherStation;
        runtime::ScopedThreadData use(otherStation);
        st::TableFile& file = st::tableFor<core::Adressen>();
        core::Adressen& adr = file.record<core::Adressen>();
        seen.open = file.open(core::SharedOpenMode);
        file.set(adr.KEYNAME);
        seen.read = file.next();
        seen.name = adr.NAME.get();
        adr.NAME = "Anders";
        seen.write = file.put();
        file.hold(0.1);
        seen.hold = file.get(file.pointer());
        file.close();
    });
    open();
    press(w::Mark);
    press(w::Export);
    EXPECT_EQ(seen.open, st::NoError);
    EXPECT_EQ(seen.read, st::NoError);
    EXPECT_EQ(seen.name, "Abel");
    EXPECT_EQ(seen.write, st::FileIsAlreadyLocked);
    EXPECT_EQ(seen.hold, st::FileIsAlreadyLocked);
    EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
    // Unlocked when the export returned: the other station writes now.
    EXPECT_TRUE(station.find<core::Adressen>("NAME", "Abel", [](core::Adressen&) {}));
    runtime::ThreadData otherStation;
    runtime::ScopedThreadData use(otherStation);
    st::TableFile& file = st::tableFor<core::Adressen>();
    ASSERT_EQ(file.open(core::SharedOpenMode), st::NoError);
    file.record<core::Adressen>().ADRESSNR = 2;
    ASSERT_EQ(file.get(file.record<core::Adressen>().KEYADRESSNR), st::NoError);
    file.record<core::Adressen>().NAME = "Anders";
    EXPECT_EQ(file.put(), st::NoError);
    file.close();
}

TEST_F(MarkedAddresses, EachWindowPrintsInItsOwnSortOrder)
{
    std::vector<std::pair<std::int32_t, int>> printed;
    core::RegisterPrintChoice([&](std::int32_t number, int tab) { printed.emplace_back(number, tab); });
    fill();
    open();
    ui::Window* first = window;
    clickTab(8, first); // Ort
    typeInto(w::entry(8), "Kiel");
    ui::Window* second = start();
    ASSERT_NE(second, nullptr);
    // The second window's title was refreshed last; the first still prints by town.
    press(w::Print, first);
    press(w::Print, second);
    EXPECT_EQ(printed, (std::vector<std::pair<std::int32_t, int>>{{31, 8}, {2, addresses::NameTab}}));
}

// ---- Dialling ----------------------------------------------------------------------

TEST_F(MarkedAddresses, TheDialButtonFollowsTheSelectedAddresssOwnNumber)
{
    std::vector<std::string> dialled;
    runtime::platform::ScopedAddressOpener opener{[&dialled](const QUrl& url) {
        dialled.push_back(url.toString().toStdString());
        return true;
    }};
    fill();
    open();
    // On the telephone order the typed text stays out of the number.
    clickTab(addresses::TelTab);
    key(keys::Key0 + 9, U'9');
    ASSERT_GT(rowCount(), 0);
    EXPECT_EQ(shown(w::entry(addresses::TelTab)), "9");
    const std::string number = cell(selected(), addresses::AddressRow::Tel);
    EXPECT_FALSE(number.empty());
    EXPECT_TRUE(enabled(w::Dial));
    press(w::Dial);
    std::string expected = "tel:";
    for (char c : number)
        if (c != ' ')
            expected += c;
    EXPECT_EQ(dialled, std::vector<std::string>{expected});
    // On the name order: off on an address without a number, on again with one.
    clickTab(addresses::NameTab);
    typeLetters("b");
    key(0xDE, U'ä');
    ASSERT_EQ(selectedName(), "Bäcker");
    EXPECT_FALSE(enabled(w::Dial));
    press(w::Dial);
    EXPECT_EQ(dialled.size(), 1u);
    typeLetters("e");
    ASSERT_EQ(selectedName(), "Becker");
    EXPECT_TRUE(enabled(w::Dial));
    // Off without rows.
    choose(w::CategoryChoice, "Leer");
    EXPECT_FALSE(enabled(w::Dial));
}

} // namespace
} // namespace addresstest

namespace addresstest {
namespace {

// The dial button is on only for a number that dials: a note after the
// number, apart from it by a blank, stays behind and the switchboard is
// dialled; a text with no number in front leaves the button off.
TEST_F(MarkedAddresses, TheDialButtonIsOnOnlyForANumberItDials)
{
    std::vector<std::string> dialled;
    runtime::platform::ScopedAddressOpener opener{[&dialled](const QUrl& url) {
        dialled.push_back(url.toString().toStdString());
        return true;
    }};
    fill(false);
    const struct {
        std::int32_t number;
        const char* name;
        const char* tel;
        const char* dialled; // nullptr: the button is off
    } cases[] = {
        {1, "Anker", "0711 9999 App. 12", "tel:07119999"},
        {2, "Berger", "0711 / 8888 (Zentrale)", "tel:07118888"},
        {3, "Conrad", "siehe Notiz", nullptr},
        {4, "Dorn", "12; 13", nullptr},
    };
    std::vector<std::function<void(core::Adressen&)>> records;
    for (const auto& c : cases)
        records.push_back([&c](core::Adressen& r) {
            r.ADRESSNR = c.number;
            r.NAME = c.name;
            r.TEL = c.tel;
        });
    station.add<core::Adressen>(records);
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tel);
        for (int typed = 0; typed < 3; ++typed)
            key(keys::Backspace);
        typeLetters(std::string(1, c.name[0]));
        ASSERT_EQ(selectedName(), c.name);
        EXPECT_EQ(enabled(w::Dial), c.dialled != nullptr);
        const std::size_t before = dialled.size();
        press(w::Dial);
        if (c.dialled) {
            ASSERT_EQ(dialled.size(), before + 1);
            EXPECT_EQ(dialled.back(), c.dialled);
        } else {
            EXPECT_EQ(dialled.size(), before);
        }
    }
}

} // namespace
} // namespace addresstest
