/*
 * Replaces a file's content in place: the file is truncated and rewritten, either from memory or
 * by copying another file in 1 MiB chunks. ScratchFile creates a temporary file in the user's
 * cache folder and removes it when destroyed. Overwrite checks the size limit and the free space
 * before opening with O_TRUNC, so those errors arise while the old content is still whole. Once it
 * is truncated, any write, read or sync failure reports that the earlier file is incomplete.
 * finish hands the descriptor to syncAndClose.
 */
#include "storage/InPlaceOverwrite.h"

#include "app/Exception.h"
#include "storage/SyncAndClose.h"
#include "storage/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// 1 MiB.
constexpr qint64 kCopyChunk = qint64(1) << 20;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

Exception cannotWrite(const QString& shown, int errorCode)
{
    return Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, systemErrorText(errorCode)));
}

Exception overwrittenIncomplete(const QString& shown, const QString& reason)
{
    return Exception(QStringLiteral("Cannot write file \"%1\". %2. The earlier file has been overwritten and is "
                                    "incomplete.")
                         .arg(shown, reason));
}

// Whether the target's folder and the file size limit let the target become `size` bytes
// long; the blocks the target holds now are freed as it is truncated.
void checkRoomFor(const QString& target, const QString& shown, qint64 size)
{
    rlimit limit{};
    // A size above the process's file size limit fails with EFBIG before anything is touched.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur)
        throw cannotWrite(shown, EFBIG);
    struct stat existing {};
    struct statvfs folder {};
    if (::stat(encoded(target).constData(), &existing) != 0)
        throw cannotWrite(shown, errno);
    if (::statvfs(encoded(target).constData(), &folder) != 0)
        throw cannotWrite(shown, errno);
    // st_blocks counts 512-byte units, and truncation frees them. Example: 100 free blocks of 4096
    // bytes plus 8 blocks held gives 409600 + 4096 bytes.
    const auto available = quint64(folder.f_bavail) * folder.f_frsize + quint64(existing.st_blocks) * 512;
    if (quint64(size) > available)
        throw cannotWrite(shown, ENOSPC);
}

class Overwrite {
public:
    Overwrite(const QString& target, const QString& shown, qint64 size) : shown_(shown)
    {
        checkRoomFor(target, shown, size);
        fd_ = ::open(encoded(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0)
            throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, systemErrorText(errno)));
    }
    ~Overwrite()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Overwrite(const Overwrite&) = delete;
    Overwrite& operator=(const Overwrite&) = delete;

    void write(const char* data, qint64 length)
    {
        // write may store fewer bytes than asked, so the loop continues from where it stopped, and
        // it retries after a signal interruption.
        while (length > 0) {
            const ssize_t step = ::write(fd_, data, std::size_t(length));
            if (step < 0 && errno == EINTR)
                continue;
            // A zero return is reported as ENOSPC, since no errno is set.
            if (step <= 0)
                throw overwrittenIncomplete(shown_, systemErrorText(step < 0 ? errno : ENOSPC));
            data += step;
            length -= step;
        }
    }

    void finish()
    {
        syncAndClose(fd_, [this](const QString& reason) { return overwrittenIncomplete(shown_, reason); });
    }

private:
    QString shown_;
    int fd_ = -1;
};

QString scratchFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Falls back to the temporary folder when there is no cache location or it cannot be created.
    return !cache.isEmpty() && QDir().mkpath(cache) ? cache : QDir::tempPath();
}

}  // namespace

ScratchFile::ScratchFile(const QString& forTarget)
{
    const QString folder = scratchFolder();
    QByteArray name = encoded(folder + QStringLiteral("/.balvisto.XXXXXX"));
    // mkstemp replaces the trailing XXXXXX in name and creates the file; only the path is kept, so
    // the descriptor is closed.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        // The target's folder is not the one that failed.
        throw Exception(QStringLiteral("Cannot create a temporary file for \"%1\" in the folder \"%2\". %3")
                            .arg(forTarget, folder, systemErrorText(errno)));
    }
    ::close(fd);
    path_ = QFile::decodeName(name);
}

// The file is removed when the object is destroyed.
ScratchFile::~ScratchFile()
{
    ::unlink(encoded(path_).constData());
}

void overwriteInPlace(const QString& target, const QString& shown, const QByteArray& content)
{
    Overwrite overwrite(target, shown, content.size());
    overwrite.write(content.constData(), content.size());
    overwrite.finish();
}

void overwriteInPlace(const QString& target, const QString& shown, const QString& sourcePath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, source.errorString()));
    Overwrite overwrite(target, shown, source.size());
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    qint64 read = 0;
    // Reads until end of file (0) or an error (-1), writing each chunk as it arrives.
    while ((read = source.read(chunk.data(), chunk.size())) > 0)
        overwrite.write(chunk.constData(), read);
    if (read < 0)
        throw overwrittenIncomplete(shown, source.errorString());
    overwrite.finish();
}
