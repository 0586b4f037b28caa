/*
 * Drives the sign-in form as a user would and checks what each attempt leaves behind. Each test
 * builds a sandbox company with makeSignInCompany, types into TfrmLogin through signIn or a
 * whenModal callback, and then checks the dialog result, the messages captured by MessageCapture,
 * the globals on dmCon, which datasets are open, and the remembered sign-in file. init creates a
 * fresh temporary home, capture, data module and form before every test, so no test sees another's
 * sign-in. The tests expect result 1 after a successful sign-in and 2 when the form was closed
 * without one.
 */
#include "app/ApplicationTitle.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "common/u_dmCon.h"
#include "shell/u_frmLogin.h"
#include "support/DialogDriver.h"
#include "support/MessageCapture.h"
#include "support/Sandbox.h"
#include "support/SignInCompany.h"
#include "support/SignInDriver.h"
#include "support/TempHome.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

// The sign-in form driven as a user would: keystrokes into the boxes, Enter, against
// the sandbox's directory and company databases.
class SignInTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    // Kept optional so init can emplace a fresh capture for each test and cleanup can reset it.
    std::optional<MessageCapture> shown;

    // The dialog's return value, together with the messages shown during that one showing.
    struct Attempt {
        int result;
        QStringList messages;
    };

    // Shows the form, types what is given (null: leave the box as it is), presses Enter
    // in the password box, and closes the form with its close box when it stayed open.
    Attempt signIn(const QString& company, const QString& user, const QString& password)
    {
        // Clearing first keeps an earlier attempt's messages out of this list when a test signs in
        // more than once.
        shown->clear();
        // This has to be set up before showModal, which does not return until the form closes.
        whenSignInShows(company, user, password);
        const int result = frmLogin->showModal();
        return {result, shown->messages};
    }

    // A file that cannot be opened reads as empty bytes, so the contains() checks then fail
    // instead of erroring.
    QByteArray rememberedFile()
    {
        QFile file(rememberedSignInPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // The home is created before the data module and the form, because later tests rely on both
    // reading their settings and remembered file when they are constructed.
    void init()
    {
        home = std::make_unique<TempHome>();
        shown.emplace();
        dmCon = new TdmCon;
        frmLogin = new TfrmLogin;
    }

    // The form goes first, then the data module whose globals the sign-in fills; the globals are
    // set to null so nothing points at deleted objects.
    void cleanup()
    {
        delete frmLogin;
        frmLogin = nullptr;
        delete dmCon;
        dmCon = nullptr;
        home.reset();
        shown.reset();
    }

    // A HashSHA2 company with a non-ASCII password; glUserPass keeps the typed text, not the
    // digest.
    void hashedPasswordSignsIn()
    {
        const SignInCompany company = makeSignInCompany("HashSHA2", "maria", QString::fromUtf8("parolă"), applicationTitle());
        const Attempt attempt = signIn(company.name, company.user, company.password);
        QCOMPARE(attempt.messages, QStringList());
        QCOMPARE(attempt.result, 1);
        QCOMPARE(dmCon->glNumeFirma, company.name);
        QCOMPARE(dmCon->glUser, "maria");
        QCOMPARE(dmCon->glUserPass, QString::fromUtf8("parolă"));
        QCOMPARE(dmCon->glDataBase, company.database);
        QCOMPARE(dmCon->glUserRol, "Rol test");
        QCOMPARE(dmCon->glEuPL, "Punct test");
        QCOMPARE(dmCon->glUserDocsPath, QString());
        // After a successful sign-in the password box is left empty.
        QCOMPARE(frmLogin->Edit3->text(), QString());
        QCOMPARE(dmCon->conVyk->server(), sandbox::host());
        QCOMPARE(dmCon->conVyk->port(), sandbox::port());
        QCOMPARE(dmCon->conVyk->database(), company.database);
        // The company connection uses the sandbox host and port, the company's database and the
        // prefer SSL mode.
        QCOMPARE(dmCon->conVyk->sslMode(), SslMode::smPrefer);
        // After success only dsAplicatieMobEmitent and dsEu stay open; the directory query,
        // dsEmitent and dsAplicatieMob are closed.
        QVERIFY(!frmLogin->dsVykMobil->active());
        QVERIFY(!dmCon->dsEmitent->active());
        QVERIFY(!dmCon->dsAplicatieMob->active());
        QVERIFY(dmCon->dsAplicatieMobEmitent->active());
        QVERIFY(dmCon->dsEu->active());
        // The file holds the company and the user, never the password.
        const QByteArray file = rememberedFile();
        QVERIFY(file.contains(company.name.toUtf8()));
        QVERIFY(file.contains("maria"));
        // The password is checked as its UTF-8 bytes, the same encoding used for the name checks.
        QVERIFY(!file.contains(QString::fromUtf8("parolă").toUtf8()));
    }

    // The report server's address comes from the company's eu row; port 8080 means plain http.
    void reportServerFromTheCompany_data()
    {
        // A null value deletes the eu row altogether, while an empty string keeps the row with an
        // empty address.
        QTest::addColumn<QString>("jasIp");  // null: no eu row
        QTest::addColumn<QString>("protocol");
        // The rows show the rule: an address containing 8080 anywhere, even inside 18080, gets
        // http, and every other case gets https, including an empty address and no row at all.
        QTest::newRow("port 8080") << "192.168.1.10:8080" << "http";
        QTest::newRow("8080 inside a longer number") << "10.0.0.1:18080" << "http";
        QTest::newRow("another port") << "jas.firma.ro:8443" << "https";
        QTest::newRow("empty") << "" << "https";
        QTest::newRow("no eu row") << QString() << "https";
    }
    void reportServerFromTheCompany()
    {
        QFETCH(QString, jasIp);
        QFETCH(QString, protocol);
        const SignInCompany company = makeSignInCompany(QString(), "maria", "secret", applicationTitle());
        if (jasIp.isNull())
            sandbox::execute(company.database, "delete from eu");
        else
            sandbox::execute(company.database, "update eu set jas_ip = $1", {jasIp});
        const Attempt attempt = signIn(company.name, "maria", "secret");
        QCOMPARE(attempt.messages, QStringList());
        QCOMPARE(attempt.result, 1);
        // The address is copied as stored, and stays empty when there is no eu row.
        QCOMPARE(dmCon->glJasIP, jasIp.isNull() ? QString() : jasIp);
        QCOMPARE(dmCon->glJasProtocol, protocol);
    }

    void failuresShowTheirMessage_data()
    {
        QTest::addColumn<QString>("hashType");
        // "x" appends x to the real name, "UPPER" upper-cases it, any other non-empty text
        // replaces the name, and empty keeps it.
        QTest::addColumn<QString>("companySuffix");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString title = applicationTitle();
        // The title is not used by any row; every failure's caption is checked against
        // applicationTitle() in the test itself.
        QTest::newRow("unknown company") << "HashSHA2" << "x" << "maria" << "secret" << "Companie inexistenta.";
        QTest::newRow("company in other case") << "HashSHA2" << "UPPER" << "maria" << "secret" << "Companie inexistenta.";
        QTest::newRow("wrong password") << "HashSHA2" << "" << "maria" << "Secret" << "User, Password eronate.";
        QTest::newRow("unknown user") << "HashSHA2" << "" << "mara" << "secret" << "User, Password eronate.";
        // Only the exact "HashSHA2" sends the digest: the stored digest then never matches.
        QTest::newRow("hash type in lower case") << "hashsha2" << "" << "maria" << "secret" << "User, Password eronate.";
        QTest::newRow("hash type with a blank") << "HashSHA2 " << "" << "maria" << "secret" << "User, Password eronate.";
        // An empty hash type keeps plain passwords, so these quotes must be compared as ordinary
        // text.
        QTest::newRow("injection in user") << "" << "" << "' or '1'='1" << "' or '1'='1" << "User, Password eronate.";
        QTest::newRow("injection in password") << "" << "" << "maria" << "x' or '1'='1" << "User, Password eronate.";
        QTest::newRow("injection in company") << "" << "' or '1'='1" << "maria" << "secret" << "Companie inexistenta.";
        // Ten thousand characters in each box must still give the ordinary failure message.
        QTest::newRow("very long user") << "" << "" << QString(10000, 'u') << QString(10000, 'p') << "User, Password eronate.";
    }

    void failuresShowTheirMessage()
    {
        QFETCH(QString, hashType);
        QFETCH(QString, companySuffix);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const SignInCompany company = makeSignInCompany(hashType, "maria", "secret", applicationTitle());
        // For any hashed company the stored password is overwritten with the digest of "secret",
        // so the only password that can match is one hashed under the exact "HashSHA2".
        if (!hashType.isEmpty())  // the user's password is kept as a digest
            sandbox::execute(company.database, "update emitent set operator_parola = $1", {passwordSentToServer("secret", "HashSHA2")});
        QString name = company.name;
        // For a company named Firma: "UPPER" gives FIRMA, "x" gives Firmax, and the injection text
        // replaces the name.
        if (companySuffix == "UPPER")
            name = name.toUpper();
        else if (!companySuffix.isEmpty())
            name = companySuffix == "x" ? name + "x" : companySuffix;
        const Attempt attempt = signIn(name, user, password);
        QCOMPARE(attempt.messages, QStringList{message});
        // Exactly one message box was shown, and its caption is the application title.
        QCOMPARE(shown->captions, QStringList{applicationTitle()});
        // The form stays open after the failure, so signIn closes it with the close box and the
        // result is 2.
        QCOMPARE(attempt.result, 2);
        QCOMPARE(dmCon->glUser, QString());
        QVERIFY(!frmLogin->dsVykMobil->active());
    }

    void plainPasswordsAndOddNamesAreExactMatches_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("quotes") << "o'brien \"x\"" << "it's";
        QTest::newRow("backslashes") << "a\\b" << "c:\\d\\";
        QTest::newRow("non-ascii") << QString::fromUtf8("ștefan ăîț") << QString::fromUtf8("pârolă😀");
    }

    void plainPasswordsAndOddNamesAreExactMatches()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The company is made with the upper-cased title, and the sign-in is still expected to
        // succeed.
        const SignInCompany company = makeSignInCompany(QString(), user, password, applicationTitle().toUpper());
        // A near miss first, then the exact text.
        QCOMPARE(signIn(company.name, user, password + "x").messages, QStringList{"User, Password eronate."});
        const Attempt attempt = signIn(company.name, user, password);
        QCOMPARE(attempt.messages, QStringList());
        QCOMPARE(attempt.result, 1);
        QCOMPARE(dmCon->glUser, user);
    }

    void emptyPasswordUnderHashSendsTheEmptyDigest()
    {
        const SignInCompany company = makeSignInCompany("HashSHA2", "gol", "", applicationTitle());
        // Even an empty password is sent as a fixed digest rather than as empty text, and the
        // stored digest must match it.
        QCOMPARE(passwordSentToServer("", "HashSHA2"), "e3b021cf675f0899c37facfd21ee4521f41936ef885fcc8988be15649731e707");
        const Attempt attempt = signIn(company.name, "gol", "");
        QCOMPARE(attempt.messages, QStringList());
        QCOMPARE(attempt.result, 1);
    }

    void applicationAndGrantAreChecked()
    {
        const QString title = applicationTitle();
        const SignInCompany company = makeSignInCompany(QString(), "maria", "secret", title);
        // Without a grant row the message names the user, and the grant query is left open with no
        // records.
        sandbox::execute(company.database, "delete from aplicatie_mob_emitent");
        QCOMPARE(signIn(company.name, "maria", "secret").messages,
                 QStringList{"Aplicatia " + title + " nu este disponibila pentru user-ul maria."});
        QVERIFY(dmCon->dsAplicatieMobEmitent->active());
        QCOMPARE(dmCon->dsAplicatieMobEmitent->recordCount(), 0);
        // An inactive application and a missing one give the same message, which does not name the
        // user.
        sandbox::execute(company.database, "update aplicatie_mob set activ = false");
        QCOMPARE(signIn(company.name, "maria", "secret").messages, QStringList{"Aplicatia " + title + " nu este disponibila."});
        sandbox::execute(company.database, "delete from aplicatie_mob");
        QCOMPARE(signIn(company.name, "maria", "secret").messages, QStringList{"Aplicatia " + title + " nu este disponibila."});
    }

    void companyTablesOfAnotherShapeAreNamed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("user column missing") << "alter table emitent drop column rol_web"
                                             << "dsEmitent: Field 'rol_web' not found.";
        // Changing the column to bigint gives a type-mismatch message for dsEu.
        QTest::newRow("64-bit setting") << "alter table eu alter column rotunjire_avans type bigint"
                                        << "dsEu: Type mismatch for field 'rotunjire_avans', expecting: Integer actual: LargeInt.";
        // Extra columns in either table are accepted; an empty message means the sign-in must
        // succeed.
        QTest::newRow("extra columns") << "alter table emitent add column extra text; alter table eu add column extra int8" << "";
    }

    void companyTablesOfAnotherShapeAreNamed()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        const SignInCompany company = makeSignInCompany(QString(), "maria", "secret", applicationTitle());
        // The SQL is split on "; ", so the extra-columns row runs as two statements.
        for (const QString& statement : sql.split("; "))
            sandbox::execute(company.database, statement);
        const Attempt attempt = signIn(company.name, "maria", "secret");
        QCOMPARE(attempt.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(attempt.result, message.isEmpty() ? 1 : 2);
    }

    void severalFailuresThenSuccessInOneShowing()
    {
        const SignInCompany company = makeSignInCompany(QString(), "maria", "secret", applicationTitle());
        shown->clear();
        whenModal([&] {
            typeInto(frmLogin->Edit1, company.name);
            typeInto(frmLogin->Edit2, "maria");
            // Three Enter presses in one showing: two wrong passwords, then the right one.
            for (const QString& password : {QString("one"), QString("two"), QString("secret")}) {
                // Clearing first means the box holds only this attempt's password.
                frmLogin->Edit3->clear();
                typeInto(frmLogin->Edit3, password);
                // Enter in the user box also submits the form.
                QTest::keyClick(frmLogin->Edit2, Qt::Key_Enter);
            }
            // After the successful third attempt the form has already closed itself, so it is only
            // closed here if it is still visible.
            if (frmLogin->isVisible())
                frmLogin->close();
        });
        QCOMPARE(frmLogin->showModal(), 1);
        // Each failure shows one message; the final success adds none.
        QCOMPARE(shown->messages, QStringList({"User, Password eronate.", "User, Password eronate."}));
    }

    void rememberedSignInFillsTheBoxes()
    {
        const SignInCompany company = makeSignInCompany(QString(), "maria", "secret", applicationTitle());
        // A failed sign-in still remembers: the next showing fills the boxes with what
        // the Login press saved, not with what was typed after it.
        int result = 0;
        whenModal([&] {
            typeInto(frmLogin->Edit1, company.name);
            typeInto(frmLogin->Edit2, "maria");
            typeInto(frmLogin->Edit3, "wrong");
            // Return submits the same way Enter does.
            QTest::keyClick(frmLogin->Edit3, Qt::Key_Return);
            // This changes Edit2 after the press, but what was saved at the press is what the next
            // showing brings back.
            typeInto(frmLogin->Edit2, "typed later");
            frmLogin->close();
        });
        QCOMPARE(frmLogin->showModal(), 2);
        whenModal([&] {
            QCOMPARE(frmLogin->Edit1->text(), company.name);
            QCOMPARE(frmLogin->Edit2->text(), "maria");
            // The password box shows "wrong" again even though the file never holds a password, so
            // within one form object the typed password survives the close.
            QCOMPARE(frmLogin->Edit3->text(), "wrong");
            frmLogin->close();
        });
        QCOMPARE(frmLogin->showModal(), 2);
        // A new run reads the file back and opens with the cursor in the password box.
        delete frmLogin;
        frmLogin = new TfrmLogin;
        whenModal([&] {
            QCOMPARE(frmLogin->Edit1->text(), company.name);
            QCOMPARE(frmLogin->Edit2->text(), "maria");
            QCOMPARE(frmLogin->focusWidget(), frmLogin->Edit3);
            QTest::keyClicks(frmLogin->focusWidget(), "secret");
            QTest::keyClick(frmLogin->focusWidget(), Qt::Key_Return);
        });
        result = frmLogin->showModal();
        QCOMPARE(result, 1);
        QCOMPARE(dmCon->glNumeFirma, company.name);
    }

    // The password shows as one "*" per character; no box cuts what is typed or pasted.
    void boxesKeepTheWholeTextAndHideThePassword()
    {
        // "parolă" is six QChars, ă included, so the box shows six asterisks.
        typeInto(frmLogin->Edit3, "parolă");
        QCOMPARE(frmLogin->Edit3->displayText(), QString(6, u'*'));
        // Forty thousand characters set on each box must come back in full.
        const QString longText(40000, u'x');
        for (QLineEdit* box : {frmLogin->Edit1, frmLogin->Edit2, frmLogin->Edit3}) {
            box->setText(longText);
            QCOMPARE(box->text().size(), longText.size());
        }
    }

    void damagedRememberedFileKeepsTheFormUsable_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Cut-off JSON, raw bytes, and valid JSON of another shape.
        QTest::newRow("truncated") << QByteArray("{\"fields\": [");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01", 4);
        QTest::newRow("other shape") << QByteArray("[1, 2, 3]");
    }

    void damagedRememberedFileKeepsTheFormUsable()
    {
        QFETCH(QByteArray, content);
        QFile file(rememberedSignInPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const SignInCompany company = makeSignInCompany(QString(), "maria", "secret", applicationTitle());
        const Attempt attempt = signIn(company.name, "maria", "secret");
        // The only message is the load error shown when the form opened; the sign-in still
        // succeeds and rewrites the file with the company name.
        QCOMPARE(attempt.messages.size(), 1);  // the load error, when the form opened
        QCOMPARE(attempt.result, 1);
        QVERIFY(rememberedFile().contains(company.name.toUtf8()));
    }

    void unreachableServersAreShownAndTheFormStaysOpen()
    {
        const SignInCompany company = makeSignInCompany(QString(), "maria", "secret", applicationTitle());
        // The company server named by the directory does not answer.
        sandbox::execute(sandbox::directoryDatabase(), "update m_firma set port = 1 where nume_firma = $1", {company.name});
        Attempt attempt = signIn(company.name, "maria", "secret");
        QCOMPARE(attempt.result, 2);
        QCOMPARE(attempt.messages.size(), 1);
        QVERIFY2(attempt.messages.first().startsWith("dsEmitent: connection to server at"), qPrintable(attempt.messages.first()));
        QVERIFY(!frmLogin->dsVykMobil->active());
        // Neither does the directory server.
        delete frmLogin;
        delete dmCon;
        home->setIniValue("directory/port", 1);
        dmCon = new TdmCon;
        frmLogin = new TfrmLogin;
        attempt = signIn(company.name, "maria", "secret");
        QCOMPARE(attempt.result, 2);
        QCOMPARE(attempt.messages.size(), 1);
        QVERIFY2(attempt.messages.first().startsWith("dsVykMobil: connection to server at"), qPrintable(attempt.messages.first()));
        // glNumeFirma is already set even though the directory query failed.
        QCOMPARE(dmCon->glNumeFirma, company.name);
    }

    void unwritableRememberedFileStopsBeforeAnyCheck()
    {
        // A folder where the file should be makes the save fail at the Login press, before the
        // made-up company is even looked up; glNumeFirma stays empty.
        QVERIFY(QDir().mkpath(rememberedSignInPath()));  // a folder in the file's place
        const Attempt attempt = signIn("Nobody SRL", "maria", "secret");
        QCOMPARE(attempt.messages.size(), 1);
        QVERIFY2(attempt.messages.first().startsWith("Cannot create file"), qPrintable(attempt.messages.first()));
        QCOMPARE(attempt.result, 2);
        QCOMPARE(dmCon->glNumeFirma, QString());
    }
};

QTEST_MAIN(SignInTest)
#include "test_signin.moc"
