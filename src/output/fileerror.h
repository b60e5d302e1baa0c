#pragma once
// How the output windows name why a file could not be written: "Fehler:"
// with the cause and its number, for a file system error the system's own
// text in the user's language ("Fehler: Datei oder Verzeichnis nicht
// gefunden (2)"). The export and printing into a file say it alike.

#include <string>

namespace output {

// The running thread's last storage error.
std::string FileErrorText();
// A system error number (errno).
std::string FileErrorText(int systemError);

} // namespace output
