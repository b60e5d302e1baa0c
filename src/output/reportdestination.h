#pragma once
// Where a report goes: viewed first, printed at once, or nowhere; and the
// print options behind it (copies, collation, printing into a PDF file, the
// printer). What the user confirms becomes the runtime's printer settings,
// which every later report of the session prints with.
//
// Sound behaviour where the old program went wrong: "OK" applies the
// print-to-file box as it stands, switching printing into a file off again
// when the box is clear (once on, every later report went into that file);
// closing the window with its close control cancels like "Cancel"; a
// file name typed by hand is taken as a file chosen in the file dialog
// would be (a bare name in the user's documents folder, ".pdf" added to a
// new name), never as a file in the working folder beside the tables.

#include <cstdint>
#include <string>

namespace output {

enum ReportDestination : std::int32_t {
    ViewReport = 1,
    PrintReport = 2,
    CancelReport = 3,
};

// The choices of one call, fresh every time.
struct DestinationChoice {
    std::uint8_t destination = ViewReport;
    std::string printerName;
    std::int32_t copies = 1;
    std::uint8_t collate = 0;
    std::uint8_t printToFile = 0;
    std::string fileName;
};

// What "OK" hands to the runtime's printer settings.
void ApplyDestinationChoice(const DestinationChoice& choice);

// ChooseReportDestination: ViewReport, PrintReport or CancelReport.
std::int32_t ChooseReportDestination();

} // namespace output
