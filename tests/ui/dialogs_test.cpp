/*
 * Checks the runtime's dialogs: MESSAGE, POPUP, the file and printer dialogs, HALT and STOP. The
 * first tests use RuntimeTest's responder, which records each DialogRequest and answers from a
 * script, so a test sees both what was asked and what the caller got back. A ScriptedResponder
 * made inside a case takes that case's dialogs. The later tests run without a responder, so real
 * Qt boxes appear and are clicked, keyed or closed through QTest while WindowDriver runs the
 * program threads. The pure helpers parsePopup, withDefaultExtension and systemMessageIcon are
 * checked case by case without any window.
 */
#include "runtime_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../support/scopedenvironment.h"
#include "../support/tempdir.h"
#include "runtime/report/printer.h"
#include "runtime/ui/application.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/printerdialog.h"

namespace runtime_test {
namespace {

TEST_F(RuntimeTest, MessageReturnsTheAnsweredButtonAndShowsWhatWasAsked)
{
    int pressed = 0;
    // RETRY becomes the responder's answer to the next dialog asked.
    responder.script(BUTTON::RETRY);
    driver.start([&] {
        // The "|" in the text reaches the request as a line break, as the check on asked.text
        // shows.
        pressed = MESSAGE("Erste Zeile|Zweite Zeile", "Auto Increment Error", MessageIcon::Exclamation,
                          BUTTON::RETRY | BUTTON::CANCEL, BUTTON::CANCEL);
    });
    // pressed stays 0 until MESSAGE returns, so the wait ends only once the scripted answer has
    // come back.
    ASSERT_TRUE(driver.runUntil([&] { return pressed != 0; }));
    EXPECT_EQ(pressed, BUTTON::RETRY);
    ASSERT_EQ(responder.asked().size(), 1u);
    const DialogRequest& asked = responder.asked()[0];
    EXPECT_EQ(asked.kind, DialogRequest::Kind::Message);
    EXPECT_EQ(asked.text, "Erste Zeile\nZweite Zeile");
    EXPECT_EQ(asked.caption, "Auto Increment Error");
    EXPECT_EQ(asked.icon, MessageIcon::Exclamation);
    EXPECT_EQ(asked.buttons, BUTTON::RETRY | BUTTON::CANCEL);
    EXPECT_EQ(asked.defaultButton, BUTTON::CANCEL);
}

TEST_F(RuntimeTest, MessageOnOneThreadLeavesAnotherThreadsWindowWorking)
{
    // hold(true) keeps requests pending instead of answering them, until answerPending. The first
    // thread's message therefore stays open while the second thread works.
    responder.hold(true);
    int answer = 0;
    int otherPresses = 0;
    driver.start([&] {
        Window window(buttonWindow("ASKING"));
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::Accepted)
                answer = MESSAGE("Wirklich löschen?", "Confirm Delete", MessageIcon::Question,
                                 BUTTON::YES | BUTTON::NO, BUTTON::NO);
    });
    driver.start([&] {
        Window window(buttonWindow("OTHER"));
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::Accepted)
                ++otherPresses;
    });
    Window* asking = driver.waitForWindow("ASKING");
    Window* other = driver.waitForWindow("OTHER");
    ASSERT_TRUE(asking && other);
    driver.press(*asking, 1);
    // One pending request means the ASKING thread is now inside MESSAGE.
    ASSERT_TRUE(driver.runUntil([&] { return responder.pending().size() == 1; }));
    EXPECT_FALSE(asking->topLevel()->isEnabled()) << "the asking thread's window waits with it";
    EXPECT_TRUE(other->topLevel()->isEnabled());

    // Both presses on the other window arrive while the message is open, which shows that the
    // other thread's ACCEPT loop keeps running.
    driver.press(*other, 1);
    driver.press(*other, 2);
    ASSERT_TRUE(driver.runUntil([&] { return otherPresses == 2; }));
    EXPECT_EQ(answer, 0) << "the message is still open";

    // Answering the pending request lets MESSAGE return YES, and the asking window is enabled
    // again.
    responder.answerPending(BUTTON::YES);
    ASSERT_TRUE(driver.runUntil([&] { return answer == BUTTON::YES; }));
    EXPECT_TRUE(asking->topLevel()->isEnabled());
}

