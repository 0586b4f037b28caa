#include "support/SignedInForms.h"

#include "app/Application.h"
#include "db/Connection.h"
#include "shell/FormSet.h"
#include "desktop/SaveDialog.h"
#include "desktop/ShellOpen.h"
#include "common/u_dmCon.h"
#include "support/Sandbox.h"

#include <QDir>

// Sets up the program's forms as they are after a sign-in. The shell-open and save-dialog seams
// record into this object's public lists, and the save dialog answers with saveAnswer.
SignedInForms::SignedInForms(const QString& companyDatabase) : home_(std::make_unique<TempHome>())
{
    // Creates the Documents folder that documents() names, inside the temporary home.
    QDir(home_->home()).mkpath(QStringLiteral("Documents"));
    setShellOpenHandler([this](const QString& path) { opened << path; });
    setSaveDialogHandler([this](const QString& filter, const QString& fileName) {
        filters << filter;
        proposed << fileName;
        return saveAnswer;
    });
    // Each step of formSet() runs before dmCon is touched below.
    for (const auto& step : formSet())
        step();
    // Where a sign-in would have pointed the company connection.
    dmCon->conVyk->setServer(sandbox::host());
    dmCon->conVyk->setPort(sandbox::port());
    dmCon->conVyk->setDatabase(companyDatabase);
    dmCon->conVyk->setSslMode(SslMode::smPrefer);
}

SignedInForms::~SignedInForms()
{
    // Both handlers capture this, and they are cleared only after the program's objects are
    // destroyed.
    Application::instance().destroyObjects();
    setSaveDialogHandler({});
    setShellOpenHandler({});
}

QString SignedInForms::documents() const
{
    return home_->home() + QStringLiteral("/Documents");
}
