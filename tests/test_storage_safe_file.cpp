#include "app/Exception.h"
#include "storage/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestStorageSafeFile : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;

    QStringList folderEntries() const { return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        std::setlocale(LC_MESSAGES, "C");
        QVERIFY(QDir(folder_.path()).mkpath("a-folder.xml"));
        writeText(folder_.filePath("regular"), "x");
        QVERIFY(QDir(folder_.path()).mkpath("locked"));
        QVERIFY(QFile::setPermissions(folder_.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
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

    void successReplacesWithUsualPermissions_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<int>("umask");
        QTest::newRow("through a device, umask 022") << false << 022;
        QTest::newRow("by name, umask 002") << true << 002;
    }
    void successReplacesWithUsualPermissions()
    {
        QFETCH(bool, byName);
        QFETCH(int, umask);
        const QString target = folder_.filePath("Articole.xlsx");
        writeText(target, "old");
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        const QStringList before = folderEntries();
        const mode_t previous = ::umask(mode_t(umask));
        if (byName)
            writeFileSafelyByName(target, [](const QString& path) { writeText(path, "new"); });
        else
            writeFileSafely(target, [](QIODevice& device) { device.write("new"); });
        ::umask(previous);
        QCOMPARE(readText(target), QByteArray("new"));
        QCOMPARE(folderEntries(), before);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0666 & ~umask);
    }

    // The temporary name must not outgrow what the file system takes.
    void longestNameCanBeWritten()
    {
        const QString target = folder_.filePath(QString(250, u'n') + ".xlsx");
        writeFileSafely(target, [](QIODevice& device) { device.write("x"); });
        QCOMPARE(readText(target), QByteArray("x"));
    }
};

QTEST_MAIN(TestStorageSafeFile)
#include "test_storage_safe_file.moc"
