// The record form engine on a small address form over real table files,
// driven the way the runtime drives windows.
#include "core/forms/recordform.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "core/datenames.h"
#include "core/shippedtables.h"
#include "integrity_fixture.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"

namespace integritytest {
namespace {

namespace ui = runtime::ui;

// Control numbers shared by the address form and the test's driver calls; the title form reuses
// kSave and kCancel for its own buttons.
constexpr int kName = 1;
constexpr int kInternId = 2;
constexpr int kNotes = 3;
constexpr int kCategory = 4;
constexpr int kSave = 10;
constexpr int kCancel = 11;
// The label the driver waits for to find the address form's window.
const char* const kLabel = "ADRFORM";

// Switches that UpdateTestAddress turns into extra controls and RecordFormDecl settings. The
// defaults give a fixed-size form with auto numbering, the delete shown in the form, and only the
// name, id, notes, save and cancel controls.
struct FormOptions {
    bool autoNumber = true;
    DeleteVariant deleteVariant = DeleteVariant::FormShown;
    bool categoryList = false;
    // The category list read in file order (sorted afterwards), a blank category taking the first entry.
    bool categoryFileOrder = false;
    // Read only when categoryList is set, like categoryFileOrder.
    bool categoryBlankTakesFirst = false;
    bool resizable = false;
    // A button (12) that calls the title form to add a title; its answer lands here.
    int* titleFormResponse = nullptr;
    // The history button of a browse toolbar, declared disabled.
    bool historyButton = false;
    // The record's owner in the title table: why it does not take the record.
    std::function<std::optional<Refusal>()> ownerRefusal;
};

// Added to the address form only when titleFormResponse is set.
constexpr int kNewTitle = 12;

// A small title form, called from the address form to add a missing title.
void UpdateTestTitle()
{
    // Builds a 120 x 50 title form over AnredeTitel with one entry for TIT.TITEL and OK and cancel
    // buttons at x 4 and 54 (4 + 1 * 50 for kCancel). With no numberField it draws no number. run
    // returns only when the form ends, so the caller of CallForm regains control only then.
    Tables& t = tables();
    ui::WindowDecl window;
    window.label = "TITFORM";
    window.kind = ui::WindowKind::Normal;
    window.at = {ui::Default, ui::Default, 120, 50};
    ui::ControlDecl entry;
    entry.number = 1;
    entry.kind = ui::ControlKind::Entry;
    // The entry uses the calling thread's title buffer, so what is typed lands in the record the
    // form adds.
    entry.use = t.TIT.TITEL;
    entry.picture = "@s20";
    entry.at = {4, 4, 80, 12};
    window.controls.push_back(entry);
    for (int number : {kSave, kCancel}) {
        ui::ControlDecl button;
        button.number = number;
        button.kind = ui::ControlKind::Button;
        button.text = number == kSave ? "OK" : "Abbrechen";
        button.at = {4 + (number - kSave) * 50, 30, 40, 14};
        window.controls.push_back(button);
    }
    RecordFormDecl form;
    form.section = "UpdateTestTitle";
    form.table = TableId::AnredeTitel;
    form.firstControl = 1;
    form.insertTitle = "Titel erfassen";
    form.uniqueKeys = {{"KEYANREDETITEL", "TIT:KEYANREDETITEL"}};
    form.saveButton = kSave;
    form.cancelButton = kCancel;
    form.dataControls = {{1, "TITEL"}};
    RecordForm(std::move(window), std::move(form)).run();
}

// A small address form: name, the unique id, the notes memo, save and cancel.
void UpdateTestAddress(const FormOptions& options)
{
    // Builds the address form from the options on the calling runtime thread; t is that thread's
    // tables, so every control uses the thread's own address buffer.
    Tables& t = tables();
    ui::WindowDecl window;
    window.label = kLabel;
    window.kind = ui::WindowKind::Normal;
    window.at = {ui::Default, ui::Default, 200, 120};
    auto control = [&](int number, ui::ControlKind kind, runtime::VariableRef use, ui::DialogRect at) {
        ui::ControlDecl decl;
        decl.number = number;
        decl.kind = kind;
        decl.use = use;
        decl.at = at;
        // Every button other than kSave, the title and history buttons included, gets the cancel
        // label; entries get the @s30 picture, other controls none.
        decl.text = kind == ui::ControlKind::Button ? (number == kSave ? "Speichern" : "Abbrechen") : "";
        decl.picture = kind == ui::ControlKind::Entry ? "@s30" : "";
        window.controls.push_back(decl);
    };
    control(kName, ui::ControlKind::Entry, t.ADR.NAME, {4, 4, 120, 12});
    control(kInternId, ui::ControlKind::Entry, t.ADR.INTERNID, {4, 20, 120, 12});
    control(kNotes, ui::ControlKind::Text, t.ADR.NOTIZEN, {4, 36, 120, 40});
    if (options.categoryList)
        control(kCategory, ui::ControlKind::DropList, t.ADR.KATEGORIE, {130, 4, 60, 12});
    if (options.titleFormResponse)
        control(kNewTitle, ui::ControlKind::Button, {}, {116, 100, 50, 14});
    control(kSave, ui::ControlKind::Button, {}, {4, 100, 50, 14});
    control(kCancel, ui::ControlKind::Button, {}, {60, 100, 50, 14});
    if (options.historyButton) {
        control(HistoryButton, ui::ControlKind::Button, {}, {170, 100, 20, 14});
        // Declared disabled; the history button test expects the form to enable it.
        window.controls.back().flags = ui::Disabled;
    }

    RecordFormDecl form;
    form.section = "UpdateTestAddress";
    form.table = TableId::Adressen;
    form.firstControl = kName;
    form.insertTitle = "Adresse erfassen";
    form.changeTitle = "Adresse ändern";
    form.deleteTitle = "Adresse löschen ?";
    // Captures the tables by reference and reads NAME when called, so the title suffix shows the
    // name loaded at that moment, as in "Adresse ändern  (Alt)".
    form.identifier = [&t] { return t.ADR.NAME.get(); };
    // Both keys are checked on save; a duplicate on the second is reported by its name
    // ADR:KEYFREMDID.
    form.uniqueKeys = {{"KEYADRESSNR", "ADR:KEYADRESSNR"}, {"KEYFREMDID", "ADR:KEYFREMDID"}};
    // With numberField and numberKey set, an insert draws the next ADRESSNR and stores the record
    // before the window opens. callInsertOf turns this off so that the number written by its
    // prepare step is used instead.
    if (options.autoNumber) {
        form.numberField = "ADRESSNR";
        form.numberKey = "KEYADRESSNR";
    }
    form.deleteVariant = options.deleteVariant;
    form.resizable = options.resizable;
    // ownerTable and ownerRefusal are set together; the refusal is asked inside the transaction
    // that adds the record.
    if (options.ownerRefusal) {
        form.ownerTable = TableId::AnredeTitel;
        form.ownerRefusal = options.ownerRefusal;
    }
    form.saveButton = kSave;
    form.cancelButton = kCancel;
    form.dataControls = {{kName, "NAME"}, {kInternId, "INTERNID"}};
    if (options.categoryList) {
        form.otherTables = {TableId::AdressKategorie};
        form.dropLists = {{kCategory, TableId::AdressKategorie, "KEYKATEGORIE", "KATEGORIE", t.ADR.KATEGORIE, ""}};
        // An empty key reads the lookup table in file order; the entries are sorted afterwards
        // either way.
        if (options.categoryFileOrder)
            form.dropLists.back().key.clear();
        form.dropLists.back().blankTakesFirst = options.categoryBlankTakesFirst;
    }
    // The callback runs for each event the form takes. On an accepted kNewTitle it calls the title
    // form for an insert and stores that form's response, without ending the address form.
    RecordForm(std::move(window), std::move(form)).run([&options](RecordForm& self) {
        if (options.titleFormResponse && self.window().accepted() == kNewTitle)
            *options.titleFormResponse = CallForm(InsertRecord, UpdateTestTitle);
    });
}

// Resolves the data directory under the source tree named by KORV_SOURCE_DIR, from which the
// constructor builds the table files.
std::filesystem::path shippedDataDir()
{
    return std::filesystem::path(KORV_SOURCE_DIR) / "data";
}

// Each test gets table files built from the shipped data in the fixture's directory, plus a window
// driver. response, title and done are written by call, form and the runtime thread, and read by
// the test.
struct RecordForms : TableFixture {
    core::DateNameStore savedNames = core::dateNames();
    testsupport::WindowDriver driver;
    // What the calling thread saw when the form returned.
    int response = -1;
    std::string title;
    bool done = false;

