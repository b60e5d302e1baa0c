#pragma once
// Folders of the desktop the program proposes for files the user keeps,
// and the file a name typed by hand stands for.

#include <string>
#include <string_view>

namespace runtime::platform {

// The user's documents folder when it exists, else the home folder, else
// the current directory. An absolute path without a trailing slash.
std::string documentsFolder();

// `fileName` with `extension` (".pdf") appended when its last part has none
// (a leading dot names a hidden file and starts no extension); a name
// ending in "/" names a folder and stays as it is.
std::string withExtension(std::string_view fileName, std::string_view extension);

// The file a name typed by hand stands for, so that it lands where a file
// chosen in the file dialog would: trailing blanks go; "~" at its start is
// the home folder; a relative name lies in the documents folder (never in
// the working folder beside the tables); a new file without an extension
// gets `extension`, while the name of a file that is there stays as it is.
// An empty or blank name stays empty.
std::string typedFileName(std::string_view typed, std::string_view extension);

} // namespace runtime::platform
