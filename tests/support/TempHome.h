#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>

// A temporary home folder for one test: HOME and XDG_CONFIG_HOME point into it, the
// other XDG folder variables are unset, and the program's INI file
// (XDG_CONFIG_HOME/Balvisto/Balvisto.ini) names the sandbox's host, port and account
// password. Destruction restores the environment and removes the folder.
class TempHome {
public:
    enum class IniFile { Sandbox, None };

    explicit TempHome(IniFile ini = IniFile::Sandbox);
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString home() const;
    QString configHome() const;
    QString iniPath() const;

    // Writes or removes one value of the INI file ("directory/port", "account/password").
    void setIniValue(const QString& key, const QVariant& value);
    void removeIniValue(const QString& key);

private:
    void setVariable(const char* name, const std::optional<QByteArray>& value);
    static void pointSettingsAt(const QString& configHome);

    QTemporaryDir dir_;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};
