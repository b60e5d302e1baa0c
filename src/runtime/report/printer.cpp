/*
 * Keeps the process-wide printer settings and print sink together in one slot of the process data,
 * and turns lists of page files into printed sheets. printPages chooses the route: a PDF file when
 * printing to a file or when the PDF printer is chosen, the installed sink when there is one, else
 * a system printer through QPrinter. Both the PDF route and the printer route end in paintSheets,
 * which reads each page file, sizes the device's page to it and paints it at the device's
 * resolution. A PDF is written through PdfFile into the temporary file of a FileReplacement, which
 * takes the target's name only after every byte was synced.
 */
#include "runtime/report/printer.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "runtime/base/threaddata.h"
#include "runtime/base/waiting.h"
#include "runtime/platform/folders.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagepainter.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/exportfile.h"

namespace runtime::report {

namespace {

// Settings and sink share one slot, so both last as long as the process data and are reached
// through state() alone.
struct PrinterState {
    PrinterSettings settings;
    PrintSink sink;
};

PrinterState& state()
{
    return runtime::ProcessData::instance().slot<PrinterState>();
}

// systemError stays 0 unless the caller has the system's error number at hand.
PrintResult failure(std::string reason, int systemError = 0)
{
    return PrintResult{false, std::move(reason), systemError};
}

// The system's error number behind the running thread's last storage error.
int lastSystemError()
{
    namespace st = runtime::storage;
    int number = 0;
    // Only a FileSystemError carries a number in FILEERRORCODE; for any other error, or a code
    // that does not start with digits, from_chars leaves number at 0.
    const std::string code = st::FILEERRORCODE();
    if (st::ERRORCODE() == st::FileSystemError)
        std::from_chars(code.data(), code.data() + code.size(), number);
    return number;
}

// A file the PDF writer writes into through the system's own calls, so
// that a failed write is known with the system's reason (a full disk, a
// file system gone away). Buffered: the writer hands over a few bytes at a
// time.
class PdfFile : public QIODevice {
public:
    // Only a file that finish() has not closed still has a descriptor here, since finish() sets it
    // to -1.
    ~PdfFile() override
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    bool openFile(const std::string& name)
    {
        // Without O_CREAT the file must already exist; O_TRUNC empties it, and O_CLOEXEC keeps the
        // descriptor out of started child processes.
        descriptor_ = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor_ < 0) {
            error_ = errno;
            return false;
        }
        // The QIODevice side must be open as well, or QIODevice::write refuses the writer's bytes
        // before they reach writeData.
        return QIODevice::open(QIODevice::WriteOnly);
    }
    // Writes out what waits, syncs and closes the file: true when every
    // byte reached the disk.
    bool finish()
    {
        // Waiting bytes go out first; fsync is tried only while no error is known, close always
        // runs so the descriptor is released, and the first error found is the one kept.
        writeOut();
        if (error_ == 0 && ::fsync(descriptor_) != 0)
            error_ = errno;
        if (::close(descriptor_) != 0 && error_ == 0)
            error_ = errno;
        descriptor_ = -1;
        QIODevice::close();
        return error_ == 0;
    }
    int systemError() const { return error_; }
    bool seek(qint64 position) override
    {
        // Buffered bytes belong before the new position, so they are written out first; the
        // QIODevice's own position moves only when the system's seek worked.
        if (!writeOut() || ::lseek(descriptor_, position, SEEK_SET) < 0) {
            if (error_ == 0)
                error_ = errno;
            return false;
        }
        return QIODevice::seek(position);
    }

protected:
    // The file is write-only, so every read fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Once an error is known every later write fails, which makes the writer stop; otherwise
        // bytes are only collected until the buffer holds BufferSize (65536) bytes or more.
        if (error_ != 0)
            return -1;
        buffer_.append(data, std::size_t(size));
        if (buffer_.size() >= BufferSize && !writeOut())
            return -1;
        return size;
    }

private:
    static constexpr std::size_t BufferSize = 1 << 16;
    // write may take only part of the buffer, so it loops; a call interrupted by a signal (EINTR)
    // is tried again, any other failure is kept in error_. The buffer is emptied even after an
    // error.
    bool writeOut()
    {
        std::size_t done = 0;
        while (error_ == 0 && done < buffer_.size()) {
            const ssize_t written = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
            if (written < 0 && errno != EINTR)
                error_ = errno;
            else if (written > 0)
                done += std::size_t(written);
        }
        buffer_.clear();
        return error_ == 0;
    }

