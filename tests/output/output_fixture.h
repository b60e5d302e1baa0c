#pragma once
// What the tests of the print choice, the report, its destination and the
// preview share: a working folder with the shipped tables, report pages in
// a temporary folder of the test's own, a print sink in place of the
// printer that keeps every page it gets, timers fired by hand, scripted
// message boxes, and helpers that fill the address table and walk a report
// through its windows the way a user does.

#include <gtest/gtest.h>

#include <QLabel>
#include <QEvent>
#include <QRadioButton>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../core/scriptedprogram.h"
#include "../support/driver.h"
#include "../support/tempdir.h"
#include "core/datenames.h"
#include "core/marks.h"
#include "core/openchecked.h"
#include "core/shippedtables.h"
#include "core/tables.h"
#include "output/adressreport.h"
#include "output/progresswindow.h"
#include "output/reportdestination.h"
#include "runtime/base/threaddata.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/printer.h"
#include "runtime/report/report.h"
#include "runtime/storage/table.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"

namespace outputtest {

namespace ui = runtime::ui;
namespace rp = runtime::report;
namespace st = runtime::storage;

inline std::filesystem::path shippedDataDir()
{
    return std::filesystem::path(KORV_SOURCE_DIR) / "data";
}

// One address block as printed: the texts of the detail band by column and line.
struct Block {
    std::string number, kategorie, strasse, plz, ort, vorname, name, firma, tel, fax;
};

// The address blocks of a page of the address list, top to bottom.
inline std::vector<Block> blocksOf(const rp::Page& page)
{
    std::vector<Block> blocks;
    const int top = 1896;
    for (const rp::PageItem& item : page.items) {
        if (item.kind != rp::PageItem::Kind::Text || item.y < top || item.y >= top + 7104)
            continue;
        const int band = (item.y - top) / 635;
        const int offset = (item.y - top) % 635;
        if (int(blocks.size()) <= band)
            blocks.resize(std::size_t(band + 1));
        Block& b = blocks[std::size_t(band)];
        const int x = item.x - 1000;
        std::string* target = nullptr;
        if (x == 52)
            target = offset == 52 ? &b.number : &b.kategorie;
        else if (x == 1563)
            target = offset == 52 ? &b.strasse : offset == 219 ? &b.plz : &b.ort;
        else if (x == 3052)
            target = offset == 52 ? &b.vorname : offset == 219 ? &b.name : &b.firma;
        else if (x == 4542)
            target = offset == 52 ? &b.tel : &b.fax;
        if (target)
            *target = item.text;
    }
    return blocks;
}

// Every text of a page, in the order it was printed.
inline std::vector<std::string> textsOf(const rp::Page& page)
{
    std::vector<std::string> texts;
    for (const rp::PageItem& item : page.items)
        if (item.kind == rp::PageItem::Kind::Text)
            texts.push_back(item.text);
    return texts;
}

struct PrintedJob {
    rp::PrintJob job;
    std::vector<rp::Page> sheets;

