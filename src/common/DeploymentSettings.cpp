/*
 * Reads where the installation's servers are and the account password from the Balvisto.ini
 * settings. Missing keys fall back to localhost, port 5432 and an empty password.
 */
#include "DeploymentSettings.h"

#include <QSettings>

DeploymentSettings DeploymentSettings::load()
{
    QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Balvisto"), QStringLiteral("Balvisto"));
    DeploymentSettings s;
    s.directoryHost = ini.value(QStringLiteral("directory/host"), QStringLiteral("localhost")).toString();
    s.directoryPort = ini.value(QStringLiteral("directory/port"), 5432).toInt();
    s.companyHost = ini.value(QStringLiteral("company/host"), QStringLiteral("localhost")).toString();
    s.accountPassword = ini.value(QStringLiteral("account/password")).toString();
    return s;
}