    RecordForms() { core::makeShippedTables(shippedDataDir().string(), dir.path().string()); }
    // Assigns back the date names copied when the fixture was built, so a change made during one
    // test does not reach the next.
    ~RecordForms() override { core::dateNames() = savedNames; }

    // Calls the form on a runtime thread with `request`, after `prepare`
    // (run on that thread, with the address table open as a list has it).
    void call(int request, const FormOptions& options = {}, std::function<void(Tables&)> prepare = {})
    {
        done = false;
        driver.start([=, this] {
            AcquireTable(TableId::Adressen);
            if (prepare)
                prepare(tables());
            response = CallForm(request, [&] { UpdateTestAddress(options); });
            ReleaseTable(TableId::Adressen);
            done = true;
        });
    }
    // Calls the form to insert address `number`, a number given rather than drawn.
    void callInsertOf(std::int32_t number, FormOptions options = {})
    {
        // Turned off so the form keeps the number prepare wrote instead of drawing one.
        options.autoNumber = false;
        call(InsertRecord, options, [number](Tables& t) {
            // Clearing first leaves no field from an earlier read in the new record.
            t.ADR.clear();
            t.ADR.ADRESSNR = number;
        });
    }
    // Returns null when no window labelled kLabel appears; otherwise the title is read after
    // settle, once the form has set it.
    ui::Window* form()
    {
        ui::Window* window = driver.waitForWindow(kLabel);
        if (window) {
            driver.settle();
            title = runtime::valueToText(window->property(0, ui::Property::Title));
        }
        return window;
    }
    // True once the runtime thread has set done, false if runUntil gives up first.
    bool finished() { return driver.runUntil([this] { return done; }); }
    // Only entry and memo widgets are read; any other control gives an empty string.
    static std::string shown(ui::Window& window, int control)
    {
        QWidget* widget = window.control(control)->widget();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text().toStdString();
        if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
            return text->toPlainText().toStdString();
        return {};
    }
    // Reads address `number` into the calling thread's buffer, watched, as a list does.
    static std::function<void(Tables&)> readAddress(std::int32_t number)
    {
        return [number](Tables& t) {
            t.ADR.ADRESSNR = number;
            t.file(TableId::Adressen).watch();
            // A failing ASSERT here returns only from this lambda; CallForm still runs on that
            // thread.
            ASSERT_EQ(t.file(TableId::Adressen).get(t.ADR.KEYADRESSNR), 0);
        };
    }
};

// The drawn number is one above the highest ADRESSNR: 41 gives 42, and an empty table gives 1. The
// record is in the file while the form is open; a save keeps it, while cancel or the close box
// remove it.
TEST_F(RecordForms, AnAutoNumberedInsertStoresTheNextNumberAtOnceAndDropsItWhenCancelled)
{
    const struct {
        const char* what;
        std::vector<std::int64_t> existing;
        const char* expectedNumber;
        int close; // kSave, kCancel or 0 for the close box
        int response;
        std::vector<std::string> left;
    } cases[] = {
        {"empty table, saved", {}, "1", kSave, RequestCompleted, {"1"}},
        {"highest 41, saved", {7, 41}, "42", kSave, RequestCompleted, {"7", "41", "42"}},
        {"cancelled", {7, 41}, "42", kCancel, RequestCancelled, {"7", "41"}},
        {"closed with the close box", {7, 41}, "42", 0, RequestCancelled, {"7", "41"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A missing file in the first case is no failure; only a file still locked by an earlier
        // form would be.
        ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
        for (std::int64_t number : c.existing)
            add(TableId::Adressen, {{"ADRESSNR", number}});
        call(InsertRecord);
        ui::Window* window = form();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(title, "Adresse erfassen  (New)");
        // The record exists while the form is open.
        auto numbers = column(TableId::Adressen, "ADRESSNR");
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), c.expectedNumber), numbers.end());
        driver.type(*window, kName, "Neu");
        if (c.close) {
            driver.press(*window, c.close);
        } else {
            // The name typed is asked about first; letting it go drops the record.
            responder.script(ButtonYes);
            driver.closeBox(*window);
        }
        ASSERT_TRUE(finished());
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), c.left);
    }
    // Only the close-box case asks; the cancel button closes without a question even though a name
    // was typed.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Adresse erfassen: Änderungen verwerfen?"});
}

