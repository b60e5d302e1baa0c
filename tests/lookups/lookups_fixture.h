#pragma once
// The lookup windows on real table files in a temporary folder, each list
// started on a runtime thread of its own as the frame starts it, and driven
// by posted events. Records are written and read back from a station of its
// own (another workstation), addresses directly into the address table.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/scriptedprogram.h"
#include "../support/driver.h"
#include "../support/tempdir.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "lookups/lookuplist.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window.h"

namespace lookupstest {

namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace keys = runtime::ui::KeyCodes;
using lookups::ChangeButton;
using lookups::DeleteButton;
using lookups::InsertButton;

// Another workstation on the table files.
class Station {
public:
    template <class R>
    void add(const std::vector<std::function<void(R&)>>& records)
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = openFile<R>();
        ASSERT_EQ(st::LOGOUT(2, {&file}), 0);
        for (const auto& set : records) {
            file.record().clear();
            set(file.template record<R>());
            ASSERT_EQ(file.add(), 0);
        }
        ASSERT_EQ(st::COMMIT(), 0);
        file.close();
    }

    // One field of every record, in file order, clipped.
    template <class R>
    std::vector<std::string> column(const std::string& field)
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = openFile<R>();
        std::vector<std::string> values;
        file.set();
        while (file.next() == 0) {
            std::string value = runtime::valueToText(file.record().findField(field)->value());
            value.erase(value.find_last_not_of(' ') + 1);
            values.push_back(value);
        }
        file.close();
        return values;
    }

    // The first record whose `field` is `value`, read into `read`.
    template <class R>
    bool find(const std::string& field, const std::string& value, const std::function<void(R&)>& read)
    {
        runtime::ScopedThreadData use(data_);
        st::TableFile& file = openFile<R>();
        file.set();
        bool found = false;
        while (!found && file.next() == 0) {
            std::string v = runtime::valueToText(file.record().findField(field)->value());
            v.erase(v.find_last_not_of(' ') + 1);
            if (v == value) {
                read(file.template record<R>());
                found = true;
            }
        }
        file.close();
        return found;
    }

private:
    template <class R>
    st::TableFile& openFile()
    {
        st::TableFile& file = st::tableFor<R>();
        if (file.open(core::SharedOpenMode) != 0) {
            EXPECT_EQ(file.create(), 0);
            EXPECT_EQ(file.open(core::SharedOpenMode), 0);
        }
        return file;
    }

    runtime::ThreadData data_;
};

class LookupWindows : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    testsupport::WindowDriver driver;
    Station station;
    ui::Window* list = nullptr;
    int running = 0; // list threads still running

    LookupWindows()
    {
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        EXPECT_EQ(st::tableFor<core::DATETIME>().create(), 0);
    }

    // Starts a list procedure as the frame does and waits for its window.
    ui::Window* start(void (*procedure)())
    {
        ++running;
        driver.start([this, procedure] {
            procedure();
            --running;
        });
        ui::Window* shown = nullptr;
        driver.runUntil([&] {
            shown = driver.window(lookups::QuickWindowLabel);
            return shown != nullptr || running == 0;
        });
        driver.settle();
        return shown;
    }
    void open(void (*procedure)())
    {
        list = start(procedure);
        ASSERT_NE(list, nullptr) << ::testing::PrintToString(program.boxes());
    }

    // The list's rows as the list box shows them.
    const ui::ListSource& rows(ui::Window& window) const
    {
        for (const ui::ControlDecl& control : window.decl().controls)
            if (control.number == lookups::ListBox)
                return *control.from;
        throw std::logic_error("no list box");
    }
    std::vector<std::string> shownRows()
    {
        std::vector<std::string> texts;
        const ui::ListSource& source = rows(*list);
        for (int i = 0; i < source.rowCount(); ++i) {
            std::string text = runtime::valueToText(source.field(i, 0));
            text.erase(text.find_last_not_of(' ') + 1);
            texts.push_back(text);
        }
        return texts;
    }

    void post(ui::Window& window, int event, int control, const ui::EventDetails& details = {})
    {
        driver.post(window, event, control, details);
        driver.settle();
    }
    void selectRow(int n)
    {
        list->control(lookups::ListBox)->setChoice(n);
        post(*list, ui::EVENT::NewSelection, lookups::ListBox);
    }
    void key(int code, char typed = 0)
    {
        ui::EventDetails details;
        details.keyCode = code;
        details.keyChar = typed;
        post(*list, ui::EVENT::AlertKey, lookups::ListBox, details);
    }
    void press(int button) { post(*list, ui::EVENT::Accepted, button); }
    bool enabled(int control) { return list->control(control)->isEnabled(); }

    // The form the list called, once it is open; nullptr when none opened.
    ui::Window* form()
    {
        ui::Window* shown = nullptr;
        driver.runUntil(
            [&] {
                shown = driver.window(lookups::QuickWindowLabel);
                return shown != nullptr && shown != list;
            },
            200);
        driver.settle();
        return shown != list ? shown : nullptr;
    }
    std::string title(ui::Window& window) { return runtime::valueToText(window.property(0, ui::Property::Title)); }
    // Waits until the form has closed and the list has its turn again.
    void formClosed()
    {
        driver.runUntil([&] { return driver.window(lookups::QuickWindowLabel) == list; });
        driver.settle();
    }
    // Types into the form's entry and saves.
    void typeAndSave(ui::Window& shown, int entry, int save, const std::string& text)
    {
        driver.type(shown, entry, text);
        driver.settle();
        driver.press(shown, save);
        driver.settle();
    }

    std::vector<std::string> captions() const
    {
        std::vector<std::string> result;
        for (const auto& box : program.shown())
            result.push_back(box.caption);
        return result;
    }

    void closeAll()
    {
        for (int guard = 0; guard < 10; ++guard) {
            ui::Window* open = driver.window(lookups::QuickWindowLabel);
            if (!open)
                break;
            driver.closeBox(*open);
            driver.settle();
        }
        driver.runUntil([&] { return running == 0; });
        list = nullptr;
    }

    void TearDown() override { closeAll(); }
};

} // namespace lookupstest
