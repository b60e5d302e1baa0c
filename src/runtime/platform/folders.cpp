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

} // namespace runtime::platform
