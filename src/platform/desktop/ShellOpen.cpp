/*
 * Opens a path with its associated program through QDesktopServices. When a handler is set through
 * setShellOpenHandler, only the handler runs.
 */
#include "desktop/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {
ShellOpenHandler& handler()
{
    static ShellOpenHandler current;
    return current;
}
}  // namespace

void shellOpen(const QString& path)
{
    if (handler()) {
        handler()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ShellOpenHandler setShellOpenHandler(ShellOpenHandler replacement)
{
    return std::exchange(handler(), std::move(replacement));
}
