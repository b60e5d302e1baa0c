// Typed characters and the right mouse button in a list over a real table
// file: the first-letter and incremental locators, and the edit menu.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listedit_fixture.h"
#include "runtime/ui/dialogs.h"

namespace listedittest {
namespace {

using core::lists::ListEditOptions;
using core::lists::LocatorKind;
namespace Keys = runtime::ui::KeyCodes;

using Locators = ListEditTest;

TEST_F(Locators, FirstLetterStepsThroughItsRecordsAndStartsAgain)
{
    fill({"HAHN", "HERR", "HUBER", "IMHOF"});
    open({}, 0, {}, LocatorKind::FirstLetter);
    selectRow(4);
    ASSERT_EQ(selected(), "IMHOF");
    for (const char* expected : {"HAHN", "HERR", "HUBER", "HAHN"}) {
        typeText("H");
        EXPECT_EQ(selected(), expected);
        EXPECT_EQ(run.window->choice(kList), list().CurrentChoice());
    }
    typeText("I");
    EXPECT_EQ(selected(), "IMHOF");
    // Nothing begins with X or a later letter: the last record.
    selectRow(1);
    typeText("X");
    EXPECT_EQ(selected(), "IMHOF");
}

TEST_F(Locators, FirstLetterIgnoresCaseAndBlanks)
{
    fill({"HAHN", "HERR", "IMHOF"});
    open({}, 0, {}, LocatorKind::FirstLetter);
    selectRow(3);
    key(Keys::KeyA + ('H' - 'A'), U'h');
    EXPECT_EQ(selected(), "HAHN");
    key(Keys::KeyA + ('H' - 'A'), U'h');
    EXPECT_EQ(selected(), "HERR");
    key(Keys::Space, U' ');
    EXPECT_EQ(selected(), "HERR");
}

TEST_F(Locators, FirstLetterAcrossPages)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 30; ++i)
        keys.push_back("A" + std::to_string(100 + i));
    keys.push_back("BAUER");
    keys.push_back("BECK");
    fill(keys);
    open({}, 0, {}, LocatorKind::FirstLetter);
    typeText("B");
    EXPECT_EQ(selected(), "BAUER");
    typeText("B");
    EXPECT_EQ(selected(), "BECK");
    // After the last record that begins with B: the first one again.
    typeText("B");
    EXPECT_EQ(selected(), "BAUER");
}

TEST_F(Locators, OrdersWithoutLocatorIgnoreTypedCharacters)
{
    fill({"HAHN", "HERR", "IMHOF"});
    open();
    selectRow(3);
    typeText("H");
    EXPECT_EQ(selected(), "IMHOF");
}

// A number key takes the typed digit as its value and compares decimal texts.
TEST_F(Locators, FirstLetterOnANumberKey)
{
    {
        runtime::ThreadData station;
        runtime::ScopedThreadData use(station);
        st::TableFile& file = st::tableFor<core::Adressen>();
        ASSERT_EQ(file.create(), 0);
        ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        ASSERT_EQ(st::LOGOUT(2, {&file}), 0);
        for (const int number : {1, 3, 12, 13, 30, 40}) {
            file.record().clear();
            file.record<core::Adressen>().ADRESSNR = number;
            ASSERT_EQ(file.add(), 0);
        }
        ASSERT_EQ(st::COMMIT(), 0);
        file.close();
    }
    overAddressNumbers = true;
    open({}, 0, {}, LocatorKind::FirstLetter);
    // Number order is not text order: 4 positions at 12, the first number
    // not below 4, and the records beginning with 1 are not all adjacent.
    struct Step {
        char typed;
        const char* selected;
    };
    for (const Step step : {Step{'3', "3"}, Step{'4', "12"}, Step{'1', "13"}, Step{'1', "1"}, Step{'4', "12"},
                            Step{'A', "1"}}) {
        SCOPED_TRACE(std::string(1, step.typed));
        const int code = step.typed == 'A' ? Keys::KeyA : Keys::Key0 + (step.typed - '0');
        key(code, char32_t(step.typed));
        EXPECT_EQ(selectedKey(), step.selected);
    }
}

struct Incremental : ListEditTest {
    void SetUp() override
    {
        fill({"MAIER", "MEHL", "MEIER", "MEINE", "MEYER", "MOSER"});
        open({}, 0, {}, LocatorKind::Incremental);
    }
    int length() { return run.edit->locator().length(); }
};

TEST_F(Incremental, TypedTextPositionsAtTheFirstKeyEqualOrGreater)
{
    typeText("M");
    EXPECT_EQ(selected(), "MAIER");
    typeText("E");
    EXPECT_EQ(selected(), "MEHL");
    typeText("I");
    EXPECT_EQ(selected(), "MEIER");
    key(Keys::Backspace);
    EXPECT_EQ(selected(), "MEHL");
    EXPECT_EQ(run.edit->locator().text(), "ME");
}

