#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The throwaway PostgreSQL cluster that scripts/pg-sandbox starts for the tests
// (scripts/test starts one and exports its BALVISTO_* variables). Every helper stops the
// test program with a hint when those variables are missing.
namespace sandbox {

QString host();
int port();
QString user();      // the account every connection of the program logs in with
QString password();
QString directoryDatabase();  // vyk_mob, holding m_firma
QString demoDatabase();       // the company database of the hashed-password demo company

// A demo company as the directory knows it, with its signed-in user.
struct DemoCompany {
    QString name;      // m_firma.nume_firma
    QString database;  // m_firma.db_name
    QString user;      // emitent.emitent
    QString password;  // as typed at sign-in
};
DemoCompany hashedDemo();  // pw_hash_type 'HashSHA2'
DemoCompany plainDemo();   // passwords stored as typed

// A fresh company database cloned from the template (schema and demo articles,
// arrivals, eu and config_intrastat; no users), under a unique name. It is dropped
// when the test program exits.
QString createCompanyDatabase();

// Runs one statement over libpq with server-side parameters; a null QString is SQL
// NULL. Throws EDatabaseError carrying the server's message when it fails.
void execute(const QString& database, const QString& sql, const QStringList& params = {});

// The same, returning every row as text; a SQL NULL comes back as a null QString.
QList<QStringList> query(const QString& database, const QString& sql,
                         const QStringList& params = {});

// Restarts the server on the same port (connections of the program under test break).
void restartServer();

}  // namespace sandbox
