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
        auto add = [&](int number, ControlKind kind, int y, std::string text = {}) -> ControlDecl& {
            const bool prompt = kind == ControlKind::Prompt;
            w.controls.push_back(controls_test::declare(number, kind, {prompt ? 4 : 60, y, prompt ? 52 : 90, 12},
                                                        std::move(text)));
            return w.controls.back();
        };
        add(NamePrompt, ControlKind::Prompt, 4, "&Name:");
        ControlDecl& nameEntry = add(Name, ControlKind::Entry, 4);
        nameEntry.picture = "@s20";
        nameEntry.use = name;
        add(DatePrompt, ControlKind::Prompt, 20, "&Datum:");
        ControlDecl& date = add(Date, ControlKind::Entry, 20);
        date.picture = "@D6";
        date.use = day;
        add(AmountPrompt, ControlKind::Prompt, 36, "&Betrag:");
        ControlDecl& number = add(Amount, ControlKind::Entry, 36);
        number.picture = "@n-6";
        number.use = amount;
        add(SalutationPrompt, ControlKind::Prompt, 52, "&Anrede:");
        ControlDecl& combo = add(Salutation, ControlKind::Combo, 52);
        combo.picture = "@s10";
        combo.value = "(KEINE)|Frau|Herr";
        combo.use = salutation;
        add(CountPrompt, ControlKind::Prompt, 68, "An&zahl:");
        ControlDecl& spin = add(Count, ControlKind::Spin, 68);
        spin.rangeLow = 0;
        spin.rangeHigh = 99;
        spin.use = count;
        add(DuePrompt, ControlKind::Prompt, 84, "&Fällig:");
        ControlDecl& dueDate = add(Due, ControlKind::Entry, 84);
        dueDate.picture = "@D6";
        dueDate.use = due;
        add(Save, ControlKind::Button, 104, "&Speichern");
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
        {"date, Tab", Date, Entering::Tab, "01.02.2025",
         "01.02.2025"},
        {"number, Shift+Tab", Amount, Entering::Backtab, "-17",
         "-17"},
        {"number, click", Amount, Entering::Click, "1", "142"},
        {"drop list, Tab", Salutation, Entering::Tab, "Frau", "Frau"},
        {"drop list, hot key", Salutation, Entering::HotKey, "Herr", "Herr"},
        {"drop list, click", Salutation, Entering::Click, "X", "X(KEINE)"},
        {"spin box, Tab", Count, Entering::Tab, "12", "12"},
        {"spin box, Shift+Tab", Count, Entering::Backtab, "3", "3"},
        {"spin box, click", Count, Entering::Click, "1", "17"},
        // The date the program puts in on entry is selected as what it showed was.
        {"date filled in on entry, Tab", Due, Entering::Tab, "01.02.2025",
         "01.02.2025"},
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
