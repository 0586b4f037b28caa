#include "app/Application.h"
#include "articles/u_fArticole.h"
#include "db/Connection.h"
#include "declaration/u_fIntrastat.h"
#include "declaration/u_fIntrastatDetalii.h"
#include "shell/FormSet.h"
#include "shell/u_dmCon.h"
#include "shell/u_fMenuIntrastat.h"
#include "shell/u_frmLogin.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QTimer>

// The program's start-up: the six objects in order, the main window alone on screen, no
// database reached, and the end of the run when the main window closes.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void runsUntilTheMainWindowCloses()
    {
        TempHome home;
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QVERIFY(fMenuIntrastat && dmCon && frmLogin && fIntrastat && fIntrastatDetalii && fArticole);
            QCOMPARE(Application::instance().mainForm(), fMenuIntrastat);
            QVERIFY(fMenuIntrastat->isVisible());
            QVERIFY(fMenuIntrastat->PanelLogin->isVisible());
            QVERIFY(!fMenuIntrastat->PanelMenu->isVisible());
            for (QWidget* hidden : std::initializer_list<QWidget*>{frmLogin, fIntrastat, fIntrastatDetalii, fArticole})
                QVERIFY(!hidden->isVisible());
            QCOMPARE(fMenuIntrastat->windowTitle(), "fMenuIntrastat");
            // No database is reached before the sign-in.
            QVERIFY(!dmCon->conVyk->connected());
            QVERIFY(!dmCon->conVykMob->connected());
            for (const QString& value : {dmCon->glNumeFirma, dmCon->glUser, dmCon->glUserPass, dmCon->glDataBase,
                                         dmCon->glUserRol, dmCon->glEuPL, dmCon->glJasIP, dmCon->glJasProtocol,
                                         dmCon->glUserDocsPath})
                QVERIFY(value.isEmpty());
            // Closing the main window ends the run, even with another screen open.
            fIntrastat->show();
            checked = true;
            fMenuIntrastat->close();
        });
        int argc = 1;
        char name[] = "Balvisto";
        char* argv[] = {name, nullptr};
        QCOMPARE(runApplication(argc, argv, formSet()), 0);
        QVERIFY(checked);
        QVERIFY(!fMenuIntrastat && !dmCon && !frmLogin && !fIntrastat && !fIntrastatDetalii && !fArticole);
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
