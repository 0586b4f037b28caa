#include "SavedFiles.h"

#include "shell/Folders.h"
#include "shell/SaveDialog.h"
#include "shell/ShellOpen.h"
#include "workbook/GridWorkbookExport.h"

#include <QDate>
#include <QLabel>
#include <QLocale>

QString GetCommonAppDataFolder()
{
    return commonAppDataFolder();
}

void ExportGridAndOpen(SaveDialog& dialog, DataGrid* grid, const QString& prefix, QLabel* pathLabel)
{
    // A "/" in the locale's short date would turn the proposed name into folders.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).replace(QLatin1Char('/'), QLatin1Char('-'));
    dialog.Filter = QStringLiteral("*.xlsx");
    dialog.FileName = GetCommonAppDataFolder() + prefix + today + QStringLiteral(".xlsx");
    if (!dialog.execute())
        return;
    // The workbook's name may differ from the confirmed one (its extension becomes
    // ".xlsx"): open and show the file actually written.
    const QString written = exportGridToWorkbook(dialog.FileName, *grid);
    shellOpen(written);
    if (pathLabel)
        pathLabel->setText(written);
}
