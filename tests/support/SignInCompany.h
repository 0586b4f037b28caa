#pragma once
#include <QString>

// A company of its own for a test: a fresh company database holding one user, registered
// in the directory under a unique name that points at the sandbox server.
struct SignInCompany {
    QString name;      // m_firma.nume_firma
    QString database;
    QString user;
    QString password;  // as typed at sign-in
};

// hashType goes to m_firma.pw_hash_type (a null QString for NULL); the password is stored
// as its SHA-256 digest when hashType is exactly "HashSHA2". The application rows name
// `application` (active) and grant it to the user.
SignInCompany makeSignInCompany(const QString& hashType, const QString& user, const QString& password,
                                const QString& application);