TEST_F(Incremental, BackspaceOnEmptyTextDoesNothing)
{
    selectRow(3);
    key(Keys::Backspace);
    EXPECT_EQ(selected(), "MEIER");
    EXPECT_EQ(length(), 0);
}

TEST_F(Incremental, CharactersBeyondTheThirtiethAreCountedButNotKept)
{
    typeText("MEI" + std::string(28, 'Z')); // 31 characters
    EXPECT_EQ(length(), 31);
    EXPECT_EQ(run.edit->locator().text(), "MEI" + std::string(27, 'Z'));
    EXPECT_EQ(selected(), "MEYER");
    // 28 Backspaces take back the 28 Z, the uncounted one included.
    for (int i = 0; i < 28; ++i)
        key(Keys::Backspace);
    EXPECT_EQ(length(), 3);
    EXPECT_EQ(selected(), "MEIER");
    key(Keys::Backspace);
    EXPECT_EQ(selected(), "MEHL");
}

TEST_F(Incremental, ScrollingStartsANewText)
{
    typeText("MEI");
    post(ui::EVENT::ScrollDown);
    EXPECT_EQ(length(), 0);
    typeText("MO");
    EXPECT_EQ(selected(), "MOSER");
}

TEST_F(Incremental, SpaceIsPartOfTheText)
{
    typeText("ME");
    key(Keys::Space, U' ');
    EXPECT_EQ(length(), 3);
    // "ME " sorts before every "ME" followed by a letter.
    EXPECT_EQ(selected(), "MEHL");
    EXPECT_EQ(run.edit->locator().text(), "ME ");
}

// ---- The right-button menu ----------------------------------------------------------

using Menu = ListEditTest;

TEST_F(Menu, EmptyListOffersInsertOnly)
{
    fill({});
    open();
    program.answer({1});
    rightClick();
    ASSERT_FALSE(program.shown().empty());
    const ui::DialogRequest& menu = program.shown().back();
    EXPECT_EQ(menu.kind, ui::DialogRequest::Kind::Popup);
    EXPECT_EQ(menu.text, "&Einfügen|~&Bearbeiten|~&Löschen");
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_FALSE(menu.items[0].disabled);
    EXPECT_TRUE(menu.items[1].disabled);
    EXPECT_TRUE(menu.items[2].disabled);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls[0].request, core::InsertRecord);
}

TEST_F(Menu, ItemsPostToTheirButtons)
{
    struct Case {
        int item;
        int request; // 0: no form
    };
    const Case cases[] = {
        {1, core::InsertRecord},
        {2, core::ChangeRecord},
        {3, core::DeleteRecord},
        {0, 0},
    };
    fill({"FRAU", "HERR"});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        run.calls.clear();
        program.answer({c.item});
        rightClick();
        EXPECT_EQ(program.shown().back().text, "&Einfügen|&Bearbeiten|&Löschen");
        if (c.request == 0) {
            EXPECT_FALSE(formOpen());
            continue;
        }
        ASSERT_NE(form(), nullptr);
        EXPECT_EQ(run.calls[0].request, c.request);
        cancel();
    }
}

TEST_F(Menu, OwnTextWithSelectItem)
{
    fill({"FRAU", "HERR"});
    ListEditOptions options;
    options.popupText = [](bool hasRows) {
        return hasRows ? std::string("&Neu|&Ändern|&Löschen|-|&Auswählen") : std::string("&Neu|~&Ändern|~&Löschen|-|~&Auswählen");
    };
    options.popupSelectItem = true;
    open(options, core::SelectRecord, "HERR");
    program.answer({4});
    rightClick();
    EXPECT_EQ(program.shown().back().text, "&Neu|&Ändern|&Löschen|-|&Auswählen");
    ASSERT_TRUE(driver.runUntil([&] { return run.done; }));
    EXPECT_EQ(run.response, core::RequestCompleted);
    EXPECT_EQ(trimmed(run.bufferAtEnd), "HERR");
}

TEST_F(Menu, ShownOnceWhenTheEngineRunsItToo)
{
    fill({"FRAU", "HERR"});
    menuThroughEngine = true;
    open();
    program.answer({2});
    rightClick();
    ASSERT_EQ(program.shown().size(), 1u);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls.size(), 1u);
}