// Esc or the close box never throws away what the user entered unasked:
// a changed field, or text typed into an entry that was not left yet,
// brings "Änderungen verwerfen?"; "Nein" keeps the form with its input, and
// asked again, "Ja" lets it go. An untouched form (a drop list taking its
// first entry by itself is no input), the cancel button and a save close
// at once.
TEST_F(RecordForms, ClosingAFormWithInputNotSavedAsksFirst)
{
    enum class Input { None, Left, StillTyping, DropDefault };
    enum class Way { Esc, CloseBox, Cancel, Save };
    const struct {
        const char* what;
        int request;
        Input input;
        Way way;
        bool asked;
    } cases[] = {
        {"insert untouched, Esc", InsertRecord, Input::None, Way::Esc, false},
        {"insert untouched, its drop list on its first entry", InsertRecord, Input::DropDefault, Way::CloseBox, false},
        {"insert with a name, close box", InsertRecord, Input::Left, Way::CloseBox, true},
        {"insert with a name still being typed, Esc", InsertRecord, Input::StillTyping, Way::Esc, true},
        {"insert with a name, cancel button", InsertRecord, Input::Left, Way::Cancel, false},
        {"insert with a name, saved", InsertRecord, Input::Left, Way::Save, false},
        {"change untouched, close box", ChangeRecord, Input::None, Way::CloseBox, false},
        {"change with a name, Esc", ChangeRecord, Input::Left, Way::Esc, true},
    };
    // The single category gives a blankTakesFirst list an entry to take.
    add(TableId::AdressKategorie, {{"KATEGORIE", "Kunde"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
        // Each case restarts from one address, number 7 named "Alt".
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(7)}, {"NAME", "Alt"}});
        FormOptions options;
        // The DropDefault case turns on a category list whose blank field takes the first entry by
        // itself, which the discard question must not count as input.
        options.categoryList = options.categoryBlankTakesFirst = c.input == Input::DropDefault;
        // A change case reads address 7 first; an insert case has no prepare step, so with auto
        // numbering it draws 8.
        call(c.request, options, c.request == ChangeRecord ? readAddress(7) : std::function<void(Tables&)>{});
        ui::Window* window = form();
        ASSERT_NE(window, nullptr);
        auto* name = qobject_cast<QLineEdit*>(window->control(kName)->widget());
        ASSERT_NE(name, nullptr);
        // Keys go where the user has the focus: in the name, where the form put it.
        ASSERT_TRUE(driver.runUntil([&] { return testsupport::hasKeyboardFocus(*window, kName); }));
        driver.settle(); // the window's activation has been taken
        if (c.input == Input::Left)
            driver.type(*window, kName, "Neu");
        else if (c.input == Input::StillTyping)
            QTest::keyClicks(QApplication::focusWidget(), "Neu");
        const auto leave = [&] {
            switch (c.way) {
            case Way::Esc: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
            case Way::CloseBox: driver.closeBox(*window); break;
            case Way::Cancel: driver.press(*window, kCancel); break;
            case Way::Save: driver.press(*window, kSave); break;
            }
        };
        // The responder keeps every question across cases, so the count is taken relative to this
        // point.
        const std::size_t askedBefore = responder.asked().size();
        // Held questions stay pending until answered by hand, which lets the test inspect the
        // discard question.
        responder.hold(true);
        leave();
        if (c.asked) {
            ASSERT_TRUE(driver.runUntil([&] { return !responder.pending().empty(); }));
            const ui::DialogRequest& question = responder.pending().front()->request();
            EXPECT_EQ(question.text, "Änderungen verwerfen?");
            EXPECT_EQ(question.buttons, ButtonYes | ButtonNo);
            EXPECT_EQ(question.defaultButton, ButtonNo) << "Enter keeps the input";
            responder.answerPending(ButtonNo);
            driver.settle();
            EXPECT_FALSE(done) << "Nein keeps the form";
            EXPECT_EQ(driver.window(kLabel), window);
            EXPECT_EQ(name->text(), "Neu") << "with what was typed";
            // The same way out is taken again, showing that the form asks each time.
            leave();
            ASSERT_TRUE(driver.runUntil([&] { return !responder.pending().empty(); }));
            responder.answerPending(ButtonYes);
        }
        responder.hold(false);
        ASSERT_TRUE(finished());
        EXPECT_EQ(responder.asked().size() - askedBefore, c.asked ? 2u : 0u);
        const bool saved = c.way == Way::Save;
        EXPECT_EQ(response, saved ? RequestCompleted : RequestCancelled);
        // Only a saved insert adds a record, numbered 8 after the existing 7; the name of address
        // 7 stays "Alt" in every case.
        const std::vector<std::string> numbers = saved && c.request == InsertRecord ? std::vector<std::string>{"7", "8"}
                                                                                   : std::vector<std::string>{"7"};
        EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), numbers);
        EXPECT_EQ(column(TableId::Adressen, "NAME").front(), "Alt");
    }
}

