#include "app/Application.h"
#include "app/ApplicationTitle.h"
#include "app/Exception.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr char kRenameOption[] = "--rename-while-starting";

// Run as a copy of this test: renames its own executable during the start-up, before the
// first object is created, and prints the title that the program then uses.
int startAndRename(int argc, char** argv, const QString& newPath)
{
    MessageCapture boxes;  // the start-up ends on the "done" error: recorded, not shown
    return runApplication(argc, argv, {[&] {
                              if (!QFile::rename(executablePath(), newPath))
                                  throw Exception("cannot rename");
                              std::printf("%s\n", qPrintable(applicationTitle()));
                              throw Exception("done");
                          }});
}

}  // namespace

class TestAppTitle : public QObject {
    Q_OBJECT
private slots:
    void titleFollowsTheExecutableName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("as installed") << "/opt/balvisto/Balvisto" << "Balvisto";
        QTest::newRow("all capitals") << "/opt/balvisto/BALVISTO.EXE" << "Balvisto";
        QTest::newRow("all lower case") << "/opt/balvisto/balvisto.exe" << "balvisto";
        QTest::newRow("cut at the first dot") << "/home/ana/Report.Final.exe" << "Report";
        QTest::newRow("no dot") << "/usr/local/bin/IntraStat" << "Intrastat";
        QTest::newRow("starts with a dot") << "/usr/local/bin/.Balvisto" << "";
        QTest::newRow("dot in a folder only") << "/opt/app.d/Balvisto" << "Balvisto";
        QTest::newRow("bare name") << "Balvisto" << "Balvisto";
        QTest::newRow("beyond ASCII") << "/opt/ÉLAN.bin" << "Élan";
        // 255 characters are kept: the name loses its tail when the path is longer.
        QTest::newRow("long path") << "/" + QString(248, u'd') + "/Balvisto" << "Balvi";
    }
    void titleFollowsTheExecutableName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(titleFromExecutablePath(path), title);
    }

    void titleOfThisProcess()
    {
        QCOMPARE(applicationTitle(), QStringLiteral("test_app_title"));
    }

    // A package upgrade may rename or replace the running program: the title stays the
    // one it was started as.
    void titleIsFixedWhenTheProgramStarts()
    {
        QTemporaryDir folder;
        const QString started = folder.filePath("Balvisto");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), started));
        QProcess program;
        program.start(started, {kRenameOption, folder.filePath("Other")});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed(), QStringLiteral("Balvisto"));
        QVERIFY(QFile::exists(folder.filePath("Other")));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kRenameOption) == 0)
        return startAndRename(argc, argv, QString::fromLocal8Bit(argv[2]));
    QApplication application(argc, argv);
    TestAppTitle test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_app_title.moc"
