// The application frame: its status bar and timer, its placement, the
// windows it starts and closing it with windows still open.
#include "core/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <string>
#include <vector>

#include "core/forms/procedure.h"
#include "core/information.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "frame_fixture.h"
#include "runtime/platform/addresses.h"
#include "runtime/text/characters.h"
#include "runtime/text/clock.h"
#include "runtime/text/dates.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/printerdialog.h"

namespace {

using namespace core;
using frametest::FrameTest;
namespace ui = runtime::ui;
namespace fc = FrameControl;
namespace tx = runtime::text;

// The cases show the rule: a declared interval from 1 to 100 is used as it stands, while 0, a
// negative value or anything above 100 becomes 100. By the clock tests below, where advancing 100
// moves the time one second, the frame therefore ticks at least once a second.
TEST(FrameTimer, KeepsTheFrameTickingAtLeastOnceASecond)
{
    struct Case {
        int declared;
        int used;
    };
    // Streaming c.declared names the failing case in the message, since every case runs the same
    // check.
    for (const Case c : {Case{0, 100}, Case{500, 100}, Case{50, 50}, Case{1, 1}, Case{100, 100}, Case{101, 100},
                         Case{-5, 100}})
        EXPECT_EQ(FrameTimerInterval(c.declared), c.used) << c.declared;
}

// DayName takes the day number modulo 7 with Sunday at 0, so day 9 gives 9 % 7 = 2, which is
// "Tuesday".
TEST(FrameStatusTexts, DayNameFollowsTheDayNumberWithSundayAtZero)
{
    const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Fourteen days cover two full weeks, so the wrap from 6 (Saturday) back to 7 (Sunday) is
    // checked too.
    for (int day = 0; day < 14; ++day)
        EXPECT_EQ(DayName(day), names[day % 7]) << day;
    // 28 December 1800, the day numbered 0, was a Sunday.
    EXPECT_EQ(tx::date(12, 28, 1800), 0);
    EXPECT_EQ(DayName(tx::date(12, 28, 1800)), "Sunday");
}

// DayAndDateText writes the day name padded to nine places and then clipped before the comma, so
// "Friday" loses its padding. The date follows as day/month/year with two-digit day and month:
// month 12, day 11, 2026 gives "11/12/2026".
TEST(FrameStatusTexts, ZoneThreeClipsTheNameBeforeTheComma)
{
    struct Case {
        int month, day, year;
        const char* text;
    };
    const Case cases[] = {
        {12, 11, 2026, "Friday, 11/12/2026"},   // padded name, clipped
        {12, 9, 2026, "Wednesday, 09/12/2026"}, // a name that fills all nine places
        {1, 1, 1801, "Thursday, 01/01/1801"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayAndDateText(tx::date(c.month, c.day, c.year)), c.text);
    // TimeText pads hours, minutes and seconds to two digits each: 9, 5, 7 gives "09:05:07".
    EXPECT_EQ(TimeText(tx::timeOf(9, 5, 7)), "09:05:07");
}

// Compares MainWindowDecl control by control, in declared order, with the table below, and matches
// each control to the start item that carries its number.
TEST(FrameDeclaration, MenuBarAndToolbarRowByRow)
{
    using A = ui::StandardAction;
    using K = ui::ControlKind;
    // One expected control. number is the negative control number; parent is the number of the
    // menu it sits in, 0 at top level; stack is the stack size of the started procedure, 0 when
    // nothing is started.
    struct Row {
        int number;
        K kind;
        int parent;
        const char* text;
        const char* message;
        const char* tip;
        const char* icon;
        A action;
        bool separatorBefore;
        const char* starts; // procedure STARTed on Accepted, "" none
        std::size_t stack;
    };
    // Left to right, top to bottom, as the frame shows them.
    const Row rows[] = {
        {-1, K::Menu, 0, "&Datei", "", "", "", A::None, false, "", 0},
        {-2, K::MenuItem, -1, "&Drucker einrichten", "Setup Printer", "", "", A::PrintSetup, true, "", 0},
        {-3, K::MenuItem, -1, "B&eenden", "", "", "", A::Close, true, "", 0},
        {-4, K::Menu, 0, "&Tabellen", "", "", "", A::None, false, "", 0},
        {-5, K::MenuItem, -4, "Adress-Tabelle (&Master)", "", "", "", A::None, false, "AdressMaster", 25000},
        {-6, K::MenuItem, -4, "Adress-Tabelle (&Standard)", "", "", "", A::None, false, "BrowseAdressen", 25000},
        {-7, K::MenuItem, -4, "Mit&arbeiter (Read only)", "", "", "", A::None, true, "BrowseMitarbeiter", 25000},
        {-8, K::MenuItem, -4, "Adress-&Kategorien", "", "", "", A::None, true, "BrowseAdressKategorie", 25000},
        {-9, K::MenuItem, -4, "An&rede", "", "", "", A::None, false, "BrowseAnrede", 25000},
        {-10, K::MenuItem, -4, "&Titel", "", "", "", A::None, false, "BrowseTitel", 25000},
        {-11, K::MenuItem, -4, "Benuzter-Definierte Felder", "", "", "", A::None, false, "BrowseBenutzerfelder", 25000},
        {-12, K::Menu, 0, "&Fenster", "", "", "", A::WindowList, false, "", 0},
        {-13, K::MenuItem, -12, "&Kacheln", "", "", "", A::Tile, false, "", 0},
        {-14, K::MenuItem, -12, "&Stapeln", "", "", "", A::Cascade, false, "", 0},
        {-15, K::MenuItem, -12, "&Icons anordnen", "", "", "", A::ArrangeIcons, false, "", 0},
        {-16, K::Menu, 0, "&Hilfe", "Windows Help", "", "", A::None, false, "", 0},
        // Both help items open our own help window (checked below), "&Suchen" does nothing.
        {-17, K::MenuItem, -16, "&Inhalt", "", "", "", A::None, false, "", 0},
        {-18, K::MenuItem, -16, "&Suchen", "", "", "", A::None, false, "", 0},
        {-19, K::MenuItem, -16, "&Hilfe über Hilfe", "", "", "", A::None, true, "", 0},
        {-20, K::MenuItem, -16, "Über Tarvo Adress", "", "", "", A::None, true, "InformationWindow", 10000},
        {-21, K::ToolbarItem, 0, "", "", "Tarvo Adress 2000 beenden", "C:\\ICONS\\EXIT2.ICO", A::Close, false, "", 0},
        {-22, K::ToolbarItem, 0, "", "", "Weitere Tarvo Programme downloaden", "Network.ico", A::None, false, "Download",
         25000},
        {-23, K::ToolbarItem, 0, "", "", "Master Adress-Tabelle", "Address3.ico", A::None, false, "AdressMaster", 25000},
        {-24, K::ToolbarItem, 0, "", "", "Besuchen Sie unsere Hompage", "Internet.ico", A::None, false, "", 0},
        {-25, K::ToolbarItem, 0, "", "", "Benutzer definierte  Felder", "Cube1.ico", A::None, false,
         "BrowseBenutzerfelder", 25000},
        {-26, K::ToolbarItem, 0, "", "", "Tabelle Adresskategorien", "Category.ico", A::None, false,
         "BrowseAdressKategorie", 25000},
        {-27, K::ToolbarItem, 0, "", "", "Tabelle Anrede", "Pencil3.ico", A::None, false, "BrowseAnrede", 25000},
        {-28, K::ToolbarItem, 0, "", "", "Programm- Autor- Information", "Info.ico", A::None, false,
         "InformationWindow", 25000},
        {-29, K::ToolbarItem, 0, "", "", "Eigene Anschrift", "Home1.ico", A::None, false, "FamilienDaten", 25000},
        {-30, K::ToolbarItem, 0, "", "", "Adress-Tabelle", "PHONE3.ICO", A::None, false, "BrowseAdressen", 25000},
        {-31, K::ToolbarItem, 0, "", "", "Mitarbeiter-Tabelle", "Man1.ico", A::None, false, "BrowseMitarbeiter", 25000},
        {-32, K::ToolbarItem, 0, "", "", "Tabelle Titel", "Shield1.ico", A::None, false, "BrowseTitel", 25000},
    };
    // The declaration is built afresh by each call, so reading it here tests what the frame will
    // be opened with.
    const ui::WindowDecl decl = MainWindowDecl();
    EXPECT_EQ(decl.title, "  Korvindal 2000  V4.0");
    EXPECT_EQ(decl.icon, "Network3.ico");
    EXPECT_EQ(decl.at.width, 414);
    EXPECT_EQ(decl.at.height, 268);
    // The declared timer is 0. FrameTimerInterval turns that into 100, which is why the running
    // frame reports a Timer of 100 further down.
    EXPECT_EQ(decl.timer, 0);
    // Four status zones; DayAndDateZone and TimeZone, read in the later tests, index into these.
    EXPECT_EQ(decl.statusZones, (std::vector<int>{-1, 80, 120, 45}));
    // Asserting the size first keeps the indexed loop from reading past the end of decl.controls.
    ASSERT_EQ(decl.controls.size(), std::size(rows));
    std::size_t starting = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const ui::ControlDecl& c = decl.controls[i];
        SCOPED_TRACE(row.number);
        EXPECT_EQ(c.number, row.number);
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_EQ(c.parent, row.parent);
        EXPECT_EQ(c.text, row.text);
        EXPECT_EQ(c.message, row.message);
        EXPECT_EQ(c.tip, row.tip);
        EXPECT_EQ(c.icon, row.icon);
        EXPECT_EQ(c.action, row.action);
        EXPECT_EQ(c.has(ui::SeparatorBefore), row.separatorBefore);
        // The search keeps the last item with a matching control number, so a duplicate item would
        // show up as a wrong procedure or as a count mismatch.
        const FrameStartItem* start = nullptr;
        for (const FrameStartItem& item : FrameStartItems())
            if (item.control == row.number)
                start = &item;
        // An empty starts string means the control must have no start item; continue leaves such
        // rows out of the count.
        if (*row.starts == 0) {
            EXPECT_EQ(start, nullptr);
            continue;
        }
        ++starting;
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->procedure, row.starts);
        EXPECT_EQ(start->stackSize, row.stack);
    }
    EXPECT_EQ(FrameStartItems().size(), starting);
}