TEST(PopupText, ItemsSeparatorsAndMarks)
{
    struct Case {
        const char* text;
        std::vector<std::string> items; // "" for a separator
        std::vector<bool> disabled;
        std::vector<bool> checked;
    };
    // "|" separates items and a lone "-" is a separator. A leading "~" disables an item and a
    // leading "+" checks it; "~+" does both. Empty or blank text gives no items at all.
    const Case cases[] = {
        {"Ändern|Löschen", {"Ändern", "Löschen"}, {false, false}, {false, false}},
        {"Ändern|-|~Löschen", {"Ändern", "", "Löschen"}, {false, false, true}, {false, false, false}},
        {"+Markiert|-Unmarkiert", {"Markiert", "Unmarkiert"}, {false, false}, {true, false}},
        {"~+Gesperrt", {"Gesperrt"}, {true}, {true}},
        {"", {}, {}, {}},
        {"   ", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto items = parsePopup(c.text);
        ASSERT_EQ(items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].separator, c.items[i].empty());
            EXPECT_EQ(items[i].text, c.items[i]);
            EXPECT_EQ(items[i].disabled, c.disabled[i]);
            EXPECT_EQ(items[i].checked, c.checked[i]);
        }
    }
    // A "-" before text makes the item checkable but unchecked, unlike a lone "-", which is a
    // separator.
    EXPECT_TRUE(parsePopup("-Unmarkiert")[0].checkable);
}

TEST_F(RuntimeTest, PopupCountsItemsWithoutSeparatorsAndNeverChoosesADisabledOne)
{
    struct Case {
        const char* text;
        int answered;
        int returned;
    };
    // Answers count items with separators skipped. In "Einfügen|-|Ändern|~Löschen", answer 2 is
    // "Ändern" and comes back as 2, while 3 is the disabled "Löschen" and comes back as 0.
    const Case cases[] = {
        {"Einfügen|-|Ändern|~Löschen", 2, 2},  // "Ändern": the separator is not counted
        {"Einfügen|-|Ändern|~Löschen", 3, 0},  // "Löschen" is disabled
        {"Einfügen|-|Ändern|~Löschen", 0, 0},  // closed without a choice
        {"Einfügen|-|Ändern|~Löschen", 9, 0},  // no such item
        {"", 1, 0},                            // nothing shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " answered " + std::to_string(c.answered));
        // A responder made for each case takes that case's dialog, so asked() holds at most this
        // one request.
        testsupport::ScriptedResponder scripted;
        scripted.script(c.answered);
        int result = -1;
        driver.start([&] { result = POPUP(c.text); });
        ASSERT_TRUE(driver.runUntil([&] { return result != -1; }));
        EXPECT_EQ(result, c.returned);
        // Empty text shows nothing, so no request is made and POPUP returns 0.
        EXPECT_EQ(scripted.asked().size(), std::string(c.text).empty() ? 0u : 1u);
    }
}

TEST_F(RuntimeTest, FileAndPrinterDialogsReportTheAnswer)
{
    // Three answers in the order of the calls: the first file dialog confirms with a path, the
    // second cancels, and the printer setup confirms.
    responder.script(1, "/tmp/ADREXP.DBF");
    responder.script(0);
    responder.script(1);
    // The name passed in is proposed to the dialog and replaced only when the dialog is confirmed.
    std::string chosen = "ADREXP.DBF";
    std::string cancelled = "ADREXP.CSV";
    bool first = false, second = true, printer = false, done = false;
    driver.start([&] {
        first = fileDialog("Export", chosen, "dBase|*.dbf", true);
        second = fileDialog("Export", cancelled, "CSV|*.csv", true);
        printer = printerSetup();
        done = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return done; }));
    EXPECT_TRUE(first);
    EXPECT_EQ(chosen, "/tmp/ADREXP.DBF");
    EXPECT_FALSE(second);
    EXPECT_EQ(cancelled, "ADREXP.CSV") << "a cancelled dialog leaves the name";
    EXPECT_TRUE(printer);
    // The request keeps the name as proposed, before the answer replaced it in chosen.
    EXPECT_EQ(responder.asked()[0].fileName, "ADREXP.DBF");
    // Index 2 is the third request, which is the printer setup.
    EXPECT_EQ(responder.asked()[2].kind, DialogRequest::Kind::PrinterSetup);
}

