#include "app/ApplicationTitle.h"

#include <QTest>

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
};

QTEST_MAIN(TestAppTitle)
#include "test_app_title.moc"
