/*
 * Checks the folder helpers against a temporary home directory. init points HOME at it and clears
 * XDG_CONFIG_HOME before each test, then each test compares what roamingAppDataFolder,
 * commonAppDataFolder, joinPath and fileExists return with the layout it has set up.
 */
#include "desktop/Folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestShellFolders : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void init()
    {
        QVERIFY(home_.isValid());
        // Restored before each test, because noFolderForSavedFilesWhenHomeIsGone points HOME at a
        // folder that does not exist.
        qputenv("HOME", QFile::encodeName(home_.path()));
        // Cleared so that only roamingFolderFollowsXdgConfigHome sees a value and the default case
        // falls back to .config under HOME.
        qunsetenv("XDG_CONFIG_HOME");
    }

    void roamingFolderFollowsXdgConfigHome()
    {
        const QString config = home_.filePath("cfg/nested");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QCOMPARE(roamingAppDataFolder(), config);
        // The nested folder did not exist beforehand, so asking for the folder is expected to
        // create it.
        QVERIFY(QFileInfo(config).isDir());
    }

    void roamingFolderDefaultsToDotConfig()
    {
        QCOMPARE(roamingAppDataFolder(), home_.filePath(".config"));
        QVERIFY(QFileInfo(home_.filePath(".config")).isDir());
    }

    void savedFilesGoToDocumentsWhenItExists()
    {
        QVERIFY(QDir(home_.path()).mkpath("Documents"));
        QCOMPARE(commonAppDataFolder(), home_.filePath("Documents"));
    }

    void savedFilesGoHomeWithoutDocuments()
    {
        // The Documents folder made by the previous test is still in the shared home, so it is
        // removed here first.
        QDir(home_.filePath("Documents")).removeRecursively();
        QCOMPARE(commonAppDataFolder(), home_.path());
    }

    void noFolderForSavedFilesWhenHomeIsGone()
    {
        qputenv("HOME", QFile::encodeName(home_.filePath("gone")));
        QCOMPARE(commonAppDataFolder(), QString());
    }

    void joinPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("folder") << "/home/ana/.config" << "/home/ana/.config/VykPelur.json";
        // A trailing slash on the folder is not doubled when the name is joined.
        QTest::newRow("trailing slash") << "/home/ana/.config/" << "/home/ana/.config/VykPelur.json";
        QTest::newRow("root") << "/" << "/VykPelur.json";
        // With no folder, the name comes back bare, with no leading slash.
        QTest::newRow("no folder") << "" << "VykPelur.json";
    }
    void joinPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QCOMPARE(::joinPath(folder, "VykPelur.json"), path);
    }

    void fileExistsOnlyForFiles()
    {
        QFile file(home_.filePath("VykPelur.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A directory whose name looks like a file name must not count as an existing file.
        QVERIFY(QDir(home_.path()).mkpath("folder.json"));
        QVERIFY(fileExists(home_.filePath("VykPelur.json")));
        QVERIFY(!fileExists(home_.filePath("folder.json")));
        QVERIFY(!fileExists(home_.filePath("missing.json")));
    }
};

QTEST_MAIN(TestShellFolders)
#include "test_desktop_folders.moc"