TEST_F(Menu, LeftButtonShowsNoMenu)
{
    fill({"FRAU", "HERR"});
    open();
    ui::EventDetails details;
    details.keyCode = Keys::MouseLeft;
    run.window->control(kList)->setChoice(2);
    post(ui::EVENT::NewSelection, kList, details);
    EXPECT_TRUE(program.shown().empty());
    EXPECT_EQ(selected(), "HERR");
}

} // namespace
} // namespace listedittest

namespace listedittest {
namespace {

// The same paths from real input on the list widget: the runtime's list
// control must report them the way the key handling expects.
// The list shows its keys in German order, with "Ä" among the "A": a letter
// typed on the keyboard in either case, with or without its umlaut, steps
// through all of them in the order shown and starts again at the first,
// across pages too.
TEST_F(Locators, ATypedLetterReachesItsUmlautsInTheOrderTheListShows)
{
    // In the list's order: "A" and "Ä" before "A100" (a shorter key first),
    // digits before letters, "Äalin" between "Aachen" and "Abel".
    std::vector<std::string> keys = {"A", "Ä"};
    for (int i = 0; i < 30; ++i)
        keys.push_back("A" + std::to_string(100 + i));
    for (const char* key : {"Aachen", "Äalin", "Abel", "Anwälte", "Architekt", "ärzte", "B", "Bach", "Bäcker"})
        keys.push_back(key);
    fill(keys);
    open({}, 0, {}, LocatorKind::FirstLetter);
    auto* table = qobject_cast<QTableView*>(run.window->control(kList)->widget());
    ASSERT_NE(table, nullptr);
    const auto press = [&](const QString& typed) {
        const QChar letter = typed[0].toUpper();
        const int qtKey = letter == u'Ä' ? Qt::Key_Adiaeresis : Qt::Key_A + (letter.unicode() - u'A');
        const Qt::KeyboardModifiers shift = typed[0].isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent event(QEvent::KeyPress, qtKey, shift, typed);
        QApplication::sendEvent(table, &event);
        driver.settle();
    };
    selectRow(list().RecordsInQueue());
    typeText("B");
    ASSERT_EQ(selected(), "B");

    struct Press {
        std::string typed;
        std::string selected; // afterwards
    };
    std::vector<Press> presses = {{"ä", "A"}, {"ä", "Ä"}, {"a", "A100"}};
    for (int i = 1; i < 30; ++i)
        presses.push_back({"a", "A" + std::to_string(100 + i)});
    presses.insert(presses.end(), {{"a", "Aachen"},
                                   {"a", "Äalin"},
                                   {"a", "Abel"},
                                   {"Ä", "Anwälte"},
                                   {"A", "Architekt"},
                                   {"a", "ärzte"},
                                   // After the last of them, the first again.
                                   {"a", "A"},
                                   {"b", "B"},
                                   {"b", "Bach"},
                                   {"B", "Bäcker"},
                                   {"b", "B"}});
    for (const Press& p : presses) {
        SCOPED_TRACE(p.typed);
        SCOPED_TRACE(p.selected);
        press(QString::fromStdString(p.typed));
        EXPECT_EQ(selected(), p.selected);
        EXPECT_EQ(run.window->choice(kList), list().CurrentChoice()) << "the list shows the row selected";
    }
}

TEST_F(Locators, RealMouseAndKeyboardInputReachTheList)
{
    fill({"HAHN", "HERR", "IMHOF"});
    open({}, 0, {}, LocatorKind::FirstLetter);
    auto* table = qobject_cast<QTableView*>(run.window->control(kList)->widget());
    if (!table)
        table = run.window->control(kList)->widget()->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    const auto rowCentre = [&](int row) { return QPointF(table->visualRect(table->model()->index(row, 0)).center()); };
    const auto mouse = [&](QEvent::Type type, int row, Qt::MouseButton button) {
        const QPointF at = rowCentre(row);
        QMouseEvent event(type, at, table->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
        driver.settle();
    };

    // HAHN is selected: the typed letter steps to the next record with it.
    QKeyEvent h(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, "h");
    QApplication::sendEvent(table, &h);
    driver.settle();
    EXPECT_EQ(selected(), "HERR");

    mouse(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, 2, Qt::LeftButton);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls.back().request, core::ChangeRecord);
    EXPECT_EQ(trimmed(run.calls.back().key), "IMHOF");
    cancel();

    program.answer({3});
    mouse(QEvent::MouseButtonPress, 1, Qt::RightButton);
    ASSERT_FALSE(program.shown().empty());
    EXPECT_EQ(program.shown().back().kind, ui::DialogRequest::Kind::Popup);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(run.calls.back().request, core::DeleteRecord);
    EXPECT_EQ(trimmed(run.calls.back().key), "HERR");
}

} // namespace
} // namespace listedittest