// Registers test windows with the frame for one test and removes them after it.
struct Registered {
    explicit Registered(std::string name, std::function<void()> procedure) : name_(std::move(name))
    {
        RegisterFrameWindow(name_, std::move(procedure));
    }
    ~Registered() { RegisterFrameWindow(name_, {}); }
    std::string name_;
};

// Builds an MDI child declaration whose label and title are both the given text, at the default
// position with size 160 by 80. Because the label is the given text, windows(label) can find the
// window.
ui::WindowDecl childWindow(const std::string& label)
{
    ui::WindowDecl decl;
    decl.label = label;
    decl.kind = ui::WindowKind::MdiChild;
    decl.title = label;
    decl.at = {ui::Default, ui::Default, 160, 80};
    return decl;
}

// Tests that run the real frame through Main and look at what Main left behind once it returned.
class FrameWindow : public FrameTest {
protected:
    // Runs Main on a runtime thread of its own; `ended` is set when it returned.
    ui::Window* startFrame()
    {
        // Reset so that a second startFrame within one test waits for the second Main rather than
        // the first.
        ended = false;
        // The values after Main are stored before ended is set, so a test that waited for ended
        // can read all three.
        driver.start([this] {
            Main();
            responseAfter = requests().GlobalResponse;
            familieUsersAfter = tables().useCounter(TableId::Familie);
            familieOpenAfter = tables().file(TableId::Familie).isOpen();
            ended = true;
        });
        // Returns the frame once a window labelled P1$APPFRAME appears. Callers assert it is not
        // null before using it.
        return driver.waitForWindow("P1$APPFRAME");
    }

