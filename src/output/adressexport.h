#pragma once
// The export of the marked addresses of an address window into a dBase III,
// a dBase IV or a comma-separated file.
//
// AdressExport runs on the thread of the address window that called it,
// reads that window's marks in ascending order and one address per mark by
// its number. The caller holds the address table's whole-file lock for as
// long as the window is open, so nobody changes the addresses meanwhile;
// other stations still open and read the table.
//
// The file is written in slices on the window's timer (ExportRun), so the
// progress bar moves and other windows go on working during a long export.
//
// Sound behaviour where the old program went wrong:
//  - every step that writes the file (create, open, add, flush, close) is
//    checked; a failure shows a message naming the file and the error, never
//    the success message, and the incomplete file is removed;
//  - a marked address that cannot be read for another reason than "not
//    found" stops the export the same way;
//  - the success message counts the rows written, not the marks;
//  - a blank name, a missing folder or a file without permission says so;
//  - the default names lie in the user's documents folder, and a file name
//    gets its format's extension (".DBF", ".CSV"), never the tables' ".TPS".

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"

namespace output {

enum ExportFormat : std::uint8_t { ExportDBase3 = 1, ExportDBase4 = 2, ExportCsv = 3 };

// The target file of each format, once per process: blank when the program
// starts, kept from one export window to the next on any thread.
struct ExportFileNames {
    std::string ExportFileNameDBase3;
    std::string ExportFileNameDBase4;
    std::string ExportFileNameCSV;
};
ExportFileNames& exportFileNames();
// The name of `format` (1 to 3; anything else is taken as dBase III).
std::string& ExportFileName(std::uint8_t format);

// "<documents folder>/ADREXP.DBF" for the dBase formats, ".../ADREXP.CSV".
std::string DefaultExportFileName(std::uint8_t format);
// The file dialog's filter of a format, naming its extension.
std::string ExportFileFilter(std::uint8_t format);
// The name with the format's extension when it is a new name without one,
// or has ".TPS" (which would make it pass for one of the program's tables).
// An existing file keeps its name ("/dev/full", a file chosen in the dialog).
std::string WithExportExtension(std::string_view fileName, std::uint8_t format);

// "Fehler: <text> (<code>)" of the running thread's last storage error.
std::string ExportErrorText();

// Fills an export record from an address.
template <class ExportRecord>
void FillExportRecord(ExportRecord& exp, const core::Adressen& adr)
{
    exp.ADRESSNR = adr.ADRESSNR.get();
    exp.INTERNID = adr.INTERNID.view();
    exp.KATEGORIE = adr.KATEGORIE.view();
    exp.ANREDE = adr.ANREDE.view();
    exp.TITEL = adr.TITEL.view();
    exp.VORNAME = adr.VORNAME.view();
    exp.NAME = adr.NAME.view();
    exp.ANNAME.clear();
    exp.FIRMA = adr.FIRMA.view();
    exp.FIRMA2 = adr.FIRMA2.view();
    exp.FIRMA3 = adr.FIRMA3.view();
    exp.FIRMA4 = adr.FIRMA4.view();
    exp.ANFIRMA.clear();
    exp.BUDDY = adr.BUDDY.view();
    exp.BRANREDE = adr.BRIEFANREDE.view();
    exp.SUCH1 = adr.SUCHBEGRIFF1.view();
    exp.SUCH2 = adr.SUCHBEGRIFF2.view();
    exp.SUCH3 = adr.SUCHBEGRIFF3.view();
    exp.LAND = adr.LANDESID.view();
    exp.BUNDESLAND = adr.BUNDESLAND.view();
    exp.STRASSE = adr.STRASSE.view();
    exp.STRASSE2 = adr.STRASSE2.view();
    exp.PLZ = adr.PLZ.view();
    exp.POSTFACH = adr.POSTFACH.view();
    exp.ORT = adr.ORT.view();
    exp.TEL = adr.TEL.view();
    exp.FAX = adr.FAX.view();
    exp.EMAIL = adr.EMAIL.view();
    exp.PAGER = adr.PAGER.view();
    exp.WWW = adr.WWW.view();
    exp.BANK = adr.BANKVERBINDUNG1.view();
    exp.BLZ = adr.BLZ1.view();
    exp.KTONR = adr.KTONR1.view();
}

// One export of marked addresses into one file, on the running thread with
// its address table open.
//
//   ExportRun run(ExportCsv, name, marks.numbers());
//   if (!run.start()) show(run.failure());
//   while (run.state() == ExportRun::Running) run.slice(500, 50ms);
//
// Invariants:
//  - the file exists from start() on; it is kept only when the run is Done:
//    a failed run, and a run abandoned before it was done (the object dies
//    first), removes it - but never a file that was there before a failed
//    start, and never anything but a regular file;
//  - processed() counts marks looked at, written() rows added; a mark whose
//    address no longer exists is processed and not written.
class ExportRun {
public:
    enum State { Ready, Running, Done, Failed };

    ExportRun(std::uint8_t format, std::string fileName, std::span<const std::int32_t> marks);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // Creates and opens the file for streamed writing: Running, or Failed.
    State start();
    // Exports up to `records` marks, stopping early once `budget` has passed;
    // finishes (flush and close) after the last one: Running, Done or Failed.
    State slice(int records, std::chrono::steady_clock::duration budget);

    State state() const { return state_; }
    // The file's name as written (with its extension).
    const std::string& fileName() const { return fileName_; }
    int total() const { return int(marks_.size()); }
    int processed() const { return int(next_); }
    int written() const { return written_; }
    // The message text of a failure, "|" between its lines.
    const std::string& failure() const { return failure_; }

    class Target;

private:
    State fail(std::string message);
    void removeIncompleteFile();

    std::uint8_t format_;
    std::string fileName_;
    std::vector<std::int32_t> marks_;
    std::unique_ptr<Target> target_;
    std::size_t next_ = 0;
    int written_ = 0;
    State state_ = Ready;
    bool fileIsOurs_ = false; // created (or emptied) by this run
    std::string failure_;
};

// Marks exported per slice and the time a slice may take at most.
inline constexpr int ExportSliceRecords = 500;
inline constexpr std::chrono::milliseconds ExportSliceTime{50};

// The success message: "2 Datensätze exportiert".
std::string ExportedMessage(int written);

// AdressExport: the export window over the calling thread's marks; on return
// GlobalResponse holds 2 (cancelled).
void AdressExport();

// Controls of the export window.
namespace ExportControl {
inline constexpr int Format = 1;
inline constexpr int DBase3 = 2;
inline constexpr int DBase4 = 3;
inline constexpr int Csv = 4;
inline constexpr int Target = 5;
inline constexpr int Choose = 6;
inline constexpr int DBase4Name = 7;
inline constexpr int CsvName = 8;
inline constexpr int Progress = 9;
inline constexpr int Export = 10;
inline constexpr int Close = 11;
inline constexpr int DBase3Name = 12;
// The entry that shows a format's file name.
int NameEntry(std::uint8_t format);
} // namespace ExportControl

} // namespace output
