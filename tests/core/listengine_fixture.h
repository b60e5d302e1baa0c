#pragma once
// A list window on a real table file, run on its own runtime thread through
// the window procedure frame and driven by posted events, plus a second
// station that writes the same file.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "../support/tempdir.h"
#include "core/forms/procedure.h"
#include "core/lists/listengine.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/window.h"
#include "scriptedprogram.h"

namespace listtest {

inline constexpr int kList = 1;
inline constexpr int kChange = 2;
inline constexpr int kDelete = 3;
inline constexpr int kAction = 4;
inline constexpr const char* kLabel = "LISTTEST";

inline runtime::ui::WindowDecl listWindow(runtime::ui::ListSource* source)
{
    namespace ui = runtime::ui;
    ui::WindowDecl decl;
    decl.label = kLabel;
    decl.title = "List";
    decl.at = {ui::Default, ui::Default, 220, 150};
    ui::ControlDecl list;
    list.number = kList;
    list.kind = ui::ControlKind::List;
    list.at = {4, 4, 160, 110};
    list.format = "80L(2)~Key~@s20@";
    list.flags = ui::Immediate | ui::VerticalScroll;
    list.from = source;
    decl.controls.push_back(list);
    int y = 4;
    for (const auto& [number, text] : std::vector<std::pair<int, const char*>>{
             {kChange, "&Change"}, {kDelete, "&Delete"}, {kAction, "&Go"}}) {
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

// Writes a table file from a station of its own (another workstation).
template <class R>
class Station {
public:
    Station()
    {
        runtime::ScopedThreadData use(data_);
        runtime::storage::TableFile& file = runtime::storage::tableFor<R>();
        if (file.open(core::SharedOpenMode) != 0) {
            EXPECT_EQ(file.create(), 0);
            EXPECT_EQ(file.open(core::SharedOpenMode), 0);
        }
    }
    ~Station()
    {
        runtime::ScopedThreadData use(data_);
        runtime::storage::tableFor<R>().close();
    }

    // Adds records set up by `set(record, i)` for i in [from, to], in one transaction.
    void add(int from, int to, const std::function<void(R&, int)>& set)
    {
        runtime::ScopedThreadData use(data_);
        runtime::storage::TableFile& file = runtime::storage::tableFor<R>();
        ASSERT_EQ(runtime::storage::LOGOUT(2, {&file}), 0);
        for (int i = from; i <= to; ++i) {
            file.record().clear();
            set(file.template record<R>(), i);
            ASSERT_EQ(file.add(), 0);
        }
        ASSERT_EQ(runtime::storage::COMMIT(), 0);
    }

    // Changes every record for which `match` holds.
    void change(const std::function<bool(const R&)>& match, const std::function<void(R&)>& modify)
    {
        runtime::ScopedThreadData use(data_);
        runtime::storage::TableFile& file = runtime::storage::tableFor<R>();
        file.set();
        while (file.next() == 0)
            if (match(file.template record<R>())) {
                modify(file.template record<R>());
                EXPECT_EQ(file.put(), 0);
            }
    }

    // Deletes every record for which `match` holds; returns how many.
    int remove(const std::function<bool(const R&)>& match)
    {
        runtime::ScopedThreadData use(data_);
        runtime::storage::TableFile& file = runtime::storage::tableFor<R>();
        int removed = 0;
        file.set();
        while (file.next() == 0)
            if (match(file.template record<R>())) {
                EXPECT_EQ(file.del(), 0);
                ++removed;
            }
        return removed;
    }

private:
    runtime::ThreadData data_;
};

// What the list's thread shares with the test. Only one of them runs at a
// time, so plain members are enough.
struct ListRun {
    core::lists::ListEngine* list = nullptr;
    runtime::ui::Window* window = nullptr;
    // The list thread's record buffer of the list's table: read between
    // turns it shows what the window holds without an event of the test.
    runtime::storage::Record* buffer = nullptr;
    bool done = false;
    // Run on the list's thread when the Go button is pressed.
    std::function<void(core::lists::ListEngine&)> action;
};

class ListWindowTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    testsupport::WindowDriver driver;
    ListRun run;

    // Every window start loads the date names: their table must exist.
    ListWindowTest()
    {
        runtime::ThreadData station;
        runtime::ScopedThreadData use(station);
        EXPECT_EQ(runtime::storage::tableFor<core::DATETIME>().create(), 0);
    }

    // The list window over table `id`, as a list window procedure runs it:
    // the frame's events, the list's events, a Delete button that deletes the
    // selected record and reloads around the selection, and the Go button's
    // action. The options are made on the window's thread (they name its
    // record buffer); `before` runs there first (the caller's record buffer).
    void open(std::function<core::lists::ListOptions()> makeOptions, core::TableId id,
              std::function<void()> before = {})
    {
        driver.start([this, makeOptions, id, before] {
            namespace ui = runtime::ui;
            if (before)
                before();
            core::lists::ListOptions options = makeOptions();
            options.listControl = kList;
            options.changeButton = kChange;
            options.deleteButton = kDelete;
            core::lists::ListEngine list(core::tables().file(id), options);
            core::WindowProcedure procedure(listWindow(&list), {"", {id}, kList});
            list.attach(procedure.window(), [&] { return procedure.ForceRefresh; },
                        [&] { procedure.RedisplayWindow(); });
            procedure.checkLists = [&] { list.RedisplayStep(); };
            procedure.syncLists = [&] { core::lists::SyncAllLists({&list}); };
            procedure.OpenProcedureWindow();
            run.list = &list;
            run.window = &procedure.window();
            run.buffer = &core::tables().record(id);
            while (procedure.accept()) {
                if (list.TakeEvent())
                    continue;
                if (ui::EVENT() == ui::EVENT::Accepted && ui::FIELD() == kDelete) {
                    // The record behind the selected row was fetched by the frame.
                    core::tables().file(id).del();
                    list.ReloadPage(core::lists::ReloadMode::AroundSelection);
                    list.QueueRowSelected();
                } else if (ui::EVENT() == ui::EVENT::Accepted && ui::FIELD() == kAction && run.action) {
                    run.action(list);
                }
            }
            run.list = nullptr;
            run.window = nullptr;
            run.buffer = nullptr;
            run.done = true;
        });
        // A window whose first fill fails closes at once.
        ASSERT_TRUE(driver.runUntil([&] { return run.list != nullptr || run.done; }))
            << ::testing::PrintToString(program.boxes());
        driver.settle();
    }

    core::lists::ListEngine& list() { return *run.list; }

    void post(int event, int control = kList)
    {
        ASSERT_NE(run.window, nullptr);
        driver.post(*run.window, event, control);
        driver.settle();
    }
    void post(int event, int control, const runtime::ui::EventDetails& details)
    {
        ASSERT_NE(run.window, nullptr);
        driver.post(*run.window, event, control, details);
        driver.settle();
    }
    void post(int event, int control, int times)
    {
        for (int i = 0; i < times; ++i)
            post(event, control);
    }
    // The window was activated again (another window had the focus).
    void regainFocus() { post(runtime::ui::EVENT::GainFocus, 0); }
    void act(std::function<void(core::lists::ListEngine&)> action)
    {
        run.action = std::move(action);
        post(runtime::ui::EVENT::Accepted, kAction);
    }

    int choice() { return run.window->choice(kList); }
    bool enabled(int control) { return run.window->control(control)->isEnabled(); }
    bool scrollBarShown()
    {
        return runtime::valueToNumber(run.window->property(kList, runtime::ui::Property::VScroll)) != 0;
    }
    void dragThumbTo(int position)
    {
        run.window->setProperty(kList, runtime::ui::Property::VScrollPos, std::int64_t(position));
        post(runtime::ui::EVENT::ScrollDrag);
    }

    void close()
    {
        if (run.window)
            driver.closeBox(*run.window);
        driver.runUntil([&] { return run.done; });
        run = ListRun{};
    }

    void TearDown() override { close(); }
};

} // namespace listtest
