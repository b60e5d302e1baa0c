#pragma once
// A list window over the salutation table with insert, change, delete and
// select buttons, run on its own runtime thread through the window procedure
// frame, whose update form is a small window on the same thread that writes
// the record itself; plus another station on the same file.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "../support/tempdir.h"
#include "core/forms/procedure.h"
#include "core/lists/listedit.h"
#include "core/lists/listengine.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window.h"
#include "scriptedprogram.h"

namespace listedittest {

namespace ui = runtime::ui;
namespace st = runtime::storage;

inline constexpr int kList = 1;
inline constexpr int kInsert = 2;
inline constexpr int kChange = 3;
inline constexpr int kDelete = 4;
inline constexpr int kSelect = 5;
inline constexpr const char* kListLabel = "EDITLIST";

inline constexpr int kFormEntry = 1;
inline constexpr int kFormSave = 10;
inline constexpr int kFormCancel = 11;
inline constexpr const char* kFormLabel = "EDITFORM";

inline ui::WindowDecl editListWindow(ui::ListSource* source)
{
    ui::WindowDecl decl;
    decl.label = kListLabel;
    decl.title = "Anreden";
    decl.at = {ui::Default, ui::Default, 220, 150};
    ui::ControlDecl list;
    list.number = kList;
    list.kind = ui::ControlKind::List;
    list.at = {4, 4, 160, 110};
    list.format = "80L(2)~Anrede~@s10@";
    list.flags = ui::Immediate | ui::VerticalScroll | ui::AlertAllKeys;
    list.from = source;
    decl.controls.push_back(list);
    int y = 4;
    for (const auto& [number, text] : std::vector<std::pair<int, const char*>>{
             {kInsert, "&Einfügen"}, {kChange, "&Ändern"}, {kDelete, "&Löschen"}, {kSelect, "&Auswahl"}}) {
        ui::ControlDecl button;
        button.number = number;
        button.kind = ui::ControlKind::Button;
        button.text = text;
        button.at = {170, y, 45, 14};
        decl.controls.push_back(button);
        y += 18;
    }
    return decl;
}

// What the update form saw when it was called.
struct FormCall {
    int request = 0;
    std::string key;           // the record buffer's ANREDE as the form opened
    std::int64_t heldRecord = 0; // the record the list's station held meanwhile
};

// Another workstation: its own thread data and connection to the file.
class OtherStation {
public:
    OtherStation()
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = st::tableFor<core::Anrede>();
        if (file.open(core::SharedOpenMode) != 0) {
            EXPECT_EQ(file.create(), 0);
            EXPECT_EQ(file.open(core::SharedOpenMode), 0);
        }
    }
    ~OtherStation()
    {
        runtime::ScopedThreadData use(data_);
        st::tableFor<core::Anrede>().close();
    }

    void add(const std::vector<std::string>& keys)
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = st::tableFor<core::Anrede>();
        ASSERT_EQ(st::LOGOUT(2, {&file}), 0);
        for (const std::string& key : keys) {
            file.record().clear();
            file.record<core::Anrede>().ANREDE = key;
            ASSERT_EQ(file.add(), 0);
        }
        ASSERT_EQ(st::COMMIT(), 0);
    }

    // Holds the record with `key`: the answer of the held read (0 or 43).
    int hold(const std::string& key)
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = st::tableFor<core::Anrede>();
        core::Anrede& anr = file.record<core::Anrede>();
        anr.ANREDE = key;
        file.hold(0);
        return file.get(anr.KEYANREDE);
    }
    void release()
    {
        runtime::ScopedThreadData use(data_);
        st::tableFor<core::Anrede>().release();
    }
    // Deletes the record with `key`.
    void remove(const std::string& key)
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = st::tableFor<core::Anrede>();
        core::Anrede& anr = file.record<core::Anrede>();
        anr.ANREDE = key;
        ASSERT_EQ(file.get(anr.KEYANREDE), 0);
        ASSERT_EQ(file.del(), 0);
    }

    // The keys in the file, in key order.
    std::vector<std::string> keys()
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = st::tableFor<core::Anrede>();
        std::vector<std::string> result;
        file.set(file.record<core::Anrede>().KEYANREDE);
        while (file.next() == 0)
            result.push_back(file.record<core::Anrede>().ANREDE.get());
        return result;
    }

private:
    runtime::ThreadData data_;
};

