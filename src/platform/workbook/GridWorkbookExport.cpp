#include "workbook/GridWorkbookExport.h"

#include "app/BusyCursor.h"
#include "grid/DataGrid.h"
#include "storage/SafeFileWriter.h"
#include "workbook/GridWorkbookWriter.h"
#include "workbook/WorkbookFileName.h"

QString exportGridToWorkbook(const QString& fileName, DataGrid& grid)
{
    const BusyCursor busy;
    const QString written = withFileExtension(fileName, QStringLiteral("xlsx"));
    GridViewController& view = *grid.view()->controller();
    view.expandAll();
    writeFileSafelyByName(written, [&](const QString& path) { writeGridWorkbook(view, written, path); });
    return written;
}
