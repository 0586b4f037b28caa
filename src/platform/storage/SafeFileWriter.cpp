#include "storage/SafeFileWriter.h"

#include "app/Exception.h"
#include "storage/InPlaceOverwrite.h"
#include "storage/SyncAndClose.h"
#include "storage/SystemError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Exception cannotCreate(const QString& path, int errorCode)
{
    return Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemErrorText(errorCode)));
}

Exception cannotWrite(const QString& path, const QString& reason)
{
    return Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// QFile answers a large write that stops short (at a file size limit, on a full disk) with
// the short count and no error; the rest is tried again, which fails with the reason.
class WholeWritesFile : public QFile {
protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 written = 0;
        while (written < length) {
            const qint64 step = QFile::writeData(data + written, length - written);
            if (step <= 0)
                return -1;
            written += step;
        }
        return written;
    }
};

// The file that a write to the path reaches: a symbolic link is written through, so the
// link stays and its target gets the content.
QString followLinks(const QString& shownPath)
{
    constexpr int kMaxLinks = 40;  // the kernel's own limit
    QString path = shownPath;
    for (int links = 0; QFileInfo(path).isSymLink(); ++links) {
        if (links == kMaxLinks)
            throw cannotCreate(shownPath, ELOOP);
        path = QFileInfo(path).symLinkTarget();
    }
    return path;
}

// Where the content goes: a temporary file beside the target, which replaces it on commit
// and is removed otherwise. When the folder takes no new file but the target itself is
// writable, nothing is opened here: the content is made elsewhere and then copied over
// the target (overwriteInPlace).
class WriteAside {
public:
    explicit WriteAside(const QString& targetPath)
        : shown_(QFileInfo(targetPath).absoluteFilePath()), target_(followLinks(shown_))
    {
        checkTargetReplaceable();
        const QFileInfo info(target_);
        for (int attempt = 0; fd_ < 0 && !inPlace_; ++attempt) {
            // Part of the name only: the whole may already be as long as a name can be.
            path_ = QStringLiteral("%1/.%2.%3.tmp")
                        .arg(info.absolutePath(), info.fileName().left(32))
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            fd_ = ::open(encoded(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || (errno == EEXIST && attempt < 100))
                continue;
            const int refused = errno;
            if (!info.exists())
                throw cannotCreate(shown_, refused);
            if (::faccessat(AT_FDCWD, encoded(target_).constData(), W_OK, AT_EACCESS) != 0)
                throw cannotCreate(shown_, errno);
            inPlace_ = true;
        }
    }

    ~WriteAside()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!inPlace_ && !committed_)
            ::unlink(encoded(path_).constData());
    }

    WriteAside(const WriteAside&) = delete;
    WriteAside& operator=(const WriteAside&) = delete;

    bool inPlace() const { return inPlace_; }
    int fd() const { return fd_; }
    // The temporary file beside the target.
    const QString& path() const { return path_; }
    // The file that a write reaches, links followed.
    const QString& target() const { return target_; }
    // The path named in messages: the one asked for.
    const QString& shownPath() const { return shown_; }

    void commit()
    {
        keepTargetMode();
        syncAndClose(fd_, [this](const QString& reason) { return cannotWrite(shown_, reason); });
        if (::rename(encoded(path_).constData(), encoded(target_).constData()) != 0)
            throw cannotCreate(shown_, errno);
        committed_ = true;
    }

private:
    // The rename would replace what creating the file in place would refuse.
    void checkTargetReplaceable() const
    {
        const QFileInfo info(target_);
        if (info.isDir())
            throw cannotCreate(shown_, EISDIR);
        if (info.exists() && ::faccessat(AT_FDCWD, encoded(target_).constData(), W_OK, AT_EACCESS) != 0)
            throw cannotCreate(shown_, errno);
    }

    // The replacing file gets the permission bits of the one it replaces.
    void keepTargetMode() const
    {
        struct stat existing {};
        if (::stat(encoded(target_).constData(), &existing) != 0)
            return;  // a new file keeps the usual permissions
        if (::fchmod(fd_, existing.st_mode & 07777) != 0)
            throw cannotWrite(shown_, systemErrorText(errno));
    }

    QString shown_;
    QString target_;
    QString path_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool committed_ = false;
};

}  // namespace

void writeFileSafely(const QString& targetPath, const std::function<void(QIODevice& device)>& write)
{
    WriteAside aside(targetPath);
    if (aside.inPlace()) {
        QByteArray content;
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        overwriteInPlace(aside.target(), aside.shownPath(), content);
        return;
    }
    // Unbuffered: every write goes through writeData, which reports the system's reason.
    WholeWritesFile file;
    if (!file.open(aside.fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        throw cannotWrite(aside.shownPath(), file.errorString());
    write(file);
    if (file.error() != QFileDevice::NoError)
        throw cannotWrite(aside.shownPath(), file.errorString());
    file.close();
    aside.commit();
}

void writeFileSafelyByName(const QString& targetPath, const std::function<void(const QString& path)>& write)
{
    WriteAside aside(targetPath);
    if (aside.inPlace()) {
        const ScratchFile scratch(aside.shownPath());
        write(scratch.path());
        overwriteInPlace(aside.target(), aside.shownPath(), scratch.path());
        return;
    }
    write(aside.path());
    aside.commit();
}
