#pragma once
// Error codes of storage operations and the per-thread error state.
//
// Every storage operation leaves a code (0 = success) that the caller reads at
// once; the text belongs to the code. Code 90 also carries the driver's own
// code and text (FILEERRORCODE / FILEERROR) explaining it. ERRORFILE names
// the file the failed operation worked on, so a message can say which one.

#include <string>

namespace runtime::storage {

enum ErrorCode : int {
    NoError = 0,
    FileNotFound = 2,
    EntryNotFound = 30,
    FileIsAlreadyLocked = 32,
    RecordNotAvailable = 33,
    CreatesDuplicateKey = 40,
    RecordIsAlreadyHeld = 43,
    KeyFileMustBeRebuilt = 46,
    InvalidRecordDeclaration = 47,
    FileAlreadyOpen = 52,
    RecordChangedByAnotherStation = 89,
    FileSystemError = 90,
};

// "File Not Found" and so on; an unknown code gives "Unknown Error <n>".
std::string errorTextFor(int code);

// The C library's text for a system error number (errno) in the language
// the user's environment names for messages ("Datei oder Verzeichnis nicht
// gefunden" under de_DE.UTF-8), whatever locale the process runs in, as
// UTF-8. The system's English text when that language has no translation.
std::string systemErrorText(int errnoValue);

// The calling runtime thread's last error.
int ERRORCODE();
std::string ERROR();
std::string FILEERRORCODE();
std::string FILEERROR();
// The file of the last failed operation; "" after a success or a failure
// that involves no file (a queue's 30).
std::string ERRORFILE();

// Names the file an operation works on while it runs; an error set meanwhile
// is reported with that name by ERRORFILE. Scopes nest, the innermost wins.
// `fileName` must outlive the scope (it is read only when an error is set).
struct ErrorState;

class ErrorFileScope {
public:
    explicit ErrorFileScope(const std::string& fileName);
    ~ErrorFileScope();
    ErrorFileScope(const ErrorFileScope&) = delete;
    ErrorFileScope& operator=(const ErrorFileScope&) = delete;

private:
    ErrorState& state_;
    const std::string* outer_;
};

// Sets the calling thread's error; returns `code` so operations can
// `return setError(...)`. Driver code and text are kept for code 90 only.
int setError(int code);
int setError(int code, std::string driverCode, std::string driverText);
inline int clearError() { return setError(NoError); }

} // namespace runtime::storage
