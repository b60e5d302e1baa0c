#pragma once
// Numbered stock messages and the kept error.
//
// Every storage failure the program reports goes through ShowStockMessage. The
// error placeholder of a message shows the error kept by KeepLastError when
// there is one, else the running thread's current error; every call, whatever
// message it shows, clears the kept error (it exists once per process).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Button values as the message box returns them; a set of buttons is their sum.
enum StockButton : int {
    ButtonOk = 1,
    ButtonYes = 2,
    ButtonNo = 4,
    ButtonRetry = 16,
    ButtonCancel = 64,
};

enum class StockIcon { Exclamation, Question };

// One composed message, ready for the message box.
struct StockMessage {
    std::string caption;
    std::string text;
    StockIcon icon = StockIcon::Exclamation;
    int buttons = ButtonOk;
    int defaultButton = ButtonOk;
    // The program ends with this halt text after the box (for message 2 only
    // when the answer is No); empty when the message returns.
    std::string haltText;
    bool haltOnlyOnNo = false;
};

// The error placeholder and the error code in effect for one message.
struct ErrorInEffect {
    std::string text; // at most 150 characters
    std::int32_t code = 0;
};

// Composes message `number` with the arguments (trailing blanks removed here)
// and the error placeholder; nullopt for a number the program does not use.
std::optional<StockMessage> composeStockMessage(std::int32_t number, std::string_view t1, std::string_view t2,
                                                const ErrorInEffect& error);

// The kept error: once per process, written by KeepLastError, shown and
// cleared by the next stock message on any thread.
struct KeptError {
    std::int32_t KeptErrorCode = 0;
    std::string KeptErrorText;     // at most 254 characters
    std::int32_t KeptFileErrorCode = 0;
    std::string KeptFileErrorText; // at most 254 characters
};
KeptError& keptError();

// The running thread's current error as KeepLastError keeps it, for a
// caller that reports it later (after other operations have run).
KeptError errorToKeep();

// Keeps the running thread's current error (and the driver's code and text)
// and rolls back the thread's active transaction, if any. Call it right after
// the failed operation, before anything else can change the error.
void KeepLastError();

// Builds the error placeholder from the kept error, or from the current error
// when nothing is kept, and clears the kept error.
ErrorInEffect takeErrorInEffect();

// Shows message `number` and returns the pressed button; the fatal messages
// end the program and do not return.
std::int32_t ShowStockMessage(std::int32_t number, std::string_view t1, std::string_view t2);
std::int32_t ShowStockMessage1(std::int32_t number, std::string_view t1);
std::int32_t ShowStockMessage0(std::int32_t number);

} // namespace core
