/*
 * Drives the main menu window through Qt Test. Each test gets a fresh temporary home, a new
 * message capture and every form built by running the formSet steps; cleanup destroys the
 * application's objects and then drops both. pressLogin registers the sign-in answers with
 * whenSignInShows before clicking the login button, which opens the sign-in form. Tests create a
 * sign-in company with makeSignInCompany, then check which of the login and menu panels shows, the
 * labels' text, and which screen is visible or active.
 */
#include "app/ApplicationTitle.h"
#include "articles/u_fArticole.h"
#include "declaration/u_fIntrastat.h"
#include "shell/FormSet.h"
#include "common/u_dmCon.h"
#include "shell/u_fMenuIntrastat.h"
#include "shell/u_frmLogin.h"
#include "app/Application.h"
#include "support/DialogDriver.h"
#include "support/MessageCapture.h"
#include "support/SignInCompany.h"
#include "support/SignInDriver.h"
#include "support/TempHome.h"
#include "widgets/MonthPicker.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

// The main menu: signed out until the first successful sign-in, then the screens' buttons.
class MenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    // Optional so init can emplace a fresh capture for each test and cleanup can drop it; its
    // messages collect what the forms showed.
    std::optional<MessageCapture> shown;

    void pressLogin(const QString& company, const QString& user, const QString& password)
    {
        // The answers are queued first because the click opens the sign-in form and waits on it.
        whenSignInShows(company, user, password);
        QTest::mouseClick(fMenuIntrastat->ButtonLogin, Qt::LeftButton);
    }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        shown.emplace();
        // Each step builds one form; fMenuIntrastat exists only after they have all run.
        for (const auto& step : formSet())
            step();
        fMenuIntrastat->show();
    }

    void cleanup()
    {
        Application::instance().destroyObjects();
        home.reset();
        shown.reset();
    }

    void signInSwitchesTheMenuOnce()
    {
        const SignInCompany company = makeSignInCompany(QString(), "Ana Maria", "secret", applicationTitle());
        // A wrong password yields the error message and leaves the menu signed out.
        pressLogin(company.name, "Ana Maria", "wrong");
        QCOMPARE(shown->messages, QStringList{"User, Password eronate."});
        QVERIFY(fMenuIntrastat->PanelLogin->isVisible());
        QVERIFY(!fMenuIntrastat->PanelMenu->isVisible());

        pressLogin(QString(), QString(), "secret");
        QVERIFY(!fMenuIntrastat->PanelLogin->isVisible());
        QVERIFY(fMenuIntrastat->PanelMenu->isVisible());
        // After sign-in the labels show the company's database and the user.
        QCOMPARE(fMenuIntrastat->LabelDataBase->text(), company.database);
        QCOMPARE(fMenuIntrastat->LabelUser->text(), "User Ana Maria");
    }

    // A user name is shown as typed, never as markup.
    void namesShowLiterally()
    {
        const QString user = "<u>zed</u>";
        const SignInCompany company = makeSignInCompany(QString(), user, "secret", applicationTitle());
        pressLogin(company.name, user, "secret");
        QCOMPARE(shown->messages, QStringList());
        // The markup comes back as plain text after "User ".
        QCOMPARE(fMenuIntrastat->LabelUser->text(), "User " + user);
        // What a screen reader reads: the text as the label renders it.
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(fMenuIntrastat->LabelUser);
        QVERIFY(shown);
        QCOMPARE(shown->text(QAccessible::Name), "User " + user);
    }

    void screensShowOnceAndComeToTheFront()
    {
        const SignInCompany company = makeSignInCompany(QString(), "ana", "secret", applicationTitle());
        pressLogin(company.name, "ana", "secret");
        QTest::mouseClick(fMenuIntrastat->ButtonIntrastat, Qt::LeftButton);
        QVERIFY(fIntrastat->isVisible());
        QCOMPARE(fIntrastat->DateTimePicker1->date(), QDate::currentDate());
        // Showing a visible screen only brings it to the front: its show handler does not run.
        fIntrastat->DateTimePicker1->setDate(QDate(2024, 2, 10));
        // A second click on a visible screen keeps the date set above, so its show handler did not
        // run.
        QTest::mouseClick(fMenuIntrastat->ButtonIntrastat, Qt::LeftButton);
        QCOMPARE(fIntrastat->DateTimePicker1->date(), QDate(2024, 2, 10));
        fIntrastat->close();
        QVERIFY(!fIntrastat->isVisible());
        // Once the screen is closed, showing it again resets the date to today.
        QTest::mouseClick(fMenuIntrastat->ButtonIntrastat, Qt::LeftButton);
        QCOMPARE(fIntrastat->DateTimePicker1->date(), QDate::currentDate());
        // Both screens can be open beside the menu.
        QTest::mouseClick(fMenuIntrastat->Button1, Qt::LeftButton);
        QVERIFY(fArticole->isVisible() && fIntrastat->isVisible() && fMenuIntrastat->isVisible());
        // QTRY_COMPARE retries, because window activation arrives through later events.
        QTRY_COMPARE(QApplication::activeWindow(), fArticole);
        // The screen behind comes to the front again.
        QTest::mouseClick(fMenuIntrastat->ButtonIntrastat, Qt::LeftButton);
        QTRY_COMPARE(QApplication::activeWindow(), fIntrastat);
        QCOMPARE(shown->messages.join('|'), QString());
    }

    void closingTheSignInFormLeavesTheMenuSignedOut()
    {
        // The sign-in form is closed instead of being answered.
        whenModal([] { frmLogin->close(); });
        QTest::mouseClick(fMenuIntrastat->ButtonLogin, Qt::LeftButton);
        QVERIFY(fMenuIntrastat->PanelLogin->isVisible());
        QVERIFY(!fMenuIntrastat->PanelMenu->isVisible());
        // The label keeps its design-time text, since no user signed in.
        QCOMPARE(fMenuIntrastat->LabelUser->text(), "LabelUser");
    }
};

QTEST_MAIN(MenuTest)
#include "test_menu.moc"
