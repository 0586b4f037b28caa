#pragma once
#include <QIODevice>
#include <QString>

#include <functional>

// Writes a file so that a failed write never leaves a half file in place of a good one:
// the writer fills a temporary file in the target's folder, which replaces the target
// only when the writer has returned. When the writer throws, the temporary file is
// removed, the target is untouched and the error goes on.
//
// A target that cannot be created (missing folder, no permission, a folder of that name,
// a path under a regular file) raises, before the writer runs,
//   Exception("Cannot create file \"<full path>\". <system's description>").
// A new file gets the usual permissions (0666 less the umask); a replaced file keeps its
// permission bits. A symbolic link is written through: the link stays and the file it
// points to gets the content. Where the folder takes no new file but the target itself
// is writable, the content is made whole elsewhere first (in memory, or for writers by name
// in a file in the user's cache folder) and then copied over the target, only when the
// folder's room and the file size limit allow the whole of it (see InPlaceOverwrite.h).
// Every write error names the system's reason ("Cannot write file \"<path>\". <reason>").

// For writers that write through a device.
void writeFileSafely(const QString& targetPath, const std::function<void(QIODevice& device)>& write);

// For writers that open the file by name themselves; they get the temporary file's path
// (an empty file they may overwrite).
void writeFileSafelyByName(const QString& targetPath, const std::function<void(const QString& path)>& write);
