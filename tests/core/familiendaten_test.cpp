// The owner form "Setup" on real table files: the record created on first
// use, the state drop list, two stations changing the record, what its
// closing writes (the field with the focus included, typed with real keys),
// and untouched forms that write nothing.
#include "core/familiendaten.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "core/datenames.h"
#include "core/forms/controls.h"
#include "core/forms/recordform.h"
#include "core/shippedtables.h"
#include "integrity_fixture.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"

namespace integritytest {
namespace {

namespace ui = runtime::ui;
namespace of = core::OwnerForm;

std::filesystem::path shippedDataDir()
{
    return std::filesystem::path(KORV_SOURCE_DIR) / "data";
}

const std::string kCollision38 = "Record Was Not Updated: This record was changed by another station. Those changes "
                                 "will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes.";
const std::string kCollision15 = "Update Operation Error: This record was changed by another station.";

struct OwnerForms : TableFixture {
    core::DateNameStore savedNames = core::dateNames();
    testsupport::WindowDriver driver;

    // One started form: its window, whether it has ended and what it handed back.
    struct Started {
        ui::Window* window = nullptr;
        bool done = false;
        int response = -1;
    };
    std::vector<std::unique_ptr<Started>> started;

    OwnerForms() { core::makeShippedTables(shippedDataDir().string(), dir.path().string()); }
    ~OwnerForms() override { core::dateNames() = savedNames; }

    // Starts the form on a thread of its own, as the frame does (with
    // `request` as a caller might leave it), and waits for its window.
    Started& start(int request = 0)
    {
        started.push_back(std::make_unique<Started>());
        Started& form = *started.back();
        const int thread = driver.start([&form, request] {
            form.response = CallForm(request, core::FamilienDaten);
            form.done = true;
        });
        // The form's window is the one on its own thread: a window of an
        // earlier form may have gone and left its address to the new one.
        const auto window = [thread]() -> ui::Window* {
            for (ui::RuntimeThread* t : ui::Scheduler::instance().threads())
                if (t->number() == thread)
                    for (ui::Window* w : t->windows())
                        if (w->decl().label == core::QuickWindowLabel)
                            return w;
            return nullptr;
        };
        driver.runUntil([&] { return window() != nullptr; });
        driver.settle();
        form.window = window();
        return form;
    }
    bool finished(Started& form) { return driver.runUntil([&] { return form.done; }); }

    // The user brings the form's window to the front and clicks into a field.
    void clickInto(ui::Window& window, int control)
    {
        window.topLevel()->activateWindow();
        ASSERT_TRUE(driver.runUntil([&] { return QApplication::activeWindow() == window.topLevel()->window(); }));
        QWidget* field = window.control(control)->widget();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
        ASSERT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(window, control); }));
        driver.settle();
    }
    // Keys typed where the focus is, each given its time as a person types.
    void keys(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        driver.settle();
    }
    void key(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        driver.settle();
    }
    static void click(ui::Window& window, int button)
    {
        QTest::mouseClick(window.control(button)->widget(), Qt::LeftButton);
    }

    static std::string shown(ui::Window& window, int control)
    {
        QWidget* widget = window.control(control)->widget();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text().toStdString();
        if (auto* box = qobject_cast<QComboBox*>(widget))
            return box->currentIndex() >= 0 ? box->currentText().toStdString()
                                            : box->placeholderText().toStdString();
        return {};
    }

    // The owner records as stored: "SYSID|ANREDE|NAME|BUNDESLAND|EURODM" each.
    static std::vector<std::string> owners()
    {
        std::vector<std::string> rows;
        const auto ids = column(TableId::Familie, "SYSID");
        const auto anrede = column(TableId::Familie, "ANREDE");
        const auto names = column(TableId::Familie, "NAME");
        const auto states = column(TableId::Familie, "BUNDESLAND");
        const auto euro = column(TableId::Familie, "EURODM");
        for (std::size_t i = 0; i < ids.size(); ++i)
            rows.push_back(ids[i] + "|" + anrede[i] + "|" + names[i] + "|" + states[i] + "|" + euro[i]);
        return rows;
    }
    void storeOwner(const FieldValues& values) { add(TableId::Familie, values); }
    // Another workstation saves the owner record with this name.
    static void otherStationRenames(const std::string& name)
    {
        OtherStation other;
        other([&](Tables& o) {
            st::TableFile& file = o.file(TableId::Familie);
            ASSERT_EQ(file.open(SharedOpenMode), 0);
            file.set();
            ASSERT_EQ(file.next(), 0);
            o.FAM.NAME = name;
            ASSERT_EQ(file.put(), 0);
            file.close();
        });
    }
    // A form on a stored owner "Erst" whose name the user edits to "Meins"
    // while another station renames the owner to "Anders".
    Started& editWhileAnotherStationRenames()
    {
        storeOwner({{"NAME", "Erst"}, {"BUNDESLAND", "Bayern"}});
        Started& form = start();
        EXPECT_NE(form.window, nullptr);
        if (form.window) {
            driver.type(*form.window, of::Name, "Meins");
            driver.settle();
        }
        otherStationRenames("Anders");
        return form;
    }
    void replaceStates(const std::vector<const char*>& states)
    {
        ASSERT_NE(st::TableFile::remove("LSTPARAM.TPS"), st::FileIsAlreadyLocked);
        for (const char* state : states)
            add(TableId::LstParam, {{"BUNDESLAND", state}});
    }
};

