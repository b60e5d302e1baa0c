#pragma once
// The address form and its entry forms on real table files in a temporary
// folder (with the shipped country, state and date-name tables), each form
// called on a runtime thread of its own as a list calls it, and driven by
// posted events. Records are written and read back by stations of their own.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../core/integrity_fixture.h"
#include "../support/driver.h"
#include "addresses/adressform.h"
#include "core/datenames.h"
#include "core/forms/recordform.h"
#include "core/shippedtables.h"
#include "lookups/lookuplist.h"
#include "runtime/text/clock.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/window.h"

namespace addresstest {

using namespace integritytest;
namespace ui = runtime::ui;
namespace af = addresses::AdressForm;
using addresses::ChildKind;

inline std::filesystem::path shippedDataDir()
{
    return std::filesystem::path(KORV_SOURCE_DIR) / "data";
}

constexpr ChildKind kAllKinds[] = {ChildKind::Contact, ChildKind::Phone, ChildKind::Fax,
                                   ChildKind::EMail,   ChildKind::Web,   ChildKind::Bank,
                                   ChildKind::User,    ChildKind::Date,  ChildKind::Postal};

struct AddressForms : TableFixture {
    core::DateNameStore savedNames = core::dateNames();
    testsupport::WindowDriver driver;
    int response = -1;
    bool done = false;
    ui::Window* window = nullptr; // the address form once open

    AddressForms() { core::makeShippedTables(shippedDataDir().string(), dir.path().string()); }
    ~AddressForms() override { core::dateNames() = savedNames; }

    void TearDown() override
    {
        closeEverything();
        TableFixture::TearDown();
    }

    // Calls `form` with `request` on a runtime thread, after `prepare` (run on
    // that thread with the address table open, as the calling list has it).
    // `open`: a table the caller keeps open besides (a child list's).
    void callForm(int request, void (*form)(), std::function<void(Tables&)> prepare = {},
                  std::optional<TableId> open = std::nullopt)
    {
        done = false;
        response = -1;
        driver.start([=, this] {
            AcquireTable(TableId::Adressen);
            if (open)
                AcquireTable(*open);
            if (prepare)
                prepare(tables());
            response = CallForm(request, form);
            if (open)
                ReleaseTable(*open);
            ReleaseTable(TableId::Adressen);
            done = true;
        });
    }
    // Calls the address form and waits for its window.
    ui::Window* openAddress(int request, std::function<void(Tables&)> prepare = {})
    {
        callForm(request, addresses::UpdateAdressen, std::move(prepare));
        window = waitForForm("Adresse");
        return window;
    }

    // Reads address `number` into the calling thread's buffer, watched, as a list does.
    static std::function<void(Tables&)> readAddress(std::int32_t number)
    {
        return [number](Tables& t) {
            t.ADR.ADRESSNR = number;
            t.file(TableId::Adressen).watch();
            ASSERT_EQ(t.file(TableId::Adressen).get(t.ADR.KEYADRESSNR), 0);
        };
    }

    static std::string titleOf(ui::Window& w) { return runtime::valueToText(w.property(0, ui::Property::Title)); }

    // The newest open form whose title begins with `prefix`.
    ui::Window* openForm(const std::string& prefix) const
    {
        ui::Window* found = nullptr;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* w : thread->windows())
                if (w->isOpen() && titleOf(*w).rfind(prefix, 0) == 0)
                    found = w;
        return found;
    }
    ui::Window* waitForForm(const std::string& prefix)
    {
        ui::Window* shown = nullptr;
        driver.runUntil([&] {
            shown = openForm(prefix);
            return shown != nullptr || done;
        });
        driver.settle();
        if (!shown)
            ADD_FAILURE() << "no form \"" << prefix << "\" open; messages " << ::testing::PrintToString(boxes());
        return shown;
    }
    bool finished() { return driver.runUntil([this] { return done; }); }

    // The active window of the form's thread: the form, or the form it called.
    ui::Window* active() const
    {
        if (!window)
            return nullptr;
        return window->thread()->windows().empty() ? nullptr : window->thread()->windows().back();
    }

    void press(ui::Window& w, int control)
    {
        driver.press(w, control);
        driver.settle();
    }
    void type(ui::Window& w, int control, const std::string& text)
    {
        driver.type(w, control, text);
        driver.settle();
    }
    void post(ui::Window& w, int event, int control = 0, const ui::EventDetails& details = {})
    {
        driver.post(w, event, control, details);
        driver.settle();
    }
    // What a control shows.
    static std::string shown(ui::Window& w, int control)
    {
        QWidget* widget = w.control(control)->widget();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text().toStdString();
        if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
            return text->toPlainText().toStdString();
        if (auto* box = qobject_cast<QComboBox*>(widget))
            return box->currentText().toStdString();
        return {};
    }
    static std::vector<std::string> entries(ui::Window& w, int control)
    {
        std::vector<std::string> result;
        if (auto* box = qobject_cast<QComboBox*>(w.control(control)->widget()))
            for (int i = 0; i < box->count(); ++i)
                result.push_back(box->itemText(i).toStdString());
        return result;
    }
    // The rows of a list as its control shows them: field `column` of each, clipped.
    static std::vector<std::string> rows(ui::Window& w, int list, int column = 0)
    {
        const ui::ListSource* source = nullptr;
        for (const ui::ControlDecl& control : w.decl().controls)
            if (control.number == list)
                source = control.from;
        std::vector<std::string> result;
        for (int row = 0; source && row < source->rowCount(); ++row) {
            std::string text = runtime::valueToText(source->field(row, column));
            text.erase(text.find_last_not_of(' ') + 1);
            result.push_back(text);
        }
        return result;
    }
    void selectRow(ui::Window& w, int list, int n)
    {
        w.control(list)->setChoice(n);
        post(w, ui::EVENT::NewSelection, list);
    }
    static bool enabled(ui::Window& w, int control) { return w.control(control)->isEnabled(); }

    // Closes every window still open and waits for the form's thread to end.
    void closeEverything()
    {
        for (int guard = 0; guard < 10 && !done; ++guard) {
            ui::Window* top = active();
            if (!top)
                break;
            driver.closeBox(*top);
            driver.settle();
        }
        if (window)
            driver.runUntil([&] { return done; });
        window = nullptr;
    }

    // Adds a child entry of `kind` for address `number`, with one text field set.
    void addChild(TableId table, std::int32_t number, const FieldValues& more = {})
    {
        FieldValues values{{"ADRESSNR", std::int64_t(number)}};
        values.insert(values.end(), more.begin(), more.end());
        add(table, values);
    }
    // The tables of an address and its nine kinds of child entries, every record.
    static std::vector<std::vector<std::string>> addressFiles()
    {
        std::vector<std::vector<std::string>> all{contents(TableId::Adressen)};
        for (TableId child : {TableId::AdressAdress, TableId::AdressBank, TableId::AdressDates, TableId::AdressEMail,
                              TableId::AdressFax, TableId::AdressPhone, TableId::AdressUser, TableId::AdressWWW,
                              TableId::Ansprechpartner})
            all.push_back(contents(child));
        return all;
    }
};

} // namespace addresstest
