#pragma once
#include <QString>

// The user's folders that the program reads and writes.

// The user's roaming application-data folder ($XDG_CONFIG_HOME, else ~/.config), created
// when missing as the platform expects of it; empty when it cannot be determined.
QString roamingAppDataFolder();

// The default folder of saved files: the user's documents folder when it exists, else the
// home folder; empty when neither exists.
QString commonAppDataFolder();

// folder + "/" + name; the bare name when the folder is empty, no second "/" when the
// folder already ends with one.
QString joinPath(const QString& folder, const QString& name);

// Whether a file (not a folder) exists at the path.
bool fileExists(const QString& path);
