/*
 * Keeps each runtime thread's last storage error and turns codes and errno values into texts.
 * setError writes the code, the driver code and text for error 90, and the file named by the
 * innermost ErrorFileScope into the thread's ErrorState, which ERRORCODE and the other getters
 * read back. ErrorFileScope stores only a pointer to its name and setError copies the name when an
 * error is set, so the name must live as long as the scope.
 */
#include "runtime/storage/errors.h"

#include <libintl.h>
#include <locale.h>

#include <cstring>
#include <mutex>

#include "runtime/base/threaddata.h"

namespace runtime::storage {

// Held in the calling thread's ThreadData slot; operationFile points at the innermost scope's name
// and is null outside any scope.
struct ErrorState {
    int code = 0;
    std::string driverCode;
    std::string driverText;
    std::string file;
    const std::string* operationFile = nullptr;
};

namespace {

ErrorState& state()
{
    return ThreadData::current().slot<ErrorState>();
}

} // namespace

std::string errorTextFor(int code)
{
    switch (code) {
    case NoError: return "";
    case FileNotFound: return "File Not Found";
    case EntryNotFound: return "Entry Not Found";
    case FileIsAlreadyLocked: return "File Is Already Locked";
    case RecordNotAvailable: return "Record Not Available";
    case CreatesDuplicateKey: return "Creates Duplicate Key";
    case RecordIsAlreadyHeld: return "Record Is Already Held";
    case KeyFileMustBeRebuilt: return "Key File Must Be Rebuilt";
    case InvalidRecordDeclaration: return "Invalid Record Declaration";
    case FileAlreadyOpen: return "File Already Open";
    case RecordChangedByAnotherStation: return "Record Changed By Another Station";
    case FileSystemError: return "File System Error";
    // Example: code 7 gives "Unknown Error 7".
    default: return "Unknown Error " + std::to_string(code);
    }
}

std::string systemErrorText(int errnoValue)
{
    // The translations come in the program's own encoding, whatever the
    // user's locale is written in.
    static std::once_flag utf8;
    std::call_once(utf8, [] { ::bind_textdomain_codeset("libc", "UTF-8"); });
    // The user's language for messages as the environment names it, not the
    // process's current locale: the program may keep other categories (the
    // C library's number formats) in the C locale.
    locale_t user = ::newlocale(LC_MESSAGES_MASK, "", locale_t(nullptr));
    // When the environment names no usable locale, the text comes from strerror in the process's
    // current locale.
    if (user == locale_t(nullptr))
        return std::strerror(errnoValue);
    // Copied into text before freelocale, so the result does not depend on the freed locale.
    std::string text = ::strerror_l(errnoValue, user);
    ::freelocale(user);
    return text;
}

int ERRORCODE() { return state().code; }
std::string ERROR() { return errorTextFor(state().code); }
std::string FILEERRORCODE() { return state().driverCode; }
std::string FILEERROR() { return state().driverText; }
std::string ERRORFILE() { return state().file; }

// The enclosing scope's name is saved for the destructor to restore, so nested scopes form a stack
// and the innermost name is reported.
ErrorFileScope::ErrorFileScope(const std::string& fileName) : state_(state()), outer_(state_.operationFile)
{
    state_.operationFile = &fileName;
}

ErrorFileScope::~ErrorFileScope()
{
    state_.operationFile = outer_;
}

int setError(int code)
{
    return setError(code, {}, {});
}

int setError(int code, std::string driverCode, std::string driverText)
{
    ErrorState& s = state();
    s.code = code;
    // A success, or a failure outside any scope, clears the file name, so ERRORFILE then gives "".
    if (code != NoError && s.operationFile)
        s.file = *s.operationFile;
    else
        s.file.clear();
    // Only error 90 keeps driver details; any other code clears those of an earlier 90.
    if (code == FileSystemError) {
        s.driverCode = std::move(driverCode);
        s.driverText = std::move(driverText);
    } else {
        s.driverCode.clear();
        s.driverText.clear();
    }
    return code;
}

} // namespace runtime::storage