    // Ends the frame through a control, Quit unless another is given, and requires that Main has
    // returned.
    void quit(ui::Window& frame, int control = fc::Quit)
    {
        driver.press(frame, control);
        ASSERT_TRUE(driver.runUntil([&] { return ended; }));
    }

    bool ended = false;
    // The starting values differ from the values the tests expect, so a Main that never got this
    // far fails the checks instead of passing them.
    int responseAfter = -1;
    int familieUsersAfter = -1;
    bool familieOpenAfter = true;
};

// The test clock starts one tick before midnight, at 23:59:59 with 50 in the last field, so the
// next timer tick moves both the time and the date zone into the next day.
TEST_F(FrameWindow, StatusBarShowsDayDateAndTimeAndFollowsTheTimer)
{
    tx::ScopedTestClock clock(tx::LocalDateTime{2026, 12, 10, 23, 59, 59, 50});
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->topLevel()->windowTitle().toStdString(), "  Korvindal 2000  V4.0");
    // 100, not the declared 0, because FrameTimerInterval is applied.
    EXPECT_EQ(number(*frame, ui::Property::Timer), 100);
    EXPECT_EQ(frame->statusText(DayAndDateZone).toStdString(), "Thursday, 10/12/2026");
    EXPECT_EQ(frame->statusText(TimeZone).toStdString(), "23:59:59");

    // Past midnight: the next tick writes the new day into zone 3.
    tx::advanceTestClock(100);
    // fireTimer only starts a tick. The runUntil waits until the frame has handled it before the
    // zones are read.
    frame->fireTimer();
    ASSERT_TRUE(driver.runUntil([&] { return frame->statusText(TimeZone) == "00:00:00"; }));
    EXPECT_EQ(frame->statusText(DayAndDateZone).toStdString(), "Friday, 11/12/2026");
    quit(*frame);
}

