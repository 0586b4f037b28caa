/*
 * Builds a company for one sign-in test. It clones a fresh company database, stores one user and
 * one active application granted to that user, and registers the company in the directory database
 * under a unique name that points at the sandbox server. The returned struct carries the name,
 * database, user and typed password a test enters at sign-in.
 */
#include "support/SignInCompany.h"

#include "support/Sandbox.h"

#include <QUuid>

SignInCompany makeSignInCompany(const QString& hashType, const QString& user, const QString& password,
                                const QString& application)
{
    SignInCompany company;
    company.database = sandbox::createCompanyDatabase();
    // The random UUID suffix keeps each test's company name apart from every other entry in the
    // shared directory.
    company.name = QStringLiteral("Test SRL ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    company.user = user;
    company.password = password;
    // The server does the hashing. When $3 is 'HashSHA2', the stored password is the hex SHA-256
    // of its UTF-8 bytes; otherwise it is the text as typed. A null hashType is sent as an empty
    // string here, while the m_firma insert below still receives it as SQL NULL.
    sandbox::execute(company.database,
                     "insert into emitent (emitent, operator_parola, eu_punct_lucru) values ($1,"
                     " case when $3 = 'HashSHA2' then encode(sha256(convert_to($2, 'UTF8')), 'hex') else $2 end,"
                     " 'Punct test')",
                     {user, password, hashType.isNull() ? QString("") : hashType});
    // Clears the template's application rows, grants first and then the applications they name, so
    // the one given below is the only application.
    sandbox::execute(company.database, "delete from aplicatie_mob_emitent");
    sandbox::execute(company.database, "delete from aplicatie_mob");
    sandbox::execute(company.database, "insert into aplicatie_mob (aplicatie_mob, activ) values ($1, true)", {application});
    sandbox::execute(company.database, "insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ($1, $2, 'Rol test')",
                     {application, user});
    // Every parameter is sent as text, so the port is cast to integer on the server.
    sandbox::execute(sandbox::directoryDatabase(),
                     "insert into m_firma (nume_firma, ip, port, db_name, activ, m_site, pw_hash_type)"
                     " values ($1, $2, $3::integer, $4, true, false, $5)",
                     {company.name, sandbox::host(), QString::number(sandbox::port()), company.database, hashType});
    return company;
}