    int descriptor_ = -1;
    int error_ = 0;
    std::string buffer_;
};

QPageSize pageSizeOf(const Page& page)
{
    // Page units are thousandths of an inch, so a width of 8268 becomes 8.268 inches; ExactMatch
    // keeps that size instead of letting Qt round it to a nearby standard size.
    return QPageSize(QSizeF(page.width / 1000.0, page.height / 1000.0), QPageSize::Inch, QString(),
                     QPageSize::ExactMatch);
}

// Paints the sheets onto a device that `begin` has prepared; the page size
// follows each page where the device allows it.
PrintResult paintSheets(QPagedPaintDevice& device, const std::vector<std::string>& sheets,
                        const std::string& deviceFailure)
{
    QPainter painter;
    bool begun = false;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::optional<Page> page = readPageFile(sheets[i]);
        // An unreadable page or one without a size ends the whole job; the painter is ended first
        // so the device is not left in the middle of a page.
        if (!page || page->width <= 0 || page->height <= 0) {
            if (begun)
                painter.end();
            return failure("The page file " + sheets[i] + " cannot be read.");
        }
        // The first page's size and zero margins are set before begin, because begin starts the
        // first page with them; every later page gets its size and then newPage.
        if (!begun) {
            device.setPageSize(pageSizeOf(*page));
            device.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (!painter.begin(&device))
                return failure(deviceFailure);
            begun = true;
        } else {
            device.setPageSize(pageSizeOf(*page));
            if (!device.newPage()) {
                painter.end();
                return failure(deviceFailure);
            }
        }
        // The painter works in device pixels: logical dots per inch over 1000 turn thousandths of
        // an inch into pixels, e.g. at 600 dpi a width of 8268 spans 4960.8 pixels. The page is
        // filled white before its items are painted.
        const double scaleX = device.logicalDpiX() / 1000.0;
        const double scaleY = device.logicalDpiY() / 1000.0;
        painter.fillRect(QRectF(0, 0, page->width * scaleX, page->height * scaleY), Qt::white);
        paintPage(painter, *page, QRectF(0, 0, page->width * scaleX, page->height * scaleY));
    }
    // end() completes the document and can still fail. With no sheets nothing is begun and the
    // result counts as printed.
    if (begun && !painter.end())
        return failure(deviceFailure);
    return PrintResult{true, {}};
}

} // namespace

PrinterSettings& printerSettings()
{
    return state().settings;
}

std::string printerName()
{
    if (!state().settings.printerName.empty())
        return state().settings.printerName;
    // An empty chosen name means the system's default, which is itself empty when no printer is
    // installed.
    return QPrinterInfo::defaultPrinterName().toStdString();
}

std::vector<std::string> printerChoices()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    // The PDF printer is offered last, even when the system has no printer at all.
    names.emplace_back(PdfPrinterName);
    return names;
}

std::string printFileName(std::string_view typed)
{
    return runtime::platform::typedFileName(typed, ".pdf");
}

std::vector<std::string> sheetsFor(const std::vector<std::string>& pages, int copies, bool collate)
{
    // Copies below 1 count as 1. Example: pages a and b with 2 copies give a b a b collated and a
    // a b b uncollated.
    copies = std::max(1, copies);
    std::vector<std::string> sheets;
    sheets.reserve(pages.size() * std::size_t(copies));
    if (collate) {
        for (int c = 0; c < copies; ++c)
            sheets.insert(sheets.end(), pages.begin(), pages.end());
    } else {
        for (const std::string& page : pages)
            sheets.insert(sheets.end(), std::size_t(copies), page);
    }
    return sheets;
}

void setPrintSink(PrintSink sink)
{
    state().sink = std::move(sink);
}