// The frame's size and position are written to the Main section of vmormin.ini when it ends, and
// read back on the next start.
TEST_F(FrameWindow, PlacementSavedUnderMainAndRestoredAndTheOwnerTableReleased)
{
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    driver.settle();
    frame->setProperty(0, ui::Property::X, std::int64_t(90));
    frame->setProperty(0, ui::Property::Y, std::int64_t(60));
    frame->setProperty(0, ui::Property::Width, std::int64_t(700));
    frame->setProperty(0, ui::Property::Height, std::int64_t(500));
    // X and Y are read back after they are set, so the stored values are compared with what the
    // window reports rather than with 90 and 60.
    const int x = number(*frame, ui::Property::X);
    const int y = number(*frame, ui::Property::Y);
    // Ends through the button rather than the menu item, so the placement is checked on that path.
    quit(*frame, fc::QuitButton);

    EXPECT_EQ(setting("Main", "Maximize"), "No");
    EXPECT_EQ(setting("Main", "XPosit"), std::to_string(x));
    EXPECT_EQ(setting("Main", "YPosit"), std::to_string(y));
    EXPECT_EQ(setting("Main", "Width"), "700");
    EXPECT_EQ(setting("Main", "Height"), "500");
    // Once Main has returned, the owner table Familie has no users left and is closed, yet its
    // file stays in the working folder.
    EXPECT_EQ(responseAfter, RequestCancelled);
    EXPECT_EQ(familieUsersAfter, 0);
    EXPECT_FALSE(familieOpenAfter);
    EXPECT_TRUE(std::filesystem::exists("FAMILY.TPS"));

    // The second start reads the settings that the first run wrote.
    frame = startFrame();
    ASSERT_NE(frame, nullptr);
    driver.settle();
    // Setting the position one coordinate at a time moves a window by its
    // border width today; the restored place stays within that.
    EXPECT_NEAR(number(*frame, ui::Property::X), x, 8);
    EXPECT_NEAR(number(*frame, ui::Property::Y), y, 8);
    EXPECT_EQ(number(*frame, ui::Property::Width), 700);
    EXPECT_EQ(number(*frame, ui::Property::Height), 500);
    // Ends through the close box this time, a third way of leaving Main.
    driver.closeBox(*frame);
    ASSERT_TRUE(driver.runUntil([&] { return ended; }));
}

// Starts two anrede lists and the information window, then quits the frame. Each list's closing
// routine must run, release its table and store its own placement.
TEST_F(FrameWindow, ClosingTheFrameRunsTheClosingRoutineOfEveryOpenWindow)
{
    struct Closing {
        int thread;
        int usersAfter;
    };
    std::vector<Closing> closings;
    Registered anrede("BrowseAnrede", [&] {
        {
            WindowProcedure procedure(childWindow("ANREDE"), {"BrowseAnrede", {TableId::Anrede}, 0});
            procedure.OpenProcedureWindow();
            while (procedure.accept()) {
            }
        }
        closings.push_back({ui::Scheduler::instance().current()->number(), tables().useCounter(TableId::Anrede)});
    });
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    // The menu item and the toolbar button both start BrowseAnrede, which gives two copies of the
    // list.
    driver.press(*frame, fc::Salutations);
    driver.press(*frame, fc::SalutationsButton);
    driver.press(*frame, fc::About);
    ASSERT_TRUE(driver.runUntil([&] { return windows("ANREDE").size() == 2 && windows("P1$WINDOW").size() == 1; }));
    // Each on a thread of its own, and none on the frame's.
    const std::vector<ui::Window*> lists = windows("ANREDE");
    EXPECT_NE(lists[0]->thread(), lists[1]->thread());
    EXPECT_NE(lists[0]->thread(), frame->thread());
    EXPECT_NE(windows("P1$WINDOW")[0]->thread(), frame->thread());

    quit(*frame);
    // Both copies recorded their closing, so quitting the frame reached each window before Main
    // returned.
    ASSERT_EQ(closings.size(), 2u);
    for (const Closing& c : closings)
        EXPECT_EQ(c.usersAfter, 0);
    EXPECT_FALSE(setting("BrowseAnrede", "Width").empty());
    EXPECT_FALSE(setting("Main", "Width").empty());
    // No runtime thread remains once the frame has ended.
    EXPECT_TRUE(ui::Scheduler::instance().threads().empty());
    EXPECT_TRUE(windows("P1$WINDOW").empty());
}