TEST_F(OwnerForms, TheFirstStartCreatesTheRecordWithTheFirstStateWhateverTheRequest)
{
    // Started with a delete request it still opens the record for change.
    Started& form = start(DeleteRecord);
    ASSERT_NE(form.window, nullptr);
    EXPECT_EQ(runtime::valueToText(form.window->property(0, ui::Property::Title)), "Setup");
    // Stored before the user presses anything.
    EXPECT_EQ(owners(), std::vector<std::string>{"0|Herr|||1"});
    EXPECT_EQ(shown(*form.window, of::SysId), "0");
    EXPECT_EQ(shown(*form.window, of::Anrede), "Herr");
    EXPECT_EQ(shown(*form.window, of::Bundesland), "Baden-Württemberg");
    EXPECT_EQ(form.window->choice(of::Bundesland), 1);
    EXPECT_EQ(shown(*form.window, of::Name), "");
    EXPECT_FALSE(form.window->control(of::SysId)->isEnabled());

    driver.closeBox(*form.window);
    ASSERT_TRUE(finished(form));
    EXPECT_EQ(form.response, RequestCancelled);
    // The state was the form's own choice: untouched, it wrote nothing; no second record.
    EXPECT_EQ(owners(), std::vector<std::string>{"0|Herr|||1"});
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());

    // A second start shows the stored record and adds none.
    Started& again = start();
    ASSERT_NE(again.window, nullptr);
    EXPECT_EQ(shown(*again.window, of::Bundesland), "Baden-Württemberg");
    driver.press(*again.window, of::Ok);
    ASSERT_TRUE(finished(again));
    EXPECT_EQ(again.response, RequestCancelled);
    EXPECT_EQ(owners().size(), 1u);
}

// Another station's commit keeps the owner table busy for longer than the
// form's opening read may wait. Only an empty table lacks the record: the form
// makes no second one, shows the read's error, closes at once and writes
// nothing over the stored record.
TEST_F(OwnerForms, AnOpeningReadThatFailsMakesNoRecordAndWritesNothing)
{
    storeOwner({{"NAME", "Erst"}, {"BUNDESLAND", "Bayern"}});
    const std::vector<std::string> stored = owners();
    // A halt ends the form's thread instead of the test process.
    struct HaltCaught {
        bool halted = false;
        HaltCaught() { ui::setHaltHandler([this](int) { halted = true; }); }
        ~HaltCaught() { ui::setHaltHandler({}); }
    } halt;
    bool tableOpen = false, go = false, done = false;
    driver.start([&] {
        // The form's thread has the table open already, as after an earlier form.
        AcquireTable(TableId::Familie);
        tableOpen = true;
        ui::Scheduler::instance().waitUntil([&] { return go; });
        CallForm(ChangeRecord, core::FamilienDaten);
        ReleaseTable(TableId::Familie);
        done = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return tableOpen; }));
    {
        LockingProcess busy({LockingProcess::fileBusy("FAMILY.TPS")});
        ASSERT_TRUE(busy.locked());
        go = true;
        ui::Scheduler::instance().schedule();
        ASSERT_TRUE(driver.runUntil([&] { return done || !boxes().empty(); }));
    }
    ASSERT_TRUE(driver.runUntil([&] { return done; })) << ::testing::PrintToString(boxes());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Record Retrieval Error: Error: (File Is Already Locked (32)) "
                                                "attempting to access a record from the Familie file.  Returning "
                                                "to previous window."});
    EXPECT_EQ(owners(), stored);
    EXPECT_FALSE(halt.halted);
}

