// Buttons, check boxes, option boxes with radios, combos, drop lists and spin boxes.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "runtime/ui/events.h"

using namespace runtime::ui;
using controls_test::eventNumbers;
using controls_test::RecordingHost;
using controls_test::TableSource;

namespace {
// File-local declare: each control gets a rectangle from its number, y = 10 + 14 * number, so
// number 10 lands at {10, 150, 60, 12}, and controls of one test never overlap.
ControlDecl declare(int number, ControlKind kind, std::string text = {}, int parent = 0)
{
    ControlDecl decl;
    decl.number = number;
    decl.kind = kind;
    decl.text = std::move(text);
    decl.parent = parent;
    decl.at = {10, 10 + 14 * number, 60, 12};
    return decl;
}
} // namespace

// A click queues one Accepted. Once disabled, neither click nor animateClick adds an event, so the
// count stays at one.
TEST(ControlsButtons, ButtonReportsAcceptedOnlyWhileEnabled)
{
    RecordingHost host;
    ControlDecl decl = declare(10, ControlKind::Button, "&Einfügen");
    decl.icon = "Insert.ico";
    Control& button = host.add(decl);
    auto* push = qobject_cast<QPushButton*>(button.widget());
    ASSERT_NE(push, nullptr);
    EXPECT_FALSE(push->icon().isNull());
    push->click();
    EXPECT_EQ(eventNumbers(host.events), std::vector<int>{EVENT::Accepted});
    button.setEnabled(false);
    push->click();
    // animateClick goes through a delayed path, so it is checked separately from click.
    push->animateClick();
    EXPECT_EQ(host.events.size(), 1u);
    EXPECT_FALSE(button.isEnabled());
}

TEST(ControlsButtons, CheckBoxHoldsOneOrZero)
{
    RecordingHost host;
    std::uint8_t flag = 0;
    ControlDecl decl = declare(2, ControlKind::Check, "Notfall");
    decl.use = flag;
    decl.icon = "Mark2.ico";
    Control& check = host.add(decl);
    auto* box = qobject_cast<QCheckBox*>(check.widget());
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(eventNumbers(host.events), std::vector<int>{EVENT::Accepted});
    // Clicking only queues the event; the bound variable is written by accept().
    EXPECT_EQ(flag, 0); // not before the window takes the event
    check.accept();
    EXPECT_EQ(flag, 1);
    flag = 0;
    // display() reads the variable back into the box and queues no event of its own.
    check.display();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(host.events.size(), 1u);
}

TEST(ControlsButtons, OptionBoxTakesTheChosenRadiosValue)
{
    struct Case {
        bool textVariable;
        std::string radioValue; // declared value of the second radio
        runtime::Value expected;
    };
    // A number variable gets the radio's 1-based place (second radio gives 2). A text variable
    // gets the caption without its '&' ("dBase &IV" gives "dBase IV"). A declared value wins in
    // both cases, and "7" is converted to 7 for a number.
    const Case cases[] = {
        {false, "", std::int64_t(2)},       // a number gets the radio's place
        {true, "", std::string("dBase IV")}, // a text gets its caption
        {true, "D4", std::string("D4")},     // or its declared value
        {false, "7", std::int64_t(7)},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        std::uint8_t number = 1;
        std::string text = "dBase III";
        ControlDecl option = declare(1, ControlKind::Option, "Export Typ");
        // The option box binds either the uint8_t or the string, depending on the case.
        option.use = c.textVariable ? runtime::VariableRef(text) : runtime::VariableRef(number);
        option.at = {5, 5, 100, 60};
        Control& box = host.add(option);
        // Radios declared with parent 1 are built inside the option box's widget by
        // RecordingHost::add.
        host.add(declare(2, ControlKind::Radio, "dBase III", 1));
        ControlDecl second = declare(3, ControlKind::Radio, "dBase &IV", 1);
        second.value = c.radioValue;
        Control& radio = host.add(second);
        host.add(declare(4, ControlKind::Radio, "CSV", 1));
        // Both starting values ("dBase III" or 1) point at the first radio.
        EXPECT_EQ(box.choice(), 1);

        qobject_cast<QRadioButton*>(radio.widget())->click();
        EXPECT_EQ(eventNumbers(host.events), std::vector<int>{EVENT::Accepted});
        // The event is reported for the option box, number 1, not for radio number 3.
        EXPECT_EQ(host.events[0].control, 1); // the option box, not the radio
        EXPECT_EQ(box.choice(), 2);
        box.accept();
        if (c.textVariable)
            EXPECT_EQ(text, runtime::valueToText(c.expected));
        else
            EXPECT_EQ(number, std::get<std::int64_t>(c.expected));
    }
}

