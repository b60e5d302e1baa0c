#pragma once
// Message boxes, the popup menu, the file and printer dialogs, HALT and STOP.
//
// None of them runs a nested event loop: each is shown without modality and
// the calling runtime thread waits (giving up the turn) until it is answered.
// While it waits, that thread's windows take no input; other threads' windows
// go on working.
//
// A dialog hook (tests install a scripted responder) receives every request
// instead of the screen; it answers at once or later through PendingDialog.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace runtime::ui {

namespace BUTTON {
inline constexpr int OK = 1;
inline constexpr int YES = 2;
inline constexpr int NO = 4;
inline constexpr int ABORT = 8;
inline constexpr int RETRY = 16;
inline constexpr int IGNORE = 32;
inline constexpr int CANCEL = 64;
} // namespace BUTTON

enum class MessageIcon { None, Exclamation, Question, Information, Hand };

// A system icon handed over as the four bytes FF 01 nn 7F (read as a
// little-endian number): the system icon 7F00 + nn - 1.
MessageIcon systemMessageIcon(std::uint32_t handle);

struct PopupItem {
    std::string text;
    bool separator = false;
    bool disabled = false;
    bool checkable = false;
    bool checked = false;
};

// The items of a POPUP text: "|" separates items, "-" alone is a separator,
// a leading "~" disables an item, "+" gives it a check mark and "-" an empty one.
std::vector<PopupItem> parsePopup(const std::string& text);

struct DialogRequest {
    enum class Kind { Message, Popup, OpenFile, SaveFile, PrinterSetup };
    Kind kind = Kind::Message;
    std::string text;          // message text ("|" already turned into line breaks), popup text
    std::string caption;       // message caption, file dialog title
    MessageIcon icon = MessageIcon::None;
    int buttons = BUTTON::OK;  // sum of BUTTON values
    int defaultButton = 0;
    std::vector<PopupItem> items; // popup items
    std::string filter;        // file dialog: "dBase (*.dbf)|*.dbf|..." as declared
    std::string fileName;      // file dialog: the proposed name; printer dialog: the PDF printer's file
    std::string printer;       // printer dialog: the printer chosen so far
    int thread = 0;            // the asking runtime thread
};

class PendingDialog {
public:
    explicit PendingDialog(DialogRequest request) : request_(std::move(request)) {}
    const DialogRequest& request() const { return request_; }
    bool answered() const { return answered_; }
    // The pressed button, the chosen popup item (0 none), 1 for a completed
    // file or printer dialog and 0 for a cancelled one. A printer dialog
    // answered with the PDF printer names its file in fileName(), one
    // answered with another printer names it in printer() (empty: the
    // printer stays as it was).
    int result() const { return result_; }
    const std::string& fileName() const { return fileName_; }
    const std::string& printer() const { return printer_; }
    // Answers the request; the waiting thread resumes from the dispatcher.
    void answer(int result, std::string fileName = {}, std::string printer = {});

private:
    DialogRequest request_;
    bool answered_ = false;
    int result_ = 0;
    std::string fileName_;
    std::string printer_;
};

using DialogHook = std::function<void(const std::shared_ptr<PendingDialog>&)>;
// Installs the hook that receives every dialog instead of the screen; empty removes it.
void setDialogHook(DialogHook hook);

// Called by HALT after its box: ends the process. Tests replace it; when the
// replacement returns, HALT throws ProgramHalted so no more program code runs.
using HaltHandler = std::function<void(int exitCode)>;
void setHaltHandler(HaltHandler handler);

struct ProgramHalted {
    int exitCode = 0;
};

// MESSAGE: returns the pressed button.
int MESSAGE(const std::string& text, const std::string& caption = {}, MessageIcon icon = MessageIcon::None,
            int buttons = BUTTON::OK, int defaultButton = 0);
// HALT: shows `text` (if any) titled "Halt" with OK and ends the program at once.
[[noreturn]] void HALT(int exitCode = 0, const std::string& text = {});
// STOP: shows `text` titled "Stop" with Abort (default) and Ignore; Abort ends the program.
void STOP(const std::string& text);
// POPUP: returns the chosen item counted without separators, 0 for none.
int POPUP(const std::string& text);
void BEEP();
// The printer setup dialog: true when the user confirmed it. The printer
// chosen there, the system's or the PDF printer with its file, is the one
// reports print on (runtime/report/printer.h). The PDF printer's file is
// taken as a file name typed for printing into a file (a bare name in the
// documents folder, ".pdf" for a new name) and, for a caller that shows it,
// put into `pdfFile`.
bool printerSetup(const std::string& title = "Drucker einrichten", std::string* pdfFile = nullptr);
// FILEDIALOG: true with the chosen name in `fileName` (which also proposes
// the name). A new file saved without an extension gets that of the
// filter's first pattern when it is one ("*.pdf"); a file that is there
// keeps its name. A file proposed in a folder that is gone is offered from
// the nearest folder above it that is there, so that confirming it
// unchanged answers with that very file.
bool fileDialog(const std::string& title, std::string& fileName, const std::string& filter, bool save);
// `fileName` with the extension of the declared filter's first pattern
// ("PDF|*.pdf": ".pdf") when its last part has none; otherwise unchanged.
std::string withDefaultExtension(const std::string& fileName, const std::string& filter);

} // namespace runtime::ui