// What the form shows is what OK stores, also the first state it shows for
// a blank one; "Abbrechen" leaves an untouched record as it was.
TEST_F(OwnerForms, TheStateListSelectsTheStoredStateOrTakesTheFirstForABlankOne)
{
    const struct {
        const char* what;
        std::vector<const char*> states;
        const char* stored; // nullptr: no owner record yet
        int selected;
        const char* shownState;
        int button;
        const char* storedAfter;
    } cases[] = {
        {"no record yet, Abbrechen", {"Hessen", "Bayern", "Berlin"}, nullptr, 1, "Bayern", of::Cancel, ""},
        {"no record yet, OK", {"Hessen", "Bayern", "Berlin"}, nullptr, 1, "Bayern", of::Ok, "Bayern"},
        {"blank state, Abbrechen", {"Hessen", "Bayern", "Berlin"}, "", 1, "Bayern", of::Cancel, ""},
        {"blank state, OK", {"Hessen", "Bayern", "Berlin"}, "", 1, "Bayern", of::Ok, "Bayern"},
        {"listed state", {"Hessen", "Bayern", "Berlin"}, "Hessen", 3, "Hessen", of::Ok, "Hessen"},
        {"state not listed", {"Hessen", "Bayern"}, "Atlantis", 0, "Atlantis", of::Ok, "Atlantis"},
        {"no states at all", {}, "Hessen", 0, "Hessen", of::Ok, "Hessen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(st::TableFile::remove("FAMILY.TPS"), st::FileIsAlreadyLocked);
        replaceStates(c.states);
        if (c.stored)
            storeOwner({{"SYSID", std::int64_t(7)}, {"NAME", "Wagner"}, {"BUNDESLAND", c.stored}});
        Started& form = start();
        ASSERT_NE(form.window, nullptr);
        EXPECT_EQ(form.window->choice(of::Bundesland), c.selected);
        EXPECT_EQ(shown(*form.window, of::Bundesland), c.shownState);
        if (c.stored) {
            EXPECT_EQ(shown(*form.window, of::SysId), "7");
            EXPECT_EQ(shown(*form.window, of::Name), "Wagner");
        }
        driver.press(*form.window, c.button);
        ASSERT_TRUE(finished(form));
        EXPECT_EQ(column(TableId::Familie, "BUNDESLAND"), std::vector<std::string>{c.storedAfter});
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

TEST_F(OwnerForms, EveryWayOfClosingWritesTheUsersEdits)
{
    for (int close : {of::Ok, of::Cancel, 0}) {
        SCOPED_TRACE(close);
        ASSERT_NE(st::TableFile::remove("FAMILY.TPS"), st::FileIsAlreadyLocked);
        storeOwner({{"NAME", "Erst"}, {"ANREDE", "Frau"}, {"BUNDESLAND", "Bayern"}});
        Started& form = start();
        ASSERT_NE(form.window, nullptr);
        driver.type(*form.window, of::Name, "Neu");
        driver.settle();
        driver.type(*form.window, of::Ort, "Mannheim");
        driver.settle();
        if (close)
            driver.press(*form.window, close);
        else
            driver.closeBox(*form.window);
        ASSERT_TRUE(finished(form));
        EXPECT_EQ(form.response, RequestCancelled);
        EXPECT_EQ(column(TableId::Familie, "NAME"), std::vector<std::string>{"Neu"});
        EXPECT_EQ(column(TableId::Familie, "ORT"), std::vector<std::string>{"Mannheim"});
        EXPECT_EQ(column(TableId::Familie, "ANREDE"), std::vector<std::string>{"Frau"});
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

TEST_F(OwnerForms, ClosingUnchangedLeavesWhatAnotherStationSavedMeanwhile)
{
    for (int close : {of::Ok, of::Cancel, 0}) {
        SCOPED_TRACE(close);
        ASSERT_NE(st::TableFile::remove("FAMILY.TPS"), st::FileIsAlreadyLocked);
        storeOwner({{"NAME", "Erst"}, {"BUNDESLAND", "Bayern"}});
        Started& form = start();
        ASSERT_NE(form.window, nullptr);
        otherStationRenames("Anders");
        if (close)
            driver.press(*form.window, close);
        else
            driver.closeBox(*form.window);
        ASSERT_TRUE(finished(form));
        EXPECT_EQ(column(TableId::Familie, "NAME"), std::vector<std::string>{"Anders"});
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

TEST_F(OwnerForms, AnEditClosedAfterAnotherStationsChangeReportsItInsteadOfOverwriting)
{
    Started& form = editWhileAnotherStationRenames();
    ASSERT_NE(form.window, nullptr);
    driver.press(*form.window, of::Cancel);
    ASSERT_TRUE(finished(form));
    EXPECT_EQ(boxes(), std::vector<std::string>{kCollision15});
    EXPECT_EQ(column(TableId::Familie, "NAME"), std::vector<std::string>{"Anders"});
}

TEST_F(OwnerForms, TwoStationsChangingTheRecordMeetMessage38AndTheHistoryKey)
{
    storeOwner({{"NAME", "Erst"}, {"VORNAME", "Eva"}, {"BUNDESLAND", "Bayern"}});
    Started& first = start();
    Started& second = start();
    ASSERT_NE(first.window, nullptr);
    ASSERT_NE(second.window, nullptr);
    ASSERT_NE(first.window, second.window);

    driver.type(*first.window, of::Name, "Anna");
    driver.settle();
    driver.press(*first.window, of::Ok);
    ASSERT_TRUE(finished(first));
    EXPECT_EQ(column(TableId::Familie, "NAME"), std::vector<std::string>{"Anna"});

    driver.type(*second.window, of::Name, "Bernd");
    driver.settle();
    driver.type(*second.window, of::Vorname, "Bert");
    driver.settle();
    driver.press(*second.window, of::Ok);
    ASSERT_TRUE(driver.runUntil([&] { return !boxes().empty(); }));
    driver.settle();
    EXPECT_EQ(boxes(), std::vector<std::string>{kCollision38});
    EXPECT_FALSE(second.done);
    EXPECT_EQ(shown(*second.window, of::Name), "Anna");
    EXPECT_EQ(shown(*second.window, of::Vorname), "Eva");

    // The history key brings back the name only.
    ui::EventDetails history;
    history.keyCode = ui::KeyCodes::HistoryKey;
    driver.post(*second.window, ui::EVENT::AlertKey, of::Name, history);
    driver.settle();
    EXPECT_EQ(shown(*second.window, of::Name), "Bernd");
    EXPECT_EQ(shown(*second.window, of::Vorname), "Eva");
    driver.press(*second.window, of::Ok);
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(column(TableId::Familie, "NAME"), std::vector<std::string>{"Bernd"});
    EXPECT_EQ(column(TableId::Familie, "VORNAME"), std::vector<std::string>{"Eva"});
    EXPECT_EQ(boxes().size(), 1u) << ::testing::PrintToString(boxes());
}

TEST_F(OwnerForms, ClosingUnchangedAfterACollisionKeepsTheOtherStationsVersion)
{
    Started& form = editWhileAnotherStationRenames();
    ASSERT_NE(form.window, nullptr);
    driver.press(*form.window, of::Ok);
    ASSERT_TRUE(driver.runUntil([&] { return !boxes().empty(); }));
    driver.settle();
    EXPECT_EQ(shown(*form.window, of::Name), "Anders");
    // The form now holds the other station's record: leaving it writes nothing.
    otherStationRenames("Dritte");
    driver.closeBox(*form.window);
    ASSERT_TRUE(finished(form));
    EXPECT_EQ(column(TableId::Familie, "NAME"), std::vector<std::string>{"Dritte"});
    EXPECT_EQ(boxes(), std::vector<std::string>{kCollision38});
}

// Typed with real keys, the focus left in "Strasse": every way of leaving the
// form writes both fields, Esc as "Abbrechen" does.
TEST_F(OwnerForms, EveryWayOfLeavingTakesTheFieldThatHasTheFocus)
{
    const char* const ways[] = {"Esc", "Abbrechen", "OK", "close box", "frame closing"};
    for (const std::string way : ways) {
        SCOPED_TRACE(way);
        ASSERT_NE(st::TableFile::remove("FAMILY.TPS"), st::FileIsAlreadyLocked);
        storeOwner({{"NAME", "Erst"}, {"STRASSE", "Weg"}, {"BUNDESLAND", "Bayern"}});
        Started& form = start();
        ASSERT_NE(form.window, nullptr);
        ui::Window& window = *form.window;
        clickInto(window, of::Name);
        key(Qt::Key_End);
        keys("X");
        key(Qt::Key_Tab);
        ASSERT_TRUE(testsupport::hasKeyboardFocus(window, of::Strasse));
        key(Qt::Key_End);
        keys("c");
        driver.settle();
        if (way == "Esc")
            key(Qt::Key_Escape);
        else if (way == "Abbrechen")
            click(window, of::Cancel);
        else if (way == "OK")
            click(window, of::Ok);
        else if (way == "close box")
            window.topLevel()->close();
        else
            driver.post(window, ui::EVENT::CloseDown);
        ASSERT_TRUE(finished(form));
        EXPECT_EQ(column(TableId::Familie, "NAME"), std::vector<std::string>{"ErstX"});
        EXPECT_EQ(column(TableId::Familie, "STRASSE"), std::vector<std::string>{"Wegc"});
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

// Two stations open the form on a new folder: an untouched form left with
// "Abbrechen" writes nothing, OK stores the state both forms show, and
// neither meets a collision (the second OK finds stored what it would
// store); a change of one is stored and the other's untouched form leaves it.
TEST_F(OwnerForms, TwoStationsLeavingTheirFormsMeetNoCollisionAndOkStoresTheStateShown)
{
    const struct {
        const char* what;
        const char* firstTypes; // into Name, nullptr: untouched
        int firstButton;
        int secondButton;
        const char* storedName;
        const char* storedState;
    } cases[] = {
        {"both Abbrechen", nullptr, of::Cancel, of::Cancel, "", ""},
        {"both OK", nullptr, of::Ok, of::Ok, "", "Baden-Württemberg"},
        {"the second OK", nullptr, of::Cancel, of::Ok, "", "Baden-Württemberg"},
        {"the first edits", "Meins", of::Cancel, of::Cancel, "Meins", "Baden-Württemberg"},
        {"the first saves an edit", "Meins", of::Ok, of::Cancel, "Meins", "Baden-Württemberg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(st::TableFile::remove("FAMILY.TPS"), st::FileIsAlreadyLocked);
        Started& first = start();
        ASSERT_NE(first.window, nullptr);
        if (c.firstTypes) {
            clickInto(*first.window, of::Name);
            keys(c.firstTypes);
        }
        // The second station opens its form while the first one's is open.
        Started& second = start();
        ASSERT_NE(second.window, nullptr);
        EXPECT_EQ(shown(*first.window, of::Bundesland), "Baden-Württemberg");
        EXPECT_EQ(shown(*second.window, of::Bundesland), "Baden-Württemberg");
        click(*first.window, c.firstButton);
        ASSERT_TRUE(finished(first));
        click(*second.window, c.secondButton);
        ASSERT_TRUE(finished(second)) << ::testing::PrintToString(boxes());
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        EXPECT_EQ(owners(), std::vector<std::string>{"0|Herr|" + std::string(c.storedName) + "|"
                                                     + std::string(c.storedState) + "|1"});
    }
}

} // namespace
} // namespace integritytest