// Every add uses the caller's INTERNID X1, which address 1 already has. The first error is
// answered Retry and the second Cancel, so two boxes show the same message and the form ends
// before its window opens, with nothing added.
TEST_F(RecordForms, ThreeFailedNumbersAskAndCancelEndsTheFormWithoutAWindow)
{
    // The caller's prepared record carries an id that exists: every ADD fails.
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"INTERNID", "X1"}});
    responder.script(ButtonRetry);
    responder.script(ButtonCancel);
    call(InsertRecord, {}, [](Tables& t) {
        t.ADR.clear();
        t.ADR.INTERNID = "X1";
    });
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_EQ(driver.window(kLabel), nullptr);
    ASSERT_EQ(boxes().size(), 2u);
    for (const std::string& box : boxes())
        EXPECT_EQ(box, "Auto Increment Error: Attempts to automatically number this record have failed.  Error: "
                       "Creates Duplicate Key (40).");
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"1"});
}

TEST_F(RecordForms, ADuplicateOnTheSecondUniqueKeyNamesThatKeyAndKeepsTheFormOpen)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"INTERNID", "X1"}});
    callInsertOf(2);
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    // The lower-case "x1" still collides with the stored "X1", so this key compares without regard
    // to letter case.
    driver.type(*window, kInternId, "x1");
    driver.press(*window, kSave);
    ASSERT_TRUE(driver.runUntil([&] { return !boxes().empty(); }));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Duplicate Key Error: Adding this record creates a duplicate entry for the key:ADR:KEYFREMDID"});
    driver.settle();
    // After the error box the form stays open, and the record is added once the id reads "X2".
    EXPECT_FALSE(done);
    driver.type(*window, kInternId, "X2");
    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "INTERNID"), (std::vector<std::string>{"X1", "X2"}));
}

// With another station holding address 5, any write would end in an error box; a save with nothing
// changed completes without one, so no write was tried.
TEST_F(RecordForms, AChangeThatChangesNothingWritesNothingAndCompletes)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Alt"}});
    // Another station holds the address: any write would fail.
    OtherStation other;
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::Adressen).open(SharedOpenMode), 0);
        o.ADR.ADRESSNR = 5;
        o.file(TableId::Adressen).hold(0);
        ASSERT_EQ(o.file(TableId::Adressen).get(o.ADR.KEYADRESSNR), 0);
    });
    call(ChangeRecord, {}, readAddress(5));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title, "Adresse ändern  (Alt)");
    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_TRUE(boxes().empty());
}

// A change to the memo alone counts as a change and is written.
TEST_F(RecordForms, AChangeOfTheMemoAloneIsWritten)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Alt"}});
    call(ChangeRecord, {}, readAddress(5));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    driver.type(*window, kNotes, "Neue Notiz");
    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Alt"});
    const auto rows = contents(TableId::Adressen);
    ASSERT_EQ(rows.size(), 1u);
    // A separate ThreadData installed on the test thread gives it tables of its own, so the record
    // read here comes from the file, not from a runtime thread's buffer.
    runtime::ThreadData observer;
    runtime::ScopedThreadData use(observer);
    Tables& o = tables();
    ASSERT_EQ(o.file(TableId::Adressen).open(SharedOpenMode), 0);
    o.file(TableId::Adressen).set();
    // set() followed by next() reads the file's only record.
    ASSERT_EQ(o.file(TableId::Adressen).next(), 0);
    EXPECT_EQ(o.ADR.NOTIZEN.get(), "Neue Notiz");
    o.file(TableId::Adressen).close();
}

// Changing address 2's id from B to "a" collides with address 1's "A", and each duplicate error is
// followed by a question whether to save again. Yes tries the same values once more, Cancel
// returns to the form with the input kept, and No ends the form as cancelled.
TEST_F(RecordForms, AFailedChangeAsksToSaveAgainAndKeepsTheUsersInput)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"INTERNID", "A"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(2)}, {"INTERNID", "B"}});
    const std::string duplicate = "Update Operation Error: An error (Creates Duplicate Key (40)) was experienced when "
                                  "attempting to update a record from the file.  Probable Cause: Adressen.";
    const std::string again = "Record Update Error: An error was experienced changing this record.  Do you want to "
                              "try to save again?";
    responder.script(ButtonOk);     // 15
    responder.script(ButtonYes);    // 16: the same values once more
    responder.script(ButtonOk);     // 15
    responder.script(ButtonCancel); // 16: back to the form
    call(ChangeRecord, {}, readAddress(2));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    driver.type(*window, kInternId, "a");
    driver.press(*window, kSave);
    // The first save runs through the four scripted answers and leaves the form open with "a"
    // still in the id.
    ASSERT_TRUE(driver.runUntil([&] { return boxes().size() == 4; }));
    driver.settle();
    EXPECT_EQ(boxes(), (std::vector<std::string>{duplicate, again, duplicate, again}));
    EXPECT_FALSE(done);
    EXPECT_EQ(shown(*window, kInternId), "a");

    responder.script(ButtonOk); // 15
    responder.script(ButtonNo); // 16: give up
    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCancelled);
    // Neither attempt changed a stored id.
    EXPECT_EQ(column(TableId::Adressen, "INTERNID"), (std::vector<std::string>{"A", "B"}));
}

