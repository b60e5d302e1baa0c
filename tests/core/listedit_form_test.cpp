// A holding list whose update form is a real record form: the form writes and
// deletes through the table's update and delete functions, inside a
// transaction, while the list keeps the record held.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/asleep.h"
#include "../support/childprocess.h"
#include "../support/lockingprocess.h"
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

// Another workstation in its own process: it holds the record with `key` and,
// once told to, renames it and lets go; told while the list's station waits
// for the hold, the rename lands during that wait.
class RenamingStation {
public:
    RenamingStation(const std::string& key, const std::string& renamed)
    {
        int ready[2];
        int go[2];
        if (pipe(ready) != 0 || pipe(go) != 0)
            return;
        pid_ = testsupport::forkBoundChild();
        if (pid_ == 0) {
            runtime::ThreadData station;
            runtime::ScopedThreadData use(station);
            st::TableFile& file = st::tableFor<core::Anrede>();
            core::Anrede& anr = file.record<core::Anrede>();
            char ok = 0;
            if (file.open(core::SharedOpenMode) == 0) {
                anr.ANREDE = key;
                file.hold(0);
                ok = file.get(anr.KEYANREDE) == 0 ? 1 : 0;
            }
            (void)!write(ready[1], &ok, 1);
            char start = 0;
            if (ok && read(go[0], &start, 1) == 1) {
                anr.ANREDE = renamed;
                ok = file.put() == 0 ? 1 : 0;
                file.release();
            }
            _exit(ok ? 0 : 1);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char ok = 0;
        holding_ = read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
    }
    ~RenamingStation()
    {
        if (go_ >= 0)
            close(go_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    RenamingStation(const RenamingStation&) = delete;
    RenamingStation& operator=(const RenamingStation&) = delete;

    bool holding() const { return holding_; }
    void go() { (void)!write(go_, "g", 1); }
    // True when the rename was written; waits for the process to end.
    bool renamed()
    {
        int status = 0;
        const bool ended = pid_ > 0 && waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool holding_ = false;
};

struct WithRecordForm : ListEditTest {
    void openWithRecordForm(HoldBefore hold = HoldBefore::ChangeAndDelete)
    {
        formOverride = [] { UpdateTestAnrede(); };
        ListEditOptions options;
        options.hold = hold;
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

// The list's station fetched the record, then waited for another station's
// hold; the record changed meanwhile. The held read watches it afresh, so the
// form shows the other station's value and its save is no collision.
TEST_F(WithRecordForm, ARecordChangedDuringTheHoldWaitIsEditedWithoutACollision)
{
    fill({"FRAU", "HERR", "FIRMA"});
    openWithRecordForm();
    selectRow(3);
    ASSERT_EQ(selected(), "HERR");
    RenamingStation renamer("HERR", "Herr");
    ASSERT_TRUE(renamer.holding());
    {
        testsupport::WhenAsleep rename(testsupport::currentThreadId(), [&] { renamer.go(); });
        press(kChange);
        ASSERT_TRUE(driver.runUntil([&] { return rename.happened(); })) << "the list waited for the hold";
    }
    ASSERT_TRUE(renamer.renamed());
    ui::Window* form = recordForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(program.boxes());
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->control(kFormEntry)->widget())->text().toStdString(), "Herr");
    driver.type(*form, kFormEntry, "HERRN");
    driver.press(*form, kFormSave);
    ASSERT_TRUE(recordFormClosed()) << ::testing::PrintToString(program.boxes());
    driver.settle();
    EXPECT_TRUE(program.shown().empty()) << ::testing::PrintToString(program.boxes());
    EXPECT_EQ((other->keys()), (std::vector<std::string>{"FIRMA", "FRAU", "HERRN"}));
}

// Another station's commit keeps the file busy for longer than the re-read
// before the form may wait. No form may run on the list's older copy of the
// record, with no watch on it: its save would write over that station's
// change. The error is shown instead, and nothing is held or written.
TEST_F(WithRecordForm, AFailedReReadCallsNoFormAndWritesNothing)
{
    const struct {
        const char* what;
        HoldBefore hold;
        int button;
    } cases[] = {
        {"held change", HoldBefore::ChangeAndDelete, kChange},
        {"held delete", HoldBefore::ChangeAndDelete, kDelete},
        {"change in a list that does not hold", HoldBefore::Nothing, kChange},
    };
    fill({"FRAU", "HERR", "FIRMA"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openWithRecordForm(c.hold);
        selectRow(3);
        ASSERT_EQ(selected(), "HERR");
        const std::size_t before = program.shown().size();
        {
            testsupport::LockingProcess busy({testsupport::LockingProcess::fileBusy("ANREDE.TPS")});
            ASSERT_TRUE(busy.locked());
            press(c.button);
            EXPECT_EQ(driver.window(kRecordFormLabel), nullptr);
            ASSERT_GT(program.shown().size(), before);
            EXPECT_EQ(program.boxes()[before],
                      "Record Retrieval Error: Error: (File Is Already Locked (32)) attempting to access a record "
                      "from the Anrede file.  Returning to previous window.")
                << ::testing::PrintToString(program.boxes());
            EXPECT_EQ(run.procedure->LocalRequest, run.procedure->OpeningRequest);
        }
        EXPECT_EQ(other->hold("HERR"), 0);
        other->release();
        EXPECT_EQ((other->keys()), (std::vector<std::string>{"FIRMA", "FRAU", "HERR"}));
        close();
        run = EditRun{};
    }
}

} // namespace
} // namespace listedittest
