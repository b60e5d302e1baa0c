// A holding list whose update form is a real record form: the form writes and
// deletes through the table's update and delete functions, inside a
// transaction, while the list keeps the record held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/forms/recordform.h"
#include "listedit_fixture.h"

namespace listedittest {
namespace {

using core::lists::HoldBefore;
using core::lists::ListEditOptions;

constexpr const char* kRecordFormLabel = "UPDANREDE";

void UpdateTestAnrede()
{
    core::Tables& t = core::tables();
    ui::WindowDecl window;
    window.label = kRecordFormLabel;
    window.at = {ui::Default, ui::Default, 150, 60};
    ui::ControlDecl entry;
    entry.number = kFormEntry;
    entry.kind = ui::ControlKind::Entry;
    entry.use = t.ANR.ANREDE;
    entry.picture = "@s10";
    entry.at = {4, 4, 100, 12};
    window.controls.push_back(entry);
    for (const int number : {kFormSave, kFormCancel}) {
        ui::ControlDecl button;
        button.number = number;
        button.kind = ui::ControlKind::Button;
        button.text = number == kFormSave ? "Speichern" : "Abbrechen";
        button.at = {number == kFormSave ? 4 : 60, 30, 50, 14};
        window.controls.push_back(button);
    }
    core::RecordFormDecl form;
    form.section = "UpdateTestAnrede";
    form.table = core::TableId::Anrede;
    form.firstControl = kFormEntry;
    form.insertTitle = "Anrede erfassen";
    form.changeTitle = "Anrede ändern";
    form.deleteTitle = "Anrede löschen ?";
    form.uniqueKeys = {{"KEYANREDE", "ANR:KEYANREDE"}};
    form.saveButton = kFormSave;
    form.cancelButton = kFormCancel;
    form.dataControls = {{kFormEntry, "ANREDE"}};
    core::RecordForm(std::move(window), std::move(form)).run();
}

struct WithRecordForm : ListEditTest {
    void openWithRecordForm()
    {
        formOverride = [] { UpdateTestAnrede(); };
        ListEditOptions options;
        options.hold = HoldBefore::ChangeAndDelete;
        open(options);
    }
    ui::Window* recordForm()
    {
        ui::Window* window = driver.waitForWindow(kRecordFormLabel);
        driver.settle();
        return window;
    }
    bool recordFormClosed()
    {
        return driver.runUntil([&] { return driver.window(kRecordFormLabel) == nullptr; });
    }
};

TEST_F(WithRecordForm, ChangeIsWrittenWhileTheListHoldsTheRecord)
{
    fill({"FRAU", "HERR", "FIRMA"});
    openWithRecordForm();
    selectRow(3);
    press(kChange);
    ui::Window* form = recordForm();
    ASSERT_NE(form, nullptr);
    // Another station cannot take the record meanwhile.
    EXPECT_EQ(other->hold("HERR"), st::RecordIsAlreadyHeld);
    driver.type(*form, kFormEntry, "HERRN");
    driver.press(*form, kFormSave);
    ASSERT_TRUE(recordFormClosed()) << ::testing::PrintToString(program.boxes());
    driver.settle();
    EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
    EXPECT_EQ(selected(), "HERRN");
    EXPECT_EQ((other->keys()), (std::vector<std::string>{"FIRMA", "FRAU", "HERRN"}));
    // Released once the form returned.
    EXPECT_EQ(other->hold("HERRN"), 0);
    other->release();
}

TEST_F(WithRecordForm, DeleteRemovesTheHeldRecordAndItsRow)
{
    fill({"FRAU", "HERR", "FIRMA"});
    openWithRecordForm();
    selectRow(2);
    press(kDelete);
    ui::Window* form = recordForm();
    ASSERT_NE(form, nullptr);
    driver.press(*form, kFormSave);
    ASSERT_TRUE(recordFormClosed()) << ::testing::PrintToString(program.boxes());
    driver.settle();
    ASSERT_EQ(list().RecordsInQueue(), 2);
    EXPECT_EQ(selected(), "HERR");
    EXPECT_EQ((other->keys()), (std::vector<std::string>{"FIRMA", "HERR"}));
}

TEST_F(WithRecordForm, InsertShowsTheNewRecord)
{
    fill({"FRAU", "HERR"});
    openWithRecordForm();
    press(kInsert);
    ui::Window* form = recordForm();
    ASSERT_NE(form, nullptr);
    driver.type(*form, kFormEntry, "DAME");
    driver.press(*form, kFormSave);
    ASSERT_TRUE(recordFormClosed()) << ::testing::PrintToString(program.boxes());
    driver.settle();
    EXPECT_EQ(selected(), "DAME");
    EXPECT_EQ((other->keys()), (std::vector<std::string>{"DAME", "FRAU", "HERR"}));
}

} // namespace
} // namespace listedittest