// A window that refuses to close keeps the frame open until the frame's
// next event; the frame then goes on as it was, maximised again.
TEST_F(FrameWindow, AWindowRefusingToCloseKeepsTheFrameOpenAsItWas)
{
    // One refusal: the first CloseDown is answered with cycle(), which keeps the window open, and
    // the next CloseDown lets it close.
    int refusals = 1;
    Registered stubborn("BrowseTitel", [&] {
        WindowProcedure procedure(childWindow("STUBBORN"), {});
        procedure.OpenProcedureWindow();
        while (procedure.accept())
            if (procedure.window().event() == ui::EVENT::CloseDown && refusals > 0) {
                --refusals;
                procedure.cycle();
            }
    });
    tx::ScopedTestClock clock(tx::LocalDateTime{2026, 12, 11, 8, 0, 0, 0});
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    driver.press(*frame, fc::Titles);
    ASSERT_NE(driver.waitForWindow("STUBBORN"), nullptr);
    // The frame is maximised before the refused quit, so the check afterwards can show that this
    // state survived.
    frame->setProperty(0, ui::Property::Maximize, std::int64_t(1));
    driver.settle();
    ASSERT_EQ(number(*frame, ui::Property::Maximize), 1);

    driver.press(*frame, fc::Quit);
    // Waits until the refusal has been used, then shows that the frame still handles its timer:
    // one tick moves 08:00:00 to 08:00:01 while Main has not ended.
    ASSERT_TRUE(driver.runUntil([&] { return refusals == 0; }));
    driver.settle();
    tx::advanceTestClock(100);
    frame->fireTimer();
    ASSERT_TRUE(driver.runUntil([&] { return frame->statusText(TimeZone) == "08:00:01"; }));
    EXPECT_FALSE(ended);
    EXPECT_EQ(windows("STUBBORN").size(), 1u);
    EXPECT_EQ(number(*frame, ui::Property::Maximize), 1);

    // This second quit meets no refusal, so the window closes and the maximised state is saved as
    // "Yes".
    quit(*frame);
    EXPECT_TRUE(windows("STUBBORN").empty());
    EXPECT_EQ(setting("Main", "Maximize"), "Yes");
}

// Each window the frame starts has its own record buffers and table states:
// the second copy of a list sees nothing of what the first one loaded.
TEST_F(FrameWindow, TwoCopiesOfOneWindowHaveTheirOwnBuffersAndTables)
{
    struct Seen {
        std::string name;
        bool open;
    };
    std::vector<Seen> atStart;
    Registered addresses("BrowseAdressen", [&] {
        // The value is clipped so that a padded empty field compares equal to "".
        atStart.push_back({std::string(runtime::text::clip(runtime::valueToText(tables().ANR.ANREDE.value()))),
                           tables().file(TableId::Anrede).isOpen()});
        WindowProcedure procedure(childWindow("ADRESSEN"), {"Adressen", {TableId::Anrede}, 0});
        procedure.OpenProcedureWindow();
        tables().ANR.ANREDE = "Frau";
        while (procedure.accept()) {
        }
    });
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    driver.press(*frame, fc::StandardTable);
    ASSERT_TRUE(driver.runUntil([&] { return windows("ADRESSEN").size() == 1; }));
    driver.press(*frame, fc::AddressesButton);
    ASSERT_TRUE(driver.runUntil([&] { return windows("ADRESSEN").size() == 2; }));
    ASSERT_EQ(atStart.size(), 2u);
    for (const Seen& seen : atStart) {
        EXPECT_EQ(seen.name, "");
        EXPECT_FALSE(seen.open);
    }
    quit(*frame);
}