// A name saved without an extension gets the filter's; a name with one, a
// folder, or a filter without a plain "*.ext" pattern leave it as it is.
TEST(FileDialogName, WithoutAnExtensionItGetsTheFiltersOne)
{
    struct Case {
        const char* name;
        const char* filter;
        const char* expected;
    };
    // An extension of any case counts, so ".PDF" is kept. A dot in a folder name does not count,
    // and a name that starts with a dot still gets ".pdf". With two filters the first one's
    // extension is used.
    const Case cases[] = {
        {"/home/anna/bericht", "PDF|*.pdf", "/home/anna/bericht.pdf"},
        {"bericht", "PDF|*.pdf", "bericht.pdf"},
        {"/home/anna/bericht.pdf", "PDF|*.pdf", "/home/anna/bericht.pdf"},
        {"/home/anna/bericht.PDF", "PDF|*.pdf", "/home/anna/bericht.PDF"},
        {"/home/anna/bericht.txt", "PDF|*.pdf", "/home/anna/bericht.txt"},
        {"/home/anna.d/bericht", "PDF|*.pdf", "/home/anna.d/bericht.pdf"},
        {"/home/anna/.bericht", "PDF|*.pdf", "/home/anna/.bericht.pdf"},
        {"/home/anna/", "PDF|*.pdf", "/home/anna/"},
        {"", "PDF|*.pdf", ""},
        {"/tmp/export", "dBase|*.dbf|CSV|*.csv", "/tmp/export.dbf"},
        {"/tmp/export", "CSV|C:\\Eigene Dateien\\ADREXP.CSV", "/tmp/export"},
        {"/tmp/export", "Alle|*.*", "/tmp/export"},
        {"/tmp/export", "", "/tmp/export"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDefaultExtension(c.name, c.filter), c.expected) << c.name << " with " << c.filter;
}

TEST(SystemIcon, FourBytesNameTheSystemIcon)
{
    // FF 01 nn 7F read as a little-endian number.
    EXPECT_EQ(systemMessageIcon(0x7F0401FFu), MessageIcon::Exclamation);
    EXPECT_EQ(systemMessageIcon(0x7F0301FFu), MessageIcon::Question);
    EXPECT_EQ(systemMessageIcon(0x7F0402FFu), MessageIcon::None);
    // Zero gives no icon.
    EXPECT_EQ(systemMessageIcon(0), MessageIcon::None);
}

class HaltTest : public RuntimeTest {
protected:
    // HALT calls the handler instead of ending the test process. Each call records its exit code
    // in exitCodes.
    HaltTest()
    {
        setHaltHandler([this](int code) { exitCodes.push_back(code); });
    }
    // Clearing the handler keeps it from reaching tests that run after this fixture is gone.
    ~HaltTest() override { setHaltHandler(nullptr); }
    std::vector<int> exitCodes;
};

TEST_F(HaltTest, HaltShowsItsTextAndRunsNoClosingRoutine)
{
    bool closingRoutine = false;
    bool afterHalt = false;
    driver.start([&] {
        Window window(buttonWindow("FORM"));
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::Accepted) {
                // The line after HALT and the code after the loop are both expected never to run,
                // although the handler only records the code.
                HALT(0, "Invalid File!");
                afterHalt = true;
            }
        closingRoutine = true;
    });
    Window* window = driver.waitForWindow("FORM");
    ASSERT_NE(window, nullptr);
    driver.press(*window, 1);
    ASSERT_TRUE(driver.runUntil([&] { return !exitCodes.empty(); }));
    // settle(5) gives the program thread time to run anything that would still follow HALT before
    // the flags are checked.
    driver.settle(5);
    EXPECT_EQ(exitCodes, (std::vector<int>{0}));
    EXPECT_FALSE(afterHalt);
    EXPECT_FALSE(closingRoutine);
    ASSERT_EQ(responder.asked().size(), 1u);
    EXPECT_EQ(responder.asked()[0].caption, "Halt");
    EXPECT_EQ(responder.asked()[0].text, "Invalid File!");
    EXPECT_EQ(responder.asked()[0].buttons, BUTTON::OK);
}

TEST_F(HaltTest, StopEndsOnAbortAndGoesOnAfterIgnore)
{
    struct Case {
        int answer;
        bool goesOn;
    };
    // IGNORE is expected to let STOP return so the next line runs. ABORT is expected to reach the
    // halt handler once and go no further.
    for (const Case c : {Case{BUTTON::IGNORE, true}, Case{BUTTON::ABORT, false}}) {
        exitCodes.clear();
        testsupport::ScriptedResponder scripted;
        scripted.script(c.answer);
        bool wentOn = false, ended = false;
        driver.start([&] {
            // The guard's destructor sets ended however the lambda is left, whether by returning
            // or by unwinding. The wait therefore works for both answers.
            struct Ended {
                bool& flag;
                ~Ended() { flag = true; }
            } guard{ended};
            STOP("Datei fehlt");
            wentOn = true;
        });
        ASSERT_TRUE(driver.runUntil([&] { return ended; }));
        EXPECT_EQ(wentOn, c.goesOn);
        EXPECT_EQ(exitCodes.size(), c.goesOn ? 0u : 1u);
        ASSERT_EQ(scripted.asked().size(), 1u);
        EXPECT_EQ(scripted.asked()[0].caption, "Stop");
        EXPECT_EQ(scripted.asked()[0].buttons, BUTTON::ABORT | BUTTON::IGNORE);
        EXPECT_EQ(scripted.asked()[0].defaultButton, BUTTON::ABORT);
    }
}

// The real HALT ends the process at once: no closing routine, no end work.
void haltingProgram(const std::string& marker)
{
    // The responder takes HALT's message, so no real box waits for a click in the child process.
    testsupport::ScriptedResponder responder;
    // The end work and the closing routine each write the marker. The test expects no marker
    // afterwards, so neither of them may run.
    runtime::ui::setThreadEndWork([marker] { std::ofstream(marker) << "end work"; });
    runtime::ui::runApplication([marker] {
        Window window(buttonWindow("MAIN"));
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::OpenWindow)
                HALT(3, "Disk Error");
        std::ofstream(marker) << "closing routine";
    });
    std::exit(99);
}