// What the list's thread shares with the test; only one of them runs at a time.
struct EditRun {
    core::lists::ListEngine* list = nullptr;
    core::lists::ListEdit* edit = nullptr;
    core::WindowProcedure* procedure = nullptr;
    ui::Window* window = nullptr;
    ui::Window* form = nullptr;
    bool done = false;
    std::int32_t response = 0;  // GlobalResponse of the list window when it ended
    std::string bufferAtEnd;    // the caller's buffer after the list window ended
    std::vector<FormCall> calls;
    // NavigationRequest the form sets on its next calls, in order.
    std::vector<int> navigation;
};

class ListEditTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    testsupport::WindowDriver driver;
    std::unique_ptr<OtherStation> other;
    EditRun run;
    // A form of the test's own in place of the scripted one.
    std::function<void()> formOverride;
    // The list engine's right-button option runs the menu too.
    bool menuThroughEngine = false;
    // The list shows the address numbers of the address table instead.
    bool overAddressNumbers = false;

    ListEditTest()
    {
        runtime::ThreadData station;
        runtime::ScopedThreadData use(station);
        EXPECT_EQ(st::tableFor<core::DATETIME>().create(), 0);
    }

    // The table holds `keys`, written by the other station.
    void fill(const std::vector<std::string>& keys)
    {
        other = std::make_unique<OtherStation>();
        if (!keys.empty())
            other->add(keys);
    }

    // The update form: shows the salutation, and on Save writes the record
    // as the request says (insert, change, delete).
    void updateForm(EditRun& run)
    {
        core::Tables& t = core::tables();
        ui::WindowDecl decl;
        decl.label = kFormLabel;
        decl.title = "Anrede";
        decl.at = {ui::Default, ui::Default, 150, 60};
        ui::ControlDecl entry;
        entry.number = kFormEntry;
        entry.kind = ui::ControlKind::Entry;
        entry.use = t.ANR.ANREDE;
        entry.picture = "@s10";
        entry.at = {4, 4, 100, 12};
        decl.controls.push_back(entry);
        for (const auto& [number, text] : std::vector<std::pair<int, const char*>>{{kFormSave, "Speichern"},
                                                                                   {kFormCancel, "Abbrechen"}}) {
            ui::ControlDecl button;
            button.number = number;
            button.kind = ui::ControlKind::Button;
            button.text = text;
            button.at = {number == kFormSave ? 4 : 60, 30, 50, 14};
            decl.controls.push_back(button);
        }
        core::WindowProcedure procedure(std::move(decl), {"", {core::TableId::Anrede}, kFormEntry});
        st::TableFile& file = t.file(core::TableId::Anrede);
        run.calls.push_back({procedure.LocalRequest, t.ANR.ANREDE.get(), file.heldRecord()});
        if (!run.navigation.empty()) {
            core::requests().NavigationRequest = run.navigation.front();
            run.navigation.erase(run.navigation.begin());
        }
        const int navigation = core::requests().NavigationRequest;
        procedure.OpenProcedureWindow();
        run.form = &procedure.window();
        while (procedure.accept()) {
            if (ui::ACCEPTED() == kFormSave) {
                int rc = 0;
                switch (procedure.LocalRequest) {
                case core::InsertRecord: rc = file.add(); break;
                case core::ChangeRecord: rc = file.put(); break;
                case core::DeleteRecord: rc = file.del(); break;
                }
                if (rc == 0)
                    procedure.LocalResponse = core::RequestCompleted;
                ui::POST(ui::EVENT::CloseWindow);
            } else if (ui::ACCEPTED() == kFormCancel) {
                ui::POST(ui::EVENT::CloseWindow);
            }
        }
        run.form = nullptr;
        // Opening the window frame cleared it; the list reads it after the call.
        core::requests().NavigationRequest = navigation;
    }

    // The list window; `request` is the request it is started with (4: select).
    // `locator` is the locator of the one order, on the salutation field.
    // `into` is the run of a second list window (another station); default: `run`.
    void open(core::lists::ListEditOptions options = {}, int request = 0, std::string callerKey = {},
              core::lists::LocatorKind locator = core::lists::LocatorKind::None, EditRun* into = nullptr)
    {
        EditRun& run = into ? *into : this->run;
        driver.start([this, &run, options, request, callerKey, locator]() mutable {
            core::Tables& t = core::tables();
            const core::TableId table = overAddressNumbers ? core::TableId::Adressen : core::TableId::Anrede;
            st::FieldBase& keyField = overAddressNumbers ? static_cast<st::FieldBase&>(t.ADR.ADRESSNR) : t.ANR.ANREDE;
            core::AcquireTable(table);
            t.ANR.ANREDE = callerKey;
            core::requests().GlobalRequest = request;
            {
                core::lists::ListOptions listOptions;
                listOptions.listControl = kList;
                listOptions.changeButton = kChange;
                listOptions.deleteButton = kDelete;
                listOptions.displayFields = {&keyField};
                listOptions.orders = {{overAddressNumbers ? &t.ADR.KEYADRESSNR : &t.ANR.KEYANREDE}};
                listOptions.selectMode = request == core::SelectRecord;
                core::lists::ListEdit* menuOwner = nullptr;
                if (menuThroughEngine)
                    listOptions.rightButton = [&menuOwner] {
                        if (menuOwner)
                            menuOwner->RightButtonMenu();
                    };
                core::lists::ListEngine list(t.file(table), listOptions);
                core::WindowProcedure procedure(editListWindow(&list), {"", {table}, kList});
                list.attach(procedure.window(), [&] { return procedure.ForceRefresh; },
                            [&] { procedure.RedisplayWindow(); });
                procedure.checkLists = [&] { list.RedisplayStep(); };
                procedure.syncLists = [&] { core::lists::SyncAllLists({&list}); };
                options.listControl = kList;
                options.insertButton = kInsert;
                options.changeButton = kChange;
                options.deleteButton = kDelete;
                options.selectButton = kSelect;
                options.updateForm = [this, &run] {
                    if (formOverride)
                        formOverride();
                    else
                        updateForm(run);
                };
                if (locator != core::lists::LocatorKind::None)
                    options.locators = {{locator, &keyField}};
                core::lists::ListEdit edit(list, t.file(table), procedure, options);
                menuOwner = &edit;
                procedure.OpenProcedureWindow();
                edit.attach();
                run.list = &list;
                run.edit = &edit;
                run.procedure = &procedure;
                run.window = &procedure.window();
                while (procedure.accept())
                    edit.TakeEvent();
                run.list = nullptr;
                run.edit = nullptr;
                run.procedure = nullptr;
                run.window = nullptr;
            }
            run.response = core::requests().GlobalResponse;
            run.bufferAtEnd = t.ANR.ANREDE.get();
            core::ReleaseTable(table);
            run.done = true;
        });
        ASSERT_TRUE(driver.runUntil([&] { return run.list != nullptr || run.done; }))
            << ::testing::PrintToString(program.boxes());
        driver.settle();
    }

    core::lists::ListEngine& list() { return *run.list; }

    void post(int event, int control = kList, const ui::EventDetails& details = {})
    {
        ASSERT_NE(run.window, nullptr);
        driver.post(*run.window, event, control, details);
        driver.settle();
    }
    // A key of the list as the control reports it.
    void key(int code, char32_t typed = 0)
    {
        ui::EventDetails details;
        details.keyCode = code;
        details.keyChar = int(typed);
        post(ui::EVENT::AlertKey, kList, details);
    }
    void typeText(const std::string& text)
    {
        for (char c : text)
            key(ui::KeyCodes::KeyA + (c - 'A'), char32_t(c));
    }
    void rightClick()
    {
        ui::EventDetails details;
        details.keyCode = ui::KeyCodes::MouseRight;
        post(ui::EVENT::NewSelection, kList, details);
    }
    void press(int button) { post(ui::EVENT::Accepted, button); }

    // The row the list and its control select.
    void selectRow(int n)
    {
        run.window->control(kList)->setChoice(n);
        post(ui::EVENT::NewSelection);
    }
    std::string rowKey(int n) { return runtime::valueToText(list().field(n - 1, 0)); }
    std::string selectedKey() { return rowKey(list().CurrentChoice()); }
    std::string trimmed(std::string text)
    {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::string selected() { return trimmed(selectedKey()); }
    std::string firstRow() { return trimmed(rowKey(1)); }

    // The form, once open.
    ui::Window* form()
    {
        if (!driver.runUntil([&] { return run.form != nullptr; }))
            return nullptr;
        driver.settle();
        return run.form;
    }
    bool formOpen() { return run.form != nullptr; }
    // Types `text` into the form's entry (when given) and saves, or cancels.
    void save(std::optional<std::string> text = {})
    {
        ui::Window* f = form();
        ASSERT_NE(f, nullptr);
        if (text)
            driver.type(*f, kFormEntry, *text);
        driver.press(*f, kFormSave);
        driver.runUntil([&] { return run.form == nullptr; });
        driver.settle();
    }
    void cancel()
    {
        ui::Window* f = form();
        ASSERT_NE(f, nullptr);
        driver.press(*f, kFormCancel);
        driver.runUntil([&] { return run.form == nullptr; });
        driver.settle();
    }

    void close()
    {
        if (run.form)
            cancel();
        if (!run.window)
            return;
        driver.closeBox(*run.window);
        driver.runUntil([&] { return run.done; });
    }

    void TearDown() override
    {
        close();
        other.reset();
    }
};

} // namespace listedittest