// Another station rewrites address 3 between the read and the save, so the save is refused with a
// box and the other station's values are shown. The history key on the name brings back only the
// user's name, and the next save writes that name with the other station's id.
TEST_F(RecordForms, ACollisionShowsTheOtherValuesAndTheHistoryKeyBringsTheUsersBack)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(3)}, {"NAME", "Erst"}, {"INTERNID", "A"}});
    call(ChangeRecord, {}, readAddress(3));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    driver.type(*window, kName, "Meins");
    driver.type(*window, kInternId, "B");
    // Meanwhile another workstation saves the same address.
    OtherStation other;
    other([](Tables& o) {
        st::TableFile& file = o.file(TableId::Adressen);
        ASSERT_EQ(file.open(SharedOpenMode), 0);
        o.ADR.ADRESSNR = 3;
        ASSERT_EQ(file.get(o.ADR.KEYADRESSNR), 0);
        o.ADR.NAME = "Deins";
        o.ADR.INTERNID = "C";
        ASSERT_EQ(file.put(), 0);
        file.close();
    });
    driver.press(*window, kSave);
    ASSERT_TRUE(driver.runUntil([&] { return !boxes().empty(); }));
    driver.settle();
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Record Was Not Updated: This record was changed by another station. Those changes will "
                           "now be displayed. Use the Ditto Button or Ctrl+' to recall your changes."});
    EXPECT_FALSE(done);
    EXPECT_EQ(shown(*window, kName), "Deins");
    EXPECT_EQ(shown(*window, kInternId), "C");

    // Field by field: only the name comes back.
    ui::EventDetails history;
    history.keyCode = ui::KeyCodes::HistoryKey;
    driver.post(*window, ui::EVENT::AlertKey, kName, history);
    driver.settle();
    EXPECT_EQ(shown(*window, kName), "Meins");
    EXPECT_EQ(shown(*window, kInternId), "C");

    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Meins"});
    EXPECT_EQ(column(TableId::Adressen, "INTERNID"), std::vector<std::string>{"C"});
}

// Before this test has saved anything, the history key fills the name from the copy HistoryRecord
// keeps for the section UpdateTestAddress.
TEST_F(RecordForms, TheHistoryKeyBeforeAnySaveBlanksTheField)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(3)}, {"NAME", "Erst"}});
    call(ChangeRecord, {}, readAddress(3));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    // Another test of this process may have saved this form already; the
    // copy is then the one it left.
    const std::vector<runtime::Value>& copy = HistoryRecord("UpdateTestAddress", tables().ADR);
    // The copy is indexed by field position, so NAME's value is taken at the index of NAME among
    // ADR's fields.
    const std::string expected = runtime::valueToText(copy[std::size_t(std::distance(
        tables().ADR.fields().begin(),
        std::find(tables().ADR.fields().begin(), tables().ADR.fields().end(), tables().ADR.findField("NAME"))))]);
    ui::EventDetails history;
    history.keyCode = ui::KeyCodes::HistoryKey;
    driver.post(*window, ui::EVENT::AlertKey, kName, history);
    driver.settle();
    EXPECT_EQ(shown(*window, kName), expected);
    driver.press(*window, kCancel);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCancelled);
}

// Both at-open variants delete address 5 before any window appears. AtOpenConfirmed asks once
// under the caption "Confirm Delete" and deletes only on OK; AtOpenUnasked deletes without a box.
TEST_F(RecordForms, DeleteAtOpenAsksFirstAndDeletesOnlyWhenConfirmed)
{
    const struct {
        const char* what;
        DeleteVariant variant;
        int answer;
        int response;
        std::vector<std::string> left;
        std::size_t boxes;
    } cases[] = {
        {"confirmed", DeleteVariant::AtOpenConfirmed, ButtonOk, RequestCompleted, {"6"}, 1},
        {"refused", DeleteVariant::AtOpenConfirmed, ButtonCancel, RequestCancelled, {"5", "6"}, 1},
        {"without a question", DeleteVariant::AtOpenUnasked, 0, RequestCompleted, {"6"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}});
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(6)}});
        const std::size_t before = boxes().size();
        // The unasked case scripts nothing, since no question is shown.
        if (c.answer)
            responder.script(c.answer);
        FormOptions options;
        options.deleteVariant = c.variant;
        call(DeleteRecord, options, readAddress(5));
        ASSERT_TRUE(finished());
        EXPECT_EQ(driver.window(kLabel), nullptr);
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), c.left);
        ASSERT_EQ(boxes().size(), before + c.boxes);
        if (c.boxes) {
            EXPECT_EQ(responder.asked().back().caption, "Confirm Delete");
        }
    }
}

// Address 5 is held by another station, so the delete fails. Each failure brings a delete error
// box and then a question whether to try again; Yes repeats the delete, and No ends the form as
// cancelled with the record kept.
TEST_F(RecordForms, ADeleteShownInTheFormAsksAgainWhenItFails)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Weg"}});
    OtherStation other;
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::Adressen).open(SharedOpenMode), 0);
        o.ADR.ADRESSNR = 5;
        o.file(TableId::Adressen).hold(0);
        ASSERT_EQ(o.file(TableId::Adressen).get(o.ADR.KEYADRESSNR), 0);
    });
    responder.script(ButtonOk);  // message 17
    responder.script(ButtonYes); // message 18: try again
    responder.script(ButtonOk);  // message 17
    responder.script(ButtonNo);  // message 18: give up
    call(DeleteRecord, {}, readAddress(5));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title, "Adresse löschen ?  (Weg)");
    // In a delete the save button carries a tooltip naming the delete.
    EXPECT_EQ(runtime::valueToText(window->property(kSave, ui::Property::Tip)), "Datensatz löschen !");
    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCancelled);
    std::vector<std::string> captions;
    for (const auto& box : responder.asked())
        captions.push_back(box.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Delete Operation Error", "Record Update Error",
                                                  "Delete Operation Error", "Record Update Error"}));
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"5"});
}

