/*
 * Builds and shows numbered stock messages about storage failures. Each message's error
 * placeholder comes from a process-wide kept error or from the running thread's current storage
 * error. KeepLastError stores a snapshot from errorToKeep in the kept slot and rolls back any
 * active transaction. takeErrorInEffect later reads that slot, or the current error when the kept
 * code is 0, formats "text (code)" cut to 150 characters, and resets the slot. ShowStockMessage
 * chains takeErrorInEffect, composeStockMessage and the runtime's message box, then halts for the
 * messages that carry halt text. Because the slot is taken first, every call clears it, even for a
 * number with no message.
 */
#include "core/stockmessages.h"

#include <cmath>

#include "runtime/base/threaddata.h"
#include "runtime/base/variable.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/record.h"
#include "runtime/storage/table.h"
#include "runtime/text/characters.h"
#include "runtime/ui/dialogs.h"

namespace core {
namespace {

// The limit on ErrorInEffect::text, the placeholder shown inside a message.
constexpr int PlaceholderWidth = 150;
constexpr int KeptTextWidth = 254; // CSTRING(255) keeps one byte for its end

std::string clipped(std::string_view text)
{
    return std::string(runtime::text::clip(text));
}

// Example: text "Access denied   " with code "35" gives "Access denied (35)". The whole result,
// code included, is cut to 150 characters.
std::string withCode(std::string_view text, std::string_view code)
{
    std::string e = clipped(text);
    e += " (";
    e += code;
    e += ")";
    return std::string(runtime::storage::cutText(e, PlaceholderWidth));
}

} // namespace

std::optional<StockMessage> composeStockMessage(std::int32_t number, std::string_view t1In, std::string_view t2In,
                                                const ErrorInEffect& error)
{
    // Trailing blanks are removed from the arguments before they are placed in a message.
    const std::string t1 = clipped(t1In);
    const std::string t2 = clipped(t2In);
    const std::string& e = error.text;
    // The shared ending of messages 1, 3, 4 and 5, each of which also sets halt text.
    const std::string endApplication = ".  Press OK to end this application.";

    StockMessage m;
    switch (number) {
    case 1:
        m.caption = "Invalid File";
        m.text = "Error: (" + e + ") accessing " + t1 + endApplication;
        m.haltText = "Invalid File!";
        break;
    // The only message whose halt depends on the answer; haltOnlyOnNo lets Yes return to the
    // caller.
    case 2:
        m.caption = "Invalid Key";
        m.text = t1 + " key file is invalid.  Do you " + "want to rebuild the key?";
        m.icon = StockIcon::Question;
        m.buttons = ButtonYes + ButtonNo;
        m.defaultButton = ButtonYes;
        m.haltText = "Invalid Key!";
        m.haltOnlyOnNo = true;
        break;
    case 3:
        m.caption = "Key Rebuild Error";
        m.text = "Error: (" + e + ") repairing key for " + t1 + endApplication;
        m.haltText = "Error Rebuilding Key!";
        break;
    case 4:
        m.caption = "File Creation Error";
        m.text = "Error: (" + e + ") creating " + t1 + endApplication;
        m.haltText = "File Creation Error!";
        break;
    case 5:
        m.caption = "File Creation Error";
        m.text = "Error: (" + e + ") opening created " + "file:" + t1 + endApplication;
        m.haltText = "File Creation Error!";
        break;
    case 14:
        m.caption = "Record Insert Error";
        m.text = "An error was experienced during the update of record.  Error: " + e + ".";
        break;
    case 15:
        m.caption = "Update Operation Error";
        // Code 0 (no error in effect) or a record changed elsewhere gets a fixed text without the
        // placeholder.
        if (error.code == 0 || error.code == runtime::storage::RecordChangedByAnotherStation)
            m.text = "This record was changed by another station.";
        else
            m.text = "An error (" + e + ") was experienced" +
                     " when attempting to update a record from the file.  Probable Cause: " + t1 + ".";
        break;
    case 16:
        m.caption = "Record Update Error";
        m.text = "An error was experienced changing this record.  Do you want to try to save again?";
        m.buttons = ButtonYes + ButtonNo + ButtonCancel;
        m.defaultButton = ButtonCancel;
        break;
    case 17:
        m.caption = "Delete Operation Error";
        m.text = "An error (" + e + ") was experienced" + " when attempting to delete a record from the file " + t1 + ".";
        break;
    case 18:
        m.caption = "Record Update Error";
        m.text = "An error was experienced deleting this record.  Do you want to try to save again?";
        m.buttons = ButtonYes + ButtonNo + ButtonCancel;
        m.defaultButton = ButtonCancel;
        break;
    case 24:
        m.caption = "Duplicate Key Error";
        m.text = "Adding this record creates a duplicate entry for the key:" + t1;
        break;
    case 25:
        m.caption = "Auto Increment Error";
        m.text = "Attempts to automatically number this record have failed.  Error: " + e + ".";
        m.buttons = ButtonRetry + ButtonCancel;
        m.defaultButton = ButtonCancel;
        break;
    case 26:
        m.caption = "File Load Error";
        m.text = t1 + " File Load Error.  " + "Error: " + e + ".";
        break;
    case 27:
        m.caption = "Cancel Request";
        m.text = "Are you certain you want to stop loading " + t1 + "?";
        m.icon = StockIcon::Question;
        m.buttons = ButtonOk + ButtonCancel;
        m.defaultButton = ButtonCancel;
        break;
    case 28:
        m.caption = "File Load Error";
        m.text = t1 + " File Load Error.  " + "The file you've requested contains no text.";
        break;
    case 30:
        m.caption = "File Access Error";
        m.text = "File (" + t1 + ") could not be " + "opened.  Error: " + e + ".";
        break;
    case 32:
        m.caption = "Confirm Delete";
        m.text = "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.";
        m.icon = StockIcon::Question;
        m.buttons = ButtonOk + ButtonCancel;
        m.defaultButton = ButtonCancel;
        break;
    case 34:
        m.caption = "Transaction Framing Error";
        // t1 appears twice, lowercased and as given: t1 "Delete" with t2 "Orders" reads "…frame
        // the delete transaction on Orders.  Delete transaction cancelled."
        m.text = "Error: (" + e + ") attempting to frame the " + runtime::text::lower(t1) + " transaction on " + t2 +
                 ".  " + t1 + " transaction cancelled.";
        break;
    case 35:
        m.caption = "Record Retrieval Error";
        m.text = "Error: (" + e + ") attempting to access a " + "record from the " + t1 + " file.  Returning to " +
                 "previous window.";
        break;
    case 36:
        m.caption = "View Open Error";
        m.text = "Error: (" + e + ") attempting to open the " + "current VIEW. Filter and Range Limits ignored.";
        break;
    case 38:
        m.caption = "Record Was Not Updated";
        m.text = "This record was changed by another station. Those changes will now be displayed. "
                 "Use the Ditto Button or Ctrl+' to recall your changes.";
        break;
    default:
        // An unused number gives no message; ShowStockMessage then returns 0, though the kept
        // error is already cleared.
        return std::nullopt;
    }
    return m;
}

KeptError& keptError()
{
    // The slot lives in ProcessData, so every thread reads and clears the same KeptError.
    return runtime::ProcessData::instance().slot<KeptError>();
}

ErrorInEffect takeErrorInEffect()
{
    namespace st = runtime::storage;
    KeptError& kept = keptError();
    ErrorInEffect result;
    // A kept error outranks the current one. For a file-system error, the driver's text and code
    // are shown instead of the generic ones.
    if (kept.KeptErrorCode != 0) {
        result.code = kept.KeptErrorCode;
        if (kept.KeptErrorCode != st::FileSystemError)
            result.text = withCode(kept.KeptErrorText, std::to_string(kept.KeptErrorCode));
        else
            result.text = withCode(kept.KeptFileErrorText, std::to_string(kept.KeptFileErrorCode));
    } else {
        // With nothing kept the live error is used. For a file-system error the parentheses hold
        // the clipped ERRORFILE() text rather than a number.
        result.code = st::ERRORCODE();
        if (result.code != st::FileSystemError)
            result.text = withCode(st::ERROR(), std::to_string(result.code));
        else
            result.text = withCode(st::FILEERROR(), clipped(st::ERRORFILE()));
    }
    // Reset whichever source was used, so the next message falls back to the current error unless
    // something is kept again.
    kept = KeptError{};
    return result;
}

KeptError errorToKeep()
{
    namespace st = runtime::storage;
    KeptError kept;
    kept.KeptErrorCode = st::ERRORCODE();
    // Both texts are cut to 254 characters, the limit KeptError states.
    kept.KeptErrorText = std::string(st::cutText(st::ERROR(), KeptTextWidth));
    // The driver's code goes through the runtime's value conversion; a non-finite result keeps 0.
    const double driverCode = runtime::valueToNumber(runtime::Value(st::FILEERRORCODE()));
    kept.KeptFileErrorCode = std::isfinite(driverCode) ? std::int32_t(driverCode) : 0;
    kept.KeptFileErrorText = std::string(st::cutText(st::FILEERROR(), KeptTextWidth));
    return kept;
}

void KeepLastError()
{
    namespace st = runtime::storage;
    // Captured before the rollback, so what is kept is the failed operation's error.
    keptError() = errorToKeep();
    if (st::transactionActive())
        st::ROLLBACK();
}

// Button sets and the pressed value pass unchanged between StockButton and the runtime, so the two
// sets of values must match exactly.
static_assert(ButtonOk == runtime::ui::BUTTON::OK && ButtonYes == runtime::ui::BUTTON::YES &&
              ButtonNo == runtime::ui::BUTTON::NO && ButtonRetry == runtime::ui::BUTTON::RETRY &&
              ButtonCancel == runtime::ui::BUTTON::CANCEL);

std::int32_t ShowStockMessage(std::int32_t number, std::string_view t1, std::string_view t2)
{
    const ErrorInEffect error = takeErrorInEffect();
    const std::optional<StockMessage> m = composeStockMessage(number, t1, t2, error);
    if (!m)
        return 0;
    namespace ui = runtime::ui;
    // Only two icons are used: Question when asked, otherwise Exclamation.
    const ui::MessageIcon icon = m->icon == StockIcon::Question ? ui::MessageIcon::Question : ui::MessageIcon::Exclamation;
    const int pressed = ui::MESSAGE(m->text, m->caption, icon, m->buttons, m->defaultButton);
    // Message 2 goes on only with Yes; a box closed any other way counts as No.
    if (!m->haltText.empty() && !(m->haltOnlyOnNo && pressed == ButtonYes))
        ui::HALT(0, m->haltText);
    // Reached only by messages without halt text, or by message 2 answered Yes.
    return pressed;
}

std::int32_t ShowStockMessage1(std::int32_t number, std::string_view t1)
{
    // Messages that do not use a second argument get it empty.
    return ShowStockMessage(number, t1, {});
}

std::int32_t ShowStockMessage0(std::int32_t number)
{
    // For messages that use neither argument, such as 32 or 36.
    return ShowStockMessage(number, {}, {});
}

} // namespace core
