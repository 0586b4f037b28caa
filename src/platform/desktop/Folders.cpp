/*
 * Resolves the user's folders through QStandardPaths and joins paths with '/'; the functions share
 * no state.
 */
#include "desktop/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString roamingAppDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // A fresh home may not have it yet; writing into it must still work.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

QString commonAppDataFolder()
{
    // Documents is tried first; a location that is empty or not an existing folder falls through
    // to home, and then to an empty string.
    for (const auto location : {QStandardPaths::DocumentsLocation, QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    // Avoids a doubled separator: "/tmp/" and "a" give "/tmp/a", not "/tmp//a".
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

bool fileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}
