// Where a report goes and with which print options: what OK, Cancel and the
// close box hand to the printer settings, and printing into a PDF file.

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <cerrno>
#include <cstring>

#include "../support/pdftext.h"
#include "../support/scopedenvironment.h"
#include "output_fixture.h"

namespace {
using namespace outputtest;

namespace dc {
constexpr int View = 3, Print = 4, PrinterName = 5, Ok = 6, Cancel = 7, Options = 8;
}
namespace oc {
constexpr int Copies = 2, SelectFile = 3, Collate = 4, FileName = 5, PrinterName = 6, PrintToFile = 7, Ok = 9, Cancel = 10,
              SelectPrinter = 11;
}

class Destination : public OutputTest {
protected:
    void start()
    {
        chosen = 0;
        startWithMarks({}, [this] { chosen = output::ChooseReportDestination(); });
    }
    void check(ui::Window& window, int box)
    {
        qobject_cast<QCheckBox*>(window.control(box)->widget())->click();
        driver.settle();
    }
    // Starts the report to be printed at once and types `fileName` as the
    // file to print into in its options, which stay open.
    ui::Window& printingIntoFile(const std::string& fileName)
    {
        startReport(4);
        ui::Window& window = waitFor("P22$PRINTOPTWIN");
        clickRadio(window, dc::Print);
        driver.press(window, dc::Options);
        ui::Window& options = waitFor("P22$PRINTXXXWINDOW");
        check(options, oc::PrintToFile);
        driver.type(options, oc::FileName, fileName);
        driver.settle();
        return options;
    }
    // OK in the options and in the destination; the report runs to its end.
    void confirmAndPrint(ui::Window& options)
    {
        driver.press(options, oc::Ok);
        driver.settle();
        driver.press(waitFor("P22$PRINTOPTWIN"), dc::Ok);
        runProgress();
        waitForEnd();
    }
    void typeCopies(ui::Window& window, int copies)
    {
        qobject_cast<QSpinBox*>(window.control(oc::Copies)->widget())->setValue(copies);
        driver.post(window, ui::EVENT::Accepted, oc::Copies);
        driver.settle();
    }
    std::int32_t chosen = 0;
};

TEST_F(Destination, OkAtOnceViewsTheReportWithOneCopyUncollated)
{
    rp::printerSettings().copies = 4;
    rp::printerSettings().collate = true;
    start();
    ui::Window& window = waitFor("P22$PRINTOPTWIN");
    EXPECT_EQ(window.property(0, ui::Property::Title), runtime::Value(std::string("Report Destination")));
    driver.press(window, dc::Ok);
    waitForEnd();
    EXPECT_EQ(chosen, output::ViewReport);
    EXPECT_EQ(rp::printerSettings().copies, 1);
    EXPECT_FALSE(rp::printerSettings().collate);
    EXPECT_FALSE(rp::printerSettings().printToFile);
}

TEST_F(Destination, CancelAndTheCloseBoxCancelAndApplyNothing)
{
    for (bool closeBox : {false, true}) {
        rp::printerSettings().copies = 4;
        start();
        ui::Window& window = waitFor("P22$PRINTOPTWIN");
        clickRadio(window, dc::Print);
        driver.press(window, dc::Options);
        ui::Window& options = waitFor("P22$PRINTXXXWINDOW");
        typeCopies(options, 2);
        driver.press(options, oc::Ok);
        driver.settle();
        if (closeBox)
            driver.closeBox(window);
        else
            driver.press(window, dc::Cancel);
        waitForEnd();
        EXPECT_EQ(chosen, output::CancelReport) << closeBox;
        EXPECT_EQ(rp::printerSettings().copies, 4) << closeBox;
    }
}

TEST_F(Destination, OptionsLeftWithCancelStillApplyOnOk)
{
    start();
    ui::Window& window = waitFor("P22$PRINTOPTWIN");
    clickRadio(window, dc::Print);
    driver.press(window, dc::Options);
    ui::Window& options = waitFor("P22$PRINTXXXWINDOW");
    EXPECT_EQ(options.property(0, ui::Property::Title), runtime::Value(std::string("Print Options")));
    typeCopies(options, 3);
    check(options, oc::Collate);
    driver.press(options, oc::Cancel);
    driver.settle();
    EXPECT_FALSE(isOpen("P22$PRINTXXXWINDOW"));
    driver.press(window, dc::Ok);
    waitForEnd();
    EXPECT_EQ(chosen, output::PrintReport);
    EXPECT_EQ(rp::printerSettings().copies, 3);
    EXPECT_TRUE(rp::printerSettings().collate);
}

// Copies typed beyond the spin's range from the keyboard: the nearest
// bound, not the number that stood before.
TEST_F(Destination, CopiesTypedBeyondTheRangeTakeTheNearestBound)
{
    const std::pair<QString, int> cases[] = {{"20", 15}, {"0", 1}};
    for (const auto& [typed, copies] : cases) {
        SCOPED_TRACE(typed.toStdString());
        start();
        ui::Window& window = waitFor("P22$PRINTOPTWIN");
        driver.press(window, dc::Options);
        ui::Window& options = waitFor("P22$PRINTXXXWINDOW");
        ui::setDialogHook({});
        typeCopies(options, 3);
        auto* box = qobject_cast<QSpinBox*>(options.control(oc::Copies)->widget());
        ASSERT_NE(box, nullptr);
        auto* edit = box->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        ASSERT_TRUE(driver.runUntil([&] { return box->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        driver.settle();
        QTest::mouseClick(options.control(oc::Ok)->widget(), Qt::LeftButton);
        driver.settle();
        ASSERT_FALSE(isOpen("P22$PRINTXXXWINDOW"));
        driver.press(window, dc::Ok);
        waitForEnd();
        EXPECT_EQ(rp::printerSettings().copies, copies);
    }
}

// Print to file writes a PDF; the next report with the box clear goes to the
// printer again, however the file setting stood before.
TEST_F(Destination, PrintToFileWritesAPdfAndIsSwitchedOffAgainByTheNextOk)
{
    addAddresses(3, [](core::Adressen& adr, int i) {
        adr.NAME = i == 1 ? "Müller" : "Name" + std::to_string(i);
        adr.ORT = "Kiel";
    });
    confirmAndPrint(printingIntoFile(dir.file("out.pdf")));
    EXPECT_TRUE(jobs.empty());
    const std::string text = testsupport::pdfText(dir.file("out.pdf"));
    EXPECT_EQ(testsupport::pdfPageCount(text), 1);
    for (const char* expected : {"Report der Adress-Tabelle", "Müller", "Name2", "Name3", "Kiel", "Page"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    startReport(4);
    chooseDestination(output::PrintReport);
    runProgress();
    waitForEnd();
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(rp::printerSettings().printToFile);
}

// The file button opens the real file dialog for a PDF; a name typed there
// without an extension shows in the options window with ".pdf" at once,
// before anything else happens, and the report goes into that file.
TEST_F(Destination, TheFileButtonAsksForAPdfFileAndShowsItAtOnce)
{
    ui::setDialogHook({}); // the dialogs on screen
    start();
    ui::Window& window = waitFor("P22$PRINTOPTWIN");
    driver.press(window, dc::Options);
    ui::Window& options = waitFor("P22$PRINTXXXWINDOW");
    QTest::mouseClick(options.control(oc::SelectFile)->widget(), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (dialog = testsupport::visibleTopLevel<QFileDialog>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)); // a window manager shows it a moment later
    EXPECT_EQ(dialog->windowTitle(), "Select A File...");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"PDF (*.pdf)"});
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // The completion list the typing opens, a moment later when the folder is
    // read, would take the click that closes it.
    name->setCompleter(nullptr);
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(dir.file("bericht")));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    auto* entry = qobject_cast<QLineEdit*>(options.control(oc::FileName)->widget());
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(driver.runUntil([&] { return entry->text() == QString::fromStdString(dir.file("bericht.pdf")); }))
        << entry->text().toStdString();
    check(options, oc::PrintToFile);
    driver.press(options, oc::Ok);
    driver.settle();
    driver.press(window, dc::Ok);
    waitForEnd();
    EXPECT_TRUE(rp::printerSettings().printToFile);
    EXPECT_EQ(rp::printerSettings().outputFile, dir.file("bericht.pdf"));
}

// The PDF printer chosen in "Select A Printer" is printing into its file:
// the options show the box ticked and the file, and the report is written
// there, never sent to the printer. It stays the printer: the next report,
// its box clear, goes into that file too.
TEST_F(Destination, ThePdfPrinterPrintsIntoItsFileAndStaysThePrinter)
{
    addAddresses(2, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    program.responder.script(1, dir.file("drucker"));
    startReport(4);
    ui::Window& window = waitFor("P22$PRINTOPTWIN");
    clickRadio(window, dc::Print);
    driver.press(window, dc::Options);
    ui::Window& options = waitFor("P22$PRINTXXXWINDOW");
    driver.press(options, oc::SelectPrinter);
    driver.settle();
    ASSERT_EQ(program.shown().size(), 1u);
    EXPECT_EQ(program.shown()[0].caption, "Select A Printer");
    EXPECT_EQ(program.shown()[0].kind, ui::DialogRequest::Kind::PrinterSetup);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(options.control(oc::PrintToFile)->widget())->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(options.control(oc::FileName)->widget())->text().toStdString(),
              dir.file("drucker.pdf"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(options.control(oc::PrinterName)->widget())->text(), "PDF-Datei");
    driver.press(options, oc::Ok);
    driver.settle();
    driver.press(window, dc::Ok);
    runProgress();
    waitForEnd();
    EXPECT_TRUE(jobs.empty()) << "nothing went to the printer";
    std::string text = testsupport::pdfText(dir.file("drucker.pdf"));
    EXPECT_NE(text.find("Name1"), std::string::npos) << text;
    EXPECT_NE(text.find("Name2"), std::string::npos) << text;

    std::filesystem::remove(dir.file("drucker.pdf"));
    startReport(4);
    EXPECT_EQ(labelText(waitFor("P22$PRINTOPTWIN"), dc::PrinterName), "PDF-Datei");
    chooseDestination(output::PrintReport);
    runProgress();
    waitForEnd();
    EXPECT_FALSE(rp::printerSettings().printToFile);
    EXPECT_TRUE(jobs.empty()) << "nothing went to the printer";
    text = testsupport::pdfText(dir.file("drucker.pdf"));
    EXPECT_NE(text.find("Name2"), std::string::npos) << text;
}

// A file name typed by hand is the file a user means: a bare name lies in
// the documents folder (never beside the tables in the working folder) and
// gets ".pdf", shown as soon as the entry is left; the report lands there.
TEST_F(Destination, ABareFileNameTypedByHandGoesIntoTheDocumentsFolderAsPdf)
{
    const auto documents = dir.path() / "home" / "Documents";
    std::filesystem::create_directories(documents);
    testsupport::ScopedEnvironment home("HOME", (dir.path() / "home").c_str());
    testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", (dir.path() / "config").c_str());
    addAddresses(2, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    ui::Window& options = printingIntoFile("liste");
    EXPECT_EQ(qobject_cast<QLineEdit*>(options.control(oc::FileName)->widget())->text().toStdString(),
              (documents / "liste.pdf").string());
    confirmAndPrint(options);
    EXPECT_TRUE(program.shown().empty()) << openWindows();
    EXPECT_NE(testsupport::pdfText((documents / "liste.pdf").string()).find("Name2"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("liste"))) << "nothing beside the tables";
    EXPECT_FALSE(std::filesystem::exists(dir.file("liste.pdf"))) << "nothing beside the tables";
}

// A file that cannot be written says why, in the words the export uses:
// the system's own text and number.
TEST_F(Destination, APrintIntoAMissingFolderSaysWhy)
{
    addAddresses(1, [](core::Adressen& adr, int) { adr.NAME = "Name"; });
    program.answer({ui::BUTTON::OK});
    const std::string file = dir.file("fehlt/bericht.pdf");
    confirmAndPrint(printingIntoFile(file));
    ASSERT_EQ(program.shown().size(), 1u);
    EXPECT_EQ(program.boxes()[0], "Print Error: The report was not printed.\nThe file " + file
                                      + " could not be written.\nFehler: " + std::strerror(ENOENT) + " (2)");
    EXPECT_EQ(program.shown()[0].icon, ui::MessageIcon::Exclamation);
    EXPECT_TRUE(jobs.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fehlt"));
}

} // namespace