// A value of 3 selects the third radio. The value 9 matches none, so choice() is 0. setChoice is
// the program's own move and queues nothing.
TEST(ControlsButtons, OptionBoxShowsNoRadioForAValueNoneStandsFor)
{
    RecordingHost host;
    std::uint8_t format = 3;
    ControlDecl option = declare(1, ControlKind::Option, "Export Typ");
    option.use = format;
    Control& box = host.add(option);
    for (int i = 2; i <= 4; ++i)
        host.add(declare(i, ControlKind::Radio, "R" + std::to_string(i), 1));
    EXPECT_EQ(box.choice(), 3);
    format = 9;
    box.display();
    EXPECT_EQ(box.choice(), 0);
    box.setChoice(1);
    EXPECT_EQ(box.choice(), 1);
    EXPECT_TRUE(host.events.empty());
}

// The drop list fills from a ListSource and shows the first field of each row; "Berlin" is the
// second row, so choice() is 2.
TEST(ControlsChoices, DropListFromASourceThroughItsFormat)
{
    RecordingHost host;
    TableSource states({{std::string("Bayern"), std::int64_t(9)},
                        {std::string("Berlin"), std::int64_t(11)},
                        {std::string("Hessen"), std::int64_t(6)}});
    std::string state = "Berlin";
    ControlDecl decl = declare(8, ControlKind::DropList);
    decl.format = "120L(1)~Bundesland~@s30@";
    decl.from = &states;
    decl.use = state;
    Control& drop = host.add(decl);
    auto* box = qobject_cast<QComboBox*>(drop.widget());
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), "Hessen");
    EXPECT_EQ(drop.choice(), 2);

    // The user picks: Accepted first (the variable takes the value), then the new selection.
    box->setCurrentIndex(2);
    // setCurrentIndex alone is a programmatic change; emitting activated stands for the user's
    // pick that triggers events.
    emit box->activated(2);
    EXPECT_EQ(eventNumbers(host.events), (std::vector<int>{EVENT::Accepted, EVENT::NewSelection}));
    drop.accept();
    EXPECT_EQ(state, "Hessen");

    // The source changes: the next display shows the new rows.
    states.rows.push_back({std::string("Saarland"), std::int64_t(10)});
    state = "Saarland";
    drop.display();
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(drop.choice(), 4);
    // A value that is no entry: nothing chosen, the value still shows.
    state = "Tirol";
    drop.display();
    EXPECT_EQ(drop.choice(), 0);
    EXPECT_EQ(box->placeholderText(), "Tirol");
    // Neither display() queued an event: only the two from the user's pick remain.
    EXPECT_EQ(host.events.size(), 2u);
}

// Entries come from the '|'-separated value. "Name" is the fourth entry, and setChoice(6) followed
// by accept() writes the sixth, "Alias".
TEST(ControlsChoices, SortDropListFromTexts)
{
    RecordingHost host;
    std::string order = "Name";
    ControlDecl decl = declare(9, ControlKind::DropList);
    decl.value = "Adress-Nr|Fremd-ID|Kategorie|Name|Vorname|Alias";
    decl.use = order;
    Control& drop = host.add(decl);
    EXPECT_EQ(qobject_cast<QComboBox*>(drop.widget())->count(), 6);
    EXPECT_EQ(drop.choice(), 4);
    drop.setChoice(6);
    drop.accept();
    EXPECT_EQ(order, "Alias");
}

TEST(ControlsChoices, ComboTakesTypedTextAndEntries)
{
    RecordingHost host;
    std::string salutation = "Herr";
    ControlDecl decl = declare(6, ControlKind::Combo);
    decl.value = "Herr|Frau";
    // The @s10 picture limits typing to 10 characters through the line edit's maxLength.
    decl.picture = "@s10";
    decl.use = salutation;
    Control& combo = host.add(decl);
    auto* box = qobject_cast<QComboBox*>(combo.widget());
    EXPECT_EQ(box->currentText(), "Herr");
    EXPECT_EQ(box->lineEdit()->maxLength(), 10);
    // Typed text that is no entry is taken as it stands by accept().
    box->setEditText("Dr. Frau");
    combo.accept();
    EXPECT_EQ(salutation, "Dr. Frau");
    // Index 1 is zero-based in Qt, so the second entry, "Frau", is stored.
    box->setCurrentIndex(1);
    combo.accept();
    EXPECT_EQ(salutation, "Frau");
}