TEST(HaltDeathTest, EndsTheProcessAtOnce)
{
    // The threadsafe style runs the death test in a freshly started copy of the test binary, which
    // suits a process that already runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process id keeps the marker name apart from other runs of the tests.
    const std::string marker = testing::TempDir() + "halt_marker_" + std::to_string(::getpid());
    // Removing the marker first keeps an old file from failing the check below.
    std::filesystem::remove(marker);
    EXPECT_EXIT(haltingProgram(marker), testing::ExitedWithCode(3), "");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
} // namespace runtime_test

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QGuiApplication>
#include <QTest>
#include <QScreen>
#include <QWindow>

namespace runtime_test {
namespace {

using testsupport::visibleTopLevel;

// Without a responder the boxes are real widgets, shown without modality
// while the asking thread waits; clicking answers them.
TEST(ShownDialogs, MessageBoxAndPopupAreAnsweredByClicking)
{
    testsupport::WindowDriver driver;
    int pressed = 0, chosen = -1;
    int otherThreadRuns = 0;
    driver.start([&] {
        Window window(buttonWindow("ASKING"));
        window.open();
        pressed = MESSAGE("Datensatz speichern?", "Frage", MessageIcon::Question, BUTTON::YES | BUTTON::NO, BUTTON::YES);
        // POPUP runs only after MESSAGE has returned, so the menu appears after the box is
        // answered.
        chosen = POPUP("Einfügen|-|~Ändern|Löschen");
    });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
    EXPECT_FALSE(driver.window("ASKING")->topLevel()->isEnabled());
    EXPECT_TRUE(box->isEnabled()) << "the box takes input while the asking window does not";
    EXPECT_EQ(box->windowTitle(), "Frage");
    EXPECT_EQ(box->text(), "Datensatz speichern?");
    // The box is not modal, so the application's other windows keep taking input while the asking
    // window stays disabled.
    EXPECT_FALSE(box->isModal());
    ASSERT_EQ(box->buttons().size(), 2);
    // The buttons show German texts with mnemonics, and YES is the default as passed.
    EXPECT_EQ(box->defaultButton()->text(), "&Ja");

    // Another thread runs while the box is open.
    driver.start([&] { ++otherThreadRuns; });
    ASSERT_TRUE(driver.runUntil([&] { return otherThreadRuns == 1; }));
    EXPECT_EQ(pressed, 0);

    for (QAbstractButton* button : box->buttons())
        if (button->text() == "&Nein")
            button->click();
    ASSERT_TRUE(driver.runUntil([&] { return pressed != 0; }));
    EXPECT_EQ(pressed, BUTTON::NO);

    QMenu* menu = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (menu = visibleTopLevel<QMenu>()) != nullptr; }));
    QList<QAction*> actions = menu->actions();
    // The menu holds four actions, the separator among them, although the item numbers returned by
    // POPUP skip it.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled());
    actions[3]->trigger();
    menu->hide();
    ASSERT_TRUE(driver.runUntil([&] { return chosen != -1; }));
    EXPECT_EQ(chosen, 3) << "\"Löschen\" is the third item: the separator is not counted";
}


