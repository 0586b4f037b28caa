#pragma once
#include <QString>

// The application title: the name under which the executable runs, up to its first ".",
// with every character after the first in lower case. It captions the error boxes and is
// the application name that the program looks up.

// The title for a given executable path ("/" separates folders).
QString titleFromExecutablePath(const QString& executablePath);

// Full path of the running executable (/proc/self/exe, else what Qt reports).
QString executablePath();

// The title of this process, computed once, on the first call (runApplication makes it
// when the application object is created).
const QString& applicationTitle();