// The list holds the lookup table's categories in sorted order. The selection is the 1-based index
// of the field's value, or 0 when the table lacks it, and saving stores the field's value whether
// it is listed or not.
TEST_F(RecordForms, ADropListSelectsTheFieldsEntryAndKeepsAValueItsTableLacks)
{
    const struct {
        const char* what;
        std::vector<const char*> categories;
        const char* held;
        std::vector<std::string> entries;
        int selected; // 0: none
        const char* saved;
    } cases[] = {
        {"value listed", {"Kunde", "Freund", "lieferant"}, "Kunde", {"Freund", "Kunde", "lieferant"}, 2, "Kunde"},
        {"value missing", {"Kunde", "Freund"}, "Partner", {"Freund", "Kunde"}, 0, "Partner"},
        {"empty lookup table", {}, "Kunde", {}, 0, "Kunde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
        // Both files are removed so that categories from an earlier case do not pile up.
        ASSERT_NE(st::TableFile::remove("ADRKAT.TPS"), st::FileIsAlreadyLocked);
        for (const char* category : c.categories)
            add(TableId::AdressKategorie, {{"KATEGORIE", category}});
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"KATEGORIE", c.held}});
        FormOptions options;
        options.categoryList = true;
        call(ChangeRecord, options, readAddress(5));
        ui::Window* window = form();
        ASSERT_NE(window, nullptr);
        auto* box = qobject_cast<QComboBox*>(window->control(kCategory)->widget());
        ASSERT_NE(box, nullptr);
        std::vector<std::string> entries;
        for (int i = 0; i < box->count(); ++i)
            entries.push_back(box->itemText(i).toStdString());
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(window->choice(kCategory), c.selected);
        driver.press(*window, kSave);
        ASSERT_TRUE(finished());
        EXPECT_EQ(column(TableId::Adressen, "KATEGORIE"), std::vector<std::string>{c.saved});
    }
}

// Entries sort and match as the lookup key compares: German order, letter
// case ignored; a blank field takes the first entry where the list says so.
TEST_F(RecordForms, ADropListSortsAndMatchesAsItsLookupKey)
{
    // BACH matches Bach, the third entry, yet the field still saves as BACH; a blank field with
    // blankTakesFirst selects entry 1 and saves apfel.
    const struct {
        const char* what;
        const char* held;
        bool blankTakesFirst;
        int selected;
        const char* saved;
    } cases[] = {
        {"other case selects the entry", "BACH", false, 3, "BACH"},
        {"blank stays blank", "", false, 0, ""},
        {"blank takes the first", "", true, 1, "apfel"},
    };
    // Added once for all cases, in an order unlike the sorted one, so the expected list shows that
    // sorting took place.
    for (const char* category : {"Zander", "Äpfel", "Bach", "apfel"})
        add(TableId::AdressKategorie, {{"KATEGORIE", category}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(st::TableFile::remove("ADRESSEN.TPS"), st::FileIsAlreadyLocked);
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"KATEGORIE", c.held}});
        FormOptions options;
        options.categoryList = true;
        options.categoryFileOrder = true;
        options.categoryBlankTakesFirst = c.blankTakesFirst;
        call(ChangeRecord, options, readAddress(5));
        ui::Window* window = form();
        ASSERT_NE(window, nullptr);
        auto* box = qobject_cast<QComboBox*>(window->control(kCategory)->widget());
        ASSERT_NE(box, nullptr);
        std::vector<std::string> entries;
        for (int i = 0; i < box->count(); ++i)
            entries.push_back(box->itemText(i).toStdString());
        EXPECT_EQ(entries, (std::vector<std::string>{"apfel", "Äpfel", "Bach", "Zander"}));
        EXPECT_EQ(window->choice(kCategory), c.selected);
        driver.press(*window, kSave);
        ASSERT_TRUE(finished());
        EXPECT_EQ(column(TableId::Adressen, "KATEGORIE"), std::vector<std::string>{c.saved});
    }
}

// Two runtime threads open an insert form at the same time. Both draw and store their numbers at
// open, 42 and 43 after the existing 41, and saving both adds no further record.
TEST_F(RecordForms, TwoStationsInsertingAtOnceGetDistinctNumbers)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(41)}});
    std::vector<int> responses;
    for (int station = 0; station < 2; ++station)
        driver.start([&responses] {
            AcquireTable(TableId::Adressen);
            responses.push_back(CallForm(InsertRecord, [] { UpdateTestAddress({}); }));
            ReleaseTable(TableId::Adressen);
        });
    // waitForWindow returns a single window, so the wait counts kLabel windows over every
    // scheduler thread until both forms stand.
    ASSERT_TRUE(driver.runUntil([&] {
        int open = 0;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* w : thread->windows())
                open += w->decl().label == kLabel;
        return open == 2;
    }));
    driver.settle();
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), (std::vector<std::string>{"41", "42", "43"}));
    for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
        for (ui::Window* w : thread->windows())
            if (w->decl().label == kLabel)
                driver.press(*w, kSave);
    ASSERT_TRUE(driver.runUntil([&] { return responses.size() == 2; }));
    EXPECT_EQ(responses, (std::vector<int>{RequestCompleted, RequestCompleted}));
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), (std::vector<std::string>{"41", "42", "43"}));
}

