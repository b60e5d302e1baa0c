// The lookup lists worked from the keyboard with real key presses: Insert on
// the list opens the form with the cursor in its field, typing lands there,
// and Esc leaves the form the way its cancel button does, once the user
// has agreed to let the typed text go.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/stockmessages.h"
#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "lookups_fixture.h"

namespace lookupstest {
namespace {

constexpr auto holdsFocus = testsupport::hasKeyboardFocus;

TEST_F(LookupWindows, InsertByKeyOpensTheFormWithTheCursorInItsFieldAndEscCancelsIt)
{
    const struct {
        const char* what;
        void (*list)();
        int entry;
        std::function<std::vector<std::string>()> stored;
    } cases[] = {
        {"salutations", lookups::BrowseAnrede, lookups::AnredeForm::Entry,
         [&] { return station.column<core::Anrede>("ANREDE"); }},
        {"titles", lookups::BrowseTitel, lookups::TitelForm::Entry,
         [&] { return station.column<core::AnredeTitel>("TITEL"); }},
        {"categories", lookups::BrowseAdressKategorie, lookups::KategorieForm::Entry,
         [&] { return station.column<core::AdressKategorie>("KATEGORIE"); }},
        {"user fields", lookups::BrowseBenutzerfelder, lookups::AddFieldsForm::Entry,
         [&] { return station.column<core::AdressAddFields>("BESCHREIBUNG"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.list);
        ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*list, lookups::ListBox); }))
            << "the list has the keyboard when its window opens";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        ui::Window* shown = form();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(driver.runUntil([&] { return holdsFocus(*shown, c.entry); }))
            << "the cursor stands in the form's field";
        QTest::keyClicks(QApplication::focusWidget(), "Dr");
        auto* edit = qobject_cast<QLineEdit*>(shown->control(c.entry)->widget());
        ASSERT_NE(edit, nullptr);
        // Keys typed while the program still shows the form entered wait
        // for it, as they do for a person typing fast.
        EXPECT_TRUE(driver.runUntil([&] { return edit->text() == "Dr"; })) << edit->text().toStdString();

        // Esc gives the typed text up only after asking.
        program.answer({core::ButtonYes});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        formClosed();
        EXPECT_EQ(driver.window(lookups::QuickWindowLabel), list) << "Esc closed the form";
        EXPECT_TRUE(c.stored().empty()) << "Esc saves nothing: " << ::testing::PrintToString(c.stored());
        EXPECT_TRUE(driver.runUntil([&] { return holdsFocus(*list, lookups::ListBox); }))
            << "the list has the keyboard again";
        closeAll();
    }
    ASSERT_EQ(program.shown().size(), std::size(cases)) << ::testing::PrintToString(program.boxes());
    for (const auto& box : program.shown())
        EXPECT_EQ(box.text, "Änderungen verwerfen?");
}

} // namespace
} // namespace lookupstest
