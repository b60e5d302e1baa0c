#pragma once
// The runtime's printer: the settings a report is printed with, and the
// printing of page files through the system's printing (Qt Print Support,
// CUPS where there is a printer) or into a PDF file.
//
// The settings exist once per process and last until the program ends: a
// dialog sets them, every later report prints with them.
//
// Besides the system's printers there is the PDF printer: chosen in a
// printer dialog with its file, every report goes into that file until
// another printer is chosen. Printing into a file (the print options'
// choice for one report) goes before whatever printer is chosen.
//
// A PDF file is written beside its target under a name of its own and takes
// the target's name only when it is complete: an earlier file of that name
// survives every failure.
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
#include <string_view>
#include <vector>

namespace runtime::report {

// The name the PDF printer is offered and shown by.
inline constexpr std::string_view PdfPrinterName = "PDF-Datei";

struct PrinterSettings {
    std::string printerName; // chosen in the printer dialog; empty: the system's default
    std::string pdfFile;     // the PDF printer's file
    int copies = 1;
    bool collate = false;
    bool printToFile = false;
    std::string outputFile;
};

// The process's settings, to read and to change.
PrinterSettings& printerSettings();

// The printer a job goes to ("" when the system has none).
std::string printerName();

// The printers a printer dialog offers: the system's, then the PDF printer.
std::vector<std::string> printerChoices();

// The PDF file a name typed for printing into a file stands for: a bare
// name lies in the user's documents folder, a new name gets ".pdf".
std::string printFileName(std::string_view typed);

struct PrintResult {
    bool printed = false;
    std::string error;   // why nothing was printed
    int systemError = 0; // the system's error number when a file could not be written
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
// file named by the settings when printing to a file, else on the chosen
// printer (the PDF printer: into its file).
// Waits until the job is done; on a runtime thread the other threads and
// the window system go on meanwhile.
PrintResult printPages(const std::vector<std::string>& pageFiles, const std::string& jobName);

// Writes the page files into a PDF file, one page each.
PrintResult writePdf(const std::vector<std::string>& pageFiles, const std::string& fileName);

} // namespace runtime::report
