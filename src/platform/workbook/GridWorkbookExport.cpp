#include "workbook/GridWorkbookExport.h"

#include "app/BusyCursor.h"
#include "grid/DataGrid.h"
#include "storage/SafeFileWriter.h"
#include "workbook/GridWorkbookWriter.h"
#include "workbook/WorkbookFileName.h"

std::optional<QString> exportGridToWorkbook(const QString& fileName, DataGrid& grid)
{
    // Expanding the groups rebuilds the view's rows and closes its editor: a value still
    // in it goes into its row first, which stays in editing, unposted.
    if (!grid.view()->holdEditorValue())
        return std::nullopt;
    const BusyCursor busy;
    const QString written = withFileExtension(fileName, QStringLiteral("xlsx"));
    GridViewController& view = *grid.view()->controller();
    view.expandAll();
    writeFileSafelyByName(written, [&](const QString& path) { writeGridWorkbook(view, written, path); });
    return written;
}
