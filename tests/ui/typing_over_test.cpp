// Typing over a field as a person does, with real keys on a window whose
// procedure redisplays it whenever a control is entered or left (as every
// form does): a field entered by Tab, Shift+Tab or the hot key of its prompt
// has its whole text selected, so what is typed replaces it; a click puts
// the cursor where it was clicked, and typing goes in there.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "controls_fixture.h"
#include "runtime/text/dates.h"
#include "runtime/text/pictures.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

enum : int { NamePrompt = 1, Name, DatePrompt, Date, AmountPrompt, Amount, SalutationPrompt, Salutation,
             CountPrompt, Count, DuePrompt, Due, Save };

using Entering = testsupport::WindowDriver::Entering;

class TypingOver : public RuntimeTest {
protected:
    std::string name = "Bauer";
    std::int64_t day = runtime::text::date(3, 14, 2024);
    std::int64_t amount = 42;
    std::string salutation = "(KEINE)";
    std::int64_t count = 7;
    std::int64_t due = 0; // the program puts a date in when the field is entered
    bool ended = false;
    Window* window = nullptr;

    // The variable of a control as the test compares it.
    std::string stored(int control) const
    {
        switch (control) {
        case Name: return name;
        case Date: return runtime::text::format(day, "@D6.");
        case Amount: return std::to_string(amount);
        case Salutation: return salutation;
        case Count: return std::to_string(count);
        case Due: return runtime::text::format(due, "@D6.");
        default: return {};
        }
    }

    void reset()
    {
        name = "Bauer";
        day = runtime::text::date(3, 14, 2024);
        amount = 42;
        salutation = "(KEINE)";
        count = 7;
        due = 0;
        ended = false;
    }

    WindowDecl decl()
    {
        WindowDecl w;
        w.label = "TYPING";
        w.title = "Tippen";
        w.at = {Default, Default, 200, 130};
        // A row: the prompt with its hot key, the field of `kind` beside it.
        auto row = [&](int prompt, const char* caption, int field, ControlKind kind, int y,
                       runtime::VariableRef use, const char* picture) -> ControlDecl& {
            w.controls.push_back(controls_test::declare(prompt, ControlKind::Prompt, {4, y, 52, 12}, caption));
            w.controls.push_back(controls_test::declare(field, kind, {60, y, 90, 12}));
            ControlDecl& control = w.controls.back();
            control.use = use;
            control.picture = picture;
            return control;
        };
        row(NamePrompt, "&Name:", Name, ControlKind::Entry, 4, name, "@s20");
        row(DatePrompt, "&Datum:", Date, ControlKind::Entry, 20, day, "@D6");
        row(AmountPrompt, "&Betrag:", Amount, ControlKind::Entry, 36, amount, "@n-6");
        row(SalutationPrompt, "&Anrede:", Salutation, ControlKind::Combo, 52, salutation, "@s10").value =
            "(KEINE)|Frau|Herr";
        ControlDecl& spin = row(CountPrompt, "An&zahl:", Count, ControlKind::Spin, 68, count, "");
        spin.rangeLow = 0;
        spin.rangeHigh = 99;
        row(DuePrompt, "&Fällig:", Due, ControlKind::Entry, 84, due, "@D6");
        w.controls.push_back(controls_test::declare(Save, ControlKind::Button, {60, 104, 90, 14}, "&Speichern"));
        return w;
    }

    // A form's loop: every control entered, left or changed shows the
    // record again; "Fällig" gets a date when it is entered empty.
    void open()
    {
        driver.start([this] {
            Window w(decl());
            w.open();
            while (w.accept()) {
                if (EVENT() == EVENT::OpenWindow)
                    w.select(Name);
                if (EVENT() == EVENT::Selected && FIELD() == Due && due == 0)
                    due = runtime::text::date(12, 24, 2026);
                if (EVENT() == EVENT::Selected || EVENT() == EVENT::Accepted || EVENT() == EVENT::NewSelection)
                    w.display();
            }
            ended = true;
        });
        window = driver.waitForWindow("TYPING");
        ASSERT_NE(window, nullptr);
        driver.settle();
    }

    void TearDown() override
    {
        if (window)
            driver.closeBox(*window);
        EXPECT_TRUE(driver.runUntil([&] { return ended; }));
    }
};

TEST_F(TypingOver, AFieldEnteredByTabShiftTabOrItsHotKeyIsTypedOverAndAClickTypesWhereItWasClicked)
{
    const struct {
        const char* what;
        int control;
        std::optional<Entering> how; // none: where the program put the keyboard
        const char* typed;
        const char* expected;
    } cases[] = {
        {"entry selected by the program", Name, std::nullopt, "Braun", "Braun"},
        {"entry, Tab", Name, Entering::Tab, "Braun", "Braun"},
        {"entry, Shift+Tab", Name, Entering::Backtab, "Braun", "Braun"},
        {"entry, hot key", Name, Entering::HotKey, "Braun", "Braun"},
        {"entry, click", Name, Entering::Click, "Dr. ", "Dr. Bauer"},
        {"date, Tab", Date, Entering::Tab, "01.02.2025", "01.02.2025"},
        {"number, Shift+Tab", Amount, Entering::Backtab, "-17", "-17"},
        {"number, click", Amount, Entering::Click, "1", "142"},
        {"drop list, Tab", Salutation, Entering::Tab, "Frau", "Frau"},
        {"drop list, hot key", Salutation, Entering::HotKey, "Herr", "Herr"},
        {"drop list, click", Salutation, Entering::Click, "X", "X(KEINE)"},
        {"spin box, Tab", Count, Entering::Tab, "12", "12"},
        {"spin box, Shift+Tab", Count, Entering::Backtab, "3", "3"},
        {"spin box, click", Count, Entering::Click, "1", "17"},
        // The date the program puts in on entry is selected as what it showed was.
        {"date filled in on entry, Tab", Due, Entering::Tab, "01.02.2025", "01.02.2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        open();
        if (c.how)
            ASSERT_TRUE(driver.enter(*window, c.control, *c.how));
        else
            ASSERT_TRUE(testsupport::hasKeyboardFocus(*window, c.control));
        driver.keys(QString::fromUtf8(c.typed));
        driver.key(Qt::Key_Tab);
        EXPECT_EQ(stored(c.control), c.expected);
        driver.closeBox(*window);
        ASSERT_TRUE(driver.runUntil([&] { return ended; }));
        window = nullptr;
    }
}

// A fast typist's keys reach the program all at once, before it has shown a
// field as entered: each key waits until the program has taken the Tab
// before it, so the redisplay of the field entered never takes typed keys
// away, and every field gets what was typed for it.
TEST_F(TypingOver, KeysTypedAheadOfTheProgramReachTheirFields)
{
    open();
    ASSERT_TRUE(testsupport::hasKeyboardFocus(*window, Name));
    const auto typed = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    typed("Braun");
    tab();
    typed("01.02.2025");
    tab();
    tab();
    typed("Herr");
    tab();
    typed("12");
    tab();
    driver.settle();
    EXPECT_EQ(name, "Braun");
    EXPECT_EQ(stored(Date), "01.02.2025");
    EXPECT_EQ(amount, 42);
    EXPECT_EQ(salutation, "Herr");
    EXPECT_EQ(count, 12);
}

} // namespace
} // namespace runtime_test
