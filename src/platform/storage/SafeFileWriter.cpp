#include "storage/SafeFileWriter.h"

#include "app/Exception.h"
#include "storage/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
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

// A temporary file beside the target; removed unless it has replaced the target.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const QString& targetPath) : target_(QFileInfo(targetPath).absoluteFilePath())
    {
        checkTargetReplaceable();
        const QFileInfo info(target_);
        for (int attempt = 0; fd_ < 0; ++attempt) {
            // Part of the name only: the whole may already be as long as a name can be.
            path_ = QStringLiteral("%1/.%2.%3.tmp")
                        .arg(info.absolutePath(), info.fileName().left(32))
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt == 100))
                throw cannotCreate(target_, errno);
        }
    }

    ~TemporaryBeside()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(QFile::encodeName(path_).constData());
    }

    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    int fd() const { return fd_; }
    const QString& path() const { return path_; }
    const QString& target() const { return target_; }

    void commit()
    {
        if (::fsync(fd_) != 0)
            throw cannotWrite(target_, systemErrorText(errno));
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            throw cannotWrite(target_, systemErrorText(errno));
        if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target_).constData()) != 0)
            throw cannotCreate(target_, errno);
        committed_ = true;
    }

private:
    // The rename would replace what creating the file in place would refuse.
    void checkTargetReplaceable() const
    {
        const QFileInfo info(target_);
        if (info.isDir())
            throw cannotCreate(target_, EISDIR);
        if (info.exists() && ::access(QFile::encodeName(target_).constData(), W_OK) != 0)
            throw cannotCreate(target_, errno);
    }

    QString target_;
    QString path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

void writeFileSafely(const QString& targetPath, const std::function<void(QIODevice& device)>& write)
{
    TemporaryBeside temporary(targetPath);
    WholeWritesFile file;
    if (!file.open(temporary.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw cannotWrite(temporary.target(), file.errorString());
    write(file);
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw cannotWrite(temporary.target(), file.errorString());
    file.close();
    temporary.commit();
}

void writeFileSafelyByName(const QString& targetPath, const std::function<void(const QString& path)>& write)
{
    TemporaryBeside temporary(targetPath);
    write(temporary.path());
    temporary.commit();
}