    // The address numbers of every sheet, in printed order.
    std::vector<int> numbers() const
    {
        std::vector<int> found;
        for (const rp::Page& sheet : sheets)
            for (const Block& block : blocksOf(sheet))
                if (!block.number.empty())
                    found.push_back(std::stoi(block.number));
        return found;
    }
};

class OutputTest : public ::testing::Test {
protected:
    OutputTest()
    {
        core::makeShippedTables(shippedDataDir().string(), dir.path().string());
        std::filesystem::create_directory(pageFolder());
        if (const char* old = std::getenv("TMPDIR"))
            savedTmp_ = old;
        setenv("TMPDIR", pageFolder().c_str(), 1);
        rp::printerSettings() = rp::PrinterSettings{};
        rp::setPrintSink([this](const rp::PrintJob& job) {
            PrintedJob printed{job, {}};
            for (const std::string& sheet : job.sheets) {
                auto page = rp::readPageFile(sheet);
                EXPECT_TRUE(page) << sheet;
                printed.sheets.push_back(page.value_or(rp::Page{}));
            }
            jobs.push_back(std::move(printed));
            return printerAnswer;
        });
        ui::Window::setTimersFiredByHand(true);
    }
    ~OutputTest() override
    {
        ui::Window::setTimersFiredByHand(false);
        rp::setPrintSink({});
        rp::printerSettings() = rp::PrinterSettings{};
        if (savedTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", savedTmp_.c_str(), 1);
        core::dateNames() = savedNames_;
    }

    std::filesystem::path pageFolder() const { return dir.path() / "tmp"; }
    // No report left a page file or a folder of pages behind.
    // Once the folders of closed reports are removed.
    bool noPageFiles() const
    {
        runtime::report::finishPageRemovals();
        return std::filesystem::is_empty(pageFolder());
    }

    // Adds `count` addresses, numbered from 1, set up by `set`, as another station.
    void addAddresses(int count, const std::function<void(core::Adressen&, int)>& set)
    {
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        st::TableFile& file = st::tableFor<core::Adressen>();
        if (file.open(core::SharedOpenMode) != 0) {
            ASSERT_EQ(file.create(), 0);
            ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        }
        ASSERT_EQ(st::LOGOUT(2, {&file}), 0);
        for (int i = 1; i <= count; ++i) {
            file.record().clear();
            auto& adr = file.record<core::Adressen>();
            adr.ADRESSNR = i;
            set(adr, i);
            ASSERT_EQ(file.add(), 0) << i;
        }
        ASSERT_EQ(st::COMMIT(), 0);
        file.close();
    }

    // Runs `body` on a runtime thread whose marks are `marks`; `ended` turns true at its end.
    void startWithMarks(std::vector<std::int32_t> marks, std::function<void()> body)
    {
        ended = false;
        driver.start([this, marks, body] {
            core::ThreadMarkQueue().addAll(marks);
            body();
            response = core::requests().GlobalResponse;
            ended = true;
        });
    }

    // Starts the address list report.
    void startReport(std::int32_t sortTab, std::uint8_t markedOnly = 0, std::vector<std::int32_t> marks = {})
    {
        startWithMarks(std::move(marks), [=] {
            output::AdressReport(core::ThreadMarkQueue(), markedOnly, sortTab);
        });
    }

    ui::Window& waitFor(const std::string& label)
    {
        ui::Window* window = driver.waitForWindow(label);
        EXPECT_NE(window, nullptr) << label;
        if (!window)
            throw std::runtime_error("window " + label + " never opened");
        return *window;
    }
    bool isOpen(const std::string& label) const { return driver.window(label) != nullptr; }

    void clickRadio(ui::Window& window, int radio)
    {
        auto* button = qobject_cast<QRadioButton*>(window.control(radio)->widget());
        ASSERT_NE(button, nullptr);
        button->click();
        driver.settle();
    }

    // Answers the destination window with View Report or Print Report and OK.
    void chooseDestination(std::int32_t destination)
    {
        ui::Window& window = waitFor("P22$PRINTOPTWIN");
        clickRadio(window, destination == output::PrintReport ? 4 : 3);
        driver.press(window, 6);
    }

    static std::string labelText(ui::Window& window, int control)
    {
        auto* label = qobject_cast<QLabel*>(window.control(control)->widget());
        return label ? label->text().toStdString() : std::string();
    }

    // Fires the progress window's timer until it closes: the percentage
    // text each slice left on the window, even the one that closed it,
    // then "closed".
    std::vector<std::string> runProgress()
    {
        // The slice that ends the run also closes the window within the
        // same turn: its text is taken as the window hides.
        struct LastText : QObject {
            std::string text;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Hide)
                    text = static_cast<QLabel*>(watched)->text().toStdString();
                return false;
            }
        };
        std::vector<std::string> shown;
        waitFor("P1$PROGRESSWINDOW");
        driver.settle();
        for (int slice = 0; slice < 1000; ++slice) {
            ui::Window* open = driver.window("P1$PROGRESSWINDOW");
            if (!open)
                break;
            auto* label = qobject_cast<QLabel*>(open->control(output::ProgressWindow::Percent)->widget());
            LastText last;
            label->installEventFilter(&last);
            open->fireTimer();
            driver.settle();
            open = driver.window("P1$PROGRESSWINDOW");
            if (open) {
                label->removeEventFilter(&last);
                shown.push_back(labelText(*open, output::ProgressWindow::Percent));
            } else {
                shown.push_back(last.text);
                shown.push_back("closed");
            }
        }
        return shown;
    }

    // Waits for the runtime thread's end; printing into a PDF runs on a
    // worker thread meanwhile, so this waits for time as well as turns.
    void waitForEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!driver.runUntil([this] { return ended; }, 100) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ended) << "open windows: " << openWindows();
    }
    std::string openWindows() const
    {
        std::string labels;
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            for (ui::Window* window : thread->windows())
                labels += window->decl().label + " ";
        for (const auto& box : program.boxes())
            labels += "[" + box + "] ";
        return labels;
    }

    core::DateNameStore savedNames_ = core::dateNames();
    testsupport::TempDir dir;
    testsupport::WindowDriver driver;
    coretest::ScriptedProgram program;
    std::vector<PrintedJob> jobs;
    rp::PrintResult printerAnswer{true, {}};
    bool ended = false;
    std::int32_t response = 0;

private:
    std::string savedTmp_;
};

} // namespace outputtest
