#include "SavedFiles.h"

#include "desktop/Folders.h"
#include "desktop/SaveDialog.h"
#include "desktop/ShellOpen.h"
#include "grid/DataGrid.h"
#include "workbook/GridWorkbookExport.h"

#include <QLabel>
#include <QLocale>

QString GetCommonAppDataFolder()
{
    return commonAppDataFolder();
}

QString proposedExportName(const QString& prefix, QDate day)
{
    // A "/" in the locale's short date would turn the proposed name into folders.
    const QString date = QLocale().toString(day, QLocale::ShortFormat).replace(QLatin1Char('/'), QLatin1Char('-'));
    return prefix + date + QStringLiteral(".xlsx");
}

void ExportGridAndOpen(SaveDialog& dialog, DataGrid* grid, const QString& prefix, QLabel* pathLabel)
{
    // A value still in the grid's editor goes into its row, unposted; refused, the grid has
    // said why and the editor keeps it.
    if (!grid->view()->holdEditorValue())
        return;
    dialog.Filter = QStringLiteral("*.xlsx");
    dialog.FileName = GetCommonAppDataFolder() + proposedExportName(prefix, QDate::currentDate());
    if (!dialog.execute())
        return;
    // The workbook's name may differ from the confirmed one (its extension becomes
    // ".xlsx"): open and show the file actually written.
    const std::optional<QString> written = exportGridToWorkbook(dialog.FileName, *grid);
    if (!written)
        return;
    shellOpen(*written);
    if (pathLabel)
        pathLabel->setText(*written);
}