// A start item is disabled exactly when no procedure is registered under its name. The declaration
// is built only after BrowseTitel has been registered, so the title items must come out enabled.
TEST_F(FrameWindow, ItemsOfWindowsNobodyBuiltYetAreDisabled)
{
    Registered titles("BrowseTitel", [] {
        WindowProcedure procedure(childWindow("TITEL"), {});
        procedure.OpenProcedureWindow();
        while (procedure.accept()) {
        }
    });
    const ui::WindowDecl decl = MainWindowDecl();
    // A control number missing from the declaration is reported as a failure and treated as not
    // disabled.
    auto disabled = [&](int number) {
        for (const ui::ControlDecl& c : decl.controls)
            if (c.number == number)
                return c.has(ui::Disabled);
        ADD_FAILURE() << "no control " << number;
        return false;
    };
    for (const FrameStartItem& item : FrameStartItems())
        EXPECT_EQ(disabled(item.control), !FrameWindowRegistered(item.procedure)) << item.procedure;
    EXPECT_FALSE(disabled(fc::Titles));
    EXPECT_FALSE(disabled(fc::TitlesButton));
    EXPECT_FALSE(disabled(fc::About));
    EXPECT_FALSE(disabled(fc::InformationButton));
    // BrowseAnrede is not registered in this test, so its menu item is disabled.
    EXPECT_TRUE(disabled(fc::Salutations));

    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    driver.settle(); // the frame has finished opening
    // The thread count is taken after the frame has settled, so any thread that a disabled item,
    // or the inert help search item, started by mistake would raise it.
    const int threads = ui::Scheduler::instance().runningThreads();
    driver.press(*frame, fc::Salutations);
    driver.press(*frame, fc::HelpSearch);
    driver.settle();
    EXPECT_EQ(ui::Scheduler::instance().runningThreads(), threads);
    // The enabled title button does start its window, which shows that the presses above were
    // handled at all.
    driver.press(*frame, fc::TitlesButton);
    EXPECT_NE(driver.waitForWindow("TITEL"), nullptr);
    quit(*frame);
}

TEST_F(FrameWindow, HomePageAndHelpWindow)
{
    std::vector<std::string> opened;
    // Routes address openings into opened instead of the platform. Returning true reports the
    // opening as done.
    runtime::platform::ScopedAddressOpener opener([&](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    });
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    // The home-page button shows its own cursor while the mouse is over it.
    const QToolButton* homeButton = nullptr;
    // The button is found by its tooltip, the text given in the declaration for control -24.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* tool = qobject_cast<QToolButton*>(widget);
            tool && tool->defaultAction() && tool->defaultAction()->toolTip() == "Besuchen Sie unsere Hompage")
            homeButton = tool;
    ASSERT_NE(homeButton, nullptr);
    EXPECT_EQ(homeButton->cursor().shape(), Qt::PointingHandCursor);

    driver.press(*frame, fc::HomePageButton);
    ASSERT_TRUE(driver.runUntil([&] { return !opened.empty(); }));
    // Exactly one address is opened, the one in HomePageAddress.
    EXPECT_EQ(opened, std::vector<std::string>{std::string(HomePageAddress)});

    // Both help items open the same HILFE window on a thread other than the frame's, and pressing
    // its control 2 closes it before the next item is tried.
    for (int item : {fc::HelpContents, fc::HelpOnHelp}) {
        driver.press(*frame, item);
        ui::Window* help = driver.waitForWindow("HILFE");
        ASSERT_NE(help, nullptr);
        EXPECT_NE(help->thread(), frame->thread());
        driver.press(*help, 2);
        ASSERT_TRUE(driver.runUntil([&] { return windows("HILFE").empty(); }));
    }
    // The two items open the same window, but the help texts for their two topics differ.
    EXPECT_NE(HelpText(HelpTopic::Contents), HelpText(HelpTopic::HelpOnHelp));
    quit(*frame);
}

