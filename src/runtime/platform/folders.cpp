/*
 * Picks the folder for user files and turns a typed name into a full path. typedFileName trims
 * trailing blanks, anchors "~" to the home folder and relative names to documentsFolder, then adds
 * an extension through withExtension only when no such file exists yet.
 */
#include "runtime/platform/folders.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>

namespace runtime::platform {

std::string documentsFolder()
{
    // The documents folder is named by the desktop (user-dirs) and may not
    // exist on a fresh account: then the home folder takes its place.
    for (const QString& candidate : {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()}) {
        if (!candidate.isEmpty() && QDir(candidate).exists())
            return QDir::cleanPath(QDir(candidate).absolutePath()).toStdString();
    }
    return std::filesystem::current_path().string();
}

std::string withExtension(std::string_view fileName, std::string_view extension)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t lastPart = slash == std::string_view::npos ? 0 : slash + 1;
    // Examples with ".pdf": "report" gives "report.pdf", and ".profile" gives ".profile.pdf"
    // because the search starts after the first character; "a.txt" and "dir/" stay as they are.
    if (extension.empty() || lastPart >= fileName.size() || fileName.find('.', lastPart + 1) != std::string_view::npos)
        return std::string(fileName);
    return std::string(fileName) + std::string(extension);
}

std::string typedFileName(std::string_view typed, std::string_view extension)
{
    const std::size_t end = typed.find_last_not_of(' ');
    if (end == std::string_view::npos)
        return {};
    std::string name(typed.substr(0, end + 1));
    if (name == "~" || name.starts_with("~/"))
        name = QDir::homePath().toStdString() + name.substr(1);
    else if (!name.starts_with('/'))
        name = documentsFolder() + "/" + name;
    std::error_code ignored;
    return std::filesystem::exists(name, ignored) ? name : withExtension(name, extension);
}

} // namespace runtime::platform
