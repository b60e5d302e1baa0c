#pragma once
// Folders of the desktop the program proposes for files the user keeps.

#include <string>

namespace runtime::platform {

// The user's documents folder when it exists, else the home folder, else
// the current directory. An absolute path without a trailing slash.
std::string documentsFolder();

} // namespace runtime::platform