// A resizable form's minimum size is its declared 200 x 120. Doubling the window's width and
// posting Sized must widen the name entry by more than half of its first width.
TEST_F(RecordForms, AResizableFormKeepsItsSizeAsMinimumAndStretchesItsControls)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}});
    FormOptions options;
    options.resizable = true;
    call(ChangeRecord, options, readAddress(5));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(runtime::valueToNumber(window->property(0, ui::Property::MinWidth)), 200);
    EXPECT_EQ(runtime::valueToNumber(window->property(0, ui::Property::MinHeight)), 120);
    QWidget* entry = window->control(kName)->widget();
    const int before = entry->width();
    window->topLevel()->resize(window->topLevel()->width() * 2, window->topLevel()->height());
    driver.post(*window, ui::EVENT::Sized);
    driver.settle();
    EXPECT_GT(entry->width(), before * 3 / 2);
    driver.press(*window, kCancel);
    ASSERT_TRUE(finished());
}

// The address form calls the title form through its kNewTitle button. The title form's response
// reaches the callback while the address form stays open, and the address form's later save still
// acts as the change of address 5, not as an insert.
TEST_F(RecordForms, AFormCalledFromAFormLeavesTheCallersRequestAndResponse)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Alt"}});
    int titleResponse = -1;
    FormOptions options;
    options.titleFormResponse = &titleResponse;
    call(ChangeRecord, options, readAddress(5));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    driver.press(*window, kNewTitle);
    ui::Window* titleForm = driver.waitForWindow("TITFORM");
    ASSERT_NE(titleForm, nullptr);
    driver.settle();
    EXPECT_EQ(runtime::valueToText(titleForm->property(0, ui::Property::Title)), "Titel erfassen");
    driver.type(*titleForm, 1, "Dr.");
    driver.press(*titleForm, kSave);
    ASSERT_TRUE(driver.runUntil([&] { return titleResponse != -1; }));
    EXPECT_EQ(titleResponse, RequestCompleted);
    driver.settle();
    EXPECT_FALSE(done);

    driver.type(*window, kName, "Neu");
    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::AnredeTitel, "TITEL"), std::vector<std::string>{"Dr."});
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Neu"});
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"5"});
}

// Another station locks the address file after the form has opened. The save shows an insert error
// box and the form stays; after the unlock, the same save adds the record.
TEST_F(RecordForms, AnInsertThatFailsOtherwiseShowsMessage14AndStays)
{
    callInsertOf(9);
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    // Another workstation locks the address file while the form is open.
    OtherStation other;
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::Adressen).open(SharedOpenMode), 0);
        ASSERT_EQ(o.file(TableId::Adressen).lock(0), 0);
    });
    driver.type(*window, kName, "Neu");
    driver.press(*window, kSave);
    ASSERT_TRUE(driver.runUntil([&] { return !boxes().empty(); }));
    driver.settle();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Record Insert Error: An error was experienced during the update of "
                                                "record.  Error: File Is Already Locked (32)."});
    EXPECT_FALSE(done);
    // Unlocking on the same other station lets the second press of save go through.
    other([](Tables& o) { o.file(TableId::Adressen).unlock(); });
    driver.press(*window, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Neu"});
}

// A record that belongs to another is added only when its owner takes it,
// asked inside the transaction that adds it: meanwhile no other station can
// write the owner's table (and so delete the owner). A drawn number is
// added, and the owner asked, before the window opens.
TEST_F(RecordForms, TheOwnerIsAskedInsideTheTransactionThatAddsTheRecord)
{
    const struct {
        const char* what;
        bool drawnNumber;
        bool refused;
        int response;
        std::vector<std::string> names;
    } cases[] = {
        {"given number, taken", false, false, RequestCompleted, {"Neu"}},
        {"given number, refused", false, true, RequestCancelled, {}},
        {"drawn number, taken", true, false, RequestCompleted, {"Neu"}},
        {"drawn number, refused", true, true, RequestCancelled, {}},
    };
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t boxesBefore = boxes().size();
        // Shared pointers let the copies of the hook made by FormOptions and by call's thread
        // update the counters the test reads.
        auto asked = std::make_shared<int>(0);
        auto othersWrote = std::make_shared<int>(-1);
        FormOptions options;
        // The hook counts its calls and has another station try a transaction on the title table,
        // whose result lands in othersWrote; a success is rolled back so the file stays as it was.
        options.ownerRefusal = [=, this]() -> std::optional<Refusal> {
            ++*asked;
            OtherStation other;
            *othersWrote = other([](Tables& o) {
                if (o.file(TableId::AnredeTitel).open(SharedOpenMode) != 0)
                    return -1;
                return st::LOGOUT(0, {&o.file(TableId::AnredeTitel)});
            });
            if (*othersWrote == 0)
                other([](Tables&) { st::ROLLBACK(); });
            if (c.refused)
                return Refusal{"Weg", "Achtung"};
            return std::nullopt;
        };
        if (c.drawnNumber)
            call(InsertRecord, options, [](Tables& o) { o.ADR.clear(); });
        else
            callInsertOf(9, options);
        // With a drawn number, the record is added and the owner asked before the window opens, so
        // a refusal then ends the form without a window.
        if (!(c.drawnNumber && c.refused)) {
            ui::Window* window = form();
            ASSERT_NE(window, nullptr);
            driver.type(*window, kName, "Neu");
            driver.press(*window, kSave);
        }
        ASSERT_TRUE(finished());
        EXPECT_EQ(*asked, 1);
        EXPECT_NE(*othersWrote, 0) << "the owner's table is the transaction's while the owner is asked";
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(column(TableId::Adressen, "NAME"), c.names);
        const std::vector<std::string> all = boxes();
        const std::vector<std::string> shown(all.begin() + std::ptrdiff_t(boxesBefore), all.end());
        EXPECT_EQ(shown, c.refused ? std::vector<std::string>{"Achtung: Weg"} : std::vector<std::string>{});
        // Deletes every address so that the next case's expected names start from an empty table.
        OtherStation cleaner;
        cleaner([](Tables& o) {
            st::TableFile& file = o.file(TableId::Adressen);
            ASSERT_EQ(file.open(SharedOpenMode), 0);
            file.set();
            while (file.next() == 0)
                ASSERT_EQ(file.del(), 0);
        });
    }
}

