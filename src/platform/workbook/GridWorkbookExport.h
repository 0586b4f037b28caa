#pragma once
#include <QString>

#include <optional>

class DataGrid;

// Writes what the grid's view shows to an .xlsx workbook, after the grid's view has let go
// of its row (GridTableView::leaveRow: the open editor committed, the row posted). When it
// cannot, the grid has shown why, nothing is written and the result is empty.
//
// The workbook:
// the name gets the extension "xlsx" (withFileExtension), every group of the view is
// expanded first and stays expanded on screen, and every row that passes the view's
// filter is written in the view's order, selected or not, with typed cells (see
// writeGridWorkbook). The busy cursor shows meanwhile.
//
// The file is written beside the target under a temporary name and replaces it only
// when complete and read back whole: after any error an earlier file of that name is
// intact (writeFileSafelyByName; where the folder takes no new file, the workbook is made
// in the user's cache folder and copied over the target). A name that
// cannot be created raises "Cannot create file \"<path>\". <system's description>".
//
// Returns the name actually written, which differs from `fileName` when the rule
// changed its extension.
std::optional<QString> exportGridToWorkbook(const QString& fileName, DataGrid& grid);