TEST(ControlsChoices, ComboTooNarrowForItsValueShowsTheValuesBeginning)
{
    // A stored salutation wider than its drop list must not read as another
    // word ("RAU PROFE") while the user is elsewhere in the form; the user who
    // types in it keeps the cursor where it is.
    RecordingHost host;
    std::string salutation = "FRAU PROFE";
    ControlDecl decl = declare(6, ControlKind::Combo);
    // Far narrower than the ten characters of the stored value, so the combo cannot show all of
    // it.
    decl.at.width = 20;
    decl.value = "FRAU PROFE|Herr";
    decl.picture = "@s10";
    decl.use = salutation;
    // A second focusable field, so the combo can be displayed while focus is elsewhere.
    QLineEdit other(host.window.get());
    Control& combo = host.add(decl);
    auto* box = qobject_cast<QComboBox*>(combo.widget());
    host.window->show();
    host.window->activateWindow();
    // Focus only moves inside an active window; without this, setFocus below would have no effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window.get()));
    other.setFocus();
    QApplication::processEvents();
    combo.display();
    EXPECT_EQ(box->currentText(), "FRAU PROFE");
    // With the combo unfocused, display() puts the cursor at 0, so the value's beginning is
    // visible.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);

    box->lineEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->lineEdit()->hasFocus());
    box->lineEdit()->setCursorPosition(4);
    combo.display();
    // With the combo focused, display() leaves the user's cursor at 4.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 4);
}

// The declared range is 1 to 10. accept() returns the rejection code and keeps the variable when
// the value lies outside the range.
TEST(ControlsChoices, SpinBoxRejectsOutsideItsRange)
{
    RecordingHost host;
    std::int32_t count = 5;
    ControlDecl decl = declare(4, ControlKind::Spin);
    decl.use = count;
    decl.rangeLow = 1;
    decl.rangeHigh = 10;
    Control& spin = host.add(decl);
    auto* box = qobject_cast<QSpinBox*>(spin.widget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->value(), 5);

    struct Case {
        int typed;
        int reject;
        int stored;
    };
    // The cases run in order against the same variable: the three rejections leave 5, then 10 and
    // 1, the ends of the range, are stored.
    const Case cases[] = {{11, RejectAboveRange, 5}, {0, RejectBelowRange, 5}, {-3, RejectBelowRange, 5},
                          {10, 0, 10},               {1, 0, 1}};
    for (const auto& c : cases) {
        box->setValue(c.typed);
        EXPECT_EQ(spin.accept(), c.reject) << c.typed;
        EXPECT_EQ(count, c.stored) << c.typed;
    }
    // The arrows stop at the ends of the range.
    box->setValue(9);
    box->stepBy(5);
    EXPECT_EQ(box->value(), 10);
    box->stepBy(-50);
    EXPECT_EQ(box->value(), 1);
    // A changed range applies at once.
    spin.setProperty(Property::RangeHigh, std::int64_t(20));
    box->setValue(15);
    EXPECT_EQ(spin.accept(), 0);
    EXPECT_EQ(count, 15);
}

// A disabled control must look disabled, also where the window declares its
// own text colour: the declared colours stand only in the enabled groups.
TEST(ControlsButtons, DisabledControlsKeepTheGreyedTextColour)
{
    RecordingHost host;
    const QPalette standard = QApplication::palette();
    // Precondition: if the standard palette did not grey disabled text, the checks below would
    // prove nothing.
    ASSERT_NE(standard.color(QPalette::Disabled, QPalette::ButtonText),
              standard.color(QPalette::Active, QPalette::ButtonText));
    Control& plain = host.add(declare(1, ControlKind::Button, "&Bearbeiten"));
    ControlDecl red = declare(2, ControlKind::Entry);
    red.font.colour = 0x0000FF; // Windows 00BBGGRR: red
    Control& entry = host.add(red);
    plain.setEnabled(false);
    entry.setEnabled(false);

    const QPalette button = plain.widget()->palette();
    // The plain button keeps the application's disabled colour.
    EXPECT_EQ(button.color(QPalette::Disabled, QPalette::ButtonText),
              standard.color(QPalette::Disabled, QPalette::ButtonText));
    const QPalette text = entry.widget()->palette();
    EXPECT_EQ(text.color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
    // The declared red sets the active group only; the disabled group keeps the standard grey.
    EXPECT_EQ(text.color(QPalette::Disabled, QPalette::Text), standard.color(QPalette::Disabled, QPalette::Text));
}
