/*
 * Derives the application title from the running executable: the path is cut to 255 characters and
 * reduced to the name after its last "/", up to its first "."; the first character is kept as it
 * is and the rest is lower-cased. The result is computed once and cached.
 */
#include "app/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// The title is taken from at most the first 255 characters of the path.
constexpr qsizetype kMaxPathLength = 255;
}

QString titleFromExecutablePath(const QString& executablePath)
{
    QString name = executablePath.left(kMaxPathLength);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    // Example: "/opt/bin/VYK.BIN" gives "VYK.BIN", then "VYK", then "Vyk".
    return name.left(1) + name.mid(1).toLower();
}

QString executablePath()
{
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return target.isEmpty() ? QCoreApplication::applicationFilePath() : target;
}

const QString& applicationTitle()
{
    static const QString title = titleFromExecutablePath(executablePath());
    return title;
}
