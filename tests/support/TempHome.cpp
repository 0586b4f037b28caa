/*
 * Gives a test a private home folder. The constructor points HOME and XDG_CONFIG_HOME into a
 * temporary folder, unsets the other XDG folder variables, and redirects QSettings to the new
 * config folder; for IniFile::Sandbox it also writes the sandbox's host, port and password into
 * the program's INI file. Every variable change goes through setVariable, which records the
 * earlier value, and the destructor replays those records to restore the environment.
 */
#include "support/TempHome.h"

#include "support/Sandbox.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Tells an unset variable (nullopt) apart from one set to an empty value, so restoring can unset
// it rather than leave it empty.
std::optional<QByteArray> currentValue(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

}  // namespace

TempHome::TempHome(IniFile ini)
{
    // Nothing else can be set up without the folder, so the whole test program stops.
    if (!dir_.isValid())
        qFatal("TempHome: cannot create a temporary folder: %s", qPrintable(dir_.errorString()));
    QDir().mkpath(configHome());
    setVariable("HOME", home().toUtf8());
    setVariable("XDG_CONFIG_HOME", configHome().toUtf8());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR",
                             "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR"})
        setVariable(name, std::nullopt);
    pointSettingsAt(configHome());

    if (ini == IniFile::Sandbox) {
        setIniValue(QStringLiteral("directory/host"), sandbox::host());
        setIniValue(QStringLiteral("directory/port"), sandbox::port());
        setIniValue(QStringLiteral("account/password"), sandbox::password());
    }
}

TempHome::~TempHome()
{
    // Restoring newest first means a variable changed twice ends with the value it had before the
    // first change.
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    // Hands QSettings back the standard config location, which now follows the environment
    // restored above.
    pointSettingsAt(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TempHome::home() const { return QDir(dir_.path()).filePath(QStringLiteral("home")); }

QString TempHome::configHome() const { return QDir(home()).filePath(QStringLiteral(".config")); }

QString TempHome::iniPath() const
{
    return QDir(configHome()).filePath(QStringLiteral("Balvisto/Balvisto.ini"));
}

void TempHome::setIniValue(const QString& key, const QVariant& value)
{
    QSettings settings(iniPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    // sync writes the file at once so the program under test reads the new value. A failed write
    // stops the test program.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qFatal("TempHome: cannot write %s", qPrintable(iniPath()));
}

void TempHome::removeIniValue(const QString& key)
{
    QSettings settings(iniPath(), QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}

void TempHome::setVariable(const char* name, const std::optional<QByteArray>& value)
{
    // Records the value in effect right before this change, even when an earlier call of this
    // object set it.
    saved_.append({QByteArray(name), currentValue(name)});
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// QSettings works out its folders once per process; a later HOME change alone is not seen.
void TempHome::pointSettingsAt(const QString& configHome)
{
    for (QSettings::Format format : {QSettings::IniFormat, QSettings::NativeFormat})
        QSettings::setPath(format, QSettings::UserScope, configHome);
}