// After address 1 is saved as "Gespeichert" in one call, the history key recalls that name in the
// same form over address 2, opened on another runtime thread.
TEST_F(RecordForms, TheHistoryOfAFormIsSharedByAllThreads)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"NAME", "Eins"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(2)}, {"NAME", "Zwei"}});
    // A save on one thread ...
    call(ChangeRecord, {}, readAddress(1));
    ui::Window* first = form();
    ASSERT_NE(first, nullptr);
    driver.type(*first, kName, "Gespeichert");
    driver.press(*first, kSave);
    ASSERT_TRUE(finished());
    // ... is what the history key recalls in the same form on another.
    call(ChangeRecord, {}, readAddress(2));
    ui::Window* second = form();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shown(*second, kName), "Zwei");
    ui::EventDetails history;
    history.keyCode = ui::KeyCodes::HistoryKey;
    driver.post(*second, ui::EVENT::AlertKey, kName, history);
    driver.settle();
    EXPECT_EQ(shown(*second, kName), "Gespeichert");
    driver.press(*second, kCancel);
    ASSERT_TRUE(finished());
}

// SelectRecord is a request the form has no title for; its save does nothing, and only cancel ends
// the form, leaving the record unchanged.
TEST_F(RecordForms, AnUnknownRequestShowsNoTitleAndSavesNothing)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"NAME", "Alt"}});
    call(SelectRecord, {}, readAddress(5));
    ui::Window* window = form();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title, "");
    driver.type(*window, kName, "Anders");
    driver.press(*window, kSave);
    driver.settle();
    EXPECT_FALSE(done);
    driver.press(*window, kCancel);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Alt"});
}

// The history button is declared disabled yet enabled by the form. Pressing it recalls only the
// control that has the focus, taking the values saved by the first form.
TEST_F(RecordForms, TheHistoryButtonIsEnabledAndRecallsTheFocusedField)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"NAME", "Eins"}, {"INTERNID", "E"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(2)}, {"NAME", "Zwei"}, {"INTERNID", "Z"}});
    FormOptions options;
    options.historyButton = true;
    call(ChangeRecord, options, readAddress(1));
    ui::Window* first = form();
    ASSERT_NE(first, nullptr);
    driver.type(*first, kName, "Gespeichert");
    driver.settle();
    driver.type(*first, kInternId, "G");
    driver.settle();
    driver.press(*first, kSave);
    ASSERT_TRUE(finished());

    call(ChangeRecord, options, readAddress(2));
    ui::Window* second = form();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->control(HistoryButton)->isEnabled());
    // Only the field that has the focus comes back.
    second->select(kInternId);
    driver.press(*second, HistoryButton);
    driver.settle();
    EXPECT_EQ(shown(*second, kName), "Zwei");
    EXPECT_EQ(shown(*second, kInternId), "G");
    driver.type(*second, kInternId, "Z2");
    second->select(kName);
    driver.press(*second, HistoryButton);
    driver.settle();
    EXPECT_EQ(shown(*second, kName), "Gespeichert");
    EXPECT_EQ(shown(*second, kInternId), "Z2");
    driver.press(*second, kSave);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), (std::vector<std::string>{"Gespeichert", "Gespeichert"}));
    EXPECT_EQ(column(TableId::Adressen, "INTERNID"), (std::vector<std::string>{"G", "Z2"}));
}

// The wait cursor stands while the table's update or delete function runs,
// its own error message included, and is gone when the form asks what next.
TEST_F(RecordForms, TheWaitCursorStandsOnlyWhileTheTableIsWritten)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"INTERNID", "A"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(2)}, {"INTERNID", "B"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}, {"INTERNID", "C"}});
    // Another workstation holds address 5, so deleting it fails.
    OtherStation other;
    // Holding address 5 makes the delete case fail, while the change case fails as a duplicate of
    // address 1's "A".
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::Adressen).open(SharedOpenMode), 0);
        o.ADR.ADRESSNR = 5;
        o.file(TableId::Adressen).hold(0);
        ASSERT_EQ(o.file(TableId::Adressen).get(o.ADR.KEYADRESSNR), 0);
    });
    const struct {
        const char* what;
        int request;
        std::int32_t address;
        const char* failure; // shown by the table's function
    } cases[] = {
        {"change to a duplicate id", ChangeRecord, 2, "Update Operation Error"},
        {"delete of a held record", DeleteRecord, 5, "Delete Operation Error"},
    };
    responder.hold(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        call(c.request, {}, readAddress(c.address));
        ui::Window* window = form();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->property(0, ui::Property::Cursor), runtime::Value(std::int64_t(0)));
        if (c.request == ChangeRecord)
            driver.type(*window, kInternId, "a");
        driver.press(*window, kSave);

        ASSERT_TRUE(driver.runUntil([&] { return responder.pending().size() == 1; }));
        EXPECT_EQ(responder.asked().back().caption, c.failure);
        EXPECT_EQ(window->property(0, ui::Property::Cursor), runtime::Value(std::int64_t(1)));
        responder.answerPending(ButtonOk);

        ASSERT_TRUE(driver.runUntil([&] { return responder.pending().size() == 1; }));
        EXPECT_EQ(responder.asked().back().caption, "Record Update Error");
        EXPECT_EQ(window->property(0, ui::Property::Cursor), runtime::Value(std::int64_t(0)));
        responder.answerPending(ButtonNo);
        ASSERT_TRUE(finished());
        EXPECT_EQ(response, RequestCancelled);
    }
    // No case stored anything.
    EXPECT_EQ(column(TableId::Adressen, "INTERNID"), (std::vector<std::string>{"A", "B", "C"}));
}

} // namespace
} // namespace integritytest
