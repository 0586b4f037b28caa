#pragma once
#include <QString>

// Where this installation's servers are and the account's password: read from
// Balvisto.ini (QSettings, user scope over system scope); compiled-in defaults otherwise.
//
//   [directory]  host=..., port=...   the directory server (database vyk_mob, and vyk_gen)
//   [company]    host=...             the company server used before sign-in re-points it
//   [account]    password=...         the password of the account "vyk"; without it,
//                                     libpq's own password file (~/.pgpass) applies
struct DeploymentSettings {
    QString directoryHost;
    int directoryPort = 5432;
    QString companyHost;
    QString accountPassword;

    static DeploymentSettings load();
};
