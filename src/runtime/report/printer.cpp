#include "runtime/report/printer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

#include "runtime/base/threaddata.h"
#include "runtime/base/waiting.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagepainter.h"

namespace runtime::report {

namespace {

struct PrinterState {
    PrinterSettings settings;
    PrintSink sink;
};

PrinterState& state()
{
    return runtime::ProcessData::instance().slot<PrinterState>();
}

PrintResult failure(std::string reason)
{
    return PrintResult{false, std::move(reason)};
}

QPageSize pageSizeOf(const Page& page)
{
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
        if (!page || page->width <= 0 || page->height <= 0) {
            if (begun)
                painter.end();
            return failure("The page file " + sheets[i] + " cannot be read.");
        }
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
        const double scaleX = device.logicalDpiX() / 1000.0;
        const double scaleY = device.logicalDpiY() / 1000.0;
        painter.fillRect(QRectF(0, 0, page->width * scaleX, page->height * scaleY), Qt::white);
        paintPage(painter, *page, QRectF(0, 0, page->width * scaleX, page->height * scaleY));
    }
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
    return QPrinterInfo::defaultPrinterName().toStdString();
}

std::vector<std::string> sheetsFor(const std::vector<std::string>& pages, int copies, bool collate)
{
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
    PrintResult result;
    runtime::runBlockingWork([&] {
        QPdfWriter writer(QString::fromStdString(fileName));
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Korvindal 2000"));
        result = paintSheets(writer, pageFiles, "The file " + fileName + " could not be written.");
    });
    if (result.printed && !QFileInfo(QString::fromStdString(fileName)).isFile())
        return failure("The file " + fileName + " could not be written.");
    return result;
}

PrintResult printPages(const std::vector<std::string>& pageFiles, const std::string& jobName)
{
    const PrinterSettings settings = state().settings;
    if (pageFiles.empty())
        return failure("The report has no pages.");
    if (settings.printToFile)
        return writePdf(sheetsFor(pageFiles, settings.copies, settings.collate), settings.outputFile);

    PrintJob job;
    job.name = jobName;
    job.printer = printerName();
    job.copies = std::max(1, settings.copies);
    job.collate = settings.collate;
    if (state().sink) {
        job.sheets = sheetsFor(pageFiles, job.copies, job.collate);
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
        printer.setFullPage(true);
        printer.setCopyCount(job.copies);
        printer.setCollateCopies(job.collate);
        // A printer that makes its copies itself gets each page once.
        const bool ownCopies = job.copies == 1 || printer.supportsMultipleCopies();
        if (!ownCopies)
            printer.setCopyCount(1);
        job.sheets = ownCopies ? pageFiles : sheetsFor(pageFiles, job.copies, job.collate);
        result = paintSheets(printer, job.sheets, "The printer " + job.printer + " cannot be used.");
    });
    return result;
}

} // namespace runtime::report
