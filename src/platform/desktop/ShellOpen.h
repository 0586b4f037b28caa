#pragma once
#include <QString>

#include <functional>

// Opens a file with the program associated with its type. The result is not reported:
// a file that cannot be opened brings no message.
void shellOpen(const QString& path);

// Replaces what shellOpen does (tests record the call); an empty handler restores the
// real one. Returns the previous handler.
using ShellOpenHandler = std::function<void(const QString& path)>;
ShellOpenHandler setShellOpenHandler(ShellOpenHandler handler);
