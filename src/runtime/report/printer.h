#pragma once
// The runtime's printer: the settings a report is printed with, and the
// printing of page files through the system's printing (Qt Print Support,
// CUPS where there is a printer) or into a PDF file.
//
// The settings exist once per process and last until the program ends: a
// dialog sets them, every later report prints with them.
//
// Copies and collation are handed to the printer; a printer that cannot
// make copies itself, and a PDF file, get every page as often as needed, in
// collated (1 2 3 1 2 3) or uncollated (1 1 2 2 3 3) order.
//
// Tests install a print sink, which takes a print job in place of the
// printer (never in place of a PDF file): the pages it gets are the sheets
// a printer without copies of its own would print, in order.

#include <functional>
#include <string>
#include <vector>

namespace runtime::report {

struct PrinterSettings {
    std::string printerName; // chosen in the printer dialog; empty: the system's default
    int copies = 1;
    bool collate = false;
    bool printToFile = false;
    std::string outputFile;
};

// The process's settings, to read and to change.
PrinterSettings& printerSettings();

// The printer a job goes to ("" when the system has none).
std::string printerName();

struct PrintResult {
    bool printed = false;
    std::string error; // why nothing was printed
};

// One job as the printer (or a print sink) gets it.
struct PrintJob {
    std::string name;
    std::string printer;
    int copies = 1;
    bool collate = false;
    std::vector<std::string> sheets; // page files, copies repeated, in printing order
};

// The sheets for `pages` printed `copies` times.
std::vector<std::string> sheetsFor(const std::vector<std::string>& pages, int copies, bool collate);

using PrintSink = std::function<PrintResult(const PrintJob& job)>;
// Installs the sink that takes jobs in place of the printer; empty removes it.
void setPrintSink(PrintSink sink);

// Prints the page files in order with the present settings: into the PDF
// file named by the settings when printing to a file, else on the printer.
// Waits until the job is done; on a runtime thread the other threads and
// the window system go on meanwhile.
PrintResult printPages(const std::vector<std::string>& pageFiles, const std::string& jobName);

// Writes the page files into a PDF file, one page each.
PrintResult writePdf(const std::vector<std::string>& pageFiles, const std::string& fileName);

} // namespace runtime::report
