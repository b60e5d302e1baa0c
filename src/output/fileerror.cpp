/*
 * Formats storage and system errors as "Fehler: text (code)" lines for messages.
 */
#include "output/fileerror.h"

#include "runtime/storage/errors.h"

namespace output {

namespace st = runtime::storage;

namespace {
std::string errorLine(const std::string& text, const std::string& code)
{
    return "Fehler: " + text + " (" + code + ")";
}
} // namespace

std::string FileErrorText()
{
    const int code = st::ERRORCODE();
    // A file system error with its own text reports that text and the file system's code; any
    // other error reports the storage error text and its number.
    if (code == st::FileSystemError && !st::FILEERROR().empty())
        return errorLine(st::FILEERROR(), st::FILEERRORCODE());
    return errorLine(st::ERROR(), std::to_string(code));
}

std::string FileErrorText(int systemError)
{
    return errorLine(st::systemErrorText(systemError), std::to_string(systemError));
}

} // namespace output