PrintResult writePdf(const std::vector<std::string>& pageFiles, const std::string& fileName)
{
    if (fileName.empty())
        return failure("No file name was given for printing to a file.");
    if (pageFiles.empty())
        return failure("The report has no pages.");
    const std::string notWritten = "The file " + fileName + " could not be written.";
    // The PDF goes into the replacement's temporary file; only commit() gives it the target's
    // name.
    runtime::storage::FileReplacement replacement;
    if (replacement.begin(fileName) != runtime::storage::NoError)
        return failure(notWritten, lastSystemError());
    PrintResult result;
    // Painting and file writing run inside runBlockingWork; the lambda leaves its outcome in
    // result through the reference capture.
    runtime::runBlockingWork([&] {
        PdfFile file;
        if (!file.openFile(replacement.temporary())) {
            result = failure(notWritten, file.systemError());
            return;
        }
        {
            // The writer lives in its own scope so it is gone before finish() syncs and closes the
            // file it wrote into.
            QPdfWriter writer(&file);
            // Sets the device's resolution, which paintSheets reads back through logicalDpiX and
            // logicalDpiY to scale each page.
            writer.setResolution(600);
            writer.setCreator(QStringLiteral("Korvindal 2000"));
            result = paintSheets(writer, pageFiles, notWritten);
        }
        // A failed flush, sync or close turns a printed result into a failure; a failure from
        // painting is kept as it was.
        if (!file.finish() && result.printed)
            result = failure(notWritten);
        // Only a failure reported as this file's write failure gets the file's error number; an
        // unreadable page file keeps 0.
        if (!result.printed && result.error == notWritten)
            result.systemError = file.systemError();
    });
    // On failure nothing is committed, so an earlier file with the target's name stays as it was.
    if (!result.printed)
        return result;
    if (replacement.commit() != runtime::storage::NoError)
        return failure(notWritten, lastSystemError());
    return result;
}

PrintResult printPages(const std::vector<std::string>& pageFiles, const std::string& jobName)
{
    // A copy, so settings changed while the job runs do not change this job.
    const PrinterSettings settings = state().settings;
    if (pageFiles.empty())
        return failure("The report has no pages.");
    // Printing to a file comes before the PDF printer, and both before any sink or system printer;
    // a file cannot make copies, so both PDF routes get the pages repeated as sheets.
    if (settings.printToFile)
        return writePdf(sheetsFor(pageFiles, settings.copies, settings.collate), settings.outputFile);
    if (settings.printerName == PdfPrinterName)
        return writePdf(sheetsFor(pageFiles, settings.copies, settings.collate), settings.pdfFile);

    PrintJob job;
    job.name = jobName;
    job.printer = printerName();
    job.copies = std::max(1, settings.copies);
    job.collate = settings.collate;
    if (state().sink) {
        job.sheets = sheetsFor(pageFiles, job.copies, job.collate);
        // The sink is copied before the call, so a sink that calls setPrintSink does not destroy
        // the function that is running.
        PrintSink sink = state().sink;
        return sink(job);
    }
    if (job.printer.empty())
        return failure("No printer is installed.");

    PrintResult result;
    runtime::runBlockingWork([&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString::fromStdString(job.printer));
        if (!printer.isValid()) {
            result = failure("The printer " + job.printer + " cannot be used.");
            return;
        }
        printer.setDocName(QString::fromStdString(job.name));
        // Full-page mode puts the origin at the paper's corner, matching the zero margins
        // paintSheets sets.
        printer.setFullPage(true);
        printer.setCopyCount(job.copies);
        printer.setCollateCopies(job.collate);
        // A printer that makes its copies itself gets each page once.
        const bool ownCopies = job.copies == 1 || printer.supportsMultipleCopies();
        if (!ownCopies)
            printer.setCopyCount(1);
        // Example: 3 pages and 2 copies on a printer without copies of its own give 6 sheets
        // printed with a copy count of 1.
        job.sheets = ownCopies ? pageFiles : sheetsFor(pageFiles, job.copies, job.collate);
        result = paintSheets(printer, job.sheets, "The printer " + job.printer + " cannot be used.");
    });
    return result;
}

} // namespace runtime::report
