#pragma once
#include <QByteArray>
#include <QString>

// Writing over a file in place, for a folder that takes no new file while the file itself
// is writable. The new content is made whole elsewhere first; the target is opened for
// writing only when its folder has room for the whole content and the process's file size
// limit lets it grow that far. Otherwise
//   Exception("Cannot write file \"<shown>\". <reason>")
// and the target is untouched. A write that still fails says that the earlier file was
// overwritten and is incomplete.

// An empty file that the content is made in, in the user's cache folder (else the
// temporary folder); removed when it goes. When it cannot be created:
//   Exception("Cannot create a temporary file for \"<forTarget>\" in the folder
//             \"<folder>\". <system's description>")
class ScratchFile {
public:
    explicit ScratchFile(const QString& forTarget);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const QString& path() const { return path_; }

private:
    QString path_;
};

void overwriteInPlace(const QString& target, const QString& shown, const QByteArray& content);
void overwriteInPlace(const QString& target, const QString& shown, const QString& sourcePath);