// Finds a box's button by its shown text, mnemonic "&" included, and returns nullptr if no button
// matches.
QAbstractButton* buttonWithText(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Every button set the program asks with, each button clicked with the mouse
// on a real box: the answer is the clicked button, never the box's escape
// answer (the box finishes before its button's own click is reported).
// A short question asked by a form with a long title: the box is as wide as
// the window manager's bar needs to show the caption whole, and a box whose
// caption fits keeps the size its text gives it.
TEST(ShownDialogs, AMessageBoxIsWideEnoughForItsCaption)
{
    struct Case {
        const char* caption;
        bool widened;
    };
    // The long caption needs more width than the text and the buttons, so the box widens. "Frage"
    // fits, so that box keeps its own size.
    const Case cases[] = {{"Adresse bearbeiten  (Müller-Lüdenscheidt)", true}, {"Frage", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        testsupport::WindowDriver driver;
        int pressed = 0;
        driver.start([&] {
            Window window(buttonWindow("ASKING"));
            window.open();
            pressed = MESSAGE("Änderungen verwerfen?", c.caption, MessageIcon::Question, BUTTON::YES | BUTTON::NO,
                              BUTTON::NO);
        });
        QMessageBox* box = nullptr;
        ASSERT_TRUE(driver.runUntil([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
        // The box lays itself out again whenever its layout asks, as it
        // does once it stands on the screen.
        QEvent layout(QEvent::LayoutRequest);
        QApplication::sendEvent(box, &layout);
        driver.settle();
        const QString caption = QString::fromUtf8(c.caption);
        const QFont font = windowManagerTitleFont();
        // needed is the caption's width in the title font plus windowManagerTitleFurniture for
        // that font.
        const int needed = textWidth(font, caption) + windowManagerTitleFurniture(font);
        EXPECT_GE(box->width(), needed);
        // A widened box may be wider than needed only by its layout's left and right margins.
        if (c.widened)
            EXPECT_LE(box->width(), needed + box->layout()->contentsMargins().left()
                                        + box->layout()->contentsMargins().right())
                << "no wider than the caption asks";
        else
            EXPECT_GT(box->width(), needed) << "the text and the buttons ask for more than the caption";
        // The text and the buttons stay inside the wider box.
        for (QAbstractButton* button : box->buttons())
            EXPECT_TRUE(box->rect().contains(button->geometry())) << button->text().toStdString();
        buttonWithText(*box, "&Nein")->click();
        ASSERT_TRUE(driver.runUntil([&] { return pressed != 0; }));
        EXPECT_EQ(pressed, BUTTON::NO);
    }
}

TEST(ShownDialogs, EveryButtonOfEveryButtonSetAnswersWithItself)
{
    testsupport::WindowDriver driver;
    struct Set {
        int buttons;
        int defaultButton;
    };
    const Set sets[] = {
        {BUTTON::OK, BUTTON::OK},
        {BUTTON::YES | BUTTON::NO, BUTTON::YES},
        {BUTTON::YES | BUTTON::NO | BUTTON::CANCEL, BUTTON::CANCEL},
        {BUTTON::RETRY | BUTTON::CANCEL, BUTTON::CANCEL},
        {BUTTON::OK | BUTTON::CANCEL, BUTTON::CANCEL},
        {BUTTON::ABORT | BUTTON::IGNORE, BUTTON::ABORT},
    };
    // ABORT shows "&Abbrechen" and CANCEL "Abbrechen", so the two buttons differ only by the
    // mnemonic.
    const std::pair<int, const char*> shown[] = {
        {BUTTON::OK, "OK"},         {BUTTON::YES, "&Ja"},          {BUTTON::NO, "&Nein"},
        {BUTTON::ABORT, "&Abbrechen"}, {BUTTON::RETRY, "&Wiederholen"}, {BUTTON::IGNORE, "&Ignorieren"},
        {BUTTON::CANCEL, "Abbrechen"},
    };
    for (const Set& set : sets)
        for (auto [value, text] : shown) {
            // Only the buttons in the set are clicked, and each pair of set and button opens a
            // fresh box.
            if (!(set.buttons & value))
                continue;
            SCOPED_TRACE(std::string("buttons ") + std::to_string(set.buttons) + ", clicking " + text);
            int answer = -1;
            driver.start([&] { answer = MESSAGE("Frage?", "Frage", MessageIcon::Question, set.buttons, set.defaultButton); });
            QMessageBox* box = nullptr;
            ASSERT_TRUE(driver.runUntil([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
            QAbstractButton* button = buttonWithText(*box, QString::fromUtf8(text));
            ASSERT_NE(button, nullptr);
            // A real mouse click sends press and release through the box, as a user's click would.
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(driver.runUntil([&] { return answer != -1; }));
            EXPECT_EQ(answer, value);
            // Waiting until the box is gone keeps the next round's visibleTopLevel from finding
            // this box again.
            ASSERT_TRUE(driver.runUntil([&] { return visibleTopLevel<QMessageBox>() == nullptr; }));
        }
}

// Keys and the close box: Enter takes the default button, Esc and the close
// box the cancelling one (Cancel, else No, else Ignore, else OK), so a STOP
// left with Esc goes on instead of ending the program.
TEST(ShownDialogs, EnterEscAndTheCloseBoxAnswerAsDeclared)
{
    testsupport::WindowDriver driver;
    enum class Way { Enter, Escape, CloseBox };
    struct Case {
        int buttons;
        int defaultButton;
        Way way;
        int expected;
    };
    // For YES|NO, Esc answers NO. Adding CANCEL makes Esc and the close box answer CANCEL.
    // ABORT|IGNORE answers IGNORE on Esc, and OK alone answers OK on the close box.
    const Case cases[] = {
        {BUTTON::YES | BUTTON::NO, BUTTON::YES, Way::Enter, BUTTON::YES},
        {BUTTON::YES | BUTTON::NO, BUTTON::YES, Way::Escape, BUTTON::NO},
        {BUTTON::YES | BUTTON::NO | BUTTON::CANCEL, BUTTON::YES, Way::Escape, BUTTON::CANCEL},
        {BUTTON::YES | BUTTON::NO | BUTTON::CANCEL, BUTTON::YES, Way::CloseBox, BUTTON::CANCEL},
        {BUTTON::RETRY | BUTTON::CANCEL, BUTTON::RETRY, Way::Enter, BUTTON::RETRY},
        {BUTTON::ABORT | BUTTON::IGNORE, BUTTON::ABORT, Way::Escape, BUTTON::IGNORE},
        {BUTTON::ABORT | BUTTON::IGNORE, BUTTON::ABORT, Way::Enter, BUTTON::ABORT},
        {BUTTON::OK, BUTTON::OK, Way::CloseBox, BUTTON::OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons) + " way " + std::to_string(int(c.way)));
        int answer = -1;
        driver.start([&] { answer = MESSAGE("Frage?", "Frage", MessageIcon::None, c.buttons, c.defaultButton); });
        QMessageBox* box = nullptr;
        ASSERT_TRUE(driver.runUntil([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
        switch (c.way) {
        case Way::Enter:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case Way::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Way::CloseBox:
            // close() stands for a click on the close box.
            box->close();
            break;
        }
        ASSERT_TRUE(driver.runUntil([&] { return answer != -1; }));
        EXPECT_EQ(answer, c.expected);
        ASSERT_TRUE(driver.runUntil([&] { return visibleTopLevel<QMessageBox>() == nullptr; }));
    }
}

// Dialogs belong to the program's frame: kept above it by the window system
// and without minimise or maximise buttons, but centred over the window
// that asks, a child window of the frame included (as far as the free
// screen lets them); the asking child window waits disabled, the box does not.
TEST(ShownDialogs, DialogsBelongToTheFrameAndOpenCentredOverTheWindowThatAsks)
{
    testsupport::WindowDriver driver;
    WindowDecl frameDecl;
    frameDecl.label = "FRAME";
    frameDecl.kind = WindowKind::Frame;
    frameDecl.title = "Frame";
    frameDecl.at = {20, 30, 400, 260};
    driver.start([&] {
        Window frame(frameDecl);
        frame.open();
        while (frame.accept()) {
        }
    });
    Window* frame = driver.waitForWindow("FRAME");
    ASSERT_NE(frame, nullptr);
    QWidget* frameWidget = frame->topLevel();
    // Under a window manager the frame and the dialogs are placed and framed
    // a moment later, much later on a busy machine.
    ASSERT_TRUE(driver.runUntil([&] { return testsupport::shownAndFramed(frameWidget); }));
    int answer = -1;
    // fileChosen starts true, so the wait on !fileChosen ends only after the dialog has answered.
    bool fileChosen = true;
    int ownAnswer = -1;
    bool childPlaced = false;
    driver.start([&] {
        Window child(buttonWindow("CHILD", 1, WindowKind::MdiChild));
        child.open();
        // In the frame's top left corner, well away from the frame's centre.
        child.setProperty(0, Property::X, std::int64_t(0));
        child.setProperty(0, Property::Y, std::int64_t(0));
        childPlaced = true;
        // The thread then asks three dialogs in order: this message from the child, a file dialog,
        // and a message from its own 300 by 160 window OWN.
        answer = MESSAGE("Datensatz löschen?", "Frage", MessageIcon::Question, BUTTON::YES | BUTTON::NO, BUTTON::NO);
        std::string name = "ADREXP.DBF";
        fileChosen = fileDialog("Export", name, "dBase|*.dbf", true);
        WindowDecl ownDecl = buttonWindow("OWN", 1);
        ownDecl.at.width = 300;
        ownDecl.at.height = 160;
        Window own(ownDecl);
        own.open();
        ownAnswer = MESSAGE("3 Datensätze exportiert", "Export");
    });
    // Outer frames centred on the asking child window's place on the screen
    // to a pixel or two, the window manager's title bars and borders
    // included, and moved into the free screen where they would stick out.
    auto outer = [](QWidget* w) { return w->geometry().marginsAdded(w->windowHandle()->frameMargins()); };
    ASSERT_TRUE(driver.runUntil([&] { return childPlaced; }));
    QWidget* child = driver.window("CHILD")->topLevel();
    const QRect childOnScreen(child->mapToGlobal(QPoint(0, 0)), child->size());
    const QRect free = frameWidget->screen()->availableGeometry();
    // The child must stand more than 100 pixels from the frame's centre, so that centring over the
    // child can be told apart from centring over the frame.
    ASSERT_GT((childOnScreen.center() - outer(frameWidget).center()).manhattanLength(), 100)
        << "the child window stands away from the frame's centre";
    // The offset is the distance from where centredWithin places a box of this outer size over the
    // child, kept within the free screen. For example, an offset of (1,-2) passes the 2-pixel
    // check.
    auto offset = [&](QWidget* dialog) {
        return outer(dialog).topLeft() - centredWithin(outer(dialog).size(), childOnScreen, free);
    };
    auto expectCentred = [&](QWidget* dialog) {
        // Once the window manager has placed it; the expectations say what is off.
        driver.runUntil([&] {
            return testsupport::shownAndFramed(dialog) && std::abs(offset(dialog).x()) <= 2
                && std::abs(offset(dialog).y()) <= 2;
        });
        EXPECT_LE(std::abs(offset(dialog).x()), 2) << "dialog at " << outer(dialog).x() << ", child at " << childOnScreen.x();
        EXPECT_LE(std::abs(offset(dialog).y()), 2) << "dialog at " << outer(dialog).y() << ", child at " << childOnScreen.y();
    };
    QMessageBox* box = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
    expectCentred(box);
    ASSERT_NE(box->windowHandle(), nullptr);
    // The transient parent is the frame, not the child that asked.
    EXPECT_EQ(box->windowHandle()->transientParent(), frameWidget->windowHandle());
    EXPECT_EQ(box->windowType(), Qt::Dialog);
    EXPECT_FALSE(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(driver.window("CHILD")->topLevel()->isEnabled());
    QTest::mouseClick(buttonWithText(*box, "&Ja"), Qt::LeftButton);
    ASSERT_TRUE(driver.runUntil([&] { return answer != -1; }));
    EXPECT_EQ(answer, BUTTON::YES);

    QDialog* dialog = nullptr;
    // The file dialog is the next QDialog to appear.
    ASSERT_TRUE(driver.runUntil([&] { return (dialog = visibleTopLevel<QDialog>()) != nullptr; }));
    expectCentred(dialog);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), frameWidget->windowHandle());
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Rejecting cancels the dialog, so fileDialog returns false.
    dialog->reject();
    ASSERT_TRUE(driver.runUntil([&] { return !fileChosen; }));

    // Asked from a window of its own: centred over that window, still the
    // frame's; a click on the waiting window leaves the box on top.
    ASSERT_TRUE(driver.runUntil([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
    QWidget* own = driver.window("OWN")->topLevel();
    auto offsetFromOwn = [&] { return outer(box).center() - outer(own).center(); };
    driver.runUntil([&] {
        return testsupport::shownAndFramed(box) && testsupport::shownAndFramed(own)
            && std::abs(offsetFromOwn().x()) <= 2 && std::abs(offsetFromOwn().y()) <= 2;
    });
    EXPECT_LE(std::abs(offsetFromOwn().x()), 2) << "box at " << outer(box).x() << ", its window at " << outer(own).x();
    EXPECT_LE(std::abs(offsetFromOwn().y()), 2) << "box at " << outer(box).y() << ", its window at " << outer(own).y();
    EXPECT_EQ(box->windowHandle()->transientParent(), frameWidget->windowHandle());
    // The offscreen platform has no window manager to raise windows, so the check on clicks runs
    // only on other platforms.
    if (QGuiApplication::platformName() != "offscreen") {
        const QPoint uncovered = outer(own).topLeft() + QPoint(20, 8);
        // The clicked point must lie outside the box, or the click would land on the box itself.
        ASSERT_FALSE(outer(box).contains(uncovered));
        testsupport::clickOnScreen(uncovered);
        // Time for the window manager to raise what it would raise.
        QTest::qWait(300);
        EXPECT_EQ(QGuiApplication::topLevelAt(outer(box).center()), box->windowHandle())
            << "the box stays above the window that waits for it";
    }
    // MESSAGE with only text and caption shows an OK button, and clicking it lets the thread
    // finish.
    QTest::mouseClick(buttonWithText(*box, "OK"), Qt::LeftButton);
    ASSERT_TRUE(driver.runUntil([&] { return ownAnswer != -1; }));
}

// Both printer dialogs ("Drucker einrichten" and the print options' "Select
// A Printer") offer the same printers and only what is kept of them: the
// printer, and the PDF printer's file; confirming takes the choice and
// prints nothing. The PDF printer, chosen with the keyboard and a bare
// typed name, becomes the printer of later reports with its file in the
// documents folder, ".pdf" added; the next dialog shows it chosen.
TEST(ShownDialogs, BothPrinterDialogsOfferThePrintersThatAreKept)
{
    testsupport::WindowDriver driver;
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "home" / "Documents");
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the documents folder and any
    // settings that are kept live there and vanish with it.
    testsupport::ScopedEnvironment home("HOME", (dir.path() / "home").c_str());
    testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", (dir.path() / "config").c_str());
    const std::string documents = (dir.path() / "home" / "Documents").string();
    // The printer settings are reset so that no earlier choice preselects a printer. They are
    // reset again at the end for the tests that follow.
    runtime::report::printerSettings() = {};
    std::string pdfFile;
    int offered = -1, plain = -1;
    driver.start([&] {
        offered = printerSetup("Select A Printer", &pdfFile);
        plain = printerSetup();
    });
    std::vector<QString> expected;
    for (const std::string& name : runtime::report::printerChoices())
        expected.push_back(QString::fromStdString(name));
    ASSERT_EQ(expected.back(), "PDF-Datei");
    auto offeredPrinters = [](QDialog& dialog) {
        std::vector<QString> names;
        // An empty list is returned if there is no combo named "printers", which makes the
        // comparison with expected fail.
        if (auto* printers = dialog.findChild<QComboBox*>("printers"))
            for (int i = 0; i < printers->count(); ++i)
                names.push_back(printers->itemText(i));
        return names;
    };

    QPointer<PrinterDialog> dialog;
    ASSERT_TRUE(driver.runUntil([&] { return (dialog = visibleTopLevel<PrinterDialog>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)); // a window manager shows it a moment later
    EXPECT_EQ(dialog->windowTitle(), "Select A Printer");
    EXPECT_EQ(offeredPrinters(*dialog), expected);
    EXPECT_TRUE(dialog->findChildren<QSpinBox*>().isEmpty()) << "no copies, no page range: the options have them";
    std::vector<QString> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        buttons.push_back(button->text());
    // Only the confirm and cancel buttons exist.
    EXPECT_EQ(buttons, (std::vector<QString>{"&Übernehmen", "Abbrechen"}));
    auto* printers = dialog->findChild<QComboBox*>("printers");
    printers->setFocus();
    // End jumps to the last entry, which is the PDF printer.
    QTest::keyClick(printers, Qt::Key_End); // the PDF printer stands last
    ASSERT_EQ(printers->currentText(), "PDF-Datei");
    auto* file = dialog->findChild<QLineEdit*>("pdfFile");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->isEnabled());
    file->selectAll();
    // Clearing the file must disable confirm.
    QTest::keyClick(file, Qt::Key_Delete);
    auto* confirm = dialog->findChild<QPushButton*>("confirm");
    EXPECT_FALSE(confirm->isEnabled()) << "the PDF printer without a file prints nowhere";
    // The bare name "bericht" is expected to become documents + "/bericht.pdf".
    QTest::keyClicks(file, "bericht");
    EXPECT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(driver.runUntil([&] { return offered != -1; }));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(pdfFile, documents + "/bericht.pdf");
    EXPECT_EQ(runtime::report::printerName(), "PDF-Datei");
    EXPECT_EQ(runtime::report::printerSettings().pdfFile, documents + "/bericht.pdf");

    // The first dialog may still be visible, so the wait goes on until a different dialog shows.
    PrinterDialog* second = nullptr;
    ASSERT_TRUE(driver.runUntil([&] {
        second = visibleTopLevel<PrinterDialog>();
        return second && second != dialog;
    }));
    EXPECT_EQ(second->windowTitle(), "Drucker einrichten");
    EXPECT_EQ(offeredPrinters(*second), expected);
    EXPECT_EQ(second->findChild<QComboBox*>("printers")->currentText(), "PDF-Datei");
    EXPECT_EQ(second->findChild<QLineEdit*>("pdfFile")->text().toStdString(), documents + "/bericht.pdf");
    // Escape on the combo cancels the second dialog, so printerSetup returns 0 and the PDF printer
    // stays chosen.
    QTest::keyClick(second->findChild<QComboBox*>("printers"), Qt::Key_Escape);
    ASSERT_TRUE(driver.runUntil([&] { return plain != -1; }));
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(runtime::report::printerName(), "PDF-Datei") << "cancelled: the printer stays";
    runtime::report::printerSettings() = {};
}

// A proposed file in a folder that does not exist: the dialog opens in the
// nearest folder above it that does and, confirmed unchanged, answers with
// the very name proposed, never one made relative to another folder (here
// the working folder, which is elsewhere).
TEST(ShownDialogs, AFileProposedInAMissingFolderIsAnsweredUnchanged)
{
    testsupport::WindowDriver driver;
    testsupport::TempDir dir;
    testsupport::TempDir working;
    const std::string proposed = dir.file("fehlt/tiefer/ADREXP.DBF");
    std::string name = proposed;
    int chosen = -1;
    // Neither "fehlt" nor "tiefer" exists under dir.
    driver.start([&] { chosen = fileDialog("Exportdatei erzeugen", name, "dBase III|*.DBF;*.dbf", true); });
    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(driver.runUntil([&] { return (dialog = visibleTopLevel<QFileDialog>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // The dialog opens in dir, the nearest folder above the proposed file that exists.
    EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdString()), dir.path());
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    // The edit shows the proposed name relative to the folder the dialog opened in.
    EXPECT_EQ(edit->text(), "fehlt/tiefer/ADREXP.DBF");
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // Saving unchanged must return 1 and give back the full proposed path as it was passed.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    ASSERT_TRUE(driver.runUntil([&] { return chosen != -1; }));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(name, proposed);
}

} // namespace
} // namespace runtime_test
