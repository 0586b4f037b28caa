#pragma once
#include <QString>

#include <optional>

class DataGrid;

// Writes what the grid's view shows to an .xlsx workbook named `fileName` with the
// extension "xlsx" (withFileExtension), and returns the name written.
//
// First a value still in the grid's editor is taken into its row, which stays in editing
// unposted (GridTableView::holdEditorValue): the export writes nothing to the database.
// When the field refuses the value, the grid has shown why, nothing is written and the
// result is empty. Then every group of the view is expanded, and stays expanded on
// screen, and every row that passes the view's filter is written in the view's order,
// selected or not, with typed cells (writeGridWorkbook), a row in editing with its edited
// values. The busy cursor shows meanwhile.
//
// The workbook replaces an earlier file of that name only once it is complete and has
// read back whole; after any error the earlier file is intact (writeFileSafelyByName).
// Where the folder takes no new file, the workbook is made in the user's cache folder and
// then copied over the earlier file. Errors are raised as Exception with the messages of
// writeFileSafelyByName and writeGridWorkbook.
std::optional<QString> exportGridToWorkbook(const QString& fileName, DataGrid& grid);
