#include "app/Application.h"
#include "articles/u_fArticole.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "declaration/u_fIntrastat.h"
#include "declaration/u_fIntrastatDetalii.h"
#include "shell/FormSet.h"
#include "common/u_dmCon.h"
#include "shell/u_fMenuIntrastat.h"
#include "shell/u_frmLogin.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QFrame>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// The names of the program's global objects that exist now.
QStringList existingObjects()
{
    QStringList names;
    const std::pair<const char*, const void*> objects[] = {
        {"fMenuIntrastat", fMenuIntrastat}, {"dmCon", dmCon},         {"frmLogin", frmLogin},
        {"fIntrastat", fIntrastat},         {"fIntrastatDetalii", fIntrastatDetalii}, {"fArticole", fArticole}};
    for (const auto& [name, object] : objects) {
        if (object)
            names << name;
    }
    return names;
}

}  // namespace

// The program's start-up: the six objects in order, the main window alone on screen, no
// database reached, and the end of the run when the main window closes.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void runsUntilTheMainWindowCloses()
    {
        TempHome home;
        bool checked = false;
        // Which object each step of the start-up created, in order.
        QStringList created;
        std::vector<std::function<void()>> steps;
        for (const auto& step : formSet()) {
            steps.push_back([step, &created] {
                const QStringList before = existingObjects();
                step();
                for (const QString& name : existingObjects()) {
                    if (!before.contains(name))
                        created << name;
                }
            });
        }
        QTimer::singleShot(0, [&] {
            // A failed check returns early: the run must still end.
            const auto endRun = qScopeGuard([] { fMenuIntrastat->close(); });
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
        });
        int argc = 1;
        char name[] = "Balvisto";
        char* argv[] = {name, nullptr};
        QCOMPARE(runApplication(argc, argv, steps), 0);
        QVERIFY(checked);
        QCOMPARE(created, (QStringList{"fMenuIntrastat", "dmCon", "frmLogin", "fIntrastat", "fIntrastatDetalii", "fArticole"}));
        QVERIFY(!fMenuIntrastat && !dmCon && !frmLogin && !fIntrastat && !fIntrastatDetalii && !fArticole);
    }

    // The data module's components come in their stored order.
    void dataModuleCreatesItsComponentsInOrder()
    {
        TempHome home;
        TdmCon module;
        QStringList components;
        for (QObject* child : module.children()) {
            if (qobject_cast<PgConnection*>(child) || qobject_cast<PgQuery*>(child) || qobject_cast<PgCommand*>(child))
                components << child->objectName();
        }
        QCOMPARE(components, (QStringList{"conVyk", "conVykMob", "dsEmitent", "dsAplicatieMob", "dsEu",
                                          "dsAplicatieMobEmitent", "PgSQLInsertDocEmail", "o_gen_xml_efactura",
                                          "dsOauth2Emitent", "conVykGen", "dsDataList"}));
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