// A menu chosen in the menu bar shows its status text while it is open, as
// its items show theirs: "&Hilfe" says "Windows Help".
TEST_F(FrameWindow, AMenuChosenInTheMenuBarShowsItsStatusText)
{
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    auto* main = qobject_cast<QMainWindow*>(frame->topLevel());
    ASSERT_NE(main, nullptr);
    auto* help = qobject_cast<QMenu*>(frame->control(fc::HelpMenu)->widget());
    ASSERT_NE(help, nullptr);
    const QRect title = main->menuBar()->actionGeometry(help->menuAction());
    ASSERT_FALSE(title.isEmpty());
    // The click lands at the centre of the title's geometry. The geometry was required to be
    // non-empty first, so the click hits the title.
    QTest::mouseClick(main->menuBar(), Qt::LeftButton, {}, title.center());
    ASSERT_TRUE(driver.runUntil([&] { return help->isVisible(); }));
    EXPECT_EQ(main->statusBar()->currentMessage(), "Windows Help");
    help->close();
    // Waits for the menu to close before quitting, so the frame does not end while its popup is
    // still open.
    ASSERT_TRUE(driver.runUntil([&] { return !help->isVisible(); }));
    quit(*frame);
}

// "Datei" -> "Drucker einrichten" shows the printer dialog with what is
// kept of it, the printers, and a button that says it takes the choice.
TEST_F(FrameWindow, PrinterSetupFromTheMenuOffersThePrintersAndTakesTheChoice)
{
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    ui::setDialogHook({}); // the dialog on screen
    frame->control(fc::PrinterSetup)->action()->trigger();
    ui::PrinterDialog* dialog = nullptr;
    // The dialog shows up asynchronously after the trigger, so the test polls for a visible
    // PrinterDialog.
    ASSERT_TRUE(driver.runUntil([&] { return (dialog = testsupport::visibleTopLevel<ui::PrinterDialog>()) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), "Drucker einrichten");
    auto* printers = dialog->findChild<QComboBox*>("printers");
    ASSERT_NE(printers, nullptr);
    // "PDF-Datei" is the last entry of the printer list, and the dialog has no spin boxes.
    EXPECT_EQ(printers->itemText(printers->count() - 1), "PDF-Datei");
    EXPECT_EQ(dialog->findChild<QPushButton*>("confirm")->text(), "&Übernehmen");
    EXPECT_TRUE(dialog->findChildren<QSpinBox*>().isEmpty());
    // The dialog is rejected, so no printer choice is taken, and the test waits for it to
    // disappear before quitting.
    dialog->reject();
    ASSERT_TRUE(driver.runUntil([&] { return testsupport::visibleTopLevel<ui::PrinterDialog>() == nullptr; }));
    quit(*frame);
}

// F1 opens the help wherever the keyboard is in the frame; Esc closes the
// help and the information window as their close boxes do.
TEST_F(FrameWindow, F1OpensTheHelpAndEscClosesHelpAndInformation)
{
    ui::Window* frame = startFrame();
    ASSERT_NE(frame, nullptr);
    auto focused = [] { return QApplication::focusWidget(); };
    // Waits until the frame is the active window, so the F1 press is delivered to it. The key goes
    // to the focused widget, or to the frame itself when nothing has focus.
    ASSERT_TRUE(driver.runUntil([&] { return QApplication::activeWindow() == frame->topLevel(); }));
    QTest::keyClick(focused() ? focused() : frame->topLevel(), Qt::Key_F1);
    ui::Window* help = driver.waitForWindow("HILFE");
    ASSERT_NE(help, nullptr);
    // F1 opens the help on its contents, shown in the window title.
    EXPECT_EQ(runtime::valueToText(help->property(0, ui::Property::Title)), "Hilfe - Inhalt");
    // Escape is sent only once focus lies inside the help window, so it reaches the help rather
    // than the frame.
    ASSERT_TRUE(driver.runUntil([&] { return focused() && help->topLevel()->isAncestorOf(focused()); }));
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(driver.runUntil([&] { return windows("HILFE").empty(); }));

    driver.press(*frame, fc::InformationButton);
    ui::Window* information = driver.waitForWindow("P1$WINDOW");
    ASSERT_NE(information, nullptr);
    // The same wait for focus applies to the information window before its Escape.
    ASSERT_TRUE(driver.runUntil([&] { return focused() && information->topLevel()->isAncestorOf(focused()); }));
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(driver.runUntil([&] { return windows("P1$WINDOW").empty(); }));
    quit(*frame);
}

} // namespace
