/*
 * Checks writeFileSafely and writeFileSafelyByName, which replace a file through a writer that
 * gets either an open device or a path. On success, the target must hold the new content with the
 * expected permission bits, and symbolic links must stay links. On any failure, the earlier file
 * must stay as it was, or else the message must say it is incomplete, and no stray file may remain
 * beside it or in the cache folder. initTestCase must run first: it fixes the message locale,
 * ignores SIGXFSZ, points XDG_CACHE_HOME at a private folder and builds the fixture entries.
 * Failures of fsync and close are forced in forked children through a seccomp filter.
 */
#include "app/Exception.h"
#include "storage/SafeFileWriter.h"
#include "support/FileSizeLimit.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <csignal>
#include <cstddef>
#include <functional>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Creates or truncates the file at path; it serves both for fixtures and inside the by-name
// writers.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Gives "<missing>" when the file cannot be opened, so a comparison fails with a readable value
// instead of an empty array.
QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}


#if defined(__x86_64__)
// The filter compares seccomp_data.arch with this value; zero on other architectures makes
// failSystemCall return false before any prctl call.
constexpr __u32 kThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kThisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 kThisArchitecture = 0;
#endif

// From here on, in this process, the system call `number` does nothing and fails with
// EIO, as on a disk that fails. False where the system refuses such a filter.
bool failSystemCall(long number)
{
    // The program reads top to bottom: load the architecture, skip the kill if it matches, and
    // otherwise end the process. Then it loads the call number; a match falls through to return
    // EIO, and anything else jumps one instruction to allow. For example, with SYS_fsync every
    // fsync returns -1 with errno EIO while write still works.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The length counts instructions, here seven.
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The kernel accepts a filter from a process without CAP_SYS_ADMIN only after no_new_privs is
    // set, so that prctl must come first; && stops at the first failure.
    return kThisArchitecture != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs `write` in a child process in which the system call `number` fails: the message it
// throws there, "" when it returns, nothing where the system refuses the filter.
std::optional<QString> messageWhereSystemCallFails(long number, const std::function<void()>& write)
{
    // channel[0] is the read end, used by the parent; channel[1] is the write end, used by the
    // child.
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    // The filter lasts for the child's whole life and never reaches the parent, so later tests
    // keep working system calls.
    if (child == 0) {
        // Left as "<refused>" when the filter is not installed, which the parent turns into
        // nullopt; it is cleared before write so that a normal return reports an empty message.
        QByteArray message = "<refused>";
        if (failSystemCall(number)) {
            message.clear();
            try {
                write();
            } catch (const Exception& e) {
                message = e.message().toUtf8();
            }
        }
        // ::_exit ends the child without the exit-time cleanup it inherited from the test process;
        // a short write gives status 1.
        const ssize_t sent = ::write(channel[1], message.constData(), std::size_t(message.size()));
        ::_exit(sent == message.size() ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray message;
    char buffer[4096];
    // The loop ends at end of file, which comes only because the parent closed its write end above
    // and the child's end closes when it exits; a read error also ends it.
    for (ssize_t got = 0; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    // nullopt covers a failed fork, a child that ends by a signal or with a nonzero status, and a
    // refused filter. An exception other than Exception escaping write ends the child abnormally
    // and also lands here.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || message == "<refused>")
        return std::nullopt;
    return QString::fromUtf8(message);
}

}  // namespace

class TestStorageSafeFile : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    QTemporaryDir cache_;  // the user's cache folder

    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // shows up in the comparisons.
    QStringList folderEntries() const { return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        std::setlocale(LC_MESSAGES, "C");
        std::signal(SIGXFSZ, SIG_IGN);  // as the application does: writes beyond a size limit fail
        QVERIFY(cache_.isValid());
        // Pointed at cache_ so that the tests can check nothing is left in the cache folder after
        // a write.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
        QVERIFY(QDir(folder_.path()).mkpath("a-folder.xml"));
        writeText(folder_.filePath("regular"), "x");
        QVERIFY(QDir(folder_.path()).mkpath("locked"));
        // Owner read and search only: entries in it can be looked up but not created, which gives
        // the "Permission denied" row.
        QVERIFY(QFile::setPermissions(folder_.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        // Relative targets resolve against folder_, and the messages must show that full path.
        QDir::setCurrent(folder_.path());
    }

    void cannotCreate_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("byPermission");
        const QString f = folder_.path();
        QTest::newRow("missing folder") << f + "/missing/out.xml"
                                        << "Cannot create file \"" + f + "/missing/out.xml\". No such file or directory" << false;
        QTest::newRow("a folder of that name") << f + "/a-folder.xml"
                                               << "Cannot create file \"" + f + "/a-folder.xml\". Is a directory" << false;
        QTest::newRow("under a regular file") << f + "/regular/out.xml"
                                              << "Cannot create file \"" + f + "/regular/out.xml\". Not a directory" << false;
        QTest::newRow("read-only folder") << f + "/locked/out.xml"
                                          << "Cannot create file \"" + f + "/locked/out.xml\". Permission denied" << true;
        QTest::newRow("relative name, full path shown")
            << "missing/VykPelur.json" << "Cannot create file \"" + f + "/missing/VykPelur.json\". No such file or directory" << false;
    }
    void cannotCreate()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(bool, byPermission);
        // Root bypasses the mode bits on locked, so for root that row would succeed.
        if (byPermission && ::geteuid() == 0)
            QSKIP("permission bits do not stop root");
        const QStringList before = folderEntries();
        bool writerRan = false;
        try {
            writeFileSafely(target, [&](QIODevice&) { writerRan = true; });
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), message);
        }
        // The writer must not run for a target that cannot be created, and the folder must gain no
        // entry.
        QVERIFY(!writerRan);
        QCOMPARE(folderEntries(), before);
    }

    // A writer that fails half-way leaves the earlier file as it was and no stray file.
    void failingWriterLeavesTheEarlierFile_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("through a device") << false;
        QTest::newRow("by name") << true;
    }
    void failingWriterLeavesTheEarlierFile()
    {
        QFETCH(bool, byName);
        const QString target = folder_.filePath("Intrastat.xml");
        writeText(target, "earlier declaration");
        const QStringList before = folderEntries();
        // A plain std::runtime_error, not Exception: the macros below require it to leave the
        // write functions unchanged.
        const auto fail = [] { throw std::runtime_error("connection lost"); };
        if (byName) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeFileSafelyByName(target, [&](const QString& path) {
                                         writeText(path, "half");
                                         fail();
                                     }));
        } else {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeFileSafely(target, [&](QIODevice& device) {
                                         device.write("half");
                                         fail();
                                     }));
        }
        QCOMPARE(readText(target), QByteArray("earlier declaration"));
        QCOMPARE(folderEntries(), before);
    }

    // A new file gets 0666 less the umask; a replaced file keeps its own bits.
    void successSetsPermissions_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("earlierMode");  // -1: no earlier file
        QTest::addColumn<int>("mode");
        // 0666 less umask 022 is 0644, and less 002 is 0664. Under umask 077 a new file would get
        // 0600, so 0660 shows the earlier mode was kept.
        QTest::newRow("new, through a device, umask 022") << false << 022 << -1 << 0644;
        QTest::newRow("new, by name, umask 002") << true << 002 << -1 << 0664;
        QTest::newRow("replaced 0600, through a device") << false << 022 << 0600 << 0600;
        QTest::newRow("replaced 0600, by name") << true << 002 << 0600 << 0600;
        QTest::newRow("replaced 0660, through a device") << false << 077 << 0660 << 0660;
    }
    void successSetsPermissions()
    {
        QFETCH(bool, byName);
        QFETCH(int, umask);
        QFETCH(int, earlierMode);
        QFETCH(int, mode);
        const QString target = folder_.filePath("Articole.xlsx");
        // Every row uses the same name, so a file left by the previous row is removed first.
        QFile::remove(target);
        if (earlierMode >= 0) {
            writeText(target, "old");
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(earlierMode)), 0);
        }
        const QStringList before = folderEntries();
        // The umask applies to the whole process, so the old mask is put back right after the
        // write.
        const mode_t previous = ::umask(mode_t(umask));
        if (byName)
            writeFileSafelyByName(target, [](const QString& path) { writeText(path, "new"); });
        else
            writeFileSafely(target, [](QIODevice& device) { device.write("new"); });
        ::umask(previous);
        QCOMPARE(readText(target), QByteArray("new"));
        // Only a replacement can leave the folder listing as it was, since a new file adds its own
        // entry.
        if (earlierMode >= 0)
            QCOMPARE(folderEntries(), before);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        // Only the permission bits are compared, not the file type bits.
        QCOMPARE(int(info.st_mode & 0777), mode);
    }

    // A link stays a link; the file it points to gets the content.
    void writesThroughSymbolicLinks_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("linkTarget");  // relative to the folder "linked"
        QTest::newRow("through a device, relative link") << false << "real/Intrastat.xml";
        QTest::newRow("by name, relative link") << true << "real/Intrastat.xml";
        QTest::newRow("through a device, link to a link") << false << "second-link.xml";
    }
    void writesThroughSymbolicLinks()
    {
        QFETCH(bool, byName);
        QFETCH(QString, linkTarget);
        QTemporaryDir linked;
        QVERIFY(QDir(linked.path()).mkpath("real"));
        const QString real = linked.filePath("real/Intrastat.xml");
        writeText(real, "earlier declaration");
        // second-link.xml points at the real file, so the third row's link reaches it in two
        // steps.
        QVERIFY(QFile::link("real/Intrastat.xml", linked.filePath("second-link.xml")));
        const QString link = linked.filePath("Intrastat.xml");
        QCOMPARE(::symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(link).constData()), 0);
        if (byName)
            writeFileSafelyByName(link, [](const QString& path) { writeText(path, "new"); });
        else
            writeFileSafely(link, [](QIODevice& device) { device.write("new"); });
        QVERIFY(QFileInfo(link).isSymLink());
        // The link still names the same target, so the write did not turn the link into a regular
        // file.
        QCOMPARE(QFileInfo(link).symLinkTarget(), linked.filePath(linkTarget));
        QCOMPARE(readText(real), QByteArray("new"));
        // Only the real file is in its folder, so no temporary file is left beside it.
        QCOMPARE(QDir(linked.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"Intrastat.xml"});
    }

    // A folder that takes no new file still lets its writable files be rewritten.
    void writesInPlaceWhereTheFolderTakesNoNewFile_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("through a device") << false;
        QTest::newRow("by name") << true;
    }
    void writesInPlaceWhereTheFolderTakesNoNewFile()
    {
        QFETCH(bool, byName);
        QTemporaryDir closed;
        const QString target = closed.filePath("VykPelur.json");
        // This text is longer than "new", so the later content check also shows that the in-place
        // write drops the old tail.
        writeText(target, "earlier settings, longer than the new");
        const AsUnprivileged user({closed.path(), target, cache_.path()});
        QVERIFY(QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::ExeOwner));
        // Write permission is restored on every exit from the test, so QTemporaryDir can remove
        // the folder's contents.
        const auto reopen = qScopeGuard([&] { QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        if (byName)
            writeFileSafelyByName(target, [](const QString& path) { writeText(path, "new"); });
        else
            writeFileSafely(target, [](QIODevice& device) { device.write("new"); });
        QCOMPARE(readText(target), QByteArray("new"));
        QCOMPARE(QDir(closed.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VykPelur.json"});
        // The cache folder stays empty after either kind of writer.
        QCOMPARE(QDir(cache_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // A file that cannot be written there gives the usual message.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
        try {
            writeFileSafely(target, [](QIODevice&) {});
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), "Cannot create file \"" + target + "\". Permission denied");
        }
    }

    // A file size limit that the content outgrows: the earlier file stays whole and the
    // message names the reason. Where the folder takes no new file, the limit is known
    // before the target is opened; by name, the writer sets it after making the content
    // in the cache folder (a writer by name reports its own write errors).
    void aFileSizeLimitKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("through a device") << false << false;
        QTest::newRow("through a device, in place") << false << true;
        QTest::newRow("by name, in place") << true << true;
    }
    void aFileSizeLimitKeepsTheEarlierFile()
    {
        QFETCH(bool, byName);
        QFETCH(bool, inPlace);
        QTemporaryDir closed;
        const QString target = closed.filePath("Intrastat.xml");
        writeText(target, "earlier declaration");
        // 5000 bytes against a limit of 2000, so every row's content outgrows the limit.
        const QByteArray content(5000, 'x');
        std::optional<AsUnprivileged> user;
        if (inPlace) {
            user.emplace(QStringList{closed.path(), target, cache_.path()});
            QVERIFY(QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const auto reopen = qScopeGuard([&] { QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        QString message;
        try {
            // Declared inside the try, the limit ends with that block, before the checks below
            // read and list files.
            std::optional<FileSizeLimit> limit;
            if (byName) {
                writeFileSafelyByName(target, [&](const QString& path) {
                    writeText(path, content);
                    limit.emplace(2000);
                });
            } else {
                limit.emplace(2000);
                writeFileSafely(target, [&](QIODevice& device) { device.write(content); });
            }
            QFAIL("no error");
        } catch (const Exception& e) {
            message = e.message();
        }
        user.reset();
        QCOMPARE(message, "Cannot write file \"" + target + "\". File too large");
        QCOMPARE(readText(target), QByteArray("earlier declaration"));
        QCOMPARE(QDir(closed.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Intrastat.xml"});
        QCOMPARE(QDir(cache_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A write that only fsync or close reports fails the whole: the earlier file stays,
    // beside it or, written in place, said to be incomplete. Each row runs in a child
    // process whose system call fails.
    void aWriteThatOnlySyncOrCloseReportsFails_data()
    {
        // The SYS_ numbers belong to the build architecture, the same one failSystemCall checks.
        QTest::addColumn<long>("call");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("fsync") << long(SYS_fsync) << false;
        QTest::newRow("close") << long(SYS_close) << false;
        QTest::newRow("fsync, in place") << long(SYS_fsync) << true;
        QTest::newRow("close, in place") << long(SYS_close) << true;
    }
    void aWriteThatOnlySyncOrCloseReportsFails()
    {
        QFETCH(long, call);
        QFETCH(bool, inPlace);
        QTemporaryDir closed;
        const QString target = closed.filePath("Intrastat.xml");
        writeText(target, "earlier declaration");
        std::optional<AsUnprivileged> user;
        if (inPlace) {
            user.emplace(QStringList{closed.path(), target, cache_.path()});
            QVERIFY(QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const auto reopen = qScopeGuard([&] { QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        // Only this write runs in the child; the folder setup and the checks stay in this process.
        const std::optional<QString> message = messageWhereSystemCallFails(call, [&] {
            writeFileSafely(target, [](QIODevice& device) { device.write("new declaration"); });
        });
        user.reset();
        // This skips rather than fails where the kernel or the architecture does not allow the
        // filter.
        if (!message)
            QSKIP("the system refuses to make a system call fail (seccomp)");
        if (inPlace) {
            QCOMPARE(*message, "Cannot write file \"" + target + "\". Input/output error. The earlier file has been "
                               "overwritten and is incomplete.");
        } else {
            QCOMPARE(*message, "Cannot write file \"" + target + "\". Input/output error");
            // The earlier content can be checked intact only when the new file was written beside
            // it.
            QCOMPARE(readText(target), QByteArray("earlier declaration"));
        }
        // In both cases no temporary file remains in the folder.
        QCOMPARE(QDir(closed.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Intrastat.xml"});
    }

    // Written in place, a write that fails midway says that the earlier file is gone:
    // /dev/full, which every user may write, in /dev, which takes no new file from a user.
    void aFailedWriteInPlaceSaysTheFileIsIncomplete_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("through a device") << false;
        QTest::newRow("by name") << true;
    }
    void aFailedWriteInPlaceSaysTheFileIsIncomplete()
    {
        QFETCH(bool, byName);
        QString message;
        {
            const AsUnprivileged user({cache_.path()});
            try {
                if (byName)
                    writeFileSafelyByName("/dev/full", [](const QString& path) { writeText(path, "new"); });
                else
                    writeFileSafely("/dev/full", [](QIODevice& device) { device.write("new"); });
                QFAIL("no error");
            } catch (const Exception& e) {
                message = e.message();
            }
        }
        QCOMPARE(message, "Cannot write file \"/dev/full\". No space left on device. The earlier file has been "
                          "overwritten and is incomplete.");
        // The by-name row must not leave its content behind in the cache folder either.
        QCOMPARE(QDir(cache_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The temporary name must not outgrow what the file system takes.
    void longestNameCanBeWritten()
    {
        // 250 characters plus ".xlsx" make 255, the usual name limit on Linux file systems, so a
        // temporary name built from the target must not be longer.
        const QString target = folder_.filePath(QString(250, u'n') + ".xlsx");
        writeFileSafely(target, [](QIODevice& device) { device.write("x"); });
        QCOMPARE(readText(target), QByteArray("x"));
    }
};

QTEST_MAIN(TestStorageSafeFile)
#include "test_storage_safe_file.moc"
