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
// The file is written in slices of time on the window's timer (ExportRun):
// each slice works for a few tens of milliseconds, then the window paints,
// moves its bar and takes the user's input, so the export runs about as
// fast as its reads and writes allow and the window stays responsive.
//
// Sound behaviour where the old program went wrong:
//  - the file is written under a temporary name in the target's folder and
//    takes the target's name only when it is complete and on disk: an
//    earlier file of that name survives every failure and every stop;
//  - every step that writes the file (create, open, add, flush, close,
//    rename) is checked; a failure shows a message naming the file and the
//    error, never the success message, and the incomplete file is removed;
//  - a marked address that cannot be read for another reason than "not
//    found" stops the export the same way;
//  - a running export is stopped only after the user agreed to it (the
//    window's "Beenden", its close box, Esc, closing the program), and says
//    that it was stopped; the bar goes back to 0 after a stop or failure;
//  - while it runs, the keyboard focus does not wander to "Beenden";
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
#include "runtime/storage/exportfile.h"
#include "runtime/storage/table.h"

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

// Where each column of an export record comes from: the address field read
// straight into it. The columns without one (ANNAME, ANFIRMA) stay blank;
// an export reads no other fields of the addresses (not their notes, nor
// the stamps of their entry and last change).
template <class ExportRecord>
std::vector<runtime::storage::TableFile::ReadInto> ExportColumns(ExportRecord& exp, const core::Adressen& adr)
{
    return {
        {&adr.ADRESSNR, &exp.ADRESSNR},     {&adr.INTERNID, &exp.INTERNID},
        {&adr.KATEGORIE, &exp.KATEGORIE},   {&adr.ANREDE, &exp.ANREDE},
        {&adr.TITEL, &exp.TITEL},           {&adr.VORNAME, &exp.VORNAME},
        {&adr.NAME, &exp.NAME},             {&adr.FIRMA, &exp.FIRMA},
        {&adr.FIRMA2, &exp.FIRMA2},         {&adr.FIRMA3, &exp.FIRMA3},
        {&adr.FIRMA4, &exp.FIRMA4},         {&adr.BUDDY, &exp.BUDDY},
        {&adr.BRIEFANREDE, &exp.BRANREDE},  {&adr.SUCHBEGRIFF1, &exp.SUCH1},
        {&adr.SUCHBEGRIFF2, &exp.SUCH2},    {&adr.SUCHBEGRIFF3, &exp.SUCH3},
        {&adr.LANDESID, &exp.LAND},         {&adr.BUNDESLAND, &exp.BUNDESLAND},
        {&adr.STRASSE, &exp.STRASSE},       {&adr.STRASSE2, &exp.STRASSE2},
        {&adr.PLZ, &exp.PLZ},               {&adr.POSTFACH, &exp.POSTFACH},
        {&adr.ORT, &exp.ORT},               {&adr.TEL, &exp.TEL},
        {&adr.FAX, &exp.FAX},               {&adr.EMAIL, &exp.EMAIL},
        {&adr.PAGER, &exp.PAGER},           {&adr.WWW, &exp.WWW},
        {&adr.BANKVERBINDUNG1, &exp.BANK},  {&adr.BLZ1, &exp.BLZ},
        {&adr.KTONR1, &exp.KTONR},
    };
}

// One export of marked addresses into one file, on the running thread with
// its address table open.
//
//   ExportRun run(ExportCsv, name, marks.numbers());
//   if (!run.start()) show(run.failure());
//   while (run.state() == ExportRun::Running) run.slice(ExportSliceTime());
//
// Invariants:
//  - the rows go to a temporary file beside the target; the target's name
//    is touched only when the run is Done, by one rename of the complete,
//    synced file. A run that failed, was stopped, or is abandoned while
//    running (the object dies first) removes its temporary file, so the
//    folder holds exactly what it held before;
//  - processed() counts marks looked at, written() rows added; a mark whose
//    address no longer exists is processed and not written.
class ExportRun {
public:
    enum State { Ready, Running, Done, Failed, Stopped };

    ExportRun(std::uint8_t format, std::string fileName, std::span<const std::int32_t> marks);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // Creates and opens the temporary file for streamed writing: Running, or Failed.
    State start();
    // Exports marks until `budget` has passed (at least a few), and
    // finishes after the last one (flush, close, rename): Running, Done or Failed.
    State slice(std::chrono::steady_clock::duration budget);
    // Stops a running export: Stopped, with the temporary file removed.
    State stop();

    State state() const { return state_; }
    // The file's name as written (with its extension).
    const std::string& fileName() const { return fileName_; }
    int total() const { return int(marks_.size()); }
    int processed() const { return int(next_); }
    int written() const { return written_; }
    // The message text of a failure or a stop, "|" between its lines.
    const std::string& failure() const { return failure_; }

    class Target;

private:
    State fail(std::string message);
    void discardFile();
    std::string abandonedText() const;

    std::uint8_t format_;
    std::string fileName_;
    std::vector<std::int32_t> marks_;
    runtime::storage::FileReplacement replacement_;
    std::unique_ptr<Target> target_;
    std::size_t next_ = 0;
    int written_ = 0;
    State state_ = Ready;
    std::string failure_;
};

// How long one slice of an export works before the window gets its turn:
// 40 ms, once per process. Tests shorten it, so that an export of a few
// thousand addresses still takes many slices on the fastest machine.
std::chrono::steady_clock::duration& ExportSliceTime();

// The question before a running export is stopped, and the texts of a stop.
inline constexpr const char* ExportStopQuestion = "Der Export läuft noch.|Soll er abgebrochen werden?";
inline constexpr const char* ExportStoppedText = "Export abgebrochen, die unvollständige Datei wurde entfernt.";
inline constexpr const char* ExportUnchangedText = "Die vorhandene Datei ist unverändert.";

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
